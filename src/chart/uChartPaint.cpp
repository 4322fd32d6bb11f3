/*
 * Lays out and paints a chart: surround, grid, curves, frame, labels and legend, in that order, so
 * later parts cover earlier ones. LayoutChart picks the ticks and the plot rectangle; PaintChart
 * takes that layout and must get the same size, style and ranges for the labels to fit. Each curve
 * goes through TCurvePainter, which collects clipped lines and marks in the caller's scratch
 * vectors and draws them in one go. Curves with sorted times are reduced to one stroke per pixel
 * column, others are drawn point by point.
 */
#include "uChartPaint.h"

#include "uChartData.h"
#include "uQVColor.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
constexpr int TickLength = 4;
constexpr int LabelGap = 2;
constexpr int OuterMargin = 4;
// Zooming far in can map a point to an enormous or infinite coordinate, and infinity would turn
// into NaN in the clipping arithmetic.
constexpr double PixelLimit = 1e9; // mapped coordinates are kept within this

double Clamp(double v)
{
    return std::clamp(v, -PixelLimit, PixelLimit);
}

// Cuts the segment a-b to the rectangle r (Liang-Barsky); false when nothing of it is inside.
bool ClipSegment(QPointF &a, QPointF &b, const QRectF &r)
{
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    // The part still inside runs from t0 to t1 along the segment, 0 being a and 1 being b; each
    // edge can only narrow it. From x = -10 to 30 against edges 0 and 20, the left edge raises t0
    // to 10 / 40 = 0.25 and the right one lowers t1 to 30 / 40 = 0.75, giving 0 to 20.
    double t0 = 0, t1 = 1;
    auto edge = [&](double p, double q) {
        // The segment runs parallel to this edge, so it lies wholly on one side of it and q alone
        // decides.
        if (p == 0)
            return q >= 0;
        const double t = q / p;
        // A negative p means the segment enters across this edge, a positive one that it leaves.
        // Entering after t1 or leaving before t0 means nothing is left.
        if (p < 0) {
            if (t > t1)
                return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0)
                return false;
            t1 = std::min(t1, t);
        }
        return true;
    };
    if (!edge(-dx, a.x() - r.left()) || !edge(dx, r.right() - a.x()) ||
        !edge(-dy, a.y() - r.top()) || !edge(dy, r.bottom() - a.y()))
        return false;
    // Both ends are computed from the old a, which the next line overwrites.
    const QPointF start = a;
    a = start + QPointF(dx * t0, dy * t0);
    b = start + QPointF(dx * t1, dy * t1);
    return true;
}

// Collects the strokes and marks of one curve until Flush draws them. The vectors and the style
// are held by reference and must outlive the painter; reusing the vectors saves allocating them
// again for each curve.
class TCurvePainter
{
public:
    TCurvePainter(const QRect &plot, TRange x, TRange y, const TChartStyle &style,
                  TChartScratch &scratch)
        : m_plot(plot), m_x(x), m_y(y), m_style(style), m_lines(scratch.Lines),
          m_marks(scratch.Marks),
          m_clip(QRectF(plot).adjusted(-1, -1, 1, 1))
    {
    }

    double Y(double v) const { return Clamp(ValueToPixel(m_plot, m_y, v)); }
    QPointF Point(double t, double v) const { return {Clamp(TimeToPixel(m_plot, m_x, t)), Y(v)}; }

    void Line(QPointF a, QPointF b)
    {
        if (ClipSegment(a, b, m_clip))
            m_lines.emplace_back(a, b);
    }

    void Mark(QPointF pt)
    {
        // The centre decides, so a mark near the edge is drawn and cut by the painter's clip. Its
        // corner is rounded to whole pixels to give marks the same size everywhere.
        if (!m_plot.contains(pt.toPoint()))
            return;
        const double s = m_style.MarkSize;
        m_marks.emplace_back(std::round(pt.x() - s / 2), std::round(pt.y() - s / 2), s, s);
    }

    // Must run after each curve, since one colour applies to everything collected; the vectors are
    // left empty for the next curve. Marks are drawn after the lines and so lie on top of them.
    void Flush(QPainter &p, uint32_t colour)
    {
        const QColor c = ToQColor(colour);
        p.setPen(QPen(c, 0));
        p.setBrush(Qt::NoBrush);
        if (!m_lines.empty())
            p.drawLines(m_lines.data(), int(m_lines.size()));
        if (!m_marks.empty()) {
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawRects(m_marks.data(), int(m_marks.size()));
        }
        m_lines.clear();
        m_marks.clear();
    }

private:
    QRect m_plot;
    TRange m_x, m_y;
    const TChartStyle &m_style;
    std::vector<QLineF> &m_lines;
    std::vector<QRectF> &m_marks;
    // One pixel larger than the plot on each side, so that the ends of cut lines fall where the
    // painter's clip hides them.
    QRectF m_clip;
};

