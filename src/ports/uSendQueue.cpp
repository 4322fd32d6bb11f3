#include "uSendQueue.h"

#include <cerrno>
#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

TSendQueue::TSendQueue() : m_wakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

TSendQueue::~TSendQueue()
{
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

TSendRefusal TSendQueue::Push(QByteArrayView frame)
{
    if (m_stalled.load(std::memory_order_relaxed))
        return TSendRefusal::DeviceStalled;
    // Room is claimed before the frame is queued, so concurrent pushes never exceed the bound.
    const qsizetype before = m_backlog.fetch_add(frame.size(), std::memory_order_relaxed);
    if (before + frame.size() > CapacityBytes) {
        m_backlog.fetch_sub(frame.size(), std::memory_order_relaxed);
        return TSendRefusal::QueueFull;
    }
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_frames.emplace_back(frame.toByteArray());
    }
    Wake();
    return TSendRefusal::None;
}

void TSendQueue::Wake()
{
    const uint64_t one = 1;
    // The counter only saturates after 2^64 wake-ups; a failed write leaves it readable anyway.
    [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
}

void TSendQueue::TakeAll(std::deque<QByteArray> &out)
{
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = ::read(m_wakeFd, &count, sizeof count);
    std::lock_guard<std::mutex> lock(m_lock);
    while (!m_frames.empty()) {
        out.push_back(std::move(m_frames.front()));
        m_frames.pop_front();
    }
}
