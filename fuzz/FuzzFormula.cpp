// Formula text through the compile step (lexer, parser, dependency lists) in every input kind,
// then evaluated against a channel store whose values include zeros, extremes, infinities and
// NaN, and handed a text.
#include "FuzzCheck.h"
#include "uDependencies.h"
#include "uFormulaBase.h"
#include "uQVConvert.h"
#include "uTerminal.h"

#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// The state every input shares: a channel store and four formula elements, one for each input kind
// from 1 to 4.
struct TWorld
{
    TWorld()
    {
        SetDecimalSeparator(u',');
        SetTerminal(&Term);
        const double values[] = {0.0,
                                 1.0,
                                 -1.0,
                                 0.5,
                                 2.0,
                                 1e308,
                                 -1e308,
                                 5e-324,
                                 std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::quiet_NaN(),
                                 2147483647.0,
                                 -2147483648.0,
                                 1e15,
                                 -0.0,
                                 3.7};
        constexpr size_t n = sizeof values / sizeof values[0];
        // The 16 values repeat over the channels: channel 10 holds NaN, channel 16 starts again at
        // 0.0 and channel 26 is NaN again.
        for (size_t i = 0; i < Term.Kanal.size(); ++i) {
            Term.Kanal[i].Value = values[i % n];
            Term.Kanal[i].Text = QString::number(i);
        }
        Elements.Sheets.resize(1);
        for (int kind = 1; kind <= 4; ++kind) {
            auto e = std::make_unique<TFormulaBase>();
            e->InputKind = kind;
            // The sheet holds plain pointers and Owned keeps the elements alive; moving the
            // unique_ptr leaves the element at its address.
            Elements.Sheets[0].push_back(e.get());
            Owned.push_back(std::move(e));
        }
        SetElementSource(&Elements);
    }

    TTerminal Term;
    TElementLists Elements;
    std::vector<std::unique_ptr<TFormulaBase>> Owned;
};

TWorld &World()
{
    // Never deleted, so the pointers given to SetTerminal and SetElementSource stay valid until
    // the process ends.
    static TWorld *world = new TWorld;
    return *world;
}

} // namespace

int fuzz::Formula(const uint8_t *data, size_t size)
{
    TWorld &w = World();
    SetTerminal(&w.Term); // the suites run other harnesses in the same process
    SetElementSource(&w.Elements);
    // Bytes that are not valid UTF-8 become replacement characters, and the explicit size keeps
    // embedded zero bytes.
    const QString source = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    for (auto &e : w.Owned)
        e->Source = source;
    CompileAll();
    // Held until the return; the mutex is not recursive, so nothing called below may lock it
    // again.
    std::lock_guard<std::mutex> lock(w.Term.DecodeLock);
    for (auto &e : w.Owned) {
        // Checked whether or not the formula compiled, so a refused one must leave valid channel
        // numbers too.
        for (int c : e->ChannelList)
            Check(c >= 0 && c < KanalCount, "a formula's channels are channels");
        Check(e->OutChannel >= 0 && e->OutChannel < KanalCount, "an output channel is a channel");
        // Only kinds 1 and 4 must have a program once compiled; kinds 2 and 3 pass with an empty
        // UpnList.
        const bool expression = e->InputKind == 1 || e->InputKind == 4;
        Check(!(e->CompiledOk && expression) || !e->UpnList.empty(),
              "a compiled expression has a program");
        // Runs after a failed compile as well, and the result is compared with nothing.
        Calculate(e.get());
        DeliverText(e.get());
    }
    return 0;
}
