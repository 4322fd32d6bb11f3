// The analog display and slider: layout, the scale picture, the needle and knob, the slider's
// sends, captions, labels, compile states, property rows and the degenerate settings.
#include "ControlEvents.h"
#include "GaugeFixture.h"
#include "uCompileStates.h"
#include "uDependencies.h"
#include "uEENumberRows.h"
#include "uEERows.h"
#include "uQVAnalogDisp.h"
#include "uQVDrawing.h"
#include "uSendAnim.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// Model colours keep blue in the high byte and red in the low one, the order PixelAt returns, so
// 0x00FF0000 would be blue here.
constexpr uint32_t White = 0x00FFFFFF;
constexpr uint32_t Black = 0x00000000;
constexpr uint32_t Red = 0x000000FF;

class AnalogDispTest : public TGaugeTest<TQVAnalogDisp>
{
protected:
    // A reference, not a copy: SetUp fills It only after the fixture has been constructed, so a
    // pointer copied here would stay null.
    TQVAnalogDisp *&Disp = It;

    // Keeps the order of ScaleLabels, so front() belongs to the minimum and back() to the maximum.
    std::vector<QLabel *> VisibleScaleLabels() const
    {
        std::vector<QLabel *> out;
        // The host window is not shown, so isVisible() would be false for these labels; isHidden()
        // tells which ones the layout itself has put away.
        for (QLabel *l : Disp->ScaleLabels)
            if (!l->isHidden())
                out.push_back(l);
        return out;
    }
};

// Later tests build on these numbers: a scale of 0 to 100 in 4 main divisions of 5 fine ones, 20
// slider steps of 5 units each, and a frame of 6 pixels. A changed default moves the pixel columns
// and the sent values they expect.
TEST_F(AnalogDispTest, Defaults)
{
    ASSERT_NE(Disp, nullptr);
    EXPECT_EQ(Disp->size(), QSize(200, 40));
    EXPECT_EQ(Disp->GetBckGndColor(), 0x00F0F0F0u);
    EXPECT_EQ(Disp->FrameColor(), 0x00C0C0C0u);
    EXPECT_EQ(Disp->FrameWidth(), 6);
    EXPECT_EQ(Disp->InputKind, 1);
    EXPECT_TRUE(Disp->TimerRefresh);
    ASSERT_NE(Disp->OutLine, nullptr);
    EXPECT_TRUE(Disp->OutLine->IsSubElement);
    EXPECT_EQ(Disp->OutLine->InputKind, 3);
    EXPECT_FALSE(Disp->OutLine->TimerRefresh);
    // Comparing the vectors also checks the order: the display comes first on the sheet and its
    // output line directly after it.
    EXPECT_EQ(Env.Sheet->Elements(), (std::vector<TQVElement *>{Disp, Disp->OutLine}));
    // The frame of 6 is taken off on both sides: 200 - 12 = 188 and 40 - 12 = 28.
    EXPECT_EQ(Disp->Gauge->geometry(), QRect(6, 6, 188, 28));
    EXPECT_EQ(Disp->MinScale(), 0);
    EXPECT_EQ(Disp->MaxScale(), 100);
    EXPECT_EQ(Disp->Spacing(), 4);
    EXPECT_EQ(Disp->SubSpacing(), 5);
    EXPECT_EQ(Disp->Thickness(), 3.0);
    EXPECT_EQ(Disp->SubThickness(), 2.0);
    EXPECT_EQ(Disp->SlideSteps(), 20);
    EXPECT_EQ(Disp->Decimals(), 2);
    EXPECT_EQ(Disp->Mode(), 0);
    EXPECT_EQ(Disp->Orientation(), 0);
    EXPECT_EQ(Disp->ScaleBckGndColor(), White);
    EXPECT_EQ(Disp->ScaleColor(), Black);
    EXPECT_EQ(Disp->NeedleColor(), Red);
    // 4 divisions have 5 ends, so there is one label more than divisions. They count even while
    // labelling is off and they are hidden.
    EXPECT_EQ(Disp->ScaleLabelCount(), 5);
    EXPECT_EQ(Disp->CaptionHeight(), 0);
    EXPECT_EQ(Disp->MaxLabelWidth(), 0);
    for (QLabel *l : {Disp->NameLabel, Disp->OutNameLabel, Disp->ValueLabel, Disp->OutValueLabel})
        EXPECT_TRUE(l->isHidden());
    EXPECT_TRUE(VisibleScaleLabels().empty());
    EXPECT_EQ(Disp->ValueLabel->alignment(), Qt::AlignRight | Qt::AlignVCenter);
}

