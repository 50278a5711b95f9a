// What the quick view of the measurement view decides without widgets: which
// of its four panels is shown, and which chart panels draw the current
// measurement now (a hidden one draws when it is selected, so that a
// continuous capture redraws only the panel in view).
#pragma once

#include <array>

enum class TQuickPanel { Basic, Cri, Gai, CriPie };

// The chart panels in drawing order: CRI bars, GAI chart, CRI radar.
using TQuickCharts = std::array<bool, 3>;

class TQuickViewRules {
public:
    // 1 CRI, 2 GAI/CRI, 4 CRI PIE, any other BASIC.
    static TQuickPanel PanelOfKind(int kind);
    void Select(int kind) { shown_ = PanelOfKind(kind); }
    TQuickPanel Shown() const { return shown_; }
    // A new current item: every chart panel is out of date.
    void ItemShown() { stale_.fill(true); }
    // The panels reset: nothing to draw.
    void Reset() { stale_.fill(false); }
    // The chart panels that draw now, and are up to date after: those out
    // of date that are shown, or with `all` every one out of date.
    TQuickCharts TakeCharts(bool all);

private:
    TQuickPanel shown_ = TQuickPanel::Basic;
    TQuickCharts stale_{};
};
