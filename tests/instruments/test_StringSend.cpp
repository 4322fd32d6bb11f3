// The text sender: what a click or Enter sends, the texts it refuses, its layout with and
// without caption, and its rows.
#include "GuiInput.h"
#include "InstrumentEnv.h"
#include "ListingCheck.h"
#include "uEERows.h"
#include "uQVNumericDisp.h"
#include "uQVStringSend.h"
#include "uReplay.h"
#include "uSendAnim.h"
#include "uStatusLine.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>

using testsupport::PressEnter;
using testsupport::TypeText;

namespace {

// Puts the sender into the state of a compiled, connected output on channel 5, with a port that
// records what is sent. Tests then take away one condition at a time.
class StringSendTest : public ::testing::Test
{
protected:
    TInstrumentEnv Env;
    TRecordingPort Port;
    TQVStringSend *Out = nullptr;

    void SetUp() override
    {
        Out = TQVStringSend::CreateNew();
        // What the compile step gives a formula "#5" of an output instrument.
        Out->SetSource(QStringLiteral("#5"));
        Out->CompiledOk = true;
        Out->OutChannel = 5;
        Env.Term.Connected = true;
    }
    // Runs after failed assertions too, so the terminal is never left connected when the
    // environment is destroyed.
    void TearDown() override { Env.Term.Connected = false; }

