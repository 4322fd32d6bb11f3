/*
 * Checks how device text becomes console lines: where lines break, wrap and drop off the top, and
 * what clearing, switching off or destroying the console does. Text goes in directly through
 * ConsoleWrite or as a frame through the terminal's Decode, is staged first, and reaches the lines
 * only with a Flush, called by the test or posted to the event loop. Tests that decode frames
 * therefore wait until the lines have arrived and nothing is staged before they compare. Terminal
 * and console belong to the fixture, so each test starts with a fresh pair.
 */
#include "TestSupport.h"
#include "uConsoleSheet.h"
#include "WiredTerminal.h"
#include "uFrameCutter.h"
#include "uTerminal.h"
#include "uViewActions.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <thread>

using testsupport::U8;

namespace {

class ConsoleSheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Registered globally because DecodeLocked, which the thread test calls, is given no
        // terminal. TearDown withdraws the pointer before the members are destroyed.
        SetTerminal(&terminal);
        terminal.SetConsole(&console);
        console.SetActive(true);
        console.SetShowInterval(0); // each Flush shows
    }
    void TearDown() override { SetTerminal(nullptr); }

    bool Decode(const QByteArray &frame)
    {
        // Runs on the test's thread as well as on a receiver thread, so the lock is taken here and
        // callers must not hold it already.
        std::lock_guard lock(terminal.DecodeLock);
        return terminal.Decode(QByteArrayView(frame), nullptr);
    }

    // Declared before the console and so destroyed after it: a console that goes away detaches
    // itself from its terminal, which must still exist then.
    TWiredTerminal terminal;
    TConsoleSheet console;
};

