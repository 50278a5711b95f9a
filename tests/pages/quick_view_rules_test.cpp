/*
 * Checks the quick view's panel rules without widgets: which panel each kind number picks, with
 * unknown kinds such as 3 and -1 falling back to Basic, and which of the three chart flags
 * TakeCharts reports as due to draw.
 */
#include "pages/view/quick_view_rules.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(QuickViewRulesTest, PanelsByKind) {
    const std::pair<int, TQuickPanel> cases[] = {
        {0, TQuickPanel::Basic}, {1, TQuickPanel::Cri},    {2, TQuickPanel::Gai},
        {3, TQuickPanel::Basic}, {4, TQuickPanel::CriPie}, {-1, TQuickPanel::Basic},
    };
    for (const auto& [kind, panel] : cases) EXPECT_EQ(TQuickViewRules::PanelOfKind(kind), panel);
}

// Traced here, the three flags answer to kinds 1, 2 and 4 in that order. A flag is set once and
// cleared by the TakeCharts that reports it, so a second call reports nothing.
TEST(QuickViewRulesTest, OnlyTheShownChartDrawsANewItemTheOthersWhenSelected) {
    TQuickViewRules rules;
    EXPECT_EQ(rules.Shown(), TQuickPanel::Basic);
    EXPECT_EQ(rules.TakeCharts(false), (TQuickCharts{false, false, false}));
    rules.ItemShown();
    // The Basic panel has no chart, so a shown item sets no flag while it is in view.
    EXPECT_EQ(rules.TakeCharts(false), (TQuickCharts{false, false, false}));
    rules.Select(2);
    EXPECT_EQ(rules.TakeCharts(false), (TQuickCharts{false, true, false}));
    EXPECT_EQ(rules.TakeCharts(false), (TQuickCharts{false, false, false}));  // up to date
    rules.Select(1);
    EXPECT_EQ(rules.TakeCharts(false), (TQuickCharts{true, false, false}));
    // Before the item goes, every chart still out of date draws it.
    EXPECT_EQ(rules.TakeCharts(true), (TQuickCharts{false, false, true}));
    // After Reset, even a true argument reports no chart, so Reset leaves no chart out of date.
    rules.ItemShown();
    rules.Reset();
    rules.Select(4);
    EXPECT_EQ(rules.TakeCharts(true), (TQuickCharts{false, false, false}));
}

}  // namespace
