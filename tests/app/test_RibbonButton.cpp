/*
 * Drives a ribbon button with synthetic mouse events and property changes, then compares its
 * getters, its click count and a grabbed image with values worked out by hand. The fixture shows a
 * fresh 100 by 50 button in a wider host and counts its clicks. Blend has a test of its own
 * because the gradient and picture tests use it to compute the pixels they expect. Colours are
 * integers with red in the low byte, so 0x0000FF is red and 0xFF0000 is blue.
 */
#include "uRibbonButton.h"
#include "ControlEvents.h"
#include "uQVColor.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace ctlevents;

namespace {

TEST(ControlColour, BlendMixesPerChannelAndTruncates)
{
    struct Case
    {
        uint32_t c1, c2;
        double f;
        uint32_t want;
    };
    // The factor is the weight of the first colour: 238 * 0.9 + 226 * 0.1 = 236.8 gives 236, which
    // is 0xEC. Rounding to nearest would give 0xED and fail, as would 0x80 in the first row.
    const Case cases[] = {
        {0x0000FF, 0x000000, 0.5, 0x00007F}, // 127.5 truncated
        {0xEEEEEE, 0xE2E2E2, 0.9, 0xECECEC}, // 236.8
        {0x112233, 0x332211, 1.0, 0x112233},     {0x112233, 0x332211, 0.0, 0x332211},
        {0x112233, 0x332211, 7.0, 0x112233},     // clamped
        {0x112233, 0x332211, -2.0, 0x332211},    // clamped
        {0xFF0000FF, 0x00000000, 1.0, 0x0000FF}, // flag byte dropped
    };
    for (const Case &c : cases)
        EXPECT_EQ(Blend(c.c1, c.c2, c.f), c.want) << std::hex << c.c1 << " " << c.c2 << " " << c.f;
}

class RibbonButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The host is wider than the button, so x = 150 lies outside the button but still inside
        // the host. It is also the button's parent and frees it, which is why the fixture keeps
        // only a plain pointer.
        host = std::make_unique<QWidget>();
        host->resize(300, 200);
        button = new TRibbonButton(host.get());
        host->show();
        QObject::connect(button, &TRibbonButton::Clicked, [this] { ++clicks; });
    }

    std::unique_ptr<QWidget> host;
    TRibbonButton *button = nullptr;
    int clicks = 0;
};

TEST_F(RibbonButtonTest, Defaults)
{
    EXPECT_EQ(button->size(), QSize(100, 50));
    EXPECT_EQ(button->TextLeft(), 30);
    EXPECT_EQ(button->TextTop(), 30);
    EXPECT_EQ(button->PicLeft(), 1);
    EXPECT_EQ(button->PicTop(), 1);
    EXPECT_TRUE(button->AlignHorz());
    EXPECT_EQ(button->Alpha(), 0u);
    EXPECT_EQ(button->Colours(), TRibbonButton::NormalColours);
}

enum class Ev { Enter, Leave, Press, ReleaseIn, ReleaseOut };

struct StateCase
{
    std::string name;
    std::vector<Ev> events;
    TRibbonButton::ColourSet want;
    bool pressed;
    bool hovered;
    int clicks;
};

class RibbonButtonStateTest : public RibbonButtonTest,
                              public ::testing::WithParamInterface<StateCase>
{
};

TEST_P(RibbonButtonStateTest, ColoursFollowPointerAndButton)
{
    const StateCase &c = GetParam();
    // Events are replayed in order on one button and only the final state is checked. ReleaseOut
    // comes without a Leave, so the button must work out from the release position that the
    // pointer is no longer over it.
    for (Ev e : c.events) {
        switch (e) {
        case Ev::Enter:
            Enter(button, QPoint(10, 10));
            break;
        case Ev::Leave:
            Leave(button);
            break;
        case Ev::Press:
            Press(button, QPoint(10, 10));
            break;
        case Ev::ReleaseIn:
            Release(button, QPoint(20, 20));
            break;
        case Ev::ReleaseOut:
            Release(button, QPoint(150, 20));
            break;
        }
    }
    EXPECT_EQ(button->Colours(), c.want);
    EXPECT_EQ(button->Pressed(), c.pressed);
    EXPECT_EQ(button->Hovered(), c.hovered);
    EXPECT_EQ(clicks, c.clicks);
    // What is painted is the current set.
    const QImage face = button->grab().toImage();
    // Row 1 is the first row inside the frame and carries the top colour unmixed; column 0 belongs
    // to the frame.
    EXPECT_EQ(PixelAt(face, 50, 1), c.want.top);
    EXPECT_EQ(PixelAt(face, 0, 25), c.want.frame);
}

