// The chart's point store and its min/max pyramid, without any widget.
#include "uChartData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

TMinMax BruteForce(const std::vector<double> &v, int64_t from, int64_t to)
{
    TMinMax r = TMinMax::Empty();
    for (int64_t i = from; i < to; ++i)
        r.Take(v[std::size_t(i)]);
    return r;
}

TChartData Filled(const std::vector<double> &values)
{
    TChartData d(1);
    for (std::size_t i = 0; i < values.size(); ++i)
        d.Append(double(i), &values[i]);
    return d;
}

TEST(ChartData, RangeExtremesMatchAScanForEverySizeAroundBlockEdges)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> value(-1000, 1000);
    // Sizes on and next to the block and fan edges, where the levels change.
    for (int64_t n : {1, 2, 31, 32, 33, 255, 256, 257, 2047, 2048, 2049, 16385, 70000}) {
        SCOPED_TRACE(n);
        std::vector<double> v(static_cast<std::size_t>(n));
        for (double &x : v)
            x = value(rng);
        const TChartData d = Filled(v);
        ASSERT_EQ(d.Count(), n);
        std::uniform_int_distribution<int64_t> index(0, n);
        for (int k = 0; k < 400; ++k) {
            int64_t a = index(rng), b = index(rng);
            if (a > b)
                std::swap(a, b);
            const TMinMax want = BruteForce(v, a, b);
            const TMinMax got = d.RangeMinMax(0, a, b);
            ASSERT_EQ(got.Valid(), want.Valid()) << a << ".." << b;
            if (want.Valid()) {
                ASSERT_EQ(got.Min, want.Min) << a << ".." << b;
                ASSERT_EQ(got.Max, want.Max) << a << ".." << b;
            }
        }
        const TMinMax whole = d.RangeMinMax(0, 0, n);
        EXPECT_EQ(whole.Min, BruteForce(v, 0, n).Min);
    }
}

TEST(ChartData, ValuesThatAreNotNumbersAreLeftOutOfTheExtremes)
{
    std::vector<double> v(5000, 1.0);
    v[10] = std::numeric_limits<double>::quiet_NaN();
    v[20] = std::numeric_limits<double>::infinity();
    v[3000] = -std::numeric_limits<double>::infinity();
    v[4000] = 7.0;
    const TChartData d = Filled(v);
    const TMinMax all = d.RangeMinMax(0, 0, 5000);
    EXPECT_EQ(all.Min, 1.0);
    EXPECT_EQ(all.Max, 7.0);
    EXPECT_FALSE(d.RangeMinMax(0, 10, 11).Valid());
}

TEST(ChartData, CurvesShareTheTimesAndKeepTheirOwnExtremes)
{
    TChartData d(4);
    for (int i = 0; i < 1000; ++i) {
        const double v[4] = {double(i), -double(i), double(i % 7), 5.0};
        d.Append(i * 0.5, v);
    }
    EXPECT_EQ(d.CurveCount(), 4);
    EXPECT_EQ(d.Time(999), 499.5);
    EXPECT_EQ(d.Value(1, 999), -999);
    EXPECT_EQ(d.RangeMinMax(0, 100, 200).Max, 199);
    EXPECT_EQ(d.RangeMinMax(1, 100, 200).Min, -199);
    EXPECT_EQ(d.RangeMinMax(2, 0, 1000).Max, 6);
    EXPECT_EQ(d.RangeMinMax(3, 0, 1000).Min, 5);
}

TEST(ChartData, ColumnBoundsSplitTheTimesIntoPixelColumns)
{
    TChartData d(1);
    const double zero = 0;
    for (int i = 0; i < 100; ++i)
        d.Append(i * 0.1, &zero); // 0.0 .. 9.9
    std::vector<int64_t> b;
    d.ColumnBounds(0, 10, 10, b);
    ASSERT_EQ(b.size(), 11u);
    EXPECT_EQ(b.front(), 0);
    EXPECT_EQ(b.back(), 100);
    for (int c = 0; c < 10; ++c) {
        // Column c holds the times from c to below c + 1; allow the float edge either way.
        EXPECT_NEAR(double(b[std::size_t(c) + 1] - b[std::size_t(c)]), 10.0, 1.0);
        EXPECT_GE(d.Time(b[std::size_t(c)]), c - 1e-9);
    }
    d.ColumnBounds(20, 30, 4, b);
    EXPECT_EQ(b, std::vector<int64_t>(5, 100)); // after every point
    d.ColumnBounds(-30, -20, 4, b);
    EXPECT_EQ(b, std::vector<int64_t>(5, 0));
}

TEST(ChartData, LowerBoundFindsTheFirstTimeNotBelow)
{
    TChartData d(1);
    const double zero = 0;
    for (double t : {1.0, 2.0, 2.0, 3.0})
        d.Append(t, &zero);
    EXPECT_EQ(d.LowerBound(0.5), 0);
    EXPECT_EQ(d.LowerBound(2.0), 1);
    EXPECT_EQ(d.LowerBound(2.5), 3);
    EXPECT_EQ(d.LowerBound(9.0), 4);
}

TEST(ChartData, ATimeGoingBackIsKeptAndMarksTheTimesUnsorted)
{
    TChartData d(1);
    const double zero = 0;
    d.Append(1, &zero);
    d.Append(1, &zero);
    EXPECT_TRUE(d.TimesSorted());
    d.Append(0.5, &zero);
    EXPECT_FALSE(d.TimesSorted());
    EXPECT_EQ(d.Time(2), 0.5);
    d.Clear();
    EXPECT_TRUE(d.TimesSorted());
    EXPECT_EQ(d.Count(), 0);
}

TEST(ChartData, APointCostsAtMost24BytesWithItsReduction)
{
    // From one full chunk on; the worst counts lie just past half of a new chunk.
    const int64_t chunk = TChunkedColumn::ChunkSize;
    for (int curves : {1, 4}) {
        for (int64_t n : {chunk, chunk + chunk / 2 + 1, 5 * chunk + 1, int64_t(1'000'000)}) {
            SCOPED_TRACE(testing::Message() << curves << " curves, " << n << " points");
            TChartData d(curves);
            const double v[4] = {1, 2, 3, 4};
            for (int64_t i = 0; i < n; ++i)
                d.Append(double(i) * 0.01, v);
            // Time and values per point of one curve; the time column is shared by the curves.
            const double perPoint = double(d.MemoryBytes()) / double(n * curves);
            EXPECT_LE(perPoint, 24.0);
            EXPECT_GE(perPoint, 8.0); // the count is real: at least the values themselves
        }
    }
}

TEST(ChartData, ClearGivesTheMemoryBack)
{
    TChartData d(1);
    const double v = 1;
    for (int i = 0; i < 200000; ++i)
        d.Append(i, &v);
    d.Clear();
    EXPECT_LT(d.MemoryBytes(), 1024u);
    d.Append(1, &v);
    EXPECT_EQ(d.RangeMinMax(0, 0, 1).Max, 1);
}

} // namespace
