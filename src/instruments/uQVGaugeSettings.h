#pragma once
// What the gauge kinds (analog display, bar graph) share beyond the base settings: the mode and
// orientation settings, and the compile state by the formulas the mode uses.
#include "uQVControls.h"
#include "uQVSettings.h"

// The values of the keys "mode" and "orientation".
QStringList ModeNames();
QStringList OrientationNames();

// Rows "Modus" ("Eingang", "Ausgang", "Ein- und Ausgang") and "Ausrichtung" ("Horizontal",
// "Vertikal"), keys "mode" and "orientation", of a gauge kind C. rowMode: how the row reads the
// mode, for a kind that does more when its mode is shown.
template <class C, class G = int (C::*)() const>
void ModeSettings(TKindSettings<C> &s, G rowMode = &C::Mode)
{
    using S = TKindSettings<C>;
    s.Custom(
        [rowMode] {
            return TEEEAuswahlbox::Add(QStringLiteral("Modus"),
                                       {QStringLiteral("Eingang"), QStringLiteral("Ausgang"),
                                        QStringLiteral("Ein- und Ausgang")},
                                       EEBind<C>(rowMode, &C::SetMode));
        },
        {{QStringLiteral("mode"), [](TFLBinder<TQVElement> &b) {
              b.Enum(QStringLiteral("mode"), ModeNames(), S::FileGet(&C::Mode),
                     S::FileSet(&C::SetMode));
          }}});
    s.Choice(
        QStringLiteral("Ausrichtung"), {QStringLiteral("Horizontal"), QStringLiteral("Vertikal")},
        QStringLiteral("orientation"), OrientationNames(), &C::Orientation, &C::SetOrientation);
}

// The frame colour of compile states for a gauge whose mode uses its input formula (in), its
// output line (out) or both.
uint32_t ModeCompileStateColor(int mode, const TFormulaBase &in, const TFormulaBase &out);
