// The timing thread of the charts: its timing rules fed with simulated ticks, its thread, and
// the sample queue between it and the user-interface thread.
#include "TestSupport.h"
#include "uCompareTimer.h"
#include "uSampleQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Runs passes of the clock from tick from to tick to in steps of the running poll, collecting
// the elapsed times of the callbacks.
std::vector<int64_t> Passes(TCompareClock &clock, int64_t from, int64_t to, bool enabled,
                         int interval)
{
    std::vector<int64_t> calls;
    for (int64_t now = from; now <= to; now += TCompareTimer::RunningPoll)
        while (auto e = clock.Pass(now, enabled, interval))
            calls.push_back(*e);
    return calls;
}

TEST(CompareClock, TheFirstCallbackComesOneIntervalAfterTheStart)
{
    TCompareClock clock;
    const auto calls = Passes(clock, 1000, 1000 + 1000, true, 200);
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls.front(), 200);
    EXPECT_EQ(calls.back(), 1000);
}

TEST(CompareClock, APauseContinuesTheElapsedTimeWhereItStopped)
{
    TCompareClock clock;
    Passes(clock, 0, 12'400, true, 200);
    clock.Pass(12'405, false, 200); // switched off at 12.4 s
    EXPECT_FALSE(clock.Running);
    EXPECT_EQ(clock.PausedElapsed, 12'400);
    // Ten minutes later: the next sample carries about 12.4 s plus one period.
    const int64_t later = 12'405 + 600'000;
    const auto calls = Passes(clock, later, later + 210, true, 200);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls.front(), 12'600);
}

TEST(CompareClock, ALateThreadCatchesUpWithoutChangingTheRate)
{
    TCompareClock clock;
    Passes(clock, 0, 1000, true, 100); // 10 callbacks
    // One pass a whole second late: the ten missed callbacks follow at once.
    std::vector<int64_t> burst;
    while (auto e = clock.Pass(2000, true, 100))
        burst.push_back(*e);
    // Each carries the time it was meant for, not the time of the late pass: the samples keep
    // their places on the time axis.
    EXPECT_EQ(burst, (std::vector<int64_t>{1100, 1200, 1300, 1400, 1500, 1600, 1700, 1800, 1900,
                                           2000}));
    EXPECT_EQ(clock.NextTick, 2000);
    EXPECT_FALSE(clock.Pass(2050, true, 100).has_value());
    EXPECT_TRUE(clock.Pass(2100, true, 100).has_value());
    // Passes that come a few milliseconds late, at odd ticks, still give whole periods.
    EXPECT_EQ(Passes(clock, 2203, 2503, true, 100), (std::vector<int64_t>{2200, 2300, 2400, 2500}));
}

TEST(CompareClock, AResetStartsTheElapsedTimeAgainEvenWhilePausing)
{
    TCompareClock clock;
    Passes(clock, 0, 5000, true, 100);
    clock.Reset(5001);
    EXPECT_EQ(Passes(clock, 5001, 5101, true, 100), (std::vector<int64_t>{100}));
    // Switched off, reset before the timing noticed the switch: the pause keeps zero.
    clock.Reset(6000);
    clock.Pass(6001, false, 100);
    EXPECT_EQ(clock.PausedElapsed, 0);
}

TEST(CompareClock, TimingGoesOnPastTheRangeOfA32BitTickCount)
{
    // A 32-bit millisecond counter wraps after 49.7 days and would stop the sampling there.
    const int64_t wrap = int64_t(1) << 32;
    TCompareClock clock;
    const auto calls = Passes(clock, wrap - 500, wrap + 500, true, 100);
    ASSERT_EQ(calls.size(), 10u);
    EXPECT_EQ(calls.back(), 1000);
}

TEST(CompareTimer, CallsBackOnItsThreadWhileEnabledAndNotAfterStop)
{
    std::mutex m;
    std::vector<int64_t> seen;
    std::thread::id thread;
    TCompareTimer timer(
        [&](int64_t e, uint64_t) {
            std::lock_guard lock(m);
            seen.push_back(e);
            thread = std::this_thread::get_id();
        },
        10);
    timer.SetEnabled(true);
    ASSERT_TRUE(testsupport::WaitFor([&] {
        std::lock_guard lock(m);
        return seen.size() >= 5;
    }));
    timer.Stop();
    std::lock_guard lock(m);
    const std::size_t count = seen.size();
    EXPECT_NE(thread, std::this_thread::get_id());
    for (std::size_t i = 1; i < seen.size(); ++i)
        EXPECT_GE(seen[i], seen[i - 1]);
    EXPECT_GE(seen.front(), 10);
    timer.SetEnabled(true); // a stopped timer stays quiet
    EXPECT_EQ(seen.size(), count);
}

// The callback in flight during a reset carries the count from before it, every later one the
// new count: a sample taken before the reset can be told apart however late it arrives.
TEST(CompareTimer, ACallbackThatHangsDoesNotHoldUpTheCaller)
{
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    std::vector<uint64_t> resets;
    std::atomic<bool> inside{false};
    TCompareTimer timer(
        [&](int64_t, uint64_t count) {
            inside = true;
            std::unique_lock lock(m);
            resets.push_back(count);
            cv.wait(lock, [&] { return release; });
        },
        10);
    timer.SetEnabled(true);
    ASSERT_TRUE(testsupport::WaitFor([&] { return inside.load(); }));
    // The timing thread is stuck in its callback: the user-interface side still gets through.
    timer.SetEnabled(false);
    EXPECT_EQ(timer.Reset(), 1u);
    timer.SetInterval(20);
    EXPECT_EQ(timer.Interval(), 20);
    EXPECT_FALSE(timer.Enabled());
    {
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    timer.SetEnabled(true);
    ASSERT_TRUE(testsupport::WaitFor([&] {
        std::lock_guard lock(m);
        return resets.size() >= 2;
    }));
    timer.Stop();
    EXPECT_EQ(resets.front(), 0u);
    EXPECT_EQ(resets.back(), 1u);
    EXPECT_EQ(timer.Resets(), 1u);
}

TEST(SampleQueue, KeepsEverySampleHoweverManyWaitAndHandsThemOverInOrder)
{
    TSampleQueue<int, 4> q; // small blocks: the edges between them are crossed often
    EXPECT_TRUE(q.Empty());
    int next = 0;
    int expected = 0;
    bool inOrder = true;
    for (int batch : {1, 3, 4, 5, 8, 150}) {
        for (int i = 0; i < batch; ++i)
            q.Push(next++);
        EXPECT_FALSE(q.Empty());
        EXPECT_EQ(q.Drain([&](int v) { inOrder = inOrder && v == expected++; }),
                  std::size_t(batch));
        EXPECT_TRUE(q.Empty());
        EXPECT_EQ(q.Drain([](int) {}), 0u);
    }
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(expected, next);
}

TEST(SampleQueue, AWriterThreadAndAReaderLoseNothing)
{
    TSampleQueue<int64_t, 64> q;
    constexpr int64_t N = 200'000;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int64_t i = 0; i < N; ++i)
            q.Push(i); // never refused, never waits
        done.store(true);
    });
    int64_t expected = 0;
    bool inOrder = true;
    // The reader drains now and then, as late as it likes.
    while (!done.load() || !q.Empty())
        q.Drain([&](int64_t v) { inOrder = inOrder && v == expected++; });
    writer.join();
    q.Drain([&](int64_t v) { inOrder = inOrder && v == expected++; });
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(expected, N);
}

} // namespace
