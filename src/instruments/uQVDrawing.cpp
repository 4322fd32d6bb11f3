/*
 * Measures text, blends colours and scales pictures by area averaging. ResampleBitmap does the
 * scaling in two passes, across and then down; for each, AreaWeights works out which source pixels
 * a destination pixel covers, and Mix forms their weighted sum.
 */
#include "uQVDrawing.h"

#include <QFontMetrics>
#include <algorithm>
#include <cmath>
#include <vector>

int TextWidthOf(const QString &text, const QFont &font)
{
    return QFontMetrics(font).horizontalAdvance(text);
}

int TextHeightOf(const QFont &font)
{
    // A fixed sample with a capital and a descender keeps the height independent of the text
    // shown.
    return QFontMetrics(font).boundingRect(QStringLiteral("Qg")).height();
}

uint32_t BlendColor(uint32_t c1, uint32_t c2, double f)
{
    f = std::clamp(f, 0.0, 1.0);
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double a = double((c1 >> shift) & 0xFF);
        const double b = double((c2 >> shift) & 0xFF);
        // The cast truncates: f = 0.5 between 255 and 0 gives 127, not 128.
        out |= uint32_t(f * a + (1 - f) * b) << shift;
    }
    return out;
}

namespace {
struct TWeight
{
    int Src;
    double W;
};

// For each destination pixel the source pixels it covers and their weights (summing to 1).
std::vector<std::vector<TWeight>> AreaWeights(int srcLen, int dstLen)
{
    std::vector<std::vector<TWeight>> table(std::size_t(std::max(dstLen, 0)));
    if (srcLen <= 0 || dstLen <= 0)
        return table;
    const double s = double(srcLen) / dstLen;
    // Pulls borders that miss a whole number through floating-point error back onto it; otherwise
    // a neighbouring pixel would enter with a tiny weight.
    auto snap = [](double v) {
        const double r = std::round(v);
        return std::abs(v - r) < 0.000001 ? r : v;
    };
    // Scaling 3 pixels to 2 gives s = 1.5. Pixel 0 covers 0 to 1.5 and takes source 0 with 2/3 and
    // source 1 with 1/3; pixel 1 takes source 1 with 1/3 and source 2 with 2/3.
    for (int i = 0; i < dstLen; ++i) {
        const double from = snap(i * s);
        const double to = std::min(snap((i + 1) * s), double(srcLen));
        for (int j = int(std::floor(from)); j < to && j < srcLen; ++j) {
            const double part = std::min(to, j + 1.0) - std::max(from, double(j));
            if (part > 0)
                table[std::size_t(i)].push_back({j, part / s});
        }
    }
    return table;
}

// The callback at turns a source index into a pixel, so the same sum serves rows and columns.
template <class At> QRgb Mix(const std::vector<TWeight> &weights, At at)
{
    double r = 0, g = 0, b = 0;
    for (const TWeight &w : weights) {
        const QRgb p = at(w.Src);
        r += w.W * qRed(p);
        g += w.W * qGreen(p);
        b += w.W * qBlue(p);
    }
    auto ch = [](double v) { return std::clamp(int(std::lround(v)), 0, 255); };
    return qRgb(ch(r), ch(g), ch(b));
}
} // namespace

void ResampleBitmap(const QImage &srcIn, QImage &dst)
{
    if (dst.isNull() || srcIn.isNull())
        return;
    // Both passes read scan lines as QRgb, which needs 32-bit pixels. A dst in another format is
    // converted and stays RGB32 afterwards.
    const QImage src = srcIn.convertToFormat(QImage::Format_RGB32);
    if (dst.format() != QImage::Format_RGB32)
        dst = dst.convertToFormat(QImage::Format_RGB32);
    const int sw = src.width(), sh = src.height(), dw = dst.width(), dh = dst.height();

    // Already has the target width but still the source height; the second pass shrinks or
    // stretches only the columns.
    QImage mid(dw, sh, QImage::Format_RGB32);
    const auto across = AreaWeights(sw, dw);
    for (int y = 0; y < sh; ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        QRgb *out = reinterpret_cast<QRgb *>(mid.scanLine(y));
        for (int x = 0; x < dw; ++x)
            out[x] = Mix(across[std::size_t(x)], [in](int i) { return in[i]; });
    }
    const auto down = AreaWeights(sh, dh);
    for (int x = 0; x < dw; ++x)
        for (int y = 0; y < dh; ++y)
            dst.setPixel(x, y, Mix(down[std::size_t(y)], [&mid, x](int i) {
                             return reinterpret_cast<const QRgb *>(mid.constScanLine(i))[x];
                         }));
}
