/*
 * Clears and, after a burst, frees the caller's vector before taking the lock, so Add waits only
 * for a swap and two resets.
 */
#include "uRecordBuffer.h"

void TRecordBuffer::Take(std::vector<TStampedValue> &out, int64_t &lost)
{
    const std::size_t lastBatch = out.size();
    out.clear();
    ShrinkAfterBurst(out, lastBatch);
    std::lock_guard<std::mutex> lock(BufferLock);
    m_filling.swap(out);
    m_values = 0;
    lost = m_lost;
    m_lost = 0;
}
