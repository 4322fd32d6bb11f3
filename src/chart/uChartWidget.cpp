/*
 * Shows curves in a widget: the chart itself is rendered into a cached image, and notes, markers,
 * crosshair and messages are painted over it. Changes to data, view or style go through
 * Invalidate, and the next paint or query that needs the layout runs Render. Render also sets
 * m_layout and m_shownY, which the mouse handlers and overlays use to convert between pixels and
 * chart values. Mouse input runs through the states of m_drag, from press over move to release,
 * and ends in a changed view or the context menu.
 */
#include "uChartWidget.h"

#include "uChartExport.h"
#include "uChartOverlay.h"
#include "uQVColor.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QFileDialog>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QTextEdit>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {
constexpr int DragThreshold = 4;   // pixels before a press counts as a drag
constexpr double WheelStep = 0.8;  // time range per wheel notch towards the pointer
constexpr int NoticeMs = 5000;
const QColor PausedColour(0, 0, 160);
const QColor DroppedColour(160, 0, 0);

std::optional<QString> PlatformSaveFile(const QString &title, const QString &dir,
                                        const QString &filter)
{
    const QString name = QFileDialog::getSaveFileName(nullptr, title, dir, filter);
    // Cancelling the dialog gives an empty name; nullopt tells the callers to save nothing.
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

// A widget the user types into keeps the keyboard when the pointer passes over the chart.
bool TakesTyping(const QWidget *w)
{
    // qobject_cast of a null pointer gives null, so having no focus widget counts as not typing.
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
           qobject_cast<const QTextEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w);
}

// A value range around the data's extremes, with a little room above and below.
TRange AroundData(TMinMax mm)
{
    const double span = mm.Max - mm.Min;
    // A flat curve has no span to take a margin from, so the pad comes from its level: a constant
    // 50 gives 45..55, and a constant 0 gives -1..1.
    if (span < MinimumSpan(mm.Max)) {
        const double pad = std::max(std::abs(mm.Max) * 0.1, 1.0);
        return {mm.Min - pad, mm.Max + pad};
    }
    // Five percent on each side: extremes of 2 and 4 give 1.9..4.1.
    return {mm.Min - span * 0.05, mm.Max + span * 0.05};
}
} // namespace

TChartWidget::TChartWidget(int curves, QWidget *parent) : QWidget(parent), m_data(curves)
{
    // Sized by the count m_data reports, not by the constructor argument, so that styles, frozen
    // ends and data share the same curve indices.
    m_style.Curves.resize(std::size_t(m_data.CurveCount()));
    for (int c = 0; c < m_data.CurveCount(); ++c)
        m_style.Curves[std::size_t(c)].Name = QStringLiteral("Kurve %1").arg(c + 1);
    m_frozenEnds.assign(std::size_t(m_data.CurveCount()), 0);
    // Without tracking, move events arrive only while a button is held, and the crosshair would
    // not follow the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    // Qt then skips clearing the background before a paint; paintEvent covers the widget with the
    // cached image instead.
    setAttribute(Qt::WA_OpaquePaintEvent);
    PickSaveFile = PlatformSaveFile;
    m_noticeTimer.setSingleShot(true);
    connect(&m_noticeTimer, &QTimer::timeout, this, [this] {
        m_notice.clear();
        update();
    });
}

void TChartWidget::Invalidate()
{
    // Both flags are set even inside an update block; only the repaint waits for EndUpdate. They
    // are separate because Render clears the first and Measurement the second. update() merely
    // schedules a paint, so many appended points can share one rendering.
    m_dirty = true;
    m_measureDirty = true;
    if (m_updateDepth == 0)
        update();
}

void TChartWidget::EndUpdate()
{
    // Blocks may nest: only the outermost end repaints, and only if something changed. A call
    // without an open block leaves the depth at zero.
    if (m_updateDepth > 0 && --m_updateDepth == 0 && m_dirty)
        update();
}

