/*
 * Tests how TWiredTerminal decodes a frame made of "#", a channel number, a type letter, a payload
 * and ";". F stores a number in the channel and S stores a text, while channel 0 goes to the
 * console instead. The result of Decode tells whether somebody received the frame, a dependent or
 * an active console, and not whether it was valid. The fixture registers the terminal globally,
 * attaches a recording console and takes the decode lock around its calls.
 */
#include "uFormulaBase.h"
#include "WiredTerminal.h"
#include "uPorts.h"
#include "uQVConvert.h"
#include "uTerminal.h"

#include <gtest/gtest.h>
#include <cmath>

namespace {

// Stores what the terminal writes; a test clears active to play a closed console.
class RecordingConsole : public TConsoleSink
{
public:
    bool active = true;
    QStringList written;
    bool ConsoleActive() const override { return active; }
    void ConsoleWrite(const QString &text) override { written << text; }
};

// A port without any transport, so that only its filter fields influence the decoder.
class FilterPort : public TQVPort
{
public:
    FilterPort() { EnterList(); }
    void Disconnect() override {}
    void StartReceive() override {}
    bool Send(const QString &) override { return true; }
};

class DecodeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The separator is global state that one test below changes, so it is set again before
        // each test.
        SetDecimalSeparator(u',');
        SetTerminal(&terminal);
        terminal.SetConsole(&console);
    }
    // Runs before the members are destroyed, so the global pointer is cleared while the terminal
    // still exists.
    void TearDown() override { SetTerminal(nullptr); }

    // A null port means the frame did not arrive through a port. The view measures the text up to
    // its first zero byte, so this helper suits only frames without one.
    bool Decode(const char *frame, const TQVPort *port = nullptr)
    {
        std::lock_guard lock(terminal.DecodeLock);
        return terminal.Decode(QByteArrayView(frame), port);
    }

    TWiredTerminal terminal;
    RecordingConsole console;
};

struct NumberCase
{
    const char *frame;
    int channel;
    double value;
};

TEST_F(DecodeTest, ValidNumberFramesStoreTheValue)
{
    // Leading zeros of the channel and blanks around the number are skipped, and both comma and
    // point separate decimals: "#3F-1,5e2;" stores -150 in channel 3.
    const NumberCase cases[] = {
        {"#1F10;", 1, 10},          {"#1F10.5;", 1, 10.5},      {"#1F10,5;", 1, 10.5},
        {"#999F1;", 999, 1},        {"#007F1;", 7, 1},          {"#3F-1,5e2;", 3, -150},
        {"#1F 12 ;", 1, 12},        {"#12F+3;", 12, 3},         {"#4F1E3;", 4, 1000},
        {"#5F.5;", 5, 0.5},         {"#6F5.;", 6, 5},           {"#7F-0,25E-2;", 7, -0.0025},
    };
    for (const auto &c : cases) {
        // No case expects this value, so a frame that was silently dropped cannot pass.
        terminal.Kanal[size_t(c.channel)].Value = -12345;
        EXPECT_FALSE(Decode(c.frame)) << c.frame; // nobody depends on the channel
        EXPECT_DOUBLE_EQ(terminal.Kanal[size_t(c.channel)].Value, c.value) << c.frame;
    }
}

TEST_F(DecodeTest, MalformedFramesChangeNothing)
{
    // Near misses of valid frames: a channel of four digits, a lower case type letter, a blank or
    // second separator inside the number, an exponent too large for a double, words such as inf
    // and nan, or text after the semicolon.
    const char *bad[] = {
        "1F10;",     "#1F10",      "#1F10;x",   "#1f10;",     "#AF1;",       "#1000F1;",
        "#1F;",      "#1F1.000,5;", "#1F1 2;",  "#1F1e;",     "#1F--1;",     "#1F1e99999;",
        "#1Fabc;",   "#;",          "#",        "",           "#1;",         "#12;",
        "#1234S;",   "# 1F1;",      "#1 F1;",   "#-1F1;",     "#1F++1;",     "#1F1,;x",
        "#1Finf;",   "#1Fnan;",     "#1F0x10;", "#1F1.5.5;",  "#F1;",        "#1F,;",
    };
    for (int ch : {1, 12}) {
        terminal.Kanal[size_t(ch)].Value = 42;
        terminal.Kanal[size_t(ch)].Text = QStringLiteral("keep");
    }
    for (const char *f : bad) {
        EXPECT_FALSE(Decode(f)) << f;
        EXPECT_EQ(terminal.Kanal[1].Value, 42) << f;
        EXPECT_EQ(terminal.Kanal[12].Value, 42) << f;
        EXPECT_EQ(terminal.Kanal[1].Text, QStringLiteral("keep")) << f;
    }
    // A frame without a channel number, such as "#F1;", must not be taken for channel 0.
    EXPECT_TRUE(console.written.isEmpty());
}

TEST_F(DecodeTest, TypeLetterFirstPositionWins)
{
    // The first letter after the digits decides the type, so the F here is part of the text.
    Decode("#1S5F;");
    EXPECT_EQ(terminal.Kanal[1].Text, QStringLiteral("5F"));
    Decode("#25STest;");
    EXPECT_EQ(terminal.Kanal[25].Text, QStringLiteral("Test"));
    terminal.Kanal[1].Text = QStringLiteral("x");
    // An empty payload is a valid text and clears the channel.
    Decode("#1S;");
    EXPECT_EQ(terminal.Kanal[1].Text, QString());
    Decode("#2S a#b ;");
    EXPECT_EQ(terminal.Kanal[2].Text, QStringLiteral(" a#b "));
}