TEST_F(AnalogDispTest, ScaleTicksSpanTheMiddleThreeQuartersOfTheGauge)
{
    // 188 wide: the scale runs from 23 to 164; main ticks every 141/4 pixels, 3 wide; fine ticks
    // 2 wide in between.
    Show(30); // the needle out of the way
    const QImage &img = Disp->Gauge->Buffer();
    ASSERT_EQ(img.size(), QSize(188, 28));
    // Tick positions are cut to whole pixels, not rounded: the fourth lies at 23 + 3 * 35.25 =
    // 128.75 and is expected at 128, with 127 and 129 as its outer columns.
    for (int x : {23, 58, 93, 128, 164}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(PixelAt(img, x, 14), Black);
        EXPECT_EQ(PixelAt(img, x - 1, 14), Black);
        EXPECT_EQ(PixelAt(img, x + 1, 14), Black);
        EXPECT_EQ(PixelAt(img, x, 3), Black); // square ends reach one pixel beyond 4
        EXPECT_EQ(PixelAt(img, x, 1), White);
    }
    // Five fine divisions of a main one are 7.05 pixels apart: 23 + 7.05 gives column 30, and 93.5
    // + 7.05 from the middle tick gives 100.
    for (int x : {30, 37, 44, 51, 100, 107}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(PixelAt(img, x, 14), Black);
        EXPECT_EQ(PixelAt(img, x, 3), White); // fine ticks start lower
    }
    // Columns 10 and 170 lie outside 23 to 164, where no tick may be drawn.
    EXPECT_EQ(PixelAt(img, 10, 14), White);
    EXPECT_EQ(PixelAt(img, 170, 14), White);
}

TEST_F(AnalogDispTest, NeedleFollowsTheValueAtTheRefresh)
{
    Show(50);
    EXPECT_DOUBLE_EQ(Disp->Gauge->NeedlePos(), 0.5);
    // The value waits as pending until UpdateDisplay takes it over; a flag still set here would
    // mean the refresh had skipped it.
    EXPECT_FALSE(Disp->ValuePending.load());
    const QImage &img = Disp->Gauge->Buffer();
    // 23 + nearest(141 * 0.5) = 93 (70.5 rounds to the even 70); two red columns on each side.
    for (int x : {91, 92, 94, 95})
        EXPECT_EQ(PixelAt(img, x, 14), Red) << x;
    // The needle covers the five columns 91 to 95, so 96 is the first one free of it. It also runs
    // the full height, rows 0 to 27, where the ticks stop short.
    EXPECT_EQ(PixelAt(img, 96, 14), White);
    EXPECT_EQ(PixelAt(img, 93, 0), Red);
    EXPECT_EQ(PixelAt(img, 93, 27), Red);
    // The centre line lets the black tick below show through: 0.4 of red.
    EXPECT_EQ(PixelAt(img, 93, 14), 0x00000066u);

    // Values beyond the scale pin the needle at the nearer end.
    Show(250);
    EXPECT_EQ(Disp->Gauge->NeedlePos(), 1.0);
    Show(-3);
    EXPECT_EQ(Disp->Gauge->NeedlePos(), 0.0);
    // Comparisons with NaN are false, so a plain clamp can let it through; the position must still
    // come out as a number within 0 to 1.
    Show(std::nan(""));
    EXPECT_EQ(Disp->Gauge->NeedlePos(), 0.0);
}

TEST_F(AnalogDispTest, PictureIsDrawnAgainOnlyWhenAMarkMoves)
{
    Show(50);
    // Buffer() is fetched before each reading of Renders(), so that a redraw still due is already
    // counted.
    Disp->Gauge->Buffer();
    const int before = Disp->Gauge->Renders();
    // 141 * 0.499 = 70.36 and 141 * 0.5 = 70.5 both round to 70, which is column 93.
    Show(49.9); // the same needle pixel
    Disp->Gauge->Buffer();
    EXPECT_EQ(Disp->Gauge->Renders(), before);
    // 141 * 0.6 = 84.6 rounds to 85, column 108, so exactly one new picture is due.
    Show(60);
    Disp->Gauge->Buffer();
    EXPECT_EQ(Disp->Gauge->Renders(), before + 1);
    // The knob is not drawn in mode "Eingang": moving it changes nothing.
    Disp->Gauge->SetSliderPos(0.8);
    Disp->Gauge->Buffer();
    EXPECT_EQ(Disp->Gauge->Renders(), before + 1);
}

TEST_F(AnalogDispTest, KnobIsDrawnInTheSliderModes)
{
    Disp->SetMode(TAnalogDisp::ModeOut);
    // Placed directly instead of by mouse, so no snapping and no send takes part in this test.
    Disp->Gauge->SetSliderPos(0.35);
    Show(50); // no needle in mode "Ausgang"
    const QImage &img = Disp->Gauge->Buffer();
    // 23 + nearest(141 * 0.35) = 72
    const std::pair<int, uint32_t> columns[] = {{68, 0xC3C3C3}, {69, 0xB4B4B4}, {70, 0xA4A4A4},
                                                {74, 0xA4A4A4}, {75, 0x8C8C8C}, {76, 0x818181}};
    // The shades darken from left to right around centre column 72, so a knob shifted by a single
    // pixel or drawn mirrored fails here.
    for (auto [x, c] : columns)
        EXPECT_EQ(PixelAt(img, x, 10), c) << x;
    EXPECT_EQ(PixelAt(img, 72, 10), 0x606060u); // the groove
    EXPECT_EQ(PixelAt(img, 72, 1), 0xA4A4A4u);
    EXPECT_EQ(PixelAt(img, 72, 3), 0x8C8C8Cu);
    EXPECT_EQ(PixelAt(img, 72, 24), 0x8C8C8Cu);
    // A needle for 50 would colour columns 91 to 95. 92 is looked at because the centre column 93
    // is blended with the tick below it.
    EXPECT_NE(PixelAt(img, 92, 14), Red);

    // Value and knob position outlast the change of mode: the needle appears without another Show,
    // and the knob stays at column 72.
    Disp->SetMode(TAnalogDisp::ModeInOut);
    const QImage &both = Disp->Gauge->Buffer();
    EXPECT_EQ(PixelAt(both, 92, 14), Red);
    EXPECT_EQ(PixelAt(both, 72, 10), 0x606060u);
}

