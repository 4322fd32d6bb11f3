#pragma once
// The model keeps colours as $00BBGGRR (red in the low byte); Qt wants QColor. Convert only
// where something is drawn or a platform dialog is shown. The one colour header of every
// widget floor.
#include <QColor>
#include <cstdint>

// The platform's "default colour" marker carried by font colours.
constexpr uint32_t clDefault = 0x20000000;

inline QColor ToQColor(uint32_t c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

inline uint32_t FromQColor(const QColor &c)
{
    return uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16);
}

// Colours with the default marker (or any other flag in the high byte) drawn as the given
// fallback, so that a font in the default colour shows black.
inline QColor ToQColorOr(uint32_t c, const QColor &fallback)
{
    return (c & 0xFF000000u) ? fallback : ToQColor(c);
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
