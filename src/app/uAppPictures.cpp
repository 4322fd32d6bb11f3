/*
 * Paints the button pictures at run time, so they need no image files, and fits named resource
 * pictures onto a transparent face. AppPicture scales the painter once and then draws in units of
 * a 27 by 27 grid, partly through the small Draw helpers. ManualCommandPicture works in real
 * pixels instead, and falls back to a drawn arrow when it gets no picture.
 */
#include "uAppPictures.h"

#include "uPictureKey.h"
#include "uQuelviResources.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr uint32_t ManualPictureKey = 0x00DDDDDD;
const QColor Ink(60, 70, 90);
const QColor Paper(250, 250, 250);
const QColor Accent(40, 120, 200);

void DrawSheet(QPainter &p, const QRectF &r)
{
    QPainterPath path;
    // The top right corner is cut off at 30 percent of the width: a sheet 15 wide loses 4.5 units
    // there.
    const qreal fold = r.width() * 0.3;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(QPen(Ink, 1.2));
    p.setBrush(Paper);
    p.drawPath(path);
}

void DrawDisk(QPainter &p, const QRectF &r)
{
    p.setPen(QPen(Ink, 1.2));
    p.setBrush(Accent);
    p.drawRoundedRect(r, 1.5, 1.5);
    p.setBrush(Paper);
    p.drawRect(QRectF(r.left() + r.width() * 0.2, r.top() + 1, r.width() * 0.6, r.height() * 0.35));
    // The lower paper field ends just above the disk's bottom edge: it starts 35 percent of the
    // height up and is 30 percent high, which leaves 5 percent of blue below.
    p.drawRect(QRectF(r.left() + r.width() * 0.25, r.bottom() - r.height() * 0.35,
                      r.width() * 0.5, r.height() * 0.3));
}

