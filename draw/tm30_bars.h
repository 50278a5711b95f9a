// What the TM-30 page and its report show of a measurement as bars and
// labels: the 99 sample bars, the Rf,hj and chroma-shift bars per hue bin,
// and the (Rf, Rg) label.
#pragma once

#include <QString>
#include <vector>

#include "draw/bar.h"

struct TMeasureResult;

// "(Rf, Rg)" with both rounded to whole numbers.
QString RfRgLabel(float rf, float rg);
// One decimal ("0.0", "0,0" with a decimal comma); a value that rounds to
// zero shows without a sign.
QString OneDecimal(double v, char decimalSeparator);
// The 99 sample bars at x 0..98, labelled "CES1".."CES99".
std::vector<TBar> SampleBars(const TMeasureResult& result);
// The 16 Rf,hj bars at x 1..16 labelled "0.0" (OneDecimal).
std::vector<TBar> RfHueBars(const TMeasureResult& result, char decimalSeparator);
// The 16 chroma-shift bars at x 1..16, in percent, labelled "0.0%".
std::vector<TBar> ChromaShiftBars(const TMeasureResult& result, char decimalSeparator);
