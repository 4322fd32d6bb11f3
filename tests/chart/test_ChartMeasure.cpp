// Measuring between two markers over the stored points: known series, the markers' order and
// place, a paused view, and the lines the chart shows.
#include "uChartMeasure.h"
#include "uChartPaint.h"
#include "uQVConvert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

struct TSeriesCase
{
    const char *Name;
    std::function<double(double)> F; // value at time t
    double First, Second;             // marker times
    double Slope, Min, Max, Mean;
    int64_t Count;
};

TEST(ChartMeasure, KnownSeriesGiveTheirSlopeExtremesAndMean)
{
    // Points every 0.01 s from 0 to 10 s.
    const std::vector<TSeriesCase> cases{
        {"ramp", [](double t) { return 2 * t; }, 1, 3, 2, 2, 6, 4, 201},
        {"ramp, markers reversed", [](double t) { return 2 * t; }, 3, 1, 2, 2, 6, 4, 201},
        {"constant", [](double) { return -7.5; }, 0, 10, 0, -7.5, -7.5, -7.5, 1001},
        {"sine, whole periods", [](double t) { return std::sin(2 * M_PI * t); }, 2, 6, 0, -1, 1,
         0, 401},
        {"square", [](double t) { return std::fmod(t, 2) < 1 ? 1.0 : 3.0; }, 0.495, 4.495, 0, 1,
         3, 2, 400},
    };
    for (const TSeriesCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TChartData d(1);
        for (int i = 0; i <= 1000; ++i)
            d.Append(0, i * 0.01, c.F(i * 0.01));
        const TMeasurement m = Measure(d, TChartStyle(), c.First, c.Second);
        EXPECT_DOUBLE_EQ(m.TimeDifference, c.Second - c.First);
        ASSERT_EQ(m.Curves.size(), 1u);
        const TCurveMeasure &cm = m.Curves[0];
        EXPECT_NEAR(cm.AtFirst, c.F(c.First), 1e-9);
        EXPECT_NEAR(cm.AtSecond, c.F(c.Second), 1e-9);
        EXPECT_NEAR(cm.Difference, c.F(c.Second) - c.F(c.First), 1e-9);
        EXPECT_NEAR(cm.Slope, c.Slope, 1e-9);
        EXPECT_EQ(cm.Stats.Count, c.Count);
        EXPECT_NEAR(cm.Stats.Min, c.Min, 1e-9);
        EXPECT_NEAR(cm.Stats.Max, c.Max, 1e-9);
        EXPECT_NEAR(cm.Stats.Mean, c.Mean, 1e-9);
    }
}

TEST(ChartMeasure, GapsHiddenCurvesAndAPausedViewAreLeftOut)
{
    TChartData d(2);
    for (int i = 0; i <= 100; ++i) {
        const double v[2] = {i % 10 == 5 ? NAN : double(i), 5};
        d.AppendRow(i, v);
    }
    TChartStyle style;
    style.Curves.resize(2);
    style.Curves[1].Visible = false;
    TMeasurement m = Measure(d, style, 0, 100);
    ASSERT_EQ(m.Curves.size(), 1u); // the hidden curve is not measured
    EXPECT_EQ(m.Curves[0].Stats.Count, 101);
    EXPECT_EQ(m.Curves[0].Stats.Finite, 91); // the gaps are no values
    EXPECT_EQ(m.Curves[0].Stats.Max, 100);
    EXPECT_EQ(m.Curves[0].Stats.Mean, 50);
    m = Measure(d, style, 5, 45);
    EXPECT_TRUE(std::isnan(m.Curves[0].AtFirst)); // the point at 5 is a gap
    EXPECT_TRUE(std::isnan(m.Curves[0].Slope));
    // A paused view shows the first 50 points: the measurement keeps to them.
    const std::vector<int64_t> ends{50, 50};
    m = Measure(d, style, 20, 90, &ends);
    EXPECT_EQ(m.Curves[0].Stats.Count, 30);
    EXPECT_EQ(m.Curves[0].Stats.Max, 49);
    EXPECT_EQ(m.Curves[0].AtSecond, 49); // the nearest point shown
    // Markers beside the data: no points between them, values from the nearest end.
    m = Measure(d, style, 200, 300);
    EXPECT_EQ(m.Curves[0].Stats.Count, 0);
    EXPECT_TRUE(std::isnan(m.Curves[0].Stats.Mean));
    EXPECT_EQ(m.Curves[0].AtFirst, 100);
}

TEST(ChartMeasure, TheLinesNameEachCurveAndRoundToSixDigits)
{
    SetDecimalSeparator(u',');
    TChartData d(2);
    for (int i = 0; i <= 300; ++i) {
        const double v[2] = {i / 3.0, 1e-7 * i};
        d.AppendRow(i * 0.01, v);
    }
    TChartStyle style;
    style.Curves.resize(2);
    style.Curves[0].Name = QStringLiteral("#1");
    style.Curves[1].Name = QStringLiteral("#2/10-5");
    const QStringList lines = MeasurementLines(Measure(d, style, 0.3, 2.7), style);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("\u0394t = 2,4 s"));
    EXPECT_EQ(lines[1], QStringLiteral("#1: \u0394 = 80, Steigung = 33,3333/s, Min = 10, "
                                       "Max = 90, Mittel = 50"));
    EXPECT_EQ(lines[2], QStringLiteral("#2/10-5: \u0394 = 2,4E-5, Steigung = 1E-5/s, Min = 3E-6, "
                                       "Max = 2,7E-5, Mittel = 1,5E-5"));
    EXPECT_EQ(MeasureNumber(NAN), QStringLiteral("-"));
    EXPECT_EQ(MeasureNumber(-123456789), QStringLiteral("-123457000"));
}

TEST(ChartMeasure, MarkersArePlacedFirstSecondThenTheNearerMoves)
{
    TChartMarkers m;
    EXPECT_TRUE(m.Empty());
    m.Place(5);
    EXPECT_FALSE(m.Both());
    m.Place(2);
    EXPECT_EQ(*m.First(), 5);
    EXPECT_EQ(*m.Second(), 2);
    m.Place(4); // nearer to 5
    EXPECT_EQ(*m.First(), 4);
    m.Place(1);
    EXPECT_EQ(*m.Second(), 1);
    m.Clear();
    EXPECT_TRUE(m.Empty());
}

} // namespace
