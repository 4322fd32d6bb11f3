#pragma once
// A font setting as the model holds it: face, size, colour and style flags. Rows and project
// entries pass this plain value; widgets map it to QFont.
#include "uFLFont.h"
#include "uQVColor.h"

#include <QFont>
#include <QString>
#include <QWidget>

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
// Applies a font setting to a label or edit box (colour through the palette).
void ApplyFontValue(QWidget *w, const TFontValue &f);
// Colour is not part of QFont; the caller supplies it.
TFontValue FromQFont(const QFont &font, uint32_t color);

// The project file's font value.
TFLFont ToFLFont(const TFontValue &f);
TFontValue FromFLFont(const TFLFont &f);

// Binds the project-file key "font" of an instrument class C whose Font()/SetFont() hold a
// TFontValue; items of another class are left alone.
template <class C, class Binder>
void BindFontKey(Binder &b)
{
    b.Font(
        QStringLiteral("font"),
        [](auto *e) {
            auto *c = dynamic_cast<C *>(e);
            return c ? ToFLFont(c->Font()) : TFLFont{};
        },
        [](auto *e, const TFLFont &f) {
            if (auto *c = dynamic_cast<C *>(e))
                c->SetFont(FromFLFont(f));
        });
}