void DrawArrow(QPainter &p, QPointF from, QPointF to, const QColor &c)
{
    p.setPen(QPen(c, 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
    // Runs from the tip back along the shaft. setLength and setAngle keep a line's first point, so
    // both copies stay fixed at the tip and become strokes 4 units long, 35 degrees to either side
    // of the shaft.
    const QLineF l(to, from);
    QLineF a = l;
    a.setLength(4);
    a.setAngle(l.angle() + 35);
    QLineF b = l;
    b.setLength(4);
    b.setAngle(l.angle() - 35);
    p.drawLine(a);
    p.drawLine(b);
}

// A half turn ending in an arrow head: to the left (undo) or, mirrored, to the right (redo).
void DrawTurn(QPainter &p, bool back)
{
    p.save();
    // Mirrors the drawing inside the 27 unit grid, x becoming 27 - x: the tip at 6 lands at 21.
    // The save and restore around it keep the mirroring from reaching later drawing.
    if (!back) {
        p.translate(27, 0);
        p.scale(-1, 1);
    }
    QPainterPath path;
    path.moveTo(20, 21);
    path.cubicTo(26, 13, 19, 6, 11, 8);
    path.lineTo(6, 9.5);
    p.setPen(QPen(Accent, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.drawLine(QPointF(6, 9.5), QPointF(11, 4.5));
    p.drawLine(QPointF(6, 9.5), QPointF(11.5, 13.5));
    p.restore();
}
} // namespace

QImage AppPicture(TAppPicture which, QSize size)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // From here on coordinates are grid units: at 54 by 54 pixels a unit is 2 pixels. Both
    // directions scale separately, so a size that is not square stretches the picture. New cases
    // must stay within 0 to 27 or they are clipped.
    p.scale(size.width() / 27.0, size.height() / 27.0);
    switch (which) {
    case TAppPicture::New:
        DrawSheet(p, QRectF(6, 3, 15, 21));
        p.setPen(QPen(Accent, 2));
        p.drawLine(QPointF(17, 17), QPointF(17, 25));
        p.drawLine(QPointF(13, 21), QPointF(21, 21));
        break;
    case TAppPicture::Open:
        p.setPen(QPen(Ink, 1.2));
        p.setBrush(QColor(240, 200, 90));
        p.drawRect(QRectF(3, 8, 21, 14));
        p.setBrush(QColor(250, 220, 120));
        p.drawPolygon(QPolygonF({QPointF(3, 22), QPointF(7, 12), QPointF(26, 12), QPointF(22, 22)}));
        break;
    case TAppPicture::SaveAs:
        DrawDisk(p, QRectF(3, 3, 16, 16));
        p.setPen(QPen(Ink, 2.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(14, 24), QPointF(24, 14));
        break;
    case TAppPicture::Save:
        DrawDisk(p, QRectF(4, 4, 19, 19));
        break;
    case TAppPicture::About:
        p.setPen(QPen(Accent, 1.5));
        p.setBrush(Paper);
        p.drawEllipse(QRectF(4, 4, 19, 19));
        p.setPen(QPen(Accent, 2.4, Qt::SolidLine, Qt::RoundCap));
        // A point drawn with a round cap is a dot as wide as the pen, 2.4 units: the dot of the
        // "i".
        p.drawPoint(QPointF(13.5, 9));
        p.drawLine(QPointF(13.5, 13), QPointF(13.5, 19));
        break;
    case TAppPicture::Connect:
        DrawArrow(p, QPointF(4, 13.5), QPointF(23, 13.5), QColor(0, 140, 0));
        break;
    case TAppPicture::Disconnect:
        p.setPen(QPen(QColor(190, 30, 30), 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(7, 7), QPointF(20, 20));
        p.drawLine(QPointF(20, 7), QPointF(7, 20));
        break;
    case TAppPicture::Erase:
        p.setPen(QPen(Ink, 1.2));
        p.setBrush(QColor(230, 120, 120));
        p.drawRect(QRectF(7, 8, 13, 15));
        p.drawLine(QPointF(5, 6), QPointF(22, 6));
        break;
    case TAppPicture::Add:
        p.setPen(QPen(QColor(0, 140, 0), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(13.5, 5), QPointF(13.5, 22));
        p.drawLine(QPointF(5, 13.5), QPointF(22, 13.5));
        break;
    case TAppPicture::Tool:
        p.setPen(QPen(Ink, 1.2));
        p.setBrush(QColor(200, 200, 210));
        p.drawRect(QRectF(4, 6, 19, 15));
        p.setPen(QPen(Accent, 1.5));
        p.drawLine(QPointF(7, 11), QPointF(20, 11));
        p.drawLine(QPointF(7, 16), QPointF(16, 16));
        break;
    case TAppPicture::Undo:
    case TAppPicture::Redo:
        DrawTurn(p, which == TAppPicture::Undo);
        break;
    }
    return img;
}

QImage ManualCommandPicture(const QString &name, QSize size)
{
    // Comes before the lookup under ":/pictures" below, which needs the resources to be
    // registered.
    InitQuelviResources();
    // Transparent around the picture, so the button's own face shows through.
    QImage face(size, QImage::Format_ARGB32_Premultiplied);
    face.fill(Qt::transparent);
    // The pictures are drawn on a grey that stands for "transparent".
    const QImage picture =
        KeyedPicture(QImage(QStringLiteral(":/pictures/%1.png").arg(name)), ManualPictureKey);
    QPainter p(&face);
    p.setRenderHint(QPainter::Antialiasing);
    if (!picture.isNull()) {
        // The grey was keyed out before this smooth scaling, because scaling blends neighbouring
        // pixels and the mixed edge greys would no longer match the key. The proportions are kept
        // and the rest is split evenly: a 40 by 20 picture on a 20 by 20 face becomes 20 by 10 and
        // starts at y = 5.
        const QImage scaled = picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        p.drawImage((size.width() - scaled.width()) / 2, (size.height() - scaled.height()) / 2,
                    scaled);
    } else {
        // No built-in picture of that name: an arrow into the program.
        const qreal m = size.height() / 2.0;
        // This painter is not scaled, so these are pixels: the shaft runs at half height from 2 to
        // 3 short of the width.
        DrawArrow(p, QPointF(2, m), QPointF(size.width() - 3, m), QColor(0, 100, 180));
    }
    return face;
}
