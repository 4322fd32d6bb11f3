// The bar graph: segments and their glow, lit counts, the bar as a slider, captions and scale
// labels, orientation, property rows and the degenerate settings.
#include "ControlEvents.h"
#include "GaugeFixture.h"
#include "uCompileStates.h"
#include "uDependencies.h"
#include "uEENumberRows.h"
#include "uEERows.h"
#include "uQVBargraph.h"
#include "uQVDrawing.h"
#include "uSendAnim.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

constexpr uint32_t Light = 0x000080FF;
constexpr uint32_t Dark = 0x00E9E9E9;
constexpr uint32_t Back = 0x00707070;

// The fixture adds two things to the gauge fixture it derives from: a readable name for the
// instrument under test, and the segment layout in a form that can be compared directly. Most
// tests set a property or show a value, then read the lit count, the layout or single pixels of
// the drawn picture.
class BargraphTest : public TGaugeTest<TQVBargraph>
{
protected:
    // This is a reference to the pointer and not a copy of it, so Bar follows whatever is stored
    // in It after this member has been initialised.
    TQVBargraph *&Bar = It;

    // Reduces each segment to a start and an end along the bar, in the order of Layout(). The end
    // is exclusive: the pair 5, 11 covers the six pixels 5 to 10.
    std::vector<std::pair<int, int>> Segments() const
    {
        std::vector<std::pair<int, int>> out;
        for (const TBargraph::TSegment &s : Bar->Gauge->Layout())
            out.emplace_back(s.From, s.To);
        return out;
    }
};

TEST_F(BargraphTest, Defaults)
{
    ASSERT_NE(Bar, nullptr);
    EXPECT_EQ(Bar->size(), QSize(50, 100));
    EXPECT_EQ(Bar->GetBckGndColor(), 0x00A6A6A6u);
    EXPECT_EQ(Bar->FrameWidth(), 6);
    EXPECT_EQ(Bar->InputKind, 1);
    EXPECT_TRUE(Bar->TimerRefresh);
    EXPECT_TRUE(Bar->OutLine->IsSubElement);
    EXPECT_EQ(Bar->OutLine->InputKind, 3);
    // The frame of 6 is taken off on both sides: 50 - 12 = 38 and 100 - 12 = 88. The pixel and
    // mouse positions in the later tests rest on this size.
    EXPECT_EQ(Bar->Gauge->geometry(), QRect(6, 6, 38, 88));
    EXPECT_EQ(Bar->Gauge->BarPos(), 0.5);
    // A position of 0.5 lights half of the ten segments before any value has arrived. Other tests
    // use this 5 to recognise a bar that nothing has touched.
    EXPECT_EQ(Bar->Gauge->LitCount(), 5);
    EXPECT_EQ(Bar->Mode(), 2);
    EXPECT_EQ(Bar->Orientation(), 1);
    EXPECT_EQ(Bar->StepQty(), 10);
    EXPECT_EQ(Bar->StepClearance(), 2);
    EXPECT_EQ(Bar->ClearanceX(), 5);
    EXPECT_EQ(Bar->ClearanceY(), 5);
    EXPECT_TRUE(Bar->EffectA());
    EXPECT_FALSE(Bar->EffectB());
    EXPECT_EQ(Bar->BarBckGndColor(), Back);
    EXPECT_EQ(Bar->LightColor(), Light);
    EXPECT_EQ(Bar->DarkColor(), Dark);
    EXPECT_EQ(Bar->MinScale(), 0);
    EXPECT_EQ(Bar->MaxScale(), 100);
    EXPECT_EQ(Bar->CaptionHeight(), 0);
    EXPECT_TRUE(Bar->NameLabel->isHidden());
    EXPECT_TRUE(Bar->MinLabel->isHidden());
    EXPECT_TRUE(Bar->MaxLabel->isHidden());
}

TEST_F(BargraphTest, LitSegmentsFollowTheValue)
{
    // With ten segments on 0 to 100 the lit count is the value divided by ten, rounded to the
    // nearest whole number. Exact halves go to the even neighbour, so 35 gives 4 but 25 gives 2.
    // Values beyond the scale stop at 0 or 10, and a NaN lights nothing.
    const std::pair<double, int> cases[] = {{34, 3}, {36, 4}, {100, 10}, {120, 10},
                                            {-5, 0}, {35, 4}, {25, 2},   {std::nan(""), 0}};
    for (auto [v, lit] : cases) {
        Show(v);
        EXPECT_EQ(Bar->Gauge->LitCount(), lit) << v;
    }
}

