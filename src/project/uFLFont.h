#pragma once
// A font as the project file holds it. The user interface maps it to and from its own font
// objects; an empty name and size 0 stand for the platform's default face and size.
#include <QString>
#include <cstdint>

struct TFLFont
{
    QString Name;
    int32_t Size = 0;
    uint32_t Color = 0x00000000; // $00BBGGRR
    bool Bold = false;
    bool Italic = false;
    bool StrikeOut = false;
    bool Underline = false;

    bool operator==(const TFLFont &) const = default;
};
