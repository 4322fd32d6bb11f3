// Tick placement, number labels and the zoom state of a chart, without widgets.
#include "uChartAxis.h"
#include "uChartView.h"
#include "uQVConvert.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks how axis ticks are placed and labelled, and how a chart view zooms, pans and follows its
// set range. The axis tests build ticks from a range and a count, turn them into text with the
// tick set's own decimals, and compare that with literal labels and with the text read back as a
// number. The decimal separator is program-wide state, so tests that compare label text set it
// first and leave it at the comma. The view tests run calls in sequence on one TChartView, each
// building on the last.
QStringList Labels(const TAxisTicks &t)
{
    QStringList l;
    for (double v : t.Values)
        l << AxisLabel(v, t.Decimals);
    return l;
}

// Every label read back as a number is the value of its grid line: exactly where a decimal
// fraction writes it, else within a two-thousandth of the step.
void ExpectTruthful(const TAxisTicks &t, double step)
{
    // An ASSERT failure leaves only this helper, so the calling test goes on. Starting from NAN
    // makes an unwritten result fail too, because a comparison with NaN is false. The separator in
    // force must be the one the labels are built with. For 0 to 10 in three parts the step is
    // 3.3333..., and "3,3333" is off by about 0.00003, well inside the allowed 0.0017.
    for (double v : t.Values) {
        const QString label = AxisLabel(v, t.Decimals);
        double read = NAN;
        ASSERT_TRUE(StrToFloatCheck(label, read)) << label.toStdString();
        EXPECT_LE(std::abs(read - v), step / 2000) << label.toStdString() << " at " << v;
    }
}

struct TLabelCase
{
    // Count is the number of divisions, so Labels holds one entry more than Count.
    TRange Range;
    int Count;
    std::vector<const char *> Labels;
};

// The set range keeps its exact ends even when that gives uneven numbers: 600 to 629.9 in five
// parts has a step of 5.98, so the second label is 605,98 and not a rounded 606.
TEST(ChartAxis, AtTheSetRangeEveryDivisionIsLabelledWithItsOwnValue)
{
    SetDecimalSeparator(u',');
    const std::vector<TLabelCase> cases{
        {{-6, 6}, 5, {"-6", "-3,6", "-1,2", "1,2", "3,6", "6"}},
        {{0, 20}, 5, {"0", "4", "8", "12", "16", "20"}},
        {{0, 10}, 3, {"0", "3,3333", "6,6667", "10"}},
        {{-25, -5}, 4, {"-25", "-20", "-15", "-10", "-5"}},
        {{0.000125, 0.00025}, 5,
         {"0,000125", "0,00015", "0,000175", "0,0002", "0,000225", "0,00025"}},
        {{600, 629.9}, 5, {"600", "605,98", "611,96", "617,94", "623,92", "629,9"}},
        {{1e6, 1e6 + 1}, 4, {"1000000", "1000000,25", "1000000,5", "1000000,75", "1000001"}},
        {{3.2173, 7.8931}, 5, {"3,2173", "4,15246", "5,08762", "6,02278", "6,95794", "7,8931"}},
        {{0, 1e20}, 2, {"0", "5E19", "1E20"}},
        {{0, 1}, 1, {"0", "1"}},
    };
    for (const TLabelCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Range.Min << ".." << c.Range.Max << " / " << c.Count);
        const TAxisTicks t = DividedTicks(c.Range, c.Count);
        ASSERT_EQ(t.Values.size(), std::size_t(c.Count) + 1);
        // The grid lines divide the range evenly, ends included.
        EXPECT_EQ(t.Values.front(), c.Range.Min);
        // Compared exactly, so a last line that misses the end of the range by a rounding error
        // fails here.
        EXPECT_EQ(t.Values.back(), c.Range.Max);
        // The tolerance scales with the span. For 1e6 to 1e6 + 1 it is 1e-12, finer than the
        // spacing of doubles there, which works because quarter steps are exact in binary.
        for (int k = 0; k <= c.Count; ++k)
            EXPECT_NEAR(t.Values[std::size_t(k)], c.Range.Min + k * c.Range.Span() / c.Count,
                        c.Range.Span() * 1e-12);
        QStringList want;
        for (const char *l : c.Labels)
            want << QString::fromUtf8(l);
        EXPECT_EQ(Labels(t), want);
        ExpectTruthful(t, c.Range.Span() / c.Count);
    }
    // The same ticks again with a point, which shows that the separator is applied when a label is
    // made and is not stored in the ticks.
    SetDecimalSeparator(u'.');
    EXPECT_EQ(Labels(DividedTicks({-6, 6}, 5)),
              (QStringList{"-6", "-3.6", "-1.2", "1.2", "3.6", "6"}));
    SetDecimalSeparator(u',');
}