const TRibbonButton::ColourSet N = TRibbonButton::NormalColours;
const TRibbonButton::ColourSet H = TRibbonButton::HoverColours;
const TRibbonButton::ColourSet P = TRibbonButton::PressedColours;

// Only ReleaseOver expects a click: the press and the release must both fall on the button.
// ReenterWhilePressed shows that leaving does not end a press, since coming back restores the
// pressed colours. The names become part of the test names, so they must be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, RibbonButtonStateTest,
    ::testing::Values(
        StateCase{"Untouched", {}, N, false, false, 0},
        StateCase{"Enter", {Ev::Enter}, H, false, true, 0},
        StateCase{"EnterLeave", {Ev::Enter, Ev::Leave}, N, false, false, 0},
        StateCase{"Press", {Ev::Enter, Ev::Press}, P, true, true, 0},
        StateCase{"ReleaseOver", {Ev::Enter, Ev::Press, Ev::ReleaseIn}, H, false, true, 1},
        StateCase{"ReleaseOutside", {Ev::Enter, Ev::Press, Ev::ReleaseOut}, N, false, false, 0},
        StateCase{"LeaveThenReleaseOutside",
                  {Ev::Enter, Ev::Press, Ev::Leave, Ev::ReleaseOut},
                  N,
                  false,
                  false,
                  0},
        StateCase{
            "ReenterWhilePressed", {Ev::Enter, Ev::Press, Ev::Leave, Ev::Enter}, P, true, true, 0},
        StateCase{"ReleaseOutsideThenLeave",
                  {Ev::Enter, Ev::Press, Ev::ReleaseOut, Ev::Leave},
                  N,
                  false,
                  false,
                  0}),
    [](const auto &info) { return info.param.name; });

// Rows of the face, derived by hand from the gradient rule for a 50-pixel face: the tenths
// step at rows 13, 17, 22, 26, 31, 35, 40, 44.
TEST_F(RibbonButtonTest, GradientStepsFromTopToBottomColour)
{
    Enter(button, QPoint(5, 5)); // the pointer-over set has distinct top and bottom colours
    const uint32_t t = H.top;
    const uint32_t b = H.bottom;
    const QImage face = button->grab().toImage();
    struct Row
    {
        int y;
        double f;
    };
    // Pairs such as 12 and 13, 16 and 17 or 43 and 44 sit on both sides of a step, so a gradient
    // shifted by one row fails. Columns 1 and 98 are the outermost ones inside the frame.
    const Row rows[] = {{1, 1.0},  {2, 0.9},  {3, 0.9},  {4, 0.8},  {12, 0.8}, {13, 0.7},
                        {16, 0.7}, {17, 0.6}, {22, 0.5}, {43, 0.1}, {44, 0.0}, {48, 0.0}};
    for (const Row &r : rows) {
        EXPECT_EQ(PixelAt(face, 1, r.y), Blend(t, b, r.f)) << "row " << r.y;
        EXPECT_EQ(PixelAt(face, 98, r.y), Blend(t, b, r.f)) << "row " << r.y;
    }
    for (QPoint p : {QPoint(0, 0), QPoint(99, 0), QPoint(0, 49), QPoint(99, 49), QPoint(50, 0),
                     QPoint(50, 49), QPoint(0, 30), QPoint(99, 30)})
        EXPECT_EQ(PixelAt(face, p.x(), p.y()), H.frame) << p.x() << "," << p.y();
}

QImage TwoColourPicture(int w, int h, uint32_t left, uint32_t right)
{
    // The format has no alpha channel, so transparency can come only from the button's alpha
    // colour. An odd width gives the extra column to the right half.
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixelColor(x, y, ToQColor(x < w / 2 ? left : right));
    return img;
}

TEST_F(RibbonButtonTest, PicturePixelsOfTheAlphaColourLetTheFaceShowThrough)
{
    const uint32_t red = 0x0000FF;
    const uint32_t green = 0x00FF00;
    button->SetPicture(TwoColourPicture(20, 20, red, green));
    button->SetPicLeft(5);
    button->SetPicTop(10);
    button->SetAlpha(green);
    // The picture covers x 5 to 24 and y 10 to 29, with red up to x = 14 and green from x = 15.
    // The probes stay in rows 10 to 12, where the face behind has one single colour.
    const uint32_t face = Blend(N.top, N.bottom, 0.8); // rows 4 to 12 of a 50-pixel face
    QImage img = button->grab().toImage();
    EXPECT_EQ(PixelAt(img, 5, 10), red);
    EXPECT_EQ(PixelAt(img, 14, 12), red);
    EXPECT_EQ(PixelAt(img, 15, 12), face);
    EXPECT_EQ(PixelAt(img, 24, 12), face);
    EXPECT_EQ(PixelAt(img, 4, 12), face); // left of the picture

    // Changing the alpha colour must work on the picture already set: green, hidden a moment ago,
    // has to come back.
    button->SetAlpha(red);
    img = button->grab().toImage();
    EXPECT_EQ(PixelAt(img, 5, 12), face);
    EXPECT_EQ(PixelAt(img, 15, 12), green);
}

