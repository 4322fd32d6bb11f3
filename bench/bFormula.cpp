// Formula evaluation (the receive-thread hot path) and the compile step of a large dashboard.
#include "UInterpreter.h"
#include "ULexer.h"
#include "UParser.h"
#include "BenchTerminal.h"
#include "uDependencies.h"
#include "uFormulaBase.h"
#include "uTerminal.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <mutex>
#include <string>

namespace {

// Measures evaluation alone: the formula is tokenised and parsed once, before the loop.
void BM_Interpret(benchmark::State &state)
{
    TBenchTerminal terminal;
    SetTerminal(&terminal);
    // Interpret gets only the program, so the channel values have to come from the registered
    // terminal. With these, max(1.5;-4.25)*2 is 3, and sin(0.75)/4 is added.
    terminal.Kanal[1].Value = 1.5;
    terminal.Kanal[2].Value = -4.25;
    terminal.Kanal[3].Value = 0.75;

    TTokenList tokens;
    TIntList channels;
    // Holds plain token pointers, so tokens is kept in scope for as long as the program runs.
    std::vector<TToken *> program;
    TLexer lexer;
    TParser parser;
    if (!lexer.Tokenise(QStringLiteral("max(#1;#2)*2+sin(#3)/4"), tokens, channels) ||
        !parser.Parse(tokens, program)) {
        state.SkipWithError("formula did not compile");
        // No guard object clears the terminal here, so each way out must do it before the local
        // terminal is destroyed.
        SetTerminal(nullptr);
        return;
    }

    double sum = 0;
    for (auto _ : state) {
        sum += Interpret(program);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations());
    SetTerminal(nullptr);
}
BENCHMARK(BM_Interpret);

void BM_CompileAll1000(benchmark::State &state)
{
    TBenchTerminal terminal;
    SetTerminal(&terminal);
    TElementLists lists;
    std::vector<std::unique_ptr<TFormulaBase>> elements;
    constexpr int Count = 1000;
    constexpr int PerSheet = 100;
    lists.Sheets.resize(Count / PerSheet);
    for (int i = 0; i < Count; ++i) {
        auto e = std::make_unique<TFormulaBase>();
        e->InputKind = 1;
        e->TimerRefresh = (i % 2) == 0;
        // The remainders keep channels within 1 to 997. For i = 200 the source is
        // "#201+#404*#607"; from i = 997 on the formulas repeat those from i = 0.
        e->Source = QString::fromStdString("#" + std::to_string(1 + i % 997) + "+#" +
                                           std::to_string(1 + (i * 7) % 997) + "*#" +
                                           std::to_string(1 + (i * 13) % 997));
        // Integer division fills the ten sheets in order: elements 0 to 99 go to sheet 0, 999 to
        // sheet 9.
        lists.Sheets[std::size_t(i / PerSheet)].push_back(e.get());
        elements.push_back(std::move(e));
    }
    SetElementSource(&lists);

    for (auto _ : state)
        CompileAll();

    // Checked after the loop, outside the timing; the flags are those left by the last pass.
    int compiled = 0;
    for (const auto &e : elements)
        compiled += e->CompiledOk ? 1 : 0;
    if (compiled != Count)
        state.SkipWithError("not every formula compiled");
    state.SetItemsProcessed(state.iterations() * Count);
    SetElementSource(nullptr);
    SetTerminal(nullptr);
}
BENCHMARK(BM_CompileAll1000)->Unit(benchmark::kMillisecond);

} // namespace
