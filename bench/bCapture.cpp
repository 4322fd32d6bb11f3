// The cost of a capture to the receive path: frames decoded one per call, as UDP delivers one
// frame per datagram, without (argument 0) and with (1) the capture writing them. The counters
// give the process's CPU per frame, the writer thread included, and what that makes of one core
// at a million frames a second; their difference between the two runs is the capture's cost.
#include "BenchSmoke.h"
#include "BenchTerminal.h"
#include "uCaptureWriter.h"
#include "uReceiveClock.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <ctime>
#include <vector>

namespace {
class TBenchOrigin : public TFrameOrigin
{
public:
    TChannelFilter Filter() const override { return {}; }
};

int64_t ProcessCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}
} // namespace

static void BM_CaptureWrite(benchmark::State &state)
{
    const bool capture = state.range(0) != 0;
    const int frames = BenchLoad(1'000'000, 1000);
    TBenchTerminal term;
    SetTerminal(&term);
    TBenchOrigin port;
    TCaptureWriter writer;
    term.SetFrameTap(&writer);
    QTemporaryDir dir;
    std::vector<QByteArray> wire;
    for (int i = 0; i < 1000; ++i)
        wire.push_back("#" + QByteArray::number(100 + i % 50) + "F" + QByteArray::number(i * 0.37) +
                       ";");
    int64_t cpu = 0;
    int64_t done = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (capture)
            writer.Start(dir.filePath(QStringLiteral("b.txt")), {{&port, QStringLiteral("udp")}},
                         ReceiveClockNs());
        const int64_t cpuBefore = ProcessCpuNs();
        state.ResumeTiming();
        for (int i = 0; i < frames; ++i)
            term.DecodeAndRelay(wire[size_t(i % 1000)], &port, ReceiveClockNs());
        // The writer's last piece belongs to the cost too.
        writer.Stop();
        state.PauseTiming();
        cpu += ProcessCpuNs() - cpuBefore;
        done += frames;
        state.ResumeTiming();
    }
    term.SetFrameTap(nullptr);
    SetTerminal(nullptr);
    state.SetItemsProcessed(done);
    const double nsPerFrame = done ? double(cpu) / double(done) : 0;
    state.counters["cpu_ns_per_frame"] = nsPerFrame;
    state.counters["core_pct_at_1M_per_s"] = nsPerFrame * 1e6 / 1e9 * 100;
}
BENCHMARK(BM_CaptureWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