void TChartWidget::Append(int curve, double time, double value)
{
    m_data.Append(curve, time, value);
    Invalidate();
}

void TChartWidget::AppendRow(double time, const double *values)
{
    m_data.AppendRow(time, values);
    Invalidate();
}

void TChartWidget::Clear()
{
    m_data.Clear();
    // While paused, a frozen end of zero makes Ends report no points, so data arriving after the
    // clear stays hidden until the chart resumes.
    std::fill(m_frozenEnds.begin(), m_frozenEnds.end(), 0);
    m_markers.Clear();
    Invalidate();
}

void TChartWidget::SetCapacity(int64_t points)
{
    m_data.SetCapacity(points);
    Invalidate();
}

void TChartWidget::SetAxisRange(TRange x, TRange y, bool unzoom)
{
    m_view.SetExtent(x, y);
    if (unzoom)
        m_view.Unzoom();
    Invalidate();
}

bool TChartWidget::ZoomTo(TRange x, TRange y)
{
    // A refused range leaves the view, the cache and the listeners untouched.
    if (!m_view.ZoomTo(x, y))
        return false;
    Invalidate();
    emit ViewChanged();
    return true;
}

bool TChartWidget::ZoomTime(double anchor, double factor, double anchorTolerance)
{
    if (!m_view.ZoomTime(anchor, factor, anchorTolerance))
        return false;
    Invalidate();
    emit ViewChanged();
    return true;
}

bool TChartWidget::Pan(double dx, double dy)
{
    if (!m_view.Pan(dx, dy))
        return false;
    Invalidate();
    emit ViewChanged();
    return true;
}

void TChartWidget::Unzoom()
{
    // Returning early keeps ViewChanged from being emitted when there is no zoom to leave.
    if (!m_view.Zoomed())
        return;
    m_view.Unzoom();
    Invalidate();
    emit ViewChanged();
}

void TChartWidget::SetPaused(bool paused)
{
    // Pausing again must not move the frozen ends to newer data.
    if (paused == m_paused)
        return;
    m_paused = paused;
    if (paused) {
        // Data keeps arriving during a pause; these marks record where each curve ended when it
        // began.
        for (int c = 0; c < CurveCount(); ++c)
            m_frozenEnds[std::size_t(c)] = m_data.End(c);
    } else {
        m_view.Unzoom(); // back to what arrives
    }
    Invalidate();
    emit ViewChanged();
}

void TChartWidget::SetAutoScale(bool on)
{
    if (on == m_autoScale)
        return;
    m_autoScale = on;
    Invalidate();
}

void TChartWidget::PlaceMarker(double time)
{
    if (!std::isfinite(time))
        return;
    m_markers.Place(time);
    // Markers are drawn over the cached image, so a new one needs a fresh measurement and a
    // repaint but no rendering.
    m_measureDirty = true;
    update();
}

void TChartWidget::ClearMarkers()
{
    m_markers.Clear();
    m_measurement.reset();
    update();
}

const std::vector<int64_t> *TChartWidget::Ends()
{
    // Null stands for no limit. Otherwise the result points to m_ends, which the next call fills
    // again, so it should not be kept.
    if (!m_paused)
        return nullptr;
    m_ends.resize(m_frozenEnds.size());
    // Turns a frozen end into a count from the oldest point still held. An end of 1000 with Begin
    // at 300 leaves 700 points; once Begin has passed 1000 the count stays at 0.
    for (int c = 0; c < CurveCount(); ++c)
        m_ends[std::size_t(c)] = std::max<int64_t>(0, m_frozenEnds[std::size_t(c)] - m_data.Begin(c));
    return &m_ends;
}

