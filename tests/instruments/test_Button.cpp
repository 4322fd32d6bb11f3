// The push button: a click sends 1; in on/off mode a press sends 1 and the end of the press
// sends 0, however the press ends. Caption, layout and rows.
#include "ControlEvents.h"
#include "InstrumentEnv.h"
#include "ListingCheck.h"
#include "uEERows.h"
#include "uQVButton.h"
#include "uSendAnim.h"

#include <QFocusEvent>
#include <functional>
#include <gtest/gtest.h>

namespace {

const QString On = QStringLiteral("#5F1;");
const QString Off = QStringLiteral("#5F0;");

// The fixture provides a button ready to send: compiled, with output channel 5 and the connection
// marked as open. These states are set directly, so no compile run and no real connection is
// needed, and single tests can take one away to see what the button does without it.
class ButtonTest : public ::testing::Test
{
protected:
    TInstrumentEnv Env;
    TRecordingPort Port;
    TQVButton *Button = nullptr;

    void SetUp() override
    {
        Env.Host->show(); // window events reach only visible controls
        Button = TQVButton::CreateNew();
        Button->SetSource(QStringLiteral("#5"));
        Button->CompiledOk = true;
        Button->OutChannel = 5;
        Env.Term.Connected = true;
    }
    // TearDown runs before the fixture's members are destroyed, so the environment does not go
    // down with a connection flag that no connection stands behind.
    void TearDown() override { Env.Term.Connected = false; }

