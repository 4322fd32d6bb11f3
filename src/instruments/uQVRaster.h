#pragma once
// Axis-parallel drawing on an RGB32 image with the model's colours ($00BBGGRR), pixel for
// pixel: the gauges draw their cached pictures with it. A line runs from its first point up to,
// but not including, its second (either direction); a rectangle from (x1, y1) covers x1 .. x2 - 1
// and y1 .. y2 - 1. Everything is clipped to the image.
#include <QImage>
#include <cstdint>

class TRaster
{
public:
    // img must be Format_RGB32; the raster draws into it.
    explicit TRaster(QImage &img);

    int Width() const { return m_w; }
    int Height() const { return m_h; }

    void Fill(uint32_t c);
    void Rect(int x1, int y1, int x2, int y2, uint32_t c);
    void HLine(int x1, int x2, int y, uint32_t c);
    void VLine(int x, int y1, int y2, uint32_t c);
    void SetPixel(int x, int y, uint32_t c);
    // The colour at x, y, or outside when the point lies off the image.
    uint32_t Pixel(int x, int y, uint32_t outside) const;

private:
    QImage &m_img;
    int m_w;
    int m_h;
};

// An RGB32 image of the size, reusing img's memory when it already has it.
void SizeImage(QImage &img, int w, int h);
