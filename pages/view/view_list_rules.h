// The list side of the measurement view page without widgets: when removing,
// saving and reporting the list's measurements is refused or asked first,
// what a finished run tells the user, which captures are unsaved, and the
// state of a report run (one report setting for all, the progress gauge).
#pragma once

#include <QString>
#include <vector>

#include "pages/view/view_page_rules.h"

class TDataTable;
struct TSPTankItem;

// What a command over the list does before it runs.
struct TViewListStep {
    bool Silent = false;             // nothing to do: the command ends without a word
    const char* Refusal = nullptr;   // a warning's key: the command ends
    const char* Question = nullptr;  // asked under "M_CONFIRMATION"; Cancel ends the command
    const char* RefusalAfterQuestion = nullptr;  // a warning after OK: the command ends
    // The current item is let go when the command is refused or done (not
    // when cancelled).
    bool LetsGoOfCurrent = false;
};

// What a finished save or report run tells the user.
enum class TViewRunOutcome {
    Nothing,  // nothing was written and nothing failed
    Done,     // "M_BIN_SAVE_DONE"
    Failed,   // the failure: some file was not written
    Stopped,  // stopped before its end (a Cancel): how many were written, the rest not
};

class TViewListRules {
public:
    // Remove the checked rows: "M_VIEW_NO_DATA_REMOVE" without rows,
    // "M_VIEW_NO_DATA_SELECTED" without a checked row, else asked.
    static TViewListStep RemoveChecked(const TViewListCounts& counts);
    // Remove all rows: "M_VIEW_NO_DATA_REMOVE" without rows, else asked.
    static TViewListStep RemoveAll(const TViewListCounts& counts);
    // Save the checked (or all) rows to a file each: "M_VIEW_NO_DATA_SELECTED"
    // without such a row, else asked.
    static TViewListStep SaveToFiles(const TViewListCounts& counts, bool selected);
    // Save the list to one file: "M_VIEW_NO_DATA_SELECTED" without a checked item.
    static TViewListStep SaveToOneFile(int checkedItems);
    // Report the checked (or all) rows: nothing without rows, else asked;
    // the checked rows are counted after the answer.
    static TViewListStep ExportReports(const TViewListCounts& counts, bool selected);
    // A run that wrote `done` files, failed on `failed` and left `notTried`
    // (stopped): a failure is told first.
    static TViewRunOutcome Outcome(int done, int failed, int notTried = 0);
    // The captures (live items) whose row is not marked saved ("Saved" is
    // "Yes"); a loaded measurement is in its file already.
    // `items`: the list's items (pointers, owning or not).
    template <typename TItems>
    static int UnsavedCount(const TItems& items, const TDataTable& dataSet) {
        int count = 0;
        for (const auto& item : items)
            if (Unsaved(*item, dataSet)) ++count;
        return count;
    }
    static bool Unsaved(const TSPTankItem& item, const TDataTable& dataSet);
    // The items checked (any bit of State).
    template <typename TItems>
    static int CheckedItems(const TItems& items) {
        int count = 0;
        for (const auto& item : items)
            if (Checked(*item)) ++count;
        return count;
    }
    static bool Checked(const TSPTankItem& item);

    // Report runs. "Save All Data To Report(PDF)": `oneSetting` is the
    // answer to "M_DO_ALLREPORT_SET"; with it the report information is
    // asked once for the runs that follow.
    void AllReportsChosen(bool oneSetting);
    // "Save Selected Data To Report(PDF)": the information is asked each time.
    void SelectedReportsChosen() { oneSetting_ = false; }
    // Before each report: true when the report information is asked.
    bool AskReportInfo();

    // The progress gauge of a run of `pages` report pages.
    void StartGauge(int pages);
    // `itemPages` more pages written: the whole percent, 100 without pages.
    int PagesWritten(int itemPages);
    int Gauge() const { return gauge_; }
    const std::vector<int>& GaugeSteps() const { return gaugeSteps_; }

private:
    bool oneSetting_ = false;
    bool infoAsked_ = false;
    int pages_ = 0;
    int done_ = 0;
    int gauge_ = 0;
    std::vector<int> gaugeSteps_;
};
