// An LED whose channel is flooded by the decoding thread while the user-interface thread runs its
// event loop: the face update is queued once and serves every value that arrived before it, so
// one update stands for a whole run of values.
#include "BenchTerminal.h"
#include "uDependencies.h"
#include "uQVled.h"
#include "uRunSheet.h"

#include <QApplication>
#include <QTimer>
#include <atomic>
#include <benchmark/benchmark.h>
#include <memory>
#include <thread>

// range(0): values decoded per iteration, alternating between two colours.
static void BM_LedFlood(benchmark::State &state)
{
    TBenchTerminal term;
    SetTerminal(&term);
    auto host = std::make_unique<TRunSheet>();
    host->resize(400, 300);
    host->CreateFirstSheet();
    host->show();
    TQVled *led = TQVled::CreateNew();
    led->SetSource(QStringLiteral("#5"));
    led->SetColorQty(10);
    CompileAll();
    // The window's own work goes on meanwhile, as in the program.
    QTimer tick;
    tick.start(1);
    const int64_t values = state.range(0);
    const uint64_t updatesBefore = led->FaceUpdatesQueued();
    for (auto _ : state) {
        std::atomic<bool> done{false};
        std::thread decoder([&] {
            for (int64_t i = 0; i < values; ++i) {
                std::lock_guard lock(term.DecodeLock);
                term.Decode(i % 2 ? QByteArrayView("#5F4;") : QByteArrayView("#5F7;"), nullptr);
            }
            done.store(true);
        });
        while (!done.load())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        decoder.join();
        QApplication::processEvents();
    }
    const double updates = double(led->FaceUpdatesQueued() - updatesBefore);
    state.SetItemsProcessed(state.iterations() * values);
    state.counters["updates"] = updates;
    // The figure the coalescing is about: well above 100 on an ordinary machine.
    state.counters["values_per_update"] =
        updates > 0 ? double(state.iterations() * values) / updates : 0;
    host.reset();
    SetTerminal(nullptr);
}
BENCHMARK(BM_LedFlood)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();
