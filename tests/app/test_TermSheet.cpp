#include "FakePort.h"
#include "TestSupport.h"
#include "uDependencies.h"
#include "WiredTerminal.h"
#include "uFormulaBase.h"
#include "uFrameCutter.h"
#include "uTermSheet.h"
#include "uTerminal.h"
#include "uViewActions.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using testsupport::U8;

namespace {

// The i-th character of a test stream: varied enough that a shifted character shows.
char StreamChar(int i) { return char('!' + (i * 7) % 90); }

QByteArray Stream(int from, int to)
{
    QByteArray s;
    for (int i = from; i < to; ++i)
        s.append(StreamChar(i));
    return s;
}

// What the screen shows after the first n characters of the stream: the lines written since the
// last restart at line 0, each full line 80 characters.
QString ExpectedScreen(int n)
{
    if (n == 0)
        return QString();
    const int perScreen = TTerm::Lines * TTerm::Columns;
    const QByteArray shown = Stream((n - 1) / perScreen * perScreen, n);
    QStringList lines;
    for (qsizetype p = 0; p < shown.size(); p += TTerm::Columns)
        lines << QString::fromLatin1(shown.mid(p, TTerm::Columns));
    return lines.join(u'\n');
}

class TermSheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetTerminal(&terminal);
        sheet.SetActive(true);
    }
    void TearDown() override
    {
        TQVPort::DeleteAll();
        SetTerminal(nullptr);
    }

    QString Row(int r, int c) const
    {
        const QTableWidgetItem *item = sheet.CommandList->item(r, c);
        return item ? item->text() : QStringLiteral("<none>");
    }

    TWiredTerminal terminal;
    TTerminalSheet sheet;
};

TEST_F(TermSheetTest, ScreenWrapsAtEightyColumnsAndRestartsAfterHundredLines)
{
    struct Case
    {
        int chars;
        int chunk; // characters per AddChars call
        int line;
        int col;
    };
    const Case cases[] = {
        {0, 1, 0, 0},       {1, 1, 0, 1},       {80, 7, 0, 80},     {81, 1, 1, 1},
        {81, 81, 1, 1},     {160, 33, 1, 80},   {7999, 64, 99, 79}, {8000, 8000, 99, 80},
        {8001, 100, 0, 1},  {8081, 3, 1, 1},    {20123, 997, 51, 43},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.chars << " chars in pieces of " << c.chunk);
        sheet.Clear();
        const QByteArray s = Stream(0, c.chars);
        for (qsizetype p = 0; p < s.size(); p += c.chunk)
            sheet.AddChars(QByteArrayView(s).sliced(p, std::min<qsizetype>(c.chunk, s.size() - p)));
        sheet.Flush();
        EXPECT_EQ(sheet.Term().CurLine(), c.line);
        EXPECT_EQ(sheet.Term().CurCol(), c.col);
        const QString shown = sheet.Memo1->toPlainText();
        EXPECT_EQ(shown, ExpectedScreen(c.chars));
        const QStringList lines = shown.split(u'\n');
        EXPECT_LE(lines.size(), TTerm::Lines);
        for (const QString &l : lines)
            EXPECT_LE(l.size(), TTerm::Columns);
    }
}

TEST_F(TermSheetTest, EightyOneCharactersGiveTwoLines)
{
    sheet.AddChars(QByteArray(81, 'a'));
    sheet.Flush();
    EXPECT_EQ(sheet.Memo1->toPlainText(), QString(80, u'a') + u'\n' + u'a');
}

