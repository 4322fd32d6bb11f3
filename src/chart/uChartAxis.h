#pragma once
// Axis ranges and tick placement. An axis is divided into a given number of equal intervals; a
// tick may move by up to a tolerance in pixels when that gives it a rounder label.
#include <QString>
#include <vector>

struct TRange
{
    double Min = 0;
    double Max = 1;
    double Span() const { return Max - Min; }
    bool operator==(const TRange &) const = default;
};

// Smallest span a range may have around the value v, so that pixels stay apart.
double MinimumSpan(double v);
// A finite range with Min below Max by at least MinimumSpan; a broken one becomes fallback.
TRange SaneRange(TRange r, TRange fallback);

constexpr int MaxTickCount = 1000;

// Tick values of range r divided into count intervals (at most MaxTickCount) over the given number of pixels.
std::vector<double> AxisTicks(TRange r, int count, double pixels, double tolerancePx);

// A tick or crosshair number in the program's number format.
QString AxisNumber(double v);
