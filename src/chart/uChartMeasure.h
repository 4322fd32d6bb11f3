#pragma once
// Measuring on a chart: two markers on the time axis, and what the stored points of each shown
// curve say between them (every stored point, not the drawn pixels): the values at the
// markers, their difference and slope, and the minimum, maximum and mean in between.
#include "uChartData.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

struct TChartStyle;

class TChartMarkers
{
public:
    // The first placing sets the first marker, the second the second; after that the nearer
    // marker moves to t.
    void Place(double t);
    void Clear() { m_first.reset(), m_second.reset(); }
    bool Empty() const { return !m_first; }
    bool Both() const { return m_first && m_second; }
    std::optional<double> First() const { return m_first; }
    std::optional<double> Second() const { return m_second; }

private:
    std::optional<double> m_first;
    std::optional<double> m_second;
};

struct TCurveMeasure
{
    int Curve = 0;
    double AtFirst = 0;  // the value of the stored point nearest to each marker
    double AtSecond = 0;
    double Difference = 0; // AtSecond - AtFirst
    double Slope = 0;      // per second
    TCurveStats Stats;     // the points between the markers
};

struct TMeasurement
{
    double First = 0;
    double Second = 0;
    double TimeDifference = 0; // Second - First
    std::vector<TCurveMeasure> Curves;
};

// The index of the stored point (among the first end) nearest to time t, none without points.
std::optional<int64_t> NearestPoint(const TChartData &data, int curve, double t, int64_t end);

// The measurement between the two times over the curves the style shows; ends as in PaintChart.
TMeasurement Measure(const TChartData &data, const TChartStyle &style, double first,
                     double second, const std::vector<int64_t> *ends = nullptr);

// The lines the chart shows for a measurement: the time difference, then one line per curve.
QStringList MeasurementLines(const TMeasurement &m, const TChartStyle &style);

// A measured number: six significant digits in the program's number format.
QString MeasureNumber(double v);