TEST_F(AnalogDispTest, ReleasingTheKnobSendsTheSnappedValue)
{
    TRecordingPort port;
    // Supplies what a send depends on, a compiled output line and a connected terminal;
    // SendFollowsTheConvention shows what happens when either is absent.
    MakeSlider();
    Disp->SetShowNumeric(true);
    // 37 % of the scale: 7.4 of 20 steps, snapped to 7 steps of 5.
    const QPoint at(23 + 52, 14);
    ctlevents::Press(Disp->Gauge, at);
    EXPECT_TRUE(Disp->Gauge->Dragging());
    EXPECT_DOUBLE_EQ(Disp->Gauge->SliderPos(), 0.35);
    // The number follows the knob while the button is still down; only the port has to wait for
    // the release.
    EXPECT_EQ(Disp->OutValueLabel->text(), QStringLiteral("35"));
    EXPECT_TRUE(port.Sent.empty()); // nothing until released
    // Released here, the knob would send 80: (135 - 23) / 141 * 20 = 15.9, snapped to 16 steps of
    // 5. The point of release decides, so going back to the first point gives 35 again.
    ctlevents::MoveHeld(Disp->Gauge, at + QPoint(60, 0));
    EXPECT_TRUE(port.Sent.empty());
    ctlevents::Release(Disp->Gauge, at);
    EXPECT_FALSE(Disp->Gauge->Dragging());
    EXPECT_EQ(port.Sent, std::vector<QString>{QStringLiteral("#6F35;")});
    // The output line keeps what was sent; a drag given up later puts the knob back to the last
    // sent value.
    EXPECT_EQ(Disp->OutLine->Value, 35.0);
    const auto bars = Disp->findChildren<TAnimBar *>();
    ASSERT_EQ(bars.size(), 1);
    EXPECT_EQ(bars[0]->Colour(), AnimGreen);
}

TEST_F(AnalogDispTest, ReleasingOffTheScaleSendsNothingAndRestoresTheLastValue)
{
    TRecordingPort port;
    MakeSlider();
    // Column 164 is the end of the scale and gives the maximum. This send supplies the value to
    // which the abandoned drags below have to return.
    ctlevents::Press(Disp->Gauge, QPoint(23 + 141, 14));
    ctlevents::Release(Disp->Gauge, QPoint(23 + 141, 14));
    ASSERT_EQ(port.Sent, std::vector<QString>{QStringLiteral("#6F100;")});
    // One point above the gauge and one below it. The gauge is 28 high, so its own rows are 0 to
    // 27.
    for (QPoint off : {QPoint(60, -1), QPoint(60, 29)}) {
        ctlevents::Press(Disp->Gauge, QPoint(60, 14));
        // Column 60 is (60 - 23) / 141 * 20 = 5.2 steps, snapped to 0.25, so the knob has really
        // left 1.0 before it is pulled off the scale.
        EXPECT_LT(Disp->Gauge->SliderPos(), 1.0);
        ctlevents::MoveHeld(Disp->Gauge, off); // off the scale: back to the last sent value
        EXPECT_EQ(Disp->Gauge->SliderPos(), 1.0);
        ctlevents::Release(Disp->Gauge, off);
        EXPECT_EQ(Disp->Gauge->SliderPos(), 1.0);
    }
    EXPECT_EQ(port.Sent.size(), 1u);
    // The edge itself still counts as on the scale.
    ctlevents::Press(Disp->Gauge, QPoint(23, 14));
    // Row 28 is one past the last row of the gauge and is still accepted, whereas 29 above is not.
    ctlevents::Release(Disp->Gauge, QPoint(23, 28));
    EXPECT_EQ(port.Sent.back(), QStringLiteral("#6F0;"));
}

TEST_F(AnalogDispTest, OtherButtonsAndModeInDoNotDrag)
{
    TRecordingPort port;
    // Line compiled and terminal connected, so an empty Sent comes from the mode or the mouse
    // button and not from a send that was turned down.
    MakeSlider(TAnalogDisp::ModeIn);
    ctlevents::Click(Disp->Gauge, QPoint(100, 14));
    EXPECT_FALSE(Disp->Gauge->Dragging());
    Disp->SetMode(TAnalogDisp::ModeInOut);
    ctlevents::Click(Disp->Gauge, QPoint(100, 14), Qt::RightButton);
    EXPECT_EQ(Disp->Gauge->SliderPos(), 0.0);
    EXPECT_TRUE(port.Sent.empty());
}

TEST_F(AnalogDispTest, SendFollowsTheConvention)
{
    TRecordingPort port;
    MakeSlider();
    // Each half breaks one condition: first compiled but not connected, then connected but not
    // compiled. The two results let a caller tell the cases apart.
    Env.Term.Connected = false;
    Disp->Gauge->SetSliderPos(0.5);
    EXPECT_EQ(Disp->SendSlider(), TActivity::NotSent);
    Env.Term.Connected = true;
    Disp->OutLine->CompiledOk = false;
    EXPECT_EQ(Disp->SendSlider(), TActivity::Refused);
    EXPECT_TRUE(port.Sent.empty());
}