std::optional<TMeasurement> TChartWidget::Measurement()
{
    if (!m_markers.Both())
        return std::nullopt;
    // The measurement is computed on demand and kept, so repaints caused by pointer movement reuse
    // it until data, style or markers change.
    if (m_measureDirty || !m_measurement) {
        m_measurement = Measure(m_data, m_style, *m_markers.First(), *m_markers.Second(), Ends());
        m_measureDirty = false;
    }
    return m_measurement;
}

void TChartWidget::SetSurroundColor(uint32_t c)
{
    m_style.SurroundColor = c;
    Invalidate();
}

void TChartWidget::SetPlotColor(uint32_t c)
{
    m_style.PlotColor = c;
    Invalidate();
}

void TChartWidget::SetCurveColor(int curve, uint32_t c)
{
    if (curve < 0 || curve >= CurveCount())
        return;
    m_style.Curves[std::size_t(curve)].Color = c;
    Invalidate();
}

void TChartWidget::SetCurveVisible(int curve, bool visible)
{
    if (curve < 0 || curve >= CurveCount())
        return;
    m_style.Curves[std::size_t(curve)].Visible = visible;
    Invalidate();
}

void TChartWidget::SetCurveName(int curve, const QString &name)
{
    // Setting the same name again costs no rendering.
    if (curve < 0 || curve >= CurveCount() || m_style.Curves[std::size_t(curve)].Name == name)
        return;
    m_style.Curves[std::size_t(curve)].Name = name;
    Invalidate(); // the legend shows it
}

void TChartWidget::SetTickCounts(int x, int y)
{
    m_style.TickCountX = x;
    m_style.TickCountY = y;
    Invalidate();
}

void TChartWidget::SetLegendVisible(bool visible)
{
    if (m_style.Legend == visible)
        return;
    m_style.Legend = visible;
    Invalidate();
}

TRange TChartWidget::DataRangeY()
{
    // The value range covers only points inside the visible time range, on visible curves and,
    // while paused, before the frozen ends.
    const TRange vx = m_view.ViewX();
    const std::vector<int64_t> *ends = Ends();
    TMinMax mm = TMinMax::Empty();
    for (int c = 0; c < CurveCount(); ++c) {
        if (!m_style.Curves[std::size_t(c)].Visible)
            continue;
        const int64_t end = ends ? (*ends)[std::size_t(c)] : m_data.Count(c);
        // Sorted times allow the visible part to be found as one index range. Otherwise the points
        // in view may lie anywhere in the curve, and Stats selects them by time.
        if (m_data.TimesSorted(c)) {
            mm.Take(m_data.RangeMinMax(c, m_data.LowerBound(c, vx.Min, end),
                                       m_data.UpperBound(c, vx.Max, end)));
        } else {
            const TCurveStats s = m_data.Stats(c, vx.Min, vx.Max, end);
            // Without a finite value there are no extremes to merge into mm.
            if (s.Finite > 0)
                mm.Take(TMinMax{s.Min, s.Max});
        }
    }
    // With nothing to scale to, the range of the view stays in use; it is also the fallback for a
    // range SaneRange rejects.
    return mm.Valid() ? SaneRange(AroundData(mm), m_view.ViewY()) : m_view.ViewY();
}

TRange TChartWidget::ShownY()
{
    // m_shownY is computed by Render, so a pending change has to be rendered before it is read.
    if (m_dirty)
        Render();
    return m_shownY;
}

void TChartWidget::Render()
{
    const qreal dpr = devicePixelRatioF();
    // The cache is held in device pixels: a 400 by 300 widget at ratio 1.5 needs 600 by 450.
    const QSize pixels = size() * dpr;
    if (m_cache.size() != pixels)
        m_cache = QImage(pixels, QImage::Format_RGB32);
    // A newly created QImage has ratio 1. With the screen's ratio set, the painter below works in
    // widget coordinates, the same ones the layout and the mouse positions use.
    m_cache.setDevicePixelRatio(dpr);
    // Must precede LayoutChart, which places the value ticks by this range.
    m_shownY = m_autoScale ? DataRangeY() : m_view.ViewY();
    m_layout = LayoutChart(size(), m_style, m_view.ViewX(), m_shownY, m_view.Zoomed(),
                           m_view.Zoomed() || m_autoScale);
    // A widget without area has a null image, which cannot be painted on. The layout is still
    // brought up to date for the callers that read it.
    if (!m_cache.isNull()) {
        QPainter p(&m_cache);
        PaintChart(p, size(), m_layout, m_style, m_data, m_view.ViewX(), m_shownY, m_scratch,
                   Ends());
    }
    m_dirty = false;
}

