// Holds the drawing of the measurement view's panes while many items change
// at once: the chart's marker grid and both diagrams draw once, when the
// holder lets go (also when something thrown leaves the command).
#pragma once

#include <array>

#include "pages/cie/cie_diagram.h"
#include "pages/view/view_spectrum.h"

class THeldPanes {
public:
    // The spectrum pane may be null (the diagrams alone are held).
    THeldPanes(TViewSpectrum* spectrum, TOmlexCIE* a, TOmlexCIE* b)
        : spectrum_(spectrum), cies_{a, b} {
        if (spectrum_) spectrum_->BeginUpdate();
        for (TOmlexCIE* c : cies_)
            if (c) c->BeginUpdate();
    }
    ~THeldPanes() { Release(); }
    THeldPanes(const THeldPanes&) = delete;
    THeldPanes& operator=(const THeldPanes&) = delete;
    void Release() {
        if (spectrum_) spectrum_->EndUpdate();
        spectrum_ = nullptr;
        for (TOmlexCIE*& c : cies_) {
            if (c) c->EndUpdate();
            c = nullptr;
        }
    }

private:
    TViewSpectrum* spectrum_;
    std::array<TOmlexCIE*, 2> cies_;
};
