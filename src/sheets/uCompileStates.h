#pragma once
// The compile-state display of every sheet at once: the frames coloured by compile state and
// the instruments hidden while running shown. The main window switches it with its
// "Kompilierstatus" check box and edit mode.
#include <functional>

// Whether compile states may be shown: the main window answers with its "Kompilierstatus"
// check box and edit mode. Without a gate, compile states are never shown.
void SetCompileStateGate(std::function<bool()> gate);
void ShowAllCompileStates();
void HideAllCompileStates();
bool CompileStatesShown();
// Lays the stale wash over every instrument with a formula that does not compile (after a
// compile, outside edit mode), or takes every wash away (stale false: edit mode).
void MarkStaleValues(bool stale);