TEST_F(TermSheetTest, CommandListKeepsFiftyOneRowsAndCountsOn)
{
    struct Case
    {
        int frames;
        bool flushEach; // rows shifted in the grid, or dropped while staged
    };
    for (const Case c : {Case{1, true}, Case{51, false}, Case{52, true}, Case{52, false},
                         Case{130, true}, Case{130, false}}) {
        SCOPED_TRACE(testing::Message() << c.frames << (c.flushEach ? " flushed each" : " at once"));
        sheet.Clear();
        for (int i = 1; i <= c.frames; ++i) {
            sheet.AddCommand(QStringLiteral("'#%1F10;'").arg(i), i % 3 == 0);
            if (c.flushEach)
                sheet.Flush();
        }
        sheet.Flush();
        const int rows = std::min(c.frames, TTerm::CommandRows);
        ASSERT_EQ(sheet.CommandList->rowCount(), rows);
        EXPECT_EQ(sheet.Term().CommandCount(), uint32_t(c.frames));
        for (int r = 0; r < rows; ++r) {
            const int n = c.frames - rows + 1 + r; // newest at the bottom
            EXPECT_EQ(Row(r, 0), QStringLiteral("%1 | '#%1F10;'").arg(n));
            EXPECT_EQ(Row(r, 1), n % 3 == 0 ? QStringLiteral("x") : QString());
        }
    }
}

TEST_F(TermSheetTest, EmptyCommandIsNotListed)
{
    sheet.AddCommand(QString(), true);
    sheet.AddCommand(QStringLiteral("'#1F1;'"), false);
    sheet.Flush();
    ASSERT_EQ(sheet.CommandList->rowCount(), 1);
    EXPECT_EQ(Row(0, 0), QStringLiteral("1 | '#1F1;'"));
}

TEST_F(TermSheetTest, InactiveViewTakesNothing)
{
    sheet.Actions->CheckBox->setChecked(false);
    sheet.AddChars("#1F10;");
    sheet.AddCommand(QStringLiteral("'#1F10;'"), true);
    sheet.Flush();
    EXPECT_EQ(sheet.Memo1->toPlainText(), QString());
    EXPECT_EQ(sheet.CommandList->rowCount(), 0);
    EXPECT_EQ(sheet.Term().CommandCount(), 0u);
}

TEST_F(TermSheetTest, ClearButtonEmptiesScreenListAndCounter)
{
    sheet.AddChars(Stream(0, 200));
    sheet.AddCommand(QStringLiteral("'#1F1;'"), true);
    sheet.Flush();
    sheet.AddChars("late"); // staged, not yet shown: cleared as well
    sheet.AddCommand(QStringLiteral("'#2F2;'"), false);
    sheet.Actions->ButtonClear->click();
    EXPECT_EQ(sheet.Memo1->toPlainText(), QString());
    EXPECT_EQ(sheet.Memo1->document()->blockCount(), 1);
    EXPECT_EQ(sheet.CommandList->rowCount(), 0);
    sheet.Flush();
    EXPECT_EQ(sheet.Memo1->toPlainText(), QString());
    EXPECT_EQ(sheet.CommandList->rowCount(), 0);

    sheet.AddChars("ab");
    sheet.AddCommand(QStringLiteral("'#3F3;'"), false);
    sheet.Flush();
    EXPECT_EQ(sheet.Memo1->toPlainText(), QStringLiteral("ab"));
    EXPECT_EQ(Row(0, 0), QStringLiteral("1 | '#3F3;'"));
}

TEST_F(TermSheetTest, CheckBoxSetsEchoOnFirstPortAndColoursStatusFrame)
{
    FakePort first;
    FakePort second;
    struct Case
    {
        bool active;
        bool connected;
        uint32_t colour;
    };
    const Case cases[] = {{false, false, StatusFrameGrey}, {true, false, StatusFrameYellow},
                          {true, true, StatusFrameLime},   {false, true, StatusFrameGrey}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "active " << c.active << " connected " << c.connected);
        terminal.Connected = c.connected;
        sheet.Actions->CheckBox->setChecked(!c.active);
        sheet.Actions->CheckBox->setChecked(c.active);
        EXPECT_EQ(sheet.Term().Active.load(), c.active);
        EXPECT_EQ(sheet.Actions->StatusFrame->Outline(), c.colour);
        EXPECT_EQ(first.TerminalEcho.load(), c.active);
        EXPECT_FALSE(second.TerminalEcho.load());
    }
    terminal.Connected = false;
    sheet.Actions->CheckBox->setChecked(true);
    terminal.Connected = true;
    sheet.UpdateStatusFrame(); // what a connect asks for
    EXPECT_EQ(sheet.Actions->StatusFrame->Outline(), StatusFrameLime);
    terminal.Connected = false;
}