TEST_F(BargraphTest, SegmentsShareTheBarAndTheRestLengthensTheFirst)
{
    // 88 high, margins 5, ten segments with gaps of 2: 60 pixels, 6 each.
    auto segs = Segments();
    ASSERT_EQ(segs.size(), 10u);
    // Each segment starts 8 pixels after the one before, 6 of its own and 2 of gap, and the last
    // one ends at 5 + 78 = 83, where the lower margin begins.
    for (std::size_t k = 0; k < segs.size(); ++k)
        EXPECT_EQ(segs[k], std::make_pair(5 + 8 * int(k), 11 + 8 * int(k))) << k;
    // Three more pixels: the first three in drawing order (the top ones) are one longer.
    Bar->SetHeight(103);
    // The gauge is now 91 high: 91 - 10 - 18 leaves 63 pixels, so 6 each and 3 over. Spreading the
    // rest keeps the last end exactly at the margin, 91 - 5 = 86, instead of leaving a strip
    // empty.
    segs = Segments();
    EXPECT_EQ(segs[0], std::make_pair(5, 12));
    EXPECT_EQ(segs[2], std::make_pair(23, 30));
    EXPECT_EQ(segs[3], std::make_pair(32, 38));
    EXPECT_EQ(segs[9], std::make_pair(80, 86));
    // Horizontal: along x, the left ones are longer.
    Bar->SetOrientation(0);
    // Turning swaps width and height, so the 103 set as height is now the width and the gauge has
    // the same 91 pixels to share out along x.
    ASSERT_EQ(Bar->Gauge->width(), 91);
    segs = Segments();
    EXPECT_EQ(segs[0], std::make_pair(5, 12));
    EXPECT_EQ(segs[2].second - segs[2].first, 7);
    EXPECT_EQ(segs[3].second - segs[3].first, 6);
}

TEST_F(BargraphTest, VerticalBarFillsFromTheBottomWithItsGlow)
{
    const QImage &img = Bar->Gauge->Buffer();
    ASSERT_EQ(img.size(), QSize(38, 88));
    // The expected glow colours are computed with the drawing code's own blend function, so the
    // pixels can be compared for exact equality.
    const uint32_t glow50 = BlendColor(Light, Back, 0.5);
    const uint32_t glow20 = BlendColor(Light, Back, 0.2);
    // Five unlit segments on top, five lit below (from y 45).
    EXPECT_EQ(PixelAt(img, 20, 24), Dark);
    // Segment 5, counted from the top and from 0, starts at 5 + 5 * 8 = 45, so y 47 lies inside
    // the first lit one. Across the bar the segments fill x 5 to 32, which makes 4 and 33 the
    // first columns outside them.
    EXPECT_EQ(PixelAt(img, 20, 47), Light);
    EXPECT_EQ(PixelAt(img, 20, 80), Light);
    // Unlit segments have no glow by default.
    EXPECT_EQ(PixelAt(img, 4, 24), Back);
    // Lit ones: half-blended columns beside them, fainter ones further out.
    EXPECT_EQ(PixelAt(img, 4, 47), glow50);
    EXPECT_EQ(PixelAt(img, 33, 47), glow50);
    EXPECT_EQ(PixelAt(img, 3, 47), glow20);
    EXPECT_EQ(PixelAt(img, 34, 47), glow20);
    EXPECT_EQ(PixelAt(img, 2, 47), Back);
    // The group closes below its last segment.
    EXPECT_EQ(PixelAt(img, 20, 83), glow50);
    EXPECT_EQ(PixelAt(img, 20, 84), glow20);
    EXPECT_EQ(PixelAt(img, 20, 85), Back);
    EXPECT_EQ(PixelAt(img, 4, 83), glow20);
    // The group opening two lines above the first lit segment.
    EXPECT_EQ(PixelAt(img, 20, 43), BlendColor(Light, Back, 0.2));

    // The two effects are independent: B gives the unlit segments a glow in their own dark colour,
    // and A governs the lit ones. The buffer is fetched again after each change, because the
    // picture has to be redrawn before its pixels are read.
    Bar->SetEffectB(true);
    const QImage &both = Bar->Gauge->Buffer();
    EXPECT_EQ(PixelAt(both, 4, 24), BlendColor(Dark, Back, 0.5));
    Bar->SetEffectA(false);
    EXPECT_EQ(PixelAt(Bar->Gauge->Buffer(), 4, 47), Back);
}

