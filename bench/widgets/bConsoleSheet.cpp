// A device flooding the console with text that never breaks a line: what one flush then costs
// the user-interface thread.
#include "uConsoleSheet.h"

#include <QPlainTextEdit>
#include <benchmark/benchmark.h>

namespace {

// 100,000 channel-0 payloads without line breaks, then one flush.
void BM_ConsoleFlood(benchmark::State &state)
{
    TConsoleSheet console;
    console.resize(800, 600);
    console.SetActive(true);
    console.SetShowInterval(0); // every flush shows
    const QString payload = QStringLiteral("Hallo");
    for (auto _ : state) {
        state.PauseTiming();
        console.Clear();
        state.ResumeTiming();
        for (int i = 0; i < 100000; ++i)
            console.ConsoleWrite(payload);
        console.Flush();
        benchmark::DoNotOptimize(console.Memo1->document()->characterCount());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 100000);
}
BENCHMARK(BM_ConsoleFlood)->Unit(benchmark::kMillisecond);

// One payload and its flush while the memo already shows a flood: the cost of keeping up.
void BM_ConsoleFlushAfterFlood(benchmark::State &state)
{
    TConsoleSheet console;
    console.resize(800, 600);
    console.SetActive(true);
    console.SetShowInterval(0); // every flush shows
    const QString payload = QStringLiteral("Hallo");
    for (int i = 0; i < 100000; ++i)
        console.ConsoleWrite(payload);
    console.Flush();
    for (auto _ : state) {
        console.ConsoleWrite(payload);
        console.Flush();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_ConsoleFlushAfterFlood)->Unit(benchmark::kMicrosecond);

} // namespace
