/*
 * Paints two flat child widgets and turns mouse releases on them into signals. The owner sets one
 * flag per widget through SetUsable or SetHiddenLeft, which repaint only on a real change, and
 * paintEvent reads it to choose what is drawn. A left release emits Clicked whatever the flag
 * says, so the receiver checks whether there is anything to do.
 */
#include "uTabArrow.h"

#include "uQVColor.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

namespace {
constexpr uint32_t StripBackground = 0xE4E4E4;
constexpr uint32_t ArrowActive = 0x404040;
constexpr uint32_t ArrowInactive = 0xA0A0A0;
constexpr uint32_t TabStub = 0xC0C0C0;
constexpr uint32_t TabStubOutline = 0x808080;

bool ReleasedInside(const QWidget *w, const QMouseEvent *e)
{
    // The widget that was pressed gets the release even when the pointer has left it, so dragging
    // off before letting go cancels the click.
    return e->button() == Qt::LeftButton && w->rect().contains(e->position().toPoint());
}
} // namespace

TTabArrow::TTabArrow(QWidget *parent, Direction direction) : QWidget(parent), m_direction(direction)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(ArrowWidth, ArrowHeight);
}

void TTabArrow::SetUsable(bool usable)
{
    if (usable == m_usable)
        return;
    m_usable = usable;
    update();
}

void TTabArrow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), ToQColor(StripBackground));
    const int cx = width() / 2;
    const int cy = height() / 2;
    const int s = 4;
    QPolygon tri;
    if (m_direction == Direction::Left)
        tri << QPoint(cx - s / 2, cy) << QPoint(cx + s / 2 + 1, cy - s)
            << QPoint(cx + s / 2 + 1, cy + s);
    else
        tri << QPoint(cx + s / 2, cy) << QPoint(cx - s / 2 - 1, cy - s)
            << QPoint(cx - s / 2 - 1, cy + s);
    const QColor c = ToQColor(m_usable ? ArrowActive : ArrowInactive);
    p.setPen(c);
    p.setBrush(c);
    p.drawPolygon(tri);
}

void TTabArrow::mouseReleaseEvent(QMouseEvent *event)
{
    if (ReleasedInside(this, event))
        emit Clicked();
}

TTabDummy::TTabDummy(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TTabDummy::SetHiddenLeft(bool hidden)
{
    if (hidden == m_hiddenLeft)
        return;
    m_hiddenLeft = hidden;
    update();
}

void TTabDummy::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), ToQColor(StripBackground));
    if (!m_hiddenLeft)
        return;
    // The right end of a hidden tab peeks out.
    const QRect stub(2, 0, qMax(width() - 14, 3), height() - 1);
    // The one-pixel outline of drawRect reaches one pixel past the rectangle, hence the height
    // less one; at width 20 the stub is 6 wide.
    p.fillRect(stub, ToQColor(TabStub));
    p.setPen(ToQColor(TabStubOutline));
    p.drawRect(stub);
}

void TTabDummy::mouseReleaseEvent(QMouseEvent *event)
{
    if (ReleasedInside(this, event))
        emit Clicked();
}
