#pragma once
// The hand-over of samples from a chart's timing thread to the user-interface thread: a queue
// for one writer and one reader that grows in blocks as samples wait, so that a refresh that
// comes late (a busy user-interface thread, a fast sampling period) loses nothing. Neither side
// ever waits for the other: the writer fills its block and links a new one when it is full,
// the reader takes whatever was complete when it looked and frees the blocks it has read.
#include <array>
#include <atomic>
#include <cstddef>

template <class T, std::size_t BlockSize = 256>
class TSampleQueue
{
public:
    TSampleQueue() : m_read(new Block), m_write(m_read) {}
    ~TSampleQueue()
    {
        while (Block *b = m_read) {
            m_read = b->Next.load(std::memory_order_acquire);
            delete b;
        }
    }
    TSampleQueue(const TSampleQueue &) = delete;
    TSampleQueue &operator=(const TSampleQueue &) = delete;

    // Timing thread.
    void Push(const T &sample)
    {
        std::size_t n = m_write->Count.load(std::memory_order_relaxed);
        if (n == BlockSize) {
            auto *fresh = new Block;
            m_write->Next.store(fresh, std::memory_order_release);
            m_write = fresh; // the full block is the reader's from here on
            n = 0;
        }
        m_write->Slots[n] = sample;
        m_write->Count.store(n + 1, std::memory_order_release);
    }

    // User-interface thread: hands every waiting sample, oldest first, to f; returns how many.
    template <class F>
    std::size_t Drain(F &&f)
    {
        std::size_t taken = 0;
        for (;;) {
            const std::size_t n = m_read->Count.load(std::memory_order_acquire);
            for (; m_readPos < n; ++m_readPos, ++taken)
                f(m_read->Slots[m_readPos]);
            if (n < BlockSize)
                return taken;
            Block *next = m_read->Next.load(std::memory_order_acquire);
            if (!next)
                return taken; // the writer has not linked the next block yet
            delete m_read;
            m_read = next;
            m_readPos = 0;
        }
    }

    // User-interface thread.
    bool Empty() const
    {
        const std::size_t n = m_read->Count.load(std::memory_order_acquire);
        if (m_readPos < n)
            return false;
        const Block *next = n == BlockSize ? m_read->Next.load(std::memory_order_acquire) : nullptr;
        return !next || next->Count.load(std::memory_order_acquire) == 0;
    }

private:
    struct Block
    {
        std::array<T, BlockSize> Slots{};
        std::atomic<std::size_t> Count{0}; // slots written; only the writer stores it
        std::atomic<Block *> Next{nullptr};
    };

    Block *m_read;              // reader only
    std::size_t m_readPos = 0;  // reader only
    Block *m_write;             // writer only
};