TEST_F(BargraphTest, HorizontalBarFillsFromTheLeft)
{
    Bar->SetOrientation(0);
    EXPECT_EQ(Bar->size(), QSize(100, 50));
    EXPECT_EQ(Bar->Gauge->geometry(), QRect(6, 6, 88, 38));
    Show(30);
    const QImage &img = Bar->Gauge->Buffer();
    // The layout along x is the same as along y in the upright bar: segments start at 5, 13, 21
    // and 29. With three lit, x 7 and 23 are light and x 31, in the fourth, is dark.
    EXPECT_EQ(PixelAt(img, 7, 20), Light);                       // first segment, from the left
    EXPECT_EQ(PixelAt(img, 23, 20), Light);                      // third
    EXPECT_EQ(PixelAt(img, 31, 20), Dark);                       // fourth
    EXPECT_EQ(PixelAt(img, 7, 4), BlendColor(Light, Back, 0.5)); // the glow row above
    // Turning back must give exactly the original size and gauge, so that repeated turns do not
    // make the instrument creep.
    Bar->SetOrientation(1);
    EXPECT_EQ(Bar->size(), QSize(50, 100));
    EXPECT_EQ(Bar->Gauge->geometry(), QRect(6, 6, 38, 88));
}

TEST_F(BargraphTest, PictureIsDrawnAgainOnlyWhenTheLitCountChanges)
{
    Show(30);
    // Fetching the buffer first makes sure the picture for 30 is already drawn, otherwise that
    // drawing would be counted against the next value.
    Bar->Gauge->Buffer();
    const int before = Bar->Gauge->Renders();
    // 33 is 3.3 segments and still lights three, so the picture in the buffer remains valid. 36 is
    // 3.6 and lights a fourth, which costs exactly one drawing.
    Show(33);
    Bar->Gauge->Buffer();
    EXPECT_EQ(Bar->Gauge->Renders(), before);
    Show(36);
    Bar->Gauge->Buffer();
    EXPECT_EQ(Bar->Gauge->Renders(), before + 1);
}

TEST_F(BargraphTest, ReleasingTheBarSendsTheSnappedValue)
{
    TRecordingPort port;
    MakeSlider(TBargraph::ModeOut);
    // 37 % up the bar: 3.7 of 10 segments, snapped to 4.
    ctlevents::Press(Bar->Gauge, QPoint(19, 54));
    EXPECT_EQ(Bar->Gauge->LitCount(), 4);
    EXPECT_TRUE(port.Sent.empty());
    // The bar runs from y 5 to 83, so y 5 is its upper end, (83 - 5) / 78 = 1, and all ten
    // segments light up. Dragging only changes the display; nothing goes out until the button is
    // released.
    ctlevents::MoveHeld(Bar->Gauge, QPoint(19, 5));
    EXPECT_EQ(Bar->Gauge->LitCount(), 10);
    ctlevents::Release(Bar->Gauge, QPoint(19, 54));
    EXPECT_EQ(port.Sent, std::vector<QString>{QStringLiteral("#6F40;")});
    // The instrument keeps the value it sent: 4 of 10 steps on a scale of 0 to 100 are 40, the
    // same number as in the message.
    EXPECT_EQ(Bar->TakeValue().Value, 40.0);
    const auto bars = Bar->findChildren<TAnimBar *>();
    ASSERT_EQ(bars.size(), 1);
    EXPECT_EQ(bars[0]->Colour(), AnimGreen);
}

TEST_F(BargraphTest, ReleasingBesideTheBarSendsNothingAndRestores)
{
    TRecordingPort port;
    MakeSlider(TBargraph::ModeInOut);
    Show(70);
    // y 80 is 3 of 78 pixels up the bar, about 0.4 of a segment, which snaps to 0. This differs
    // from the 7 shown before, so the later return to 7 can be told apart from a bar that never
    // moved.
    ctlevents::Press(Bar->Gauge, QPoint(19, 80));
    EXPECT_EQ(Bar->Gauge->LitCount(), 0);
    // One pixel left of the gauge is already outside. The bar goes back to the received value at
    // once, while the button is still held, so the user sees that letting go here will send
    // nothing.
    ctlevents::MoveHeld(Bar->Gauge, QPoint(-1, 80));
    EXPECT_EQ(Bar->Gauge->LitCount(), 7);
    // The gauge is 38 wide, so x 39 is outside on the other side. The release cancels the drag,
    // and the stored value is still the 70 received before it.
    ctlevents::Release(Bar->Gauge, QPoint(39, 80));
    EXPECT_TRUE(port.Sent.empty());
    EXPECT_EQ(Bar->Gauge->LitCount(), 7);
    EXPECT_EQ(Bar->TakeValue().Value, 70.0);
}

