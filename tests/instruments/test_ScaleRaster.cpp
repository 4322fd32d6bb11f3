// The scale arithmetic and the pixel raster the gauges draw with.
#include "uQVConvert.h"
#include "uQVRaster.h"
#include "uQVScale.h"

#include <climits>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// A value halfway between two integers goes to the even one, so 70.5 gives 70 and 71.5 gives 72.
// Values beyond the range of int stop at its ends, and NaN gives 0; a plain cast would be
// undefined for both.
TEST(ScaleTest, NearestRoundsHalvesToEven)
{
    const std::pair<double, int> cases[] = {{70.5, 70},       {71.5, 72}, {-2.5, -2},
                                            {2.4, 2},         {2.6, 3},   {1e300, INT_MAX},
                                            {-1e300, INT_MIN}};
    for (auto [x, n] : cases)
        EXPECT_EQ(Nearest(x), n) << x;
    EXPECT_EQ(Nearest(std::nan("")), 0);
}

TEST(ScaleTest, FractionsOfOrdinaryAndDegenerateScales)
{
    EXPECT_DOUBLE_EQ(ScaleFraction(50, 0, 100), 0.5);
    // (25 - 100) / (0 - 100) = 0.75: the fraction counts from the first limit, also when it is the
    // larger.
    EXPECT_DOUBLE_EQ(ScaleFraction(25, 100, 0), 0.75); // a falling scale
    // A scale without extent would divide by zero. Values up to the limit count as 0, values above
    // it as 1.
    EXPECT_EQ(ScaleFraction(5, 5, 5), 0.0);
    EXPECT_EQ(ScaleFraction(4, 5, 5), 0.0);
    EXPECT_EQ(ScaleFraction(6, 5, 5), 1.0);
    // The extent of 3.4e308 does not fit into a double, so simply subtracting the limits would
    // give infinity.
    EXPECT_DOUBLE_EQ(ScaleFraction(0, -1.7e308, 1.7e308), 0.5);
    EXPECT_DOUBLE_EQ(ScaleValue(0.35, 0, 100), 35);
    EXPECT_EQ(ScaleValue(1, -1.7e308, 1.7e308), 1.7e308);
    EXPECT_EQ(ScaleValue(0, -1.7e308, 1.7e308), -1.7e308);
    EXPECT_EQ(ScaleValue(0.5, 5, 5), 5);
}

TEST(ScaleTest, ClampAndSnap)
{
    EXPECT_EQ(ClampFraction(std::nan("")), 0.0);
    EXPECT_EQ(ClampFraction(-0.1), 0.0);
    EXPECT_EQ(ClampFraction(1.5), 1.0);
    EXPECT_DOUBLE_EQ(SnapFraction(0.37, 20), 0.35);
    EXPECT_DOUBLE_EQ(SnapFraction(0.375, 4), 0.5);
    EXPECT_DOUBLE_EQ(SnapFraction(1.2, 20), 1.0);
    EXPECT_DOUBLE_EQ(SnapFraction(0.37, 0), 0.37); // no steps: no snapping
}

TEST(ScaleTest, NumberTextsAreCutNotRounded)
{
    SetDecimalSeparator(u',');
    EXPECT_EQ(ScaleNumberText(12.345, 2), QStringLiteral("12,34"));
    EXPECT_EQ(ScaleNumberText(25, 2), QStringLiteral("25"));
    EXPECT_EQ(ScaleNumberText(0.25, 0), QStringLiteral("0"));
    // The separator is global, hence the comma is put back at the end for later tests.
    SetDecimalSeparator(u'.');
    EXPECT_EQ(ScaleNumberText(0.25, 1), QStringLiteral("0.2"));
    SetDecimalSeparator(u',');
}

// Reads a pixel back with red in the lowest byte, the order in which the raster takes its colours.
uint32_t At(const QImage &img, int x, int y)
{
    const QRgb p = img.pixel(x, y);
    return uint32_t(qRed(p)) | (uint32_t(qGreen(p)) << 8) | (uint32_t(qBlue(p)) << 16);
}

TEST(RasterTest, LinesLeaveOutTheirEndPointInEitherDirection)
{
    QImage img;
    SizeImage(img, 10, 10);
    TRaster r(img);
    r.Fill(0);
    r.VLine(2, 1, 4, 0x0000FF); // 1, 2, 3
    r.VLine(5, 8, 5, 0x00FF00); // 8, 7, 6
    r.HLine(9, 6, 0, 0xFF0000); // 9, 8, 7
    EXPECT_EQ(At(img, 2, 0), 0u);
    EXPECT_EQ(At(img, 2, 1), 0x0000FFu);
    EXPECT_EQ(At(img, 2, 3), 0x0000FFu);
    EXPECT_EQ(At(img, 2, 4), 0u);
    EXPECT_EQ(At(img, 5, 5), 0u);
    EXPECT_EQ(At(img, 5, 6), 0x00FF00u);
    EXPECT_EQ(At(img, 5, 8), 0x00FF00u);
    EXPECT_EQ(At(img, 6, 0), 0u);
    EXPECT_EQ(At(img, 7, 0), 0xFF0000u);
    EXPECT_EQ(At(img, 9, 0), 0xFF0000u);
}

TEST(RasterTest, EverythingIsClippedAndOutsideReadsTheFallback)
{
    QImage img;
    SizeImage(img, 4, 3);
    TRaster r(img);
    r.Fill(0x123456);
    // Right and bottom edge are exclusive, so after clipping just row 0 is filled.
    r.Rect(-100, -100, 100, 1, 0x00AA00);
    r.SetPixel(-1, 0, 0xFFFFFF);
    r.SetPixel(4, 2, 0xFFFFFF);
    r.VLine(10, 0, 3, 0xFFFFFF);
    EXPECT_EQ(At(img, 0, 0), 0x00AA00u);
    EXPECT_EQ(At(img, 3, 0), 0x00AA00u);
    EXPECT_EQ(At(img, 3, 2), 0x123456u);
    EXPECT_EQ(r.Pixel(3, 2, 7), 0x123456u);
    EXPECT_EQ(r.Pixel(-1, 0, 7), 7u);
    EXPECT_EQ(r.Pixel(0, 3, 7), 7u);

    // An image of width 0 has no pixels: drawing must do nothing, and reading gives the fallback.
    QImage empty;
    SizeImage(empty, 0, 5);
    TRaster none(empty);
    none.Fill(1);
    none.Rect(0, 0, 5, 5, 1);
    EXPECT_EQ(none.Pixel(0, 0, 9), 9u);
}

} // namespace