TEST_F(TermSheetTest, ViewIsTheEchoSinkWhileItLives)
{
    EXPECT_EQ(EchoSink(), &sheet);
    {
        TTerminalSheet other;
        EXPECT_EQ(EchoSink(), &other);
    }
    EXPECT_EQ(EchoSink(), nullptr);
}

// A receive thread cuts a stream into frames, decodes them under DecodeLock and echoes to the
// view; the view shows the characters and lists the frames, "x" where an instrument took it.
TEST_F(TermSheetTest, FramesFromAReceiveThreadAreShownAndListed)
{
    TFormulaBase user;
    user.InputKind = 1;
    user.Source = QStringLiteral("#1");
    TElementLists lists;
    lists.Sheets = {{&user}};
    SetElementSource(&lists);
    CompileAll();

    std::thread receiver([] {
        TFrameCutter cutter([](QByteArrayView f) { return DecodeLocked(f, nullptr); });
        cutter.FeedStream("xx#1F5;y", EchoSink());
        cutter.FeedStream("y#2F6;", EchoSink());
    });
    EXPECT_TRUE(testsupport::WaitFor([&] { return sheet.CommandList->rowCount() == 2; }));
    receiver.join();
    sheet.Flush();
    SetElementSource(nullptr);

    EXPECT_EQ(sheet.Memo1->toPlainText(), QStringLiteral("xx#1F5;yy#2F6;"));
    EXPECT_EQ(Row(0, 0), QStringLiteral("1 | '#1F5;'"));
    EXPECT_EQ(Row(0, 1), QStringLiteral("x"));
    EXPECT_EQ(Row(1, 0), QStringLiteral("2 | '#2F6;'"));
    EXPECT_EQ(Row(1, 1), QString());
    EXPECT_EQ(terminal.Kanal[2].Value, 6.0);
}

// A flood while the user-interface thread is busy stages a bounded amount and posts a single
// flush; once the loop runs, the view shows the final state.
TEST_F(TermSheetTest, FloodStagesBoundedAndPostsOnce)
{
    constexpr int Chars = 100000;
    const QByteArray s = Stream(0, Chars);
    std::thread flood([&] {
        for (int i = 0; i < Chars; ++i) {
            sheet.AddChars(QByteArrayView(s).sliced(i, 1));
            if (i % 10 == 9)
                sheet.AddCommand(QStringLiteral("'#%1F1;'").arg(i), i % 20 == 19);
        }
    });
    flood.join();
    EXPECT_EQ(sheet.Term().StagedRows(), size_t(TTerm::CommandRows));
    EXPECT_EQ(sheet.PostedFlushes(), 1);
    EXPECT_EQ(sheet.FlushCount(), 0);

    ASSERT_TRUE(testsupport::WaitFor([&] { return sheet.FlushCount() == 1; }));
    EXPECT_EQ(sheet.Memo1->toPlainText(), ExpectedScreen(Chars));
    ASSERT_EQ(sheet.CommandList->rowCount(), TTerm::CommandRows);
    EXPECT_EQ(Row(TTerm::CommandRows - 1, 0), QStringLiteral("10000 | '#99999F1;'"));
    EXPECT_EQ(Row(TTerm::CommandRows - 1, 1), QStringLiteral("x"));
    EXPECT_EQ(Row(0, 0), QStringLiteral("9950 | '#99499F1;'"));
}

