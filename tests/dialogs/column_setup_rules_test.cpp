// The column-setup dialog's decisions, driven without widgets.
#include "dialogs/column_setup_rules.h"

#include <gtest/gtest.h>

namespace {

// Five chosen names and three source lists (Basic, PPFD, and an empty HCL list). Source names
// carry leading blanks, which Place trims.
TColumnSetupRules fiveRows() {
    TColumnSetupRules rules;
    rules.SetChosen({"CCT", "x", "y", "LambdaD", "LambdaP"});
    rules.SetSources({"  LUX", "  CCT", "   X"}, {"  PPFD", "  PFD-custom"}, {});
    return rules;
}

// Chosen rows are shown as " n. name". Kinds 1, 2 and 8 give a list height of 177, kind 4 gives
// 260, and the other kinds shown give 0.
TEST(ColumnSetupRules, RowsAreNumberedFromOneAndListHeightFollowsTheKind) {
    EXPECT_EQ(fiveRows().ChosenRows(),
              (QStringList{" 1. CCT", " 2. x", " 3. y", " 4. LambdaD", " 5. LambdaP"}));
    for (std::uint32_t kind : {1u, 2u, 8u})
        EXPECT_EQ(TColumnSetupRules::ChosenListHeight(kind), 177);
    EXPECT_EQ(TColumnSetupRules::ChosenListHeight(4), 260);
    EXPECT_EQ(TColumnSetupRules::ChosenListHeight(3), 0);
    EXPECT_EQ(TColumnSetupRules::ChosenListHeight(0), 0);
}

TEST(ColumnSetupRules, PlaceTakesTheSourceNameTrimmedAndSelectsTheNextRow) {
    TColumnSetupRules rules = fiveRows();
    // Source row 2 of list 0 is "   X", placed in chosen row 1; the next row, 2, is selected.
    TColumnSetupMove move = rules.Place(0, 2, 1);
    EXPECT_TRUE(move.RefusalKey.isEmpty());
    EXPECT_EQ(move.SelectRow, 2);
    EXPECT_EQ(rules.Chosen()[1], "X");
    // Row 1 of the PPFD list goes into row 4; no row follows it, so SelectRow is -1.
    move = rules.Place(1, 1, 4);  // the last row: nothing further to select
    EXPECT_TRUE(move.RefusalKey.isEmpty());
    EXPECT_EQ(move.SelectRow, -1);
    EXPECT_EQ(rules.Chosen()[4], "PFD-custom");
}

// Each refusal returns a message key, selects nothing and leaves the rows unchanged. The source
// row is checked before the chosen row, and a source row past the list (9) counts as none. Placing
// "CCT", which already sits in row 0, gives the already-exists key.
TEST(ColumnSetupRules, RefusalsLeaveTheRowsAsTheyWere) {
    struct Case {
        int action;  // 0 place, 1 up, 2 down
        int sourceRow, chosenRow;
        const char* key;
    } cases[] = {
        {0, -1, 0, "M_SETUP_CHICK_LEFT_WINDOW"},  {0, -1, -1, "M_SETUP_CHICK_LEFT_WINDOW"},
        {0, 0, -1, "M_SETUP_CHICK_RIGHT_WINDOW"}, {0, 1, 3, "M_SETUP_ITEM_ALREADY_EXIST"},
        {0, 9, 0, "M_SETUP_CHICK_LEFT_WINDOW"},   {1, 0, -1, "M_SETUP_CHICK_RIGHT_WINDOW"},
        {1, 0, 0, "M_SETUP_ITEM_ALREADY_FISRT"},  {2, 0, -1, "M_SETUP_CHICK_RIGHT_WINDOW"},
        {2, 0, 4, "M_SETUP_ITEM_ALREADY_LAST"},
    };
    for (const Case& c : cases) {
        TColumnSetupRules rules = fiveRows();
        const QStringList before = rules.Chosen();
        const TColumnSetupMove move = c.action == 0   ? rules.Place(0, c.sourceRow, c.chosenRow)
                                      : c.action == 1 ? rules.MoveUp(c.chosenRow)
                                                      : rules.MoveDown(c.chosenRow);
        EXPECT_EQ(move.RefusalKey, QString::fromLatin1(c.key)) << c.action << " " << c.chosenRow;
        EXPECT_EQ(move.SelectRow, -1);
        EXPECT_EQ(rules.Chosen(), before);
    }
    // The HCL list of the edition without it holds nothing to place.
    TColumnSetupRules rules = fiveRows();
    // The empty HCL list has no row 0, so the source row counts as none.
    EXPECT_EQ(rules.Place(2, 0, 0).RefusalKey, "M_SETUP_CHICK_LEFT_WINDOW");
}

// MoveUp(1) gives x, CCT, y; MoveDown(0) restores CCT, x, y; MoveDown(1) gives CCT, y, x, and each
// move selects the moved name's new row.
TEST(ColumnSetupRules, UpAndDownSwapNamesAndFollowTheMovedRow) {
    TColumnSetupRules rules = fiveRows();
    EXPECT_EQ(rules.MoveUp(1).SelectRow, 0);
    EXPECT_EQ(rules.Chosen().mid(0, 2), (QStringList{"x", "CCT"}));
    EXPECT_EQ(rules.MoveDown(0).SelectRow, 1);
    EXPECT_EQ(rules.MoveDown(1).SelectRow, 2);
    EXPECT_EQ(rules.Chosen().mid(0, 3), (QStringList{"CCT", "y", "x"}));
}

TEST(ColumnSetupRules, CommitWritesTheKindsRowsCutToThirtyCharacters) {
    TColumnSetupRules rules;
    const QString longName = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    rules.SetChosen({longName, "x", "y"});
    // NamesToCommit(n) gives the first n names, each cut to 30 characters.
    EXPECT_EQ(rules.NamesToCommit(5), (QStringList{longName.left(30), "x", "y"}));
    EXPECT_EQ(rules.NamesToCommit(2), (QStringList{longName.left(30), "x"}));
    // Moving cuts both names as the commit would.
    EXPECT_EQ(rules.MoveDown(0).SelectRow, 1);
    EXPECT_EQ(rules.Chosen()[1], longName.left(30));
}

}  // namespace

namespace {

// A row counts only when both flags are true and the row is not negative; otherwise -1.
TEST(ColumnSetupRules, SelectionCountsOnlyOnceTheListWasClicked) {
    EXPECT_EQ(TColumnSetupRules::CountedRow(true, true, 3), 3);
    EXPECT_EQ(TColumnSetupRules::CountedRow(false, true, 3), -1);
    EXPECT_EQ(TColumnSetupRules::CountedRow(true, false, 3), -1);
    EXPECT_EQ(TColumnSetupRules::CountedRow(true, true, -1), -1);
}

}  // namespace
