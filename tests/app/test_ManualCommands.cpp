/*
 * Drives the manual command panel as a user would, by key presses and button clicks, and checks
 * what comes out at the far end. Received text goes through a real decoder into the terminal's
 * channel values and the display that reads them; sent text ends in a fake port that records it.
 * Each attempt also raises a signal carrying a host widget and an outcome, which the fixture
 * collects for the tests to compare. The last test stands apart and looks only at the pixels of
 * the button pictures.
 */
#include "FakePort.h"
#include "uAppPictures.h"
#include "WiredTerminal.h"
#include "uConsoleSheet.h"
#include "uDependencies.h"
#include "uFormulaBase.h"
#include "uManualCommands.h"
#include "uQVConvert.h"
#include "uTerminal.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Counts the refreshes, then hands on to the base method so that the element still does its normal
// work under test.
class CountingElement : public TFormulaBase
{
public:
    int updates = 0;
    void UpdateDisplay() override
    {
        ++updates;
        TFormulaBase::UpdateDisplay();
    }
};

// Counts the key presses that reach the widget it watches.
class KeySpy : public QObject
{
public:
    int keys = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            ++keys;
        // Returning false lets the event go on to its widget; true would swallow it and change the
        // behaviour being observed.
        return false;
    }
};

// The terminal and the element source are set globally, so SetUp points them at this fixture's
// members and TearDown takes them back before those members are destroyed.
class ManualCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetTerminal(&terminal);
        SetElementSource(&lists);
        // The filter sits on the panel, not on the edits, so it sees only the keys that an edit
        // passes up to its parents.
        commands.installEventFilter(&spy);
        QObject::connect(&commands, &TManualCommands::OutcomeShown,
                         [this](QWidget *host, int outcome) {
                             hosts << host;
                             outcomes << outcome;
                         });
    }
    void TearDown() override
    {
        TQVPort::DeleteAll();
        ForgetElements({&display}); // the refresh list outlives this fixture
        SetElementSource(nullptr);
        SetTerminal(nullptr);
    }

    // Presses a key in an edit; returns whether the key stayed out of the edit's parents (the
    // line edit passes an unhandled Enter on to them).
    bool Press(QLineEdit *edit, int key, const QString &text = QString())
    {
        const int before = spy.keys;
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
        // sendEvent delivers synchronously, parents included, so the count is final when it
        // returns.
        QApplication::sendEvent(edit, &event);
        return spy.keys == before;
    }

    // A display of channel 1 that draws on the terminal's timer.
    CountingElement *UseChannel1()
    {
        display.InputKind = 1;
        display.Source = QStringLiteral("#1");
        display.TimerRefresh = true;
        // One sheet holding one element. The sources are set before CompileAll, which has to find
        // the display in the lists.
        lists.Sheets = {{&display}};
        CompileAll();
        return &display;
    }

    // Members are destroyed in reverse order, so the panel goes before the spy, display, lists and
    // terminal declared above it.
    TWiredTerminal terminal;
    TElementLists lists;
    CountingElement display;
    KeySpy spy;
    TManualCommands commands;
    QList<QWidget *> hosts;
    QList<int> outcomes;
};

TEST_F(ManualCommandsTest, InitialTextsAndCaptions)
{
    EXPECT_EQ(commands.EditSimulateRecv->text(), QStringLiteral("#1F10;"));
    EXPECT_EQ(commands.EditSimulateSend->text(), QStringLiteral("#25STest;"));
    EXPECT_EQ(commands.BitBtnRecvSimu->text(), QStringLiteral("Eingang"));
    EXPECT_EQ(commands.BitBtnSendSimu->text(), QStringLiteral("Ausgang"));
    EXPECT_EQ(commands.PanelRecvSimu->size(), QSize(125, 4));
    EXPECT_EQ(commands.PanelSendSimu->size(), QSize(125, 4));
}

