/*
 * Makes one colour of a picture fully transparent on an ARGB32 copy, leaving the caller's image
 * untouched; a null picture gives a null image.
 */
#include "uPictureKey.h"

#include "uQVColor.h"

QImage KeyedPicture(const QImage &picture, uint32_t key)
{
    if (picture.isNull())
        return QImage();
    QImage out = picture.convertToFormat(QImage::Format_ARGB32);
    // The top byte is dropped, so 0xFF0000FF and 0x000000FF both select pure red.
    const uint32_t rgbKey = key & 0xFFFFFF;
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if (qAlpha(line[x]) != 0 && FromRgb(line[x]) == rgbKey)
                line[x] = qRgba(0, 0, 0, 0);
    }
    return out;
}
