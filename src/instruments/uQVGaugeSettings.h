#pragma once
// What the gauge kinds (analog display, bar graph) share beyond the base settings: the mode and
// orientation rows and keys, and the compile state by the formulas the mode uses.
#include "uFLBind.h"
#include "uPropertyEditor.h"
#include "uQVControls.h"

class TEEEAuswahlbox;

// Rows "Modus" ("Eingang", "Ausgang", "Ein- und Ausgang") and "Ausrichtung" ("Horizontal",
// "Vertikal"); returns the mode row.
TEEEAuswahlbox *AddModeRows(TEEAccessor<int> mode, TEEAccessor<int> orientation);

// The values of the keys "mode" and "orientation".
QStringList ModeNames();
QStringList OrientationNames();

// Keys "mode" and "orientation" of a gauge class C (Mode/SetMode, Orientation/SetOrientation).
template <class C> void BindModeKeys(TFLBinder<TQVElement> &b)
{
    b.Enum(QStringLiteral("mode"), ModeNames(), &C::Mode, &C::SetMode);
    b.Enum(QStringLiteral("orientation"), OrientationNames(), &C::Orientation, &C::SetOrientation);
}

// The frame colour of compile states for a gauge whose mode uses its input formula (in), its
// output line (out) or both.
uint32_t ModeCompileStateColor(int mode, const TFormulaBase &in, const TFormulaBase &out);
