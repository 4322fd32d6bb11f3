#include "uRecordBuffer.h"

namespace {
// A burst may grow the vectors far; once the flow is back to normal their memory goes back.
constexpr std::size_t KeptCapacity = std::size_t(1) << 16;
} // namespace

const std::vector<TStampedValue> &TRecordBuffer::Take()
{
    const std::size_t lastBatch = m_taken.size();
    m_taken.clear();
    if (m_taken.capacity() > KeptCapacity && lastBatch < m_taken.capacity() / 16)
        std::vector<TStampedValue>().swap(m_taken);
    {
        std::lock_guard<std::mutex> lock(BufferLock);
        m_filling.swap(m_taken);
    }
    return m_taken;
}
