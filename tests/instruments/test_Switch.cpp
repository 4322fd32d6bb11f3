// The switch bar and its switches: the three modes with the exact commands, layout, count,
// orientation, caption, the switch faces, and the rows.
#include "ControlEvents.h"
#include "GuiInput.h"
#include "InstrumentEnv.h"
#include "ListingCheck.h"
#include "uEENumberRows.h"
#include "uEERows.h"
#include "uQVNumericDisp.h"
#include "uQVSwitch.h"
#include "uSendAnim.h"
#include "uSwitch.h"

#include <gtest/gtest.h>

namespace {

// Drives a bar of up to ten switches with synthetic mouse clicks and setter calls, then compares
// the commands caught by a recording port, the pressed states and the geometry with worked values.
// A click lands on a child switch; the bar updates its states by the current mode and sends a
// command, or sends none and shows a yellow or red bar. SetUp creates the bar with two switches,
// switch 0 pressed, and the fixture tests build on that start. The face tests need no bar: they
// render one look to an image and check its pixels. The last test edits the bar through its
// property rows.
class SwitchTest : public ::testing::Test
{
protected:
    // Declared before the port, so it is constructed first and destroyed last.
    TInstrumentEnv Env;
    TRecordingPort Port;
    TQVSwitch *Bar = nullptr;

    void SetUp() override
    {
        Bar = TQVSwitch::CreateNew();
        Bar->SetSource(QStringLiteral("#5"));
        // Set by hand in place of a compile run. With false, a click sends nothing and shows a red
        // bar.
        Bar->CompiledOk = true;
        Bar->OutChannel = 5;
        Env.Term.Connected = true;
    }
    // GoogleTest runs this before the members are destroyed, so the environment goes away marked
    // as disconnected.
    void TearDown() override { Env.Term.Connected = false; }

