#include "uStatusShape.h"

#include "uControlColor.h"

#include <QPainter>

TStatusShape::TStatusShape(QWidget *parent, bool rounded) : QWidget(parent), m_rounded(rounded) {}

void TStatusShape::SetColour(uint32_t colour)
{
    if (colour == m_colour)
        return;
    m_colour = colour;
    update();
}

void TStatusShape::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, m_rounded);
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(ctlcolor::ToQColor(m_colour));
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_rounded)
        p.drawRoundedRect(r, 8, 8);
    else
        p.drawRect(r);
}