    QPoint Inside() const { return Button->ButtonControl->rect().center(); }
    // Collects the colours of the send markers found below the button, one entry for each marker,
    // so a test can check how many sends were shown and with what result.
    std::vector<uint32_t> BarColours() const
    {
        std::vector<uint32_t> out;
        for (TAnimBar *b : Button->findChildren<TAnimBar *>())
            out.push_back(b->Colour());
        return out;
    }
};

TEST_F(ButtonTest, Defaults)
{
    EXPECT_EQ(Button->size(), QSize(100, 50));
    EXPECT_EQ(Button->GetBckGndColor(), 0x00707070u);
    EXPECT_EQ(Button->InputKind, 3);
    EXPECT_FALSE(Button->TimerRefresh);
    EXPECT_FALSE(Button->RunNotify);
    EXPECT_FALSE(Button->DoubleNotify());
    // A second button is constructed directly because the fixture's own has already been through
    // setters, and this text lasts only until the first rebuild.
    TQVButton fresh(Env.Sheet);
    EXPECT_EQ(fresh.ButtonControl->text(), QStringLiteral("Start")); // until the first rebuild
    // The control is inset by 5 on each side. With a frame of 10 the inset is 9, one less than the
    // frame, which leaves 100 - 18 = 82 by 50 - 18 = 32.
    EXPECT_EQ(Button->ButtonControl->geometry(), QRect(5, 5, 90, 40));
    Button->SetFrameWidth(10);
    EXPECT_EQ(Button->ButtonControl->geometry(), QRect(9, 9, 82, 32));
}

TEST_F(ButtonTest, ClickSendsOneAndShowsTheMarker)
{
    ctlevents::Click(Button->ButtonControl, Inside());
    EXPECT_EQ(Port.Sent, std::vector<QString>{On});
    EXPECT_EQ(BarColours(), std::vector<uint32_t>{AnimGreen});
    // Keyboard activation is a click as well.
    Button->ButtonControl->click();
    EXPECT_EQ(Port.Sent, (std::vector<QString>{On, On}));

    Port.Sent.clear();
    // Without a connection a click sends nothing but still shows a marker, in yellow. With the
    // connection back and the formula not compiled the marker is red. The list at the end also
    // contains the two green ones from the clicks before.
    Env.Term.Connected = false;
    Button->ButtonControl->click();
    Env.Term.Connected = true;
    Button->CompiledOk = false;
    Button->ButtonControl->click();
    EXPECT_TRUE(Port.Sent.empty());
    EXPECT_EQ(BarColours(), (std::vector<uint32_t>{AnimGreen, AnimGreen, AnimYellow, AnimRed}));
}

TEST_F(ButtonTest, OnOffModeSendsOneOnPressAndZeroOnRelease)
{
    Button->SetDoubleNotify(true);
    ctlevents::Press(Button->ButtonControl, Inside());
    EXPECT_EQ(Port.Sent, std::vector<QString>{On});
    EXPECT_TRUE(Button->Held());
    ctlevents::Release(Button->ButtonControl, Inside());
    // The click that follows the release sends nothing more.
    EXPECT_EQ(Port.Sent, (std::vector<QString>{On, Off}));
    EXPECT_FALSE(Button->Held());

    // Any mouse button presses; a second one going down is not a second press.
    Port.Sent.clear();
    // The press begins with the right button and the left one joins it. Releasing the right one
    // leaves the left still down, so the zero is due only when the last button goes up; a zero
    // sent earlier would switch off something the user is still holding.
    ctlevents::Press(Button->ButtonControl, Inside(), Qt::RightButton);
    ctlevents::Mouse(Button->ButtonControl, QEvent::MouseButtonPress, Inside(), Qt::LeftButton,
                     Qt::LeftButton | Qt::RightButton);
    ctlevents::Mouse(Button->ButtonControl, QEvent::MouseButtonRelease, Inside(), Qt::RightButton,
                     Qt::LeftButton);
    EXPECT_EQ(Port.Sent, std::vector<QString>{On}); // still held by the left button
    ctlevents::Release(Button->ButtonControl, Inside(), Qt::LeftButton);
    EXPECT_EQ(Port.Sent, (std::vector<QString>{On, Off}));

    // A quick second press (the platform's double click) is a press like any other.
    Port.Sent.clear();
    ctlevents::Mouse(Button->ButtonControl, QEvent::MouseButtonDblClick, Inside(), Qt::LeftButton,
                     Qt::LeftButton);
    ctlevents::Release(Button->ButtonControl, Inside());
    EXPECT_EQ(Port.Sent, (std::vector<QString>{On, Off}));
}

// One way of ending a press: a text that names the case in failure messages, and the action that
// brings it about, given the environment and the pressed button.
struct PressEnd
{
    const char *how;
    std::function<void(TInstrumentEnv &, TQVButton *)> end;
};

// Each case presses a new button, ends the press in its own way and expects exactly one 1 and one
// 0. A missing zero would leave the receiver switched on, and a second one would be a message
// nobody asked for.
TEST_F(ButtonTest, EveryWayAPressEndsSendsItsZeroOnce)
{
    const PressEnd ends[] = {
        {"release outside the button",
         [](TInstrumentEnv &, TQVButton *b) {
             ctlevents::MoveHeld(b->ButtonControl, QPoint(-40, -40));
             ctlevents::Release(b->ButtonControl, QPoint(-40, -40));
         }},
        {"window loses the focus",
         [](TInstrumentEnv &env, TQVButton *) {
             // The event goes to the host window and not to the button. Qt passes it on to visible
             // children, which is why the fixture shows the host first.
             QEvent deactivate(QEvent::WindowDeactivate);
             QApplication::sendEvent(env.Host.get(), &deactivate);
         }},
        {"a popup takes the mouse",
         [](TInstrumentEnv &, TQVButton *b) {
             QFocusEvent out(QEvent::FocusOut, Qt::PopupFocusReason);
             QApplication::sendEvent(b->ButtonControl, &out);
         }},
        {"the sheet is hidden", [](TInstrumentEnv &env, TQVButton *) { env.Sheet->hide(); }},
        {"the button is disabled",
         [](TInstrumentEnv &, TQVButton *b) { b->ButtonControl->setEnabled(false); }},
        {"the connection closes (edit mode, window closed, Trennen)",
         [](TInstrumentEnv &env, TQVButton *) { env.Term.Disconnect(); }},
    };
    for (const PressEnd &e : ends) {
        SCOPED_TRACE(e.how);
        // One of the cases hides the sheet, so it is shown again before each round.
        Env.Sheet->show();
        // The fixture only sets the flag, so the first round finds no real connection. The flag is
        // cleared and a connection is made, because the last case has to close a real one and
        // still get its zero out before it is gone.
        if (Env.Term.Connection.State() != TConnectionState::Connected) {
            Env.Term.Connected = false; // set by the fixture without connecting
            ASSERT_TRUE(Env.Term.ConnectNow());
        }
        // A button of its own for each round keeps a press left open by one failed case from
        // disturbing the next.
        auto *b = TQVButton::CreateNew();
        b->SetSource(QStringLiteral("#5"));
        b->CompiledOk = true;
        b->OutChannel = 5;
        b->SetDoubleNotify(true);
        Port.Sent.clear();
        ctlevents::Press(b->ButtonControl, b->ButtonControl->rect().center());
        ASSERT_EQ(Port.Sent, std::vector<QString>{On});
        e.end(Env, b);
        EXPECT_EQ(Port.Sent, (std::vector<QString>{On, Off}));
        EXPECT_FALSE(b->Held());
        // The release that may still come sends nothing more.
        ctlevents::Release(b->ButtonControl, b->ButtonControl->rect().center());
        EXPECT_EQ(Port.Sent, (std::vector<QString>{On, Off}));
        delete b;
    }
}

TEST_F(ButtonTest, AnInstrumentDestroyedWhilePressedSendsItsZero)
{
    Button->SetDoubleNotify(true);
    ctlevents::Press(Button->ButtonControl, Inside());
    // The zero has to be sent during destruction, while port and connection are still there. The
    // pointer is then cleared so that nothing reaches the deleted button through the fixture.
    delete Button;
    Button = nullptr;
    EXPECT_EQ(Port.Sent, (std::vector<QString>{On, Off}));
}

TEST_F(ButtonTest, CaptionFromNameAndFormula)
{
    Button->SetDenom(QStringLiteral("Pumpe"));
    EXPECT_EQ(Button->ButtonControl->text(), QString()); // the first rebuild replaces "Start"
    Button->SetShowName(true);
    EXPECT_EQ(Button->ButtonControl->text(), QStringLiteral("Pumpe"));
    Button->SetShowSource(true);
    EXPECT_EQ(Button->ButtonControl->text(), QStringLiteral("Pumpe =#5"));
    // Without the name the formula stands alone, with no blank in front of it. The blank appears
    // only between two parts.
    Button->SetShowName(false);
    EXPECT_EQ(Button->ButtonControl->text(), QStringLiteral("=#5"));
}

TEST_F(ButtonTest, RowsAndHelpText)
{
    QWidget area;
    TPropertyEditor::Init(&area);
    TQVButton::EEInit();
    TEEListing *l = Button->GetListing();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(RowCaptions(*l), QStringList({"Taster", "", "Name", "Signalausgang", "", "Position",
                                            "Abmaße", "", "Ein-Aus-Signal", "", "Schriftart",
                                            "Rahmenfarbe", "Rahmenbreite", "", "", ""}));
    // The help text is the last row but one and has an empty caption, so it cannot be told from a
    // separator in the list above. The cast confirms its type before it is used.
    auto *help = dynamic_cast<TEEEBeschreibung *>(l->Rows[14]);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->height(), 140);
    EXPECT_EQ(help->Memo->toPlainText(),
              QStringLiteral("Sendet beim Drücken des Tasters den Wert 1 als Zahlenwert (\"F\"). "
                             "Im Modus \"Ein-Aus-Signal\" wird beim Durchdrücken des Tasters der "
                             "Wert 1 und beim Loslassen der Wert 0 gesendet.\nBsp: Mit Ausgang "
                             "\"#5\" erzeugt ein Drücken den Befehl \"#5F1;\""));
    // The listing is connected to this button before the check box is clicked, so that the click
    // has an instrument to change. click() toggles the box and emits its signals just as the user
    // would.
    TPropertyEditor::Show(l, Button);
    auto *mode = dynamic_cast<TEEEAuswahlFeld *>(l->Rows[8]);
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->Check->text(), QStringLiteral("Aktiv"));
    mode->Check->click();
    EXPECT_TRUE(Button->DoubleNotify());
}

} // namespace
