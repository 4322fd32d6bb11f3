/*
 * Checks the numeric output: which keys the box takes, what is sent for a typed text, and how
 * caption, box, unit and button share the width. The fixture enters the result of a compile by
 * hand and marks the terminal as connected, so a send needs no formula compiler. What goes out is
 * read from the recording port, and how it went from the colours of the bars that each attempt
 * leaves on the instrument. Filtering and sending are separate stages: keys are filtered while
 * typing, and the whole text is checked again when it is sent.
 */
#include "GuiInput.h"
#include "InstrumentEnv.h"
#include "uEERows.h"
#include "uQVNumericDisp.h"
#include "uQVNumericOut.h"
#include "uSendAnim.h"

#include <gtest/gtest.h>

using testsupport::PressEnter;
using testsupport::TypeText;

namespace {

class NumericOutTest : public ::testing::Test
{
protected:
    TInstrumentEnv Env;
    TRecordingPort Port;
    TQVNumericOut *Out = nullptr;

    void SetUp() override
    {
        Out = TQVNumericOut::CreateNew();
        // What the compile step gives a formula "#5" of an output instrument.
        Out->SetSource(QStringLiteral("#5"));
        // These two fields stand for a successful compile: sending is refused without CompiledOk,
        // and OutChannel supplies the number in "#5F". Tests for the refused case clear the flag
        // again.
        Out->CompiledOk = true;
        Out->OutChannel = 5;
        Env.Term.Connected = true;
    }
    // Runs after a failed ASSERT as well, so the connection flag is taken back in any case.
    void TearDown() override { Env.Term.Connected = false; }

