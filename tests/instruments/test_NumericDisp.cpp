/*
 * Checks the numeric display: how a value becomes text, how caption and number share the width,
 * and how the property rows reach the setters. Values go in under the decode lock and appear at
 * the next UpdateDisplay, whereas a change of decimals redraws at once. A second fixture builds on
 * the first and attaches the display to the property editor, so that edits typed into rows can be
 * followed through to the display. The expected geometry is worked out from the outer size and the
 * frame width, with text widths measured in the label's own font.
 */
#include "GuiInput.h"
#include "InstrumentEnv.h"
#include "uEENumberRows.h"
#include "uEERows.h"
#include "uQVNumericDisp.h"

#include <gtest/gtest.h>

using testsupport::Retype;

namespace {

class NumericDispTest : public ::testing::Test
{
protected:
    TInstrumentEnv Env;
    TQVNumericDisp *Disp = nullptr;
    // Created here and not in the initialiser, so the derived fixture can run this step first and
    // then attach its rows to the finished display.
    void SetUp() override { Disp = TQVNumericDisp::CreateNew(); }

    // Sets a value as a receiver would and then draws it. The inner braces end the lock before
    // UpdateDisplay runs, so the drawing is not done with the decode lock held by this function.
    void Show(double v)
    {
        {
            std::lock_guard lock(Env.Term.DecodeLock);
            Disp->SetValue(v);
        }
        Disp->UpdateDisplay();
    }
};

TEST_F(NumericDispTest, NewDisplayShowsZeroRightAligned)
{
    ASSERT_NE(Disp, nullptr);
    EXPECT_EQ(Disp->ValueLabel->text(), QStringLiteral("0"));
    EXPECT_EQ(Disp->ValueLabel->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(Disp->NameLabel->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(Disp->size(), QSize(200, 50));
    EXPECT_EQ(Disp->pos(), QPoint(0, 0));
    EXPECT_EQ(Disp->InputKind, 1);
    EXPECT_TRUE(Disp->TimerRefresh);
    EXPECT_EQ(Disp->Decimals(), 2);
    EXPECT_EQ(Disp->GetBckGndColor(), 0x00FFFFFFu);
    EXPECT_EQ(Disp->Font().Size, 16);
    // A new display goes to the end of the sheet's element list.
    EXPECT_EQ(Env.Sheet->Elements().back(), Disp);
}

// One value with its settings, and the text expected under each of the two decimal separators.
struct FormatCase
{
    double value;
    int decimals;
    bool fixed;
    bool showUnit;
    const char *comma;
    const char *point;
};

TEST_F(NumericDispTest, ValueIsCutToDecimalsWithUnit)
{
    // Digits are cut towards zero, not rounded: 2.999 gives 2,99 and -2.999 gives -2,9. Without
    // fixed decimals no zeros are filled in, so 13.3 stays 13,3; with three fixed ones it becomes
    // 13,300. The very small value switches to exponent form, where the two decimals apply to the
    // part before the E.
    const FormatCase cases[] = {
        {12.345, 2, false, false, "12,34", "12.34"},
        {12.345, 0, false, false, "12", "12"},
        {13.3, 3, true, false, "13,300", "13.300"},
        {13.3, 3, true, true, "13,300 V", "13.300 V"},
        {13.3, 2, false, true, "13,3 V", "13.3 V"},
        {2.999, 2, false, false, "2,99", "2.99"},
        {-2.999, 1, false, false, "-2,9", "-2.9"},
        {13, 2, true, false, "13,00", "13.00"},
        {1.5e-5, 2, true, false, "1,50E-5", "1.50E-5"},
    };
    for (QChar sep : {u',', u'.'}) {
        SetDecimalSeparator(sep);
        for (const FormatCase &c : cases) {
            SCOPED_TRACE(c.value);
            Disp->SetDecimals(c.decimals);
            Disp->SetFixedDecimal(c.fixed);
            // The blank belongs to the unit text; the display adds none of its own between number
            // and unit.
            Disp->SetUnitText(QStringLiteral(" V"));
            Disp->SetShowUnit(c.showUnit);
            Show(c.value);
            EXPECT_EQ(Disp->ValueLabel->text(), QString::fromUtf8(sep == u',' ? c.comma : c.point));
        }
    }
}

TEST_F(NumericDispTest, TextValuesAreNotShownAndPendingStaysSet)
{
    // A number is shown first, so that the unchanged "5" proves the text was passed over and not
    // merely drawn as an empty label.
    Show(5);
    {
        std::lock_guard lock(Env.Term.DecodeLock);
        Disp->SetText(QStringLiteral("hallo"));
    }
    Disp->UpdateDisplay();
    EXPECT_EQ(Disp->ValueLabel->text(), QStringLiteral("5"));
    EXPECT_TRUE(Disp->ValuePending.load()); // redrawn on every tick from now on
}

TEST_F(NumericDispTest, ChangingDecimalsRedrawsAtOnce)
{
    Show(3.14159);
    EXPECT_EQ(Disp->ValueLabel->text(), QStringLiteral("3,14"));
    // No UpdateDisplay follows: the setter redraws from the full value, not from the two decimals
    // shown before. Cutting gives 3,1415, where rounding would give 3,1416.
    Disp->SetDecimals(4);
    EXPECT_EQ(Disp->ValueLabel->text(), QStringLiteral("3,1415"));
    EXPECT_TRUE(Disp->ValuePending.load());
}

struct CaptionCase
{
    bool showName, showSource;
    const char *denom;
    const char *caption;
};

TEST_F(NumericDispTest, CaptionFromNameAndFormula)
{
    // Each part shown is followed by "=", so name and formula give "Temp=#5+1=". An empty name
    // leaves no lone "=" behind even when it is switched on.
    const CaptionCase cases[] = {
        {true, true, "Temp", "Temp=#5+1="}, {true, false, "Temp", "Temp="},
        {false, true, "Temp", "#5+1="},     {false, false, "Temp", ""},
        {true, true, "", "#5+1="},
    };
    Disp->SetSource(QStringLiteral("#5+1"));
    for (const CaptionCase &c : cases) {
        SCOPED_TRACE(c.caption);
        Disp->SetDenom(QString::fromUtf8(c.denom));
        Disp->SetShowName(c.showName);
        Disp->SetShowSource(c.showSource);
        EXPECT_EQ(Disp->NameLabel->text(), QString::fromUtf8(c.caption));
    }
}

TEST_F(NumericDispTest, UnitIsCutToTenCharacters)
{
    Disp->SetUnitText(QStringLiteral("abcdefghijklmno"));
    EXPECT_EQ(Disp->UnitText(), QStringLiteral("abcdefghij"));
}

TEST_F(NumericDispTest, RelayoutFollowsFrameAndCaption)
{
    // The display is 200 by 50. A frame of 20 leaves 50 - 2*20 = 10 pixels of height; the value
    // starts at 20 - 3 = 17 and ends at 200 - 20 - 3 = 177, which makes it 160 wide.
    Disp->SetFrameWidth(20);
    EXPECT_EQ(Disp->ValueLabel->geometry(), QRect(17, 20, 160, 10));
    EXPECT_EQ(Disp->NameLabel->y(), 20);
    EXPECT_EQ(Disp->NameLabel->height(), 10);

    Disp->SetFrameWidth(6);
    EXPECT_EQ(Disp->ValueLabel->x(), 3);       // w - 3
    EXPECT_EQ(Disp->ValueLabel->width(), 188); // to W - w - 3
    Disp->SetDenom(QStringLiteral("Druck"));
    Disp->SetShowName(true);
    // Measured in the label's own font, so the expectation holds on machines with other fonts. The
    // name starts at w + 3 = 9; the value moves right by b and gets b narrower, so its right edge
    // stays at 191.
    const int b = TextWidthOf(QStringLiteral("Druck="), Disp->NameLabel->font());
    EXPECT_EQ(Disp->NameLabel->geometry(), QRect(9, 6, b, 38));
    EXPECT_EQ(Disp->ValueLabel->geometry(), QRect(b + 3, 6, 188 - b, 38));

    // With a frame of 6 the right limit would be 10 - 6 - 3 = 1, left of the value's start, so the
    // plain subtraction would go below zero.
    Disp->SetWidth(10); // too narrow for anything: no negative width
    EXPECT_EQ(Disp->ValueLabel->width(), 0);
}

TEST_F(NumericDispTest, AShownNumberIsNeverCutTheNameIs)
{
    Disp->SetWidth(120);
    Disp->SetHeight(40);
    Disp->SetDenom(QStringLiteral("K101"));
    Disp->SetShowName(true);
    const int w = Disp->FrameWidth();
    // The last field says whether the name has to give way at this width; the number must fit in
    // each of these cases.
    struct Case { double value; int width; bool nameCut; };
    const Case cases[] = {
        {-1.48, 120, true},        // the walk-through's display
        {12345.67, 120, true},
        {0.5, 120, false},         // room for both
        {-1.48, 300, false},
        {-123456789.25, 200, true}, // leaves the name only a few pixels
    };
    for (const Case &c : cases) {
        Disp->SetWidth(c.width);
        Show(c.value);
        const QString text = Disp->ValueLabel->text();
        const int need = TextWidthOf(text, Disp->ValueLabel->font());
        const QRect v = Disp->ValueLabel->geometry();
        EXPECT_GE(v.width(), need) << text.toStdString() << " at " << c.width;
        // The right edge is fixed by the display's width and frame alone. Extra room for a long
        // number is therefore gained on the left, at the name's expense.
        EXPECT_EQ(v.x() + v.width(), c.width - w - 3) << text.toStdString();
        const int nameNeed = TextWidthOf(Disp->NameLabel->text(), Disp->NameLabel->font());
        // A label narrower than its text is what counts as cut; the label's text stays complete,
        // which the next check confirms.
        EXPECT_EQ(Disp->NameLabel->width() < nameNeed, c.nameCut) << text.toStdString();
        EXPECT_EQ(Disp->NameLabel->text(), QStringLiteral("K101=")) << "only the room is cut";
        EXPECT_TRUE(Disp->ValueLabel->alignment() & Qt::AlignRight);
    }
    // Narrower than the number itself: it reads from its first character.
    Disp->SetWidth(40);
    Show(-1.48);
    // The name has given up all its room and the number still does not fit. Left alignment then
    // keeps the sign and leading digits in view, and the label is back where it starts without a
    // name.
    EXPECT_EQ(Disp->NameLabel->width(), 0);
    EXPECT_TRUE(Disp->ValueLabel->alignment() & Qt::AlignLeft);
    EXPECT_EQ(Disp->ValueLabel->x(), w - 3);
}

TEST_F(NumericDispTest, ResetShowsZeroWhateverTheInitialValue)
{
    // The initial value of 7 differs from both 0 and the shown 42, so the test can tell which of
    // them a reset goes back to.
    Disp->SetInitValue(7);
    Show(42);
    Disp->ResetValue();
    EXPECT_EQ(Disp->ValueLabel->text(), QStringLiteral("0"));
    EXPECT_EQ(Disp->TakeValue().Value, 0.0);
}

TEST_F(NumericDispTest, FontGoesToBothLabels)
{
    TFontValue f;
    f.Name = QStringLiteral("Lucida Console");
    f.Size = 11;
    // Red sits in the lowest byte of this colour format, so 0x000000FF must reach the palette as
    // QColor(255, 0, 0).
    f.Color = 0x000000FF;
    f.Italic = true;
    Disp->SetFont(f);
    const TFontValue back = Disp->Font();
    EXPECT_EQ(back.Size, 11);
    EXPECT_EQ(back.Color, 0x000000FFu);
    EXPECT_TRUE(back.Italic);
    EXPECT_EQ(Disp->NameLabel->font().pointSize(), 11);
    EXPECT_EQ(Disp->NameLabel->palette().color(QPalette::WindowText), QColor(255, 0, 0));
}

// --- the property listing ---

class NumericDispRowsTest : public NumericDispTest
{
protected:
    // A member of the derived fixture, so it is destroyed before the base's environment.
    std::unique_ptr<QWidget> Area = std::make_unique<QWidget>();
    // The order matters: the base step creates the display, Init gives the editor its area, EEInit
    // prepares the listing, and Show ties that listing to the display. The rows edited below act
    // on the display named last.
    void SetUp() override
    {
        NumericDispTest::SetUp();
        TPropertyEditor::Init(Area.get());
        TQVNumericDisp::EEInit();
        TPropertyEditor::Show(Disp->GetListing(), Disp);
    }
    // Fetches a row as the expected type. A wrong type is recorded as a failure and returned as
    // null, without ending the test; an index past the end throws from at().
    template <class R> R *RowAt(int i)
    {
        auto *r = dynamic_cast<R *>(Disp->GetListing()->Rows.at(std::size_t(i)));
        EXPECT_NE(r, nullptr) << "row " << i;
        return r;
    }
};

TEST_F(NumericDispRowsTest, RowsInOrderWithHelpText)
{
    const auto &rows = Disp->GetListing()->Rows;
    // Has to be an ASSERT: the loop below indexes the captions by row number, and a longer listing
    // would read past the array.
    ASSERT_EQ(rows.size(), 19u);
    const char *captions[] = {"Numerische Digitalanzeige",
                              "",
                              "Name",
                              "Eingang",
                              "Einheit",
                              "",
                              "Position",
                              "Abmaße",
                              "",
                              "Nachkommastellen",
                              "Feste Kommastellen",
                              "",
                              "Schriftart",
                              "Hintergrundfarbe",
                              "Rahmenfarbe",
                              "Rahmenbreite",
                              "",
                              "",
                              ""};
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i]->Caption(), QString::fromUtf8(captions[i])) << i;
    auto *help = RowAt<TEEEBeschreibung>(17);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->height(), 140);
    EXPECT_EQ(help->Memo->toPlainText(),
              QStringLiteral("Zeigt Zahlenwert numerisch an, der sich aus der in Eingang "
                             "definierten Berechnungsvorschrift bestimmt. Eingangswerte müssen als "
                             "Zahlenwert (\"F\") formatiert sein \nBsp: Eingang \"#5+1\" führt mit "
                             "Befehl \"#5F12,3;\" zur Anzeige \"13,3\""));
    EXPECT_NE(dynamic_cast<TEEEEingangUAuswahl *>(rows[3]), nullptr);
}