    // Colours of the bars still alive below the sender. Tests read the last entry as the bar of
    // the latest send.
    std::vector<uint32_t> BarColours() const
    {
        std::vector<uint32_t> out;
        for (TAnimBar *b : Out->findChildren<TAnimBar *>())
            out.push_back(b->Colour());
        return out;
    }
};

TEST_F(StringSendTest, Defaults)
{
    EXPECT_EQ(Out->size(), QSize(200, 50));
    EXPECT_EQ(Out->GetBckGndColor(), 0x00FFFFFFu);
    EXPECT_EQ(Out->InputKind, 3);
    EXPECT_FALSE(Out->TimerRefresh);
    EXPECT_TRUE(Out->InputEdit->text().isEmpty());
    EXPECT_FALSE(Out->InputEdit->hasFrame());
    // The sender is never shown here, so isVisible would be false in any case; isVisibleTo tells
    // whether the label would appear together with it.
    EXPECT_FALSE(Out->NameLabel->isVisibleTo(Out));
    EXPECT_EQ(Out->CaptionHeight, 0);
    EXPECT_EQ(Out->ButtonImage.size(), QSize(120, 120));
    EXPECT_EQ(Out->TextFrame->palette().color(QPalette::Window), QColor(0x70, 0x70, 0x70));
}

// Button and Enter lead to the same frame, "#5S" + text + ";". Spaces are kept, and the box keeps
// its text, so typing " x" extends "Test12".
TEST_F(StringSendTest, ClickAndEnterSendTheTextUnchanged)
{
    Out->InputEdit->setText(QStringLiteral("Test12"));
    Out->SendButton->click();
    TypeText(Out->InputEdit, QStringLiteral(" x"));
    PressEnter(Out->InputEdit);
    EXPECT_EQ(Port.Sent,
              (std::vector<QString>{QStringLiteral("#5STest12;"), QStringLiteral("#5STest12 x;")}));
    EXPECT_EQ(Out->InputEdit->text(), QStringLiteral("Test12 x")); // Enter leaves no line break
    EXPECT_EQ(BarColours(), (std::vector<uint32_t>{AnimGreen, AnimGreen}));
    // Sending a text leaves the numeric value alone.
    EXPECT_EQ(Out->Value, 0.0);

    Port.Sent.clear();
    Out->InputEdit->clear();
    EXPECT_EQ(Out->Send(), TActivity::Sent);
    EXPECT_EQ(Port.Sent, std::vector<QString>{QStringLiteral("#5S;")}); // no test on the text
}

// A running replay blocks sending although the formula is compiled. The reason appears in
// SendProblem, in the status line and on hover, and it goes away with the replay.
TEST_F(StringSendTest, DuringAReplayNothingIsSentAndTheInstrumentSaysWhy)
{
    TCapture capture;
    QString error;
    ASSERT_TRUE(ParseCapture("# Quelvi-Mitschnitt 1\n0\tE\t-\t#5SEcho;\n", QStringLiteral("c"),
                             capture, error));
    // The fixture has connected the terminal; the connection is dropped before the replay starts
    // and set again by hand after it.
    Env.Term.Connected = false;
    {
        TReplay replay(Env.Term);
        // The capture is moved into the replay and must not be used afterwards.
        ASSERT_TRUE(replay.Start(std::move(capture), 1, error)) << error.toStdString();
        TStatusLine::Clear();
        Out->InputEdit->setText(QStringLiteral("Test12"));
        EXPECT_EQ(Out->Send(), TActivity::NotSent);
        EXPECT_TRUE(Port.Sent.empty());
        EXPECT_EQ(BarColours().back(), AnimYellow);
        EXPECT_TRUE(Out->SendProblem().contains(QStringLiteral("Wiedergabe")));
        EXPECT_TRUE(TStatusLine::Text().contains(Out->SendProblem()));
        // The tooltip tells it on hover.
        QHelpEvent hover(QEvent::ToolTip, QPoint(5, 5), Out->mapToGlobal(QPoint(5, 5)));
        EXPECT_TRUE(QApplication::sendEvent(Out, &hover));
        replay.Stop();
    }
    // Once the replay is over the reason is gone and sends reach the port again.
    EXPECT_TRUE(Out->SendProblem().isEmpty());
    // The text is still in the box, so the blocked send can simply be repeated.
    Env.Term.Connected = true;
    EXPECT_EQ(Out->Send(), TActivity::Sent);
    EXPECT_EQ(Port.Sent, std::vector<QString>{QStringLiteral("#5STest12;")});
}

TEST_F(StringSendTest, NotConnectedIsYellowAndNotCompiledIsRed)
{
    Out->InputEdit->setText(QStringLiteral("Test12"));
    Env.Term.Connected = false;
    EXPECT_EQ(Out->Send(), TActivity::NotSent);
    Env.Term.Connected = true;
    Out->CompiledOk = false; // for example "#5+1"
    EXPECT_EQ(Out->Send(), TActivity::Refused);
    EXPECT_TRUE(Port.Sent.empty());
    // No event loop runs between the two sends, so the first bar is still there beside the second.
    EXPECT_EQ(BarColours(), (std::vector<uint32_t>{AnimYellow, AnimRed}));
}

struct RefusalCase
{
    const char *text; // UTF-8
    TTextRefusal refusal;
};

// A semicolon ends a frame, so the rest of "a;#1F999;" would be read as a frame of its own. Such a
// text is refused wherever the semicolon stands, and it stays in the box for correction.
TEST_F(StringSendTest, TextsThatWouldBreakTheFrameAreRefusedAndKept)
{
    const QString umlauts125(125, QChar(u'ü')); // 250 bytes: "#5S" + 250 + ";" is 254
    const RefusalCase cases[] = {
        {"a;#1F999;", TTextRefusal::Semicolon},
        {";", TTextRefusal::Semicolon},
        {"Ende;", TTextRefusal::Semicolon},
        {"a#1F999", TTextRefusal::None}, // "#" inside a frame is an ordinary character
        {"#", TTextRefusal::None},
    };
    // Both states of the connection are tried: a bad text is Refused either way, while a good one
    // changes from Sent to NotSent.
    for (bool connected : {true, false}) {
        for (const RefusalCase &c : cases) {
            const QString text = QString::fromUtf8(c.text);
            SCOPED_TRACE((text + (connected ? " connected" : " not connected")).toStdString());
            Env.Term.Connected = connected;
            Port.Sent.clear();
            // Sender and status line live on through the loop, so what an earlier case left there
            // has to go first.
            TStatusLine::Clear();
            Out->InputEdit->setText(text);
            const TActivity shown = Out->Send();
            EXPECT_EQ(Out->InputEdit->text(), text);
            // Asserted because back() on an empty list is undefined.
            ASSERT_FALSE(BarColours().empty());
            if (c.refusal == TTextRefusal::None) {
                EXPECT_EQ(shown, connected ? TActivity::Sent : TActivity::NotSent);
                EXPECT_EQ(Port.Sent.size(), connected ? 1u : 0u);
                // The good texts follow refused ones, so this also shows that the old reason has
                // gone from the tooltip.
                EXPECT_TRUE(Out->InputEdit->toolTip().isEmpty());
                EXPECT_TRUE(TStatusLine::Text().isEmpty());
            } else {
                // Refused whatever the connection: the text itself cannot go out.
                EXPECT_EQ(shown, TActivity::Refused);
                EXPECT_TRUE(Port.Sent.empty());
                EXPECT_EQ(BarColours().back(), AnimRed);
                EXPECT_TRUE(Out->InputEdit->toolTip().contains(u';'));
                // Said where the user looks too, not only on hover.
                EXPECT_EQ(TStatusLine::Text(), Out->InputEdit->toolTip());
            }
        }
    }
    // Correcting the text clears the reason.
    Out->InputEdit->setText(QStringLiteral("a;b"));
    Out->Send();
    ASSERT_FALSE(Out->InputEdit->toolTip().isEmpty());
    // Backspace at the end turns "a;b" into "a;". The semicolon is still there, so it is the edit
    // itself that clears the reason, not a new check of the text.
    Out->InputEdit->end(false);
    testsupport::PressKey(Out->InputEdit, Qt::Key_Backspace, QStringLiteral("\b"));
    EXPECT_TRUE(Out->InputEdit->toolTip().isEmpty());

    // The frame limit counts bytes of UTF-8.
    Env.Term.Connected = true;
    // The limit is 255 bytes for the whole frame, including "#", channel, "S" and ";". One more
    // "x" makes 255 and passes, "xy" makes 256 and does not. With channel 555 the head is two
    // bytes longer, so the same text that passed on channel 5 is refused.
    EXPECT_EQ(CheckTextPayload(5, umlauts125), TTextRefusal::None);
    EXPECT_EQ(CheckTextPayload(5, umlauts125 + u'x'), TTextRefusal::None); // 255 bytes
    EXPECT_EQ(CheckTextPayload(5, umlauts125 + QStringLiteral("xy")), TTextRefusal::TooLong);
    EXPECT_EQ(CheckTextPayload(555, umlauts125), TTextRefusal::TooLong); // 256 bytes
    Port.Sent.clear();
    // 126 characters are 252 bytes, and 256 with the frame around them. Send applies the same
    // limit, and its message names it.
    Out->InputEdit->setText(umlauts125 + u'ü');
    EXPECT_EQ(Out->Send(), TActivity::Refused);
    EXPECT_TRUE(Port.Sent.empty());
    EXPECT_TRUE(Out->InputEdit->toolTip().contains(QStringLiteral("255")));
}

// Without a caption the text frame fills the area inside the border of 6: 200 - 12 = 188 by 50 -
// 12 = 38. The button is a square two pixels higher than the frame, 40 x 40, and the box gets the
// width left of it, 188 - 38 - 1 = 149.
TEST_F(StringSendTest, LayoutWithoutAndWithCaption)
{
    EXPECT_EQ(Out->TextFrame->geometry(), QRect(6, 6, 188, 38));
    EXPECT_EQ(Out->InputEdit->geometry(), QRect(7, 7, 149, 36));
    EXPECT_EQ(Out->SendButton->geometry(), QRect(155, 5, 40, 40));
    EXPECT_EQ(Out->ButtonGlyph.size(), QSize(36, 36));
    EXPECT_EQ(Out->ButtonGlyph.pixel(0, 0) & 0xFFFFFF, 0xDDDDDDu);
    EXPECT_EQ(Out->ButtonGlyph.pixel(18, 18) & 0xFFFFFF, 0x707070u);
    EXPECT_FALSE(Out->SendButton->icon().isNull());

    Out->SetDenom(QStringLiteral("Meldung"));
    Out->SetShowName(true);
    Out->SetShowSource(true);
    EXPECT_EQ(Out->NameLabel->text(), QStringLiteral("Meldung => #5"));
    EXPECT_TRUE(Out->NameLabel->isVisibleTo(Out));
    // The caption's height depends on the font in use, so the expected rectangles are computed
    // from it instead of being fixed numbers.
    const int h = TextHeightOf(Out->NameLabel->font());
    EXPECT_EQ(Out->CaptionHeight, h);
    EXPECT_EQ(Out->NameLabel->geometry(), QRect(12, 9, 182, h));
    // With h = 15, for example, the frame starts at 26 and is 50 - 26 - 6 = 18 high. The box is
    // then 169 wide, and the button sits at 175 with a side of 20.
    const int top = 6 + h + 5;
    const int frameHeight = 50 - top - 6;
    EXPECT_EQ(Out->TextFrame->geometry(), QRect(6, top, 188, frameHeight));
    EXPECT_EQ(Out->InputEdit->geometry(),
              QRect(7, top + 1, 188 - frameHeight - 1, frameHeight - 2));
    EXPECT_EQ(Out->SendButton->geometry(),
              QRect(188 - frameHeight - 1 + 6, top - 1, frameHeight + 2, frameHeight + 2));

    // The caption is put together from the parts switched on. Without the name the arrow stays in
    // front of the source; with neither part the label is hidden and the frame takes its space
    // back.
    Out->SetShowName(false);
    EXPECT_EQ(Out->NameLabel->text(), QStringLiteral("=> #5"));
    Out->SetShowSource(false);
    EXPECT_FALSE(Out->NameLabel->isVisibleTo(Out));
    EXPECT_EQ(Out->TextFrame->geometry(), QRect(6, 6, 188, 38));
}

TEST_F(StringSendTest, SettersReachTheBox)
{
    Out->SetEditText(QStringLiteral("Hallo"));
    EXPECT_EQ(Out->InputEdit->text(), QStringLiteral("Hallo"));
    Out->SetEditBackColor(0x0000FFFF);
    EXPECT_EQ(Out->EditBackColor(), 0x0000FFFFu);
    // 0x0000FFFF has red and green at full and no blue, which is yellow.
    EXPECT_EQ(Out->InputEdit->palette().color(QPalette::Base), QColor(255, 255, 0));
    TFontValue f;
    f.Size = 15;
    f.Bold = true;
    Out->SetFont(f);
    EXPECT_EQ(Out->InputEdit->font().pointSize(), 15);
    EXPECT_TRUE(Out->Font().Bold);
}

TEST_F(StringSendTest, RowsAndHelpText)
{
    QWidget area;
    // The editor gets its area before the class sets up its rows; Show then fills them from the
    // given instrument.
    TPropertyEditor::Init(&area);
    TQVStringSend::EEInit();
    TEEListing *l = Out->GetListing();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(RowCaptions(*l),
              QStringList({"Zeichenausgabe", "", "Name", "Signalausgang", "", "Position", "Abmaße",
                           "", "Schriftart", "Hintergrundfarbe", "Farbe Schriftfeld", "Rahmenfarbe",
                           "Rahmenbreite", "", "", ""}));
    // The cast gives null if the row is of another type, and the assertion stops the test before
    // it is used.
    auto *help = dynamic_cast<TEEEBeschreibung *>(l->Rows[14]);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->height(), 120);
    EXPECT_EQ(help->Memo->toPlainText(),
              QStringLiteral("Sendet beliebige im Textfeld eingegebene Zeichenfolge an den in "
                             "Signalausgang angegebenen Kanal.\nBsp: Zeichenfolge \"Test12\" und "
                             "Ausgang \"#5\" resultiert in Ausgabe \"#5STest12;\""));
    TPropertyEditor::Show(l, Out);
    auto *out = dynamic_cast<TEEEAusgangUAuswahl *>(l->Rows[3]);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->Edit->text(), QStringLiteral("#5"));
    // The check box writes straight through to the instrument: ShowSource is on and the caption
    // has changed without any further step.
    out->Check->click();
    EXPECT_TRUE(Out->ShowSource());
    EXPECT_EQ(Out->NameLabel->text(), QStringLiteral("=> #5"));
}

} // namespace
