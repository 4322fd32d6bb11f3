/*
 * Paints a filled shape whose outline turns thick and red on alert; the setters ask for a repaint
 * only when their value changes.
 */
#include "uStatusShape.h"

#include "uQVColor.h"

#include <QPainter>

TStatusShape::TStatusShape(QWidget *parent, bool rounded) : QWidget(parent), m_rounded(rounded) {}

void TStatusShape::SetColour(uint32_t colour)
{
    if (colour == m_colour)
        return;
    m_colour = colour;
    update();
}

void TStatusShape::SetAlert(bool alert)
{
    if (alert == m_alert)
        return;
    m_alert = alert;
    update();
}

void TStatusShape::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, m_rounded);
    const qreal pen = m_alert ? 2.5 : 1;
    p.setPen(QPen(m_alert ? QColor(220, 0, 0) : QColor(90, 90, 90), pen));
    p.setBrush(ToQColor(m_colour));
    // The pen is centred on the outline, so the rectangle shrinks by half its width, 1.25 for the
    // alert pen of 2.5; otherwise the widget's edge would cut the outline.
    const QRectF r = QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
    if (m_rounded)
        p.drawRoundedRect(r, 8, 8);
    else
        p.drawRect(r);
}
