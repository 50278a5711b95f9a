// Value-axis ticks that stay evenly spaced and readable: the interval grows
// by whole multiples of the one asked for until neighbouring labels have
// room, and the labels carry the decimals that interval needs.
#pragma once

#include <QString>

struct TAxisTicks {
    double Interval = 0;  // between neighbouring ticks, a whole multiple of the asked one
    int Decimals = 0;     // decimals each label carries
};

// Decimals that show the multiples of `step`: as many as show it exactly,
// at most two significant digits of it: 0.1 -> 1, 0.05 -> 2, 4.1 -> 1,
// 20.5 -> 1, 2 -> 0, 0.0542409 -> 3.
int DecimalsForStep(double step);

// Ticks for an axis from 0 to `max`: `interval` as asked, times 1, 2, 5, 10,
// 20, ... until neighbouring ticks lie at least `labelPixels` apart on an
// axis `axisPixels` long. An unknown length (0 or less) keeps the interval.
TAxisTicks AxisTicksFor(double interval, double max, double axisPixels, double labelPixels);

// The printf pattern of a value axis showing labels with `decimals` decimals.
QString AxisLabelFormat(int decimals);

// The round step (1, 2 or 5 times a power of ten) nearest above `rough`.
double RoundStep(double rough);
