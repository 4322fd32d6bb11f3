#pragma once
// The hand-over of samples from a chart's timing thread to the user-interface thread: a queue
// for one writer and one reader, holding at most Capacity samples. Neither side ever waits
// for the other: a write into a full queue is refused (the sample is lost), and the reader
// takes whatever was complete when it looked.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

template <class T, std::size_t Capacity>
class TSampleQueue
{
public:
    // Timing thread. False when Capacity samples are waiting already.
    bool Push(const T &sample)
    {
        const uint64_t tail = m_tail.load(std::memory_order_relaxed);
        if (tail - m_head.load(std::memory_order_acquire) >= Capacity)
            return false;
        m_slots[tail % Capacity] = sample;
        m_tail.store(tail + 1, std::memory_order_release);
        return true;
    }

    // User-interface thread: hands every waiting sample, oldest first, to f; returns how many.
    template <class F>
    std::size_t Drain(F &&f)
    {
        const uint64_t head = m_head.load(std::memory_order_relaxed);
        const uint64_t tail = m_tail.load(std::memory_order_acquire);
        for (uint64_t i = head; i != tail; ++i)
            f(m_slots[i % Capacity]);
        m_head.store(tail, std::memory_order_release);
        return std::size_t(tail - head);
    }

    // User-interface thread.
    bool Empty() const
    {
        return m_head.load(std::memory_order_relaxed) == m_tail.load(std::memory_order_acquire);
    }

private:
    std::array<T, Capacity> m_slots{};
    // Counters of all samples ever written and read (64 bits: they never wrap).
    std::atomic<uint64_t> m_head{0};
    std::atomic<uint64_t> m_tail{0};
};
