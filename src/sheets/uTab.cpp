/*
 * Paints a sheet tab from a cached image and turns mouse input into Pressed and Clicked signals.
 * Setters that change something mark the cache stale and request a repaint, and the next Face call
 * rebuilds it. A resize rebuilds at once, because the rebuild also sets the widget's mask.
 */
#include "uTab.h"

#include "uQVColor.h"

#include <QBitmap>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <cstdlib>

namespace {
constexpr uint32_t InactiveFace = 0xC0C0C0;
constexpr uint32_t DarkOutline = 0x808080;
constexpr uint32_t LightOutline = 0xA0A0A0;

// The tab hangs below the sheet: flat top, left edge slanting inwards towards the bottom.
QPolygon TabShape(int w, int h, int slant)
{
    return QPolygon({QPoint(0, 0), QPoint(w, 0), QPoint(w, h), QPoint(slant, h)});
}
} // namespace

TTab::TTab(QWidget *parent, const QString &caption) : QWidget(parent), m_caption(caption)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TTab::SetCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    Invalidate();
}

void TTab::SetActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    Invalidate();
}

void TTab::SetLook(uint32_t activeColour, int halfHeight)
{
    if (activeColour == m_activeColour && halfHeight == m_halfHeight)
        return;
    m_activeColour = activeColour;
    m_halfHeight = halfHeight;
    Invalidate();
}

const QImage &TTab::Face()
{
    if (!m_faceValid)
        RebuildFace();
    return m_face;
}

void TTab::Invalidate()
{
    m_faceValid = false;
    update();
}

void TTab::RebuildFace()
{
    const int w = width();
    const int h = height();
    m_face = QImage(qMax(w, 1), qMax(h, 1), QImage::Format_ARGB32_Premultiplied);
    m_face.fill(Qt::transparent);
    // Set before the early return, so a tab without area is not rebuilt on every call; its image
    // is at least 1 by 1 pixel.
    m_faceValid = true;
    if (w <= 0 || h <= 0)
        return;

    // Keeps the slant inside a narrow tab: with width 8 and half height 10 it becomes 7, the last
    // column.
    const int slant = qMin(m_halfHeight, w - 1);
    QPainter p(&m_face);
    p.setPen(Qt::NoPen);
    p.setBrush(ToQColor(m_active ? m_activeColour : InactiveFace));
    p.drawPolygon(TabShape(w, h, slant));

    p.setPen(ToQColor(DarkOutline));
    p.drawLine(0, 0, slant, h - 1);
    p.drawLine(slant, h - 1, w - 1, h - 1);
    if (!m_active) // the selected tab stays open towards its sheet
        p.drawLine(0, 0, w - 1, 0);
    p.setPen(ToQColor(LightOutline));
    p.drawLine(w - 1, 0, w - 1, h - 2);

    QFont f = font();
    f.setBold(m_active);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QRect(slant, 0, w - slant, h), Qt::AlignCenter, m_caption);
    p.end();

    QBitmap mask(w, h);
    mask.fill(Qt::color0);
    QPainter mp(&mask);
    mp.setPen(Qt::color1);
    mp.setBrush(Qt::color1);
    // The pen adds the outline's right and bottom pixels, hence one less: at width 60 the corners
    // lie at 0 and 59, which covers 60 columns.
    mp.drawPolygon(TabShape(w - 1, h - 1, slant));
    mp.end();
    setMask(mask);
}

void TTab::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, Face());
}

void TTab::resizeEvent(QResizeEvent *)
{
    m_faceValid = false;
    RebuildFace(); // the mask must follow the size before the tab is shown again
}

void TTab::mousePressEvent(QMouseEvent *event)
{
    m_pressPos = event->position().toPoint();
    m_pressButton = event->button();
    m_moved = false;
    emit Pressed(this);
}

void TTab::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() == Qt::NoButton)
        return;
    const QPoint d = event->position().toPoint() - m_pressPos;
    // Stays set until the next press, so returning to the start does not bring the click back.
    // Each axis counts alone: 10 pixels still click, 11 do not.
    if (std::abs(d.x()) > DragThreshold || std::abs(d.y()) > DragThreshold)
        m_moved = true;
}

void TTab::mouseReleaseEvent(QMouseEvent *event)
{
    // A later press replaces the remembered button. Left down, right down, left up does not match,
    // and the right release then finds NoButton, so neither clicks.
    const Qt::MouseButton pressed = m_pressButton;
    m_pressButton = Qt::NoButton;
    if (m_moved || event->button() != pressed)
        return;
    emit Clicked(this, event->button(), event->globalPosition().toPoint());
}
