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
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRect>
#include <QRegularExpression>
#include <QTableWidget>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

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
        sheet.SetShowInterval(0); // each Flush shows; the interval has a test of its own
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

    // A line of the list: a frame with its number, or the count of frames skipped.
    struct TListLine
    {
        bool Skipped = false;
        uint64_t Number = 0; // the frame's number, or how many were skipped
    };
    std::vector<TListLine> ListLines() const
    {
        static const QRegularExpression frame(QStringLiteral("^(\\d+) \\| "));
        static const QRegularExpression skipped(
            QStringLiteral("^… ([\\d.]+) Zeilen? übersprungen$"));
        std::vector<TListLine> lines;
        for (int r = 0; r < sheet.CommandList->rowCount(); ++r) {
            const QString text = Row(r, 0);
            if (const auto m = frame.match(text); m.hasMatch()) {
                lines.push_back({false, m.captured(1).toULongLong()});
            } else if (const auto k = skipped.match(text); k.hasMatch()) {
                EXPECT_EQ(Row(r, 1), QString()) << "row " << r;
                lines.push_back({true, k.captured(1).remove(u'.').toULongLong()});
            } else {
                ADD_FAILURE() << "row " << r << " reads " << text.toStdString();
            }
        }
        return lines;
    }

    // Checks the list after a flush: the frames listed after `newest` (the newest frame listed
    // before) follow it directly, or follow a line with the exact count of the frames between.
    // Returns the newest frame listed now; `skips` counts the lines with a count.
    uint64_t CheckListFollows(uint64_t newest, int &skips) const
    {
        const std::vector<TListLine> lines = ListLines();
        EXPECT_LE(lines.size(), size_t(TTerm::CommandRows));
        size_t first = lines.size();
        while (first > 0 && !lines[first - 1].Skipped && lines[first - 1].Number > newest)
            --first;
        if (first == lines.size())
            return newest;
        for (size_t i = first + 1; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].Number, lines[i - 1].Number + 1) << "line " << i;
        if (first > 0 && lines[first - 1].Skipped) {
            ++skips;
            EXPECT_EQ(lines[first - 1].Number, lines[first].Number - newest - 1)
                << "after frame " << newest;
        } else {
            EXPECT_EQ(lines[first].Number, newest + 1);
        }
        return lines.back().Number;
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

// Flushed while the stream goes on, the screen changes only from the line written first: every
// flush must still show exactly the lines since the last restart, across restarts too.
TEST_F(TermSheetTest, ScreenFollowsTheStreamFromFlushToFlush)
{
    struct Case
    {
        int chunk; // characters between two flushes
        int chars;
    };
    for (const Case c : {Case{1, 250}, Case{37, 17000}, Case{80, 8400}, Case{997, 25000},
                         Case{8000, 24000}, Case{9001, 40000}}) {
        SCOPED_TRACE(testing::Message() << c.chars << " chars flushed every " << c.chunk);
        sheet.Clear();
        const QByteArray s = Stream(0, c.chars);
        for (qsizetype p = 0; p < s.size(); p += c.chunk) {
            const qsizetype n = std::min<qsizetype>(c.chunk, s.size() - p);
            sheet.AddChars(QByteArrayView(s).sliced(p, n));
            sheet.Flush();
            ASSERT_EQ(sheet.Memo1->toPlainText(), ExpectedScreen(int(p + n))) << "after " << p + n;
        }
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
        bool flushEach; // rows shifted in the grid, or more waiting than the list holds
        const char *skipped; // the first line when frames were skipped
    };
    const Case cases[] = {{1, true, nullptr},   {51, false, nullptr},
                          {52, true, nullptr},  {52, false, "… 2 Zeilen übersprungen"},
                          {130, true, nullptr}, {130, false, "… 80 Zeilen übersprungen"}};
    for (const Case &c : cases) {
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
        const int firstFrameRow = c.skipped ? 1 : 0;
        if (c.skipped) {
            EXPECT_EQ(Row(0, 0), QString::fromUtf8(c.skipped));
            EXPECT_EQ(Row(0, 1), QString());
        }
        for (int r = firstFrameRow; r < rows; ++r) {
            const int n = c.frames - rows + 1 + r; // newest at the bottom
            EXPECT_EQ(Row(r, 0), QStringLiteral("%1 | '#%1F10;'").arg(n));
            EXPECT_EQ(Row(r, 1), n % 3 == 0 ? QStringLiteral("x") : QString());
        }
    }
}

