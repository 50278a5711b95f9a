#include "pages/view/view_run.h"

#include <gtest/gtest.h>

#include "app/settings/ini_file.h"
#include "app/store/qr_item_info.h"
#include "app/store/sp_tank_q.h"

namespace {

TEST(ViewRunTest, EveryWriteTakesANumberAFileKeptByTheUserNone) {
    TViewRun run(TViewRunKind::MeasurementFiles, "/d/run.txt", 4);
    EXPECT_EQ(run.NextPath(), "/d/ZIRI_run-000.txt");
    run.Done(true, run.NextPath());
    // Kept by the user: the number stays for the next file.
    EXPECT_EQ(run.NextPath("KX2773_30\xA2\x58"), QStringLiteral("/d/ZIRI_run-001_30\u00B0.txt"));
    run.Skipped();
    EXPECT_EQ(run.NextPath(), "/d/ZIRI_run-001.txt");
    // A failed write keeps its name: the next file never takes it again.
    run.Done(false, "/d/ZIRI_run-001.txt");
    EXPECT_EQ(run.NextPath(), "/d/ZIRI_run-002.txt");
    run.Done(false, run.NextPath());
    EXPECT_EQ(run.NextPath(), "/d/ZIRI_run-003.txt");
    run.Done(true, run.NextPath());
    EXPECT_EQ(run.Written(), 2);
    EXPECT_EQ(run.Failed(), (QStringList{"/d/ZIRI_run-001.txt", "/d/ZIRI_run-002.txt"}));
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

TEST(ViewRunTest, EachReportTakesItsItemAndKeepsTheDialogsTexts) {
    TQRItemInfo info;
    info.UserName = "inspector";
    info.Memo = "old memo";
    info.ExtraText = "left over";
    info.ExportKind = 1;
    TSPTankItem item{};
    CopyToField(item.Memo, QStringLiteral("desk lamp"));
    item.Live = 1;
    const IniFile langFile{QString()};
    PrepareReportInfo(info, item, "/d/rep-002", "", "DEU", &langFile);
    EXPECT_EQ(info.FileName, "/d/rep-002");
    EXPECT_EQ(info.Memo, "desk lamp");
    EXPECT_EQ(info.LiveCapture, 1);
    EXPECT_EQ(info.LangCode, "DEU");  // the page has no language of its own yet
    EXPECT_EQ(info.LangIni, &langFile);
    EXPECT_EQ(info.ExportKind, 0);
    EXPECT_TRUE(info.ExtraText.isEmpty());
    EXPECT_EQ(info.UserName, "inspector");
    PrepareReportInfo(info, item, "/d/rep-003", "JPN", "DEU", nullptr);
    EXPECT_EQ(info.LangCode, "JPN");
}

}  // namespace
