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

// The extremes of random index ranges of curve 0 of d against a scan of v, its kept values.
void ExpectRangesMatch(const TChartData &d, const std::vector<double> &v, std::mt19937 &rng,
                       int ranges)
{
    std::uniform_int_distribution<int64_t> index(0, int64_t(v.size()));
    for (int k = 0; k < ranges; ++k) {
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
}

TChartData Filled(const std::vector<double> &values)
{
    TChartData d(1);
    for (std::size_t i = 0; i < values.size(); ++i)
        d.AppendRow(double(i), &values[i]);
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
        ASSERT_EQ(d.Count(0), n);
        ExpectRangesMatch(d, v, rng, 400);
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
        d.AppendRow(i * 0.5, v);
    }
    EXPECT_EQ(d.CurveCount(), 4);
    EXPECT_EQ(d.Time(0, 999), 499.5);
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
        d.AppendRow(i * 0.1, &zero); // 0.0 .. 9.9
    std::vector<int64_t> b;
    d.ColumnBounds(0, 0, 10, 10, d.Count(0), b);
    ASSERT_EQ(b.size(), 11u);
    EXPECT_EQ(b.front(), 0);
    EXPECT_EQ(b.back(), 100);
    for (int c = 0; c < 10; ++c) {
        // Column c holds the times from c to below c + 1; allow the float edge either way.
        EXPECT_NEAR(double(b[std::size_t(c) + 1] - b[std::size_t(c)]), 10.0, 1.0);
        EXPECT_GE(d.Time(0, b[std::size_t(c)]), c - 1e-9);
    }
    d.ColumnBounds(0, 20, 30, 4, d.Count(0), b);
    EXPECT_EQ(b, std::vector<int64_t>(5, 100)); // after every point
    d.ColumnBounds(0, -30, -20, 4, d.Count(0), b);
    EXPECT_EQ(b, std::vector<int64_t>(5, 0));
}

TEST(ChartData, LowerBoundFindsTheFirstTimeNotBelow)
{
    TChartData d(1);
    const double zero = 0;
    for (double t : {1.0, 2.0, 2.0, 3.0})
        d.AppendRow(t, &zero);
    EXPECT_EQ(d.LowerBound(0, 0.5), 0);
    EXPECT_EQ(d.LowerBound(0, 2.0), 1);
    EXPECT_EQ(d.LowerBound(0, 2.5), 3);
    EXPECT_EQ(d.LowerBound(0, 9.0), 4);
}

TEST(ChartData, ATimeGoingBackIsKeptAndMarksTheTimesUnsorted)
{
    TChartData d(1);
    const double zero = 0;
    d.AppendRow(1, &zero);
    d.AppendRow(1, &zero);
    EXPECT_TRUE(d.TimesSorted(0));
    d.AppendRow(0.5, &zero);
    EXPECT_FALSE(d.TimesSorted(0));
    EXPECT_EQ(d.Time(0, 2), 0.5);
    d.Clear();
    EXPECT_TRUE(d.TimesSorted(0));
    EXPECT_EQ(d.Count(0), 0);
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
                d.AppendRow(double(i) * 0.01, v);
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
        d.AppendRow(i, &v);
    d.Clear();
    EXPECT_LT(d.MemoryBytes(), 1024u);
    d.AppendRow(1, &v);
    EXPECT_EQ(d.RangeMinMax(0, 0, 1).Max, 1);
}

// The oldest points go once the capacity is reached; the extremes of what is kept still match
// a scan, across the edges of blocks, fans and chunks, and the memory stays bounded.
TEST(ChartData, AtItsCapacityTheOldestPointsGoAndTheExtremesStayRight)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> value(-1000, 1000);
    const int64_t n = 100'000;
    for (int64_t capacity : {int64_t(1000), int64_t(16'385), int64_t(40'000), n}) {
        SCOPED_TRACE(capacity);
        TChartData d(1);
        d.SetCapacity(capacity);
        std::vector<double> all;
        for (int64_t i = 0; i < n; ++i) {
            all.push_back(value(rng));
            d.Append(0, double(i), all.back());
        }
        ASSERT_EQ(d.Count(0), capacity);
        EXPECT_EQ(d.Total(), capacity);
        EXPECT_EQ(d.Dropped(), n - capacity);
        EXPECT_EQ(d.Time(0, 0), double(n - capacity));
        EXPECT_EQ(d.Begin(0), n - capacity);
        const std::vector<double> kept(all.end() - capacity, all.end());
        ExpectRangesMatch(d, kept, rng, 300);
    }
}

