#pragma once
// Colour helpers of the custom controls. The model keeps colours as $00BBGGRR (red in the low
// byte); conversion to QColor happens only here, at the drawing edge.
#include <QColor>
#include <cstdint>

namespace ctlcolor {

inline QColor ToQColor(uint32_t c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

inline uint32_t FromQColor(const QColor &c)
{
    return uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16);
}

inline uint32_t FromRgb(QRgb c)
{
    return uint32_t(qRed(c)) | (uint32_t(qGreen(c)) << 8) | (uint32_t(qBlue(c)) << 16);
}

// f (clamped to 0..1) of c1 plus 1 - f of c2, per channel, truncated; the flag byte is dropped.
inline uint32_t Blend(uint32_t c1, uint32_t c2, double f)
{
    if (f < 0.0)
        f = 0.0;
    if (f > 1.0)
        f = 1.0;
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const double a = double((c1 >> shift) & 0xFF);
        const double b = double((c2 >> shift) & 0xFF);
        out |= uint32_t(int(f * a + (1.0 - f) * b)) << shift;
    }
    return out;
}

} // namespace ctlcolor
