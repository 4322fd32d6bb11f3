/*
 * Passes the terminal's events on to the elements: channel values to that channel's dependents,
 * connection events to the elements of the element source.
 */
#include "uFormulaListener.h"

#include "uDependencies.h"
#include "uFormulaBase.h"
#include "uTerminal.h"

void TFormulaListener::NumberChanged(const TKanal &channel, bool trace)
{
    for (TFormulaBase *e : channel.Dependents)
        Calculate(e, trace);
}

void TFormulaListener::TextChanged(const TKanal &channel)
{
    for (TFormulaBase *e : channel.Dependents)
        DeliverText(e);
}

namespace {
// The elements that asked to hear of the connection (RunNotify).
void ForEachNotified(void (TFormulaBase::*op)())
{
    if (TElementSource *src = ElementSource())
        src->ForEachElement([op](TFormulaBase *e) {
            // The call through the member pointer is virtual, so overrides run.
            if (e->RunNotify)
                (e->*op)();
        });
}
} // namespace

void TFormulaListener::StreamStart() { ForEachNotified(&TFormulaBase::StreamStart); }

// Asks every element, whether or not RunNotify is set.
void TFormulaListener::ReleaseHeld()
{
    if (TElementSource *src = ElementSource())
        src->ForEachElement([](TFormulaBase *e) { e->ReleaseHeld(); });
}

void TFormulaListener::StreamStop() { ForEachNotified(&TFormulaBase::StreamStop); }

void TFormulaListener::Refresh()
{
    // The acquire load pairs with the release store in SetValue and SetText; elements without a
    // new value are not redrawn.
    for (TFormulaBase *e : RefreshList())
        if (e->ValuePending.load(std::memory_order_acquire))
            e->UpdateDisplay();
}

void TFormulaListener::ValuesInterrupted(std::span<TFormulaBase *const> elements)
{
    for (TFormulaBase *e : elements)
        e->ValueGap();
}
