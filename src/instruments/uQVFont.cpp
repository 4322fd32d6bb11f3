/*
 * Maps a font setting to a QFont and back; the name "default" stands for the application's own
 * family in both directions, so such a setting takes the face of the platform it is opened on.
 */
#include "uQVFont.h"

#include <QApplication>

QFont ToQFont(const TFontValue &f)
{
    QFont font = QApplication::font();
    if (!f.Name.isEmpty() && f.Name != QLatin1String("default")) {
        font.setFamilies({f.Name});
        // Named Windows faces are often missing here: let the style hint pick a look-alike.
        if (f.Name.contains(QLatin1String("Console")) || f.Name.contains(QLatin1String("Courier")))
            font.setStyleHint(QFont::Monospace);
        else
            font.setStyleHint(QFont::SansSerif);
    }
    // Size 0 keeps the application font's size; QFont accepts only point sizes above zero.
    if (f.Size > 0)
        font.setPointSize(f.Size);
    font.setBold(f.Bold);
    font.setItalic(f.Italic);
    font.setStrikeOut(f.StrikeOut);
    font.setUnderline(f.Underline);
    return font;
}

TFontValue FromQFont(const QFont &font, uint32_t color)
{
    TFontValue f;
    const QString family = font.families().isEmpty() ? font.family() : font.families().front();
    f.Name = family == QApplication::font().family() ? QStringLiteral("default") : family;
    // pointSize() is -1 for a font sized in pixels; that is stored as 0.
    f.Size = font.pointSize() > 0 ? font.pointSize() : 0;
    f.Color = color;
    f.Bold = font.bold();
    f.Italic = font.italic();
    f.StrikeOut = font.strikeOut();
    f.Underline = font.underline();
    return f;
}
