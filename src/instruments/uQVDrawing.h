#pragma once
// Drawing helpers every instrument kind may use: text measuring, colour blending and picture
// resampling.
#include <QFont>
#include <QImage>
#include <QString>
#include <cstdint>

// Width in pixels of text drawn in font.
int TextWidthOf(const QString &text, const QFont &font);
// Height in pixels of "Qg" drawn in font.
int TextHeightOf(const QFont &font);
// f (clamped to 0..1) of c1 plus 1 - f of c2, per channel, truncated. Flag bytes are ignored.
uint32_t BlendColor(uint32_t c1, uint32_t c2, double f);
// Scales src to dst's size by area averaging, rows first, then columns.
void ResampleBitmap(const QImage &src, QImage &dst);