TEST_F(ConsoleSheetTest, LineBreaks)
{
    struct Case
    {
        const char *payload; // as ConsoleWrite gets it: after the type letter
        QStringList lines;
    };
    // In these literals "\\n" is a backslash and an n as two characters, and it breaks a line just
    // as a real CR or LF does. CR LF or LF CR is one break, while the same character twice is two.
    // So "d\\n\r\ne" breaks once for the written-out pair and once for CR LF, which leaves an
    // empty line between d and e. A backslash does not escape another one: in "a\\\\nb" the first
    // stays as text and the second forms the break with the n.
    const Case cases[] = {
        {"12,3", {"12,3"}},
        {"Eins\\nZwei", {"Eins", "Zwei"}},
        {"Eins\\n", {"Eins", ""}},
        {"\\n", {"", ""}},
        {"a\rb", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\n\rb", {"a", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {"a\\nb\rc\nd\\n\r\ne", {"a", "b", "c", "d", "", "e"}},
        {"a\\", {"a\\"}},
        {"a\\\\nb", {"a\\", "b"}},
        {"\\N\\t", {"\\N\\t"}},
        {" x", {" x"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.payload);
        console.Clear();
        console.ConsoleWrite(QString::fromLatin1(c.payload));
        console.Flush();
        EXPECT_EQ(console.Lines(), c.lines);
    }
}

TEST_F(ConsoleSheetTest, WritesContinueTheLastLine)
{
    console.ConsoleWrite(QStringLiteral("Eins\\nZw"));
    // Flushing in the middle of a word must not end the line: "Zw" is already shown when "ei"
    // arrives and completes it.
    console.Flush();
    console.ConsoleWrite(QStringLiteral("ei"));
    console.ConsoleWrite(QStringLiteral("\\n"));
    console.ConsoleWrite(QStringLiteral("12,3"));
    console.Flush();
    EXPECT_EQ(console.Lines(), QStringList({"Eins", "Zwei", "12,3"}));
}

TEST_F(ConsoleSheetTest, TextWithoutLineBreaksGoesOnOnNewLines)
{
    const int L = TCons::MaxLineLength;
    struct Case
    {
        int payloads;  // "Hallo" each, no line break at all
        bool flushEach; // flushed after every payload, or all at once
    };
    // L / 5 + 1 payloads of five characters are the smallest number that exceeds L, so that case
    // wraps exactly once, whatever L is.
    for (const Case c : {Case{1, true}, Case{L / 5 + 1, true}, Case{1000, false},
                         Case{100000, false}, Case{3000, true}}) {
        SCOPED_TRACE(testing::Message() << c.payloads << (c.flushEach ? " flushed each" : ""));
        console.Clear();
        QString all;
        for (int i = 0; i < c.payloads; ++i) {
            console.ConsoleWrite(QStringLiteral("Hallo"));
            all += QStringLiteral("Hallo");
            if (c.flushEach)
                console.Flush();
        }
        console.Flush();
        const QStringList lines = console.Lines();
        ASSERT_FALSE(lines.isEmpty());
        ASSERT_LE(lines.size(), TCons::MaxLines);
        for (const QString &line : lines)
            EXPECT_LE(line.size(), L);
        // Nothing lost or reordered: the shown lines are the end of the text, in full lines.
        const QString shown = lines.join(QString());
        // Only the end is compared, because long input exceeds MaxLines and its first lines are
        // dropped.
        EXPECT_TRUE(all.endsWith(shown));
        for (qsizetype i = 0; i + 1 < lines.size(); ++i)
            EXPECT_EQ(lines[i].size(), L) << i;
        // A full line wraps only when another character follows. Were L 100, 500 characters would
        // end in a full line of 100, not in an empty one, and 505 in a line of 5.
        EXPECT_EQ(lines.last().size(), all.size() % L == 0 ? (all.size() >= L ? L : 0)
                                                            : all.size() % L);
    }
    // A line break after a wrapped line starts a line as before.
    console.Clear();
    console.ConsoleWrite(QString(L + 3, u'x') + QStringLiteral("\\nweiter"));
    console.Flush();
    EXPECT_EQ(console.Lines(), QStringList({QString(L, u'x'), "xxx", "weiter"}));
}

TEST_F(ConsoleSheetTest, DecodedChannelZeroFramesAreShown)
{
    EXPECT_TRUE(Decode("#0SEins\\nZwei;"));
    EXPECT_TRUE(Decode("#0F12,3;"));
    EXPECT_TRUE(Decode("#00S x;"));
    // Two lines exist as soon as the first frame is shown, so the line count alone would let the
    // comparison run too early. The second wait covers the frames still staged.
    ASSERT_TRUE(testsupport::WaitFor([&] { return console.Lines().size() == 2; }));
    ASSERT_TRUE(testsupport::WaitFor([&] { return console.Cons().StagedLines() == 0; }));
    EXPECT_EQ(console.Lines(), QStringList({"Eins", "Zwei12,3 x"}));
}

TEST_F(ConsoleSheetTest, DeviceTextInUtf8ShowsAsWritten)
{
    // What a device prints from an ordinary (UTF-8) source file, decoded on a receive thread.
    std::thread receiver([this] { Decode(U8(u8"#0S21,5 °C\\nGrüße;")); });
    receiver.join();
    ASSERT_TRUE(testsupport::WaitFor([&] { return console.Lines().size() == 2; }));
    EXPECT_EQ(console.Lines(), QStringList({QStringLiteral("21,5 °C"), QStringLiteral("Grüße")}));
    EXPECT_EQ(console.Memo1->toPlainText(), QStringLiteral("21,5 °C\nGrüße"));
}

TEST_F(ConsoleSheetTest, InactiveConsoleChangesNothing)
{
    console.Actions->CheckBox->setChecked(false);
    EXPECT_FALSE(console.ConsoleActive());
    EXPECT_FALSE(Decode("#0SHallo;"));
    console.ConsoleWrite(QStringLiteral("direkt"));
    console.Flush();
    // One empty line is the state of a console that has shown nothing.
    EXPECT_EQ(console.Lines(), QStringList({""}));
    EXPECT_EQ(console.PostedFlushes(), 0);
}

TEST_F(ConsoleSheetTest, KeepsTheLast201Lines)
{
    struct Case
    {
        int lines;
        bool flushEach; // grown in the memo, or staged all at once
    };
    // "alt" comes on top of the count: 200 gives 201 lines, which just fit, and 201 pushes "alt"
    // out. With 300 the first 100 go and "Zeile 100" is the top line.
    for (const Case c : {Case{199, true}, Case{200, false}, Case{201, false}, Case{300, true},
                         Case{300, false}}) {
        SCOPED_TRACE(testing::Message() << c.lines << (c.flushEach ? " flushed each" : " at once"));
        console.Clear();
        console.ConsoleWrite(QStringLiteral("alt"));
        console.Flush();
        for (int i = 1; i <= c.lines; ++i) {
            console.ConsoleWrite(QStringLiteral("\\nZeile %1").arg(i));
            if (c.flushEach)
                console.Flush();
        }
        console.Flush();
        QStringList expected{QStringLiteral("alt")};
        for (int i = 1; i <= c.lines; ++i)
            expected << QStringLiteral("Zeile %1").arg(i);
        // For fewer than MaxLines lines the difference is negative; clamped to 0, the list stays
        // whole.
        expected = expected.mid(std::max<qsizetype>(0, expected.size() - TCons::MaxLines));
        EXPECT_EQ(console.Lines(), expected);
        EXPECT_LE(console.Cons().StagedLines(), TCons::MaxLines);
    }
}

// Frames decoded on a receive thread reach the console in order, whether the loop keeps up with
// every frame or finds many waiting at once.
TEST_F(ConsoleSheetTest, FramesFromAThreadArriveInOrder)
{
    constexpr int Frames = 500;
    for (bool loopRuns : {true, false}) {
        SCOPED_TRACE(loopRuns ? "loop runs" : "loop busy");
        console.Clear();
        const int postsBefore = console.PostedFlushes();
        std::atomic<bool> done{false};
        std::thread receiver([&] {
            TFrameCutter cutter([](QByteArrayView f) { return DecodeLocked(f, nullptr); });
            for (int i = 0; i < Frames; ++i) {
                const QByteArray frame = QStringLiteral("#0SL%1\\n;").arg(i).toLatin1();
                cutter.FeedStream(frame, nullptr);
            }
            done = true;
        });
        // Waiting here lets the event loop show frames while the receiver is still feeding. In the
        // other round the test goes straight to join, which blocks this thread, so no posted flush
        // can run before the last frame is staged.
        if (loopRuns) {
            EXPECT_TRUE(testsupport::WaitFor([&] { return done.load(); }));
        }
        receiver.join();
        if (!loopRuns) { // all staged, bounded, behind a single posted flush
            EXPECT_EQ(console.PostedFlushes(), postsBefore + 1);
            EXPECT_EQ(console.Cons().StagedLines(), TCons::MaxLines);
        }
        ASSERT_TRUE(testsupport::WaitFor([&] { return console.Cons().StagedLines() == 0; }));
        console.Flush();
        QStringList expected;
        // Every frame ends with a break, so the empty line after the last one takes up one of the
        // MaxLines. With 201 that leaves L300 to L499.
        for (int i = Frames - TCons::MaxLines + 1; i < Frames; ++i)
            expected << QStringLiteral("L%1").arg(i);
        expected << QString();
        EXPECT_EQ(console.Lines(), expected);
    }
}

TEST_F(ConsoleSheetTest, ClearLeavesOneEmptyLineAndDropsStagedText)
{
    console.ConsoleWrite(QStringLiteral("a\\nb\\nc"));
    console.Flush();
    console.ConsoleWrite(QStringLiteral("wartend"));
    // "wartend" is still only staged at this point; if clearing spared it, the next Flush would
    // bring it up.
    console.Actions->ButtonClear->click();
    console.Flush();
    EXPECT_EQ(console.Lines(), QStringList({""}));
    console.ConsoleWrite(QStringLiteral("neu"));
    console.Flush();
    EXPECT_EQ(console.Lines(), QStringList({"neu"}));
}

TEST_F(ConsoleSheetTest, StatusFrameFollowsCheckBoxAndConnection)
{
    struct Case
    {
        bool active;
        bool connected;
        uint32_t colour;
    };
    const Case cases[] = {{false, false, StatusFrameGrey}, {false, true, StatusFrameGrey},
                          {true, false, StatusFrameYellow}, {true, true, StatusFrameLime}};
    for (const Case &c : cases) {
        terminal.Connected = c.connected;
        // setChecked signals only a real change, so the box is first set to the opposite. The
        // second call is then a toggle in every case, made after Connected has its new value.
        console.Actions->CheckBox->setChecked(!c.active);
        console.Actions->CheckBox->setChecked(c.active);
        EXPECT_EQ(console.ConsoleActive(), c.active);
        EXPECT_EQ(console.Actions->StatusFrame->Outline(), c.colour);
    }
    terminal.Connected = false;
}

TEST_F(ConsoleSheetTest, DestroyedConsoleLeavesTheTerminal)
{
    {
        TConsoleSheet other;
        // Takes the place of the fixture's console and is destroyed at the end of the block, so a
        // pointer left behind would dangle.
        terminal.SetConsole(&other);
    }
    EXPECT_EQ(terminal.Console(), nullptr);
}

} // namespace
