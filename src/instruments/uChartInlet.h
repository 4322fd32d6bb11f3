#pragma once
// One input of a chart as the decoding side feeds it: the latest value, which the timing thread
// samples once per period, and, while the chart stores every value ("Jeder Wert"), each value
// with the receive time of its frame, waiting in a queue until the display refresh takes it.
// None is dropped there: the chart's point bound applies once they are stored.
#include "uSampleQueue.h"

#include <atomic>
#include <cstdint>

struct TTimedValue
{
    int64_t ReceivedNs = 0; // ReceiveClockNs of the frame
    double Value = 0;
};

class TChartInlet
{
public:
    // Decoding thread, DecodeLock held (which keeps the queue to one writer at a time).
    void Put(double v, int64_t receivedNs)
    {
        m_latest.store(v, std::memory_order_relaxed);
        if (m_everyValue.load(std::memory_order_relaxed))
            m_points.Push({receivedNs, v});
    }
    // Timing thread.
    double Latest() const { return m_latest.load(std::memory_order_relaxed); }
    // User-interface thread.
    void SetEveryValue(bool on) { m_everyValue.store(on, std::memory_order_relaxed); }
    template <class F> std::size_t Drain(F &&f) { return m_points.Drain(f); }

private:
    std::atomic<double> m_latest{0};
    std::atomic<bool> m_everyValue{false};
    // Large blocks: at a million values a second one allocation per 4096 of them.
    TSampleQueue<TTimedValue, 4096> m_points;
};

// When the frame whose value is being handed over was received: the terminal's frame time
// while Decode runs (DecodeLock held), now where no terminal decodes.
int64_t HandOverTime();

// User-interface thread: a value that is no number, sampled and stored until the next value
// comes, so that no line is drawn across the time the device was away.
void PutGap(TChartInlet &inlet);
