// The colour tables of TM-30: one colour per hue bin (the bars of bin j on
// the TM-30 page and in the reports) and one per colour evaluation sample.
#pragma once

#include <QColor>
#include <array>

inline constexpr int kHueBinCount = 16;
inline constexpr int kSampleCount = 99;

// Colour of hue bin j = 1..16; black outside.
QColor HueBinColor(int bin);
// Colour of colour evaluation sample i = 1..99, each component above 255
// shown as 255; black outside.
QColor SampleColor(int sample);
// The stored triple of sample i = 1..99 as the table holds it ({0, 0, 0}
// outside).
std::array<int, 3> SampleColorTriple(int sample);
