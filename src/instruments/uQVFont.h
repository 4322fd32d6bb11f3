#pragma once
// A font setting as the model holds it: face, size, colour and style flags. Rows and project
// entries pass this plain value; widgets map it to QFont.
#include "uFLFont.h"
#include "uQVColor.h"

#include <QFont>
#include <QString>

struct TFontValue
{
    QString Name = QStringLiteral("default"); // "default": the platform's face
    int Size = 0;                             // points; 0: the platform's size
    uint32_t Color = clDefault;
    bool Bold = false;
    bool Italic = false;
    bool StrikeOut = false;
    bool Underline = false;

    bool operator==(const TFontValue &) const = default;
};

QFont ToQFont(const TFontValue &f);
// Colour is not part of QFont; the caller supplies it.
TFontValue FromQFont(const QFont &font, uint32_t color);

// The project file's font value.
TFLFont ToFLFont(const TFontValue &f);
TFontValue FromFLFont(const TFLFont &f);
