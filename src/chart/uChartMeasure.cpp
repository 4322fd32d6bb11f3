/*
 * Turns two marker times into numbers and text. Measure finds the stored point nearest to each
 * time on every visible curve, derives difference and slope from the two values, and
 * MeasurementLines formats the result through MeasureNumber. NaN stands for a result that could
 * not be formed and ends up as "-" in the text.
 */
#include "uChartMeasure.h"

#include "uChartAxis.h"
#include "uChartPaint.h"

#include <algorithm>
#include <cmath>

// On a tie the second marker moves: with markers at 2 and 8, placing 5 leaves 2 and 5. The markers
// are not put in time order, so the first may be the later one.
void TChartMarkers::Place(double t)
{
    if (!m_first)
        m_first = t;
    else if (!m_second)
        m_second = t;
    else if (std::abs(t - *m_first) < std::abs(t - *m_second))
        m_first = t;
    else
        m_second = t;
}

std::optional<int64_t> NearestPoint(const TChartData &data, int curve, double t, int64_t end)
{
    end = std::clamp<int64_t>(end, 0, data.Count(curve));
    if (end == 0)
        return std::nullopt;
    std::optional<int64_t> best;
    auto consider = [&](int64_t i) {
        if (!best || std::abs(data.Time(curve, i) - t) < std::abs(data.Time(curve, *best) - t))
            best = i;
    };
    if (!data.TimesSorted(curve)) {
        for (int64_t i = 0; i < end; ++i)
            consider(i);
        return best;
    }
    // In sorted times the neighbours on either side of t are enough. On equal distance the earlier
    // point stays, as consider wants a strictly smaller one: times 1, 2, 4 and t = 3 give index 1.
    const int64_t i = data.LowerBound(curve, t, end);
    if (i > 0)
        consider(i - 1);
    if (i < end)
        consider(i);
    return best;
}

TMeasurement Measure(const TChartData &data, const TChartStyle &style, double first,
                     double second, const std::vector<int64_t> *ends)
{
    TMeasurement m;
    m.First = first;
    m.Second = second;
    m.TimeDifference = second - first;
    for (int c = 0; c < data.CurveCount(); ++c) {
        if (std::size_t(c) < style.Curves.size() && !style.Curves[std::size_t(c)].Visible)
            continue;
        const int64_t end = ends && std::size_t(c) < ends->size() ? (*ends)[std::size_t(c)]
                                                                  : data.Count(c);
        TCurveMeasure cm;
        cm.Curve = c;
        const std::optional<int64_t> a = NearestPoint(data, c, first, end);
        const std::optional<int64_t> b = NearestPoint(data, c, second, end);
        // Without points NaN carries on through difference and slope.
        cm.AtFirst = a ? data.Value(c, *a) : NAN;
        cm.AtSecond = b ? data.Value(c, *b) : NAN;
        cm.Difference = cm.AtSecond - cm.AtFirst;
        cm.Slope = m.TimeDifference != 0 ? cm.Difference / m.TimeDifference : NAN;
        cm.Stats = data.Stats(c, first, second, end);
        m.Curves.push_back(cm);
    }
    return m;
}

QString MeasureNumber(double v)
{
    if (!std::isfinite(v))
        return QStringLiteral("-");
    if (v == 0)
        return QStringLiteral("0");
    // Rounded to six significant digits first, so that the general format stops there.
    const double scale = std::pow(10.0, 5 - int(std::floor(std::log10(std::abs(v)))));
    // 1234.5678 has scale 100 and becomes 123457 / 100 = 1234.57. For extremely small values the
    // scale overflows, and v stays unrounded.
    const double r = std::isfinite(scale) && std::isfinite(v * scale) ? std::round(v * scale) / scale : v;
    return AxisNumber(r);
}

QStringList MeasurementLines(const TMeasurement &m, const TChartStyle &style)
{
    QStringList lines{QStringLiteral("\u0394t = %1 s").arg(MeasureNumber(m.TimeDifference))};
    for (const TCurveMeasure &c : m.Curves) {
        const QString name = std::size_t(c.Curve) < style.Curves.size()
                                 ? style.Curves[std::size_t(c.Curve)].Name
                                 : QStringLiteral("Kurve %1").arg(c.Curve + 1);
        // One arg call fills the placeholders in a single pass, so a curve name containing "%2" is
        // left as it is.
        lines << QStringLiteral("%1: \u0394 = %2, Steigung = %3/s, Min = %4, Max = %5, Mittel = %6")
                     .arg(name, MeasureNumber(c.Difference), MeasureNumber(c.Slope),
                          MeasureNumber(c.Stats.Min), MeasureNumber(c.Stats.Max),
                          MeasureNumber(c.Stats.Mean));
    }
    return lines;
}