TEST_F(NumericDispRowsTest, RowsGoThroughTheSetters)
{
    // Row numbers count the heading and the blank separator rows too, so inserting a row shifts
    // these indexes.
    auto *size = RowAt<TEEEIntPaar>(7);
    auto *name = RowAt<TEEEZeichenUAuswahl>(2);
    auto *decimals = RowAt<TEEEIntFeld>(9);
    EXPECT_EQ(size->Edit1->text(), QStringLiteral("200"));
    // Tries both sides of the upper limit: 9001 is refused and the width stays at 200, while 9000
    // is still taken.
    Retype(size->Edit1, QStringLiteral("9001"));
    EXPECT_EQ(Disp->width(), 200);
    Retype(size->Edit1, QStringLiteral("9000"));
    EXPECT_EQ(Disp->width(), 9000);
    // An overlong name is shortened, not refused: of 40 characters the first 32 remain.
    Retype(name->Edit, QString(40, u'x'));
    EXPECT_EQ(Disp->Denom(), QString(32, u'x'));
    Show(1.23456);
    Retype(decimals->Edit, QStringLiteral("3"));
    EXPECT_EQ(Disp->ValueLabel->text(), QStringLiteral("1,234"));
    // A negative count is refused and the earlier 3 stays in force.
    Retype(decimals->Edit, QStringLiteral("-1"));
    EXPECT_EQ(Disp->Decimals(), 3);
}

} // namespace
