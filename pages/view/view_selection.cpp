#include "pages/view/view_selection.h"

#include "app/store/sp_tank_q.h"
#include "pages/view/view_list_rules.h"

namespace {

// The current item whose marks go when another comes forward: a checked one
// stays shown with the other checked items (its row says so).
TSPTankItem* HiddenWhenReplaced(TSPTankItem* current) {
    return current && !TViewListRules::Checked(*current) ? current : nullptr;
}

}  // namespace

TSPTankItem* TViewSelection::PutForward(TSPTankItem* item) {
    TSPTankItem* replaced = HiddenWhenReplaced(current_);
    item->State = 0;
    current_ = item;
    return replaced;
}

void TViewSelection::CheckChanged(const QString& name) {
    if (current_ && FieldText(current_->Name) == name) current_ = nullptr;
}

void TViewSelection::Forget(const TSPTankItem* item) {
    if (current_ == item) current_ = nullptr;
    if (firstContinuous_ == item) firstContinuous_ = nullptr;
}

TViewCellClick TViewSelection::CellClicked(int field, const QString& fieldName,
                                           const TSPTankItem* item) {
    TViewCellClick click;
    click.FlipCheck = field == 0;
    click.ChooseColour = field == 1 && item;
    click.Save = fieldName == QLatin1String("Save") && item && item->Live == 1;
    click.AskRemove = fieldName == QLatin1String("Remove");
    return click;
}

TViewRowClick TViewSelection::RowClicked(bool running, const TSPTankItem* item, int field) {
    if (running || !item) return {.Ignored = true};
    // The grid has no indicator column: the State column is field 0.
    return {.ToggleCheck = field == 0};
}

TViewRowShow TViewSelection::ShowRow(TSPTankItem* item, int checkedItems, bool rowChecked) {
    if (checkedItems == 0) return {.Alone = true};
    TViewRowShow show{.HideMarksOf = HiddenWhenReplaced(current_)};
    if (rowChecked) {
        current_ = item;
        show.ShowMarks = true;
    }
    return show;
}