    // A click with the mouse on switch i.
    void Click(int i)
    {
        // No range check: i must be below the bar's switch count for the click to reach a visible
        // switch.
        TSwitch *s = Bar->Switches[size_t(i)];
        ctlevents::Click(s, s->rect().center());
    }
    // Covers the positions in use only, so the length of the vector follows the count: two entries
    // by default, four after SetSwitchCount(4).
    std::vector<bool> States() const
    {
        std::vector<bool> out;
        for (int i = 0; i < Bar->SwitchCount(); ++i)
            out.push_back(Bar->Switches[size_t(i)]->Pressed());
        return out;
    }
    // findChildren searches recursively, so an animation bar nested deeper in the switch bar
    // counts too.
    int Bars() const { return int(Bar->findChildren<TAnimBar *>().size()); }
};

TEST_F(SwitchTest, Defaults)
{
    EXPECT_EQ(Bar->size(), QSize(120, 50));
    EXPECT_EQ(Bar->GetBckGndColor(), 0x00EEEEEEu);
    EXPECT_EQ(Bar->InputKind, 3);
    EXPECT_FALSE(Bar->TimerRefresh);
    EXPECT_FALSE(Bar->RunNotify);
    EXPECT_EQ(Bar->SwitchCount(), 2);
    EXPECT_EQ(Bar->SwitchMode(), TQVSwitch::ModeXor);
    EXPECT_EQ(Bar->IsVert(), 0);
    EXPECT_EQ(Bar->CaptionAt(0), QStringLiteral("Aus"));
    EXPECT_EQ(Bar->CaptionAt(1), QStringLiteral("Ein"));
    // Position 2 is outside the count of two, and its caption starts out empty.
    EXPECT_EQ(Bar->CaptionAt(2), QString());
    EXPECT_EQ(States(), (std::vector<bool>{true, false}));
    EXPECT_EQ(Bar->Switches[0]->DrawState(), TSwitch::PressedLook);
    EXPECT_EQ(Bar->Switches[1]->DrawState(), TSwitch::ReleasedLook);
    // The frame of 6 on each side leaves 120 - 12 = 108 by 50 - 12 = 38. Two switches share the
    // width, 54 each, so the second starts at 6 + 54 = 60.
    EXPECT_EQ(Bar->Switches[0]->geometry(), QRect(6, 6, 54, 38));
    EXPECT_EQ(Bar->Switches[1]->geometry(), QRect(60, 6, 54, 38));
    // The switch objects for all ten positions exist from the start; those beyond the count are
    // merely hidden.
    for (int i = 2; i < TQVSwitch::MaxSwitches; ++i)
        EXPECT_TRUE(Bar->Switches[size_t(i)]->isHidden()) << i;
}

TEST_F(SwitchTest, RadioBarSendsTheIndexOfTheNewSwitchOnly)
{
    Bar->SetSwitchCount(4);
    Click(2);
    EXPECT_EQ(Port.Sent, std::vector<QString>{QStringLiteral("#5F2;")});
    // Switch 0, pressed since creation, is released by the click on 2. The command names the new
    // switch and nothing reports the release.
    EXPECT_EQ(States(), (std::vector<bool>{false, false, true, false}));
    EXPECT_EQ(Bar->SelectedIndex(), 2);
    EXPECT_EQ(Bars(), 1);
    Click(2); // already pressed: nothing at all
    EXPECT_EQ(Port.Sent.size(), 1u);
    EXPECT_EQ(Bars(), 1);
    Click(0);
    EXPECT_EQ(Port.Sent.back(), QStringLiteral("#5F0;"));
    EXPECT_EQ(States(), (std::vector<bool>{true, false, false, false}));
}

TEST_F(SwitchTest, SwitchArraySendsIndexAndNewState)
{
    Bar->SetSwitchCount(4);
    Bar->SetSwitchMode(TQVSwitch::ModeSwitchBar);
    Click(3);
    Click(3);
    Click(2);
    // The first digit is the switch index, the second its state after the click: 31 presses switch
    // 3 and 30 releases it. With at most ten switches the index stays one digit.
    EXPECT_EQ(Port.Sent, (std::vector<QString>{QStringLiteral("#5F31;"), QStringLiteral("#5F30;"),
                                               QStringLiteral("#5F21;")}));
    // Switch 0 is still pressed from creation, because this mode leaves the other switches alone.
    EXPECT_EQ(States(), (std::vector<bool>{true, false, true, false}));
}

TEST_F(SwitchTest, DipSwitchSendsTheSumOfPowersOfTwo)
{
    Bar->SetSwitchMode(TQVSwitch::ModeDip); // switch 0 is still pressed from creation
    Click(1);
    Click(0);
    // Switch i weighs 2 to the power i. Switch 0 is already pressed, so pressing 1 gives 1 + 2 =
    // 3, and releasing 0 leaves 2.
    EXPECT_EQ(Port.Sent, (std::vector<QString>{QStringLiteral("#5F3;"), QStringLiteral("#5F2;")}));
    Bar->SetSwitchCount(10);
    Port.Sent.clear();
    for (int i : {0, 9, 2})
        Click(i);
    EXPECT_EQ(Port.Sent.back(), QStringLiteral("#5F519;")); // 1 + 2 + 4 + 512
    // Another mode value behaves as the DIP switch.
    Bar->SetSwitchMode(7);
    // Releases switch 1, so its weight of 2 leaves the sum: 519 - 2 = 517.
    Click(1);
    EXPECT_EQ(Port.Sent.back(), QStringLiteral("#5F517;"));
}

TEST_F(SwitchTest, NotConnectedChangesTheStatesAndShowsYellow)
{
    Env.Term.Connected = false;
    // In radio mode this moves the press from switch 0 to switch 1. The later click in the array
    // mode presses 0 again without releasing 1, hence two pressed switches below.
    Click(1);
    Bar->SetSwitchMode(TQVSwitch::ModeSwitchBar);
    Click(0);
    EXPECT_TRUE(Port.Sent.empty());
    EXPECT_EQ(States(), (std::vector<bool>{true, true}));
    const auto bars = Bar->findChildren<TAnimBar *>();
    ASSERT_EQ(bars.size(), 2);
    for (TAnimBar *b : bars)
        EXPECT_EQ(b->Colour(), AnimYellow);
    Env.Term.Connected = true;
    // Connected again but not compiled: this separates the red case from the yellow one, and still
    // nothing goes out.
    Bar->CompiledOk = false;
    Click(0);
    EXPECT_EQ(Bar->findChildren<TAnimBar *>().back()->Colour(), AnimRed);
    EXPECT_TRUE(Port.Sent.empty());
}

TEST_F(SwitchTest, SwitchClicksAreClicksWhereverThePressComesFrom)
{
    TSwitch *s = Bar->Switches[1];
    int clicks = 0;
    QObject::connect(s, &TSwitch::Clicked, [&] { ++clicks; });
    ctlevents::Press(s, QPoint(3, 3));
    ctlevents::Release(s, QPoint(-5, 3)); // released outside: no click
    EXPECT_EQ(clicks, 0);
    ctlevents::Click(s, QPoint(3, 3));
    // Qt delivers the second press of a quick double click as a double-click event instead of a
    // press. A switch that handled presses alone would lose every second fast click.
    ctlevents::Mouse(s, QEvent::MouseButtonDblClick, QPoint(3, 3), Qt::LeftButton, Qt::LeftButton);
    ctlevents::Release(s, QPoint(3, 3));
    EXPECT_EQ(clicks, 2); // the quick second click counts
    ctlevents::Click(s, QPoint(3, 3), Qt::RightButton);
    EXPECT_EQ(clicks, 2);
}

TEST_F(SwitchTest, SwitchesFillTheInsideTheFirstOnesOnePixelLarger)
{
    Bar->SetSwitchCount(4);
    // 121 pixels inside the frame for four switches: 121 / 4 = 30, remainder 1, so the first
    // switch takes the extra pixel.
    Bar->SetWidth(121 + 12);
    std::vector<int> widths;
    for (int i = 0; i < 4; ++i)
        widths.push_back(Bar->Switches[size_t(i)]->width());
    EXPECT_EQ(widths, (std::vector<int>{31, 30, 30, 30}));
    // QRect::right() is left + width - 1, so the last switch ends on the last inner pixel, 126,
    // with no gap before the frame.
    EXPECT_EQ(Bar->Switches[3]->geometry().right(), 6 + 121 - 1);

    Bar->SetIsVert(1);
    // Set after the orientation, because changing that resizes the bar. 43 / 4 = 10, remainder 3:
    // the first three switches get 11 and the last 10.
    Bar->SetHeight(12 + 43);
    std::vector<int> heights;
    for (int i = 0; i < 4; ++i)
        heights.push_back(Bar->Switches[size_t(i)]->height());
    EXPECT_EQ(heights, (std::vector<int>{11, 11, 11, 10}));
    EXPECT_EQ(Bar->Switches[0]->geometry(), QRect(6, 6, Bar->width() - 12, 11));
}

TEST_F(SwitchTest, CountIsClampedAndHidesWhatFallsAway)
{
    Bar->SetSwitchCount(0);
    EXPECT_EQ(Bar->SwitchCount(), 1);
    Bar->SetSwitchCount(15);
    EXPECT_EQ(Bar->SwitchCount(), 10);
    Bar->SetSwitchCount(4);
    // The count must be 4 before this call, as a caption outside the count is ignored.
    Bar->SetCaption(3, QStringLiteral("Drei"));
    Bar->SetSwitchCount(2);
    EXPECT_TRUE(Bar->Switches[2]->isHidden());
    EXPECT_TRUE(Bar->Switches[3]->isHidden());
    EXPECT_EQ(Bar->CaptionAt(3), QStringLiteral("Drei")); // kept for a later count
    Bar->SetCaption(3, QStringLiteral("Vier"));           // outside the count: ignored
    Bar->SetCaption(-1, QStringLiteral("x"));
    EXPECT_EQ(Bar->CaptionAt(3), QStringLiteral("Drei"));
    Bar->SetCaption(1, QStringLiteral("An"));
    EXPECT_EQ(Bar->Switches[1]->Caption(), QStringLiteral("An"));
}

TEST_F(SwitchTest, OrientationReformsTheBarAroundItsSwitches)
{
    Bar->SetSwitchCount(3);
    Bar->SetWidth(3 * 40 + 12);
    Bar->SetHeight(30 + 12);
    ASSERT_EQ(Bar->Switches[0]->size(), QSize(40, 30));
    Bar->SetIsVert(1);
    // The size of one switch, 40 by 30, is what survives the turn. Stacked, the bar needs 40 + 12
    // = 52 across and 3 * 30 + 12 = 102 down.
    EXPECT_EQ(Bar->size(), QSize(52, 102));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Bar->Switches[size_t(i)]->geometry(), QRect(6, 6 + 30 * i, 40, 30));
    Bar->SetIsVert(1); // unchanged: nothing
    Bar->SetIsVert(2); // not an orientation: nothing
    EXPECT_EQ(Bar->size(), QSize(52, 102));
    Bar->SetIsVert(0);
    EXPECT_EQ(Bar->size(), QSize(132, 42));
    EXPECT_EQ(Bar->IsVert(), 0);
}

