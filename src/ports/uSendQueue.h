#pragma once
// Frames on their way to a device that another thread owns. A sender writes its frame straight
// to the device when nothing is waiting and the device takes it whole; otherwise the frame
// waits here, whole, and the owner thread, woken through a descriptor in its poll set, writes
// it as the device takes bytes. Nobody waits for the device: every write is non-blocking and
// the lock is held only around it. The queue is bounded, so a device that stops reading costs
// memory up to CapacityBytes and then refuses frames.
#include "uPorts.h"

#include <QByteArray>
#include <QByteArrayView>
#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>

class TSendQueue
{
public:
    // 16 KiB: more than a second of frames at 115200 baud, a few seconds at 9600.
    static constexpr qsizetype CapacityBytes = 16384;
    // A device that takes no byte for this long is stalled: the frames waiting for it that have
    // not started are dropped (whole, counted) and further frames are refused until it takes
    // bytes again. One second is far beyond what a working line needs for a full queue at any
    // usual baud rate, and short enough that the user sees the refusal while still looking.
    static constexpr std::chrono::milliseconds StallBound{1000};
    using Clock = std::chrono::steady_clock;

    TSendQueue(); // opens the wake-up descriptor
    ~TSendQueue();
    TSendQueue(const TSendQueue &) = delete;
    TSendQueue &operator=(const TSendQueue &) = delete;

    // For the owner's poll set: readable when a frame started waiting or a wake-up was asked.
    int WakeFd() const { return m_wakeFd; }
    // Owner: the device's descriptor from now on (-1: closed, every frame is refused).
    void SetDevice(int fd);

    // Any thread, never waits. None when the frame was written or queued whole.
    TSendRefusal Push(QByteArrayView frame);
    // Any thread: the owner's poll returns at once (to stop, for example).
    void Wake();

    // What the owner learns from one Flush.
    struct TFlush
    {
        uint64_t Stalled = 0; // frames dropped because the device stalled
        uint64_t Failed = 0;  // frames dropped because the device failed
    };
    // Owner: clears the wake-up and writes what waits as far as the device takes it.
    TFlush Flush();
    // Owner: the device has room again although nothing waits (a stall ends).
    void DeviceWritable();
    // Owner: frames still waiting are given up; returns how many.
    uint64_t DropAll();

    bool Waiting() const { return m_backlog.load(std::memory_order_relaxed) > 0; }
    bool Stalled() const { return m_stalled.load(std::memory_order_relaxed); }
    // Bytes of accepted frames not yet written.
    qsizetype Backlog() const { return m_backlog.load(std::memory_order_relaxed); }

private:
    // With m_lock held: writes from the first waiting frame on; false when the device failed.
    bool WriteWaiting();
    uint64_t DropUnstarted();

    int m_wakeFd = -1;
    std::mutex m_lock; // guards everything below but the atomics
    int m_fd = -1;
    std::deque<QByteArray> m_frames; // waiting, the first maybe partly written
    qsizetype m_written = 0;         // of the first frame
    Clock::time_point m_lastProgress;
    std::atomic<qsizetype> m_backlog{0};
    std::atomic<bool> m_stalled{false};
};
