#include "uSendQueue.h"

#include <cerrno>
#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {
// A non-blocking write; -1 with errno EAGAIN when the device has no room.
ssize_t WriteSome(int fd, const char *data, qsizetype size)
{
    for (;;) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n >= 0 || errno != EINTR)
            return n;
    }
}
bool NoRoom(ssize_t n) { return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK); }
} // namespace

TSendQueue::TSendQueue() : m_wakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

TSendQueue::~TSendQueue()
{
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

void TSendQueue::SetDevice(int fd)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_fd = fd;
}

TSendRefusal TSendQueue::Push(QByteArrayView frame)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_fd < 0)
        return TSendRefusal::Closed;
    if (m_stalled.load(std::memory_order_relaxed))
        return TSendRefusal::DeviceStalled;
    const qsizetype backlog = m_backlog.load(std::memory_order_relaxed);
    if (backlog + frame.size() > CapacityBytes)
        return TSendRefusal::QueueFull;
    qsizetype written = 0;
    if (m_frames.empty()) {
        // Nothing waits: straight to the device, without a detour through the owner thread.
        const ssize_t n = WriteSome(m_fd, frame.data(), frame.size());
        if (n == frame.size())
            return TSendRefusal::None;
        if (n < 0 && !NoRoom(n))
            return TSendRefusal::Failed;
        written = n > 0 ? n : 0;
        m_lastProgress = Clock::now(); // the stall clock starts with the first frame waiting
    }
    m_frames.emplace_back(frame.toByteArray());
    if (m_frames.size() == 1)
        m_written = written;
    m_backlog.store(backlog + frame.size() - written, std::memory_order_relaxed);
    if (m_frames.size() == 1)
        Wake(); // the owner now polls for room
    return TSendRefusal::None;
}

void TSendQueue::Wake()
{
    const uint64_t one = 1;
    // The counter only saturates after 2^64 wake-ups; a failed write leaves it readable anyway.
    [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
}

bool TSendQueue::WriteWaiting()
{
    while (!m_frames.empty()) {
        const QByteArray &frame = m_frames.front();
        const ssize_t n = WriteSome(m_fd, frame.constData() + m_written, frame.size() - m_written);
        if (NoRoom(n) || n == 0)
            return true;
        if (n < 0)
            return false;
        m_written += n;
        m_backlog.fetch_sub(n, std::memory_order_relaxed);
        m_lastProgress = Clock::now();
        m_stalled.store(false, std::memory_order_relaxed);
        if (m_written == frame.size()) {
            m_frames.pop_front();
            m_written = 0;
        }
    }
    return true;
}

TSendQueue::TFlush TSendQueue::Flush()
{
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t r = ::read(m_wakeFd, &count, sizeof count);
    TFlush result;
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_fd < 0 || m_frames.empty())
        return result;
    if (!WriteWaiting()) {
        // The device failed; its loss is noticed by the reading side.
        result.Failed = m_frames.size();
        m_frames.clear();
        m_written = 0;
        m_backlog.store(0, std::memory_order_relaxed);
        return result;
    }
    if (m_frames.empty() || m_stalled.load(std::memory_order_relaxed) ||
        Clock::now() - m_lastProgress < StallBound)
        return result;
    // Stalled: what has not started goes; a frame halfway out stays to be finished.
    m_stalled.store(true, std::memory_order_relaxed);
    result.Stalled = DropUnstarted();
    return result;
}

void TSendQueue::DeviceWritable()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_frames.empty())
        m_stalled.store(false, std::memory_order_relaxed);
}

uint64_t TSendQueue::DropUnstarted()
{
    const size_t keep = m_written > 0 ? 1 : 0;
    uint64_t dropped = 0;
    while (m_frames.size() > keep) {
        m_backlog.fetch_sub(m_frames.back().size(), std::memory_order_relaxed);
        m_frames.pop_back();
        ++dropped;
    }
    return dropped;
}

uint64_t TSendQueue::DropAll()
{
    std::lock_guard<std::mutex> lock(m_lock);
    const uint64_t dropped = m_frames.size();
    m_frames.clear();
    m_written = 0;
    m_backlog.store(0, std::memory_order_relaxed);
    return dropped;
}
