/*
 * Translates a font setting between the model's plain value, Qt's QFont and the project file's
 * TFLFont. The name "default" and the size 0 stand for the application's font, so such a setting
 * follows the platform instead of fixing a face. QFont has no colour, so ToQFont drops it and
 * ApplyFontValue sets it through the palette.
 */
#include "uQVFont.h"

#include "uQVLimits.h"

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
    // A size of 0 or less keeps the application font's size.
    if (f.Size > 0)
        font.setPointSize(std::min(f.Size, MaxFontSize));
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
    // A font set in pixels reports a point size of -1, which is stored as 0.
    f.Size = font.pointSize() > 0 ? font.pointSize() : 0;
    f.Color = color;
    f.Bold = font.bold();
    f.Italic = font.italic();
    f.StrikeOut = font.strikeOut();
    f.Underline = font.underline();
    return f;
}

TFLFont ToFLFont(const TFontValue &f)
{
    return TFLFont{f.Name, f.Size, f.Color, f.Bold, f.Italic, f.StrikeOut, f.Underline};
}

TFontValue FromFLFont(const TFLFont &f)
{
    TFontValue v;
    // An empty name becomes "default", so both spellings compare equal.
    v.Name = f.Name.isEmpty() ? QStringLiteral("default") : f.Name;
    v.Size = f.Size;
    v.Color = f.Color;
    v.Bold = f.Bold;
    v.Italic = f.Italic;
    v.StrikeOut = f.StrikeOut;
    v.Underline = f.Underline;
    return v;
}

void ApplyFontValue(QWidget *w, const TFontValue &f)
{
    w->setFont(ToQFont(f));
    QPalette pal = w->palette();
    const QColor c = ToQColorOr(f.Color, Qt::black);
    pal.setColor(QPalette::WindowText, c);
    pal.setColor(QPalette::Text, c);
    w->setPalette(pal);
}