TEST_F(AnalogDispTest, SwitchingToVerticalTurnsTheGauge)
{
    // Turning swaps the outer width and height, so the gauge goes from 188 by 28 to 28 by 188, and
    // the eighths that bound the scale are taken from its height.
    Disp->SetOrientation(1);
    EXPECT_EQ(Disp->size(), QSize(40, 200));
    EXPECT_EQ(Disp->Gauge->geometry(), QRect(6, 6, 28, 188));
    EXPECT_EQ(Disp->Gauge->ScaleStart(), 188 / 8);
    EXPECT_EQ(Disp->Gauge->ScaleEnd(), 7 * 188 / 8);
    Disp->SetOrientation(0);
    EXPECT_EQ(Disp->size(), QSize(200, 40));
    EXPECT_EQ(Disp->Gauge->geometry(), QRect(6, 6, 188, 28));
}

TEST_F(AnalogDispTest, VerticalScaleRisesUpwards)
{
    Disp->SetOrientation(1);
    MakeSlider(TAnalogDisp::ModeInOut);
    TRecordingPort port;
    Show(100);
    const QImage &img = Disp->Gauge->Buffer();
    // Rows count downwards, so the maximum lies at row 23 and the minimum at 164; a press at row y
    // stands for (164 - y) / 141 of the scale.
    const int top = 188 / 8; // the maximum
    EXPECT_EQ(PixelAt(img, 14, top - 1), Red);
    EXPECT_EQ(PixelAt(img, 14, top + 2), Red);
    // A press near the top sends the maximum; beside the gauge nothing.
    ctlevents::Press(Disp->Gauge, QPoint(14, top + 1));
    // Row 24 gives 140 / 141 * 20 = 19.9, snapped to 20 steps, so one pixel short of the end still
    // sends 100.
    ctlevents::Release(Disp->Gauge, QPoint(14, top + 1));
    ctlevents::Press(Disp->Gauge, QPoint(14, 150));
    // x = 30 is beyond the gauge's width of 28. The press at row 150 had moved the knob to step 2,
    // or 0.1; the release outside returns it to 1.0.
    ctlevents::Release(Disp->Gauge, QPoint(30, 150));
    EXPECT_EQ(port.Sent, std::vector<QString>{QStringLiteral("#6F100;")});
    EXPECT_EQ(Disp->Gauge->SliderPos(), 1.0);
}

TEST_F(AnalogDispTest, CaptionSwitchesKeepTheScaleSize)
{
    // Taken from the label's own font, because text heights differ between systems and a fixed
    // number would not hold.
    const int h = TextHeightOf(Disp->NameLabel->font());
    Disp->SetShowName(true);
    EXPECT_EQ(Disp->CaptionHeight(), h);
    // The instrument grows by the caption line and a gap of 5, and the gauge moves down by the
    // same amount, so the scale is not squeezed.
    EXPECT_EQ(Disp->size(), QSize(200, 40 + h + 5));
    EXPECT_EQ(Disp->Gauge->geometry(), QRect(6, 6 + h + 5, 188, 28));
    Disp->SetMode(TAnalogDisp::ModeInOut);
    Disp->SetShowOutName(true); // a second caption line
    EXPECT_EQ(Disp->CaptionHeight(), 2 * h);
    EXPECT_EQ(Disp->Gauge->size(), QSize(188, 28));
    Disp->SetShowName(false);
    Disp->SetShowOutName(false);
    // Switching off has to take away exactly what switching on added, or the instrument would
    // creep with each toggle.
    EXPECT_EQ(Disp->size(), QSize(200, 40));
    // Labels below a horizontal scale add their height.
    Disp->SetScaleLabeling(true);
    EXPECT_EQ(Disp->ScaleLabelHeight(), TextHeightOf(Disp->ScaleLabels[0]->font()));
    EXPECT_EQ(Disp->height(), 40 + Disp->ScaleLabelHeight());
    EXPECT_EQ(Disp->Gauge->size(), QSize(188, 28));
    // The labels begin right at the lower edge of the gauge, row 34, with no gap like the one
    // below the captions.
    EXPECT_EQ(Disp->ScaleLabelTop(), 6 + 28);
}

// One set of switches and the texts due for it. The cases run one after another on the same
// display, so the loop sets each switch again and inherits none from the case before.
struct CaptionCase
{
    const char *what;
    // 0 shows the caption of the input; 1 is ModeOut and shows that of the output.
    int mode;
    // The loop passes name and source to the input or the output switch, depending on the mode;
    // unit and numeric serve both.
    bool name, source, unit, numeric;
    const char *caption;   // of the line that shows
    const char *valueText; // "" when the number is hidden
};

