/*
 * Lists the file names of modes and orientations by their numeric value (index 0, "in", is ModeIn)
 * and picks the formulas that colour a gauge's frame in each mode.
 */
#include "uQVGaugeSettings.h"

#include "uEERows.h"
#include "uQVGauge.h"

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
