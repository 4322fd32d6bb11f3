#include "uQVGaugeSettings.h"

#include "uEERows.h"
#include "uQVGauge.h"

TEEEAuswahlbox *AddModeRows(TEEAccessor<int> mode, TEEAccessor<int> orientation)
{
    TEEEAuswahlbox *row = TEEEAuswahlbox::Add(
        QStringLiteral("Modus"),
        {QStringLiteral("Eingang"), QStringLiteral("Ausgang"), QStringLiteral("Ein- und Ausgang")},
        std::move(mode));
    TEEEAuswahlbox::Add(QStringLiteral("Ausrichtung"),
                        {QStringLiteral("Horizontal"), QStringLiteral("Vertikal")},
                        std::move(orientation));
    return row;
}

QStringList ModeNames()
{
    return {QStringLiteral("in"), QStringLiteral("out"), QStringLiteral("inOut")};
}

QStringList OrientationNames()
{
    return {QStringLiteral("horz"), QStringLiteral("vert")};
}

uint32_t ModeCompileStateColor(int mode, const TFormulaBase &in, const TFormulaBase &out)
{
    switch (mode) {
    case TQVGauge::ModeOut:
        return TQVElement::CompileStateColor({&out});
    case TQVGauge::ModeInOut:
        return TQVElement::CompileStateColor({&in, &out});
    default:
        return TQVElement::CompileStateColor({&in});
    }
}