TEST_F(AnalogDispTest, CaptionsAndNumbers)
{
    // The unit stands in the caption as "in °C" while the number is hidden and moves behind the
    // number once that is shown. A caption that is not empty then ends with "=" to lead up to the
    // number. Decimals are cut, not rounded: 12.3456 gives 12,34 and not 12,35.
    const CaptionCase cases[] = {
        {"name, unit, formula", 0, true, true, true, false, "Temp in °C=#5", ""},
        {"with the number", 0, true, true, true, true, "Temp=#5=", "12,34°C"},
        {"number alone", 0, false, false, false, true, "", "12,34"},
        {"output caption", 1, true, true, false, true, "Soll->#6=", "35"},
        {"output with unit", 1, true, false, true, false, "Soll in °C", ""},
    };
    Disp->SetDenom(QStringLiteral("Temp"));
    Disp->SetSource(QStringLiteral("#5"));
    Disp->SetOutDenom(QStringLiteral("Soll"));
    Disp->SetOutSource(QStringLiteral("#6"));
    Disp->SetUnitText(QStringLiteral("°C"));
    for (const CaptionCase &c : cases) {
        SCOPED_TRACE(c.what);
        Disp->SetMode(c.mode);
        const bool out = c.mode == TAnalogDisp::ModeOut;
        Disp->SetShowName(!out && c.name);
        Disp->SetShowOutName(out && c.name);
        Disp->SetShowSource(!out && c.source);
        Disp->SetShowOutSource(out && c.source);
        Disp->SetShowUnit(c.unit);
        Disp->SetShowNumeric(c.numeric);
        {
            // The output value is set under the decode lock. The block ends before Show, which
            // takes DecodeLock for itself.
            auto lock = LockDecode();
            Disp->OutLine->Value = 35;
        }
        Show(12.3456);
        QLabel *caption = out ? Disp->OutNameLabel : Disp->NameLabel;
        QLabel *value = out ? Disp->OutValueLabel : Disp->ValueLabel;
        Disp->SetDecimals(2); // texts again, with the last sent value
        EXPECT_EQ(caption->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(value->isHidden(), !c.numeric);
        if (c.numeric) {
            EXPECT_EQ(value->text(), QString::fromUtf8(c.valueText));
        }
        // Both sides were given a name and a source above, so the unused caption would have text
        // to show and must be kept hidden by its switches.
        EXPECT_TRUE((out ? Disp->NameLabel : Disp->OutNameLabel)->isHidden());
    }
}

TEST_F(AnalogDispTest, ANumberIsNeverCutTheCaptionGivesWay)
{
    Disp->SetDenom(QStringLiteral("Ein sehr langer Name"));
    Disp->SetShowName(true);
    Disp->SetShowNumeric(true);
    // A width of 120 leaves 120 - 2 * (6 + 5) = 98 pixels for both labels, too few for this name
    // beside the number.
    Disp->SetWidth(120);
    Show(-123456.78);
    const QString shown = Disp->ValueLabel->text();
    EXPECT_EQ(shown, QStringLiteral("-123456,78"));
    const int need = TextWidthOf(shown, Disp->ValueLabel->font());
    EXPECT_GE(Disp->ValueLabel->width(), need);
    // A label narrower than its text is cut, and here that must be the name: a cut number would
    // read as a different value.
    EXPECT_LT(Disp->NameLabel->width(),
              TextWidthOf(Disp->NameLabel->text(), Disp->NameLabel->font()));
    EXPECT_LE(Disp->ValueLabel->geometry().right(), 120 - 6 - 5);
    EXPECT_EQ(Disp->NameLabel->x(), 11);
    EXPECT_EQ(Disp->ValueLabel->x(), Disp->NameLabel->x() + Disp->NameLabel->width());
}

TEST_F(AnalogDispTest, ScaleLabelsCentredUnderTheirTicks)
{
    Disp->SetWidth(400);
    Disp->SetScaleLabeling(true);
    // Gauge 388 wide: scale from 48 to 339, marks in instrument coordinates from 54.
    const int marks[] = {54, 126, 199, 272, 345};
    const char *texts[] = {"0", "25", "50", "75", "100"};
    ASSERT_EQ(Disp->ScaleLabelCount(), 5);
    int widest = 0;
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        QLabel *l = Disp->ScaleLabels[std::size_t(i)];
        EXPECT_FALSE(l->isHidden());
        EXPECT_EQ(l->text(), QString::fromUtf8(texts[i]));
        const int w = TextWidthOf(l->text(), l->font());
        EXPECT_EQ(l->width(), w);
        EXPECT_EQ(l->x(), marks[i] - w / 2);
        EXPECT_EQ(l->y(), Disp->ScaleLabelTop());
        widest = std::max(widest, w);
    }
    EXPECT_EQ(Disp->MaxLabelWidth(), widest);

    Disp->SetDecimals(1);
    // No Show follows, so the setter itself has to rewrite the labels. The second mark is now 1 /
    // 4 = 0.25.
    Disp->SetMaxScale(1);
    EXPECT_EQ(Disp->ScaleLabels[1]->text(), QStringLiteral("0,2")); // 0,25 cut to one decimal
}

TEST_F(AnalogDispTest, NarrowScalesLeaveLabelsOutButAlwaysLabelTheEnd)
{
    Disp->SetScaleLabeling(true);
    // The gauge is 48 wide here, with the scale from 6 to 42: 9 pixels per division, too close for
    // a label at each tick.
    Disp->SetWidth(60);
    const auto shown = VisibleScaleLabels();
    ASSERT_GE(shown.size(), 2u);
    EXPECT_LT(shown.size(), 5u);
    EXPECT_EQ(shown.front(), Disp->ScaleLabels.front());
    EXPECT_EQ(shown.back(), Disp->ScaleLabels.back());
    EXPECT_EQ(shown.back()->text(), QStringLiteral("100"));
    // The first label keeps clear of the end label.
    const QRect a = shown[0]->geometry(), b = shown[1]->geometry();
    EXPECT_LT(a.right(), b.left());
}

