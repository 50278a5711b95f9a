// The file writers on a full disk and under a failing device: a failed write
// is reported and an existing file stays as it was.
#include "support/full_disk.h"

#include <gtest/gtest.h>

#include <QFile>
#include <functional>
#include <string>
#include <vector>

#include "app/settings/save_file.h"
#include "app/store/log_item.h"
#include "file_fixture.h"
#include "files/log_table.h"
#include "files/measurement_file.h"

namespace {

using namespace files_test;
using full_disk::FilesIn;
using full_disk::ReadAll;

// Pairs a trace name with a callable that writes one kind of file at the given path and returns
// whether it succeeded; both tests run every writer in turn.
struct Writer {
    const char* name;
    std::function<bool(const QString&)> write;
};

// Builds a new list on each call: a 3000-byte whole file, then a measurement file and a kind 1 log
// table, both from the same fixed item.
std::vector<Writer> writers() {
    return {
        {"whole file",
         [](const QString& p) { return WriteWholeFile(p, std::string(3000, 'a'), "files"); }},
        {"measurement file",
         [](const QString& p) {
             ItemPtr item = fixedItem(u"KX-2760");
             return WriteMeasurementFile(p, item.get(), '.');
         }},
        {"log table",
         [](const QString& p) {
             ItemPtr item = fixedItem(u"KX-2760");
             std::unique_ptr<TLogTankItem> log = LogItemOf(item);
             return WriteLogTableFile(p, {log.get()}, 1, '.');
         }},
    };
}

// Written before each writer runs; afterwards the file must still equal it byte for byte, proving
// the failed write left it as it was.
const QByteArray kGood = "a good file that was saved before\r\n";

TEST(FullDisk, WritersReportTheFailureAndKeepTheOldFile) {
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.name);
        // A fresh full filesystem for each writer, so one writer's leftovers cannot affect the
        // next; skipped where none can be mounted.
        full_disk::TFullFileSystem disk;
        if (!disk.Mounted()) GTEST_SKIP() << disk.SkipReason().toStdString();
        const QString old = disk.Path(QStringLiteral("old.csv"));
        const QString fresh = disk.Path(QStringLiteral("new.csv"));
        {
            QFile f(old);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(kGood), kGood.size());
        }
        // The old file is saved before filling, so only the writer's own writes meet the full
        // disk.
        ASSERT_TRUE(disk.Fill());
        EXPECT_FALSE(w.write(old));
        EXPECT_EQ(ReadAll(old), kGood);
        EXPECT_FALSE(w.write(fresh));
        EXPECT_FALSE(QFile::exists(fresh));
        // Only old.csv remains, so a failed write left no temporary or partial file beside it.
        EXPECT_EQ(FilesIn(QFileInfo(old).path()), QStringList{QStringLiteral("old.csv")});
    }
}

TEST(FullDisk, WritersReportAFailingDeviceAndKeepTheOldFile) {
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.name);
        QTemporaryDir dir;
        const QString old = dir.filePath(QStringLiteral("old.csv"));
        {
            QFile f(old);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(kGood), kGood.size());
        }
        {
            // Every file stops at 100 bytes: the rest of each write fails.
            const full_disk::TFileSizeLimit limit(100);
            // Each writer's output exceeds 100 bytes (checked below), so this write fails partway
            // through.
            EXPECT_FALSE(w.write(old));
        }
        EXPECT_EQ(ReadAll(old), kGood);
        EXPECT_EQ(FilesIn(dir.path()), QStringList{QStringLiteral("old.csv")});
        // With room again the same writer succeeds.
        EXPECT_TRUE(w.write(old));
        // Over 100 bytes shows that the earlier write really ran into the limit.
        EXPECT_GT(ReadAll(old).size(), 100);
    }
}

}  // namespace
