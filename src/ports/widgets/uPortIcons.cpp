/*
 * Paints the small port pictures with QPainter, so no image files are needed. PortIcon picks a
 * drawing routine by name, and each routine paints a fresh transparent image that is then
 * converted to a pixmap. Later shapes cover earlier ones, so the order of the drawing calls is
 * part of the picture.
 */
#include "uPortIcons.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

// These set the canvas only. The shapes use fixed coordinates, so a new size would crop or leave
// space rather than scale, and the picture label in the port box is 44 by 12 as well.
constexpr int IconW = 44;
constexpr int IconH = 12;

// A sub-D plug seen from the front: the tapered shell and a row of pins.
QImage DrawCom()
{
    QImage img(IconW, IconH, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be cleared before painting.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shell;
    shell.moveTo(1.5, 1.5);
    shell.lineTo(42.5, 1.5);
    shell.lineTo(38.5, 10.5);
    shell.lineTo(5.5, 10.5);
    shell.closeSubpath();
    p.setPen(QPen(QColor(40, 60, 110), 1));
    p.setBrush(QColor(120, 150, 210));
    p.drawPath(shell);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 250, 250));
    // The upper pins sit at x 10, 16, 22, 28 and 34; the lower ones start 3 further right, at 13,
    // 19, 25 and 31, and so fall into the gaps.
    for (int i = 0; i < 5; ++i)
        p.drawEllipse(QPointF(10.0 + i * 6.0, 4.5), 1.3, 1.3);
    for (int i = 0; i < 4; ++i)
        p.drawEllipse(QPointF(13.0 + i * 6.0, 8.0), 1.3, 1.3);
    return img;
}

// Two stations with a datagram travelling between them.
QImage DrawUdp()
{
    QImage img(IconW, IconH, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 90, 40), 1));
    p.setBrush(QColor(110, 190, 120));
    p.drawRect(QRectF(0.5, 2.5, 9, 7));
    p.drawRect(QRectF(34.5, 2.5, 9, 7));
    // Drawn before the datagram, whose box then covers the middle of the line.
    p.drawLine(QPointF(10, 6), QPointF(34, 6));
    p.setBrush(QColor(230, 160, 40));
    p.setPen(QPen(QColor(140, 90, 10), 1));
    p.drawRect(QRectF(18.5, 3.5, 6, 5));
    QPainterPath head;
    head.moveTo(30, 3);
    head.lineTo(34, 6);
    head.lineTo(30, 9);
    head.closeSubpath();
    p.setBrush(QColor(30, 90, 40));
    p.setPen(Qt::NoPen);
    p.drawPath(head);
    return img;
}

// A broker in the middle with three clients around it.
QImage DrawMqtt()
{
    QImage img(IconW, IconH, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(110, 60, 130), 1));
    // The links come first so that the circles cover their ends.
    p.drawLine(QPointF(6, 6), QPointF(38, 6));
    p.drawLine(QPointF(22, 6), QPointF(30, 2.5));
    p.drawLine(QPointF(22, 6), QPointF(30, 9.5));
    p.setBrush(QColor(190, 140, 210));
    p.drawEllipse(QPointF(22, 6), 4.5, 4.5);
    p.setBrush(QColor(250, 250, 250));
    for (const QPointF &c : {QPointF(4, 6), QPointF(40, 6), QPointF(32, 2.5), QPointF(32, 9.5)})
        p.drawEllipse(c, 2.2, 2.2);
    return img;
}

} // namespace

// The name must match exactly, including case.
QPixmap PortIcon(const QString &name)
{
    // Drawn per box rather than cached: a pixmap must not outlive the application object.
    if (name == QLatin1String("44x12_COM"))
        return QPixmap::fromImage(DrawCom());
    if (name == QLatin1String("44x12_UDP"))
        return QPixmap::fromImage(DrawUdp());
    if (name == QLatin1String("44x12_MQTT"))
        return QPixmap::fromImage(DrawMqtt());
    return {};
}
