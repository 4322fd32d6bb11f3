#pragma once
// The typed entries of a section definition. Each holds getter and setter callbacks that act on
// the item handed in; an entry without accessors writes an empty value and ignores reading.
// Colour and string entries publish their Index in CurrentIndex before every accessor call.
#include "uFLFont.h"
#include "uFileLoader.h"

#include <cstdint>

template <class V>
using TFLGetter = std::function<V(const TFLItem &)>;
template <class V>
using TFLSetter = std::function<void(const TFLItem &, const V &)>;

// Unsigned decimal digits only; written with a "-" for negative values.
class TFLEInteger : public TFLEintrag
{
public:
    using TFLEintrag::TFLEintrag;
    TFLGetter<int32_t> Getter;
    TFLSetter<int32_t> Setter;
    QString Save(const TFLItem &item) override;
    bool LoadValue(const TFLItem &item, QStringView value) override;
    TFLValue Get(const TFLItem &item) override;
    void Put(const TFLItem &item, const TFLValue &value) override;
};

// Written in the general number format; read with "." or "," as the separator.
class TFLEReal : public TFLEintrag
{
public:
    using TFLEintrag::TFLEintrag;
    TFLGetter<double> Getter;
    TFLSetter<double> Setter;
    QString Save(const TFLItem &item) override;
    bool LoadValue(const TFLItem &item, QStringView value) override;
    TFLValue Get(const TFLItem &item) override;
    void Put(const TFLItem &item, const TFLValue &value) override;
};

// "true" / "false"; reading looks only at how the value begins.
class TFLEBool : public TFLEintrag
{
public:
    using TFLEintrag::TFLEintrag;
    TFLGetter<bool> Getter;
    TFLSetter<bool> Setter;
    QString Save(const TFLItem &item) override;
    bool LoadValue(const TFLItem &item, QStringView value) override;
    TFLValue Get(const TFLItem &item) override;
    void Put(const TFLItem &item, const TFLValue &value) override;
};

// "$" and eight upper-case hex digits; reading also takes a decimal integer. All 32 bits count.
class TFLEColor : public TFLEintrag
{
public:
    using TFLEintrag::TFLEintrag;
    TFLGetter<uint32_t> Getter;
    TFLSetter<uint32_t> Setter;
    QString Save(const TFLItem &item) override;
    bool LoadValue(const TFLItem &item, QStringView value) override;
    TFLValue Get(const TFLItem &item) override;
    void Put(const TFLItem &item, const TFLValue &value) override;
};

// "x=120 y=48"; both coordinates unsigned. Setter X runs before setter Y.
class TFLEIntXY : public TFLEintrag
{
public:
    using TFLEintrag::TFLEintrag;
    TFLGetter<int32_t> GetterX;
    TFLSetter<int32_t> SetterX;
    TFLGetter<int32_t> GetterY;
    TFLSetter<int32_t> SetterY;
    QString Save(const TFLItem &item) override;
    bool LoadValue(const TFLItem &item, QStringView value) override;
    TFLValue Get(const TFLItem &item) override;
    void Put(const TFLItem &item, const TFLValue &value) override;
};

// A text in double quotes. A text that a line cannot carry (one with a double quote or a line
// break) is written as the key alone and so reads back as the default.
class TFLEString : public TFLEintrag
{
public:
    using TFLEintrag::TFLEintrag;
    TFLGetter<QString> Getter;
    TFLSetter<QString> Setter;
    QString Save(const TFLItem &item) override;
    bool LoadValue(const TFLItem &item, QStringView value) override;
    TFLValue Get(const TFLItem &item) override;
    void Put(const TFLItem &item, const TFLValue &value) override;
};

// name="Arial" size=10 color=$00000000 style=bold,italic,strikeout,underline
class TFLEFont : public TFLEintrag
{
public:
    using TFLEintrag::TFLEintrag;
    TFLGetter<TFLFont> Getter;
    TFLSetter<TFLFont> Setter;
    QString Save(const TFLItem &item) override;
    bool LoadValue(const TFLItem &item, QStringView value) override;
    TFLValue Get(const TFLItem &item) override;
    void Put(const TFLItem &item, const TFLValue &value) override;
};

// One of ValueNames, stored by name and handed to the accessors as its position.
class TFLEEnum : public TFLEintrag
{
public:
    using TFLEintrag::TFLEintrag;
    QStringList ValueNames;
    TFLGetter<int32_t> Getter;
    TFLSetter<int32_t> Setter;
    QString Save(const TFLItem &item) override;
    bool LoadValue(const TFLItem &item, QStringView value) override;
    TFLValue Get(const TFLItem &item) override;
    void Put(const TFLItem &item, const TFLValue &value) override;
};

// Value parsers shared with anything that reads the same syntax.
bool FLParseColor(QStringView value, uint32_t &colour);
bool FLParseIntXY(QStringView value, int32_t &x, int32_t &y);
// Applies what the value names to font, which holds the defaults on entry.
void FLParseFont(QStringView value, TFLFont &font);
QString FLFontToText(const TFLFont &font);
// A text a line can carry inside a quoted field that ends at the next quote (a font name): no
// double quote, no line break.
bool FLStorableText(QStringView text);
// A string value a line can carry: no line break. Quotes are fine, since the reader takes
// everything between the first and the last character.
bool FLStorableString(QStringView text);
