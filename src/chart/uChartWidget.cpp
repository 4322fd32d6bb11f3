#include "uChartWidget.h"

#include "uChartExport.h"
#include "uQVColor.h"

#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSaveFile>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {
constexpr int DragThreshold = 4;   // pixels before a press counts as a drag
constexpr double WheelStep = 0.8;  // time range per wheel notch towards the pointer
constexpr int NoticeMs = 5000;

std::optional<QString> PlatformSaveFile(const QString &title, const QString &dir,
                                        const QString &filter)
{
    const QString name = QFileDialog::getSaveFileName(nullptr, title, dir, filter);
    if (name.isEmpty())
        return std::nullopt;
    return name;
}
} // namespace

TChartWidget::TChartWidget(int curves, QWidget *parent) : QWidget(parent), m_data(curves)
{
    m_style.Curves.resize(std::size_t(m_data.CurveCount()));
    for (int c = 0; c < m_data.CurveCount(); ++c)
        m_style.Curves[std::size_t(c)].Name = QStringLiteral("Kurve %1").arg(c + 1);
    setMouseTracking(true);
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
    m_dirty = true;
    if (m_updateDepth == 0)
        update();
}

void TChartWidget::EndUpdate()
{
    if (m_updateDepth > 0 && --m_updateDepth == 0 && m_dirty)
        update();
}

void TChartWidget::Append(double time, const double *values)
{
    m_data.Append(time, values);
    Invalidate();
}

void TChartWidget::Clear()
{
    m_data.Clear();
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
    if (!m_view.ZoomTo(x, y))
        return false;
    Invalidate();
    emit ViewChanged();
    return true;
}

bool TChartWidget::ZoomTime(double anchor, double factor)
{
    if (!m_view.ZoomTime(anchor, factor))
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
    if (!m_view.Zoomed())
        return;
    m_view.Unzoom();
    Invalidate();
    emit ViewChanged();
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
    if (curve >= 0 && curve < CurveCount())
        m_style.Curves[std::size_t(curve)].Name = name;
}

void TChartWidget::SetTickCounts(int x, int y)
{
    m_style.TickCountX = x;
    m_style.TickCountY = y;
    Invalidate();
}

