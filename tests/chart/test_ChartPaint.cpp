// What the chart draws: curves through the per-column reduction, marks, gaps, axes and labels.
#include "ControlEvents.h"
#include "uChartData.h"
#include "uChartPaint.h"
#include "uQVConvert.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Paints charts into off-screen images and checks single pixels or counts of one colour. Points go
// into a TChartData, Draw lays out and paints them, and the tests use TimeToPixel and ValueToPixel
// on the returned plot rectangle to find where a point should appear. That only works if the
// ranges given to Draw and to the conversions are the same. Colours are compared exactly, and this
// constant must equal the default curve colour, because Draw fills in default curve styles.
constexpr uint32_t Curve = 0x001C46F0;

// The layout travels with the image because the tests need the plot rectangle that was really used
// to turn times and values into pixels.
struct Drawn
{
    QImage Image;
    TChartLayout Layout;
};

Drawn Draw(const TChartData &d, TRange x, TRange y, QSize size = QSize(300, 200),
           TChartStyle style = TChartStyle())
{
    // Gives each curve a style entry: entries set by the test are kept and missing ones get
    // defaults. The style is a copy, so the caller's stays unchanged.
    style.Curves.resize(std::size_t(d.CurveCount()));
    // The new image has undefined pixels, so the colour checks rely on PaintChart covering the
    // whole of it.
    Drawn r{QImage(size, QImage::Format_RGB32), LayoutChart(size, style, x, y)};
    QPainter p(&r.Image);
    TChartScratch scratch;
    PaintChart(p, size, r.Layout, style, d, x, y, scratch);
    return r;
}

// Both ends are included. Callers pass a row above and below the expected one to allow for
// rounding, and a top below the bottom finds nothing.
bool ColumnHasColour(const QImage &img, int x, int top, int bottom, uint32_t colour)
{
    for (int y = top; y <= bottom; ++y)
        if (ctlevents::PixelAt(img, x, y) == colour)
            return true;
    return false;
}

// QRect's right and bottom are the last pixels inside it, hence the <=. An empty rectangle counts
// 0.
int CountColour(const QImage &img, const QRect &r, uint32_t colour)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += ctlevents::PixelAt(img, x, y) == colour;
    return n;
}

TEST(ChartPaint, ASingleSpikeAmongAMillionPointsStaysVisible)
{
    // Plain thinning would drop it; the min/max reduction must not.
    TChartData d(1);
    // With fewer than 300 columns for a million points, each column stands for more than 3000 of
    // them, and the spike is a single one at 6.12345 s.
    const int64_t n = 1'000'000;
    const int64_t spike = 612'345;
    for (int64_t i = 0; i < n; ++i) {
        const double v = i == spike ? 9.0 : 1.0;
        d.AppendRow(i * 1e-5, &v); // 0 .. 10 s
    }
    const Drawn r = Draw(d, {0, 10}, {0, 10});
    const QRect plot = r.Layout.Plot;
    const int sx = int(std::lround(TimeToPixel(plot, {0, 10}, spike * 1e-5)));
    const int top = int(std::lround(ValueToPixel(plot, {0, 10}, 9.0)));
    EXPECT_EQ(ctlevents::PixelAt(r.Image, sx, top), Curve);
    // Three rows above the tip must be bare, so the spike may not overshoot its value.
    EXPECT_EQ(ctlevents::PixelAt(r.Image, sx, top - 3), 0x00FFFFFFu); // white plot above it
    // Elsewhere the curve lies on 1.0 only.
    const int low = int(std::lround(ValueToPixel(plot, {0, 10}, 1.0)));
    // Twenty columns to the left there are only points at 1.0, so a spike smeared over its
    // neighbours would show up here.
    EXPECT_FALSE(ColumnHasColour(r.Image, sx - 20, plot.top() + 1, low - 2, Curve));
    EXPECT_TRUE(ColumnHasColour(r.Image, sx - 20, low - 1, low + 1, Curve));
}

