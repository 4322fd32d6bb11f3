/*
 * Draws text boxes, marker lines and stacked notes with a painter the caller supplies. Each
 * function saves the painter's state and restores it before returning, so fonts, pens and clipping
 * do not leak into later drawing. The two functions that draw boxes return the rectangles they
 * used.
 */
#include "uChartOverlay.h"

#include "uChartPaint.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
constexpr int Pad = 4;
const QColor MarkerColour(30, 30, 160);
} // namespace

QRect PaintTextBox(QPainter &p, const QFont &font, const QStringList &lines,
                   const std::vector<QColor> &colours, QPoint at, const QRect &bounds)
{
    if (lines.isEmpty())
        return {};
    p.save();
    p.setFont(font);
    const QFontMetrics fm(font);
    int w = 0;
    for (const QString &l : lines)
        w = std::max(w, fm.horizontalAdvance(l));
    // Leaves room for the padding and one spare pixel: bounds 100 wide allow 91 for text and a box
    // of 99. At least 1 remains for very narrow bounds.
    w = std::min(w, std::max(1, bounds.width() - 2 * Pad - 1));
    const QSize size(w + 2 * Pad, int(lines.size()) * fm.height() + 2 * Pad);
    // The inner max keeps the upper limit from falling below the lower one, which std::clamp
    // requires; a box larger than bounds therefore starts at its left or top edge.
    at.setX(std::clamp(at.x(), bounds.left(), std::max(bounds.left(), bounds.right() + 1 - size.width())));
    at.setY(std::clamp(at.y(), bounds.top(), std::max(bounds.top(), bounds.bottom() + 1 - size.height())));
    const QRect box(at, size);
    p.setPen(QColor(128, 128, 128));
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawRect(box.adjusted(0, 0, -1, -1));
    for (int i = 0; i < lines.size(); ++i) {
        p.setPen(std::size_t(i) < colours.size() ? colours[std::size_t(i)] : QColor(Qt::black));
        p.drawText(QRect(box.left() + Pad, box.top() + Pad + i * fm.height(), w, fm.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(lines[i], Qt::ElideRight, w));
    }
    p.restore();
    return box;
}

void PaintMarkerLines(QPainter &p, const QFont &font, const QRect &plot, TRange x,
                      std::optional<double> first, std::optional<double> second)
{
    p.save();
    p.setClipRect(plot);
    p.setFont(font);
    const QFontMetrics fm(font);
    int n = 0;
    for (const std::optional<double> &t : {first, second}) {
        // Counted before the test, so the second marker is numbered 2 even when the first is not
        // set.
        ++n;
        if (!t)
            continue;
        // A marker far outside the visible range would give a huge coordinate; the limit keeps it
        // drawable and the clip hides it.
        const double px = std::clamp(TimeToPixel(plot, x, *t), -1e6, 1e6);
        p.setPen(QPen(MarkerColour, 0, Qt::DashDotLine));
        p.drawLine(QPointF(px, plot.top()), QPointF(px, plot.bottom()));
        p.setPen(MarkerColour);
        p.drawText(QPointF(px + 3, plot.top() + fm.ascent() + 1), QString::number(n));
    }
    p.restore();
}

std::vector<QRect> PaintNotes(QPainter &p, const QFont &font, const QRect &plot,
                              const QStringList &notes, const std::vector<QColor> &colours)
{
    std::vector<QRect> boxes;
    p.save();
    p.setFont(font);
    const QFontMetrics fm(font);
    int top = plot.top() + 2;
    for (int i = 0; i < notes.size(); ++i) {
        const int w = fm.horizontalAdvance(notes[i]) + 2 * Pad;
        const QRect box(plot.right() - 2 - w, top, w, fm.height() + 2);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 200));
        p.drawRect(box);
        p.setPen(std::size_t(i) < colours.size() ? colours[std::size_t(i)] : QColor(Qt::black));
        p.drawText(box, Qt::AlignCenter, notes[i]);
        boxes.push_back(box);
        // bottom() is the last row inside the box, so adding 2 leaves one free row between notes.
        top = box.bottom() + 2;
    }
    p.restore();
    return boxes;
}
