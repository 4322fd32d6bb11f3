#include "uChartAxis.h"

#include "uQVConvert.h"

#include <algorithm>
#include <cmath>

double MinimumSpan(double v)
{
    // Far below anything a user sets, far above what doubles lose at that magnitude.
    return std::max(1e-9, std::abs(v) * 1e-9);
}

TRange SaneRange(TRange r, TRange fallback)
{
    if (!std::isfinite(r.Min) || !std::isfinite(r.Max) || !std::isfinite(r.Span()) ||
        r.Span() < MinimumSpan(r.Min))
        return fallback;
    return r;
}

namespace {
constexpr int MaxLabelDecimals = 15;
// Beyond this a label switches to the general format: fixed notation would run to 16 digits.
constexpr double FixedLimit = 1e15;

bool Usable(TRange r, int count)
{
    return count >= 1 && std::isfinite(r.Min) && std::isfinite(r.Max) && r.Span() > 0 &&
           std::isfinite(r.Span());
}

// Decimals of the first significant digit of a positive step.
int StepDecimals(double step)
{
    return std::max(0, -int(std::floor(std::log10(step) + 1e-9)));
}

// The fewest decimals that write every value exactly (to a millionth of the step); values that
// no decimal fraction writes (a third) get four digits beyond the step's first, which puts
// them within a twenty-thousandth of a step.
int NeededDecimals(const std::vector<double> &values, double step)
{
    const double tolerance = step * 1e-6;
    const int most = std::min(StepDecimals(step) + 4, MaxLabelDecimals);
    for (int d = 0; d < most; ++d) {
        const double scale = std::pow(10.0, d);
        const bool exact = std::all_of(values.begin(), values.end(), [&](double v) {
            return std::abs(std::round(v * scale) / scale - v) <= tolerance;
        });
        if (exact)
            return d;
    }
    return most;
}
} // namespace

TAxisTicks DividedTicks(TRange r, int count)
{
    TAxisTicks t;
    count = std::min(count, MaxTickCount);
    if (!Usable(r, count))
        return t;
    const double step = r.Span() / count;
    t.Values.reserve(std::size_t(count) + 1);
    for (int k = 0; k <= count; ++k)
        t.Values.push_back(k == count ? r.Max : r.Min + k * step);
    t.Decimals = NeededDecimals(t.Values, step);
    return t;
}

TAxisTicks RoundTicks(TRange r, int count)
{
    TAxisTicks t;
    count = std::clamp(count, 1, MaxTickCount);
    if (!Usable(r, count))
        return t;
    // Of the round steps next to span / count, the one whose interval count is nearest to
    // count, by ratio; a tie takes the coarser step.
    const double power = std::pow(10.0, std::floor(std::log10(r.Span() / count)));
    double step = power;
    double best = INFINITY;
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        const double s = m * power;
        const double off = std::abs(std::log(r.Span() / s / count));
        if (off <= best + 1e-12) {
            best = off;
            step = s;
        }
    }
    // Multiples of the step, each computed from its own index: no sum drifts. An end that is a
    // multiple of the step but for rounding counts as one.
    const double slack =
        1e-9 * std::max({1.0, std::abs(r.Min / step), std::abs(r.Max / step)});
    const double first = std::ceil(r.Min / step - slack);
    const double last = std::floor(r.Max / step + slack);
    for (double k = first; k <= last && t.Values.size() <= std::size_t(MaxTickCount); ++k) {
        const double v = k * step;
        t.Values.push_back(v == 0 ? 0.0 : v); // no "-0"
    }
    t.Decimals = std::min(StepDecimals(step), MaxLabelDecimals);
    return t;
}

QString AxisLabel(double v, int decimals)
{
    if (!std::isfinite(v))
        return QString();
    if (std::abs(v) >= FixedLimit)
        return AxisNumber(v);
    QString t = QString::number(v, 'f', std::clamp(decimals, 0, MaxLabelDecimals));
    if (t.contains(u'.')) {
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(u'.'))
            t.chop(1);
        t.replace(u'.', DecimalSeparator());
    }
    if (t == QStringLiteral("-0"))
        t = QStringLiteral("0");
    return t;
}

QString AxisNumber(double v)
{
    QString t;
    if (!FloatToTextCheck(v, t))
        return QString();
    return t;
}
