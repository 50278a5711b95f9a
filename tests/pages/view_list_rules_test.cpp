/*
 * Tests TViewListRules. Its static checks turn row counts into a TViewListStep: a refusal key, a
 * question key, a refusal after the question, a silent flag, and whether the current row is let
 * go. Outcome classifies a finished write run. Unsaved and checked items are counted against a
 * data table. Two pieces of state remain: whether report information must be asked for again, and
 * a progress gauge in percent.
 */
#include "pages/view/view_list_rules.h"

#include <gtest/gtest.h>

#include <string_view>

#include "app/store/data_table.h"
#include "app/store/sp_tank_q.h"

namespace {

// Maps a null key to an empty view so absent keys compare equal.
std::string_view key(const char* k) { return k ? std::string_view(k) : std::string_view(); }

// These counts give each row two report pages; for example, counts(2, 1) gives 4 report pages, 2
// of them checked.
TViewListCounts counts(int rows, int checked) {
    return {.Rows = rows,
            .CheckedRows = checked,
            .ReportPages = 2 * rows,
            .CheckedReportPages = 2 * checked};
}

TEST(ViewListRulesTest, CommandsOverTheListAreRefusedOrAsked) {
    struct Case {
        const char* what;
        TViewListStep step;
        bool silent;
        const char* refusal;
        const char* question;
        const char* after;
        bool letsGo;
    };
    // An empty list refuses removal with M_VIEW_NO_DATA_REMOVE and lets go of the current row.
    // Removing all asks and also lets go. A save with no rows, or with none checked, is refused as
    // M_VIEW_NO_DATA_SELECTED. Reports over an empty list are dropped silently.
    const Case cases[] = {
        {"remove checked, empty", TViewListRules::RemoveChecked(counts(0, 0)), false,
         "M_VIEW_NO_DATA_REMOVE", nullptr, nullptr, true},
        {"remove checked, none checked", TViewListRules::RemoveChecked(counts(3, 0)), false,
         "M_VIEW_NO_DATA_SELECTED", nullptr, nullptr, false},
        {"remove checked", TViewListRules::RemoveChecked(counts(3, 1)), false, nullptr,
         "M_VIEW_REMOVE_SELECTED_ITEMS", nullptr, false},
        {"remove all, empty", TViewListRules::RemoveAll(counts(0, 0)), false,
         "M_VIEW_NO_DATA_REMOVE", nullptr, nullptr, true},
        {"remove all", TViewListRules::RemoveAll(counts(2, 0)), false, nullptr,
         "M_VIEW_REMOVE_ALL_ITEMS", nullptr, true},
        {"save all, empty", TViewListRules::SaveToFiles(counts(0, 0), false), false,
         "M_VIEW_NO_DATA_SELECTED", nullptr, nullptr, false},
        {"save all", TViewListRules::SaveToFiles(counts(2, 0), false), false, nullptr,
         "M_VIEW_SAVE_ALL_ITEMS", nullptr, false},
        {"save checked, none", TViewListRules::SaveToFiles(counts(2, 0), true), false,
         "M_VIEW_NO_DATA_SELECTED", nullptr, nullptr, false},
        {"save checked", TViewListRules::SaveToFiles(counts(2, 2), true), false, nullptr,
         "M_VIEW_SAVE_SELECTED_ITEMS", nullptr, false},
        {"one file, none checked", TViewListRules::SaveToOneFile(0), false,
         "M_VIEW_NO_DATA_SELECTED", nullptr, nullptr, false},
        {"one file", TViewListRules::SaveToOneFile(1), false, nullptr, nullptr, nullptr, false},
        {"reports, empty", TViewListRules::ExportReports(counts(0, 0), true), true, nullptr,
         nullptr, nullptr, false},
        {"all reports", TViewListRules::ExportReports(counts(2, 0), false), false, nullptr,
         "M_VIEW_SAVE_ALL_ITEMS", nullptr, false},
        // The checked rows are counted only after the question.
        {"checked reports, none", TViewListRules::ExportReports(counts(2, 0), true), false, nullptr,
         "M_VIEW_SAVE_SELECTED_ITEMS", "M_VIEW_NO_DATA_SELECTED", false},
        {"checked reports", TViewListRules::ExportReports(counts(2, 1), true), false, nullptr,
         "M_VIEW_SAVE_SELECTED_ITEMS", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.step.Silent, c.silent);
        EXPECT_EQ(key(c.step.Refusal), key(c.refusal));
        EXPECT_EQ(key(c.step.Question), key(c.question));
        EXPECT_EQ(key(c.step.RefusalAfterQuestion), key(c.after));
        EXPECT_EQ(c.step.LetsGoOfCurrent, c.letsGo);
    }
}

TEST(ViewListRulesTest, ARunTellsAFailureBeforeWhatWasWritten) {
    // A nonzero second argument gives Failed whatever the first, so (0, 2) fails; Nothing is
    // returned only when both are zero.
    EXPECT_EQ(TViewListRules::Outcome(0, 0), TViewRunOutcome::Nothing);
    EXPECT_EQ(TViewListRules::Outcome(3, 0), TViewRunOutcome::Done);
    EXPECT_EQ(TViewListRules::Outcome(3, 1), TViewRunOutcome::Failed);
    EXPECT_EQ(TViewListRules::Outcome(0, 2), TViewRunOutcome::Failed);
}

// An item counts as unsaved when its Live is nonzero and the row with its Name has a Saved value
// other than "Yes". An empty Saved value counts, as 0003 does.
TEST(ViewListRulesTest, OnlyCapturesWhoseRowIsNotSavedAreUnsaved) {
    TDataTable table;
    ASSERT_TRUE(table.AddFieldDef(QStringLiteral("Name"), kFieldWideString, 256, false));
    ASSERT_TRUE(table.AddFieldDef(QStringLiteral("Saved"), kFieldWideString, 8, false));
    ASSERT_TRUE(table.CreateDataSet());
    ASSERT_TRUE(table.Open());
    struct Row {
        const char* name;
        const char* saved;
    };
    for (const Row& r :
         {Row{"0001", "No"}, Row{"0002", "Yes"}, Row{"0003", ""}, Row{"0004", "No"}}) {
        ASSERT_TRUE(table.Append());
        table.SetField(u"Name", QString::fromLatin1(r.name));
        table.SetField(u"Saved", QString::fromLatin1(r.saved));
        ASSERT_TRUE(table.Post());
    }
    struct Item {
        const char* name;
        int live;
    };
    // 0001 and 0003 count; 0002 is saved, 0004 was loaded, 0005 has no row.
    const Item made[] = {{"0001", 1}, {"0002", 1}, {"0003", 1}, {"0004", 0}, {"0005", 1}};
    std::vector<TSPTankItem> values(std::size(made));
    std::vector<TSPTankItem*> items;
    for (std::size_t i = 0; i < values.size(); ++i) {
        CopyToField(values[i].Name, QString::fromLatin1(made[i].name));
        values[i].Live = made[i].live;
        items.push_back(&values[i]);
    }
    EXPECT_EQ(TViewListRules::UnsavedCount(items, table), 2);
    // Any nonzero State marks an item as checked, -1 included.
    values[1].State = 1;
    values[4].State = -1;  // any bit counts
    EXPECT_EQ(TViewListRules::CheckedItems(items), 2);
    EXPECT_EQ(TViewListRules::CheckedItems(std::vector<TSPTankItem*>{}), 0);
    EXPECT_EQ(TViewListRules::UnsavedCount(std::vector<TSPTankItem*>{}, table), 0);
    // A table that was never defined or opened gives 0 even when there are live items.
    EXPECT_EQ(TViewListRules::UnsavedCount(items, TDataTable()), 0);
}

// By default each report asks. AllReportsChosen(true) lets the next call ask once and the later
// calls not at all. SelectedReportsChosen or AllReportsChosen(false) returns to asking every time.
TEST(ViewListRulesTest, TheReportInformationIsAskedOnceForOneSetting) {
    TViewListRules rules;
    // Each report asks unless one setting serves all.
    EXPECT_TRUE(rules.AskReportInfo());
    EXPECT_TRUE(rules.AskReportInfo());
    rules.AllReportsChosen(true);
    EXPECT_TRUE(rules.AskReportInfo());
    EXPECT_FALSE(rules.AskReportInfo());
    EXPECT_FALSE(rules.AskReportInfo());
    // Choosing it again asks again once.
    rules.AllReportsChosen(true);
    EXPECT_TRUE(rules.AskReportInfo());
    EXPECT_FALSE(rules.AskReportInfo());
    // The selected reports ask every time.
    rules.SelectedReportsChosen();
    EXPECT_TRUE(rules.AskReportInfo());
    EXPECT_TRUE(rules.AskReportInfo());
    rules.AllReportsChosen(false);
    EXPECT_TRUE(rules.AskReportInfo());
}

// The gauge is the pages written so far as a percent of the total given to StartGauge: 1 of 3
// gives 33. It never passes 100, and a total of 0 shows 100. Each StartGauge resets the recorded
// steps to {0}.
TEST(ViewListRulesTest, TheGaugeFollowsThePagesWritten) {
    TViewListRules rules;
    // One PPFD report (1 page) then another (2 pages).
    rules.StartGauge(3);
    EXPECT_EQ(rules.Gauge(), 0);
    EXPECT_EQ(rules.PagesWritten(1), 33);
    EXPECT_EQ(rules.PagesWritten(2), 100);
    EXPECT_EQ(rules.GaugeSteps(), (std::vector<int>{0, 33, 100}));
    // More pages than counted never pass 100; none counted shows 100.
    rules.StartGauge(2);
    EXPECT_EQ(rules.PagesWritten(3), 100);
    rules.StartGauge(0);
    EXPECT_EQ(rules.PagesWritten(1), 100);
    EXPECT_EQ(rules.GaugeSteps(), (std::vector<int>{0, 100}));
}

}  // namespace
