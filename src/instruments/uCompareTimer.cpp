#include "uCompareTimer.h"

#include "uDebugTrace.h"

#include <algorithm>
#include <chrono>
#include <pthread.h>

int64_t TickCount()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::optional<int64_t> TCompareClock::Pass(int64_t now, bool enabled, int interval)
{
    if (!enabled) {
        if (Running) {
            // A reset since the last pass leaves StartTick after NowTick: the pause keeps 0.
            PausedElapsed = std::max<int64_t>(0, NowTick - StartTick);
            Running = false;
        }
        return std::nullopt;
    }
    if (!Running) {
        NextTick = now;
        StartTick = NextTick - PausedElapsed;
        Running = true;
    }
    NowTick = now;
    if (NowTick - NextTick >= interval) {
        NextTick += interval;
        // The time the callback was meant for: a late one keeps its place on the time axis
        // instead of piling up with the ones that catch up after it.
        return NextTick - StartTick;
    }
    return std::nullopt;
}

void TCompareClock::Reset(int64_t now)
{
    PausedElapsed = 0;
    NextTick = now;
    StartTick = NextTick;
}

TCompareTimer::TCompareTimer(TOnTimer onTimer, int interval)
    : m_onTimer(onTimer ? std::move(onTimer) : [](int64_t, uint64_t) {}), m_interval(interval)
{
    m_thread = std::thread([this] { Execute(); });
}

TCompareTimer::~TCompareTimer()
{
    Stop();
}

void TCompareTimer::Stop()
{
    {
        std::lock_guard lock(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void TCompareTimer::SetInterval(int ms)
{
    std::lock_guard lock(m_lock);
    m_interval = std::max(1, ms);
}

int TCompareTimer::Interval() const
{
    std::lock_guard lock(m_lock);
    return m_interval;
}

void TCompareTimer::SetEnabled(bool on)
{
    {
        std::lock_guard lock(m_lock);
        m_enabled = on;
    }
    m_wake.notify_all();
}

bool TCompareTimer::Enabled() const
{
    std::lock_guard lock(m_lock);
    return m_enabled;
}

uint64_t TCompareTimer::Reset()
{
    std::lock_guard lock(m_lock);
    m_clock.Reset(TickCount());
    return ++m_resets;
}

uint64_t TCompareTimer::Resets() const
{
    std::lock_guard lock(m_lock);
    return m_resets;
}

void TCompareTimer::Execute()
{
    // A name a debugger shows, and by which a test sees whether the thread has ended.
    ::pthread_setname_np(::pthread_self(), ThreadName);
    QV_TRACE(QStringLiteral("Thread started"));
    std::unique_lock lock(m_lock);
    while (!m_stop) {
        const std::optional<int64_t> due = m_clock.Pass(TickCount(), m_enabled, m_interval);
        if (due) {
            // Behind schedule the next pass follows at once, until the schedule has caught up.
            const uint64_t resets = m_resets;
            lock.unlock();
            m_onTimer(*due, resets);
            lock.lock();
            continue;
        }
        // Running, the thread wakes when the next callback is due rather than at the next poll,
        // so that a sample is taken close to the time it stands for.
        using namespace std::chrono;
        const auto now = steady_clock::now();
        auto wake = now + milliseconds(m_clock.Running ? RunningPoll : IdlePoll);
        if (m_clock.Running)
            wake = std::min(wake, steady_clock::time_point(
                                      milliseconds(m_clock.NextTick + m_interval)));
        // Woken early by a stop or a change of Enabled.
        const bool wasEnabled = m_enabled;
        m_wake.wait_until(lock, wake, [&] { return m_stop || m_enabled != wasEnabled; });
    }
}
