#include "uDependencies.h"

// Placeholder: replaced when the formula language lands.
namespace {
TPtrList<TFormulaBase> g_refreshList;
}
void CompileAll() {}
void Calculate(TFormulaBase *) {}
void DeliverText(TFormulaBase *) {}
const TPtrList<TFormulaBase> &RefreshList() { return g_refreshList; }
void BuildRefreshList() {}