TEST_F(BargraphTest, ArrivingValuesDoNotMoveTheBarUnderTheMouse)
{
    TRecordingPort port;
    MakeSlider(TBargraph::ModeInOut);
    ctlevents::Press(Bar->Gauge, QPoint(19, 80));
    // A value arriving during a drag must neither move the bar nor remain pending. The release
    // then sends the position under the mouse, 0, and not the 90 that came in between.
    Show(90);
    EXPECT_EQ(Bar->Gauge->LitCount(), 0);
    EXPECT_FALSE(Bar->ValuePending.load());
    ctlevents::Release(Bar->Gauge, QPoint(19, 80));
    EXPECT_EQ(port.Sent, std::vector<QString>{QStringLiteral("#6F0;")});
}

TEST_F(BargraphTest, ModeOutIgnoresValuesAndModeInIgnoresTheMouse)
{
    TRecordingPort port;
    MakeSlider(TBargraph::ModeOut);
    {
        // SetValue is called here under the decoder's lock. The block ends before the checks, so
        // the lock is free again when TakeValue and the mode change run.
        std::lock_guard lock(Env.Term.DecodeLock);
        Bar->SetValue(80);
    }
    EXPECT_FALSE(Bar->ValuePending.load()); // so the refresh does not draw it
    EXPECT_EQ(Bar->TakeValue().Value, 0.0);
    // Five is the count from before the call, so the 80 changed neither the stored value nor the
    // drawing.
    EXPECT_EQ(Bar->Gauge->LitCount(), 5);
    // With the mode switched to input on the same instrument, the roles are reversed: a click
    // starts no drag and sends nothing, while a shown value moves the bar again.
    Bar->SetMode(TBargraph::ModeIn);
    ctlevents::Click(Bar->Gauge, QPoint(19, 10));
    EXPECT_FALSE(Bar->Gauge->Dragging());
    EXPECT_TRUE(port.Sent.empty());
    Show(80);
    EXPECT_EQ(Bar->Gauge->LitCount(), 8);
}

TEST_F(BargraphTest, ResetShowsTheMinimum)
{
    Bar->SetMode(TBargraph::ModeOut);
    Bar->ResetValue();
    // The count drops from the initial 5 to 0, so this cannot pass just because the bar started
    // empty. It works in output mode too, where arriving values are ignored.
    EXPECT_EQ(Bar->Gauge->LitCount(), 0);
}

TEST_F(BargraphTest, CaptionGrowsTheInstrument)
{
    // Heights are taken from the label's own font, so the expectations hold whatever font the
    // platform supplies.
    const int h = TextHeightOf(Bar->NameLabel->font());
    Bar->SetDenom(QStringLiteral("Tank"));
    Bar->SetSource(QStringLiteral("#5"));
    Bar->SetShowName(true);
    EXPECT_EQ(Bar->height(), 100 + h);
    EXPECT_EQ(Bar->NameLabel->text(), QStringLiteral("Tank"));
    EXPECT_EQ(Bar->NameLabel->geometry(), QRect(12, 9, 50 - 12 - 6, h));
    EXPECT_EQ(Bar->Gauge->y(), 6 + h + 5);
    Bar->SetShowSource(true); // the line is there already
    EXPECT_EQ(Bar->height(), 100 + h);
    EXPECT_EQ(Bar->NameLabel->text(), QStringLiteral("Tank =#5"));
    Bar->SetShowName(false);
    // The name and the formula share one label. With the name switched off the text still begins
    // with the blank that separates the two.
    EXPECT_EQ(Bar->NameLabel->text(), QStringLiteral(" =#5"));
    Bar->SetShowName(false); // unchanged: nothing happens
    // Only when both parts are off does the caption line disappear, and the height and the gauge's
    // position return to their initial values.
    Bar->SetShowSource(false);
    EXPECT_EQ(Bar->height(), 100);
    EXPECT_TRUE(Bar->NameLabel->isHidden());
    EXPECT_EQ(Bar->Gauge->y(), 6);
}