TEST_F(AnalogDispTest, VerticalLabelsStandRightOfTheGauge)
{
    Disp->SetOrientation(1);
    Disp->SetScaleLabeling(true);
    const auto shown = VisibleScaleLabels();
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(Disp->Gauge->width(), 28); // the instrument grew by the labels
    // The frame on both sides, the gauge, the widest label and a gap of 5.
    EXPECT_EQ(Disp->width(), 12 + 28 + Disp->MaxLabelWidth() + 5);
    EXPECT_EQ(Disp->ScaleLabelLeft(), 28 + 6 + 2);
    const int th = TextHeightOf(shown[0]->font());
    // The minimum at the bottom, rising upwards.
    EXPECT_EQ(shown[0]->text(), QStringLiteral("0"));
    // 7 * 188 / 8 is worked from the left and gives 164, while 7 * (188 / 8) would give 161. Half
    // the text height centres the label on its tick.
    EXPECT_EQ(shown[0]->y(), 6 + 7 * 188 / 8 - th / 2);
    EXPECT_EQ(shown[4]->text(), QStringLiteral("100"));
    EXPECT_LT(shown[4]->y(), shown[3]->y());
    for (QLabel *l : shown)
        EXPECT_EQ(l->x(), Disp->ScaleLabelLeft());
}

TEST_F(AnalogDispTest, CompileStateFollowsTheMode)
{
    SetCompileStateGate([] { return true; });
    struct Case
    {
        int mode;
        const char *in;
        const char *out;
        uint32_t colour;
    };
    // With both directions on, two empty sources count as empty, one good source is enough, and a
    // faulty output outweighs a good input. ModeIn looks at the input alone and ModeOut at the
    // output alone: "#5+" is an error in ModeIn but leaves ModeOut at CompiledOkColor.
    const Case cases[] = {
        {TAnalogDisp::ModeInOut, "", "", SourceEmptyColor},
        {TAnalogDisp::ModeInOut, "#5", "", CompiledOkColor},
        {TAnalogDisp::ModeInOut, "#5", "#5+1", CompileErrorColor},
        {TAnalogDisp::ModeInOut, "", "#6", CompiledOkColor},
        {TAnalogDisp::ModeIn, "#5+", "#6", CompileErrorColor},
        {TAnalogDisp::ModeIn, "", "#6", SourceEmptyColor},
        {TAnalogDisp::ModeOut, "#5+", "#6", CompiledOkColor},
        {TAnalogDisp::ModeOut, "#5", "#6+1", CompileErrorColor},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.in + " / " + c.out);
        Disp->SetMode(c.mode);
        Disp->SetSource(QString::fromUtf8(c.in));
        Disp->SetOutSource(QString::fromUtf8(c.out));
        // Compiling comes first, because the colours shown next stand for its results and would
        // otherwise belong to the previous case.
        CompileAll();
        ShowAllCompileStates();
        EXPECT_EQ(Disp->FramePenColor(), c.colour);
        HideAllCompileStates();
        EXPECT_EQ(Disp->FramePenColor(), Disp->FrameColor());
    }
    // The gate is not part of the fixture, so it is emptied here to keep it from reaching later
    // tests.
    SetCompileStateGate({});
}

