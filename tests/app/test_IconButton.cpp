/*
 * Feeds an icon button made-up pointer events and checks its tint, bevel, click count and picture,
 * partly by asking the button and partly by reading pixels from a grab. The fixture puts the
 * button into a shown host widget and counts its clicks. A table of event sequences covers the
 * pointer states, each row played on a fresh fixture. Two single tests then cover a button with
 * its own colour and a picture with a transparent key colour.
 */
#include "IconButton.h"
#include "ControlEvents.h"
#include "uQVColor.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace ctlevents;

namespace {

class IconButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host = std::make_unique<QWidget>();
        host->resize(200, 100);
        button = new TIconButton(host.get());
        host->show();
        QObject::connect(button, &TIconButton::Clicked, [this] { ++clicks; });
    }

    // Owns the button too: Qt deletes it as a child of the host, so the plain pointer below needs
    // no delete.
    std::unique_ptr<QWidget> host;
    TIconButton *button = nullptr;
    int clicks = 0;
};

enum class Ev { Enter, Leave, Press, ReleaseIn, ReleaseOut };

// One row is a sequence of events and the state expected after the last of them; the name becomes
// part of the test's name, so it must be unique and made of letters and digits.
struct TintCase
{
    std::string name;
    std::vector<Ev> events;
    uint32_t colour;
    bool lowered;
    int clicks;
};

class IconButtonTintTest : public IconButtonTest, public ::testing::WithParamInterface<TintCase>
{
};

// The colours hold blue in the high byte and red in the low one, so Hover is red D2, green ED,
// blue FB.
constexpr uint32_t Base = TIconButton::DefaultColour;
constexpr uint32_t Hover = 0x00FBEDD2;
constexpr uint32_t Down = 0x00FAE5C2;

TEST_P(IconButtonTintTest, TintAndBevelFollowPointerAndButton)
{
    const TintCase &c = GetParam();
    for (Ev e : c.events) {
        switch (e) {
        case Ev::Enter:
            Enter(button);
            break;
        case Ev::Leave:
            Leave(button);
            break;
        case Ev::Press:
            Press(button, QPoint(5, 5));
            break;
        case Ev::ReleaseIn:
            Release(button, QPoint(6, 6));
            break;
        case Ev::ReleaseOut:
            // x = 60 lies beyond the button's last column, 28, though still inside the host.
            Release(button, QPoint(60, 6));
            break;
        }
    }
    EXPECT_EQ(button->CurrentColor(), c.colour);
    EXPECT_EQ(button->Lowered(), c.lowered);
    EXPECT_EQ(clicks, c.clicks);
    const QImage img = button->grab().toImage();
    EXPECT_EQ(PixelAt(img, 14, 14), c.colour);
    // Lowered: dark top-left edge, light bottom-right edge; otherwise no bevel at all.
    EXPECT_EQ(PixelAt(img, 0, 10), c.lowered ? 0x808080u : c.colour);
    EXPECT_EQ(PixelAt(img, 10, 0), c.lowered ? 0x808080u : c.colour);
    EXPECT_EQ(PixelAt(img, 28, 10), c.lowered ? 0xFFFFFFu : c.colour);
    EXPECT_EQ(PixelAt(img, 10, 28), c.lowered ? 0xFFFFFFu : c.colour);
}

// Tint and click are independent: a release outside gives no click but keeps Hover, because the
// pointer's leaving is reported by a separate Leave event.
INSTANTIATE_TEST_SUITE_P(
    Cases, IconButtonTintTest,
    ::testing::Values(
        TintCase{"Untouched", {}, Base, false, 0}, TintCase{"Hover", {Ev::Enter}, Hover, false, 0},
        TintCase{"HoverLeave", {Ev::Enter, Ev::Leave}, Base, false, 0},
        TintCase{"Pressed", {Ev::Enter, Ev::Press}, Down, true, 0},
        TintCase{"Released", {Ev::Enter, Ev::Press, Ev::ReleaseIn}, Hover, false, 1},
        TintCase{
            "ReleasedAndLeft", {Ev::Enter, Ev::Press, Ev::ReleaseIn, Ev::Leave}, Base, false, 1},
        TintCase{"ReleasedOutside", {Ev::Enter, Ev::Press, Ev::ReleaseOut}, Hover, false, 0},
        // A leave while pressed must not leave a tint behind.
        TintCase{"LeaveWhilePressed",
                 {Ev::Enter, Ev::Press, Ev::Leave, Ev::ReleaseOut},
                 Base,
                 false,
                 0}),
    [](const auto &info) { return info.param.name; });

TEST_F(IconButtonTest, OwnColourReturnsAfterTheTint)
{
    button->SetColor(0x00123456);
    Enter(button);
    EXPECT_EQ(button->CurrentColor(), Hover);
    Leave(button);
    EXPECT_EQ(button->CurrentColor(), 0x00123456u);
    EXPECT_EQ(GrabPixel(button, 14, 14), 0x00123456u);
}

QImage Halves(int w, int h, uint32_t left, uint32_t right)
{
    // For an odd width the right half gets the extra column, as w / 2 rounds down.
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixelColor(x, y, ToQColor(x < w / 2 ? left : right));
    return img;
}

TEST_F(IconButtonTest, PictureIsStretchedInsideAOnePixelMarginWithAlphaTransparent)
{
    const uint32_t blue = 0xFF0000;
    const uint32_t key = 0x00FF00;
    button->SetAlpha(key);
    button->SetPicture(Halves(10, 10, blue, key));
    QImage img = button->grab().toImage();
    EXPECT_EQ(PixelAt(img, 1, 1), blue);
    EXPECT_EQ(PixelAt(img, 1, 27), blue);
    // The picture fills columns 1 to 27, so its halves meet near 14; probing at 12 and 16 stays
    // clear of that blurred edge.
    EXPECT_EQ(PixelAt(img, 12, 14), blue);
    EXPECT_EQ(PixelAt(img, 16, 14), Base); // the keyed half shows the panel
    EXPECT_EQ(PixelAt(img, 0, 14), Base);  // the margin

    // The tint changes under the picture: keyed pixels take the hover colour, the blue ones stay
    // as they are.
    Enter(button);
    img = button->grab().toImage();
    EXPECT_EQ(PixelAt(img, 20, 14), Hover);
    EXPECT_EQ(PixelAt(img, 5, 14), blue);

    button->resize(41, 41); // rebuilt for the new size: 39 pixels, split at 19/20
    img = button->grab().toImage();
    EXPECT_EQ(PixelAt(img, 19, 20), blue);
    EXPECT_EQ(PixelAt(img, 22, 20), Hover);
    EXPECT_EQ(PixelAt(img, 1, 39), blue);
    EXPECT_EQ(PixelAt(img, 40, 20), Hover);
}

} // namespace
