#pragma once
// Arithmetic of a linear scale between a minimum and a maximum, shared by the gauges. Every
// routine gives a usable number for whatever a user can type or a project file can hold:
// equal bounds, bounds whose distance overflows, NaN and infinite values.
#include <QString>

// x rounded to the nearest integer, halves to even; NaN gives 0, the ends of int cap the rest.
int Nearest(double x);

// Where v lies between min (0) and max (1); not clamped. With equal bounds a value above them
// lies at 1 and every other value at 0.
double ScaleFraction(double v, double min, double max);
// The value at fraction f between min and max; finite for finite bounds and f in 0..1.
double ScaleValue(double f, double min, double max);

// f brought into 0..1; NaN gives 0.
double ClampFraction(double f);
// f clamped, then moved to the nearest of steps equal steps. steps below 1 leave f where it is.
double SnapFraction(double f, int steps);

// v as the general number text with at most decimals decimals (cut, not rounded).
QString ScaleNumberText(double v, int decimals);
