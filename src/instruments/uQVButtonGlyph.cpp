/*
 * Loads a picture from the resources and turns it into a button icon with the key colour masked
 * out. The caller keeps the glyph image, which also records the size last built.
 */
#include "uQVButtonGlyph.h"

#include "uQVColor.h"
#include "uQVNumericDisp.h"
#include "uQuelviResources.h"

#include <QAbstractButton>
#include <QBitmap>
#include <QPixmap>

QImage BuiltInPicture(const QString &name, int size)
{
    InitQuelviResources();
    const QImage art(QStringLiteral(":/pictures/%1.png").arg(name));
    if (art.isNull()) {
        QImage plain(size, size, QImage::Format_RGB32);
        plain.fill(ToQColor(GlyphTransparent));
        return plain;
    }
    // Drops any alpha channel, so transparency rests on the key colour alone.
    const QImage rgb = art.convertToFormat(QImage::Format_RGB32);
    return rgb.size() == QSize(size, size) ? rgb : rgb.scaled(size, size);
}

void SetButtonGlyph(QAbstractButton *button, const QImage &source, int d, QImage &glyph)
{
    if (d <= 0) {
        glyph = QImage();
        button->setIcon(QIcon());
        return;
    }
    // A different source at an unchanged d is not taken up; a call with d <= 0 clears both
    // conditions first.
    if (glyph.size() == QSize(d, d) && !button->icon().isNull())
        return;
    glyph = QImage(d, d, QImage::Format_RGB32);
    ResampleBitmap(source, glyph);
    QPixmap pixmap = QPixmap::fromImage(glyph);
    pixmap.setMask(QBitmap::fromImage(
        glyph.createMaskFromColor(ToQColor(GlyphTransparent).rgb(), Qt::MaskInColor)));
    button->setIcon(QIcon(pixmap));
    button->setIconSize(QSize(d, d));
}
