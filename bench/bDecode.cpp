// Decoding of received frames: the path every received value takes.
#include "BenchTerminal.h"
#include "uDependencies.h"
#include "uFrameCutter.h"
#include "uFormulaBase.h"
#include "uQVConvert.h"
#include "uTerminal.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

// Registers its own terminal and elements through the global setters, so two fixtures must not be
// alive at once: the second would replace the first's registration, and its destructor would clear
// it.
struct DecodeFixture
{
    explicit DecodeFixture(const std::vector<QString> &formulas)
    {
        SetDecimalSeparator(u',');
        SetTerminal(&terminal);
        for (const QString &f : formulas) {
            auto e = std::make_unique<TFormulaBase>();
            e->Source = f;
            e->InputKind = 1;
            elements.Sheets.resize(1);
            // The sheet holds a plain pointer and owned holds the element; moving the unique_ptr
            // into owned leaves the element at the same address.
            elements.Sheets[0].push_back(e.get());
            owned.push_back(std::move(e));
        }
        SetElementSource(&elements);
        // CompileAll takes no arguments and works on what the setters registered, so it has to
        // come after both of them.
        CompileAll();
    }
    ~DecodeFixture()
    {
        // Runs before the members are destroyed, so neither global pointer outlives the object it
        // points to.
        SetElementSource(nullptr);
        SetTerminal(nullptr);
    }
    void Run(benchmark::State &state, QByteArrayView frame)
    {
        for (auto _ : state) {
            // Taken anew for each frame, so an uncontended lock and unlock is part of the measured
            // time.
            std::lock_guard lock(terminal.DecodeLock);
            benchmark::DoNotOptimize(terminal.Decode(frame, nullptr));
        }
        state.SetItemsProcessed(state.iterations());
    }

    TBenchTerminal terminal;
    TElementLists elements;
    std::vector<std::unique_ptr<TFormulaBase>> owned;
};

void BM_DecodeNoDependent(benchmark::State &state)
{
    DecodeFixture f({});
    f.Run(state, "#5F12,5;");
}
BENCHMARK(BM_DecodeNoDependent);

void BM_DecodeOneFormula(benchmark::State &state)
{
    DecodeFixture f({QStringLiteral("#5*2+1")});
    f.Run(state, "#5F12,5;");
}
BENCHMARK(BM_DecodeOneFormula);

// All ten formulas read #5, so this one frame concerns every one of them; #6 to #9 receive nothing
// here.
void BM_DecodeTenFormulas(benchmark::State &state)
{
    DecodeFixture f({"#5*2+1", "#5-#6", "max(#5;#7)", "sin(#5)", "#5/4+#8*2", "abs(#5)",
                     "#5^2", "if(#5>3;1;0)", "sqrt(#5)+#9", "(#5+1)*(#5-1)"});
    f.Run(state, "#5F12,5;");
}
BENCHMARK(BM_DecodeTenFormulas);

void BM_DecodeText(benchmark::State &state)
{
    DecodeFixture f({});
    f.Run(state, "#25SHello world;");
}
BENCHMARK(BM_DecodeText);

// A text with characters beyond ASCII: the payload is read as UTF-8.
void BM_DecodeTextUtf8(benchmark::State &state)
{
    DecodeFixture f({});
    // The literal is split after \x9F and \xB0 because the next letters, e and C, are hex digits
    // and would be taken into the escape.
    f.Run(state, "#25SGr\xC3\xBC\xC3\x9F" "e vom Ger\xC3\xA4t, 21 \xC2\xB0" "C;");
}
BENCHMARK(BM_DecodeTextUtf8);

// Cutting received datagrams into frames, as the UDP receive thread does between its read and
// Decode: 100 datagrams of 50 frames "#5F<n>;" cleaned, cut and handed over per iteration.
void BM_CutDatagrams(benchmark::State &state)
{
    std::vector<QByteArray> datagrams;
    for (int d = 0; d < 100; ++d) {
        QByteArray bytes;
        for (int k = 0; k < 50; ++k)
            bytes += "#5F" + QByteArray::number(d * 50 + k) + ';';
        datagrams.push_back(bytes);
    }
    // Cleaning writes into the bytes, so it works on copies. They share their data with datagrams
    // until the first data() call detaches them, which makes the first pass copy; later passes
    // clean the same bytes again.
    std::vector<QByteArray> work = datagrams;
    TDatagramFrames frames;
    size_t cut = 0;
    const auto count = [&](std::span<const QByteArrayView> f, std::span<bool>) { cut += f.size(); };
    for (auto _ : state) {
        for (QByteArray &d : work) {
            CleanInPlace(d.data(), d.size());
            frames.Add(d);
        }
        frames.Finish(count, nullptr);
    }
    benchmark::DoNotOptimize(cut);
    // Items are frames, not iterations: 100 datagrams of 50 frames make 5000 a pass.
    state.SetItemsProcessed(int64_t(cut));
}
BENCHMARK(BM_CutDatagrams);

} // namespace