QRect TChartWidget::PlotRect()
{
    if (m_dirty)
        Render();
    return m_layout.Plot;
}

QImage TChartWidget::Picture()
{
    // The picture holds the chart alone; crosshair, markers, notes and messages never enter the
    // cache.
    if (m_dirty)
        Render();
    return m_cache;
}

void TChartWidget::paintEvent(QPaintEvent *)
{
    if (m_dirty)
        Render();
    QPainter p(this);
    p.drawImage(0, 0, m_cache);
    // Everything from here on is redrawn at each paint, so moving the pointer does not render the
    // curves again.
    PaintNotes(p);
    PaintMeasurement(p);
    if (m_drag == TDrag::Zoom) {
        p.setPen(QPen(Qt::black, 0, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        // The drag may run in any direction; normalizing gives a rectangle with positive sides.
        p.drawRect(QRect(m_dragStart, m_dragNow).normalized());
    }
    // The crosshair would disturb a zoom rectangle or a pan, so it is left out until the button is
    // released.
    if (m_hover && m_drag == TDrag::None)
        PaintCrosshair(p);
    if (!m_notice.isEmpty()) {
        p.setFont(m_style.LabelFont);
        const QRect box = m_layout.Plot.adjusted(4, 4, -4, -4);
        p.setPen(Qt::red);
        p.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_notice);
    }
}

QString TChartWidget::DroppedText() const
{
    if (m_data.Dropped() == 0)
        return QString();
    return QStringLiteral("%1 ältere Punkte verworfen: das Diagramm behält höchstens %2 Punkte. "
                          "Die ganze Aufzeichnung behält ein Dateirekorder.")
        .arg(m_data.Dropped())
        .arg(m_data.Capacity());
}

void TChartWidget::PaintNotes(QPainter &p)
{
    QStringList notes;
    std::vector<QColor> colours;
    if (m_paused) {
        notes << QStringLiteral("Angehalten");
        colours.push_back(PausedColour);
    }
    if (m_data.Dropped() > 0) {
        notes << QStringLiteral("ältere Punkte verworfen");
        colours.push_back(DroppedColour);
    }
    QFont font = m_style.LabelFont;
    // Notes use 80 percent of the label size but at least 6 points: 10 gives 8, while 7 would give
    // 5.6 and is raised to 6.
    font.setPointSizeF(std::max(6.0, font.pointSizeF() * 0.8));
    // The leading colons select the free function; without them the name would find this member.
    const std::vector<QRect> boxes = ::PaintNotes(p, font, m_layout.Plot, notes, colours);
    // The note about dropped points is added last, so its box is the last one. Its place is kept
    // for the tooltip in event(); an empty rectangle means there is none.
    m_droppedBox = m_data.Dropped() > 0 && !boxes.empty() ? boxes.back() : QRect();
}

void TChartWidget::PaintMeasurement(QPainter &p)
{
    if (m_markers.Empty())
        return;
    const QRect plot = m_layout.Plot;
    QFont font = m_style.LabelFont;
    font.setPointSizeF(std::max(6.0, font.pointSizeF() * 0.8));
    PaintMarkerLines(p, font, plot, m_view.ViewX(), m_markers.First(), m_markers.Second());
    QStringList lines;
    // The first colour belongs to the heading line, followed by one for each measured curve.
    std::vector<QColor> colours{QColor(30, 30, 160)};
    if (const std::optional<TMeasurement> m = Measurement()) {
        lines = MeasurementLines(*m, m_style);
        for (const TCurveMeasure &c : m->Curves)
            colours.push_back(ToQColor(m_style.Curves[std::size_t(c.Curve)].Color));
    } else {
        // Markers exist but not both, so only the time of the first can be shown.
        lines << QStringLiteral("Marke 1: %1 s").arg(MeasureNumber(*m_markers.First()));
    }
    // Along the bottom of the plot, clear of the legend and the notes at the top.
    const QFontMetrics fm(font);
    // Eight pixels are added to the text height: three lines of 15 pixels make 53, and the box
    // ends just above the bottom of the plot.
    const int h = int(lines.size()) * fm.height() + 8;
    PaintTextBox(p, font, lines, colours, QPoint(plot.left() + 2, plot.bottom() - 1 - h), plot);
}

std::optional<int64_t> TChartWidget::HoverSample(int curve) const
{
    // Besides an invalid curve, a pointer outside the plot gives no sample. The position is tested
    // again because the layout may have changed since the last mouse move.
    if (!m_hover || curve < 0 || curve >= CurveCount() || !m_layout.Plot.contains(*m_hover))
        return std::nullopt;
    // Only samples in view count: a crosshair on a sample that is not shown would mislead.
    const TRange vx = m_view.ViewX();
    const double t = PixelToTime(m_layout.Plot, vx, m_hover->x());
    int64_t end = m_data.Count(curve);
    // The same limit as in Ends, worked out for one curve because this const method cannot fill
    // m_ends.
    if (m_paused)
        end = std::max<int64_t>(0, m_frozenEnds[std::size_t(curve)] - m_data.Begin(curve));
    const std::optional<int64_t> i = NearestPoint(m_data, curve, t, end);
    if (!i)
        return std::nullopt;
    const double ti = m_data.Time(curve, *i);
    // The nearest sample can lie outside the view: between samples at 0 and 10, a view of 5..6
    // shows neither, so there is no hit.
    if (ti < vx.Min || ti > vx.Max)
        return std::nullopt;
    return i;
}

void TChartWidget::PaintCrosshair(QPainter &p)
{
    // Works in two passes. The first collects one sample per visible curve and finds the time
    // closest to the pointer; the second draws the circles and gathers the text. The vertical line
    // snaps to that time, while the horizontal one follows the pointer.
    const QRect plot = m_layout.Plot;
    const TRange vx = m_view.ViewX();
    const TRange vy = m_shownY;
    const double pointer = PixelToTime(plot, vx, m_hover->x());

    struct THit
    {
        int Curve;
        int64_t Index;
    };
    std::vector<THit> hits;
    std::optional<double> time; // of the hit nearest to the pointer
    for (int c = 0; c < CurveCount(); ++c) {
        if (!m_style.Curves[std::size_t(c)].Visible)
            continue;
        if (const std::optional<int64_t> i = HoverSample(c)) {
            hits.push_back({c, *i});
            const double t = m_data.Time(c, *i);
            // With the pointer at 5.0 and hits at 4.8 and 5.3, the line goes to 4.8. The other
            // curve keeps its circle at 5.3.
            if (!time || std::abs(t - pointer) < std::abs(*time - pointer))
                time = t;
        }
    }
    if (!time)
        return;

    p.save();
    p.setClipRect(plot);
    // In a strongly zoomed view a position can be far off the plot; the clamp keeps the
    // coordinates within a range that can be drawn, and the clip hides them.
    const double sx = std::clamp(TimeToPixel(plot, vx, *time), -1e6, 1e6);
    p.setPen(QPen(QColor(80, 80, 80), 0, Qt::DashLine));
    p.drawLine(QPointF(sx, plot.top()), QPointF(sx, plot.bottom()));
    p.drawLine(plot.left(), m_hover->y(), plot.right(), m_hover->y());
    p.setRenderHint(QPainter::Antialiasing, true);
    QStringList lines{QStringLiteral("Zeit: %1 s").arg(AxisNumber(*time))};
    std::vector<QColor> colours{Qt::black};
    for (const THit &h : hits) {
        const TChartCurveStyle &cs = m_style.Curves[std::size_t(h.Curve)];
        const double v = m_data.Value(h.Curve, h.Index);
        const QColor colour = ToQColor(cs.Color);
        // A value that is not finite has no position and gets no circle, but its text line is
        // still added.
        if (std::isfinite(v)) {
            const double px = std::clamp(TimeToPixel(plot, vx, m_data.Time(h.Curve, h.Index)), -1e6, 1e6);
            const double py = std::clamp(ValueToPixel(plot, vy, v), -1e6, 1e6);
            p.setPen(QPen(colour, 1.5));
            p.setBrush(Qt::white);
            p.drawEllipse(QPointF(px, py), 3.5, 3.5);
        }
        lines << cs.Name + QStringLiteral(": ") + AxisNumber(v);
        // One colour per line, in the same order; PaintTextBox receives the two lists together.
        colours.push_back(colour);
    }
    // Ends the clipping to the plot, since the box may reach beyond it.
    p.restore();

    // The box beside the pointer, turned to the other side where it would leave the widget;
    // its width follows the longest line, so no number is cut.
    const QFontMetrics fm(m_style.LabelFont);
    int w = 0;
    for (const QString &l : lines)
        w = std::max(w, fm.horizontalAdvance(l));
    const QSize boxSize(w + 8, int(lines.size()) * fm.height() + 8);
    QPoint at = *m_hover + QPoint(12, 12);
    // In a widget 400 wide, a box of 100 at pointer x 350 would end at 462, so it moves left to
    // start at 238. The height is handled the same way.
    if (at.x() + boxSize.width() > width())
        at.setX(m_hover->x() - 12 - boxSize.width());
    if (at.y() + boxSize.height() > height())
        at.setY(m_hover->y() - 12 - boxSize.height());
    PaintTextBox(p, m_style.LabelFont, lines, colours, at, rect());
}

bool TChartWidget::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        // The box comes from the last paint. Anywhere else an open tooltip is hidden, so it does
        // not outlive the note under the pointer.
        if (!m_droppedBox.isNull() && m_droppedBox.contains(help->pos()))
            QToolTip::showText(help->globalPos(), DroppedText(), this, m_droppedBox);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void TChartWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Layout and cached image both depend on the widget's size.
    Invalidate();
}