// Here the count is a target, not a promise. -0.35 to 0.35 with a count of 5 asks for steps of
// 0.14, gets 0.1 and so ends up with seven lines. Ticks are multiples of the step inside the
// range: from 608.9 with step 2 the first is 610.
TEST(ChartAxis, AZoomedRangeGetsRoundStepsOfOneTwoOrFive)
{
    SetDecimalSeparator(u',');
    struct TRoundCase
    {
        TRange Range;
        int Count;
        double Step;
        std::vector<const char *> Labels;
    };
    const std::vector<TRoundCase> cases{
        {{600, 629.9}, 5, 5, {"600", "605", "610", "615", "620", "625"}},
        {{608.90222950366, 617.1}, 5, 2, {"610", "612", "614", "616"}},
        {{0, 0.0173}, 5, 0.005, {"0", "0,005", "0,01", "0,015"}},
        {{-1.5, 2.5}, 5, 1, {"-1", "0", "1", "2"}},
        {{-0.35, 0.35}, 5, 0.1, {"-0,3", "-0,2", "-0,1", "0", "0,1", "0,2", "0,3"}},
        {{1234.56781, 1234.56789}, 5, 0.00002,
         {"1234,56782", "1234,56784", "1234,56786", "1234,56788"}},
        {{0, 1e6}, 4, 200000, {"0", "200000", "400000", "600000", "800000", "1000000"}},
    };
    for (const TRoundCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Range.Min << ".." << c.Range.Max);
        const TAxisTicks t = RoundTicks(c.Range, c.Count);
        // The step is taken from the first two values, so fewer than two must stop the test here.
        ASSERT_GE(t.Values.size(), 2u);
        const double step = t.Values[1] - t.Values[0];
        // The difference of two close values loses digits: near 1234.56 doubles lie about 2e-13
        // apart, which is a relative error of around 1e-8 for a step of 0.00002. The tolerance
        // leaves room for that.
        EXPECT_NEAR(step, c.Step, c.Step * 1e-6);
        // Scales the step to between 1 and 10, so 200000 becomes 2. The 1e-9 keeps a step that
        // came out a hair below a power of ten, such as 0.09999999999999998, from being read as 10
        // times the next lower power.
        const double mantissa = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
        EXPECT_TRUE(std::abs(mantissa - 1) < 1e-6 || std::abs(mantissa - 2) < 1e-6 ||
                    std::abs(mantissa - 5) < 1e-6)
            << mantissa;
        for (double v : t.Values) {
            EXPECT_GE(v, c.Range.Min - step * 1e-6);
            EXPECT_LE(v, c.Range.Max + step * 1e-6);
        }
        QStringList want;
        for (const char *l : c.Labels)
            want << QString::fromUtf8(l);
        EXPECT_EQ(Labels(t), want);
        ExpectTruthful(t, step);
    }
}

TEST(ChartAxis, BrokenRangesAndCountsGiveNoTicks)
{
    // An empty range, a NaN end, a count of zero, an infinite end and reversed ends each have to
    // give an empty tick list.
    for (const TAxisTicks &t :
         {DividedTicks({1, 1}, 5), DividedTicks({0, NAN}, 5), DividedTicks({0, 10}, 0),
          RoundTicks({1, 1}, 5), RoundTicks({INFINITY, 10}, 5), RoundTicks({10, 0}, 5)})
        EXPECT_TRUE(t.Values.empty());
    // A count far beyond anything drawable is held to the limit, not allocated.
    EXPECT_EQ(DividedTicks({0, 10}, 2000000000).Values.size(), std::size_t(MaxTickCount) + 1);
    // Only an upper bound, since rounding the step decides how many lines there are.
    EXPECT_LE(RoundTicks({0, 10}, 2000000000).Values.size(), std::size_t(MaxTickCount) + 1);
}

TEST(ChartAxis, LabelsUseTheProgramsDecimalSeparator)
{
    SetDecimalSeparator(u',');
    EXPECT_EQ(AxisNumber(12.5), QStringLiteral("12,5"));
    // Decimals is the most a label may show: trailing zeros go, so 12,500 becomes 12,5.
    EXPECT_EQ(AxisLabel(12.5, 3), QStringLiteral("12,5"));
    SetDecimalSeparator(u'.');
    EXPECT_EQ(AxisNumber(12.5), QStringLiteral("12.5"));
    EXPECT_EQ(AxisLabel(12.5, 1), QStringLiteral("12.5"));
    EXPECT_EQ(AxisNumber(-0.0), QStringLiteral("0"));
    // Rounded to two places this is -0.00, and the label must drop both the sign and the zeros.
    EXPECT_EQ(AxisLabel(-0.00001, 2), QStringLiteral("0"));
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
    // Unzooming goes to the range set last, 40 to 60, and not to the 20 to 40 that was set when
    // the zoom began.
    v.Unzoom();
    EXPECT_EQ(v.ViewX(), (TRange{40, 60}));
}

