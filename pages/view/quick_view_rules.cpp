/*
 * Maps a panel kind to its panel, and hands out the out-of-date chart panels that draw now,
 * clearing each one it hands out.
 */
#include "pages/view/quick_view_rules.h"

namespace {
constexpr TQuickPanel kChartPanels[] = {TQuickPanel::Cri, TQuickPanel::Gai, TQuickPanel::CriPie};
}  // namespace

TQuickPanel TQuickViewRules::PanelOfKind(int kind) {
    switch (kind) {
        case 1:
            return TQuickPanel::Cri;
        case 2:
            return TQuickPanel::Gai;
        case 4:
            return TQuickPanel::CriPie;
        default:
            return TQuickPanel::Basic;
    }
}

TQuickCharts TQuickViewRules::TakeCharts(bool all) {
    TQuickCharts draw{};
    for (std::size_t i = 0; i < stale_.size(); ++i) {
        // kChartPanels[i] is the panel of flag i, so a hidden chart stays out of date until it is
        // shown or `all` is set.
        if (!stale_[i] || (!all && shown_ != kChartPanels[i])) continue;
        stale_[i] = false;
        draw[i] = true;
    }
    return draw;
}
