/*
 * Turns single settings of an item into the text that follows a key in a project line, and back
 * again. Save and LoadValue deal in text, while Get and Put carry the same setting as a typed
 * TFLValue, so copying needs no formatting or parsing. The entries keep no setting themselves;
 * they reach it through callbacks on the item passed in. LoadValue calls the setter only once the
 * text has been understood, except for fonts, where gaps are filled with defaults. The FL
 * functions hold the syntax that writing and reading have to agree on.
 */
#include "uFLEntries.h"

#include "uQVConvert.h"

namespace {
bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The text from `from` up to the next blank; `blankFollows` tells whether a blank ends it.
QStringView UpToBlank(QStringView v, qsizetype from, bool *blankFollows = nullptr)
{
    const qsizetype blank = v.indexOf(u' ', from);
    if (blankFollows)
        *blankFollows = blank >= 0;
    // Without a further blank the field runs to the end. In "size=10 color=5", starting at 5 gives
    // "10" with a blank after it, and starting at 14 gives "5" with none.
    return blank < 0 ? v.mid(from) : v.mid(from, blank - from);
}

template <class V> TFLValue GetWith(const TFLGetter<V> &getter, const TFLItem &item)
{
    // A missing getter gives a default-constructed TFLValue, so two reads through such an entry
    // compare equal.
    return getter ? TFLValue(getter(item)) : TFLValue();
}

template <class V>
void PutWith(const TFLSetter<V> &setter, const TFLItem &item, const TFLValue &value)
{
    // get_if gives null when the value holds another type. Nothing is converted: an int32_t handed
    // to a double entry is dropped.
    if (const V *v = std::get_if<V>(&value); v && setter)
        setter(item, *v);
}

// The position right after the first occurrence of key, or -1.
qsizetype After(QStringView v, QStringView key)
{
    const qsizetype at = v.indexOf(key);
    return at < 0 ? -1 : at + key.size();
}
} // namespace

bool FLStorableText(QStringView text)
{
    return !text.contains(u'"') && FLStorableString(text);
}

bool FLStorableString(QStringView text)
{
    return !text.contains(u'\n') && !text.contains(u'\r');
}

// --- Integer ---------------------------------------------------------------------------------

QString TFLEInteger::Save(const TFLItem &item)
{
    return Getter ? QString::number(Getter(item)) : QString();
}

bool TFLEInteger::LoadValue(const TFLItem &item, QStringView value)
{
    int32_t v = 0;
    if (!Setter || !StrToIntCheck(value, v))
        return false;
    Setter(item, v);
    return true;
}

TFLValue TFLEInteger::Get(const TFLItem &item)
{
    return GetWith(Getter, item);
}

void TFLEInteger::Put(const TFLItem &item, const TFLValue &value)
{
    PutWith(Setter, item, value);
}

// --- Real ------------------------------------------------------------------------------------

QString TFLEReal::Save(const TFLItem &item)
{
    QString text;
    if (Getter)
        FloatToTextCheck(Getter(item), text);
    return text;
}

bool TFLEReal::LoadValue(const TFLItem &item, QStringView value)
{
    double v = 0;
    if (!Setter || !StrToFloatCheck(value, v))
        return false;
    Setter(item, v);
    return true;
}

TFLValue TFLEReal::Get(const TFLItem &item)
{
    return GetWith(Getter, item);
}

void TFLEReal::Put(const TFLItem &item, const TFLValue &value)
{
    PutWith(Setter, item, value);
}

// --- Bool ------------------------------------------------------------------------------------

QString TFLEBool::Save(const TFLItem &item)
{
    return Getter ? BoolToText(Getter(item)) : QString();
}

bool TFLEBool::LoadValue(const TFLItem &item, QStringView value)
{
    bool v = false;
    if (!Setter || !StrToBoolCheck(value, v))
        return false;
    Setter(item, v);
    return true;
}

TFLValue TFLEBool::Get(const TFLItem &item)
{
    return GetWith(Getter, item);
}

void TFLEBool::Put(const TFLItem &item, const TFLValue &value)
{
    PutWith(Setter, item, value);
}

// --- Color -----------------------------------------------------------------------------------

bool FLParseColor(QStringView value, uint32_t &colour)
{
    int32_t v = 0;
    if (!StrToIntTry(value, v))
        return false;
    // The cast keeps the bit pattern, so a colour with the top bit set survives the signed parse:
    // -1 becomes 0xFFFFFFFF. On failure colour keeps what the caller put there.
    colour = uint32_t(v);
    return true;
}

