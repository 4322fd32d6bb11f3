// Tick placement, number labels and the zoom state of a chart, without widgets.
#include "uChartAxis.h"
#include "uChartView.h"
#include "uQVConvert.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(ChartAxis, TicksDivideTheRangeIntoTheGivenCount)
{
    EXPECT_EQ(AxisTicks({0, 20}, 5, 280, 5), (std::vector<double>{0, 4, 8, 12, 16, 20}));
    EXPECT_EQ(AxisTicks({0, 10}, 5, 160, 5), (std::vector<double>{0, 2, 4, 6, 8, 10}));
    EXPECT_EQ(AxisTicks({-25, -5}, 4, 280, 0), (std::vector<double>{-25, -20, -15, -10, -5}));
    EXPECT_EQ(AxisTicks({0, 1}, 1, 100, 5), (std::vector<double>{0, 1}));
}

TEST(ChartAxis, ATickMovesWithinTheToleranceForARounderLabel)
{
    SetDecimalSeparator(u',');
    const TRange r{3.2173, 7.8931};
    const double pixels = 300;
    const std::vector<double> ticks = AxisTicks(r, 5, pixels, 5);
    ASSERT_EQ(ticks.size(), 6u);
    for (int k = 0; k <= 5; ++k) {
        const double exact = r.Min + k * r.Span() / 5;
        const double movedPx = std::abs(ticks[std::size_t(k)] - exact) / r.Span() * pixels;
        EXPECT_LE(movedPx, 5.0 + 1e-9) << k;
        EXPECT_GE(ticks[std::size_t(k)], r.Min);
        EXPECT_LE(ticks[std::size_t(k)], r.Max);
        // 5 pixels of 300 are about 0.08 here: one decimal is enough.
        EXPECT_LE(AxisNumber(ticks[std::size_t(k)]).size(), 4) << AxisNumber(ticks[std::size_t(k)]).toStdString();
    }
    // Without tolerance the ticks stay exact.
    EXPECT_DOUBLE_EQ(AxisTicks(r, 5, pixels, 0)[1], r.Min + r.Span() / 5);
}

TEST(ChartAxis, BrokenRangesAndCountsGiveNoTicks)
{
    EXPECT_TRUE(AxisTicks({1, 1}, 5, 100, 5).empty());
    EXPECT_TRUE(AxisTicks({0, NAN}, 5, 100, 5).empty());
    EXPECT_TRUE(AxisTicks({0, 10}, 0, 100, 5).empty());
    EXPECT_TRUE(AxisTicks({0, 10}, 5, 0, 5).empty());
    // A count far beyond anything drawable is held to the limit, not allocated.
    EXPECT_EQ(AxisTicks({0, 10}, 2000000000, 100, 0).size(), std::size_t(MaxTickCount) + 1);
}

TEST(ChartAxis, LabelsUseTheProgramsDecimalSeparator)
{
    SetDecimalSeparator(u',');
    EXPECT_EQ(AxisNumber(12.5), QStringLiteral("12,5"));
    SetDecimalSeparator(u'.');
    EXPECT_EQ(AxisNumber(12.5), QStringLiteral("12.5"));
    EXPECT_EQ(AxisNumber(-0.0), QStringLiteral("0"));
    SetDecimalSeparator(u',');
}

TEST(ChartView, TheViewFollowsTheSetRangeUntilTheUserZooms)
{
    TChartView v;
    EXPECT_EQ(v.ViewX(), (TRange{0, 20}));
    v.SetExtent({20, 40}, {0, 10});
    EXPECT_FALSE(v.Zoomed());
    EXPECT_EQ(v.ViewX(), (TRange{20, 40}));

    ASSERT_TRUE(v.ZoomTo({22, 24}, {1, 2}));
    EXPECT_TRUE(v.Zoomed());
    v.SetExtent({40, 60}, {0, 10}); // the owner pages on: the user's view stays
    EXPECT_EQ(v.ViewX(), (TRange{22, 24}));
    EXPECT_EQ(v.ExtentX(), (TRange{40, 60}));
    v.Unzoom();
    EXPECT_EQ(v.ViewX(), (TRange{40, 60}));
}

TEST(ChartView, WheelZoomKeepsTheAnchorAndPanMovesBothAxes)
{
    TChartView v;
    ASSERT_TRUE(v.ZoomTime(5, 0.5));
    EXPECT_EQ(v.ViewX(), (TRange{2.5, 12.5}));
    EXPECT_EQ(v.ViewY(), (TRange{0, 10}));
    ASSERT_TRUE(v.Pan(1, -2));
    EXPECT_EQ(v.ViewX(), (TRange{3.5, 13.5}));
    EXPECT_EQ(v.ViewY(), (TRange{-2, 8}));
}

TEST(ChartView, RangesTooSmallOrBrokenAreRefused)
{
    TChartView v;
    EXPECT_FALSE(v.ZoomTo({5, 5}, {0, 10}));
    EXPECT_FALSE(v.ZoomTo({0, 10}, {3, NAN}));
    EXPECT_FALSE(v.ZoomTime(5, 0));
    EXPECT_FALSE(v.ZoomTime(5, 1e-30)); // would shrink below what pixels can tell apart
    EXPECT_FALSE(v.Zoomed());
    v.SetExtent({7, 7}, {0, INFINITY}); // kept as it was
    EXPECT_EQ(v.ExtentX(), (TRange{0, 20}));
    EXPECT_EQ(v.ExtentY(), (TRange{0, 10}));
}

} // namespace
