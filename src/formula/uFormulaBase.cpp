/*
 * Implements the value slot of an element and holds the pointer to the element source. SetValue
 * and SetText take no lock, because Decode calls them with DecodeLock held. ResetValue,
 * SetInitValue and TakeValue lock it themselves if there is a terminal, so they must not be called
 * with it held: a std::mutex is not recursive.
 */
#include "uFormulaBase.h"

#include "ULexer.h"
#include "uTerminal.h"

namespace {
TElementSource *g_elementSource = nullptr;
}

TElementSource *ElementSource() { return g_elementSource; }
void SetElementSource(TElementSource *source) { g_elementSource = source; }

TFormulaBase::TFormulaBase() = default;
TFormulaBase::~TFormulaBase() = default;

void TFormulaBase::SetValue(double v)
{
    Value = v;
    ValueIsNumber = true;
    // Set last, with release order: a thread that sees the flag through an acquire load also sees
    // the value written before it.
    ValuePending.store(true, std::memory_order_release);
}

void TFormulaBase::SetText(const QString &s)
{
    Text = s;
    ValueIsNumber = false;
    ValuePending.store(true, std::memory_order_release);
}

void TFormulaBase::UpdateDisplay() { ValuePending.store(false, std::memory_order_release); }

void TFormulaBase::ResetValue()
{
    {
        std::unique_lock lock = Terminal() ? std::unique_lock(Terminal()->DecodeLock)
                                           : std::unique_lock<std::mutex>();
        // The block ends the lock before UpdateDisplay, whose overrides may then call TakeValue
        // without locking twice.
        SetValue(InitValue);
    }
    UpdateDisplay();
}

void TFormulaBase::SetInitValue(double v)
{
    std::unique_lock lock = Terminal() ? std::unique_lock(Terminal()->DecodeLock)
                                       : std::unique_lock<std::mutex>();
    InitValue = v;
    Value = v;
}

TValueSnapshot TFormulaBase::TakeValue() const
{
    std::unique_lock lock = Terminal() ? std::unique_lock(Terminal()->DecodeLock)
                                       : std::unique_lock<std::mutex>();
    // A deep copy: the drawing side never shares a text buffer that the decoding thread may
    // release (the reference count lives in uninstrumented Qt, which the thread sanitiser
    // cannot see).
    return TValueSnapshot{Value, QString(Text.constData(), Text.size()), ValueIsNumber};
}
