// Number formatting: every shown, sent, relayed and recorded number goes through it.
#include "uQVConvert.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

void BM_FloatToText(benchmark::State &state)
{
    SetDecimalSeparator(u',');
    const std::vector<double> values{12.5, -0.000123, 3.14159265358979, 1.5e20, 42, 1234567.891};
    QString text;
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FloatToTextCheck(values[i], text));
        i = (i + 1) % values.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FloatToText);

} // namespace
