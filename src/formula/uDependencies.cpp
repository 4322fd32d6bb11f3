/*
 * Ties compiled formulas to the channels they read or write and recalculates them from there.
 * CompileAll empties the channels' lists, compiles each element, enters it as dependent or writer
 * and then rebuilds the refresh list; Calculate and DeliverText later work from the compiled
 * state. The terminal's DecodeLock guards the channel lists and the compiled state, while the
 * refresh list has no lock and belongs to the user-interface thread. Elements are held by bare
 * pointer, so ForgetElements has to run before they are destroyed.
 */
#include "uDependencies.h"

#include "UInterpreter.h"
#include "ULexer.h"
#include "UParser.h"
#include "uDebugTrace.h"
#include "uFormulaCheck.h"
#include "uTerminal.h"

#include <mutex>

namespace {

// Rebuilt by CompileAll on the user-interface thread and read there by the terminal's timer.
TPtrList<TFormulaBase> g_refreshList;

QString ChannelNumbers(const TIntList &channels)
{
    QString s;
    for (int32_t ch : channels) {
        if (!s.isEmpty())
            s += u' ';
        s += QString::number(ch);
    }
    return s;
}

bool IsSingleChannel(const TFormulaBase *e)
{
    return ::IsSingleChannel(e->TokenList, e->ChannelList);
}

// Without a terminal the element still compiles, but is registered nowhere.
void AddDependents(TTerminal *terminal, TFormulaBase *e)
{
    if (!terminal)
        return;
    for (int32_t ch : e->ChannelList)
        terminal->AddDependent(ch, e);
}

// Rebuilds the compiled state of one element from its Source. The lists are emptied first because
// CompileFormula expects them so, and a formula that fails is not registered with any channel.
void CompileElement(TTerminal *terminal, TLexer &lexer, TParser &parser, TFormulaBase *e)
{
    e->OutChannel = 0;
    // The program points into the token list: it goes with it.
    e->UpnList.clear();
    e->TokenList.clear();
    e->ChannelList.Clear();

    const TFormulaResult r = CompileFormula(lexer, parser, e->Source, e->InputKind, e->TokenList,
                                            e->ChannelList, e->UpnList);
    e->CompiledOk = r.Ok;
    e->SourceEmpty = r.Empty;

    switch (e->InputKind) {
    case InputDisplay:
        if (e->CompiledOk) {
            QV_TRACE(QStringLiteral("Channeldependencies: "), ChannelNumbers(e->ChannelList));
            AddDependents(terminal, e);
        }
        break;
    case InputTextChannel:
        if (e->CompiledOk) {
            // Index 0 exists: for this kind a successful compile means exactly one channel.
            QV_TRACE(QStringLiteral("Channeldependency: "), QString::number(e->ChannelList[0]));
            AddDependents(terminal, e);
        }
        break;
    case InputInOut:
        if (e->CompiledOk) {
            AddDependents(terminal, e);
            // A lone #5 gives false and also passes its texts through DeliverText; #5*2 gives true
            // and delivers numbers only.
            e->ComplexFormula = !IsSingleChannel(e);
        }
        break;
    case InputOutChannel:
        if (e->CompiledOk) {
            // Taken before the channel list is cleared below.
            e->OutChannel = e->ChannelList[0];
            if (terminal)
                terminal->AddWriter(e->OutChannel, e);
        }
        // An output element lists no input channel.
        e->ChannelList.Clear();
        break;
    default:
        break;
    }
}

} // namespace

void CompileAll()
{
    TTerminal *terminal = Terminal();
    // Declared outside the if so that the lock lasts to the end of the function. The compile
    // replaces token lists and programs that Calculate may otherwise be reading on the decoding
    // thread.
    std::unique_lock<std::mutex> lock;
    if (terminal) {
        lock = std::unique_lock(terminal->DecodeLock);
        terminal->ClearDependents();
        terminal->ClearWriters();
    }

    TLexer lexer;
    TParser parser;
    if (TElementSource *source = ElementSource())
        source->ForEachElement(
            [&](TFormulaBase *e) { CompileElement(terminal, lexer, parser, e); });

    BuildRefreshList();

    if (terminal && lcTrace().isDebugEnabled()) {
        QString list;
        for (TFormulaBase *e : terminal->Kanal[3].Dependents)
            list += e->TypeTag + u' ';
        QV_TRACE(QStringLiteral("Triggerlist #3:"), list);
    }
}

// Runs the compiled program for the two expression kinds and stores the result. Otherwise it
// returns and leaves the old value in place.
void Calculate(TFormulaBase *element, bool trace)
{
    QV_TRACE_IF(trace, QStringLiteral("Type:"), element->TypeTag);
    if (!element->CompiledOk ||
        (element->InputKind != InputDisplay && element->InputKind != InputInOut)) {
        QV_TRACE_IF(trace, QStringLiteral("Calculate:Exit"));
        return;
    }
    element->SetValue(Interpret(element->UpnList, trace));
}

// Hands on the channel's text unchanged, for a text element or an in/out element whose formula is
// a single channel. The count is tested first because ChannelList[0] is the index into Kanal.
void DeliverText(TFormulaBase *element)
{
    if (!element->CompiledOk || element->ChannelList.Count() == 0)
        return;
    const bool deliver = element->InputKind == InputTextChannel ||
                         (element->InputKind == InputInOut && !element->ComplexFormula);
    if (!deliver)
        return;
    const TTerminal *terminal = Terminal();
    if (!terminal)
        return;
    element->SetText(terminal->Kanal[std::size_t(element->ChannelList[0])].Text);
}

const TPtrList<TFormulaBase> &RefreshList()
{
    return g_refreshList;
}

void BuildRefreshList()
{
    // Emptied first, so that a repeated build does not list an element twice.
    g_refreshList.Clear();
    if (TElementSource *source = ElementSource())
        source->ForEachElement([](TFormulaBase *e) {
            if (e->TimerRefresh)
                g_refreshList.Add(e);
        });
}

void ForgetElements(const std::vector<TFormulaBase *> &elements)
{
    if (elements.empty())
        return;
    TTerminal *terminal = Terminal();
    std::unique_lock<std::mutex> lock;
    if (terminal) {
        lock = std::unique_lock(terminal->DecodeLock);
        // Goes through all channels, since an element can be registered with several.
        for (TKanal &k : terminal->Kanal)
            for (TFormulaBase *e : elements) {
                k.Dependents.Remove(e);
                k.Writers.Remove(e);
            }
    }
    for (TFormulaBase *e : elements)
        g_refreshList.Remove(e);
}
