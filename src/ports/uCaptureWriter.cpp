/*
 * Collects frames as text lines in memory and lets one thread write them to a file. Stage formats
 * the lines under m_stageLock; Write swaps the filled buffer for an empty one under the same lock
 * and writes with the lock released. Start sets up the file, the names and time 0 before it lets
 * frames in through m_on. Stop shuts that way first, lets the thread write the rest, joins it and
 * only then closes the file.
 */
#include "uCaptureWriter.h"

#include "uCaptureFormat.h"
#include "uPorts.h"
#include "uReceiveClock.h"

#include <QDateTime>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
bool WriteAll(int fd, const char *p, size_t n)
{
    // A write may take only part of the bytes, so the rest is offered again; on failure errno is
    // left for the caller.
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += w;
        n -= size_t(w);
    }
    return true;
}

std::string Escaped(const QString &name)
{
    std::string out;
    Capture::AppendEscaped(out, name.toUtf8());
    return out;
}
} // namespace

TCaptureWriter::~TCaptureWriter() { Stop(); }

std::vector<TCaptureWriter::TPortName> TCaptureWriter::ProjectPorts()
{
    std::vector<TPortName> names;
    for (const TQVPort *port : TQVPort::PortList())
        names.emplace_back(port, port->Title());
    return names;
}

bool TCaptureWriter::Start(const QString &path, const std::vector<TPortName> &ports,
                           int64_t startNs)
{
    if (Running())
        return false;
    m_error.clear();
    const QByteArray local = QFile::encodeName(path);
    m_fd = ::open(local.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (m_fd < 0) {
        m_error = QStringLiteral("Der Mitschnitt kann nicht angelegt werden: %1 (%2)")
                      .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // ParseCapture compares the first line with Header byte for byte, so the start time goes into
    // a comment line of its own.
    std::string head = Capture::Header;
    head += "\n# Beginn ";
    head += QDateTime::currentDateTime().toString(Qt::ISODate).toStdString();
    head += '\n';
    if (!WriteAll(m_fd, head.data(), head.size())) {
        // The message is built before the file is closed, as close may overwrite errno.
        m_error = QStringLiteral("Der Mitschnitt kann nicht geschrieben werden: %1 (%2)")
                      .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    m_path = path;
    m_frames.store(0, std::memory_order_relaxed);
    m_dropped.store(0, std::memory_order_relaxed);
    m_writeErrno.store(0, std::memory_order_relaxed);
    {
        std::lock_guard<std::mutex> lock(m_stageLock);
        m_names.clear();
        for (const auto &[origin, name] : ports)
            m_names.emplace_back(origin, Escaped(name));
        m_typedName = Capture::TypedPort;
        m_unknownName = Capture::UnknownPort;
        m_startNs = startNs;
        m_unnoted = 0;
        m_staged.clear();
        m_stop = false;
        m_recording = true;
    }
    m_thread = std::thread([this] { Write(); });
    // Set last, so that a frame let in by it finds the names, time 0 and the writer thread ready.
    m_on.store(true, std::memory_order_release);
    return true;
}

bool TCaptureWriter::Stop()
{
    if (!m_thread.joinable())
        return true;
    m_on.store(false, std::memory_order_release);
    {
        std::lock_guard<std::mutex> lock(m_stageLock);
        // Frames dropped since the last staged line would otherwise leave no note, as no further
        // line follows.
        NoteGapLocked();
        // A call that passed the m_on test before the stop may still be waiting for the lock; it
        // finds this false and stages nothing behind the last batch.
        m_recording = false;
        m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
    const int err = m_writeErrno.load(std::memory_order_relaxed);
    // Closing can report a late write error; an error from an earlier write is kept instead.
    if (::close(m_fd) != 0 && err == 0)
        m_writeErrno.store(errno, std::memory_order_relaxed);
    m_fd = -1;
    const int failed = m_writeErrno.load(std::memory_order_relaxed);
    if (failed != 0) {
        m_error = QStringLiteral("Der Mitschnitt ist unvollständig: %1 (%2)")
                      .arg(m_path, QString::fromLocal8Bit(std::strerror(failed)));
        return false;
    }
    return true;
}

const std::string &TCaptureWriter::NameOf(const TFrameOrigin *origin) const
{
    if (!origin)
        return m_typedName;
    for (const auto &[o, name] : m_names)
        if (o == origin)
            return name;
    return m_unknownName;
}

void TCaptureWriter::StageLocked(int64_t us, char direction, const std::string &port,
                                 QByteArrayView frame)
{
    // Tested before the line is added, so the buffer can end up a little above the limit.
    if (m_staged.size() >= MaxStagedBytes) {
        m_dropped.fetch_add(1, std::memory_order_relaxed);
        ++m_unnoted;
        return;
    }
    NoteGapLocked();
    Capture::AppendLine(m_staged, us, direction, port, frame);
    m_frames.fetch_add(1, std::memory_order_relaxed);
}

void TCaptureWriter::NoteGapLocked()
{
    if (m_unnoted == 0)
        return;
    // A reader skips comment lines; a person reading the file sees where frames are missing.
    m_staged += "# ";
    m_staged += std::to_string(m_unnoted);
    m_staged += " Rahmen fehlen hier: Das Laufwerk kam nicht nach.\n";
    m_unnoted = 0;
}

template <typename FrameList>
void TCaptureWriter::Stage(const TFrameOrigin *origin, const FrameList &frames, int64_t ns,
                           char direction)
{
    if (!m_on.load(std::memory_order_relaxed))
        return;
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(m_stageLock);
        if (!m_recording)
            return;
        // Nanoseconds become whole microseconds since the start: 1500 ns after it gives 1. A frame
        // received just before the start gets 0, since ParseLine refuses a negative time.
        const int64_t us = std::max<int64_t>(0, (ns - m_startNs) / 1000);
        const std::string &port = NameOf(origin);
        for (QByteArrayView f : frames)
            StageLocked(us, direction, port, f);
        wake = m_staged.size() >= WakeBytes;
    }
    if (wake)
        m_wake.notify_one();
}

void TCaptureWriter::Received(const TFrameOrigin *origin, std::span<const QByteArrayView> frames,
                              int64_t receivedNs)
{
    Stage(origin, frames, receivedNs, Capture::Received);
}

void TCaptureWriter::Sent(const TFrameOrigin *port, std::span<const QByteArray> frames)
{
    Stage(port, frames, ReceiveClockNs(), Capture::Sent);
}

void TCaptureWriter::Write()
{
    std::string batch;
    for (;;) {
        bool last = false;
        {
            std::unique_lock<std::mutex> lock(m_stageLock);
            // A quiet capture still reaches the disk within a tenth of a second.
            m_wake.wait_for(lock, std::chrono::milliseconds(100),
                            [this] { return m_stop || m_staged.size() >= WakeBytes; });
            // The swap holds the lock only for a moment, however much is staged. The stop flag is
            // read under the same lock, so when last is true this batch holds all that remains.
            batch.swap(m_staged);
            last = m_stop;
        }
        // After a failed write, later batches are thrown away: the buffer keeps emptying and the
        // first error number stays for Stop.
        if (!batch.empty() && m_writeErrno.load(std::memory_order_relaxed) == 0 &&
            !WriteAll(m_fd, batch.data(), batch.size()))
            m_writeErrno.store(errno, std::memory_order_relaxed);
        batch.clear();
        if (last)
            return;
    }
}
