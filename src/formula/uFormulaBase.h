#pragma once
// The formula bookkeeping and value slot of an instrument, without any widget. TQVElement
// derives from it; core tests and benchmarks use it directly.
#include "uLists.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class TToken;
using TTokenList = std::vector<std::unique_ptr<TToken>>;

struct TValueSnapshot
{
    double Value = 0;
    QString Text;
    bool ValueIsNumber = true;
};

class TFormulaBase
{
public:
    TFormulaBase();
    virtual ~TFormulaBase();
    TFormulaBase(const TFormulaBase &) = delete;
    TFormulaBase &operator=(const TFormulaBase &) = delete;

    // Called by Decode on the decoding thread with DecodeLock held: store only, draw nothing.
    virtual void SetValue(double v);
    virtual void SetText(const QString &s);
    // User-interface thread.
    virtual void UpdateDisplay();
    virtual void ResetValue();
    virtual void StreamStart() {}
    virtual void StreamStop() {}
    // The connection is about to close: an output that holds a device "on" (a push button
    // pressed in on/off mode) sends its "off" now, while the ports can still take it.
    virtual void ReleaseHeld() {}
    // User-interface thread: the device that fed this element's channels was lost while the
    // connection runs on, so no value comes until it is back. A recording element shows the
    // gap rather than carry the last value across it.
    virtual void ValueGap() {}
    virtual void SetInitValue(double v);

    // Copy of the value slot taken under DecodeLock, for drawing on the user-interface thread.
    TValueSnapshot TakeValue() const;

    QString TypeTag = QStringLiteral("TFormulaBase"); // class name for the trace
    QString Source;
    int InputKind = 1;
    TTokenList TokenList;
    std::vector<TToken *> UpnList; // the reverse-Polish program; points into TokenList
    TIntList ChannelList;
    bool CompiledOk = false;
    bool SourceEmpty = true;
    bool ComplexFormula = false;
    int OutChannel = 0;
    bool TimerRefresh = false;
    bool IsSubElement = false;
    bool HideInRun = false;
    bool RunNotify = false;

    double Value = 0;
    double InitValue = 0;
    QString Text;
    bool ValueIsNumber = true;
    std::atomic<bool> ValuePending{false};
};

// The elements of all sheets in sheet order, each sheet's elements in list order, sub-elements
// included. The sheet list implements it; core tests use TElementLists.
class TElementSource
{
public:
    virtual ~TElementSource() = default;
    virtual void ForEachElement(const std::function<void(TFormulaBase *)> &fn) const = 0;
};

class TElementLists : public TElementSource
{
public:
    std::vector<std::vector<TFormulaBase *>> Sheets;
    void ForEachElement(const std::function<void(TFormulaBase *)> &fn) const override
    {
        for (const auto &sheet : Sheets)
            for (TFormulaBase *e : sheet)
                fn(e);
    }
};

// The single element source of the program (set by the sheet list at start-up).
TElementSource *ElementSource();
void SetElementSource(TElementSource *source);
