/*
 * Turns list row counts into a TViewListStep (refuse, ask, or stay silent) and a run's counts into
 * its outcome. Instance state carries a report run across calls: whether the report information is
 * asked once for all reports, and a page-based progress gauge. AllReportsChosen or
 * SelectedReportsChosen decides how AskReportInfo answers, and StartGauge must come before
 * PagesWritten.
 */
#include "pages/view/view_list_rules.h"

#include "app/store/data_table.h"
#include "app/store/sp_tank_q.h"

TViewListStep TViewListRules::RemoveChecked(const TViewListCounts& counts) {
    // An empty list also lets go of the current item; the checked-row test applies only once rows
    // exist.
    if (counts.Rows == 0) return {.Refusal = "M_VIEW_NO_DATA_REMOVE", .LetsGoOfCurrent = true};
    if (counts.CheckedRows == 0) return {.Refusal = "M_VIEW_NO_DATA_SELECTED"};
    return {.Question = "M_VIEW_REMOVE_SELECTED_ITEMS"};
}

TViewListStep TViewListRules::RemoveAll(const TViewListCounts& counts) {
    if (counts.Rows == 0) return {.Refusal = "M_VIEW_NO_DATA_REMOVE", .LetsGoOfCurrent = true};
    return {.Question = "M_VIEW_REMOVE_ALL_ITEMS", .LetsGoOfCurrent = true};
}

TViewListStep TViewListRules::SaveToFiles(const TViewListCounts& counts, bool selected) {
    // With no rows, saving all rows is refused under the same key as a selected save with nothing
    // checked.
    if (counts.Rows == 0 || (selected && counts.CheckedRows == 0))
        return {.Refusal = "M_VIEW_NO_DATA_SELECTED"};
    return {.Question = selected ? "M_VIEW_SAVE_SELECTED_ITEMS" : "M_VIEW_SAVE_ALL_ITEMS"};
}

TViewListStep TViewListRules::SaveToOneFile(int checkedItems) {
    if (checkedItems == 0) return {.Refusal = "M_VIEW_NO_DATA_SELECTED"};
    return {};
}

TViewListStep TViewListRules::ExportReports(const TViewListCounts& counts, bool selected) {
    // Unlike the other commands, reporting an empty list ends silently. The checked count is
    // judged only after the user agrees, through RefusalAfterQuestion.
    if (counts.Rows == 0) return {.Silent = true};
    return {.Question = selected ? "M_VIEW_SAVE_SELECTED_ITEMS" : "M_VIEW_SAVE_ALL_ITEMS",
            .RefusalAfterQuestion =
                selected && counts.CheckedRows == 0 ? "M_VIEW_NO_DATA_SELECTED" : nullptr};
}

TViewRunOutcome TViewListRules::Outcome(int done, int failed, int notTried) {
    // A failure wins over a stop: done 3, failed 1, notTried 2 gives Failed; done 0 with nothing
    // else gives Nothing.
    if (failed > 0) return TViewRunOutcome::Failed;
    if (notTried > 0) return TViewRunOutcome::Stopped;
    return done > 0 ? TViewRunOutcome::Done : TViewRunOutcome::Nothing;
}

bool TViewListRules::Unsaved(const TSPTankItem& item, const TDataTable& dataSet) {
    // Captures only: a loaded measurement is in its file already.
    if (item.Live == 0) return false;
    const int row = ViewRowOf(dataSet, FieldText(item.Name));
    return row >= 0 && dataSet.Value(row, u"Saved").toString() != u"Yes";
}

bool TViewListRules::Checked(const TSPTankItem& item) { return item.State != 0; }

void TViewListRules::AllReportsChosen(bool oneSetting) {
    oneSetting_ = oneSetting;
    if (oneSetting) infoAsked_ = false;
}

bool TViewListRules::AskReportInfo() {
    // With one setting, the first call asks and sets infoAsked_; later calls return false until
    // AllReportsChosen(true) clears it.
    if (oneSetting_ && infoAsked_) return false;
    if (oneSetting_) infoAsked_ = true;
    return true;
}

void TViewListRules::StartGauge(int pages) {
    pages_ = pages;
    done_ = 0;
    gauge_ = 0;
    // Each run's recorded steps begin from a gauge of 0.
    gaugeSteps_ = {0};
}

int TViewListRules::PagesWritten(int itemPages) {
    done_ += itemPages;
    // With pages_ of 8 after 3 pages, the gauge is ReportGauge(3, 8); a run counted with no pages
    // reads 100 at once.
    gauge_ = pages_ > 0 ? ReportGauge(done_, pages_) : 100;
    gaugeSteps_.push_back(gauge_);
    return gauge_;
}