// Both loops include the last row and column because QRect's bottom and right are inclusive. The
// rectangle must lie inside the image, and an empty one gives false. Pure blue has a grey value of
// 39 and counts as dark too, so areas checked for caption pixels must leave out the blue picture.
bool HasDarkPixel(const QImage &img, const QRect &r)
{
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(img.pixel(x, y)) < 128)
                return true;
    return false;
}

TEST_F(RibbonButtonTest, VerticalLayoutCentresPictureAboveCaption)
{
    const uint32_t blue = 0xFF0000;
    // With an odd width the centring has to round: (81 - 24) / 2 = 28, so the picture covers x 28
    // to 51 and y 7 to 30. The probes below test its corners and the pixels just beyond them.
    button->resize(81, 64);
    button->SetPicture(TwoColourPicture(24, 24, blue, blue));
    button->SetAlignHorz(false);
    button->SetPicTop(7);
    button->SetTextTop(35);
    button->SetCaption("Diagramme");

    EXPECT_EQ(button->PicturePos(), QPoint((81 - 24) / 2, 7));
    const QRect cap = button->CaptionRect();
    EXPECT_EQ(cap.top(), 35);
    // The right margin is 81 - right - 1 because right is inclusive; one pixel of difference is
    // allowed for an odd remainder.
    EXPECT_LE(std::abs(cap.left() - (81 - cap.right() - 1)), 1); // centred
    const QImage img = button->grab().toImage();
    EXPECT_EQ(PixelAt(img, 28, 7), blue);
    EXPECT_EQ(PixelAt(img, 51, 30), blue);
    EXPECT_NE(PixelAt(img, 27, 7), blue);
    EXPECT_NE(PixelAt(img, 52, 7), blue);
    EXPECT_NE(PixelAt(img, 40, 6), blue);
    EXPECT_NE(PixelAt(img, 40, 31), blue);
    EXPECT_TRUE(HasDarkPixel(img, cap.intersected(img.rect())));
    // Nothing of the caption above its top, beside or under the picture.
    EXPECT_FALSE(HasDarkPixel(img, QRect(1, 1, 26, 34)));
    EXPECT_FALSE(HasDarkPixel(img, QRect(53, 1, 27, 34)));
    // Rows 31 to 34 are the gap between the picture's last row and the caption's top at 35.
    EXPECT_FALSE(HasDarkPixel(img, QRect(28, 31, 24, 4)));
}

TEST_F(RibbonButtonTest, HorizontalLayoutPutsCaptionBesideThePicture)
{
    button->SetCaption("Verbinden");
    const QRect cap = button->CaptionRect();
    EXPECT_EQ(cap.left(), 30);
    // Beside the picture the caption is centred on the 50-pixel height; the default TextTop of 30
    // plays no part.
    EXPECT_EQ(cap.top(), (50 - cap.height()) / 2);
    const QImage img = button->grab().toImage();
    EXPECT_TRUE(HasDarkPixel(img, cap));
    EXPECT_FALSE(HasDarkPixel(img, QRect(1, 1, 28, 47)));
}

TEST_F(RibbonButtonTest, ReportsMouseEventsWithPositions)
{
    std::vector<std::string> log;
    QObject::connect(button, &TRibbonButton::MouseDown, [&](Qt::MouseButton b, const QPoint &p) {
        log.push_back("down " + std::to_string(int(b)) + " " + std::to_string(p.x()));
    });
    QObject::connect(button, &TRibbonButton::MouseUp, [&](Qt::MouseButton b, const QPoint &p) {
        log.push_back("up " + std::to_string(int(b)) + " " + std::to_string(p.x()));
    });
    QObject::connect(button, &TRibbonButton::MouseMove,
                     [&](const QPoint &p) { log.push_back("move " + std::to_string(p.x())); });
    Press(button, QPoint(7, 7), Qt::RightButton);
    MoveHeld(button, QPoint(9, 7), Qt::RightButton);
    Release(button, QPoint(11, 7), Qt::RightButton);
    // Qt::RightButton has the value 2. Comparing the whole log also checks the order and that no
    // event is reported twice.
    EXPECT_EQ(log, (std::vector<std::string>{"down 2 7", "move 9", "up 2 11"}));
    EXPECT_EQ(clicks, 0); // only the left button clicks
}

} // namespace
