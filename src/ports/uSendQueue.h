#pragma once
// Frames on their way to a device that another thread owns. Any thread pushes a whole frame or
// none, never waiting; the owner is woken through a descriptor in its poll set and takes every
// frame at once. The queue is bounded, so a device that stops reading costs memory up to
// CapacityBytes and then refuses frames.
#include "uPorts.h"

#include <QByteArray>
#include <QByteArrayView>
#include <atomic>
#include <deque>
#include <mutex>

class TSendQueue
{
public:
    // 16 KiB: more than a second of frames at 115200 baud, a few seconds at 9600; a relay that
    // outruns the line still finds room for the user's own sends only once the line catches up.
    static constexpr qsizetype CapacityBytes = 16384;

    TSendQueue();  // opens the wake-up descriptor
    ~TSendQueue();
    TSendQueue(const TSendQueue &) = delete;
    TSendQueue &operator=(const TSendQueue &) = delete;

    // For the owner's poll set: readable while frames are waiting or a wake-up was asked for.
    int WakeFd() const { return m_wakeFd; }
    // Any thread. None when the frame was queued whole.
    TSendRefusal Push(QByteArrayView frame);
    // Any thread: the owner's poll returns at once (to stop, for example).
    void Wake();

    // Owner thread: moves every waiting frame to the end of out (one entry per frame) and
    // clears the wake-up.
    void TakeAll(std::deque<QByteArray> &out);
    // Owner thread: bytes have left (or been dropped), making room again.
    void Release(qsizetype bytes) { m_backlog.fetch_sub(bytes, std::memory_order_relaxed); }
    // Owner thread: while set, frames are refused at once (the device takes nothing).
    void SetStalled(bool stalled) { m_stalled.store(stalled, std::memory_order_relaxed); }
    bool Stalled() const { return m_stalled.load(std::memory_order_relaxed); }
    // Bytes queued or still with the owner.
    qsizetype Backlog() const { return m_backlog.load(std::memory_order_relaxed); }

private:
    int m_wakeFd = -1;
    std::mutex m_lock; // guards m_frames
    std::deque<QByteArray> m_frames;
    std::atomic<qsizetype> m_backlog{0};
    std::atomic<bool> m_stalled{false};
};
