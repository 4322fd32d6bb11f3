// The timing thread of a time chart at the shortest period: how late each sample is taken
// after the time it stands for (its stamp), over three seconds of real time. The stamps
// themselves are whole periods; what remains is the age of the value a late wake-up reads.
#include "uCompareTimer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

static void BM_ChartSampleLateness(benchmark::State &state)
{
    using namespace std::chrono;
    struct TCall
    {
        int64_t Due;       // the sample's stamp, ms
        int64_t TakenUs;   // when it was taken, µs of the steady clock
    };
    std::vector<TCall> calls;
    std::mutex lock;
    for (auto _ : state) {
        calls.clear();
        TCompareTimer timer(
            [&](int64_t e, uint64_t) {
                const int64_t now =
                    duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
                std::lock_guard g(lock);
                calls.push_back({e, now});
            },
            10);
        timer.SetEnabled(true);
        std::this_thread::sleep_for(seconds(3));
        timer.Stop();
    }
    std::lock_guard g(lock);
    if (calls.size() < 2) {
        state.SkipWithError("no samples");
        return;
    }
    // Lateness against the first sample, which sets the schedule.
    int64_t late05 = 0, worst = 0;
    for (const TCall &c : calls) {
        const int64_t late = (c.TakenUs - calls.front().TakenUs) - (c.Due - calls.front().Due) * 1000;
        late05 += late > 500;
        worst = std::max(worst, late);
    }
    state.counters["samples"] = double(calls.size());
    state.counters["late_over_0.5ms_pct"] = 100.0 * double(late05) / double(calls.size());
    state.counters["worst_late_ms"] = double(worst) / 1000.0;
}
BENCHMARK(BM_ChartSampleLateness)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