// Times ascending: one vertical stroke from minimum to maximum per pixel column, joined to the
// neighbouring columns through the first and last point of each column. Points from end on are
// not drawn.
void ReducedCurve(TCurvePainter &cp, const TChartData &data, int curve, const QRect &plot,
                  const std::vector<int64_t> &bounds, int64_t end, int markDistance)
{
    const int columns = int(bounds.size()) - 1;
    bool havePrev = false;
    QPointF prev;
    // False for a value that is not finite; callers then leave out the joining line, which shows
    // as a gap.
    auto pointAt = [&](int64_t i, QPointF &pt) {
        const double v = data.Value(curve, i);
        if (!std::isfinite(v))
            return false;
        pt = cp.Point(data.Time(curve, i), v);
        return true;
    };
    // The last point before the visible range, so that the curve enters from the left edge instead
    // of starting at its first visible point.
    if (bounds.front() > 0)
        havePrev = pointAt(bounds.front() - 1, prev);
    // Lets the first column with a point take a mark: column 0 is already markDistance away from
    // this.
    int lastMark = -markDistance;
    for (int col = 0; col < columns; ++col) {
        const int64_t a = bounds[std::size_t(col)];
        const int64_t b = bounds[std::size_t(col) + 1];
        // prev is kept, so the next point is joined across empty columns.
        if (a == b)
            continue;
        QPointF first, last;
        const bool firstOk = pointAt(a, first);
        if (firstOk && havePrev)
            cp.Line(prev, first);
        if (b - a > 1) {
            // The stroke makes a spike between the first and last point visible even when
            // thousands of points share the column. Values that are not finite are left out, so a
            // column without a finite value gets no stroke.
            const TMinMax mm = data.RangeMinMax(curve, a, b);
            if (mm.Valid()) {
                const double cx = plot.left() + col;
                cp.Line(QPointF(cx, cp.Y(mm.Min)), QPointF(cx, cp.Y(mm.Max)));
            }
            // Joins to the next column start from the last point; if that is not finite, the line
            // breaks here even though the column has a stroke.
            havePrev = pointAt(b - 1, last);
        } else {
            havePrev = firstOk;
            last = first;
        }
        if (havePrev) {
            prev = last;
            // At most one mark per column, on its last point. With a distance of 10 and points in
            // each column, marks fall in columns 0, 10, 20 and so on.
            if (col - lastMark >= markDistance) {
                cp.Mark(last);
                lastMark = col;
            }
        }
    }
    // Joins to the first point right of the visible range, so the curve runs out to the edge; end
    // still bounds which point may be used.
    QPointF next;
    if (havePrev && bounds.back() < end && pointAt(bounds.back(), next))
        cp.Line(prev, next);
}

// Times out of order: every point, joined in stored order.
void PlainCurve(TCurvePainter &cp, const TChartData &data, int curve, int64_t end)
{
    // No reduction is possible here: a column's points need not be contiguous. A value that is not
    // finite ends the line, and the next finite one starts a new one.
    bool havePrev = false;
    QPointF prev;
    for (int64_t i = 0; i < end; ++i) {
        const double v = data.Value(curve, i);
        if (!std::isfinite(v)) {
            havePrev = false;
            continue;
        }
        const QPointF pt = cp.Point(data.Time(curve, i), v);
        if (havePrev)
            cp.Line(prev, pt);
        cp.Mark(pt);
        prev = pt;
        havePrev = true;
    }
}

TAxisTicks Ticks(TRange r, int count, bool round)
{
    return round ? RoundTicks(r, count) : DividedTicks(r, count);
}

// Formats with the same decimals as the painting does, so the margin measured in LayoutChart fits
// the text drawn later.
int LabelWidth(const QFontMetrics &fm, const TAxisTicks &ticks, double v)
{
    return fm.horizontalAdvance(AxisLabel(v, ticks.Decimals));
}
} // namespace

TChartStyle::TChartStyle()
{
    LabelFont = QFont(QStringLiteral("Arial"));
    LabelFont.setStyleHint(QFont::SansSerif);
    LabelFont.setPointSize(10);
}

// The range's minimum falls on the first pixel column and its maximum on the last, hence width -
// 1. For a plot at 50, 101 wide, and a range of 0 to 10, time 2.5 maps to 50 + 0.25 * 100 = 75.
// The span must not be zero.
double TimeToPixel(const QRect &plot, TRange x, double t)
{
    return plot.left() + (t - x.Min) / x.Span() * (plot.width() - 1);
}

