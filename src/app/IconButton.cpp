/*
 * Draws a flat picture button from a little state: its own colour, a hovered and a pressed flag,
 * and a stretched copy of the picture. Setters and events change that state and request a repaint;
 * paintEvent just reads it. The copy is rebuilt when picture, alpha or size changes, so hovering
 * and pressing repaint without scaling again.
 */
#include "IconButton.h"

#include "uQVColor.h"
#include "uPictureKey.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr uint32_t BevelShadow = 0x808080;
constexpr uint32_t BevelLight = 0xFFFFFF;
} // namespace

TIconButton::TIconButton(QWidget *parent) : QWidget(parent)
{
    // Promises Qt that paintEvent covers the whole widget, which its first fillRect does. Without
    // that fill, old pixels would stay visible.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_Hover);
    resize(29, 29);
}

void TIconButton::SetPicture(const QImage &picture)
{
    m_picture = picture;
    RebuildPicture();
    update();
}

void TIconButton::SetAlpha(uint32_t alpha)
{
    if (alpha == m_alpha)
        return;
    m_alpha = alpha;
    RebuildPicture();
    update();
}

void TIconButton::SetColor(uint32_t colour)
{
    if (colour == m_colour)
        return;
    m_colour = colour;
    update();
}

uint32_t TIconButton::CurrentColor() const
{
    // Derived from the state rather than saved and restored, so that a leave arriving while
    // pressed cannot leave a stale tint behind.
    if (m_pressed)
        return PressedColour;
    if (m_hovered)
        return HoverColour;
    return m_colour;
}

void TIconButton::RebuildPicture()
{
    // Leaves a one-pixel rim for the bevel: a 29 pixel button holds a 27 pixel picture.
    const int w = width() - 2;
    const int h = height() - 2;
    if (m_picture.isNull() || w <= 0 || h <= 0) {
        m_pictureBitmap = QImage();
        return;
    }
    // Nearest-neighbour stretching keeps the transparent colour exact at the edges.
    const QImage scaled = m_picture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    m_pictureBitmap = KeyedPicture(scaled, m_alpha);
}

void TIconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), ToQColor(CurrentColor()));
    if (!m_pictureBitmap.isNull())
        p.drawImage(1, 1, m_pictureBitmap);
    if (m_pressed) {
        const int r = width() - 1;
        const int b = height() - 1;
        p.setPen(ToQColor(BevelShadow));
        p.drawLine(0, 0, r, 0);
        p.drawLine(0, 0, 0, b);
        p.setPen(ToQColor(BevelLight));
        p.drawLine(r, 1, r, b);
        p.drawLine(1, b, r, b);
    }
}

void TIconButton::resizeEvent(QResizeEvent *)
{
    RebuildPicture();
}

void TIconButton::enterEvent(QEnterEvent *)
{
    m_hovered = true;
    update();
}

void TIconButton::leaveEvent(QEvent *)
{
    m_hovered = false;
    update();
}

void TIconButton::mousePressEvent(QMouseEvent *)
{
    m_pressed = true;
    update();
}

void TIconButton::mouseReleaseEvent(QMouseEvent *event)
{
    const bool wasPressed = m_pressed;
    m_pressed = false;
    update();
    // A press with another button also lowers the panel but ends without a click. The flag is
    // cleared first, so a slot sees the button raised.
    if (wasPressed && event->button() == Qt::LeftButton &&
        rect().contains(event->position().toPoint()))
        emit Clicked();
}
