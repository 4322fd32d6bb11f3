#pragma once
// Upper bounds of the numbers that a project file or a property row can set on an instrument.
// A file may say anything (2000000000 decimals, a frame wider than any screen); every setter
// bound to a row and a key brings such a number into these bounds, so that nothing hangs,
// overflows the layout arithmetic or allocates gigabytes. Every instrument kind uses the same
// names: positions and sizes through the base accessors, the rest through ClampTo.
#include <algorithm>

// Positions and sizes in pixels; larger values are ignored (the old value stays).
constexpr int MaxGeometry = 9000;
// A frame line is at most half the largest size: wider would only cover the instrument.
constexpr int MaxFrameWidth = MaxGeometry / 2;
// Digits after the decimal separator: a double shows at most 15 significant digits, and the
// general format switches to the exponent form below 1E-5, so more would only be zeros.
constexpr int MaxDecimals = 20;
// Looks of the LED (lit colours) and the picture display (pictures).
constexpr int MaxLooks = 10;
// Font sizes in points (a 1000-point glyph is already taller than the largest instrument).
constexpr int MaxFontSize = 1000;

// Tick intervals of a chart axis: a hundred already puts a grid line every 19 pixels across a
// full-HD screen.
constexpr int MaxTickIntervals = 100;
// Scale ends of a chart axis; beyond this a value is held to it (pixels, tick labels and the
// smallest span all stay finite).
constexpr double MaxScaleMagnitude = 1e15;

// v brought into lo..hi.
constexpr int ClampTo(int v, int lo, int hi) { return std::clamp(v, lo, hi); }

// Scales and bars. A count beyond these draws nothing new (ticks and segments would be finer
// than a pixel); widths beyond them would cover the whole gauge.
// Main divisions of a scale; one label per main tick, so this also bounds the label count.
constexpr int MaxSpacing = 1000;
// Fine divisions per main division.
constexpr int MaxSubSpacing = 1000;
// Steps of a slider.
constexpr int MaxSlideSteps = 1000000;
// Segments of a bar.
constexpr int MaxStepQty = 1000;
// Tick pen widths in pixels.
constexpr double MaxThickness = 100;
