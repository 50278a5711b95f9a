// Chromaticity diagram backgrounds and the one mapping from chromaticity to
// pixels that the backgrounds, the diagrams and the reports share.
#pragma once

#include <QImage>
#include <QPointF>

// Maps chromaticity onto a picture of width W and height H: with m = min(W, H)
// the origin lies m * 32 / 512 in from the left edge and m * 20 / 512 up from
// the bottom edge, and 1.0 of both axes at the right and top edges.
class TCieMapping {
public:
    TCieMapping(double width, double height);
    double Left() const { return left_; }
    double Bottom() const { return bottom_; }
    // The pixel position before truncation.
    QPointF ToPixelF(double c1, double c2) const;
    // The pixel, truncated toward zero; false (and nothing written) when the
    // position is not finite or lies more than a million pixels out, so that
    // no integer overflows.
    bool ToPixel(double c1, double c2, int& px, int& py) const;
    // The chromaticity at a pixel position (the inverse of ToPixelF).
    QPointF ToChromaticity(double px, double py) const;

private:
    double width_, height_, left_, bottom_;
};

// Kind 0: CIE 1931 (x, y); kind 1: CIE 1976 (u', v').
constexpr int kCieKind1931 = 0;
constexpr int kCieKind1976 = 1;

// The background of a diagram: a square picture of the given side with the
// spectral locus of the CIE 1931 2 degree observer closed by the purple line,
// filled with the colour of each chromaticity, on 0x3B3B3B, drawn to
// TCieMapping. No grid, no labels. A null image for a side below 1.
QImage DrawCieBackground(int kind, int side);
// "images/cie1931.jpg" or "images/cie1976.jpg" (relative to the resources).
QString CieBackgroundFile(int kind);