TEST_F(SwitchTest, ShowingTheCaptionGrowsTheBarByItsHeight)
{
    // Taken from the label's own font at run time, since text height depends on the fonts
    // installed.
    const int grow = TextHeightOf(Bar->CaptionLabel->font()) + 4;
    Bar->SetDenom(QStringLiteral("Licht"));
    Bar->SetShowName(true);
    EXPECT_EQ(Bar->height(), 50 + grow);
    EXPECT_EQ(Bar->CaptionHeight(), grow);
    EXPECT_EQ(Bar->CaptionLabel->text(), QStringLiteral("Licht"));
    EXPECT_EQ(Bar->CaptionLabel->pos(), QPoint(10, 8));
    // The switches move down by the caption's height and keep their size; the bar grows so that
    // they need not shrink.
    EXPECT_EQ(Bar->Switches[0]->geometry(), QRect(6, 6 + grow, 54, 38));
    Bar->SetShowSource(true); // already shown: the height stays
    EXPECT_EQ(Bar->CaptionLabel->text(), QStringLiteral("Licht=#5"));
    EXPECT_EQ(Bar->height(), 50 + grow);
    Bar->SetShowName(false);
    EXPECT_EQ(Bar->CaptionLabel->text(), QStringLiteral("=#5"));
    Bar->SetShowSource(false);
    EXPECT_EQ(Bar->height(), 50);
    EXPECT_EQ(Bar->CaptionHeight(), 0);
    // isVisibleTo asks whether the label would show if the bar did. The host window is not shown
    // here, so isVisible would be false in either case.
    EXPECT_FALSE(Bar->CaptionLabel->isVisibleTo(Bar));
}

