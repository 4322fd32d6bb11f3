// The send button's picture is resampled on every relayout (each resize step while the user
// drags an instrument's size), so its cost bounds how smooth resizing feels.
#include "uQVNumericDisp.h"

#include <QImage>
#include <benchmark/benchmark.h>

static void BM_ResampleBitmap(benchmark::State &state)
{
    QImage src(100, 100, QImage::Format_RGB32);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            src.setPixel(x, y, qRgb(x * 2, y * 2, (x + y) % 256));
    const int d = int(state.range(0));
    QImage dst(d, d, QImage::Format_RGB32);
    for (auto _ : state) {
        ResampleBitmap(src, dst);
        benchmark::DoNotOptimize(dst.constBits());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(d) * d);
}
BENCHMARK(BM_ResampleBitmap)->Arg(24)->Arg(36)->Arg(96)->Arg(200);
