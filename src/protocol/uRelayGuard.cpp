/*
 * Counts returned frames per window and latches a stop once the budget is exceeded; only Reset
 * lifts it.
 */
#include "uRelayGuard.h"

bool TRelayGuard::Admit(bool returned, Clock::time_point now)
{
    if (m_stopped)
        return false;
    if (!returned)
        return true;
    if (now - m_windowStart >= Window) {
        m_windowStart = now;
        m_returned = 0;
    }
    if (++m_returned > ReturnedBudget)
        m_stopped = true;
    return !m_stopped;
}

void TRelayGuard::Reset()
{
    m_returned = 0;
    m_windowStart = {};
    m_stopped = false;
}