QString TFLEColor::Save(const TFLItem &item)
{
    if (!Getter)
        return {};
    // Has to come before the getter, whose only argument is the item; CurrentIndex() is how it can
    // tell which index is meant. The index stays set after the call.
    SetCurrentIndex(Index);
    return ColorToText(Getter(item));
}

bool TFLEColor::LoadValue(const TFLItem &item, QStringView value)
{
    uint32_t v = 0;
    if (!Setter || !FLParseColor(value, v))
        return false;
    SetCurrentIndex(Index);
    Setter(item, v);
    return true;
}

TFLValue TFLEColor::Get(const TFLItem &item)
{
    SetCurrentIndex(Index);
    return GetWith(Getter, item);
}

void TFLEColor::Put(const TFLItem &item, const TFLValue &value)
{
    SetCurrentIndex(Index);
    PutWith(Setter, item, value);
}

// --- IntXY -----------------------------------------------------------------------------------

bool FLParseIntXY(QStringView v, int32_t &x, int32_t &y)
{
    // For "x=120 y=48" the first loop stops at p = 5, v[6] is the "y", and the second number spans
    // 8 up to 10.
    if (v.isEmpty() || v[0] != u'x')
        return false;
    qsizetype p = 2; // the character after "x" is not looked at
    while (p < v.size() && IsDigit(v[p]))
        ++p;
    // p still at 2 means there was no digit, which also turns away a sign. The size test keeps v[p
    // + 1] in range. The characters at p and right after the "y" are skipped unchecked.
    if (p <= 2 || p + 1 >= v.size() || v[p + 1] != u'y')
        return false;
    const qsizetype yStart = p + 3;
    qsizetype yEnd = yStart;
    while (yEnd < v.size() && IsDigit(v[yEnd]))
        ++yEnd;
    // In "x=1 y" yStart lies past the end, so the loop never runs and the value is refused here,
    // before mid() is used. Text after the second number is ignored.
    if (yEnd == yStart)
        return false;
    // A number beyond 32 bits is as unreadable as one with a sign.
    return StrToIntCheck(v.mid(2, p - 2), x) && StrToIntCheck(v.mid(yStart, yEnd - yStart), y);
}

QString TFLEIntXY::Save(const TFLItem &item)
{
    if (!GetterX || !GetterY)
        return {};
    return QStringLiteral("x=%1 y=%2").arg(GetterX(item)).arg(GetterY(item));
}

bool TFLEIntXY::LoadValue(const TFLItem &item, QStringView value)
{
    // The parser may already have stored x when y turns out too large. Parsing into locals means
    // the setters run for both coordinates or for neither.
    int32_t x = 0, y = 0;
    if (!SetterX || !SetterY || !FLParseIntXY(value, x, y))
        return false;
    SetterX(item, x);
    SetterY(item, y);
    return true;
}

TFLValue TFLEIntXY::Get(const TFLItem &item)
{
    if (!GetterX || !GetterY)
        return {};
    return std::pair<int32_t, int32_t>(GetterX(item), GetterY(item));
}

void TFLEIntXY::Put(const TFLItem &item, const TFLValue &value)
{
    const auto *xy = std::get_if<std::pair<int32_t, int32_t>>(&value);
    if (!xy || !SetterX || !SetterY)
        return;
    SetterX(item, xy->first);
    SetterY(item, xy->second);
}

// --- String ----------------------------------------------------------------------------------

QString TFLEString::Save(const TFLItem &item)
{
    if (!Getter)
        return {};
    SetCurrentIndex(Index);
    const QString text = Getter(item);
    // The test runs before the trim below, so a text whose only line break is at its very end also
    // gives an empty value.
    if (!FLStorableString(text))
        return {};
    qsizetype n = text.size();
    // Drops trailing blanks and control characters, "abc" plus a tab becoming "abc". The trim in
    // WriteLine cannot do this, because the closing quote stands after them.
    while (n > 0 && text[n - 1].unicode() < 33)
        --n;
    return u'"' + text.left(n) + u'"';
}

bool TFLEString::LoadValue(const TFLItem &item, QStringView value)
{
    // A lone quote is not a quoted text.
    if (!Setter || value.size() < 2 || value.front() != u'"' || value.back() != u'"')
        return false;
    SetCurrentIndex(Index);
    // Only the outer quotes go, so the five characters "a"b" give a"b, and "" sets an empty text.
    // toString() makes a copy that no longer depends on the line being read.
    Setter(item, value.mid(1, value.size() - 2).toString());
    return true;
}

TFLValue TFLEString::Get(const TFLItem &item)
{
    SetCurrentIndex(Index);
    return GetWith(Getter, item);
}

void TFLEString::Put(const TFLItem &item, const TFLValue &value)
{
    SetCurrentIndex(Index);
    PutWith(Setter, item, value);
}

