#pragma once
// Draws a chart with QPainter: surround, plot area, grid, tick labels and the curves. Curves go
// through a min/max reduction per pixel column, so the cost follows the width in pixels, not
// the number of points.
#include "uChartAxis.h"

#include <QFont>
#include <QLineF>
#include <QRect>
#include <QString>
#include <cstdint>
#include <vector>

class QPainter;
class TChartData;

struct TChartCurveStyle
{
    uint32_t Color = 0x001C46F0; // $00BBGGRR
    bool Visible = true;
    QString Name;
};

struct TChartStyle
{
    uint32_t SurroundColor = 0x00F0F0F0;
    uint32_t PlotColor = 0x00FFFFFF;
    uint32_t GridColor = 0x00808080;
    int TickCountX = 5;
    int TickCountY = 5;
    int MarkDistance = 4;  // pixels between two point marks at least
    int MarkSize = 2;
    bool Legend = false; // a box naming the shown curves in their colours
    QFont LabelFont;
    std::vector<TChartCurveStyle> Curves;

    TChartStyle();
};

struct TChartLayout
{
    QRect Plot;
    TAxisTicks TicksX;
    TAxisTicks TicksY;
};

// Plot area and ticks for a chart of the given size showing x by y. An axis showing its set
// range is divided by the style's count; a round axis (zoomed, or scaled to the data) gets
// round steps.
TChartLayout LayoutChart(QSize size, const TChartStyle &style, TRange x, TRange y,
                         bool roundX = false, bool roundY = false);

// Buffers reused from one drawing to the next.
struct TChartScratch
{
    std::vector<int64_t> Bounds;
    std::vector<QLineF> Lines;
    std::vector<QRectF> Marks;
};

// ends, when given, holds per curve how many of its points are drawn (a paused view).
void PaintChart(QPainter &p, QSize size, const TChartLayout &layout, const TChartStyle &style,
                const TChartData &data, TRange x, TRange y, TChartScratch &scratch,
                const std::vector<int64_t> *ends = nullptr);

// The legend box in the top left corner of the plot: a line in its colour and the name of
// each shown curve.
void PaintLegend(QPainter &p, const QRect &plot, const TChartStyle &style);

// Pixel position of time t and value v in a layout showing x by y.
double TimeToPixel(const QRect &plot, TRange x, double t);
double ValueToPixel(const QRect &plot, TRange y, double v);
double PixelToTime(const QRect &plot, TRange x, double px);
double PixelToValue(const QRect &plot, TRange y, double py);