void TChartWidget::Render()
{
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = size() * dpr;
    if (m_cache.size() != pixels)
        m_cache = QImage(pixels, QImage::Format_RGB32);
    m_cache.setDevicePixelRatio(dpr);
    m_layout = LayoutChart(size(), m_style, m_view.ViewX(), m_view.ViewY());
    if (!m_cache.isNull()) {
        QPainter p(&m_cache);
        PaintChart(p, size(), m_layout, m_style, m_data, m_view.ViewX(), m_view.ViewY(),
                   m_scratch);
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
    if (m_drag == TDrag::Zoom) {
        p.setPen(QPen(Qt::black, 0, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(m_dragStart, m_dragNow).normalized());
    }
    if (m_hover && m_drag == TDrag::None)
        PaintCrosshair(p);
    if (!m_notice.isEmpty()) {
        p.setFont(m_style.LabelFont);
        const QRect box = m_layout.Plot.adjusted(4, 4, -4, -4);
        p.setPen(Qt::red);
        p.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_notice);
    }
}

std::optional<int64_t> TChartWidget::HoverSample() const
{
    if (!m_hover || m_data.Count() == 0 || !m_layout.Plot.contains(*m_hover))
        return std::nullopt;
    // Only samples in view count: a crosshair on a sample that is not shown would mislead.
    const TRange vx = m_view.ViewX();
    const double t = PixelToTime(m_layout.Plot, vx, m_hover->x());
    std::optional<int64_t> best;
    auto consider = [&](int64_t i) {
        const double ti = m_data.Time(i);
        if (ti >= vx.Min && ti <= vx.Max &&
            (!best || std::abs(ti - t) < std::abs(m_data.Time(*best) - t)))
            best = i;
    };
    if (!m_data.TimesSorted()) {
        for (int64_t i = 0; i < m_data.Count(); ++i)
            consider(i);
        return best;
    }
    const int64_t i = m_data.LowerBound(t);
    if (i < m_data.Count())
        consider(i);
    if (i > 0)
        consider(i - 1);
    return best;
}

void TChartWidget::PaintCrosshair(QPainter &p)
{
    const std::optional<int64_t> sample = HoverSample();
    if (!sample)
        return;
    const QRect plot = m_layout.Plot;
    const TRange vx = m_view.ViewX();
    const TRange vy = m_view.ViewY();
    const double t = m_data.Time(*sample);
    const double sx = std::clamp(TimeToPixel(plot, vx, t), -1e6, 1e6);

    p.save();
    p.setClipRect(plot);
    p.setPen(QPen(QColor(80, 80, 80), 0, Qt::DashLine));
    p.drawLine(QPointF(sx, plot.top()), QPointF(sx, plot.bottom()));
    p.drawLine(plot.left(), m_hover->y(), plot.right(), m_hover->y());
    p.setRenderHint(QPainter::Antialiasing, true);

    QStringList lines{QStringLiteral("Zeit: %1 s").arg(AxisNumber(t))};
    std::vector<QColor> colours{Qt::black};
    for (int c = 0; c < CurveCount(); ++c) {
        const TChartCurveStyle &cs = m_style.Curves[std::size_t(c)];
        if (!cs.Visible)
            continue;
        const double v = m_data.Value(c, *sample);
        const QColor colour = ToQColor(cs.Color);
        if (std::isfinite(v)) {
            const double sy = std::clamp(ValueToPixel(plot, vy, v), -1e6, 1e6);
            p.setPen(QPen(colour, 1.5));
            p.setBrush(Qt::white);
            p.drawEllipse(QPointF(sx, sy), 3.5, 3.5);
        }
        lines << cs.Name + QStringLiteral(": ") + AxisNumber(v);
        colours.push_back(colour);
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setClipping(false);

    // The box beside the pointer, turned to the other side where it would leave the widget;
    // its width follows the longest line, so no number is cut.
    p.setFont(m_style.LabelFont);
    const QFontMetrics fm(m_style.LabelFont);
    int w = 0;
    for (const QString &l : lines)
        w = std::max(w, fm.horizontalAdvance(l));
    const int pad = 4;
    const QSize boxSize(w + 2 * pad, int(lines.size()) * fm.height() + 2 * pad);
    QPoint at = *m_hover + QPoint(12, 12);
    if (at.x() + boxSize.width() > width())
        at.setX(m_hover->x() - 12 - boxSize.width());
    if (at.y() + boxSize.height() > height())
        at.setY(m_hover->y() - 12 - boxSize.height());
    at.setX(std::max(0, at.x()));
    at.setY(std::max(0, at.y()));
    const QRect box(at, boxSize);
    p.setPen(QColor(128, 128, 128));
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawRect(box.adjusted(0, 0, -1, -1));
    for (int i = 0; i < lines.size(); ++i) {
        p.setPen(colours[std::size_t(i)]);
        p.drawText(QRect(box.left() + pad, box.top() + pad + i * fm.height(), w, fm.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
    }
    p.restore();
}

void TChartWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Invalidate();
}

void TChartWidget::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (m_dirty)
        Render();
    m_dragStart = pos;
    m_dragNow = pos;
    if (event->button() == Qt::LeftButton && m_layout.Plot.contains(pos))
        m_drag = TDrag::Zoom;
    else if (event->button() == Qt::RightButton || event->button() == Qt::MiddleButton) {
        m_drag = TDrag::PanPending;
        m_panX = m_view.ViewX();
        m_panY = m_view.ViewY();
    }
    update();
}

void TChartWidget::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    m_dragNow = pos;
    if (m_drag == TDrag::PanPending && (pos - m_dragStart).manhattanLength() >= DragThreshold)
        m_drag = TDrag::Pan;
    if (m_drag == TDrag::Pan) {
        const QRect plot = m_layout.Plot;
        const double dx = (pos.x() - m_dragStart.x()) * m_panX.Span() /
                          std::max(1, plot.width() - 1);
        const double dy = (pos.y() - m_dragStart.y()) * m_panY.Span() /
                          std::max(1, plot.height() - 1);
        ZoomTo({m_panX.Min - dx, m_panX.Max - dx}, {m_panY.Min + dy, m_panY.Max + dy});
    }
    m_hover = m_layout.Plot.contains(pos) ? std::optional<QPoint>(pos) : std::nullopt;
    update();
}

void TChartWidget::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const TDrag drag = m_drag;
    m_drag = TDrag::None;
    if (drag == TDrag::Zoom && event->button() == Qt::LeftButton) {
        const QRect plot = m_layout.Plot;
        const QRect r = QRect(m_dragStart, pos).normalized();
        if (pos.x() < m_dragStart.x() - DragThreshold) {
            Unzoom(); // a rectangle drawn to the left undoes the zoom
        } else if (r.width() >= DragThreshold && r.height() >= DragThreshold) {
            const TRange vx = m_view.ViewX();
            const TRange vy = m_view.ViewY();
            ZoomTo({PixelToTime(plot, vx, r.left()), PixelToTime(plot, vx, r.right())},
                   {PixelToValue(plot, vy, r.bottom()), PixelToValue(plot, vy, r.top())});
        }
    } else if (drag == TDrag::PanPending && event->button() == Qt::RightButton) {
        QMenu *menu = CreateContextMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(event->globalPosition().toPoint());
    }
    update();
}

void TChartWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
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
    if (delta == 0 || plot.width() < 2) {
        event->ignore();
        return;
    }
    const double anchor = PixelToTime(plot, m_view.ViewX(), pos.x());
    ZoomTime(anchor, std::pow(WheelStep, delta / 120.0));
    event->accept();
}

void TChartWidget::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_hover.reset();
    update();
}

QMenu *TChartWidget::CreateContextMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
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
    m_noticeTimer.start(NoticeMs);
    update();
}

bool TChartWidget::SaveImage(const QString &path)
{
    QSaveFile file(path);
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
    for (const TChartCurveStyle &c : m_style.Curves)
        names << c.Name;
    if (!file.open(QIODevice::WriteOnly) || !WriteChartCsv(file, m_data, names) ||
        !file.commit()) {
        ShowNotice(QStringLiteral("Daten nicht gespeichert: %1").arg(file.errorString()));
        return false;
    }
    return true;
}
