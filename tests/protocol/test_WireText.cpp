// Text on the wire is UTF-8: received bytes become text in one place, split sequences wait for
// their rest, bytes outside any sequence read as Latin-1, and a cut never splits a character.
#include "TestSupport.h"
#include "uTerminal.h"
#include "WiredTerminal.h"
#include "uWireText.h"

#include <gtest/gtest.h>

using testsupport::U8;

namespace {

struct DecodeCase
{
    const char *name;
    QByteArray bytes;
    QString text;
};

TEST(WireText, BytesBecomeText)
{
    const DecodeCase cases[] = {
        {"ascii", "Test 12", QStringLiteral("Test 12")},
        {"two-byte", U8(u8"Grüße"), QStringLiteral("Grüße")},
        {"degree", U8(u8"21,5 °C"), QStringLiteral("21,5 °C")},
        {"three-byte", "\xE2\x82\xAC", QStringLiteral("€")},
        {"four-byte", "\xF0\x9F\x98\x80", QString::fromUcs4(U"\U0001F600", 1)},
        // A device that still sends single bytes: what it meant.
        {"latin-1 degree", QByteArray("21,5 \xB0") + 'C', QStringLiteral("21,5 °C")},
        {"latin-1 umlaut", QByteArray("Gr\xFC\xDF") + 'e', QStringLiteral("Grüße")},
        {"lone continuation", "a\x80z", QStringLiteral("a\uFFFDz")},
        {"lead without its rest", "a\xC3", QStringLiteral("aÃ")},
        {"broken off by ASCII", "\xE2\x82z", QStringLiteral("â\uFFFDz")},
        {"overlong", "\xC0\xAF", QStringLiteral("À¯")},
        {"surrogate", "\xED\xA0\x80", QStringLiteral("í\u00A0\uFFFD")},
        {"past U+10FFFF", "\xF4\x90\x80\x80", QStringLiteral("ô\uFFFD\uFFFD\uFFFD")},
        {"empty", "", QString()},
    };
    for (const DecodeCase &c : cases)
        EXPECT_EQ(WireToText(c.bytes), c.text) << c.name;
}

TEST(WireText, TextGoesOutAsUtf8)
{
    EXPECT_EQ(TextToWire(QStringLiteral("#5Sü;")), QByteArray("#5S\xC3\xBC;"));
    EXPECT_EQ(TextToWire(QStringLiteral("°C")), QByteArray("\xC2\xB0") + 'C');
    // Round trip of every kind of character.
    const QString all = QStringLiteral("aÄ€") + QString::fromUcs4(U"\U0001F600", 1);
    EXPECT_EQ(WireToText(TextToWire(all)), all);
}

TEST(WireText, StreamKeepsASplitCharacterForItsRest)
{
    const QByteArray bytes = "x\xF0\x9F\x98\x80y\xC3\xBC";
    for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
        TUtf8Stream stream;
        std::u32string got;
        auto put = [&got](char32_t c) { got += c; };
        stream.Feed(QByteArrayView(bytes).first(cut), put);
        stream.Feed(QByteArrayView(bytes).sliced(cut), put);
        EXPECT_FALSE(stream.Pending());
        EXPECT_EQ(got, std::u32string(U"x\U0001F600y\u00FC")) << cut;
    }
    TUtf8Stream stream;
    std::u32string got;
    auto put = [&got](char32_t c) { got += c; };
    stream.Feed("a\xE2\x82", put);
    EXPECT_TRUE(stream.Pending());
    stream.Flush(put); // the stream ends: what was held reads as Latin-1
    EXPECT_EQ(got, std::u32string(U"a\u00E2\uFFFD"));
}

TEST(WireText, CompleteLengthLeavesOutAnUnfinishedCharacter)
{
    struct
    {
        QByteArray bytes;
        qsizetype length;
    } cases[] = {
        {"abc", 3},           {"ab\xC3", 2},       {"ab\xC3\xBC", 4},       {"a\xE2\x82", 1},
        {"a\xE2\x82\xAC", 4}, {"\xF0\x9F\x98", 0}, {"\xF0\x9F\x98\x80", 4}, {"", 0},
        {"a\x80", 2}, // a stray byte is no sequence
    };
    for (const auto &c : cases)
        EXPECT_EQ(CompleteUtf8Length(c.bytes), c.length) << c.bytes.toHex().constData();
}

class RecordingConsole : public TConsoleSink
{
public:
    QStringList written;
    bool ConsoleActive() const override { return true; }
    void ConsoleWrite(const QString &text) override { written << text; }
};

TEST(WireText, DecodeReadsTextsAndConsoleAsUtf8AndCountsBytes)
{
    TWiredTerminal terminal;
    RecordingConsole console;
    terminal.SetConsole(&console);
    std::lock_guard lock(terminal.DecodeLock);
    terminal.Decode(QByteArrayView(U8(u8"#25SGrüße;")), nullptr);
    EXPECT_EQ(terminal.Kanal[25].Text, QStringLiteral("Grüße"));
    terminal.Decode(QByteArrayView(U8(u8"#0S21 °C\\n;")), nullptr);
    EXPECT_EQ(console.written, QStringList{QStringLiteral("21 °C\\n")});
    // A typed frame (manual receive) goes in as UTF-8 too.
    terminal.Decode(QStringLiteral("#26S€;"), nullptr);
    EXPECT_EQ(terminal.Kanal[26].Text, QStringLiteral("€"));
    // The frame limit counts bytes: 126 two-byte characters make a frame of 257 bytes.
    const QByteArray umlauts = QString(126, QChar(u'ü')).toUtf8();
    terminal.Decode(QByteArrayView(QByteArray("#27S") + umlauts.left(250) + ";"), nullptr);
    EXPECT_EQ(terminal.Kanal[27].Text, QString(125, QChar(u'ü')));
    terminal.Decode(QByteArrayView(QByteArray("#28S") + umlauts + ";"), nullptr);
    EXPECT_EQ(terminal.Kanal[28].Text, QString());
}

TEST(WireText, WireLengthCountsTheBytesTextToWireMakes)
{
    const QString cases[] = {
        QString(),
        QStringLiteral("#1F10;"),
        QString::fromUtf8("°C äöü"),
        QString::fromUtf8("€ 漢字"),
        QString::fromUtf8("😀 a 😀"),
        QString(QChar(0xD800)) + u'a', // a lone surrogate
        QString(u'a') + QChar(0xDC00),
    };
    for (const QString &text : cases)
        EXPECT_EQ(WireLength(text), TextToWire(text).size()) << text.toStdString();
}

} // namespace
