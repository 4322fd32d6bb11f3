/*
 * Writes straight into the scan lines of the caller's image, converting colours on the way in and
 * out. Lines become rectangles one pixel thick and so share Rect's clipping, while single pixels
 * are checked on their own. Width and height are copied at construction, so the image must outlive
 * the raster and keep its size meanwhile.
 */
#include "uQVRaster.h"

#include <algorithm>

namespace {
// Red sits in the low byte: 0x000000FF becomes qRgb(255, 0, 0), with alpha set to 255.
QRgb ToRgb(uint32_t c)
{
    return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

uint32_t FromRgb(QRgb p)
{
    return uint32_t(qRed(p)) | (uint32_t(qGreen(p)) << 8) | (uint32_t(qBlue(p)) << 16);
}
} // namespace

TRaster::TRaster(QImage &img) : m_img(img), m_w(img.width()), m_h(img.height()) {}

void TRaster::Fill(uint32_t c)
{
    if (m_w > 0 && m_h > 0)
        m_img.fill(ToRgb(c));
}

void TRaster::Rect(int x1, int y1, int x2, int y2, uint32_t c)
{
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, m_w);
    y2 = std::min(y2, m_h);
    if (x1 >= x2 || y1 >= y2)
        return;
    const QRgb rgb = ToRgb(c);
    for (int y = y1; y < y2; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(m_img.scanLine(y));
        std::fill(line + x1, line + x2, rgb);
    }
}

// From 5 to 2 this paints columns 3, 4 and 5; equal ends paint nothing.
void TRaster::HLine(int x1, int x2, int y, uint32_t c)
{
    // Leaving out the end point: x1 .. x2 - 1 rightwards, x2 + 1 .. x1 leftwards.
    if (x1 <= x2)
        Rect(x1, y, x2, y + 1, c);
    else
        Rect(x2 + 1, y, x1 + 1, y + 1, c);
}

void TRaster::VLine(int x, int y1, int y2, uint32_t c)
{
    if (y1 <= y2)
        Rect(x, y1, x + 1, y2, c);
    else
        Rect(x, y2 + 1, x + 1, y1 + 1, c);
}

void TRaster::SetPixel(int x, int y, uint32_t c)
{
    if (x >= 0 && y >= 0 && x < m_w && y < m_h)
        reinterpret_cast<QRgb *>(m_img.scanLine(y))[x] = ToRgb(c);
}

uint32_t TRaster::Pixel(int x, int y, uint32_t outside) const
{
    if (x < 0 || y < 0 || x >= m_w || y >= m_h)
        return outside;
    return FromRgb(reinterpret_cast<const QRgb *>(m_img.constScanLine(y))[x]);
}

// A kept image keeps its old pixels and a new one starts undefined, so the caller has to paint all
// of it.
void SizeImage(QImage &img, int w, int h)
{
    w = std::max(w, 0);
    h = std::max(h, 0);
    if (img.width() != w || img.height() != h || img.format() != QImage::Format_RGB32)
        img = QImage(w, h, QImage::Format_RGB32);
}
