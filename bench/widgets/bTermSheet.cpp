// What a receive thread pays to echo into the terminal view, and what one flush takes out and
// shows.
#include "uTermSheet.h"

#include <QCoreApplication>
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
    const QByteArray frame = "#1F10;";
    for (auto _ : state)
        benchmark::DoNotOptimize(term.AddFrame(frame, true));
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_TermAddCommand);

// The user-interface side of a flush with a full screen and a full list waiting.
void BM_TermTakeFull(benchmark::State &state)
{
    TTerm term;
    const QByteArray screen(TTerm::Lines * TTerm::Columns - 1, 'b');
    const QByteArray frame = "#1F10;";
    for (auto _ : state) {
        term.AddChars(screen);
        for (int i = 0; i < TTerm::CommandRows; ++i)
            term.AddFrame(frame, false);
        benchmark::DoNotOptimize(term.Take());
    }
}
BENCHMARK(BM_TermTakeFull);

} // namespace

namespace {

// What the receive path hands the view for one datagram: its characters, its frame, the "\".
void BM_TermEchoDatagram(benchmark::State &state)
{
    TTerminalSheet sheet;
    sheet.SetActive(true);
    const QByteArray frame = "#1F123,45;";
    for (auto _ : state) {
        sheet.AddChars(frame);
        sheet.AddFrame(frame, true);
        sheet.AddChars("\\");
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_TermEchoDatagram);

// One update of a shown view after 500 datagrams, with its paint. range(0): what the datagrams
// bring: 0 the characters and the frames, 1 the frames only, 2 the characters only.
void BM_TermShowAfterFlood(benchmark::State &state)
{
    TTerminalSheet sheet;
    sheet.resize(1000, 700);
    sheet.show();
    sheet.SetActive(true);
    sheet.SetShowInterval(0);
    const QByteArray frame = "#1F123,45;";
    const bool chars = state.range(0) != 1;
    const bool frames = state.range(0) != 2;
    int n = 0;
    for (auto _ : state) {
        for (int i = 0; i < 500; ++i) {
            if (chars)
                sheet.AddChars(frame);
            if (frames)
                sheet.AddFrame("#1F" + QByteArray::number(++n) + ';', true);
            if (chars)
                sheet.AddChars("\\");
        }
        sheet.Flush();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_TermShowAfterFlood)
    ->DenseRange(0, 2)
    ->MeasureProcessCPUTime() // painting spreads large fills over Qt's own threads
    ->Unit(benchmark::kMicrosecond);

} // namespace
