/*
 * Maps receive times to chart seconds through one origin, m_startNs, which Start moves back by the
 * time saved at Stop.
 */
#include "uChartClock.h"

void TChartClock::Start(int64_t nowNs)
{
    if (m_running)
        return;
    m_startNs = nowNs - m_pausedNs;
    m_running = true;
}

void TChartClock::Stop(int64_t nowNs)
{
    if (!m_running)
        return;
    m_pausedNs = nowNs - m_startNs;
    m_running = false;
}

void TChartClock::Reset(int64_t nowNs)
{
    m_cutNs = nowNs;
    m_pausedNs = 0;
    // While running, the count goes on from zero without another Start.
    m_startNs = nowNs;
}

std::optional<double> TChartClock::ChartTime(int64_t receivedNs) const
{
    if (receivedNs < m_cutNs)
        return std::nullopt;
    const int64_t elapsed = m_running ? receivedNs - m_startNs : m_pausedNs;
    return double(elapsed) * 1e-9;
}