TEST(ChartData, AChartAtItsCapacityHoldsBoundedMemoryHoweverLongItRuns)
{
    TChartData d(2);
    d.SetCapacity(50'000);
    std::size_t most = 0;
    for (int64_t i = 0; i < 2'000'000; ++i) {
        d.Append(int(i % 2), double(i), double(i % 977));
        if (i % 100'000 == 0)
            most = std::max(most, d.MemoryBytes());
    }
    EXPECT_EQ(d.Total(), 50'000);
    // Time, value and reduction of the kept points, a chunk per column in reserve, and the
    // reduction's dead entries before they are given back.
    const double chunkBytes = double(TChunkedColumn::ChunkSize) * 8;
    EXPECT_LT(double(most), 50'000 * 17.6 + 8 * chunkBytes);
}

TEST(ChartData, TheOldestPointsOfTheWholeChartGoWhicheverCurveHoldsThem)
{
    // Curve 0 gets a point every 0.1 s, curve 1 one every second.
    TChartData d(2);
    d.SetCapacity(300);
    for (int i = 0; i < 3000; ++i) {
        d.Append(0, i * 0.1, 1);
        if (i % 10 == 0)
            d.Append(1, i * 0.1, 2);
    }
    EXPECT_EQ(d.Total(), 300);
    EXPECT_EQ(d.Dropped(), 3300 - 300);
    // What is left is the newest 300 points of the chart: no kept point of either curve is
    // older than the newest one dropped.
    const double oldestKept = std::min(d.Time(0, 0), d.Time(1, 0));
    const double newestDropped = std::max((d.Begin(0) - 1) * 0.1, (d.Begin(1) - 1) * 1.0);
    EXPECT_GE(oldestKept, newestDropped - 1e-9);
    EXPECT_NEAR(double(d.Count(0)) / double(d.Count(1)), 10, 0.5);
    // Curves sampled together lose their points together.
    TChartData rows(4);
    rows.SetCapacity(400);
    const double v[4] = {1, 2, 3, 4};
    for (int i = 0; i < 1000; ++i)
        rows.AppendRow(i, v);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(rows.Count(c), 100) << c;
        EXPECT_EQ(rows.Time(c, 0), 900) << c;
    }
    // A lower capacity applies at once.
    rows.SetCapacity(40);
    EXPECT_EQ(rows.Total(), 40);
    EXPECT_EQ(rows.Time(3, 0), 990);
}

TEST(ChartData, StatsBetweenTwoTimesMatchAScanOfThePoints)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> value(-50, 50);
    TChartData d(1);
    std::vector<double> times, values;
    double t = 0;
    for (int i = 0; i < 70'000; ++i) {
        t += (i % 13 == 0) ? 0 : 0.001 * (1 + i % 3); // repeated times too
        const double v = i % 101 == 0 ? NAN : value(rng);
        times.push_back(t);
        values.push_back(v);
        d.Append(0, t, v);
    }
    std::uniform_real_distribution<double> when(-1, t + 1);
    for (int k = 0; k < 200; ++k) {
        double a = when(rng), b = when(rng);
        const int64_t end = k % 3 == 0 ? int64_t(times.size()) / 2 : int64_t(times.size());
        const TCurveStats s = d.Stats(0, a, b, end);
        if (a > b)
            std::swap(a, b);
        int64_t count = 0, finite = 0;
        double sum = 0;
        TMinMax mm = TMinMax::Empty();
        for (int64_t i = 0; i < end; ++i)
            if (times[std::size_t(i)] >= a && times[std::size_t(i)] <= b) {
                ++count;
                if (std::isfinite(values[std::size_t(i)])) {
                    ++finite;
                    sum += values[std::size_t(i)];
                    mm.Take(values[std::size_t(i)]);
                }
            }
        ASSERT_EQ(s.Count, count) << a << ".." << b;
        ASSERT_EQ(s.Finite, finite);
        if (finite == 0) {
            EXPECT_TRUE(std::isnan(s.Mean));
            continue;
        }
        EXPECT_EQ(s.Min, mm.Min);
        EXPECT_EQ(s.Max, mm.Max);
        EXPECT_NEAR(s.Mean, sum / double(finite), 1e-9);
    }
}

} // namespace
