// Which measurement of the measurement view's list is current, and what a
// click on a row of the data list does to the selection, without widgets.
// The current item is the one whose marks the spectrum and the CIE diagrams
// show beside the checked ones; the items are the list's (not owned).
#pragma once

#include <QString>

struct TSPTankItem;

// A click on a row of the data list.
struct TViewRowClick {
    bool Ignored = false;      // a continuous run goes on, or the row has no item
    bool ToggleCheck = false;  // the "State" column: the item's check flips
};

// What the page shows of the clicked item once its check is taken.
struct TViewRowShow {
    // No item is checked: the item alone, with its fill; else its highlight
    // toggles among the checked ones.
    bool Alone = false;
    // Among the checked: the current item's marks go (unless it is checked).
    TSPTankItem* HideMarksOf = nullptr;
    bool ShowMarks = false;  // among the checked: a checked row becomes current
};

// A click on a cell of the data list, by its column.
struct TViewCellClick {
    bool FlipCheck = false;     // "State" (field 0): the row's check flips
    bool ChooseColour = false;  // "Color" (field 1) of an item: a colour is chosen
    bool Save = false;          // "Save" of a capture: the item is saved to a file
    bool AskRemove = false;     // "Remove": asked ("M_VIEW_REMOVE_ITEM"), then removed
};

class TViewSelection {
public:
    TSPTankItem* Current() const { return current_; }
    // The item of a continuous run's first capture.
    TSPTankItem* FirstContinuous() const { return firstContinuous_; }
    void SetFirstContinuous(TSPTankItem* item) { firstContinuous_ = item; }

    // A captured or loaded item comes forward unchecked and becomes current:
    // the item it replaces (none allowed), unless checked, has its marks
    // hidden.
    TSPTankItem* PutForward(TSPTankItem* item);
    // No item is current (all checked, the list emptied, the page closing).
    void LetGo() { current_ = nullptr; }
    // The check of the named item changed in its cell: it is no longer current.
    void CheckChanged(const QString& name);
    // The item is about to be freed: nothing here keeps it.
    void Forget(const TSPTankItem* item);

    static TViewCellClick CellClicked(int field, const QString& fieldName, const TSPTankItem* item);
    static TViewRowClick RowClicked(bool running, const TSPTankItem* item, int field);
    // After RowClicked: `checkedItems` of the list are checked, `rowChecked`
    // is the row's own check.
    TViewRowShow ShowRow(TSPTankItem* item, int checkedItems, bool rowChecked);

private:
    TSPTankItem* current_ = nullptr;
    TSPTankItem* firstContinuous_ = nullptr;
};
