#include "uWireText.h"

#include <algorithm>

namespace {
void Append(QString &out, char32_t c)
{
    if (QChar::requiresSurrogates(c)) {
        out.append(QChar(QChar::highSurrogate(c)));
        out.append(QChar(QChar::lowSurrogate(c)));
    } else {
        out.append(QChar(char16_t(c)));
    }
}
} // namespace

QString WireToText(QByteArrayView bytes)
{
    // Most payloads are plain ASCII: nothing to decode.
    if (std::all_of(bytes.begin(), bytes.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return QString::fromLatin1(bytes);
    QString out;
    out.reserve(bytes.size());
    TUtf8Stream stream;
    auto sink = [&out](char32_t c) { Append(out, c); };
    stream.Feed(bytes, sink);
    stream.Flush(sink);
    return out;
}

QByteArray TextToWire(const QString &text)
{
    return text.toUtf8();
}

qsizetype CompleteUtf8Length(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    // A sequence is at most four bytes: its lead byte lies within the last three.
    for (qsizetype i = n - 1; i >= 0 && i >= n - 3; --i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if ((b & 0xC0) == 0x80)
            continue; // continuation byte: look further back for the lead
        const int need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        return n - i < need ? i : n;
    }
    return n;
}

qsizetype WireLength(QStringView text)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80)
            n += 1;
        else if (c < 0x800)
            n += 2;
        else if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
                 QChar::isLowSurrogate(text[i + 1].unicode())) {
            n += 4; // one character of four bytes
            ++i;
        } else if (QChar::isSurrogate(c)) {
            n += 1; // a lone surrogate goes out as "?"
        } else
            n += 3;
    }
    return n;
}
