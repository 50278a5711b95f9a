#include "pages/view/data_list_rules.h"

#include <gtest/gtest.h>

namespace {

TEST(SpDataRulesTest, FontSizesStepWithinEightToFourteen) {
    EXPECT_EQ(TSpDataRules::FontUp(9), 10);
    EXPECT_EQ(TSpDataRules::FontUp(13), 14);
    EXPECT_FALSE(TSpDataRules::FontUp(14).has_value());
    EXPECT_EQ(TSpDataRules::FontDown(9), 8);
    EXPECT_FALSE(TSpDataRules::FontDown(8).has_value());
    // A size outside the range comes back into it one step at a time.
    EXPECT_EQ(TSpDataRules::FontUp(3), 4);
    EXPECT_EQ(TSpDataRules::FontDown(20), 19);
}

TEST(SpDataRulesTest, TitleClicksSortAscendingAndDescendingInTurn) {
    TSpDataRules rules;
    EXPECT_FALSE(rules.TitleClicked(0, 5, false).Sorts);  // not open
    EXPECT_FALSE(rules.TitleClicked(5, 5, true).Sorts);
    EXPECT_FALSE(rules.TitleClicked(-1, 5, true).Sorts);
    TSpDataSort sort = rules.TitleClicked(2, 5, true);
    EXPECT_TRUE(sort.Sorts);
    EXPECT_FALSE(sort.Descending);
    // One turn for the whole grid, whatever the column.
    EXPECT_TRUE(rules.TitleClicked(4, 5, true).Descending);
    EXPECT_FALSE(rules.TitleClicked(7, 5, true).Sorts);  // keeps the turn
    EXPECT_FALSE(rules.TitleClicked(4, 5, true).Descending);
}

}  // namespace
