// The time charts keep every sample (360,000 an hour at the shortest period), so a redraw must
// cost about the pixel width, not the point count, and a refresh's hand-over of samples must
// stay cheap however long the chart has run.
#include "uChartData.h"
#include "uChartMeasure.h"
#include "uChartPaint.h"
#include "uChartWidget.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>

namespace {
constexpr double Period = 0.01; // the shortest sampling period, seconds

double Sample(int64_t i)
{
    // A sine with a little ripple, so that every pixel column has a real minimum and maximum.
    return 5 + 4 * std::sin(i * 0.0007) + 0.3 * std::sin(i * 0.31);
}

// Charts are built once per size and shared by the runs.
const TChartData &ChartOf(int64_t points)
{
    static std::map<int64_t, std::unique_ptr<TChartData>> charts;
    auto &slot = charts[points];
    if (!slot) {
        slot = std::make_unique<TChartData>(1);
        for (int64_t i = 0; i < points; ++i) {
            const double v = Sample(i);
            slot->AppendRow(i * Period, &v);
        }
    }
    return *slot;
}

void Redraw(benchmark::State &state, const TChartData &data, TRange x, QSize size)
{
    const TChartStyle style;
    TChartScratch scratch;
    QImage image(size, QImage::Format_RGB32);
    const TRange y{0, 10};
    for (auto _ : state) {
        const TChartLayout layout = LayoutChart(size, style, x, y);
        QPainter p(&image);
        PaintChart(p, size, layout, style, data, x, y, scratch);
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["points"] = double(data.Count(0));
    state.counters["bytes/point"] = double(data.MemoryBytes()) / double(data.Count(0));
}
} // namespace

// Full view: every stored point lies in the visible range.
static void BM_ChartRedraw(benchmark::State &state)
{
    const TChartData &data = ChartOf(state.range(0));
    Redraw(state, data, {0, double(data.Count(0)) * Period},
           QSize(int(state.range(1)), int(state.range(2))));
}
BENCHMARK(BM_ChartRedraw)
    ->ArgsProduct({{1'000, 100'000, 1'000'000, 10'000'000}, {300}, {200}})
    ->ArgsProduct({{1'000, 100'000, 1'000'000, 10'000'000, 50'000'000}, {1920}, {1080}})
    ->Unit(benchmark::kMillisecond);

// The view zoomed into 1% of a million points, in the middle.
static void BM_ChartZoomRedraw(benchmark::State &state)
{
    const TChartData &data = ChartOf(1'000'000);
    const double span = double(data.Count(0)) * Period;
    Redraw(state, data, {span * 0.495, span * 0.505},
           QSize(int(state.range(0)), int(state.range(1))));
}
BENCHMARK(BM_ChartZoomRedraw)->Args({300, 200})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

// One refresh's bulk update: 40 samples (400 ms at 0.01 s) into a chart holding a million.
static void BM_ChartAppend(benchmark::State &state)
{
    TChartWidget chart(1);
    chart.resize(300, 200);
    int64_t i = 0;
    for (; i < 1'000'000; ++i) {
        const double v = Sample(i);
        chart.AppendRow(i * Period, &v);
    }
    for (auto _ : state) {
        chart.BeginUpdate();
        for (int k = 0; k < 40; ++k, ++i) {
            const double v = Sample(i);
            chart.AppendRow(i * Period, &v);
        }
        chart.EndUpdate();
    }
    state.SetItemsProcessed(state.iterations() * 40);
    state.counters["bytes/point"] =
        double(chart.Data().MemoryBytes()) / double(chart.Data().Count(0));
}
BENCHMARK(BM_ChartAppend)->Unit(benchmark::kMicrosecond);

// The markers' statistics over 10 million points, eight tenths of them between the markers:
// every stored point counts, not the drawn pixels.
static void BM_ChartMeasure(benchmark::State &state)
{
    const TChartData &data = ChartOf(10'000'000);
    const TChartStyle style;
    const double span = double(data.Count(0)) * Period;
    for (auto _ : state) {
        const TMeasurement m = Measure(data, style, span * 0.1, span * 0.9);
        benchmark::DoNotOptimize(m.Curves.data());
    }
    state.counters["points"] = double(data.Count(0)) * 0.8;
}
BENCHMARK(BM_ChartMeasure)->Unit(benchmark::kMillisecond);
