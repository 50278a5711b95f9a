#include "pages/view/view_run.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "app/settings/ini_file.h"
#include "app/store/qr_item_info.h"
#include "app/store/sp_tank_q.h"

namespace {

// Each file of a run takes its place's number, whatever became of the ones
// before; a run stopped before its end says how many it did not try.
TEST(ViewRunTest, EachFileTakesItsPlaceAndAStoppedRunCountsTheRest) {
    TViewRun run(TViewRunKind::MeasurementFiles, "/d/run.txt", 4);
    EXPECT_EQ(run.PathOf(0), "/d/ZIRI_run-000.txt");
    EXPECT_EQ(run.PathOf(1, "KX2773_30\xA2\x58"), QStringLiteral("/d/ZIRI_run-001_30\u00B0.txt"));
    run.Finished(true, run.PathOf(0));
    run.Finished(false, run.PathOf(1));
    EXPECT_EQ(run.Written(), 1);
    EXPECT_EQ(run.Failed(), QStringList{"/d/ZIRI_run-001.txt"});
    EXPECT_EQ(run.NotTried(), 2);
    EXPECT_EQ(run.Outcome(), TViewRunOutcome::Failed);  // a failure is told first
    run.Finished(true, run.PathOf(2));
    run.Finished(true, run.PathOf(3));
    EXPECT_EQ(run.NotTried(), 0);

    TViewRun stopped(TViewRunKind::MeasurementFiles, "/d/run", 3);
    stopped.Finished(true, stopped.PathOf(0));
    EXPECT_EQ(stopped.Outcome(), TViewRunOutcome::Stopped);
    EXPECT_EQ(stopped.NotTried(), 2);

    // A single file has no number.
    TViewRun one(TViewRunKind::MeasurementFiles, "/d/lamp", 1);
    EXPECT_EQ(one.PathOf(0), "/d/ZIRI_lamp.txt");
    one.Finished(true, one.PathOf(0));
    EXPECT_EQ(one.Outcome(), TViewRunOutcome::Done);

    TViewRun reports(TViewRunKind::Reports, "/d/rep.PDF", 4);
    EXPECT_EQ(reports.PathOf(0), "/d/rep-001");
    EXPECT_EQ(reports.PathOf(3), "/d/rep-004");
    EXPECT_EQ(TViewRun(TViewRunKind::Reports, "/d/rep.pdf", 1).PathOf(0), "/d/rep");
    EXPECT_EQ(TViewRun(TViewRunKind::Reports, "/d/rep.pdf", 0).Outcome(), TViewRunOutcome::Nothing);
}

// The files a reload of a run's name would take for the run's own: any
// count of files, any width of number, a sub-model suffix or a report's
// page ending; never a file of another name.
TEST(ViewRunTest, TheFilesOfARunNameAreFoundWhateverTheRunsSize) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList present = {"ZIRI_run.txt",
                                 "ZIRI_run-000.txt",
                                 "ZIRI_run-1999.txt",
                                 "ZIRI_run-0007_30\u00B0.txt",
                                 "ZIRI_run-12.txt",
                                 "ZIRI_runner-000.txt",
                                 "ZIRI_run_notes.txt",
                                 "ZIRI_run-000.txt.bak",
                                 "run-000.txt",
                                 "ZIRI_run-000.TXT",
                                 "rep-001_p1.pdf",
                                 "rep-001_p2.pdf",
                                 "rep.pdf",
                                 "rep-0100.pdf",
                                 "rep-001_p3.pdf",
                                 "report-001.pdf",
                                 "rep-001.txt",
                                 "a[1]-000.txt"};
    for (const QString& name : present) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
    }
    const auto names = [](const QStringList& paths) {
        QStringList n;
        for (const QString& p : paths) n << QFileInfo(p).fileName();
        return n;
    };
    const struct {
        TViewRunKind Kind;
        const char* Chosen;
        QStringList Used;
    } cases[] = {
        {TViewRunKind::MeasurementFiles,
         "run.txt",
         {"ZIRI_run-000.txt", "ZIRI_run-0007_30\u00B0.txt", "ZIRI_run-1999.txt", "ZIRI_run.txt"}},
        {TViewRunKind::MeasurementFiles, "ZIRI_runner", {"ZIRI_runner-000.txt"}},
        {TViewRunKind::MeasurementFiles, "fresh", {}},
        {TViewRunKind::MeasurementFiles, "a[1]", {"ZIRI_a[1]-000.txt"}},
        {TViewRunKind::Reports,
         "rep.pdf",
         {"rep-001_p1.pdf", "rep-001_p2.pdf", "rep-0100.pdf", "rep.pdf"}},
        {TViewRunKind::Reports, "report", {"report-001.pdf"}},
    };
    // "ZIRI_a[1]-000.txt" is there under its prefixed name as well.
    QFile bracket(dir.filePath("ZIRI_a[1]-000.txt"));
    ASSERT_TRUE(bracket.open(QIODevice::WriteOnly));
    bracket.close();
    for (const auto& c : cases) {
        const QString chosen = dir.filePath(QString::fromUtf8(c.Chosen));
        const TViewRunFiles files = ViewRunFiles(c.Kind, chosen);
        EXPECT_EQ(names(UsedRunFiles(files, {})), c.Used) << c.Chosen;
    }
    // The run's own paths count when they exist, whatever their names.
    const TViewRunFiles files = ViewRunFiles(TViewRunKind::MeasurementFiles, dir.filePath("run"));
    EXPECT_EQ(
        names(UsedRunFiles(files, {dir.filePath("ZIRI_run_notes.txt"), dir.filePath("gone.txt")})),
        (QStringList{"ZIRI_run-000.txt", "ZIRI_run-0007_30\u00B0.txt", "ZIRI_run-1999.txt",
                     "ZIRI_run.txt", "ZIRI_run_notes.txt"}));
    // Removed, or each kept with its reason.
    const QStringList used = UsedRunFiles(files, {});
    EXPECT_TRUE(RemoveRunFiles(used).isEmpty());
    EXPECT_TRUE(UsedRunFiles(files, {}).isEmpty());
    const QStringList kept = RemoveRunFiles({dir.filePath("ZIRI_run.txt")});
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(kept[0].startsWith(QDir::toNativeSeparators(dir.filePath("ZIRI_run.txt")) + ": "));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("ZIRI_run_notes.txt")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("ZIRI_run-12.txt")));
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
