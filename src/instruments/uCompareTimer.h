#pragma once
// TCompareTimer: the timing thread of a time chart. While enabled it calls back once per
// interval with the elapsed milliseconds the callback was meant for, keeping the average rate
// exactly (late callbacks follow one another until the schedule has caught up); a pause keeps
// the elapsed time, so the next start continues where the last stop left off. The thread starts with the object and is
// ended and joined when the object is destroyed.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// Milliseconds of the system's steady clock (64 bits: it never wraps).
int64_t TickCount();

// The timing rules without a thread: fed the tick count, one pass says whether a callback is
// due and with which elapsed time.
struct TCompareClock
{
    int64_t StartTick = 0;     // tick at which the elapsed time counts as zero
    int64_t NextTick = 0;      // tick from which the next callback is due
    int64_t NowTick = 0;       // the tick read last
    int64_t PausedElapsed = 0; // elapsed time reached when timing was last switched off
    bool Running = false;      // timing has noticed that it is enabled

    // One pass at tick now: for a callback that is due, if one is, the elapsed milliseconds
    // it was due at (a whole number of intervals).
    std::optional<int64_t> Pass(int64_t now, bool enabled, int interval);
    // Elapsed time back to zero from tick now.
    void Reset(int64_t now);
};

class TCompareTimer
{
public:
    // resets: the number of resets before the elapsed time was taken. A callback may still be
    // running when Reset returns; its count tells its sample from those after the reset.
    using TOnTimer = std::function<void(int64_t elapsedMs, uint64_t resets)>;

    // onTimer runs on the timing thread and must not touch widgets.
    explicit TCompareTimer(TOnTimer onTimer, int interval = 200);
    ~TCompareTimer();
    TCompareTimer(const TCompareTimer &) = delete;
    TCompareTimer &operator=(const TCompareTimer &) = delete;

    void SetInterval(int ms);
    int Interval() const;
    // The thread notices the change on its next pass.
    void SetEnabled(bool on);
    bool Enabled() const;
    // Elapsed time back to zero; returns the number of resets so far, this one included.
    uint64_t Reset();
    uint64_t Resets() const;
    // Ends the thread and waits for it; no callback runs after this returns. Idempotent.
    void Stop();

    // The name the thread carries (at most 15 characters).
    static constexpr char ThreadName[] = "quelvi-timing";

    // Polling periods of the thread, in milliseconds; running, it also wakes when a callback
    // is due.
    static constexpr int RunningPoll = 5;
    static constexpr int IdlePoll = 100;

private:
    void Execute();

    const TOnTimer m_onTimer;
    mutable std::mutex m_lock; // guards everything below; never held during a callback
    std::condition_variable m_wake;
    TCompareClock m_clock;
    int m_interval;
    uint64_t m_resets = 0;
    bool m_enabled = false;
    bool m_stop = false;
    std::thread m_thread;
};