TEST_F(SwitchTest, ModeChangeKeepsTheStates)
{
    Bar->SetSwitchMode(TQVSwitch::ModeSwitchBar);
    Click(1);
    Bar->SetSwitchMode(TQVSwitch::ModeXor);
    // The radio rule of one pressed switch is not enforced by the mode change itself; two stay
    // pressed.
    EXPECT_EQ(States(), (std::vector<bool>{true, true}));
}

TEST_F(SwitchTest, FontGoesToAllSwitches)
{
    TFontValue f;
    f.Size = 14;
    f.Bold = true;
    f.Color = 0x000000FF;
    Bar->SetFont(f);
    // Includes the hidden switches, so a switch revealed by a larger count already has the font.
    for (TSwitch *s : Bar->Switches)
        EXPECT_EQ(s->font().pointSize(), 14);
    EXPECT_EQ(Bar->Font().Size, 14);
    EXPECT_TRUE(Bar->Font().Bold);
    EXPECT_EQ(Bar->Font().Color, 0x000000FFu);
}

// Copies g into the red, green and blue bytes: 245 is 0xF5 and gives 0x00F5F5F5. g must lie in 0
// to 255, or it spills into the neighbouring byte.
uint32_t Grey(int g)
{
    return uint32_t(g) * 0x010101u;
}

TEST(SwitchFace, ReleasedLookHasItsEdgesAndGradient)
{
    const QImage img =
        TSwitch::DrawLook(TSwitch::ReleasedLook, QSize(30, 20), QString(), QFont(), Qt::black);
    using ctlevents::PixelAt;
    EXPECT_EQ(PixelAt(img, 0, 0), 0x00FFFFFFu);
    EXPECT_EQ(PixelAt(img, 28, 0), 0x00FFFFFFu);
    EXPECT_EQ(PixelAt(img, 0, 18), 0x00FFFFFFu);
    EXPECT_EQ(PixelAt(img, 29, 0), 0x00A0A0A0u); // the top line leaves out its end point
    EXPECT_EQ(PixelAt(img, 29, 10), 0x00A0A0A0u);
    EXPECT_EQ(PixelAt(img, 0, 19), 0x00A0A0A0u);
    // k = 7 rows from 245 to 221, then 11 - 1 rows from 220 to 205.
    EXPECT_EQ(PixelAt(img, 1, 1), Grey(245));
    EXPECT_EQ(PixelAt(img, 15, 2), Grey(241));
    EXPECT_EQ(PixelAt(img, 28, 7), Grey(221));
    // The lower part starts here. The row index in its formula is y - 1, because row 0 is the edge
    // line: y = 13 gives 12, and -75 / 10 truncates to -7.
    EXPECT_EQ(PixelAt(img, 15, 8), Grey(220));
    EXPECT_EQ(PixelAt(img, 15, 13), Grey(213)); // 220 + (7 - 12) * 15 / 10, truncated
    EXPECT_EQ(PixelAt(img, 15, 18), Grey(205));
}