TEST_F(BargraphTest, ScaleLabelsBesideAVerticalBar)
{
    Bar->SetUnitText(QStringLiteral("%"));
    Bar->SetShowUnit(true);
    Bar->SetShowMarks(true);
    // The labels stand one above the other beside the bar, so the wider of the two texts decides
    // the width, plus 6 pixels. The instrument grows by this amount and the gauge keeps its 38
    // pixels.
    const int mw = std::max(TextWidthOf(QStringLiteral("0%"), Bar->MinLabel->font()),
                            TextWidthOf(QStringLiteral("100%"), Bar->MaxLabel->font())) +
                   6;
    EXPECT_EQ(Bar->MarkWidth(), mw);
    EXPECT_EQ(Bar->width(), 50 + mw);
    EXPECT_EQ(Bar->Gauge->width(), 38);
    EXPECT_EQ(Bar->MinLabel->text(), QStringLiteral("0%"));
    EXPECT_EQ(Bar->MaxLabel->text(), QStringLiteral("100%"));
    EXPECT_FALSE(Bar->MinLabel->isHidden());
    EXPECT_FALSE(Bar->MaxLabel->isHidden());
    // The labels start 2 pixels to the right of the gauge, whose right edge is at 6 + 38 = 44.
    EXPECT_EQ(Bar->MinLabel->x(), 38 + 6 + 2);
    // The bar's upper end is at 6 + 5 = 11 and the label starts 4 pixels above it. The lower label
    // ends 4 pixels below the bar's lower end in the same way, so both are placed evenly about the
    // ends of the scale.
    EXPECT_EQ(Bar->MaxLabel->y(), 6 + 5 - 4);
    EXPECT_EQ(Bar->MinLabel->y(), 100 - 6 - 5 - Bar->MaxLabel->height() + 4);
    EXPECT_EQ(Bar->MaxLabel->alignment() & Qt::AlignRight, Qt::AlignRight);
    Bar->SetShowMarks(false);
    EXPECT_EQ(Bar->width(), 50);
    EXPECT_TRUE(Bar->MinLabel->isHidden());
}

TEST_F(BargraphTest, MaximumLabelGivesWayOnANarrowHorizontalBar)
{
    Bar->SetOrientation(0);
    Bar->SetMaxScale(1000);
    Bar->SetShowMarks(true);
    const int th = Bar->MarkTextHeight();
    EXPECT_EQ(Bar->height(), 50 + th);
    EXPECT_EQ(Bar->Gauge->height(), 38);
    // Below a horizontal bar the minimum label begins where the segments begin, after frame and
    // margin, and the maximum label ends where they end.
    EXPECT_EQ(Bar->MinLabel->pos(), QPoint(5 + 6, 6 + 38));
    EXPECT_FALSE(Bar->MaxLabel->isHidden());
    EXPECT_EQ(Bar->MaxLabel->x() + Bar->MaxLabel->width(), 100 - 6 - 5);
    // The smallest width with room for both labels: frame and margin on both sides, the two texts
    // and 4 pixels between them. One pixel less hides the maximum, and at exactly this width it
    // returns; the minimum stays in both cases.
    const int need = 2 * 5 + 2 * 6 + Bar->MinLabel->width() + Bar->MaxLabel->width() + 4;
    Bar->SetWidth(need - 1);
    EXPECT_TRUE(Bar->MaxLabel->isHidden());
    EXPECT_FALSE(Bar->MinLabel->isHidden());
    Bar->SetWidth(need);
    EXPECT_FALSE(Bar->MaxLabel->isHidden());
}