void TChartWidget::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // The position is interpreted through the layout, which must first reflect pending changes.
    if (m_dirty)
        Render();
    m_dragStart = pos;
    m_dragNow = pos;
    if (event->button() == Qt::LeftButton && m_layout.Plot.contains(pos)) {
        // Shift with a click sets a marker and starts no drag, so the release that follows does
        // nothing to the view.
        if (event->modifiers() & Qt::ShiftModifier)
            PlaceMarker(PixelToTime(m_layout.Plot, m_view.ViewX(), pos.x()));
        else
            m_drag = TDrag::Zoom;
    } else if (event->button() == Qt::RightButton || event->button() == Qt::MiddleButton) {
        // Not yet a pan: a right button released before the threshold opens the menu instead.
        m_drag = TDrag::PanPending;
        // The ranges at the press are kept as the base for the whole pan. The value range is the
        // one shown, which automatic scaling can make different from the view's.
        m_panX = m_view.ViewX();
        m_panY = m_shownY;
    }
    update();
}

void TChartWidget::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    m_dragNow = pos;
    // Manhattan length adds both directions, so a move of 2 across and 2 down already reaches the
    // threshold of 4.
    if (m_drag == TDrag::PanPending && (pos - m_dragStart).manhattanLength() >= DragThreshold)
        m_drag = TDrag::Pan;
    if (m_drag == TDrag::Pan) {
        const QRect plot = m_layout.Plot;
        // Moving 100 pixels right in a plot 401 wide showing 20 s gives 100 * 20 / 400 = 5, and
        // the view shifts 5 s earlier. The divisor is kept at 1 or more for a tiny plot.
        const double dx = (pos.x() - m_dragStart.x()) * m_panX.Span() /
                          std::max(1, plot.width() - 1);
        const double dy = (pos.y() - m_dragStart.y()) * m_panY.Span() /
                          std::max(1, plot.height() - 1);
        // Offsets are taken from the ranges at the press rather than added up per event, so
        // rounding does not accumulate. The value sign is opposite because pixel rows count
        // downwards.
        ZoomTo({m_panX.Min - dx, m_panX.Max - dx}, {m_panY.Min + dy, m_panY.Max + dy});
    }
    m_hover = m_layout.Plot.contains(pos) ? std::optional<QPoint>(pos) : std::nullopt;
    update();
}

