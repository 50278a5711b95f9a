// Where a page draws a square image in its panel: the CIE diagrams and the
// TM-30 colour vector graphic take the same place.
#pragma once

#include <QRect>
#include <algorithm>

// The largest even square at least 19 pixels inside the smaller side of a
// panel of width x height, centred; a side below 1 leaves an empty square
// (side 0) at the panel's centre.
inline QRect FitSquareImage(int width, int height) {
    int side = (std::min(width, height) - 19) & ~1;
    if (side < 1) side = 0;
    return QRect((width - side) / 2, (height - side) / 2, side, side);
}
