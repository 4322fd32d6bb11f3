/*
 * Stateless conversions between values and fractions of a scale, plus rounding, snapping and
 * number text.
 */
#include "uQVScale.h"

#include "uQVConvert.h"

#include <climits>
#include <cmath>

int Nearest(double x)
{
    if (std::isnan(x))
        return 0;
    const double r = std::nearbyint(x); // the default rounding mode: halves to even
    // Capped before the cast, which is undefined outside int; infinities end here too.
    if (r >= double(INT_MAX))
        return INT_MAX;
    if (r <= double(INT_MIN))
        return INT_MIN;
    return int(r);
}

double ScaleFraction(double v, double min, double max)
{
    // Avoids dividing by zero; NaN compares false and gives 0.
    if (min == max)
        return v > max ? 1.0 : 0.0;
    const double span = max - min;
    // Reversed bounds work too: 2.5 between 10 and 0 gives -7.5 / -10 = 0.75.
    if (std::isfinite(span))
        return (v - min) / span;
    // Bounds near the ends of double: halves keep the distance finite.
    return (v / 2 - min / 2) / (max / 2 - min / 2);
}

double ScaleValue(double f, double min, double max)
{
    const double span = max - min;
    if (std::isfinite(span))
        return min + span * f;
    return min * (1 - f) + max * f;
}

double ClampFraction(double f)
{
    if (std::isnan(f) || f < 0)
        return 0;
    return f > 1 ? 1 : f;
}

double SnapFraction(double f, int steps)
{
    f = ClampFraction(f);
    if (steps < 1)
        return f;
    // With 4 steps, 0.4 becomes 1.6, rounds to 2 and gives 0.5.
    return double(Nearest(double(steps) * f)) / steps;
}

QString ScaleNumberText(double v, int decimals)
{
    QString t;
    if (!FloatToTextCheck(v, t))
        return QString();
    return FormatDecimals(t, decimals, false);
}