void TChartWidget::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const TDrag drag = m_drag;
    // The state is cleared before acting on it, so every path below leaves the drag finished.
    m_drag = TDrag::None;
    if (drag == TDrag::Zoom && event->button() == Qt::LeftButton) {
        const QRect plot = m_layout.Plot;
        const QRect r = QRect(m_dragStart, pos).normalized();
        // Checked before the size, so height does not matter: a press at 100 released at 95
        // unzooms, at 96 it does not.
        if (pos.x() < m_dragStart.x() - DragThreshold) {
            Unzoom(); // a rectangle drawn to the left undoes the zoom
        } else if (r.width() >= DragThreshold && r.height() >= DragThreshold) {
            const TRange vx = m_view.ViewX();
            const TRange vy = m_shownY;
            // The bottom edge supplies the lower value and the top edge the upper one, because
            // rows count downwards.
            ZoomTo({PixelToTime(plot, vx, r.left()), PixelToTime(plot, vx, r.right())},
                   {PixelToValue(plot, vy, r.bottom()), PixelToValue(plot, vy, r.top())});
        }
    } else if (drag == TDrag::PanPending && event->button() == Qt::RightButton) {
        QMenu *menu = CreateContextMenu(this);
        // popup() returns at once, so the menu has to delete itself on closing; otherwise each
        // right click would leave another child on this widget.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(event->globalPosition().toPoint());
    }
    update();
}

void TChartWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && !(event->modifiers() & Qt::ShiftModifier)) {
        // The release after a double click must not be taken for the end of a zoom rectangle.
        m_drag = TDrag::None;
        Unzoom();
    }
}

void TChartWidget::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    if (m_dirty)
        Render();
    const QRect plot = m_layout.Plot;
    const QPointF pos = event->position();
    // A purely horizontal wheel move has no step to apply, and a plot under two pixels would make
    // the tolerance below divide by zero. Ignoring the event lets the parent have it.
    if (delta == 0 || plot.width() < 2) {
        event->ignore();
        return;
    }
    const TRange vx = m_view.ViewX();
    // The time under the pointer stays in place. One notch is 120 units: +120 scales the span by
    // 0.8, -120 by 1.25. The tolerance passed along is the time covered by one pixel.
    const double anchor = PixelToTime(plot, vx, pos.x());
    // A step back under the same pixel undoes the last step exactly.
    ZoomTime(anchor, std::pow(WheelStep, delta / 120.0), vx.Span() / (plot.width() - 1));
    event->accept();
}

void TChartWidget::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        SetPaused(!m_paused);
        event->accept();
    } else if (event->key() == Qt::Key_Escape && !m_markers.Empty()) {
        // Escape is consumed only while there are markers; otherwise the base class gets it, so
        // that a surrounding dialog can still react.
        ClearMarkers();
        event->accept();
    } else {
        QWidget::keyPressEvent(event);
    }
}