TEST_F(DecodeTest, FramesOfMaximumLength)
{
    // Three characters in front and the semicolon take 4 of the allowed length.
    QByteArray exact = "#9S" + QByteArray(MaxFrameLength - 4, 'a') + ";";
    ASSERT_EQ(exact.size(), MaxFrameLength);
    Decode(exact.constData());
    EXPECT_EQ(terminal.Kanal[9].Text.size(), MaxFrameLength - 4);

    QByteArray tooLong = "#8S" + QByteArray(MaxFrameLength, 'b') + ";";
    EXPECT_FALSE(Decode(tooLong.constData()));
    EXPECT_TRUE(terminal.Kanal[8].Text.isEmpty());

    QByteArray longNumber = "#8F" + QByteArray(MaxFrameLength - 4, '1') + ";";
    Decode(longNumber.constData()); // 251 digits still fit a double
    // Compared as a ratio, because at 1e250 the distance between neighbouring doubles is far
    // larger than such a tolerance.
    EXPECT_NEAR(terminal.Kanal[8].Value / 1.111111111111111e250, 1.0, 1e-12);
}

TEST_F(DecodeTest, ConsoleReceivesChannelZeroOnlyWhenActive)
{
    // The console gets the payload as text, so the number keeps its comma, and the backslash and n
    // further down stay two characters.
    EXPECT_TRUE(Decode("#0F12,3;"));
    EXPECT_TRUE(Decode("#00S x;"));
    EXPECT_TRUE(Decode("#0SEins\\n;"));
    EXPECT_EQ(console.written, (QStringList{"12,3", " x", "Eins\\n"}));
    EXPECT_EQ(terminal.Kanal[0].Value, 0);

    console.active = false;
    EXPECT_FALSE(Decode("#0STest;"));
    EXPECT_EQ(console.written.size(), 3);
}

TEST_F(DecodeTest, ForwardedOnlyWithDependents)
{
    TFormulaBase dependent;
    // Registering a dependent marks channel 5 as in use and makes Decode return true for it.
    terminal.AddDependent(5, &dependent);
    EXPECT_TRUE(Decode("#5F1;"));
    EXPECT_TRUE(Decode("#5Sx;"));
    EXPECT_FALSE(Decode("#6F1;"));
    EXPECT_EQ(terminal.Kanal[6].Value, 1); // stored for later evaluation
    EXPECT_TRUE(terminal.Kanal[5].InUse);
    EXPECT_FALSE(terminal.Kanal[6].InUse);
}

TEST_F(DecodeTest, ChannelFilterAppliesAboveTheBroadcastRange)
{
    FilterPort port;
    port.FilterActive = true;
    port.FilterLow = 100;
    port.FilterHigh = 200;
    // Channels 60 and 40 are both outside 100 to 200, but only 60 is refused, since 40 lies in the
    // broadcast range.
    Decode("#60F7;", &port);
    EXPECT_EQ(terminal.Kanal[60].Value, 0);
    Decode("#40F7;", &port);
    EXPECT_EQ(terminal.Kanal[40].Value, 7);
    Decode("#150F7;", &port);
    EXPECT_EQ(terminal.Kanal[150].Value, 7);
    Decode("#60F7;"); // typed by the user: no port, no filter
    EXPECT_EQ(terminal.Kanal[60].Value, 7);
    port.FilterActive = false;
    Decode("#250F7;", &port);
    EXPECT_EQ(terminal.Kanal[250].Value, 7);
}

TEST_F(DecodeTest, NumberParsingIgnoresTheLocale)
{
    for (QChar sep : {QChar(u','), QChar(u'.')}) {
        SetDecimalSeparator(sep);
        Decode("#1F1.5;");
        EXPECT_EQ(terminal.Kanal[1].Value, 1.5);
        Decode("#1F2,5;");
        EXPECT_EQ(terminal.Kanal[1].Value, 2.5);
    }
}

TEST_F(DecodeTest, BinaryNoiseNeverCrashes)
{
    // The fixed seed repeats the same bytes in each run; unsigned overflow wraps and is intended.
    uint32_t seed = 12345;
    for (int i = 0; i < 20000; ++i) {
        QByteArray f;
        // Lengths run from 0 to 299, so some inputs exceed the longest frame.
        const int len = int((seed = seed * 1103515245u + 12345u) >> 16) % 300;
        for (int j = 0; j < len; ++j)
            f.append(char((seed = seed * 1103515245u + 12345u) >> 16));
        // Gives a third of the longer inputs valid ends, so that they get past the check of the
        // delimiters.
        if (i % 3 == 0 && len > 2) {
            f[0] = '#';
            f[f.size() - 1] = ';';
        }
        std::lock_guard lock(terminal.DecodeLock);
        // Called directly, since the helper above would stop at the first zero byte.
        terminal.Decode(QByteArrayView(f), nullptr);
    }
    // The store is still sound afterwards.
    EXPECT_FALSE(Decode("#3F5;"));
    EXPECT_EQ(terminal.Kanal[3].Value, 5);
}

} // namespace