// --- Font ------------------------------------------------------------------------------------

void FLParseFont(QStringView v, TFLFont &font)
{
    // Each field is searched for separately in the whole value, so a missing or unreadable one
    // leaves its member of font as it was and does not stop the others.
    qsizetype at = After(v, u"name=\"");
    if (at >= 0) {
        const qsizetype close = v.indexOf(u'"', at);
        // close is -1 without a closing quote and equals at for an empty name; both keep the name
        // font came with.
        if (close > at)
            font.Name = v.mid(at, close - at).toString();
    }
    at = After(v, u"size=");
    if (at >= 0) {
        bool blank = false;
        const QStringView text = UpToBlank(v, at, &blank);
        int32_t size = 0;
        // The size counts only when a blank ends it, so a value that stops after "size=10" changes
        // nothing. FLFontToText meets this by putting the colour behind the size.
        if (blank && StrToIntCheck(text, size))
            font.Size = size;
    }
    at = After(v, u"color=");
    if (at >= 0) {
        uint32_t colour = 0;
        // The colour may be the last field, as it is when FLFontToText has no style to write.
        if (FLParseColor(UpToBlank(v, at), colour))
            font.Color = colour;
    }
    at = After(v, u"style=");
    if (at >= 0) {
        const QStringView region = UpToBlank(v, at);
        // The text can turn a style on but not off: one already set in font stays set. The words
        // are found anywhere in the region, so their order does not matter.
        font.Bold = font.Bold || region.contains(u"bold");
        font.Italic = font.Italic || region.contains(u"italic");
        font.StrikeOut = font.StrikeOut || region.contains(u"strikeout");
        font.Underline = font.Underline || region.contains(u"underline");
    }
}

QString FLFontToText(const TFLFont &font)
{
    // FLParseFont ends the name at the next quote, so a name holding a quote or a line break is
    // written empty and reads back as the default.
    const QString name = FLStorableText(font.Name) ? font.Name : QString();
    // Concatenated, not arg()-chained: a name may itself contain "%1".
    QString text = QStringLiteral("name=\"") + name + QStringLiteral("\" size=") +
                   QString::number(font.Size) + QStringLiteral(" color=") + ColorToText(font.Color);
    QStringList styles;
    if (font.Bold)
        styles << QStringLiteral("bold");
    if (font.Italic)
        styles << QStringLiteral("italic");
    if (font.StrikeOut)
        styles << QStringLiteral("strikeout");
    if (font.Underline)
        styles << QStringLiteral("underline");
    // Bold and Italic together give " style=bold,italic". There must be no blank between the
    // words, because the parser stops at the first one.
    if (!styles.isEmpty())
        text += QStringLiteral(" style=") + styles.join(u',');
    return text;
}

QString TFLEFont::Save(const TFLItem &item)
{
    return Getter ? FLFontToText(Getter(item)) : QString();
}

bool TFLEFont::LoadValue(const TFLItem &item, QStringView value)
{
    if (!Setter)
        return false;
    // Starts from a fresh font, not from the item's present one: fields the value lacks go back to
    // the TFLFont defaults, and the setter runs even if nothing was recognised.
    TFLFont font;
    FLParseFont(value, font);
    Setter(item, font);
    return true;
}

TFLValue TFLEFont::Get(const TFLItem &item)
{
    return GetWith(Getter, item);
}

void TFLEFont::Put(const TFLItem &item, const TFLValue &value)
{
    PutWith(Setter, item, value);
}

// --- Enum ------------------------------------------------------------------------------------

QString TFLEEnum::Save(const TFLItem &item)
{
    if (!Getter)
        return {};
    const int32_t i = Getter(item);
    // With three names, positions -1 and 3 both give an empty value instead of reading outside the
    // list.
    return i >= 0 && i < ValueNames.size() ? ValueNames[i] : QString();
}

bool TFLEEnum::LoadValue(const TFLItem &item, QStringView value)
{
    if (!Setter)
        return false;
    for (qsizetype i = 0; i < ValueNames.size(); ++i) {
        // Case is ignored, and the first match wins if two names differ only in case. Positions
        // are what the accessors see, so reordering ValueNames changes what a stored name means to
        // them.
        if (value.compare(ValueNames[i], Qt::CaseInsensitive) == 0) {
            Setter(item, int32_t(i));
            return true;
        }
    }
    return false;
}

TFLValue TFLEEnum::Get(const TFLItem &item)
{
    // Carries the bare position without the range check Save makes, so a position that has no name
    // still survives copying.
    return GetWith(Getter, item);
}

void TFLEEnum::Put(const TFLItem &item, const TFLValue &value)
{
    PutWith(Setter, item, value);
}
