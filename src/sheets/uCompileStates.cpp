/*
 * Switches the compile-state display for the instruments of every sheet, with one flag remembering
 * that it is on. Showing needs an open gate and a terminal that is not connected; hiding does
 * nothing unless the flag is set, so HideInRun instruments are not concealed by a stray call.
 */
#include "uCompileStates.h"

#include "uQVControls.h"
#include "uSheetList.h"
#include "uStaleCover.h"
#include "uTerminal.h"

namespace {
std::function<bool()> g_compileStateGate;
bool g_compileStatesShown = false; // user-interface thread only
} // namespace

void SetCompileStateGate(std::function<bool()> gate)
{
    g_compileStateGate = std::move(gate);
}

bool CompileStatesShown()
{
    return g_compileStatesShown;
}

void ShowAllCompileStates()
{
    if (!g_compileStateGate || !g_compileStateGate())
        return;
    if (Terminal() && Terminal()->Connected)
        return;
    TSheetList *list = SheetList();
    if (!list)
        return;
    g_compileStatesShown = true;
    list->ForEachQVElement([](TQVElement *e) {
        e->ShowCompileState();
        if (!e->IsSubElement && e->HideInRun)
            e->setVisible(true);
    });
}

void HideAllCompileStates()
{
    if (!g_compileStatesShown)
        return;
    g_compileStatesShown = false;
    TSheetList *list = SheetList();
    if (!list)
        return;
    list->ForEachQVElement([](TQVElement *e) {
        e->HideCompileState();
        if (!e->IsSubElement && e->HideInRun)
            e->setVisible(false);
    });
}

void MarkStaleValues(bool stale)
{
    TSheetList *list = SheetList();
    if (!list)
        return;
    // ShowStale() also runs with false, so an instrument that compiles again loses the wash of an
    // earlier call.
    list->ForEachQVElement([stale](TQVElement *e) {
        if (!e->IsSubElement)
            ShowStale(*e, stale && HasStaleValue(*e));
    });
}
