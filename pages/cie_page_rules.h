// What the CIE frame decides, without widgets: which of the two diagrams is
// shown (the zoom buttons act on that one only) and where a diagram's image
// sits in its panel.
#pragma once

#include <QRect>

// A diagram image in its panel: the largest even square at least 19 pixels
// inside the smaller side, centred; a side below 1 leaves an empty image
// (Side 0).
struct TCieImagePlace {
    QRect Geometry;
    int Side = 0;
};
TCieImagePlace CieImagePlace(int width, int height);

class TCiePageRules {
public:
    // The radio buttons: kCieKind1931 or kCieKind1976 (draw/cie_diagram.h).
    void Show(int kind) { shown_ = kind; }
    int Shown() const { return shown_; }
    // Whether the zoom buttons reach the diagram of `kind`.
    bool ZoomReaches(int kind) const { return kind == shown_; }

private:
    int shown_ = 0;  // CIE 1931 at first
};
