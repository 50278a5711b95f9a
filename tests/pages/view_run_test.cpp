#include "pages/view/view_run.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

#include "app/settings/ini_file.h"
#include "app/store/qr_item_info.h"
#include "app/store/sp_tank_q.h"
#include "support/full_disk.h"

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
                                 "ZIRI_run notes.txt",
                                 "ZIRI_run.notes.txt",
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
         {"ZIRI_run-000.txt", "ZIRI_run-0007_30\u00B0.txt", "ZIRI_run-1999.txt", "ZIRI_run.txt",
          "ZIRI_run_notes.txt"}},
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
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("ZIRI_run notes.txt")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("ZIRI_run.notes.txt")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("ZIRI_run-12.txt")));
}

// Every file name a run writes is one the run's name recognises, whatever
// the row's ID (a suffix after "_" of any kind) and the run's size, and
// none is a file of a run of a near name.
TEST(ViewRunTest, EveryFileARunWritesIsTheRunsWhateverTheId) {
    const char* ids[] = {
        "lamp_1", "lamp_A1", "room_kitchen", "A1232_60\xA2\x58", "KX2773_30\xA2\x58", "A_/../etc",
        "plain",  ""};
    const TViewRunFiles own = ViewRunFiles(TViewRunKind::MeasurementFiles, "/d/run");
    const TViewRunFiles near[] = {ViewRunFiles(TViewRunKind::MeasurementFiles, "/d/ru"),
                                  ViewRunFiles(TViewRunKind::MeasurementFiles, "/d/run-0"),
                                  ViewRunFiles(TViewRunKind::MeasurementFiles, "/d/runs")};
    for (const int count : {1, 12, 1000})
        for (const char* id : ids) {
            const TViewRun run(TViewRunKind::MeasurementFiles, "/d/run", count);
            for (const int k : {0, count - 1}) {
                const QFileInfo file(run.PathOf(k, id));
                SCOPED_TRACE(file.fileName().toStdString());
                EXPECT_EQ(file.path(), own.Folder);
                EXPECT_TRUE(own.Pattern.match(file.fileName()).hasMatch());
                for (const TViewRunFiles& other : near)
                    EXPECT_FALSE(other.Pattern.match(file.fileName()).hasMatch())
                        << other.Name.toStdString();
            }
        }
}

// A run written over an earlier one replaces it only when whole: Replace
// puts the run's files in place and removes the earlier ones; an earlier
// file that cannot be moved leaves the earlier run as it was and the run's
// files are not kept; a run given up leaves the earlier run as it was. No
// hidden folder stays.
TEST(ViewRunTest, ARunReplacesTheEarlierOneOnlyWhole) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto write = [&dir](const QString& path, const char* text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(text);
    };
    const auto folder = [&dir] {
        QStringList entries;
        const QDir d(dir.path());
        for (const QString& name :
             d.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name))
            entries << name + u'=' + full_disk::ReadAll(d.filePath(name));
        return entries;
    };
    const QStringList earlierNames = {"ZIRI_run-000.txt", "ZIRI_run-001.txt", "ZIRI_run-002.txt"};
    const QStringList oldFolder = {"ZIRI_run-000.txt=old", "ZIRI_run-001.txt=old",
                                   "ZIRI_run-002.txt=old", "other.txt=other"};
    enum class TEnd { Replace, Pinned, GiveUp };
    for (const TEnd end : {TEnd::Replace, TEnd::Pinned, TEnd::GiveUp}) {
        SCOPED_TRACE(static_cast<int>(end));
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        QStringList earlier;
        for (const QString& name : earlierNames) {
            earlier << dir.filePath(name);
            write(earlier.back(), "old");
        }
        write(dir.filePath("other.txt"), "other");
        std::unique_ptr<full_disk::TPinnedFile> pin;
        if (end == TEnd::Pinned) {
            pin = std::make_unique<full_disk::TPinnedFile>(earlier[1]);
            if (!pin->Pinned()) {
                GTEST_SKIP() << "cannot pin a file here";
            }
        }
        {
            TViewRunStage stage(dir.path(), earlier);
            ASSERT_TRUE(stage.IsValid());
            // A run of two files, each written where the stage says.
            for (const char* name : {"ZIRI_run-000.txt", "ZIRI_run-001.txt"}) {
                const QString path = stage.PathOf(dir.filePath(QLatin1String(name)));
                EXPECT_NE(QFileInfo(path).path(), dir.path());
                write(path, "new");
            }
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name).size(), 4);
            if (end == TEnd::Replace) {
                EXPECT_TRUE(stage.Replace().isEmpty());
                EXPECT_EQ(folder(), (QStringList{"ZIRI_run-000.txt=new", "ZIRI_run-001.txt=new",
                                                 "other.txt=other"}));
            } else if (end == TEnd::Pinned) {
                const QStringList failed = stage.Replace();
                ASSERT_EQ(failed.size(), 1);
                EXPECT_TRUE(failed[0].startsWith(QDir::toNativeSeparators(earlier[1]) + ": "))
                    << failed[0].toStdString();
            }
        }
        pin.reset();
        if (end != TEnd::Replace) {
            EXPECT_EQ(folder(), oldFolder);
        }
    }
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