TEST(ChartPaint, EveryColumnCoversTheExtremesOfItsPoints)
{
    TChartData d(1);
    for (int i = 0; i < 200'000; ++i) {
        const double v = 5 + 4 * std::sin(i * 0.001) * std::cos(i * 0.00037);
        d.AppendRow(i * 1e-4, &v); // 0 .. 20 s
    }
    const TRange x{0, 20}, y{0, 10};
    const Drawn r = Draw(d, x, y);
    const QRect plot = r.Layout.Plot;
    std::vector<int64_t> b;
    // The first and last pixel columns stand for the ends of the range, so there are width - 1
    // steps between them and each column reaches half a step to either side. With 201 columns dt
    // is 0.1 and the first column holds -0.05 to 0.05. The bounds below must be cut the same way
    // as the painted columns, or the extremes would belong to other points.
    const double dt = x.Span() / (plot.width() - 1);
    d.ColumnBounds(0, x.Min - dt / 2, x.Max + dt / 2, plot.width(), d.Count(0), b);
    // Leaves out the two edge columns and samples every seventh of the rest.
    for (int c = 1; c + 1 < plot.width(); c += 7) {
        const TMinMax mm = d.RangeMinMax(0, b[std::size_t(c)], b[std::size_t(c) + 1]);
        ASSERT_TRUE(mm.Valid());
        const int px = plot.left() + c;
        for (double v : {mm.Min, mm.Max}) {
            const int py = int(std::lround(ValueToPixel(plot, y, v)));
            EXPECT_TRUE(ColumnHasColour(r.Image, px, py - 1, py + 1, Curve)) << c;
        }
    }
}

TEST(ChartPaint, SparsePointsAreJoinedAndEachGetsAMark)
{
    TChartData d(1);
    for (int i = 0; i <= 4; ++i) {
        const double v = i % 2 ? 8.0 : 2.0;
        d.AppendRow(i * 5.0, &v); // 0, 5, 10, 15, 20
    }
    const TRange x{0, 20}, y{0, 10};
    const Drawn r = Draw(d, x, y);
    const QRect plot = r.Layout.Plot;
    // Only the inner points are checked, as the first and last lie on the edges of the plot.
    for (int i = 1; i <= 3; ++i) {
        const int px = int(std::lround(TimeToPixel(plot, x, i * 5.0)));
        const int py = int(std::lround(ValueToPixel(plot, y, i % 2 ? 8.0 : 2.0)));
        // The 2 x 2 mark: the pixel and its neighbours left and above carry the colour.
        EXPECT_EQ(ctlevents::PixelAt(r.Image, px - 1, py - 1), Curve) << i;
        EXPECT_EQ(ctlevents::PixelAt(r.Image, px - 1, py), Curve) << i;
    }
    // Half-way between two points the joining line passes through the middle value.
    const int mx = int(std::lround(TimeToPixel(plot, x, 2.5)));
    // At 2.5 s the line is half-way from 2 at 0 s to 8 at 5 s, so it passes through 5.
    const int my = int(std::lround(ValueToPixel(plot, y, 5.0)));
    EXPECT_TRUE(ColumnHasColour(r.Image, mx, my - 2, my + 2, Curve));
}

TEST(ChartPaint, DenseMarksKeepTheirDistance)
{
    TChartStyle style;
    const TRange x{0, 20}, y{0, 10};
    // The value used below depends on the plot height, so the layout is needed before there are
    // any points. Draw must arrive at the same plot from the same size, style and ranges.
    const QRect plot = LayoutChart(QSize(300, 200), style, x, y).Plot;
    // A value that falls on a whole pixel row, so that the line is exactly one row high.
    const int h = plot.height() - 1;
    // The integer half of h makes the value land on a whole row: with h = 165 it is 10 * 82 / 165,
    // exactly 82 rows above the bottom.
    const double v = 10.0 * (h / 2) / h;
    TChartData d(1);
    for (int i = 0; i < 20000; ++i)
        d.AppendRow(i * 0.001, &v);
    const Drawn r = Draw(d, x, y, QSize(300, 200), style);
    const int py = int(std::lround(ValueToPixel(plot, y, v)));
    ASSERT_EQ(CountColour(r.Image, QRect(plot.left() + 1, py, plot.width() - 2, 1), Curve),
              plot.width() - 2);
    // The 2 x 2 marks add the row above the line, one mark per 4 columns.
    const int marked = CountColour(r.Image, QRect(plot.left(), py - 1, plot.width(), 1), Curve);
    // A mark two pixels wide in every four columns fills half the row: about 130 pixels for a plot
    // 260 wide.
    EXPECT_NEAR(marked, 2 * plot.width() / 4, 4);
    EXPECT_EQ(CountColour(r.Image, QRect(plot.left(), py - 2, plot.width(), 1), Curve), 0);
}

