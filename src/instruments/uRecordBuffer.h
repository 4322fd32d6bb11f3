#pragma once
// The hand-over of recorded values from the decoding thread to the user-interface thread: the
// decoding thread appends stamped values to one growable vector, the user-interface thread
// swaps it for an empty one under the same short lock and writes what it took. Nothing is
// dropped, however many values arrive between two refreshes.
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
    // Decoding thread.
    void Add(int64_t ms, double v)
    {
        std::lock_guard<std::mutex> lock(BufferLock);
        m_filling.push_back({ms, v});
    }

    // User-interface thread: every value added since the previous call, in arrival order. The
    // vector stays valid until the next call.
    const std::vector<TStampedValue> &Take();

private:
    std::mutex BufferLock; // held for one append or one swap
    std::vector<TStampedValue> m_filling;
    std::vector<TStampedValue> m_taken; // user-interface thread only
};