// Pixel rows count downwards, so the minimum lies on the bottom row and the maximum on the top
// one.
double ValueToPixel(const QRect &plot, TRange y, double v)
{
    return plot.top() + (plot.height() - 1) - (v - y.Min) / y.Span() * (plot.height() - 1);
}

// The inverse of TimeToPixel: pixel 75 of that example gives 25 * 10 / 100 = 2.5. The lower limit
// of 1 avoids dividing by zero on a plot one pixel wide.
double PixelToTime(const QRect &plot, TRange x, double px)
{
    const int w = std::max(1, plot.width() - 1);
    return x.Min + (px - plot.left()) * x.Span() / w;
}

double PixelToValue(const QRect &plot, TRange y, double py)
{
    const int h = std::max(1, plot.height() - 1);
    return y.Min + (plot.top() + h - py) * y.Span() / h;
}

TChartLayout LayoutChart(QSize size, const TChartStyle &style, TRange x, TRange y, bool roundX,
                         bool roundY)
{
    TChartLayout l;
    const QFontMetrics fm(style.LabelFont);
    const int th = fm.height();
    // Leaves room for the upper half of a label centred on the topmost row.
    const int top = std::max(OuterMargin, th / 2 + 2);
    const int bottom = TickLength + LabelGap + th + 2;
    const int plotH = std::max(0, size.height() - top - bottom);
    // The value ticks come first, because their widest label sets the left margin.
    l.TicksY = Ticks(y, style.TickCountY, roundY);
    int labelW = 0;
    for (double v : l.TicksY.Values)
        labelW = std::max(labelW, LabelWidth(fm, l.TicksY, v));
    // The same parts that PaintChart steps back over when it places a value label: with labels 30
    // wide the plot starts at 40 and the widest label at 40 - 4 - 2 - 30 = 4.
    const int left = OuterMargin + labelW + LabelGap + TickLength;
    l.TicksX = Ticks(x, style.TickCountX, roundX);
    const int lastW = l.TicksX.Values.empty() ? 0 : LabelWidth(fm, l.TicksX, l.TicksX.Values.back());
    // A time label is centred on its tick, so half of the last one may reach past the plot.
    const int right = std::max(2 * OuterMargin, lastW / 2 + OuterMargin);
    l.Plot = QRect(left, top, std::max(0, size.width() - left - right), plotH);
    return l;
}

