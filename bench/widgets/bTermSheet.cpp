// What a receive thread pays to echo into the terminal view, and what one flush takes out.
#include "uTermSheet.h"

#include <benchmark/benchmark.h>

namespace {

// Echo of a serial stream in pieces of the given size (a piece per read).
void BM_TermAddChars(benchmark::State &state)
{
    TTerm term;
    const QByteArray piece(state.range(0), 'a');
    for (auto _ : state)
        benchmark::DoNotOptimize(term.AddChars(piece));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_TermAddChars)->Arg(1)->Arg(16)->Arg(1024);

// One decoded frame listed.
void BM_TermAddCommand(benchmark::State &state)
{
    TTerm term;
    const QString frame = QStringLiteral("'#1F10;'");
    for (auto _ : state)
        benchmark::DoNotOptimize(term.AddCommand(frame, true));
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_TermAddCommand);

// The user-interface side of a flush with a full screen and a full list waiting.
void BM_TermTakeFull(benchmark::State &state)
{
    TTerm term;
    const QByteArray screen(TTerm::Lines * TTerm::Columns - 1, 'b');
    const QString frame = QStringLiteral("'#1F10;'");
    for (auto _ : state) {
        term.AddChars(screen);
        for (int i = 0; i < TTerm::CommandRows; ++i)
            term.AddCommand(frame, false);
        benchmark::DoNotOptimize(term.Take());
    }
}
BENCHMARK(BM_TermTakeFull);

} // namespace
