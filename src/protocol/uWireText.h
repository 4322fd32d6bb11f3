#pragma once
// Text on the wire is UTF-8 both ways. This is the one place where received bytes become text
// and typed text becomes bytes, so every receive path (channel texts, console, terminal view)
// reads a payload the same way.
//
// A byte that does not belong to a well-formed UTF-8 sequence is read as the Latin-1 character
// of the same code (a device that still sends single-byte text, "°" as $B0, shows what it
// meant); a well-formed sequence is never taken for two Latin-1 letters.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Incremental decoder for a byte stream that may split a sequence between two pieces (the
// terminal view's echo). Holds at most three bytes of an unfinished sequence.
class TUtf8Stream
{
public:
    // Calls sink(char32_t) for every character the bytes complete, in order.
    template <class Sink> void Feed(QByteArrayView bytes, Sink &&sink);
    // The stream ends here: an unfinished sequence becomes Latin-1 characters.
    template <class Sink> void Flush(Sink &&sink);
    void Reset() { m_length = 0; }
    bool Pending() const { return m_length > 0; }

private:
    // Sequence length announced by a lead byte; 0 for a byte that cannot start one.
    static int LeadLength(unsigned char b);
    // Whether b may follow the bytes held so far.
    bool Continues(unsigned char b) const;
    // A byte outside any sequence: its Latin-1 character, or the replacement mark for the
    // Latin-1 control codes $80 to $9F, which show nothing.
    static char32_t Latin1(unsigned char b) { return b >= 0x80 && b < 0xA0 ? 0xFFFD : b; }

    unsigned char m_bytes[4] = {};
    int m_length = 0;   // bytes held of the sequence being read
    int m_expected = 0; // its full length
};

// A whole payload as text.
QString WireToText(QByteArrayView bytes);
// Typed text as it goes out.
QByteArray TextToWire(const QString &text);
// The number of bytes TextToWire(text) makes, without making them.
qsizetype WireLength(QStringView text);

// The length of bytes without an unfinished multi-byte sequence at its end: where a frame may
// be cut so that no character is split.
qsizetype CompleteUtf8Length(QByteArrayView bytes);

// ---- implementation ----

inline int TUtf8Stream::LeadLength(unsigned char b)
{
    if (b >= 0xC2 && b <= 0xDF)
        return 2;
    if (b >= 0xE0 && b <= 0xEF)
        return 3;
    if (b >= 0xF0 && b <= 0xF4)
        return 4;
    return 0;
}

inline bool TUtf8Stream::Continues(unsigned char b) const
{
    if ((b & 0xC0) != 0x80)
        return false;
    if (m_length != 1)
        return true;
    // The second byte rules out overlong forms, surrogates and code points past U+10FFFF.
    switch (m_bytes[0]) {
    case 0xE0:
        return b >= 0xA0;
    case 0xED:
        return b <= 0x9F;
    case 0xF0:
        return b >= 0x90;
    case 0xF4:
        return b <= 0x8F;
    default:
        return true;
    }
}

template <class Sink> void TUtf8Stream::Feed(QByteArrayView bytes, Sink &&sink)
{
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (m_length > 0) {
            if (Continues(b)) {
                m_bytes[m_length++] = b;
                if (m_length < m_expected)
                    continue;
                char32_t c = m_bytes[0] & (0x7F >> m_expected);
                for (int i = 1; i < m_expected; ++i)
                    c = (c << 6) | (m_bytes[i] & 0x3F);
                m_length = 0;
                sink(c);
                continue;
            }
            Flush(sink); // broken off: what was held is Latin-1; b starts afresh
        }
        if (b < 0x80) {
            sink(char32_t(b));
        } else if (const int n = LeadLength(b)) {
            m_bytes[0] = b;
            m_length = 1;
            m_expected = n;
        } else {
            sink(Latin1(b));
        }
    }
}

template <class Sink> void TUtf8Stream::Flush(Sink &&sink)
{
    const int n = m_length;
    m_length = 0;
    for (int i = 0; i < n; ++i)
        sink(Latin1(m_bytes[i]));
}
