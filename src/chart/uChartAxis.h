#pragma once
// Axis ranges, tick placement and tick labels. At the range its owner set, an axis is divided
// into the owner's number of equal intervals; a range the user zoomed into (or the data chose)
// gets round steps of 1, 2 or 5 times a power of ten. Either way a label states the value at
// its grid line, with as many decimals as that value needs.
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

struct TAxisTicks
{
    std::vector<double> Values; // ascending, each the exact place of its grid line
    int Decimals = 0;           // the most decimals a label of these ticks needs
};

// r divided into count equal intervals (at most MaxTickCount).
TAxisTicks DividedTicks(TRange r, int count);
// The multiples within r of the step of 1, 2 or 5 times a power of ten that gives about count
// intervals over r.
TAxisTicks RoundTicks(TRange r, int count);

// A tick label: v with at most decimals decimals, trailing zeros left out, in the program's
// number format; very large magnitudes in the general format.
QString AxisLabel(double v, int decimals);
// A crosshair or measurement number in the program's general number format.
QString AxisNumber(double v);
