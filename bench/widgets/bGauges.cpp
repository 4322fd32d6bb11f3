// One display refresh over a sheet of gauges: 100 analog displays and 100 bar graphs whose
// values all changed since the last tick. The tick draws the pending instruments and the sheet
// repaints what changed.
#include "BenchTerminal.h"
#include "uDependencies.h"
#include "uQVAnalogDisp.h"
#include "uQVBargraph.h"
#include "uRunSheet.h"
#include "uTerminal.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

static void BM_RefreshGauges200(benchmark::State &state)
{
    TBenchTerminal term;
    SetTerminal(&term);
    auto host = std::make_unique<TRunSheet>();
    host->resize(1600, 1021);
    host->CreateFirstSheet();
    host->show();
    std::vector<TQVElement *> gauges;
    for (int i = 0; i < 100; ++i) {
        TQVAnalogDisp *a = TQVAnalogDisp::CreateNew();
        a->SetLeft((i % 8) * 200);
        a->SetTop((i / 8) * 40);
        a->SetSource(QStringLiteral("#1"));
        gauges.push_back(a);
    }
    for (int i = 0; i < 100; ++i) {
        TQVBargraph *b = TQVBargraph::CreateNew();
        b->SetLeft((i % 20) * 50);
        b->SetTop(520 + (i / 20) * 100);
        b->SetSource(QStringLiteral("#1"));
        gauges.push_back(b);
    }
    CompileAll();
    if (RefreshList().Count() != 200) {
        state.SkipWithError("the gauges are not in the refresh list");
        return;
    }
    QApplication::processEvents();
    auto drawn = [&] {
        long long n = 0;
        for (TQVElement *e : gauges) {
            if (auto *a = dynamic_cast<TQVAnalogDisp *>(e))
                n += a->Gauge->Renders();
            else if (auto *b = dynamic_cast<TQVBargraph *>(e))
                n += b->Gauge->Renders();
        }
        return n;
    };
    const long long drawnBefore = drawn();
    bool high = false;
    for (auto _ : state) {
        state.PauseTiming();
        // Every value moves far enough to move every needle and change every lit count.
        high = !high;
        {
            std::lock_guard lock(term.DecodeLock);
            for (std::size_t i = 0; i < gauges.size(); ++i)
                gauges[i]->SetValue((high ? 80.0 : 20.0) + double(i % 10));
        }
        state.ResumeTiming();
        term.OnTimer();
        QApplication::processEvents(); // the sheet paints what changed
    }
    state.SetItemsProcessed(state.iterations() * 200);
    // Pictures drawn per tick: 200 when every gauge was really repainted.
    state.counters["drawn_per_tick"] = double(drawn() - drawnBefore) / double(state.iterations());
    host.reset();
    SetTerminal(nullptr);
}
BENCHMARK(BM_RefreshGauges200)->Unit(benchmark::kMillisecond);
