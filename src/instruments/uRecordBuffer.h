#pragma once
// The hand-over of recorded values from the decoding thread to the recorder's writer thread:
// the decoding thread appends stamped values under a short lock, the writer swaps the filled
// vector for its own empty one under the same lock. The values waiting are bounded: past the
// bound a value is counted as lost, never dropped unseen.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

struct TStampedValue
{
    int64_t Ms; // arrival, on the recorder's clock
    double Value;
};

class TRecordBuffer
{
public:
    // Half a million values (8 MiB) bridge ten seconds of a stalled file system at 50,000
    // values a second, the highest rate the receive path carries; the writer holds at most
    // as many again while it cannot write, so a recorder keeps at most 16 MiB of values.
    static constexpr std::size_t DefaultBound = std::size_t(1) << 19;

    explicit TRecordBuffer(std::size_t bound = DefaultBound) : m_bound(bound) {}

    // Decoding thread.
    void Add(int64_t ms, double v)
    {
        std::lock_guard<std::mutex> lock(BufferLock);
        if (m_values >= m_bound) {
            ++m_lost;
            return;
        }
        m_filling.push_back({ms, v});
        ++m_values;
    }

    // User-interface thread: a mark between the values before and after it (a request to the
    // writer that must meet the values in their order). Never refused. It carries the count
    // of values lost since the previous mark as its value.
    void Mark()
    {
        std::lock_guard<std::mutex> lock(BufferLock);
        m_filling.push_back({MarkMs, double(m_lost)});
        m_lost = 0;
    }
    static constexpr int64_t MarkMs = INT64_MIN;

    // Writer thread: every value and mark added since the previous call, in arrival order,
    // replaces what out held; and the count of values lost since the last mark.
    void Take(std::vector<TStampedValue> &out, int64_t &lost);
    std::size_t Bound() const { return m_bound; }

private:
    const std::size_t m_bound;
    std::mutex BufferLock; // held for one append or one swap
    std::vector<TStampedValue> m_filling;
    std::size_t m_values = 0; // in m_filling, marks left out
    int64_t m_lost = 0;
};

// Gives the memory of a vector back once a burst has passed: a vector far larger than what it
// held last is freed.
template <class T> void ShrinkAfterBurst(std::vector<T> &v, std::size_t lastUse)
{
    constexpr std::size_t Kept = std::size_t(1) << 14;
    if (v.capacity() > Kept && lastUse < v.capacity() / 8)
        std::vector<T>().swap(v);
}
