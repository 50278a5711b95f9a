#include "pages/view/view_selection.h"

#include <gtest/gtest.h>

#include "app/store/sp_tank_q.h"

namespace {

// An item of that name, a capture unless live is 0.
struct Named : TSPTankItem {
    explicit Named(const char* name, int live = 1) {
        CopyToField(Name, QString::fromLatin1(name));
        Live = live;
    }
};

TEST(ViewSelectionTest, NewItemsComeForwardUncheckedAndReplaceTheCurrentOne) {
    TViewSelection selection;
    Named a("0001"), b("0002");
    a.State = 1;
    EXPECT_EQ(selection.PutForward(&a), nullptr);
    EXPECT_EQ(a.State, 0);
    EXPECT_EQ(selection.Current(), &a);
    EXPECT_EQ(selection.PutForward(&b), &a);  // its marks are hidden
    EXPECT_EQ(selection.Current(), &b);

    // The check of another item leaves the current one; its own lets it go.
    selection.CheckChanged("0001");
    EXPECT_EQ(selection.Current(), &b);
    selection.CheckChanged("0002");
    EXPECT_EQ(selection.Current(), nullptr);

    selection.PutForward(&a);
    selection.SetFirstContinuous(&a);
    selection.Forget(&b);
    EXPECT_EQ(selection.Current(), &a);
    EXPECT_EQ(selection.FirstContinuous(), &a);
    selection.Forget(&a);  // freed: nothing keeps it
    EXPECT_EQ(selection.Current(), nullptr);
    EXPECT_EQ(selection.FirstContinuous(), nullptr);
}

TEST(ViewSelectionTest, RowClicksDuringARunOrWithoutAnItemDoNothing) {
    Named a("0001");
    EXPECT_TRUE(TViewSelection::RowClicked(true, &a, 0).Ignored);
    EXPECT_TRUE(TViewSelection::RowClicked(false, nullptr, 0).Ignored);
    EXPECT_FALSE(TViewSelection::RowClicked(false, &a, 0).Ignored);
    EXPECT_TRUE(TViewSelection::RowClicked(false, &a, 0).ToggleCheck);
    EXPECT_FALSE(TViewSelection::RowClicked(false, &a, 3).ToggleCheck);
}

TEST(ViewSelectionTest, AClickedRowIsShownAloneOrAmongTheChecked) {
    TViewSelection selection;
    Named a("0001"), b("0002");
    selection.PutForward(&a);
    // Nothing checked: the item alone; the current item stays.
    TViewRowShow show = selection.ShowRow(&b, 0, false);
    EXPECT_TRUE(show.Alone);
    EXPECT_EQ(show.HideMarksOf, nullptr);
    EXPECT_EQ(selection.Current(), &a);
    // An unchecked row among checked items: the current marks go, it stays current.
    show = selection.ShowRow(&b, 2, false);
    EXPECT_FALSE(show.Alone);
    EXPECT_EQ(show.HideMarksOf, &a);
    EXPECT_FALSE(show.ShowMarks);
    EXPECT_EQ(selection.Current(), &a);
    // A checked row becomes current.
    show = selection.ShowRow(&b, 2, true);
    EXPECT_EQ(show.HideMarksOf, &a);
    EXPECT_TRUE(show.ShowMarks);
    EXPECT_EQ(selection.Current(), &b);
    selection.LetGo();
    EXPECT_EQ(selection.ShowRow(&a, 1, true).HideMarksOf, nullptr);
}

// A checked row that became current by a click keeps its curve when another
// row is clicked or another item comes forward; an unchecked current one
// has its marks hidden.
TEST(ViewSelectionTest, ACheckedCurrentItemKeepsItsMarksWhenReplaced) {
    enum class Replaced { ByACheckedRowClick, ByAnUncheckedRowClick, ByANewItem };
    for (const Replaced by :
         {Replaced::ByACheckedRowClick, Replaced::ByAnUncheckedRowClick, Replaced::ByANewItem}) {
        for (const bool currentChecked : {true, false}) {
            SCOPED_TRACE(testing::Message() << "case " << static_cast<int>(by) << ", current "
                                            << (currentChecked ? "checked" : "unchecked"));
            TViewSelection selection;
            Named a("0001"), b("0002"), c("0003");
            a.State = 1;
            b.State = 1;
            selection.ShowRow(&a, 2, true);  // a checked row clicked: a is current
            ASSERT_EQ(selection.Current(), &a);
            a.State = currentChecked ? 1 : 0;
            TSPTankItem* hidden = nullptr;
            switch (by) {
                case Replaced::ByACheckedRowClick:
                    hidden = selection.ShowRow(&b, 2, true).HideMarksOf;
                    EXPECT_EQ(selection.Current(), &b);
                    break;
                case Replaced::ByAnUncheckedRowClick:
                    hidden = selection.ShowRow(&c, 2, false).HideMarksOf;
                    EXPECT_EQ(selection.Current(), &a);
                    break;
                case Replaced::ByANewItem:
                    hidden = selection.PutForward(&c);
                    EXPECT_EQ(selection.Current(), &c);
                    break;
            }
            EXPECT_EQ(hidden, currentChecked ? nullptr : &a);
        }
    }
}

TEST(ViewSelectionTest, CellClicksByColumn) {
    Named captured("0001", 1), loaded("/d/run.txt", 0);
    struct Case {
        int field;
        const char* name;
        const TSPTankItem* item;
        bool check, colour, save, remove;
    };
    const Case cases[] = {
        {0, "State", &captured, true, false, false, false},
        {1, "Color", &captured, false, true, false, false},
        {1, "Color", nullptr, false, false, false, false},
        {5, "Save", &captured, false, false, true, false},
        {5, "Save", &loaded, false, false, false, false},  // in its file already
        {5, "Save", nullptr, false, false, false, false},
        {6, "Remove", &loaded, false, false, false, true},
        {6, "Remove", nullptr, false, false, false, true},
        {3, "CCT", &captured, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TViewCellClick click = TViewSelection::CellClicked(c.field, c.name, c.item);
        EXPECT_EQ(click.FlipCheck, c.check);
        EXPECT_EQ(click.ChooseColour, c.colour);
        EXPECT_EQ(click.Save, c.save);
        EXPECT_EQ(click.AskRemove, c.remove);
    }
}

}  // namespace