TEST(ChartPaint, ValuesThatAreNotNumbersLeaveAGap)
{
    TChartData d(1);
    for (int i = 0; i <= 200; ++i) {
        // The gap runs from 9 to 11 s. Joining the last value before it to the first one after it
        // would paint the middle, which is checked below.
        const double v = (i >= 90 && i <= 110) ? NAN : 5.0;
        d.AppendRow(i * 0.1, &v);
    }
    const TRange x{0, 20}, y{0, 10};
    const Drawn r = Draw(d, x, y);
    const QRect plot = r.Layout.Plot;
    const int py = int(std::lround(ValueToPixel(plot, y, 5.0)));
    const int gap = int(std::lround(TimeToPixel(plot, x, 10.0)));
    EXPECT_FALSE(ColumnHasColour(r.Image, gap, py - 1, py + 1, Curve));
    // The plot is narrower than 300 columns, so 40 columns are more than 2.6 s and this spot lies
    // well before the gap.
    EXPECT_TRUE(ColumnHasColour(r.Image, gap - 40, py - 1, py + 1, Curve));
}

TEST(ChartPaint, AHiddenCurveIsNotDrawnAndEachCurveHasItsColour)
{
    TChartData d(2);
    for (int i = 0; i <= 200; ++i) {
        const double v[2] = {2.0, 8.0};
        d.AppendRow(i * 0.1, v);
    }
    TChartStyle style;
    style.Curves.resize(2);
    style.Curves[1].Color = 0x00926221;
    // Curve 0 keeps the default colour, so both colours have to be found in the same plot.
    Drawn r = Draw(d, {0, 20}, {0, 10}, QSize(300, 200), style);
    EXPECT_GT(CountColour(r.Image, r.Layout.Plot, 0x00926221), 100);
    EXPECT_GT(CountColour(r.Image, r.Layout.Plot, Curve), 100);
    style.Curves[1].Visible = false;
    r = Draw(d, {0, 20}, {0, 10}, QSize(300, 200), style);
    EXPECT_EQ(CountColour(r.Image, r.Layout.Plot, 0x00926221), 0);
}

TEST(ChartPaint, LinesLeavingTheViewAreCutAtItsEdge)
{
    // One point left of the view and one right of it, far off in value: the line crosses the
    // plot and nothing is drawn outside it.
    TChartData d(1);
    // On an axis of 0 to 10 these values lie 1e11 plot heights away, far beyond what an int pixel
    // coordinate can hold, so the line has to be cut before it is converted to pixels.
    const double a = -1e12, b = 1e12;
    d.AppendRow(-100, &a);
    d.AppendRow(100, &b);
    const TRange x{0, 20}, y{0, 10};
    const Drawn r = Draw(d, x, y);
    const QRect plot = r.Layout.Plot;
    // The strips above and below the plot are searched over the full image width.
    EXPECT_EQ(CountColour(r.Image, QRect(0, 0, 300, plot.top()), Curve), 0);
    EXPECT_EQ(CountColour(r.Image, QRect(0, plot.bottom() + 1, 300, 200 - plot.bottom() - 1),
                          Curve),
              0);
}

TEST(ChartPaint, PointsOutOfTimeOrderAreStillDrawn)
{
    TChartData d(1);
    for (double t : {10.0, 2.0, 18.0}) {
        const double v = 5;
        d.AppendRow(t, &v);
    }
    // Makes sure the data really takes the unsorted case before the drawing is judged.
    ASSERT_FALSE(d.TimesSorted(0));
    const Drawn r = Draw(d, {0, 20}, {0, 10});
    // Three 2 x 2 marks alone would be 12 pixels at most, so more than 100 shows that the points
    // are joined by lines too.
    EXPECT_GT(CountColour(r.Image, r.Layout.Plot, Curve), 100);
}