TEST_F(ManualCommandsTest, EnterInEingangDecodesAndRefreshesWhileDisconnected)
{
    // Both separators are tried because the typed number follows the setting: "#1F10,5;" and
    // "#1F10.5;" must each give 10.5.
    for (const QChar sep : {u',', u'.'}) {
        SetDecimalSeparator(sep);
        UseChannel1();
        // The display is shared by both passes, so the count starts again here and covers only the
        // Enter below.
        display.updates = 0;
        commands.EditSimulateRecv->setText(QStringLiteral("#1F10") + sep + QStringLiteral("5;"));
        EXPECT_TRUE(Press(commands.EditSimulateRecv, Qt::Key_Return));
        EXPECT_EQ(terminal.Kanal[1].Value, 10.5);
        EXPECT_EQ(display.updates, 1); // the timer ran once, not connected
        EXPECT_FALSE(display.ValuePending.load());
        EXPECT_EQ(outcomes.last(), TManualCommands::OutcomeForwarded);
        EXPECT_EQ(hosts.last(), commands.PanelRecvSimu);
        EXPECT_EQ(commands.EditSimulateRecv->text(), QStringLiteral("#1F10") + sep + QStringLiteral("5;"));
    }
}

TEST_F(ManualCommandsTest, ReceiveOutcomes)
{
    TConsoleSheet console;
    // The console is local to this test while the terminal belongs to the fixture, so it is
    // detached again at the end.
    terminal.SetConsole(&console);
    console.SetActive(true);
    struct Case
    {
        const char *text;
        int outcome;
    };
    const Case cases[] = {
        {"#1F10;", TManualCommands::OutcomeRefused}, // stored, but no instrument uses it
        {"#0SHallo;", TManualCommands::OutcomeForwarded},
        {"abc", TManualCommands::OutcomeRefused},
        {"#1F1", TManualCommands::OutcomeRefused},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        commands.EditSimulateRecv->setText(QString::fromLatin1(c.text));
        commands.BitBtnRecvSimu->click();
        EXPECT_EQ(outcomes.last(), c.outcome);
        EXPECT_EQ(hosts.last(), commands.PanelRecvSimu);
    }
    // Still 10 from the first case: the unfinished "#1F1" did not overwrite it with 1.
    EXPECT_EQ(terminal.Kanal[1].Value, 10.0);
    console.Flush();
    EXPECT_EQ(console.Lines(), QStringList({"Hallo"}));
    terminal.SetConsole(nullptr);
}

TEST_F(ManualCommandsTest, LongTextIsCutBeforeDecoding)
{
    // Cut to 255 characters, the frame loses its ";" and is refused; 255 exactly passes.
    UseChannel1();
    // 3 characters of head, 251 zeros and the ";" make 255.
    const QString fits = QStringLiteral("#1F") + QString(251, u'0') + u';';
    ASSERT_EQ(fits.size(), MaxFrameLength);
    // Keeps the first 253 characters and adds "7;", so the frame is again 255 long and reads as 7.
    commands.EditSimulateRecv->setText(fits.left(MaxFrameLength - 2) + QStringLiteral("7;"));
    commands.BitBtnRecvSimu->click();
    EXPECT_EQ(terminal.Kanal[1].Value, 7.0);
    EXPECT_EQ(outcomes.last(), TManualCommands::OutcomeForwarded);

    // 3 + 252 + 2 = 257 characters, so the cut drops both the "8" and the ";".
    commands.EditSimulateRecv->setText(QStringLiteral("#1F") + QString(252, u'0') + QStringLiteral("8;"));
    commands.BitBtnRecvSimu->click();
    // The 7 of the previous frame stays; a frame decoded despite the cut would have left 0 or 8.
    EXPECT_EQ(terminal.Kanal[1].Value, 7.0);
    EXPECT_EQ(outcomes.last(), TManualCommands::OutcomeRefused);
}

