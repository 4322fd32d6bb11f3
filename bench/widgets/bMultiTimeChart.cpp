// A multiple time chart that stores every value: four curves at 250,000 values a second each
// arrive through Decode, and the display refresh moves them into the chart and draws it. The
// cost per value, and what a million values a second take of one core, on the decoding and the
// user-interface side together.
#include "BenchTerminal.h"
#include "uDependencies.h"
#include "uQVMultiTimeChart.h"
#include "uReceiveClock.h"
#include "uRunSheet.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>
#include <mutex>
#include <vector>

static void BM_ChartEveryValue(benchmark::State &state)
{
    // One refresh period (400 ms) at a million values a second, spread over four channels.
    constexpr int PerRefresh = 400'000;
    constexpr int64_t ValueNs = 1000;
    TBenchTerminal term;
    SetTerminal(&term);
    auto host = std::make_unique<TRunSheet>();
    host->resize(1600, 1000);
    host->CreateFirstSheet();
    host->show();
    TQVMultiTimeChart *chart = TQVMultiTimeChart::CreateNew();
    chart->SetWidth(1200);
    chart->SetHeight(700);
    for (int n = 1; n <= 4; ++n)
        chart->SetInputSource(n, QStringLiteral("#%1").arg(n));
    CompileAll();
    chart->SetMaxPoints(MaxChartPoints);
    chart->SetEveryValue(true);
    chart->StreamStart();
    QApplication::processEvents();

    QByteArray wire;
    std::vector<std::pair<qsizetype, qsizetype>> cuts;
    for (int i = 0; i < PerRefresh; ++i) {
        const qsizetype at = wire.size();
        wire += "#" + QByteArray::number(1 + i % 4) + "F" + QByteArray::number((i * 7) % 1000) + ";";
        cuts.emplace_back(at, wire.size() - at);
    }
    int64_t received = ReceiveClockNs();
    int64_t sent = 0;
    for (auto _ : state) {
        {
            std::lock_guard lock(term.DecodeLock);
            for (const auto &[at, n] : cuts) {
                term.Decode(QByteArrayView(wire.constData() + at, n), nullptr, received);
                received += ValueNs;
            }
        }
        sent += PerRefresh;
        term.OnTimer();
        QApplication::processEvents(); // the chart draws what arrived
    }
    const int64_t stored = chart->Chart->Data().Total();
    chart->StreamStop();
    if (stored != sent)
        state.SkipWithError("values were lost");
    state.SetItemsProcessed(sent);
    state.counters["lost"] = double(sent - stored);
    // Seconds of one core per million values: the share of a core at a million a second.
    state.counters["core_at_1M"] =
        benchmark::Counter(double(sent) / 1e6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    host.reset();
    SetTerminal(nullptr);
}
// A fixed run: the chart keeps every point, and 25 refreshes stay well within its bound.
BENCHMARK(BM_ChartEveryValue)->Iterations(25)->Unit(benchmark::kMillisecond);