TEST_F(BargraphTest, CompileStateFollowsTheMode)
{
    // The gate is set through a free function and so outlives this test. The last line clears it
    // again, otherwise later tests would run with it open.
    SetCompileStateGate([] { return true; });
    Bar->SetSource(QStringLiteral(""));
    Bar->SetOutSource(QStringLiteral("#6+1"));
    CompileAll();
    ShowAllCompileStates();
    EXPECT_EQ(Bar->FramePenColor(), CompileErrorColor); // in/out: the output is no channel
    // For pure input only the input formula matters. The frame changes from the output's error to
    // the empty source without another compile.
    Bar->SetMode(TBargraph::ModeIn);
    ShowAllCompileStates();
    EXPECT_EQ(Bar->FramePenColor(), SourceEmptyColor);
    Bar->SetOutSource(QStringLiteral("#6"));
    // For pure output the input, still empty, no longer counts, and the valid channel alone makes
    // the frame show success.
    Bar->SetMode(TBargraph::ModeOut);
    CompileAll();
    ShowAllCompileStates();
    EXPECT_EQ(Bar->FramePenColor(), CompiledOkColor);
    HideAllCompileStates();
    SetCompileStateGate({});
}

TEST_F(BargraphTest, DegenerateSettingsDrawSomethingAndSendFiniteNumbers)
{
    TRecordingPort port;
    MakeSlider(TBargraph::ModeInOut);
    // No segments draw one.
    Bar->SetStepQty(0);
    EXPECT_EQ(Bar->Gauge->DrawnSegments(), 1);
    // With a single segment 80 is 0.8 of it and lights it, while the click at y 70 is 13 / 78 =
    // 0.17 up the bar and snaps to 0.
    Show(80);
    EXPECT_EQ(Bar->Gauge->LitCount(), 1);
    EXPECT_EQ(PixelAt(Bar->Gauge->Buffer(), 20, 40), Light);
    ctlevents::Click(Bar->Gauge, QPoint(19, 70));
    EXPECT_EQ(port.Sent.back(), QStringLiteral("#6F0;"));

    // Equal bounds.
    Bar->SetStepQty(10);
    Bar->SetMinScale(3);
    Bar->SetMaxScale(3);
    // With both bounds at 3 the position would be a division by zero. The bar is empty at the
    // bound and full above it, and a click anywhere can only send that one value.
    Show(3);
    EXPECT_EQ(Bar->Gauge->LitCount(), 0);
    Show(4);
    EXPECT_EQ(Bar->Gauge->LitCount(), 10);
    ctlevents::Click(Bar->Gauge, QPoint(19, 40));
    EXPECT_EQ(port.Sent.back(), QStringLiteral("#6F3;"));
    // A NaN is refused and the old bound stays, since every later position would otherwise be NaN
    // as well.
    Bar->SetMinScale(std::nan(""));
    EXPECT_EQ(Bar->MinScale(), 3);

    // More segments than pixels: one pixel each, no gaps.
    Bar->SetMinScale(0);
    Bar->SetMaxScale(100);
    Bar->SetStepQty(500);
    // 88 - 10 = 78 pixels are left between the margins, so 78 of the 500 segments are drawn. The
    // lit count refers to the drawn ones: 50 lights 39.
    EXPECT_EQ(Bar->Gauge->DrawnSegments(), 78);
    const auto segs = Bar->Gauge->Layout();
    EXPECT_EQ(segs.front().To - segs.front().From, 1);
    EXPECT_EQ(segs.back().To, 83);
    Show(50);
    EXPECT_EQ(Bar->Gauge->LitCount(), 39);
    EXPECT_EQ(PixelAt(Bar->Gauge->Buffer(), 20, 70), Light);
    EXPECT_EQ(PixelAt(Bar->Gauge->Buffer(), 20, 10), Dark);
    // Snapping still uses the steps the user set.
    ctlevents::Click(Bar->Gauge, QPoint(19, 83 - 39));
    EXPECT_EQ(port.Sent.back(), QStringLiteral("#6F50;"));

    // Margins wider than the bar, gaps longer than it.
    Bar->SetStepQty(10);
    Bar->SetClearanceX(30);
    Bar->SetClearanceY(60);
    Bar->SetStepClearance(500);
    Bar->Gauge->Buffer();
    ctlevents::Click(Bar->Gauge, QPoint(19, 40));
    EXPECT_EQ(port.Sent.back(), QStringLiteral("#6F0;"));
}