TEST(ChartPaint, GridAndSurroundInTheirColours)
{
    TChartData d(1);
    TChartStyle style;
    style.SurroundColor = 0x00123456;
    style.PlotColor = 0x00EEDDCC;
    const Drawn r = Draw(d, {0, 20}, {0, 10}, QSize(300, 200), style);
    const QRect plot = r.Layout.Plot;
    EXPECT_EQ(ctlevents::PixelAt(r.Image, 1, 1), 0x00123456u);
    // 8 is one of the vertical grid lines at 0, 4, 8 and so on. The middle row stands for 5,
    // between the horizontal lines at 4 and 6, and with no points stored no curve can cover the
    // pixels checked.
    const int gx = int(std::lround(TimeToPixel(plot, {0, 20}, 8.0)));
    EXPECT_EQ(ctlevents::PixelAt(r.Image, gx, plot.center().y() + 3), 0x00808080u);
    EXPECT_EQ(ctlevents::PixelAt(r.Image, gx + 3, plot.center().y() + 3), 0x00EEDDCCu);
    EXPECT_EQ(r.Layout.TicksX.Values, (std::vector<double>{0, 4, 8, 12, 16, 20}));
    EXPECT_EQ(r.Layout.TicksY.Values, (std::vector<double>{0, 2, 4, 6, 8, 10}));
}

TEST(ChartPaint, TheLabelColumnMakesRoomForTheWidestNumber)
{
    SetDecimalSeparator(u',');
    TChartStyle style;
    const QFontMetrics fm(style.LabelFont);
    // Short labels, long ones with a sign, and small fractions with many decimals: the left margin
    // has to follow the text and not a fixed width.
    for (TRange y : {TRange{0, 10}, TRange{-123456789, 987654321}, TRange{0.000125, 0.000250}}) {
        const TChartLayout l = LayoutChart(QSize(300, 200), style, {0, 20}, y);
        int widest = 0;
        for (double v : l.TicksY.Values)
            widest = std::max(widest, fm.horizontalAdvance(AxisLabel(v, l.TicksY.Decimals)));
        EXPECT_GE(l.Plot.left(), widest + 4) << y.Max;
        // Even the widest labels must leave a usable plot in a chart 300 pixels wide.
        EXPECT_GT(l.Plot.width(), 100);
    }
}

// Too small for a plot in width, in height or both: the chart is its surround colour and
// nothing else (no plot, frame, grid, label or curve).
TEST(ChartPaint, ATinyChartDrawsWithoutAPlot)
{
    TChartData d(1);
    // There is real data inside the view, so a curve would show if the painter tried to draw one.
    for (int i = 0; i <= 20; ++i) {
        const double v = i % 10;
        d.AppendRow(i, &v);
    }
    TChartStyle style;
    style.SurroundColor = 0x00123456;
    for (const QSize size : {QSize(10, 8), QSize(300, 12), QSize(16, 200), QSize(1, 1)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::magenta); // whatever is left unpainted shows
        const TChartLayout layout = LayoutChart(size, style, {0, 20}, {0, 10});
        // A plot less than two pixels wide or high is how the layout says that there is no room
        // for one.
        EXPECT_TRUE(layout.Plot.width() < 2 || layout.Plot.height() < 2);
        style.Curves.resize(1);
        QPainter p(&image);
        TChartScratch scratch;
        // Painted directly and not through Draw, which offers no way to fill the image beforehand.
        PaintChart(p, size, layout, style, d, {0, 20}, {0, 10}, scratch);
        // Ends the painting before the pixels are read.
        p.end();
        // The count must equal the full area, 3600 pixels for 300 x 12, so a single pixel left
        // magenta or given another colour fails.
        EXPECT_EQ(CountColour(image, image.rect(), style.SurroundColor),
                  size.width() * size.height());
    }
}

} // namespace