TEST(SwitchFace, PressedLookIsSunkenAndBlue)
{
    const QImage img =
        TSwitch::DrawLook(TSwitch::PressedLook, QSize(30, 20), QString(), QFont(), Qt::black);
    using ctlevents::PixelAt;
    EXPECT_EQ(PixelAt(img, 10, 10), 0x00FAB387u);
    EXPECT_EQ(PixelAt(img, 0, 0), 0x00B09C82u);
    EXPECT_EQ(PixelAt(img, 0, 18), 0x00B09C82u);
    EXPECT_EQ(PixelAt(img, 29, 0), 0x00F5EDE2u);
    // The bottom left corner belongs to the light bottom line; the dark left line stops one pixel
    // above, at y = 18.
    EXPECT_EQ(PixelAt(img, 0, 19), 0x00F5EDE2u);
    // A second pair of edge lines runs one pixel further in, with the same split: dark at top and
    // left, light at bottom and right.
    EXPECT_EQ(PixelAt(img, 1, 1), 0x00B8A78Fu);
    EXPECT_EQ(PixelAt(img, 1, 17), 0x00B8A78Fu);
    EXPECT_EQ(PixelAt(img, 28, 1), 0x00EBDBC7u);
    EXPECT_EQ(PixelAt(img, 1, 18), 0x00EBDBC7u);
    EXPECT_EQ(PixelAt(img, 28, 17), 0x00EBDBC7u);
}

TEST(SwitchFace, DegenerateSizesDrawWithoutHarm)
{
    // A QImage of size 0 by 0 is null, so the drawing must not hand one back for that size.
    // Heights of 2 and 3 leave no row or a single row between the edges for the gradient.
    for (QSize s : {QSize(0, 0), QSize(1, 1), QSize(2, 3), QSize(500, 2)}) {
        const QImage img =
            TSwitch::DrawLook(TSwitch::ReleasedLook, s, QStringLiteral("Ein"), QFont(), Qt::black);
        EXPECT_FALSE(img.isNull());
    }
}