TEST_F(AnalogDispTest, DegenerateScalesDrawAndSendFiniteNumbers)
{
    TRecordingPort port;
    MakeSlider(TAnalogDisp::ModeInOut);
    Disp->SetScaleLabeling(true);
    // Equal bounds: every value sits at one end; the slider sends the bound.
    Disp->SetMinScale(5);
    Disp->SetMaxScale(5);
    Show(5);
    EXPECT_EQ(Disp->Gauge->NeedlePos(), 0.0);
    Show(6);
    EXPECT_EQ(Disp->Gauge->NeedlePos(), 1.0);
    // The click lands at about 0.55 of the scale, but with a span of 0 each position means 5.
    ctlevents::Click(Disp->Gauge, QPoint(100, 14));
    EXPECT_EQ(port.Sent.back(), QStringLiteral("#6F5;"));
    for (QLabel *l : VisibleScaleLabels())
        EXPECT_EQ(l->text(), QStringLiteral("5"));

    // Bounds at the ends of double: still a finite value on the wire.
    Disp->SetMinScale(-1.7e308);
    // The span of 3.4e308 is beyond the largest double and would become infinite if simply
    // subtracted; zero would then land at position 0 instead of 0.5.
    Disp->SetMaxScale(1.7e308);
    Show(0);
    EXPECT_DOUBLE_EQ(Disp->Gauge->NeedlePos(), 0.5);
    ctlevents::Click(Disp->Gauge, QPoint(23 + 141, 14));
    // The decimal comma set by the environment is used in the exponent form too.
    EXPECT_EQ(port.Sent.back(), QStringLiteral("#6F1,7E308;"));
    // Not a number is no bound.
    Disp->SetMinScale(std::nan(""));
    // Infinity is turned down like NaN, and both bounds keep their former values.
    Disp->SetMaxScale(HUGE_VAL);
    EXPECT_EQ(Disp->MinScale(), -1.7e308);
    EXPECT_EQ(Disp->MaxScale(), 1.7e308);
    Disp->SetMinScale(0);
    Disp->SetMaxScale(100);

    // No divisions draw like one: both ends ticked and labelled.
    Disp->SetSpacing(0);
    Disp->SetSubSpacing(0);
    EXPECT_EQ(Disp->ScaleLabelCount(), 2);
    EXPECT_EQ(Disp->ScaleLabels.back()->text(), QStringLiteral("100"));
    {
        // A fresh display in mode 0 has no knob; on Disp the knob sits at the upper end after the
        // last click and would cover that tick.
        TQVAnalogDisp plain(Env.Sheet);
        plain.SetSpacing(0);
        plain.SetSubSpacing(0);
        // Moves the needle to column 93, since at its starting position it would hide the tick at
        // 23.
        plain.Gauge->SetNeedlePos(0.5);
        const QImage &img = plain.Gauge->Buffer();
        EXPECT_EQ(PixelAt(img, 23, 14), Black);
        EXPECT_EQ(PixelAt(img, 164, 14), Black);
        // 58 carries a main tick with the default 4 divisions, so white here proves that the inner
        // ticks are gone.
        EXPECT_EQ(PixelAt(img, 58, 14), White);
    }

    // No steps: the knob goes where it is let go.
    Disp->SetSlideSteps(0);
    // The same point that snapped to 35 above now has to send 100 * 52 / 141, about 36.88.
    ctlevents::Click(Disp->Gauge, QPoint(23 + 52, 14));
    double sent = 0;
    // Cuts off the leading "#6F" and then the closing ";", leaving the bare number to be parsed.
    QString payload = port.Sent.back().mid(3);
    payload.chop(1);
    ASSERT_TRUE(StrToFloatCheck(payload, sent)) << payload.toStdString();
    EXPECT_NEAR(sent, 100.0 * 52 / 141, 1e-9);

    // A gauge too small for a scale.
    Disp->SetWidth(12);
    Disp->SetHeight(12);
    EXPECT_EQ(Disp->Gauge->size(), QSize(0, 0));
    EXPECT_TRUE(Disp->Gauge->Buffer().isNull());
    ctlevents::Click(Disp->Gauge, QPoint(0, 0));
    EXPECT_EQ(port.Sent.back(), QStringLiteral("#6F0;"));
}

TEST_F(AnalogDispTest, CountsAndWidthsAreBounded)
{
    Disp->SetScaleLabeling(true);
    // Two billion still fits an int, but multiplying the two counts would overflow it, so each
    // setter has to limit its own value.
    Disp->SetSpacing(2000000000);
    Disp->SetSubSpacing(2000000000);
    Disp->SetThickness(1e300);
    // A negative width is raised to 0, the lower limit, rather than turned positive.
    Disp->SetSubThickness(-4);
    Disp->SetSlideSteps(2000000000);
    Disp->SetDecimals(2000000000);
    Disp->SetFrameWidth(2000000000);
    EXPECT_EQ(Disp->Spacing(), MaxSpacing);
    EXPECT_EQ(Disp->SubSpacing(), MaxSubSpacing);
    EXPECT_EQ(Disp->Thickness(), MaxThickness);
    EXPECT_EQ(Disp->SubThickness(), 0);
    EXPECT_EQ(Disp->SlideSteps(), MaxSlideSteps);
    EXPECT_EQ(Disp->Decimals(), MaxDecimals);
    EXPECT_EQ(Disp->FrameWidth(), MaxFrameWidth);
    EXPECT_EQ(Disp->ScaleLabelCount(), MaxSpacing + 1);
    // The normal frame again, so that the 2000 wide display has a gauge of 1988 pixels to draw on.
    Disp->SetFrameWidth(6);
    Disp->SetWidth(2000);
    // The widest gauge with the densest scale is drawn (ctest's timeout stands for a hang).
    EXPECT_FALSE(Disp->Gauge->Buffer().isNull());
}

TEST_F(AnalogDispTest, ResetShowsZero)
{
    Show(70);
    // Set apart from both 70 and 0, so the checks can tell a reset to zero from a return to the
    // initial value.
    Disp->SetInitValue(40);
    Disp->ResetValue();
    EXPECT_EQ(Disp->TakeValue().Value, 0.0);
    EXPECT_EQ(Disp->Gauge->NeedlePos(), 0.0);
}

