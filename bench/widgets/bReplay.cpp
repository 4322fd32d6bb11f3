// A replay as fast as possible: a capture of a million frames, read beforehand, goes through
// Decode into a project with a time chart that keeps every value, the display refresh taking
// what arrived between the replay's slices. Frames a second are the figure.
#include "BenchSmoke.h"
#include "BenchTerminal.h"
#include "uCaptureFile.h"
#include "uCaptureFormat.h"
#include "uDependencies.h"
#include "uQVTimeChart.h"
#include "uReplay.h"
#include "uRunSheet.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>

static void BM_ReplayMax(benchmark::State &state)
{
    const int frames = BenchLoad(1'000'000, 1000);
    TBenchTerminal term;
    SetTerminal(&term);
    auto host = std::make_unique<TRunSheet>();
    host->resize(1200, 800);
    host->CreateFirstSheet();
    host->show();
    TQVTimeChart *chart = TQVTimeChart::CreateNew();
    chart->SetWidth(1000);
    chart->SetHeight(600);
    chart->SetSource(QStringLiteral("#1"));
    CompileAll();
    chart->SetEveryValue(true);
    QApplication::processEvents();

    // Channel 1 feeds the chart; the others are what a device sends beside it.
    std::string text = std::string(Capture::Header) + "\n";
    for (int i = 0; i < frames; ++i)
        Capture::AppendLine(text, i, Capture::Received, "127.0.0.1:15005",
                            "#" + QByteArray::number(1 + i % 4) + "F" +
                                QByteArray::number((i * 7) % 1000) + ";");
    TCapture capture;
    QString error;
    if (!ParseCapture(QByteArrayView(text.data(), qsizetype(text.size())), QStringLiteral("b"),
                      capture, error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    TReplay replay(term);
    int64_t done = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TCapture copy = capture;
        chart->ResetValue();
        state.ResumeTiming();
        replay.Start(std::move(copy), 0, error);
        while (!replay.Finished()) {
            replay.Advance();
            term.OnTimer();
            QApplication::processEvents();
        }
        replay.Stop();
        done += frames;
    }
    state.SetItemsProcessed(done);
    state.counters["chart_values"] = double(chart->Chart->Data().Total());
    SetTerminal(nullptr);
}
BENCHMARK(BM_ReplayMax)->Unit(benchmark::kMillisecond);