TEST_F(BargraphTest, CountsAndWidthsAreBounded)
{
    // Two billion still fits into a 32-bit int, but twice that, as for a margin on both sides,
    // does not. Bounding the values in the setters keeps the layout sums within range.
    Bar->SetStepQty(2000000000);
    Bar->SetStepClearance(2000000000);
    Bar->SetClearanceX(2000000000);
    Bar->SetClearanceY(2000000000);
    EXPECT_EQ(Bar->StepQty(), MaxStepQty);
    EXPECT_EQ(Bar->StepClearance(), MaxGeometry);
    EXPECT_EQ(Bar->ClearanceX(), MaxGeometry);
    EXPECT_EQ(Bar->ClearanceY(), MaxGeometry);
    Bar->Gauge->Buffer();
    // Without margins and gaps, and with 9000 pixels of height, there is a pixel for each step, so
    // the largest permitted number of segments is really drawn.
    Bar->SetClearanceX(0);
    Bar->SetClearanceY(0);
    Bar->SetStepClearance(0);
    Bar->SetHeight(9000);
    Show(100);
    Bar->Gauge->Buffer();
    EXPECT_EQ(Bar->Gauge->DrawnSegments(), MaxStepQty);
}

TEST_F(BargraphTest, RowsInOrder)
{
    QWidget area;
    TPropertyEditor::Init(&area);
    area.show();
    TQVBargraph::EEInit();
    TEEListing *l = Bar->GetListing();
    ASSERT_NE(l, nullptr);
    const char *captions[] = {"Balkenanzeige",
                              "",
                              "Name",
                              "Eingang",
                              "Ausgang",
                              "Einheit",
                              "",
                              "Modus",
                              "Ausrichtung",
                              "",
                              "Position",
                              "Abmaße",
                              "",
                              "Skalenbeschriftung",
                              "",
                              "Skalenbereich",
                              "",
                              "Anzahl Stufen",
                              "Stufenabstand",
                              "Randabstand",
                              "",
                              "Leuchteffekt",
                              "Leuchteffekt",
                              "",
                              "Leuchtfarbe",
                              "Schattenfarbe",
                              "Balkenhintergrund",
                              "Hintergrundfarbe",
                              "Rahmenfarbe",
                              "Rahmenbreite",
                              "",
                              "",
                              ""};
    // This must stop the test on a mismatch, because the loop and the fixed row numbers below
    // index into both lists.
    ASSERT_EQ(l->Rows.size(), std::size(captions));
    for (std::size_t i = 0; i < l->Rows.size(); ++i)
        EXPECT_EQ(l->Rows[i]->Caption(), QString::fromUtf8(captions[i])) << i;
    auto *effectB = dynamic_cast<TEEEAuswahlFeld *>(l->Rows[22]);
    ASSERT_NE(effectB, nullptr);
    EXPECT_EQ(effectB->Check->text(), QStringLiteral("Schattenfarbe"));
    auto *help = dynamic_cast<TEEEBeschreibung *>(l->Rows[31]);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->height(), 140);
    EXPECT_EQ(help->Memo->toPlainText(),
              QStringLiteral("Die Balkenanzeige kann als Anzeigeinstrument oder zur Ausgabe "
                             "verwendet werden (entsprechend Modus einstellen). Bei Verwendung als "
                             "Ausgabe wird der Wert bei Loslassen der Maustaste gesendet.\nDieses "
                             "Instrument verarbeitet und sendet als Zahlenwert (\"F\") formatierte "
                             "Werte. "));

    TPropertyEditor::Show(l, Bar);
    auto *margins = dynamic_cast<TEEEIntPaar *>(l->Rows[19]);
    ASSERT_NE(margins, nullptr);
    EXPECT_EQ(margins->Edit1->text(), QStringLiteral("5"));
    // Setting the text from code does not count as editing in Qt, so the row is told explicitly to
    // apply the second field. That field is the vertical margin.
    margins->Edit2->setText(QStringLiteral("8"));
    margins->ApplyValue(margins->Edit2);
    EXPECT_EQ(Bar->ClearanceY(), 8);
    auto *orientation = dynamic_cast<TEEEAuswahlbox *>(l->Rows[8]);
    ASSERT_NE(orientation, nullptr);
    EXPECT_EQ(orientation->Box->currentIndex(), 1);
    // Qt emits activated only for a choice made by the user, so the signal is emitted here to
    // imitate one. It must reach the setter and also refresh the size row, as the next check
    // shows.
    emit orientation->Box->activated(0);
    EXPECT_EQ(Bar->Orientation(), 0);
    EXPECT_EQ(Bar->size(), QSize(100, 50));
    // The panel re-read the size the turn gave.
    auto *size = dynamic_cast<TEEEIntPaar *>(l->Rows[11]);
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->Edit1->text(), QStringLiteral("100"));
}

} // namespace
