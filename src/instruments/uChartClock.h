#pragma once
// The time axis of a chart that stores every value: receive times (ReceiveClockNs) become
// seconds since the chart's start. Like the timing thread's clock, a stop keeps the elapsed
// time, so that the next start continues where the last one ended; a reset starts from zero and
// refuses what was received before it. User-interface thread.
#include <cstdint>
#include <optional>

class TChartClock
{
public:
    void Start(int64_t nowNs);
    void Stop(int64_t nowNs);
    void Reset(int64_t nowNs);
    bool Running() const { return m_running; }
    // The chart time of a value received at receivedNs; none for one received before the last
    // reset. While stopped, everything counts as received at the stop.
    std::optional<double> ChartTime(int64_t receivedNs) const;

private:
    int64_t m_startNs = 0;   // receive time at chart time zero while running
    int64_t m_pausedNs = 0;  // elapsed time at the last stop
    int64_t m_cutNs = INT64_MIN;
    bool m_running = false;
};