    // Types through key events, so the text passes the key filter, unlike setText. The box is
    // emptied first because a new one already holds "0".
    void Type(const QString &text)
    {
        Out->InputEdit->clear();
        TypeText(Out->InputEdit, text);
    }
    // Reads the bars from the instrument's children, which Qt lists in the order they were added:
    // the last colour belongs to the latest attempt. Bars of earlier attempts may still be among
    // them.
    std::vector<uint32_t> BarColours() const
    {
        std::vector<uint32_t> out;
        for (TAnimBar *b : Out->findChildren<TAnimBar *>())
            out.push_back(b->Colour());
        return out;
    }
};

TEST_F(NumericOutTest, Defaults)
{
    ASSERT_NE(Out, nullptr);
    EXPECT_EQ(Out->size(), QSize(200, 40));
    EXPECT_EQ(Out->GetBckGndColor(), 0x00F0F0F0u);
    EXPECT_EQ(Out->FrameWidth(), 6);
    EXPECT_EQ(Out->InputKind, 3);
    EXPECT_FALSE(Out->TimerRefresh);
    EXPECT_FALSE(Out->IntOnly());
    // Masked, because the alignment can carry a vertical flag as well.
    EXPECT_EQ(Out->InputEdit->alignment() & Qt::AlignRight, Qt::AlignRight);
    EXPECT_EQ(Out->Font().Size, 9);
    // Built directly on the sheet, without CreateNew, to see the text the constructor itself puts
    // in the box. It is destroyed at the end of the test, before the fixture's environment.
    TQVNumericOut fresh(Env.Sheet);
    EXPECT_EQ(fresh.InputEdit->text(), QStringLiteral("0"));
}

TEST_F(NumericOutTest, TypingAndEnterSendsExactlyTheTypedText)
{
    Type(QStringLiteral("12,3"));
    EXPECT_EQ(Out->InputEdit->text(), QStringLiteral("12,3"));
    PressEnter(Out->InputEdit);
    EXPECT_EQ(Port.Sent, std::vector<QString>{QStringLiteral("#5F12,3;")});
    EXPECT_EQ(BarColours(), std::vector<uint32_t>{AnimGreen});
    EXPECT_EQ(Out->InputEdit->text(), QStringLiteral("12,3")); // no line break taken in
    EXPECT_EQ(Out->Value, 0.0);                                // sending changes no value
}

// One text, the frame expected for it and the colour of the bar.
struct SendCase
{
    const char *typed;
    const char *sent; // nullptr: nothing sent
    uint32_t colour;
};

TEST_F(NumericOutTest, ButtonValidatesAndSendsAsTyped)
{
    // The sent text is the typed one, not a number formatted anew: "1e3" stays "1e3" and a point
    // stays a point. An empty box and two commas are refused like letters.
    const SendCase cases[] = {
        {"12.3", "#5F12.3;", AnimGreen},
        {"1e3", "#5F1e3;", AnimGreen},
        {"-7", "#5F-7;", AnimGreen},
        {"", nullptr, AnimRed},
        {"1,2,3", nullptr, AnimRed},
        {"abc", nullptr, AnimRed}, // pasted: not filtered, refused at send
    };
    for (const SendCase &c : cases) {
        SCOPED_TRACE(c.typed);
        Port.Sent.clear();
        // Set directly, as a paste would be, so that letters reach the check made at sending.
        Out->InputEdit->setText(QString::fromUtf8(c.typed));
        Out->SendButton->click();
        if (c.sent) {
            EXPECT_EQ(Port.Sent, std::vector<QString>{QString::fromUtf8(c.sent)});
        } else {
            EXPECT_TRUE(Port.Sent.empty());
        }
        // Guards the next line: back() on an empty vector is undefined.
        ASSERT_FALSE(BarColours().empty());
        EXPECT_EQ(BarColours().back(), c.colour);
    }
}

TEST_F(NumericOutTest, NotConnectedIsYellowAndNotCompiledIsRed)
{
    Out->InputEdit->setText(QStringLiteral("12,3"));
    Env.Term.Connected = false;
    EXPECT_EQ(Out->Send(), TActivity::NotSent);
    Env.Term.Connected = true;
    Out->CompiledOk = false; // for example "#5+1"
    EXPECT_EQ(Out->Send(), TActivity::Refused);
    Env.Term.Connected = false;
    EXPECT_EQ(Out->Send(), TActivity::NotSent);
    EXPECT_TRUE(Port.Sent.empty());
    // One bar per attempt, in order. The third attempt is both unconnected and not compiled and
    // still turns yellow, so the missing connection outranks the failed compile.
    EXPECT_EQ(BarColours(), (std::vector<uint32_t>{AnimYellow, AnimRed, AnimYellow}));
}

// One character and whether it is taken with IntOnly off (free) and on (intOnly).
struct KeyCase
{
    char16_t c;
    bool free;
    bool intOnly;
};

TEST_F(NumericOutTest, KeyFilter)
{
    // Digits and the minus sign pass in both modes; separators and the exponent letter pass only
    // while fractions are allowed. A plus sign is refused in both.
    const KeyCase cases[] = {
        {u'0', true, true},   {u'9', true, true},   {u'-', true, true},   {u',', true, false},
        {u'.', true, false},  {u'E', true, false},  {u'e', true, false},  {u'a', false, false},
        {u'+', false, false}, {u' ', false, false}, {u'x', false, false},
    };
    for (bool intOnly : {false, true}) {
        Out->SetIntOnly(intOnly);
        for (const KeyCase &k : cases) {
            SCOPED_TRACE(std::string(1, char(k.c)) + (intOnly ? " int" : " free"));
            // Each row starts again from "1" with the cursor at the end, so a character taken in
            // one row cannot affect the next, and a taken one lands behind the 1.
            Out->InputEdit->setText(QStringLiteral("1"));
            Out->InputEdit->end(false);
            TypeText(Out->InputEdit, QString(QChar(k.c)));
            const bool taken = intOnly ? k.intOnly : k.free;
            EXPECT_EQ(Out->InputEdit->text(),
                      taken ? QStringLiteral("1") + QChar(k.c) : QStringLiteral("1"));
        }
    }
    // Backspace still edits.
    Out->InputEdit->setText(QStringLiteral("12"));
    Out->InputEdit->end(false);
    // The key event carries "\b" as its text, which is none of the permitted characters; the
    // filter has to let it through or nothing could be deleted.
    testsupport::PressKey(Out->InputEdit, Qt::Key_Backspace, QStringLiteral("\b"));
    EXPECT_EQ(Out->InputEdit->text(), QStringLiteral("1"));
}

TEST_F(NumericOutTest, UnitMovesTheInputBoxAndTheButtonStaysSquare)
{
    const QRect before = Out->InputEdit->geometry();
    // The button's side is the inner height, 40 - 2*6 = 28, and it sits against the right frame at
    // 200 - 6 - 28 = 166. The box starts at 6 and ends 6 before the button, which leaves it 160
    // wide.
    EXPECT_EQ(Out->SendButton->geometry(), QRect(200 - 6 - 28, 6, 28, 28));
    EXPECT_EQ(before, QRect(6, 6, 200 - 6 - 28 - 6, 28));

    Out->SetUnitText(QStringLiteral("mV"));
    Out->SetShowUnit(true);
    const int u = TextWidthOf(QStringLiteral("mV"), Out->UnitLabel->font());
    EXPECT_EQ(Out->UnitWidth(), u);
    EXPECT_EQ(Out->UnitLabel->text(), QStringLiteral("mV"));
    // Without a unit the box ended at 160 + 6 = 166, flush with the button's x. The unit now
    // starts at 163 - u, 3 short of the button.
    EXPECT_EQ(Out->UnitLabel->geometry(), QRect(200 - 6 - 3 - u - 28, 9, u, 25));
    // The right edge moves left by the unit width plus 5 (and the 3 the unit keeps off the
    // button).
    const int right = Out->InputEdit->x() + Out->InputEdit->width();
    EXPECT_EQ(right, Out->UnitLabel->x() - 5);

    Out->SetShowUnit(false);
    EXPECT_EQ(Out->UnitWidth(), 0);
    // Switching the unit off restores the whole geometry although its text is still set; a unit
    // that is not shown takes up no width.
    EXPECT_EQ(Out->InputEdit->geometry(), before);

    // A taller instrument gives a button of 60 - 2*6 = 48, which grows to the left because its
    // right edge is tied to the frame.
    Out->SetHeight(60);
    EXPECT_EQ(Out->SendButton->geometry(), QRect(200 - 6 - 48, 6, 48, 48));
}

TEST_F(NumericOutTest, CaptionPushesTheInputBoxRight)
{
    Out->SetDenom(QStringLiteral("Soll"));
    Out->SetShowName(true);
    Out->SetShowSource(true);
    EXPECT_EQ(Out->NameLabel->text(), QStringLiteral("Soll=#5="));
    const int b = TextWidthOf(QStringLiteral("Soll=#5="), Out->NameLabel->font());
    // The label stands 3 inside the frame of 6, hence 9, and the box follows 5 after the label's
    // end.
    EXPECT_EQ(Out->NameLabel->geometry(), QRect(9, 9, b, 25));
    EXPECT_EQ(Out->InputEdit->x(), 9 + b + 5);
}

TEST_F(NumericOutTest, ATypedNumberIsNeverCutTheNameIs)
{
    Out->SetDenom(QStringLiteral("Sollwert Pumpe"));
    Out->SetShowName(true);
    Out->SetWidth(140);
    // Measured from the label's full text, so it is the width the name would need, not the one it
    // has at 140.
    const int nameNeed = TextWidthOf(Out->NameLabel->text(), Out->NameLabel->font());
    for (const QString &typed : {QStringLiteral("1"), QStringLiteral("-1234,56"),
                                 QStringLiteral("-123456789012")}) {
        Type(typed);
        const int need = TextWidthOf(typed, Out->InputEdit->font());
        // Strictly wider than the text, so the box keeps some room beyond the last digit.
        EXPECT_GT(Out->InputEdit->width(), need) << typed.toStdString();
        // QRect's right() is x + width - 1, so the added 1 gives the edge itself. The box still
        // ends at the button, so its room came from the left.
        EXPECT_EQ(Out->InputEdit->geometry().right() + 1, Out->SendButton->x())
            << typed.toStdString();
    }
    EXPECT_LT(Out->NameLabel->width(), nameNeed) << "the name gave room";
    EXPECT_EQ(Out->NameLabel->text(), QStringLiteral("Sollwert Pumpe="));
    // Both conditions for a whole name are restored, a short number and a wide instrument; the
    // earlier cut must leave no trace.
    Type(QStringLiteral("1"));
    Out->SetWidth(400);
    EXPECT_EQ(Out->NameLabel->width(), nameNeed) << "with room the name is whole again";
}

TEST_F(NumericOutTest, ButtonGlyphIsTheResampledPictureWithTransparentBackground)
{
    ASSERT_EQ(Out->ButtonImage.size(), QSize(100, 100));
    ASSERT_EQ(Out->ButtonGlyph.size(), QSize(24, 24));
    // The mask drops the alpha byte, so colours alone are compared. The corner holds the
    // background, while the centre must differ from it, which shows that the picture survived the
    // scaling from 100 to 24 pixels.
    EXPECT_EQ(Out->ButtonGlyph.pixel(0, 0) & 0xFFFFFF, 0xDDDDDDu); // corner: transparent colour
    EXPECT_NE(Out->ButtonGlyph.pixel(12, 12) & 0xFFFFFF, 0xDDDDDDu);
    EXPECT_EQ(Out->SendButton->iconSize(), QSize(24, 24));
    EXPECT_FALSE(Out->SendButton->icon().isNull());
}

TEST_F(NumericOutTest, FontGoesToAllThreeControls)
{
    TFontValue f;
    f.Size = 14;
    f.Bold = true;
    Out->SetFont(f);
    EXPECT_EQ(Out->Font().Size, 14);
    EXPECT_TRUE(Out->Font().Bold);
    EXPECT_EQ(Out->UnitLabel->font().pointSize(), 14);
    EXPECT_EQ(Out->NameLabel->font().pointSize(), 14);
}

TEST_F(NumericOutTest, RowsAndHelpText)
{
    QWidget area;
    TPropertyEditor::Init(&area);
    TQVNumericOut::EEInit();
    TEEListing *l = Out->GetListing();
    ASSERT_NE(l, nullptr);
    // Has to stop the test on a mismatch, because the caption array below is indexed by row
    // number.
    ASSERT_EQ(l->Rows.size(), 18u);
    const char *captions[] = {"Numerische Ausgabe",
                              "",
                              "Name",
                              "Signalausgang",
                              "Einheit",
                              "",
                              "Position",
                              "Abmaße",
                              "",
                              "Nur Ganzzahlen",
                              "",
                              "Schriftart",
                              "Hintergrundfarbe",
                              "Rahmenfarbe",
                              "Rahmenbreite",
                              "",
                              "",
                              ""};
    for (std::size_t i = 0; i < l->Rows.size(); ++i)
        EXPECT_EQ(l->Rows[i]->Caption(), QString::fromUtf8(captions[i])) << i;
    auto *help = dynamic_cast<TEEEBeschreibung *>(l->Rows[16]);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->height(), 100);
    EXPECT_EQ(help->Memo->toPlainText(),
              QStringLiteral("Zur Ausgabe von Zahlenwerten an den angegebenen Kanal. Die "
                             "Formatierung erfolgt als Zahlenwert (F). Bsp: Ausgang \"#5\" führt "
                             "mit Eingabe von 12,3 zum Befehl \"#5F12,3;\""));
    // The listing must be tied to this instrument before a row is used: the click below acts on
    // whatever instrument the editor shows.
    TPropertyEditor::Show(l, Out);
    auto *intOnly = dynamic_cast<TEEEAuswahlFeld *>(l->Rows[9]);
    ASSERT_NE(intOnly, nullptr);
    // A real click on the check box, so the whole way from row to setter is covered; IntOnly
    // starts out false.
    intOnly->Check->click();
    EXPECT_TRUE(Out->IntOnly());
    auto *out = dynamic_cast<TEEEAusgangUAuswahl *>(l->Rows[3]);
    ASSERT_NE(out, nullptr);
    // The opposite direction: the row has taken its text from the instrument's source when it was
    // shown.
    EXPECT_EQ(out->Edit->text(), QStringLiteral("#5"));
}

} // namespace