TEST(ChartView, WheelZoomKeepsTheAnchorAndPanMovesBothAxes)
{
    TChartView v;
    // Distances from the anchor are multiplied by the factor: 5 - 5 * 0.5 = 2.5 and 5 + 15 * 0.5 =
    // 12.5. The value axis stays as it is.
    ASSERT_TRUE(v.ZoomTime(5, 0.5));
    EXPECT_EQ(v.ViewX(), (TRange{2.5, 12.5}));
    EXPECT_EQ(v.ViewY(), (TRange{0, 10}));
    ASSERT_TRUE(v.Pan(1, -2));
    EXPECT_EQ(v.ViewX(), (TRange{3.5, 13.5}));
    EXPECT_EQ(v.ViewY(), (TRange{-2, 8}));
}

TEST(ChartView, WheelStepsBackAtTheSamePlaceReturnExactlyToTheStart)
{
    // Steps of 0.8 in and 1.25 out do not cancel in floating point; the view must still come
    // back to exactly where the steps began, and to following the set range.
    const double steps[] = {0.8, 0.8, 0.8, 0.8};
    // Anchors inside the range, on its left end and close to its right end, so that the rounding
    // differs from one run to the next.
    for (double anchor : {608.9022295, 600.0, 629.9, 615.123456789}) {
        SCOPED_TRACE(anchor);
        TChartView v;
        v.SetExtent({600, 630}, {0, 10});
        for (double f : steps)
            ASSERT_TRUE(v.ZoomTime(anchor, f, 0.01));
        // Four steps of 0.8 leave 0.4096 of the span, 12.288 of 30, just under the limit of 12.3.
        // This proves that the view did shrink before the way back is tested.
        EXPECT_LT(v.ViewX().Span(), 30 * 0.41);
        for (double f : steps)
            ASSERT_TRUE(v.ZoomTime(anchor, 1 / f, 0.01));
        EXPECT_EQ(v.ViewX(), (TRange{600, 630}));
        EXPECT_FALSE(v.Zoomed());
        v.SetExtent({630, 660}, {0, 10}); // and the set range is followed again
        EXPECT_EQ(v.ViewX(), (TRange{630, 660}));
    }
    // Out first, then in: back to the zoomed view it started from.
    TChartView v;
    // The start is itself a zoomed view, so coming back to it must leave the view zoomed, unlike
    // the loop above.
    ASSERT_TRUE(v.ZoomTo({3.3, 7.7}, {0, 10}));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(v.ZoomTime(4.1, 1.25, 1e-3));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(v.ZoomTime(4.1 + 5e-4, 0.8, 1e-3)); // the same pixel, give or take
    EXPECT_EQ(v.ViewX(), (TRange{3.3, 7.7}));
    EXPECT_TRUE(v.Zoomed());
    // A step elsewhere is a new step, not an undo.
    ASSERT_TRUE(v.ZoomTime(4.1, 0.8, 1e-3));
    // Undoing the step about 4.1 would give 3.3 to 7.7 again. Applied about 6.0 to the view of
    // 3.46 to 6.98, it gives about 2.825 to 7.225: the same span in another place.
    ASSERT_TRUE(v.ZoomTime(6.0, 1.25, 1e-3));
    EXPECT_NE(v.ViewX(), (TRange{3.3, 7.7}));
}

TEST(ChartView, RangesTooSmallOrBrokenAreRefused)
{
    TChartView v;
    EXPECT_FALSE(v.ZoomTo({5, 5}, {0, 10}));
    // One bad axis refuses the whole call, although the time range alone would be valid.
    EXPECT_FALSE(v.ZoomTo({0, 10}, {3, NAN}));
    EXPECT_FALSE(v.ZoomTime(5, 0));
    EXPECT_FALSE(v.ZoomTime(5, 1e-30)); // would shrink below what pixels can tell apart
    EXPECT_FALSE(v.Zoomed());
    v.SetExtent({7, 7}, {0, INFINITY}); // kept as it was
    EXPECT_EQ(v.ExtentX(), (TRange{0, 20}));
    EXPECT_EQ(v.ExtentY(), (TRange{0, 10}));
}

} // namespace
