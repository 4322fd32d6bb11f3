#pragma once
// The picture of a send button: a built-in picture resampled to the button, its light grey
// background drawn transparent.
#include <QImage>
#include <QString>
#include <cstdint>

class QAbstractButton;

constexpr uint32_t GlyphTransparent = 0x00DDDDDD;

// The built-in picture of that name ("ausgang4", "eingang") at size x size; a plain square in
// the transparent colour if there is none.
QImage BuiltInPicture(const QString &name, int size);

// Makes glyph d x d from source by area averaging and shows it on button; d <= 0 takes the
// picture away. Nothing is redone while the size stays.
void SetButtonGlyph(QAbstractButton *button, const QImage &source, int d, QImage &glyph);