// As long as no more frames arrive between two flushes than the list holds, every frame is
// listed once, in order, and nothing is counted as skipped.
TEST_F(TermSheetTest, EveryFrameIsListedAtALowRate)
{
    for (const int perFlush : {1, 7, 50, TTerm::CommandRows}) {
        SCOPED_TRACE(testing::Message() << perFlush << " frames a flush");
        sheet.Clear();
        constexpr int Frames = 400;
        uint64_t newest = 0;
        int skips = 0;
        for (int i = 1; i <= Frames; ++i) {
            sheet.AddCommand(QStringLiteral("'#1F%1;'").arg(i), true);
            if (i % perFlush == 0 || i == Frames) {
                sheet.Flush();
                newest = CheckListFollows(newest, skips);
            }
        }
        EXPECT_EQ(newest, uint64_t(Frames));
        EXPECT_EQ(skips, 0);
    }
}

// More frames between two flushes than the list holds: it shows the newest and, in place of the
// others, a line with their exact count.
TEST_F(TermSheetTest, SkippedFramesAreCountedExactlyAtAFloodRate)
{
    struct Case
    {
        std::vector<int> bursts; // frames between one flush and the next
        const char *lastCount;   // the count line after the last burst
    };
    const Case cases[] = {
        {{52}, "… 2 Zeilen übersprungen"},
        {{51, 52}, "… 2 Zeilen übersprungen"},
        {{10, 100, 3, 51, 2000}, "… 1.950 Zeilen übersprungen"},
        {{1000, 3, 48362}, "… 48.312 Zeilen übersprungen"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.lastCount);
        sheet.Clear();
        uint64_t newest = 0;
        uint64_t sent = 0;
        int skips = 0;
        int expectedSkips = 0;
        for (const int burst : c.bursts) {
            for (int i = 0; i < burst; ++i)
                sheet.AddCommand(QStringLiteral("'#1F%1;'").arg(++sent), false);
            sheet.Flush();
            newest = CheckListFollows(newest, skips);
            expectedSkips += burst > TTerm::CommandRows ? 1 : 0;
        }
        EXPECT_EQ(newest, sent);
        EXPECT_EQ(skips, expectedSkips);
        ASSERT_EQ(sheet.CommandList->rowCount(), TTerm::CommandRows);
        EXPECT_EQ(Row(0, 0), QString::fromUtf8(c.lastCount));
        EXPECT_EQ(Row(TTerm::CommandRows - 1, 0),
                  QStringLiteral("%1 | '#1F%1;'").arg(sent));
    }
}

// On screen, the line with the count and the newest rows below it are in view together: rows
// that would be scrolled out before they are drawn are counted as well.
TEST_F(TermSheetTest, CountAndNewestRowsAreInViewTogether)
{
    sheet.resize(900, 400);
    sheet.show();
    ASSERT_TRUE(testsupport::WaitFor([&] { return sheet.CommandList->viewport()->height() > 100; }));
    uint64_t sent = 0;
    uint64_t newest = 0;
    int skips = 0;
    for (const int burst : {30, 5000, 3, 60, 5000}) {
        SCOPED_TRACE(testing::Message() << "burst of " << burst);
        for (int i = 0; i < burst; ++i)
            sheet.AddCommand(QStringLiteral("'#1F%1;'").arg(++sent), false);
        sheet.Flush();
        newest = CheckListFollows(newest, skips);
        int countRow = sheet.CommandList->rowCount() - 1;
        while (countRow >= 0 && !Row(countRow, 0).startsWith(u'…'))
            --countRow;
        if (burst <= TTerm::CommandRows)
            continue;
        ASSERT_GE(countRow, 0);
        const QRect view = sheet.CommandList->viewport()->rect();
        for (int r = countRow; r < sheet.CommandList->rowCount(); ++r)
            EXPECT_TRUE(view.contains(sheet.CommandList->visualItemRect(sheet.CommandList->item(r, 0))))
                << "row " << r;
    }
    EXPECT_EQ(newest, sent);
    EXPECT_EQ(skips, 3); // the bursts longer than the list
}

