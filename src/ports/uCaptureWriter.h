#pragma once
// "Mitschnitt": records every frame received and sent while it runs, each with its time since
// the capture began, its direction and its port. The receive and send paths only format a line
// into a staging buffer; a thread of its own writes the buffer out in large pieces, so a
// capture never blocks a port on the disk. Only whole lines are written: a capture cut by a
// crash ends at its last whole frame, or in the middle of one line at worst. Frames dropped
// because the disk fell far behind leave a comment line where they are missing.
#include "uFrameTap.h"

#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class TCaptureWriter : public TFrameTap
{
public:
    // A port and the name it has in the capture (what the user calls it).
    using TPortName = std::pair<const TFrameOrigin *, QString>;

    TCaptureWriter() = default;
    ~TCaptureWriter() override;
    TCaptureWriter(const TCaptureWriter &) = delete;
    TCaptureWriter &operator=(const TCaptureWriter &) = delete;

    // The project's ports by the names the user gives them. User-interface thread.
    static std::vector<TPortName> ProjectPorts();

    // User-interface thread. Creates path and records from now on (startNs, ReceiveClockNs,
    // is time 0); false with Error() when the file cannot be created.
    bool Start(const QString &path, const std::vector<TPortName> &ports, int64_t startNs);
    // Writes what is staged and closes the file; false with Error() when a write failed.
    bool Stop();
    bool Running() const { return m_on.load(std::memory_order_acquire); }
    QString Path() const { return m_path; }
    QString Error() const { return m_error; }
    // Frames recorded since Start; frames dropped because the disk fell far behind.
    uint64_t Frames() const { return m_frames.load(std::memory_order_relaxed); }
    uint64_t Dropped() const { return m_dropped.load(std::memory_order_relaxed); }

    void Received(const TFrameOrigin *origin, std::span<const QByteArrayView> frames,
                  int64_t receivedNs) override;
    void Sent(const TFrameOrigin *port, std::span<const QByteArray> frames) override;

    // Staged bytes beyond which the writer is woken at once, and beyond which frames are
    // dropped (and counted) rather than memory grows without end.
    static constexpr size_t WakeBytes = 256 * 1024;
    static constexpr size_t MaxStagedBytes = 64 * 1024 * 1024;

private:
    void Write();
    // m_stageLock held.
    const std::string &NameOf(const TFrameOrigin *origin) const;
    void StageLocked(int64_t us, char direction, const std::string &port, QByteArrayView frame);
    void NoteGapLocked();
    // Formats frames into the staging buffer as seen at ns, received or sent.
    template <typename FrameList>
    void Stage(const TFrameOrigin *origin, const FrameList &frames, int64_t ns, char direction);

    std::atomic<bool> m_on{false};
    std::atomic<uint64_t> m_frames{0};
    std::atomic<uint64_t> m_dropped{0};
    QString m_path;
    QString m_error;

    // Guarded by m_stageLock: whether frames are taken, the lines not yet handed to the writer,
    // the port names and the time 0.
    std::mutex m_stageLock;
    std::condition_variable m_wake;
    bool m_recording = false;
    bool m_stop = false;
    std::string m_staged;
    std::vector<std::pair<const TFrameOrigin *, std::string>> m_names;
    std::string m_typedName;
    std::string m_unknownName;
    int64_t m_startNs = 0;
    uint64_t m_unnoted = 0; // frames dropped since the last gap note

    int m_fd = -1;                      // the writer thread's while it runs
    std::atomic<int> m_writeErrno{0};   // set by the writer thread
    std::thread m_thread;
};
