/*
 * Keeps waiting messages in a locked deque along with their total cost in bytes, and signals their
 * consumer through an eventfd that stays readable until ClearWake. Push adds to the total, Take
 * subtracts and PutBack restores, so m_bytes matches the queue whenever the lock is free.
 */
#include "uMqttOutbox.h"

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

TMqttOutbox::TMqttOutbox() : m_wakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

TMqttOutbox::~TMqttOutbox()
{
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

TSendRefusal TMqttOutbox::Push(std::vector<TMqttMessage> &&messages)
{
    qsizetype cost = 0;
    for (const TMqttMessage &m : messages)
        cost += Cost(m);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // A 10-byte topic with a 6-byte payload costs 32, so 8192 such messages fill the 262144
        // bytes exactly.
        if (m_bytes + cost > CapacityBytes)
            return TSendRefusal::QueueFull;
        for (TMqttMessage &m : messages)
            m_queue.push_back(std::move(m));
        m_bytes += cost;
    }
    Wake();
    return TSendRefusal::None;
}

TSendRefusal TMqttOutbox::Push(TMqttMessage &&message)
{
    std::vector<TMqttMessage> one;
    one.push_back(std::move(message));
    return Push(std::move(one));
}

void TMqttOutbox::Wake()
{
    const uint64_t one = 1;
    // A full counter already wakes the owner; nothing else can fail here.
    [[maybe_unused]] const auto n = ::write(m_wakeFd, &one, sizeof one);
}

void TMqttOutbox::ClearWake()
{
    // One read resets the whole counter: several wake-ups collapse into one, and the consumer has
    // to drain the queue itself.
    uint64_t count = 0;
    [[maybe_unused]] const auto n = ::read(m_wakeFd, &count, sizeof count);
}

bool TMqttOutbox::Take(TMqttMessage &message)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_queue.empty())
        return false;
    message = std::move(m_queue.front());
    m_queue.pop_front();
    m_bytes -= Cost(message);
    return true;
}

void TMqttOutbox::PutBack(TMqttMessage &&message)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // No capacity check: the message was accepted before, so the total may exceed the limit for a
    // while if senders have filled the gap.
    m_bytes += Cost(message);
    m_queue.push_front(std::move(message));
}

uint64_t TMqttOutbox::DropAll()
{
    std::lock_guard<std::mutex> lock(m_lock);
    const uint64_t n = m_queue.size();
    m_queue.clear();
    m_bytes = 0;
    return n;
}

bool TMqttOutbox::Empty() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_queue.empty();
}