TEST(SwitchFace, CaptionIsCentred)
{
    QFont font;
    font.setPointSize(12);
    const QImage plain =
        TSwitch::DrawLook(TSwitch::PressedLook, QSize(100, 40), QString(), font, Qt::black);
    const QImage img = TSwitch::DrawLook(TSwitch::PressedLook, QSize(100, 40),
                                         QStringLiteral("Ein"), font, Qt::black);
    int left = 100, right = -1, top = 40, bottom = -1;
    // Pixels that differ from the face without text belong to the caption; their bounding box
    // gives its position.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x)
            if (img.pixel(x, y) != plain.pixel(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // right is still -1 if no pixel differed, so a caption that was not drawn fails here instead
    // of in the centre checks.
    ASSERT_GE(right, 0);
    // The centre of columns 0 to 99 is 49.5, and of rows 0 to 39 it is 19.5. The tolerances allow
    // for letters whose ink does not fill their text box evenly.
    EXPECT_NEAR((left + right) / 2.0, 49.5, 3);
    EXPECT_NEAR((top + bottom) / 2.0, 19.5, 4);
}

TEST_F(SwitchTest, SwitchPaintsTheLookOfItsState)
{
    Env.Host->show();
    TSwitch *s = Bar->Switches[1];
    // Row 10 has index 9 in the upper part of the gradient: 9 * -24 / 13 truncates to -16, so the
    // grey is 229. The point lies near the corner, away from the centred caption.
    EXPECT_EQ(ctlevents::GrabPixel(s, 10, 10) & 0xFFFFFF, Grey(245 + (9 * -24) / 13) & 0xFFFFFF);
    s->SetPressed(true);
    EXPECT_EQ(s->DrawState(), TSwitch::PressedLook);
    EXPECT_EQ(ctlevents::GrabPixel(s, 3, 3), 0x00FAB387u);
}

TEST_F(SwitchTest, RowsFollowTheCount)
{
    QWidget area;
    TPropertyEditor::Init(&area);
    TQVSwitch::EEInit();
    TEEListing *l = Bar->GetListing();
    ASSERT_NE(l, nullptr);
    // The positions in this list are the row numbers used below: 12 rows come first, so the
    // caption of switch p is row 12 + p, and the help text is row 28.
    QStringList captions = {"Schalterleiste", "", "Name",     "Signalausgang", "", "Ausrichtung",
                            "Modus",          "", "Position", "Abmaße",        "", "Schaltflächen"};
    for (int p = 0; p < 10; ++p)
        captions << QStringLiteral("Beschriftung (=%1)").arg(p);
    captions << QStringList(
        {"", "Schriftart", "Hintergrundfarbe", "Rahmenfarbe", "Rahmenbreite", "", "", ""});
    EXPECT_EQ(RowCaptions(*l), captions);
    for (int p = 0; p < 10; ++p) {
        EXPECT_EQ(l->Rows[size_t(12 + p)]->Index, p);
        EXPECT_EQ(l->Rows[size_t(12 + p)]->isHidden(), p >= 2) << p;
    }
    auto *help = dynamic_cast<TEEEBeschreibung *>(l->Rows[28]);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->height(), 450);
    const QStringList lines = help->Memo->toPlainText().split(u'\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("Schalterleiste mit 1 bis 10 Schaltelementen. Es sind drei "
                                       "unterschiedliche Modi möglich:"));
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral("für den Ausgang (z.B. #5F5;).")));

    TPropertyEditor::Show(l, Bar);
    auto *count = dynamic_cast<TEEEIntFeld *>(l->Rows[11]);
    ASSERT_NE(count, nullptr);
    // Typing in the count field must reach the bar and also show or hide the caption rows of the
    // listing already open.
    testsupport::Retype(count->Edit, QStringLiteral("4"));
    EXPECT_EQ(Bar->SwitchCount(), 4);
    for (int p = 0; p < 10; ++p)
        EXPECT_EQ(l->Rows[size_t(12 + p)]->isHidden(), p >= 4) << p;
    // Stacked without gaps.
    EXPECT_EQ(l->Rows[16]->y(), l->Rows[15]->y() + l->Rows[15]->height());
    // Row 15 is the last visible caption row. The hidden rows 16 to 21 take no height, so row 22
    // starts directly below it.
    EXPECT_EQ(l->Rows[22]->y(), l->Rows[15]->y() + l->Rows[15]->height());

    auto *caption = dynamic_cast<TEEEZeichenfeld *>(l->Rows[15]);
    ASSERT_NE(caption, nullptr);
    testsupport::Retype(caption->Edit, QStringLiteral("Drei"));
    EXPECT_EQ(Bar->CaptionAt(3), QStringLiteral("Drei"));

    auto *orientation = dynamic_cast<TEEEAuswahlbox *>(l->Rows[5]);
    ASSERT_NE(orientation, nullptr);
    EXPECT_EQ(orientation->Box->count(), 2);
    // Emitted by hand because QComboBox sends activated for a choice by the user, not for
    // setCurrentIndex.
    emit orientation->Box->activated(1);
    EXPECT_EQ(Bar->IsVert(), 1);
    auto *mode = dynamic_cast<TEEEAuswahlbox *>(l->Rows[6]);
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->Box->itemText(0), QStringLiteral("XOR - Radioleiste"));
    EXPECT_EQ(mode->Box->itemText(2), QStringLiteral("DIP-Schalter"));
    emit mode->Box->activated(2);
    EXPECT_EQ(Bar->SwitchMode(), TQVSwitch::ModeDip);
    auto *size = dynamic_cast<TEEEIntPaar *>(l->Rows[9]);
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->Edit2->text(), QString::number(Bar->height())); // rebuilt after the swap
}

} // namespace
