#include "pages/view_run.h"

#include <gtest/gtest.h>

namespace {

TEST(ViewRunTest, OnlyAWrittenMeasurementFileTakesANumber) {
    TViewRun run(TViewRunKind::MeasurementFiles, "/d/run.txt", 3);
    EXPECT_EQ(run.NextPath(), "/d/ZIRI_run-000.txt");
    run.Done(true, run.NextPath());
    // Kept by the user, then failed: the number stays for the next file.
    EXPECT_EQ(run.NextPath("KX2773_30\xA2\x58"), QStringLiteral("/d/ZIRI_run-001_30\u00B0.txt"));
    run.Skipped();
    EXPECT_EQ(run.NextPath(), "/d/ZIRI_run-001.txt");
    run.Done(false, "/d/ZIRI_run-001.txt");
    EXPECT_EQ(run.NextPath(), "/d/ZIRI_run-001.txt");
    run.Done(true, run.NextPath());
    EXPECT_EQ(run.Written(), 2);
    EXPECT_EQ(run.Failed(), QStringList{"/d/ZIRI_run-001.txt"});
    EXPECT_EQ(run.Outcome(), TViewRunOutcome::Failed);

    // A single file has no number.
    TViewRun one(TViewRunKind::MeasurementFiles, "/d/lamp", 1);
    EXPECT_EQ(one.NextPath(), "/d/ZIRI_lamp.txt");
    EXPECT_EQ(one.Outcome(), TViewRunOutcome::Nothing);
    one.Done(true, one.NextPath());
    EXPECT_EQ(one.Outcome(), TViewRunOutcome::Done);
}

TEST(ViewRunTest, AReportKeepsItsPlaceWhateverBecameOfTheOnesBefore) {
    TViewRun run(TViewRunKind::Reports, "/d/rep.PDF", 4);
    EXPECT_EQ(run.NextPath(), "/d/rep-001");
    run.Skipped();
    EXPECT_EQ(run.NextPath(), "/d/rep-002");
    run.Done(false, run.NextPath());
    EXPECT_EQ(run.NextPath(), "/d/rep-003");
    run.Done(true, run.NextPath());
    EXPECT_EQ(run.NextPath(), "/d/rep-004");
    EXPECT_EQ(run.Written(), 1);
    EXPECT_EQ(run.Outcome(), TViewRunOutcome::Failed);

    TViewRun one(TViewRunKind::Reports, "/d/rep.pdf", 1);
    EXPECT_EQ(one.NextPath(), "/d/rep");
    one.Skipped();
    EXPECT_EQ(one.Outcome(), TViewRunOutcome::Nothing);
}

}  // namespace
