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
// The roundest value within dv of v that stays inside r: steps of 1, 5 and 2 times a power of
// ten, tried from coarse to fine.
double RoundTick(double v, double dv, TRange r)
{
    if (!(dv > 0))
        return v;
    const double eps = r.Span() * 1e-12;
    const double magnitude = std::max({std::abs(r.Min), std::abs(r.Max), dv});
    const int top = int(std::floor(std::log10(magnitude))) + 1;
    const int bottom = int(std::floor(std::log10(dv))) - 1;
    for (int e = top; e >= bottom; --e) {
        for (double m : {1.0, 0.5, 0.2}) {
            const double step = m * std::pow(10.0, e);
            double rv = std::round(v / step) * step;
            if (rv == 0)
                rv = 0; // no "-0"
            if (std::abs(rv - v) <= dv && rv >= r.Min - eps && rv <= r.Max + eps)
                return rv;
        }
    }
    return v;
}
} // namespace

std::vector<double> AxisTicks(TRange r, int count, double pixels, double tolerancePx)
{
    std::vector<double> ticks;
    count = std::min(count, MaxTickCount);
    if (count < 1 || !(pixels > 0) || !std::isfinite(r.Span()) || !(r.Span() > 0))
        return ticks;
    const double step = r.Span() / count;
    const double dv = tolerancePx * r.Span() / pixels;
    ticks.reserve(std::size_t(count) + 1);
    for (int k = 0; k <= count; ++k) {
        const double exact = k == count ? r.Max : r.Min + k * step;
        ticks.push_back(RoundTick(exact, dv, r));
    }
    return ticks;
}

QString AxisNumber(double v)
{
    QString t;
    if (!FloatToTextCheck(v, t))
        return QString();
    return t;
}
