/*
 * Checks the arithmetic behind the drawing: mixing two colours, measuring text and resampling
 * bitmaps. Colours and pixels are compared exactly, while text sizes are mostly compared with each
 * other, because they depend on the installed fonts. For resampling, a small source picture is
 * built, the size of the destination sets the scale, and the pixels are read back.
 */
#include "uQVNumericDisp.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

// f is the share of c1: 1 gives c1, 0 gives c2, and values outside are held to that range.
struct BlendCase
{
    uint32_t c1, c2;
    double f;
    uint32_t expected;
};

TEST(BlendColorTest, MixesChannelsAndTruncates)
{
    // The 0.25 case by channel: 200 and 100 give 125 (0x7D), 100 and 150 give 137.5, cut to 137
    // (0x89), and equal values stay 0x32.
    const BlendCase cases[] = {
        {0x000000FF, 0x00000000, 0.5, 0x0000007F}, // 127.5 truncated
        {0x00FFFFFF, 0x00000000, 1.0, 0x00FFFFFF},  {0x00FFFFFF, 0x00000000, 0.0, 0x00000000},
        {0x00FFFFFF, 0x00000000, 2.0, 0x00FFFFFF},  // clamped
        {0x00FFFFFF, 0x00102030, -1.0, 0x00102030}, // clamped
        {0x00C86432, 0x00649632, 0.25, 0x007D8932}, // per channel: 0x32, 0x89, 0x7D
        {0x20000000, 0x00FFFFFF, 0.5, 0x007F7F7F},  // flag byte ignored
    };
    for (const BlendCase &c : cases) {
        SCOPED_TRACE(c.f);
        EXPECT_EQ(BlendColor(c.c1, c.c2, c.f), c.expected);
    }
}

TEST(TextMeasureTest, WidthAndHeightFollowTextAndFont)
{
    QFont small;
    small.setPointSize(9);
    QFont big = small;
    big.setPointSize(30);
    EXPECT_EQ(TextWidthOf(QString(), small), 0);
    EXPECT_GT(TextWidthOf(QStringLiteral("WW"), small), TextWidthOf(QStringLiteral("W"), small));
    EXPECT_GT(TextWidthOf(QStringLiteral("Temp="), big),
              TextWidthOf(QStringLiteral("Temp="), small));
    EXPECT_GT(TextHeightOf(small), 0);
    EXPECT_GT(TextHeightOf(big), TextHeightOf(small));
}

QImage Row(std::initializer_list<int> greys)
{
    QImage img(int(greys.size()), 1, QImage::Format_RGB32);
    int x = 0;
    for (int g : greys)
        img.setPixel(x++, 0, qRgb(g, g, g));
    return img;
}

// Reads red alone, which is enough because Row sets the three channels alike.
std::vector<int> Greys(const QImage &img)
{
    std::vector<int> out;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            out.push_back(qRed(img.pixel(x, y)));
    return out;
}

struct ResampleCase
{
    const char *name;
    QImage src;
    QSize dst;
    std::vector<int> expected;
};

TEST(ResampleBitmapTest, AreaAveraging)
{
    // In "three to two" each new pixel covers one and a half old ones: (0 + 90 / 2) / 1.5 = 30 and
    // (90 / 2 + 180) / 1.5 = 150.
    const ResampleCase cases[] = {
        {"halve", Row({0, 100, 200, 250}), {2, 1}, {50, 225}},
        {"three to two", Row({0, 90, 180}), {2, 1}, {30, 150}},
        {"to one", Row({10, 20, 30, 40, 50}), {1, 1}, {30}},
        {"double", Row({10, 200}), {4, 1}, {10, 10, 200, 200}},
        {"same", Row({1, 2, 3}), {3, 1}, {1, 2, 3}},
        {"rounds", Row({0, 1}), {1, 1}, {1}}, // 0.5 rounds up
    };
    for (const ResampleCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new QImage has undefined contents, so the resampling must write every pixel.
        QImage dst(c.dst, QImage::Format_RGB32);
        ResampleBitmap(c.src, dst);
        EXPECT_EQ(Greys(dst), c.expected);
    }
}

TEST(ResampleBitmapTest, ColumnsAndChannelsSeparately)
{
    QImage src(2, 2, QImage::Format_RGB32);
    src.setPixel(0, 0, qRgb(255, 0, 0));
    src.setPixel(1, 0, qRgb(0, 255, 0));
    src.setPixel(0, 1, qRgb(0, 0, 255));
    src.setPixel(1, 1, qRgb(255, 255, 255));
    QImage dst(1, 1, QImage::Format_RGB32);
    ResampleBitmap(src, dst);
    // Each channel is 255 in two of the four pixels: 510 / 4 = 127.5, rounded up to 128.
    EXPECT_EQ(dst.pixel(0, 0), qRgb(128, 128, 128));

    QImage tall(1, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        tall.setPixel(0, y, qRgb(y * 80, 0, 0));
    QImage half(1, 2, QImage::Format_RGB32);
    ResampleBitmap(tall, half);
    EXPECT_EQ(qRed(half.pixel(0, 0)), 40);
    EXPECT_EQ(qRed(half.pixel(0, 1)), 200);
}

TEST(ResampleBitmapTest, UniformPictureStaysUniformAtAnySize)
{
    QImage src(100, 100, QImage::Format_RGB32);
    src.fill(qRgb(0xDD, 0xDD, 0xDD));
    // 7, 33 and 96 do not divide 100, so pixels are covered in part; weights that did not add up
    // to one would shift the grey. 150 enlarges.
    for (int d : {1, 7, 33, 96, 150}) {
        QImage dst(d, d, QImage::Format_RGB32);
        ResampleBitmap(src, dst);
        for (int y = 0; y < d; ++y)
            for (int x = 0; x < d; ++x)
                ASSERT_EQ(dst.pixel(x, y), qRgb(0xDD, 0xDD, 0xDD)) << d << " " << x << "," << y;
    }
}

} // namespace
