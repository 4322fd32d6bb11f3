#pragma once
// The model keeps colours as $00BBGGRR (red in the low byte); Qt wants QColor. Convert only
// where something is drawn or a platform dialog is shown.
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
