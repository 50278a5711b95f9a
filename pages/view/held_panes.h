// Holds the drawing of the measurement view's panes while many items change
// at once: the chart's marker grid and both diagrams draw once, when the
// holder lets go (also when something thrown leaves the command).
#pragma once

#include <array>

#include "pages/cie/cie_diagram.h"
#include "pages/view/data_list.h"
#include "pages/view/view_spectrum.h"

class THeldPanes {
public:
    // The spectrum pane may be null (the diagrams alone are held); with the
    // data list, its grid moves to the rows added once.
    THeldPanes(TViewSpectrum* spectrum, TOmlexCIE* a, TOmlexCIE* b, TfrmSpData* list = nullptr)
        : spectrum_(spectrum), cies_{a, b}, list_(list) {
        if (list_) list_->BeginUpdate();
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
        if (list_) list_->EndUpdate();
        list_ = nullptr;
    }

private:
    TViewSpectrum* spectrum_;
    std::array<TOmlexCIE*, 2> cies_;
    TfrmSpData* list_;
};