void PaintChart(QPainter &p, QSize size, const TChartLayout &layout, const TChartStyle &style,
                const TChartData &data, TRange x, TRange y, TChartScratch &scratch,
                const std::vector<int64_t> *ends)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(QPoint(0, 0), size), ToQColor(style.SurroundColor));
    const QRect plot = layout.Plot;
    // Too small to draw in; only the surround is painted, and the saved painter state must still
    // be restored.
    if (plot.width() < 2 || plot.height() < 2) {
        p.restore();
        return;
    }
    p.fillRect(plot, ToQColor(style.PlotColor));

    // Grid
    p.setPen(QPen(ToQColor(style.GridColor), 0));
    for (double t : layout.TicksX.Values) {
        const int px = int(std::lround(TimeToPixel(plot, x, t)));
        p.drawLine(px, plot.top(), px, plot.bottom());
    }
    for (double v : layout.TicksY.Values) {
        const int py = int(std::lround(ValueToPixel(plot, y, v)));
        p.drawLine(plot.left(), py, plot.right(), py);
    }

    // Curves
    p.setClipRect(plot);
    TCurvePainter cp(plot, x, y, style, scratch);
    // Time per pixel. Widening the range by half of it on both sides centres each column on its
    // pixel: with 101 pixels for 0 to 10 s, dt is 0.1 and column 3 holds 0.25 up to 0.35, which
    // maps around left + 3.
    const double dt = x.Span() / std::max(1, plot.width() - 1);
    for (int c = 0; c < data.CurveCount(); ++c) {
        const bool shown = std::size_t(c) >= style.Curves.size() || style.Curves[std::size_t(c)].Visible;
        if (!shown)
            continue;
        // A caller's limit is clamped to the stored points, as the curve functions read up to end
        // without checking.
        const int64_t end = ends && std::size_t(c) < ends->size()
                                ? std::clamp<int64_t>((*ends)[std::size_t(c)], 0, data.Count(c))
                                : data.Count(c);
        if (data.TimesSorted(c)) {
            data.ColumnBounds(c, x.Min - dt / 2, x.Max + dt / 2, plot.width(), end, scratch.Bounds);
            ReducedCurve(cp, data, c, plot, scratch.Bounds, end, std::max(1, style.MarkDistance));
        } else {
            PlainCurve(cp, data, c, end);
        }
        const uint32_t colour = std::size_t(c) < style.Curves.size()
                                    ? style.Curves[std::size_t(c)].Color
                                    : TChartCurveStyle().Color;
        cp.Flush(p, colour);
    }
    // Tick marks and labels lie outside the plot.
    p.setClipping(false);

    // Frame, tick marks and labels
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::black, 0));
    p.drawRect(plot.adjusted(0, 0, -1, -1));
    p.setFont(style.LabelFont);
    const QFontMetrics fm(style.LabelFont);
    const QRect all(QPoint(0, 0), size);
    QRect lastBox;
    for (double t : layout.TicksX.Values) {
        const int px = int(std::lround(TimeToPixel(plot, x, t)));
        p.drawLine(px, plot.bottom() + 1, px, plot.bottom() + TickLength);
        const QString text = AxisLabel(t, layout.TicksX.Decimals);
        const int w = fm.horizontalAdvance(text);
        QRect box(px - w / 2, plot.bottom() + TickLength + LabelGap, w, fm.height());
        // A label is moved inside the chart rather than cut, and left out where it would
        // cover its neighbour.
        box.moveLeft(std::clamp(box.left(), 0, std::max(0, all.right() + 1 - w)));
        // Only the text is skipped, the tick mark is already drawn. lastBox stays at the last
        // label actually drawn: if that covers pixels 100 to 129, the next must start at 133 or
        // later.
        if (!lastBox.isNull() && box.left() < lastBox.right() + 4)
            continue;
        p.drawText(box, Qt::AlignCenter, text);
        lastBox = box;
    }
    // Otherwise the last time label would be taken for the neighbour of the first value label.
    lastBox = QRect();
    for (double v : layout.TicksY.Values) {
        const int py = int(std::lround(ValueToPixel(plot, y, v)));
        p.drawLine(plot.left() - TickLength, py, plot.left() - 1, py);
        const QString text = AxisLabel(v, layout.TicksY.Decimals);
        const int w = fm.horizontalAdvance(text);
        QRect box(plot.left() - TickLength - LabelGap - w, py - fm.height() / 2, w, fm.height());
        box.moveTop(std::clamp(box.top(), 0, std::max(0, all.bottom() + 1 - fm.height())));
        // Values ascend, so each label lies above the one before and must end above its top row.
        if (!lastBox.isNull() && box.bottom() > lastBox.top() - 1)
            continue;
        p.drawText(box, Qt::AlignRight | Qt::AlignVCenter, text);
        lastBox = box;
    }
    if (style.Legend)
        PaintLegend(p, plot, style);
    p.restore();
}

void PaintLegend(QPainter &p, const QRect &plot, const TChartStyle &style)
{
    QFont font = style.LabelFont;
    // A font sized in pixels reports a point size of -1 and so gets the minimum of 6.
    font.setPointSizeF(std::max(6.0, font.pointSizeF() * 0.8));
    const QFontMetrics fm(font);
    constexpr int Pad = 3;
    constexpr int Swatch = 12;
    std::vector<const TChartCurveStyle *> shown;
    int w = 0;
    for (const TChartCurveStyle &c : style.Curves)
        if (c.Visible) {
            shown.push_back(&c);
            w = std::max(w, fm.horizontalAdvance(c.Name));
        }
    if (shown.empty())
        return;
    // Never wider than half the plot: a long formula is cut with an ellipsis.
    const int textW = std::min(w, std::max(0, plot.width() / 2 - Swatch - 3 * Pad));
    // Padding stands left of the swatch, between swatch and text, and right of the text. In a plot
    // 200 wide the text gets at most 100 - 12 - 9 = 79, which makes the box 100.
    const QRect box(plot.left() + Pad, plot.top() + Pad, Swatch + textW + 3 * Pad,
                    int(shown.size()) * fm.height() + 2 * Pad);
    // A legend that does not fit is left out whole rather than cut.
    if (box.width() > plot.width() - Pad || box.height() > plot.height() - Pad)
        return;
    p.save();
    p.setFont(font);
    p.setPen(QColor(160, 160, 160));
    p.setBrush(QColor(255, 255, 255, 220));
    p.drawRect(box.adjusted(0, 0, -1, -1));
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const int top = box.top() + Pad + int(i) * fm.height();
        const int mid = top + fm.height() / 2;
        p.setPen(QPen(ToQColor(shown[i]->Color), 2));
        p.drawLine(box.left() + Pad, mid, box.left() + Pad + Swatch, mid);
        p.setPen(Qt::black);
        p.drawText(QRect(box.left() + 2 * Pad + Swatch, top, textW, fm.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(shown[i]->Name, Qt::ElideRight, textW));
    }
    p.restore();
}