// The same flood while the loop keeps running: the view keeps up in merged flushes and ends in
// the same state; the staged rows never exceed the list.
TEST_F(TermSheetTest, FloodWhileTheLoopRunsEndsInTheFinalState)
{
    constexpr int Chars = 100000;
    const QByteArray s = Stream(0, Chars);
    std::atomic<bool> done{false};
    std::atomic<size_t> maxStaged{0};
    std::thread flood([&] {
        for (int i = 0; i < Chars; i += 50) {
            sheet.AddChars(QByteArrayView(s).sliced(i, 50));
            sheet.AddCommand(QStringLiteral("'#%1F1;'").arg(i), false);
            maxStaged = std::max(maxStaged.load(), sheet.Term().StagedRows());
        }
        done = true;
    });
    EXPECT_TRUE(testsupport::WaitFor([&] { return done.load(); }));
    flood.join();
    ASSERT_TRUE(testsupport::WaitFor([&] { return sheet.Term().StagedRows() == 0; }));
    sheet.Flush();
    EXPECT_LE(maxStaged.load(), size_t(TTerm::CommandRows));
    EXPECT_EQ(sheet.Memo1->toPlainText(), ExpectedScreen(Chars));
    EXPECT_EQ(Row(TTerm::CommandRows - 1, 0), QStringLiteral("2000 | '#99950F1;'"));
}

} // namespace

namespace {

// The main window puts the "Aktion" group on the ribbon page; the view keeps working through it
// and survives the page going first.
TEST(TermSheetActionHost, GroupOnTheRibbonPageDrivesTheView)
{
    auto page = std::make_unique<QWidget>();
    TTerminalSheet sheet(nullptr, page.get());
    ASSERT_TRUE(sheet.Actions);
    EXPECT_EQ(sheet.Actions->parentWidget(), page.get());
    EXPECT_EQ(sheet.Actions->CheckBox->text(), QStringLiteral("Terminal aktiv"));
    EXPECT_EQ(sheet.Actions->ButtonClear->text(), QStringLiteral("Anzeige Löschen"));
    sheet.Actions->CheckBox->setChecked(true);
    EXPECT_TRUE(sheet.Term().Active.load());

    page.reset();
    EXPECT_FALSE(sheet.Actions);
    sheet.SetActive(false);
    sheet.UpdateStatusFrame();
    EXPECT_FALSE(sheet.Term().Active.load());
}

TEST_F(TermSheetTest, Utf8CharactersTakeOneColumnAndSurviveSplitReads)
{
    // "Grüße °C" byte by byte, as a serial port echoes it, then a stray Latin-1 byte.
    const QByteArray bytes = U8(u8"Grüße °C ") + "\xB0;";
    for (char c : bytes)
        sheet.AddChars(QByteArrayView(&c, 1));
    sheet.Flush();
    EXPECT_EQ(sheet.Memo1->toPlainText(), QStringLiteral("Grüße °C °;"));
    EXPECT_EQ(sheet.Term().CurCol(), 11);

    // A character split between two reads takes one column: the line still holds 80.
    sheet.Clear();
    sheet.AddChars(QByteArray(79, 'a') + "\xC3");
    sheet.AddChars("\xBC\xC3\xBC");
    sheet.Flush();
    EXPECT_EQ(sheet.Memo1->toPlainText(), QString(79, u'a') + QStringLiteral("ü\nü"));

    // The decoded frame in the list reads as UTF-8 too.
    TFrameCutter cutter([](QByteArrayView) { return true; });
    cutter.FeedStream(U8(u8"#25SGrüße;"), &sheet);
    sheet.Flush();
    ASSERT_GE(sheet.CommandList->rowCount(), 1);
    EXPECT_EQ(Row(sheet.CommandList->rowCount() - 1, 0), QStringLiteral("1 | '#25SGrüße;'"));
}

} // namespace
