// Entering edit mode: every overlay shown and every instrument snapshotted.
#include "BenchTerminal.h"
#include "uEditMode.h"
#include "uFileLoader.h"
#include "uQVNumericDisp.h"
#include "uRunSheet.h"
#include "uTerminal.h"

#include <benchmark/benchmark.h>
#include <memory>

// Times EnterEditMode alone on a shown sheet of 200 numeric displays; LeaveEditMode runs with the
// clock paused, so each pass enters afresh.
static void BM_EditModeEnter200(benchmark::State &state)
{
    TBenchTerminal term;
    SetTerminal(&term);
    auto host = std::make_unique<TRunSheet>();
    host->resize(1600, 1021);
    host->CreateFirstSheet();
    host->show();
    for (int i = 0; i < 200; ++i) {
        TQVNumericDisp *d = TQVNumericDisp::CreateNew();
        // Eight columns, 25 rows: i = 199 lands at left 1400, top 960, within the 1600 by 1021
        // host.
        d->SetLeft((i % 8) * 200);
        d->SetTop((i / 8) * 40);
    }
    for (auto _ : state) {
        host->EnterEditMode();
        state.PauseTiming();
        host->LeaveEditMode();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 200);
    // The sheet is destroyed while term is still set, and the pointer is cleared before term
    // leaves scope.
    host.reset();
    SetTerminal(nullptr);
}
BENCHMARK(BM_EditModeEnter200)->Unit(benchmark::kMillisecond);