TEST_F(AnalogDispTest, RowsInOrderAndTheModeShowsItsRows)
{
    QWidget area;
    // The editor needs its area, and the kind its rows, before GetListing can be asked for them.
    TPropertyEditor::Init(&area);
    TQVAnalogDisp::EEInit();
    TEEListing *l = Disp->GetListing();
    ASSERT_NE(l, nullptr);
    // The indexes used below count in this table: 8 is the mode, 18 the range, 20 and 21 the
    // paired rows, 23 the slider steps and 33 the description. Inserting a row shifts them.
    const char *captions[] = {"Analoganzeige/-schieber",
                              "",
                              "Name",
                              "Name Ausgang",
                              "Eingang",
                              "Signalausgang",
                              "Einheit",
                              "",
                              "Modus",
                              "Ausrichtung",
                              "",
                              "Numerischen Wert",
                              "Skalenbeschriftung",
                              "Nachkommastellen",
                              "",
                              "Position",
                              "Abmaße",
                              "",
                              "Skalenbereich",
                              "",
                              "Teilung",
                              "Skalenstärke",
                              "",
                              "Schritte Schieber",
                              "",
                              "Schriftart",
                              "Zeigerfarbe",
                              "Skalenfarbe",
                              "Hintergrundfarbe",
                              "Skalenhintergrund",
                              "Rahmenfarbe",
                              "Rahmenbreite",
                              "",
                              "",
                              ""};
    // An assertion that stops the test, because the fixed indexes below would run past the end of
    // a shorter list.
    ASSERT_EQ(l->Rows.size(), std::size(captions));
    for (std::size_t i = 0; i < l->Rows.size(); ++i)
        EXPECT_EQ(l->Rows[i]->Caption(), QString::fromUtf8(captions[i])) << i;
    auto *help = dynamic_cast<TEEEBeschreibung *>(l->Rows[33]);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->height(), 200);
    EXPECT_TRUE(help->Memo->toPlainText().startsWith(QStringLiteral("Zeigt Zahlenwert, der sich")));
    EXPECT_TRUE(help->Memo->toPlainText().endsWith(
        QStringLiteral("sein \nBsp: Eingang \"#5\" führt mit Befehl \"#5F12;\" zur Darstellung "
                       "des Wertes \"12\" auf der Skala.")));
    auto *doubles = dynamic_cast<TEEEIntDoppel *>(l->Rows[20]);
    ASSERT_NE(doubles, nullptr);
    EXPECT_EQ(doubles->Caption2Label->text(), QStringLiteral("Feinteilung"));
    auto *reals = dynamic_cast<TEEERealDoppel *>(l->Rows[21]);
    ASSERT_NE(reals, nullptr);
    EXPECT_EQ(reals->Caption2Label->text(), QStringLiteral("Fein"));

    auto *mode = dynamic_cast<TEEEAuswahlbox *>(l->Rows[8]);
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->Box->count(), 3);
    EXPECT_EQ(mode->Box->itemText(2), QStringLiteral("Ein- und Ausgang"));
    // The area is not shown, so only the explicit hidden state says anything about a row.
    auto rowShown = [&](std::size_t i) { return !l->Rows[i]->isHidden(); };
    // Adds up the heights of the rows not hidden and wants each to start at the sum so far: after
    // rows of 20 and 30 the next must stand at 50. A hidden row that still took up space would
    // break this.
    auto stackedWithoutGaps = [&] {
        int top = 0;
        for (TEEEintrag *r : l->Rows) {
            if (r->isHidden())
                continue;
            if (r->y() != top)
                return false;
            top += r->height();
        }
        return true;
    };
    TPropertyEditor::Show(l, Disp);
    EXPECT_TRUE(rowShown(2) && rowShown(4));
    EXPECT_FALSE(rowShown(3) || rowShown(5));
    // The steps row is greyed out without a slider but keeps its place, unlike the input and
    // output rows, which disappear.
    EXPECT_FALSE(l->Rows[23]->isEnabled());
    EXPECT_TRUE(stackedWithoutGaps());

    // Emitted by hand because Qt sends activated only for a choice made by the user, not when the
    // index is set from code.
    emit mode->Box->activated(1);
    EXPECT_EQ(Disp->Mode(), 1);
    EXPECT_FALSE(rowShown(2) || rowShown(4));
    EXPECT_TRUE(rowShown(3) && rowShown(5));
    EXPECT_TRUE(l->Rows[23]->isEnabled());
    EXPECT_TRUE(stackedWithoutGaps());

    // Another display changing its mode (pasted, read from a file) leaves the rows alone.
    auto *other = TQVAnalogDisp::CreateNew();
    other->SetMode(TAnalogDisp::ModeInOut);
    EXPECT_FALSE(rowShown(2) || rowShown(4));
    // Showing it reads its mode and shows its rows.
    TPropertyEditor::Show(l, Disp);
    TPropertyEditor::Show(l, other);
    EXPECT_TRUE(rowShown(2) && rowShown(3) && rowShown(4) && rowShown(5));
    EXPECT_TRUE(stackedWithoutGaps());

    // Typing in the rows goes through the setters.
    auto *range = dynamic_cast<TEEERealPaar *>(l->Rows[18]);
    ASSERT_NE(range, nullptr);
    // Typed with a point although the decimal separator is a comma; the row has to accept it as
    // 2.5.
    range->Edit2->setText(QStringLiteral("2.5"));
    range->ApplyValue(range->Edit2);
    // The listing writes to the display it was last shown for, so the change arrives at other and
    // not at Disp.
    EXPECT_EQ(other->MaxScale(), 2.5);
    doubles = dynamic_cast<TEEEIntDoppel *>(l->Rows[20]);
    doubles->Edit1->setText(QStringLiteral("10"));
    doubles->ApplyValue(doubles->Edit1);
    EXPECT_EQ(other->Spacing(), 10);
    // 10 divisions have 11 ends; a value written past the setter would leave the label count at 5.
    EXPECT_EQ(other->ScaleLabelCount(), 11);
}

} // namespace