TEST_F(ManualCommandsTest, SendOutcomes)
{
    struct Case
    {
        bool port;
        bool connected;
        int outcome;
        QStringList sent;
    };
    // A port alone or a connected terminal alone is not enough; only both together send the edit's
    // initial text.
    const Case cases[] = {
        {true, false, TManualCommands::OutcomeNotSent, {}},
        {false, true, TManualCommands::OutcomeNotSent, {}},
        {true, true, TManualCommands::OutcomeForwarded, {"#25STest;"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "port " << c.port << " connected " << c.connected);
        // Removes the previous case's port, so that the case without a port really has none.
        TQVPort::DeleteAll();
        FakePort *port = c.port ? new FakePort : nullptr; // the port list owns it
        if (port && c.connected)
            port->Connect();
        terminal.Connected = c.connected;
        EXPECT_TRUE(Press(commands.EditSimulateSend, Qt::Key_Enter));
        EXPECT_EQ(outcomes.last(), c.outcome);
        EXPECT_EQ(hosts.last(), commands.PanelSendSimu);
        if (port) {
            EXPECT_EQ(port->sent, c.sent);
        }
    }
    terminal.Connected = false;
}

TEST_F(ManualCommandsTest, SendGoesUnchangedThroughAnyFilter)
{
    auto *port = new FakePort; // the port list owns it
    port->FilterActive = true;
    port->FilterLow = 300;
    port->FilterHigh = 400;
    port->Connect();
    terminal.Connected = true;
    // Outer blanks, a decimal comma, an empty command and a trailing "x" would each reveal
    // trimming, conversion or splitting on the way to the port.
    const QString typed = QStringLiteral(" #300F1,5;;x ");
    commands.EditSimulateSend->setText(typed);
    commands.BitBtnSendSimu->click();
    EXPECT_EQ(port->sent, QStringList({typed}));
    EXPECT_EQ(outcomes.last(), TManualCommands::OutcomeForwarded);
    terminal.Connected = false;
}

TEST_F(ManualCommandsTest, OtherKeysAreOrdinaryInput)
{
    commands.EditSimulateSend->clear();
    // The event carries the text as well as the key, since the line edit inserts the text.
    Press(commands.EditSimulateSend, Qt::Key_A, QStringLiteral("a"));
    Press(commands.EditSimulateRecv, Qt::Key_B, QStringLiteral("b"));
    EXPECT_EQ(commands.EditSimulateSend->text(), QStringLiteral("a"));
    // The "b" lands behind the initial text because setText leaves the cursor at the end.
    EXPECT_EQ(commands.EditSimulateRecv->text(), QStringLiteral("#1F10;b"));
    EXPECT_TRUE(outcomes.isEmpty());
    // A key the edit leaves alone does reach the parents, so the spy sees what Enter would do.
    EXPECT_FALSE(Press(commands.EditSimulateSend, Qt::Key_F5));
}

TEST(ManualCommandPictures, OnlyThePictureIsDrawnNotAFaceAroundIt)
{
    // The unknown name must also yield a drawing, so a missing picture never leaves a button
    // blank.
    for (const char *name : {"eingang", "ausgang4", "no-such-picture"}) {
        SCOPED_TRACE(name);
        const QImage face = ManualCommandPicture(QString::fromLatin1(name), QSize(20, 16));
        // Stops here on a wrong size, because the pixel reads below rely on 20 by 16.
        ASSERT_EQ(face.size(), QSize(20, 16));
        // Opposite corners must be fully transparent; a button face painted behind the picture
        // would fill them.
        EXPECT_EQ(qAlpha(face.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(face.pixel(19, 15)), 0);
        // Clear corners alone would also pass for an empty image, so at least one fully opaque
        // pixel is required.
        bool drawn = false;
        for (int y = 0; y < face.height(); ++y)
            for (int x = 0; x < face.width(); ++x)
                drawn = drawn || qAlpha(face.pixel(x, y)) == 255;
        EXPECT_TRUE(drawn);
    }
}

} // namespace