// A receive thread floods through the frame cutter while this thread flushes as the connected
// loop does: whatever the timing, every frame is either listed or counted, exactly once.
TEST_F(TermSheetTest, FloodFromAReceiveThreadIsListedOrCountedExactly)
{
    constexpr int Frames = 30000;
    std::atomic<bool> done{false};
    std::thread receiver([&] {
        TFrameCutter cutter([](QByteArrayView) { return false; });
        for (int i = 1; i <= Frames; ++i) {
            cutter.FeedDatagram("#1F" + QByteArray::number(i) + ';', EchoSink());
        }
        done = true;
    });
    uint64_t newest = 0;
    int skips = 0;
    while (!done.load() || sheet.Term().StagedRows() > 0) {
        sheet.Flush();
        newest = CheckListFollows(newest, skips);
    }
    receiver.join();
    sheet.Flush();
    newest = CheckListFollows(newest, skips);
    EXPECT_EQ(newest, uint64_t(Frames));
    EXPECT_EQ(sheet.Term().CommandCount(), uint32_t(Frames));
    EXPECT_EQ(Row(TTerm::CommandRows - 1, 0), QStringLiteral("%1 | '#1F%1;'").arg(Frames));
}

TEST(TermSheetSkippedText, CountIsWrittenWithGermanGrouping)
{
    const std::pair<uint64_t, const char *> cases[] = {
        {1, "… 1 Zeile übersprungen"},
        {2, "… 2 Zeilen übersprungen"},
        {999, "… 999 Zeilen übersprungen"},
        {48312, "… 48.312 Zeilen übersprungen"},
        {1234567, "… 1.234.567 Zeilen übersprungen"},
        {5000000000ULL, "… 5.000.000.000 Zeilen übersprungen"},
    };
    for (const auto &[count, text] : cases)
        EXPECT_EQ(SkippedRowsText(count), QString::fromUtf8(text)) << count;
}

// Updates are at least the show interval apart: what comes sooner waits and is shown by the
// timer, without another call.
TEST_F(TermSheetTest, UpdatesWaitForTheShowInterval)
{
    constexpr int Interval = 300;
    sheet.SetShowInterval(Interval);
    sheet.AddCommand(QStringLiteral("'#1F1;'"), false);
    sheet.AddChars("a");
    sheet.Flush();
    QElapsedTimer sinceShown;
    sinceShown.start();
    ASSERT_EQ(sheet.CommandList->rowCount(), 1);
    EXPECT_EQ(sheet.FlushCount(), 1);

    sheet.AddCommand(QStringLiteral("'#1F2;'"), false);
    sheet.AddChars("b");
    sheet.Flush();
    if (sinceShown.elapsed() < Interval) { // not delayed by a busy machine
        EXPECT_EQ(sheet.CommandList->rowCount(), 1);
        EXPECT_EQ(sheet.Memo1->toPlainText(), QStringLiteral("a"));
    }
    ASSERT_TRUE(testsupport::WaitFor([&] { return sheet.CommandList->rowCount() == 2; }));
    EXPECT_GE(sinceShown.elapsed(), Interval);
    EXPECT_EQ(sheet.FlushCount(), 2);
    EXPECT_EQ(sheet.Memo1->toPlainText(), QStringLiteral("ab"));
    EXPECT_EQ(Row(1, 0), QStringLiteral("2 | '#1F2;'"));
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
    EXPECT_EQ(Row(1, 0), QStringLiteral("9951 | '#99509F1;'"));
    EXPECT_EQ(Row(0, 0), QStringLiteral("… 9.950 Zeilen übersprungen"));
    EXPECT_EQ(Row(0, 1), QString());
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

    // The decoded frame in the list reads as UTF-8 too; a stray byte is its Latin-1 character.
    TFrameCutter cutter([](QByteArrayView) { return true; });
    cutter.FeedStream(U8(u8"#25SGrüße;"), &sheet);
    cutter.FeedStream("#26S\xB0" + QByteArray(249, '\xFC') + ';', &sheet); // a full frame
    sheet.Flush();
    ASSERT_EQ(sheet.CommandList->rowCount(), 2);
    EXPECT_EQ(Row(0, 0), QStringLiteral("1 | '#25SGrüße;'"));
    EXPECT_EQ(Row(1, 0), QStringLiteral("2 | '#26S°") + QString(249, u'ü') + QStringLiteral(";'"));
}

} // namespace
