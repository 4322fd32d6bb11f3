#pragma once
// Compiling every element's formula and recording which elements depend on or write to which
// channel; the recalculation that Decode runs for each dependent.
#include "uDebugTrace.h"
#include "uFormulaBase.h"

// User-interface thread; takes the terminal's DecodeLock while it rebuilds the lists.
void CompileAll();
// Called by Decode with DecodeLock held. trace: whether the debug trace is on, tested once by
// the caller for the whole frame.
void Calculate(TFormulaBase *element, bool trace);
inline void Calculate(TFormulaBase *element)
{
    Calculate(element, lcTrace().isDebugEnabled());
}
void DeliverText(TFormulaBase *element);

// Elements with TimerRefresh, in sheet and element order, rebuilt at the end of CompileAll.
const TPtrList<TFormulaBase> &RefreshList();
void BuildRefreshList();

// Removes the elements from every channel's dependents and writers and from the refresh list,
// under DecodeLock, so that no decoding thread or refresh tick can reach them once they are
// destroyed. User-interface thread; call before the elements die.
void ForgetElements(const std::vector<TFormulaBase *> &elements);
