// What the CIE frame decides, without widgets: which of the two diagrams is
// shown (the zoom buttons act on that one only). A diagram's image sits in
// its panel where FitSquareImage (pages/shared/square_image.h) puts it.
#pragma once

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