void TChartWidget::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    // The space bar and Escape work over the chart without a click first.
    const QWidget *focus = QApplication::focusWidget();
    // Focus is taken only in the active window, and not from a field the user may be typing in.
    if (isActiveWindow() && focus != this && !TakesTyping(focus))
        setFocus(Qt::MouseFocusReason);
}

void TChartWidget::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    // Without this the crosshair would stay at the last position after the pointer has gone.
    m_hover.reset();
    update();
}

QMenu *TChartWidget::CreateContextMenu(QWidget *parent)
{
    // Built anew for each use, so the texts and the check mark match the current state. The menu
    // belongs to the given parent.
    auto *menu = new QMenu(parent);
    menu->addAction(m_paused ? QStringLiteral("Weiter") : QStringLiteral("Anhalten"), this,
                    [this] { SetPaused(!m_paused); });
    QAction *autoScale = menu->addAction(QStringLiteral("Automatisch skalieren"));
    autoScale->setCheckable(true);
    // Set before the signal is connected, so that preparing the menu does not count as a toggle.
    autoScale->setChecked(m_autoScale);
    connect(autoScale, &QAction::toggled, this, [this](bool on) { SetAutoScale(on); });
    if (!m_markers.Empty())
        menu->addAction(QStringLiteral("Marken entfernen"), this, [this] { ClearMarkers(); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Als Bild speichern..."), this, [this] { SaveImageAs(); });
    menu->addAction(QStringLiteral("Daten speichern..."), this, [this] { SaveDataAs(); });
    return menu;
}

QString TChartWidget::DialogFolder() const
{
    return StartFolder ? StartFolder() : QString();
}

void TChartWidget::SaveImageAs()
{
    // PickSaveFile is a replaceable hook, filled with the platform dialog by the constructor; when
    // it is empty, saving through the menu does nothing.
    if (!PickSaveFile)
        return;
    const std::optional<QString> name = PickSaveFile(
        QStringLiteral("Als Bild speichern"), DialogFolder(), QStringLiteral("PNG-Bild (*.png)"));
    if (name)
        SaveImage(*name);
}

void TChartWidget::SaveDataAs()
{
    if (!PickSaveFile)
        return;
    const std::optional<QString> name = PickSaveFile(
        QStringLiteral("Daten speichern"), DialogFolder(), QStringLiteral("CSV-Datei (*.csv)"));
    if (name)
        SaveData(*name);
}

void TChartWidget::ShowNotice(const QString &text)
{
    m_notice = text;
    // Starting a running timer restarts it, so a new message gets its full five seconds even if it
    // replaces an older one.
    m_noticeTimer.start(NoticeMs);
    update();
}

bool TChartWidget::SaveImage(const QString &path)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only in commit(). If an earlier
    // step fails, the rest is skipped and an existing file keeps its content.
    if (!file.open(QIODevice::WriteOnly) || !Picture().save(&file, "PNG") || !file.commit()) {
        ShowNotice(QStringLiteral("Bild nicht gespeichert: %1").arg(file.errorString()));
        return false;
    }
    return true;
}

bool TChartWidget::SaveData(const QString &path)
{
    QSaveFile file(path);
    QStringList names;
    // Hidden curves are included, so that the position of a name matches its curve number.
    for (const TChartCurveStyle &c : m_style.Curves)
        names << c.Name;
    // The writer receives all of m_data, without the view or the frozen ends. As with the image,
    // the target is replaced only by a successful commit.
    if (!file.open(QIODevice::WriteOnly) || !WriteChartCsv(file, m_data, names) ||
        !file.commit()) {
        ShowNotice(QStringLiteral("Daten nicht gespeichert: %1").arg(file.errorString()));
        return false;
    }
    return true;
}
