// The report writers on a full disk and under a failing device: the export
// reports the failure and earlier reports stay as they were.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "app/store/qr_item_info.h"
#include "app/store/sp_tank_q.h"
#include "colour/records.h"
#include "reports/jpeg_writer.h"
#include "reports/page_canvas.h"
#include "reports/report_forms.h"
#include "reports/report_test_support.h"
#include "reports/save_page_as_pdf.h"
#include "support/full_disk.h"

namespace {

using full_disk::FilesIn;

// Each target file holds these bytes before its writer runs. After a failed write, every file must
// still read exactly this.
const QByteArray kGood = "%PDF-1.4 an earlier report\n";

QImage SmallPicture() {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image;
}

// Each writer, given the folder to write into; the names of the files it
// (re)writes there.
struct Writer {
    const char* name;
    QStringList files;
    std::function<bool(const QString& folder)> write;
};

// There are four writers: the JPEG writer, the page-as-PDF path, and the measurement report with
// export kinds 0 and 1. Both report kinds turn the base name rep into rep_p1.pdf and rep_p2.pdf.
std::vector<Writer> Writers() {
    auto report = [](int kind) {
        return [kind](const QString& folder) {
            EnsureGuiApplication();
            TMeasurementReportForms forms;
            std::unique_ptr<TSPTankItem> item(NewTankItem());
            item->Result->Cct = 5000;
            CopyToField(item->Model, u"RX410D");
            TQRItemInfo info;
            info.ExportKind = kind;
            info.FileName = folder + QStringLiteral("/rep");
            return forms.ExportReport(*item, info, 1);
        };
    };
    return {
        {"picture",
         {"pic.jpg"},
         [](const QString& folder) {
             return WriteJpegFile(SmallPicture(), folder + QStringLiteral("/pic.jpg"));
         }},
        {"page as pdf",
         {"page.pdf"},
         [](const QString& folder) {
             return SavePageAsPdf(
                 kA2PagePixels,
                 [](QPainter& p) { p.drawImage(QRect(0, 0, 1587, 2245), SmallPicture()); },
                 folder + QStringLiteral("/page.pdf"));
         }},
        {"report on A4 sheets", {"rep_p1.pdf", "rep_p2.pdf"}, report(0)},
        {"report through the pdf writer", {"rep_p1.pdf", "rep_p2.pdf"}, report(1)},
    };
}

void WriteGood(const QString& folder, const QStringList& names) {
    for (const QString& name : names) {
        QFile f(folder + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(kGood), kGood.size());
    }
}

TEST(ReportsOnAFullDisk, TheExportFailsAndEarlierFilesStay) {
    qputenv("LUMORA_RESOURCE_DIR", LUMORA_APP_DIR);
    for (const Writer& w : Writers()) {
        SCOPED_TRACE(w.name);
        full_disk::TFullFileSystem disk;
        // Without a mountable full file system, the whole test is skipped, not only this writer.
        if (!disk.Mounted()) GTEST_SKIP() << disk.SkipReason().toStdString();
        // The last character of the folder path for an empty name is dropped, so that folder + '/'
        // + name forms each file's path.
        const QString folder = disk.Path(QString()).chopped(1);
        WriteGood(folder, w.files);
        // The good files are written before the disk is filled, so they exist at full length when
        // the writer starts.
        ASSERT_TRUE(disk.Fill());
        EXPECT_FALSE(w.write(folder));
        for (const QString& name : w.files)
            EXPECT_EQ(full_disk::ReadAll(folder + u'/' + name), kGood);
        // The folder must list exactly the writer's files, so no partial or extra file may remain.
        EXPECT_EQ(FilesIn(folder), w.files);
    }
    qunsetenv("LUMORA_RESOURCE_DIR");
}

TEST(ReportsOnAFullDisk, AFailingDeviceFailsTheExportAndEarlierFilesStay) {
    qputenv("LUMORA_RESOURCE_DIR", LUMORA_APP_DIR);
    for (const Writer& w : Writers()) {
        SCOPED_TRACE(w.name);
        QTemporaryDir dir;
        WriteGood(dir.path(), w.files);
        {
            // The size limit lasts only for this block. The write after the block must succeed and
            // give files larger than 200 bytes, which shows the earlier failure came from the
            // limit.
            const full_disk::TFileSizeLimit limit(200);
            EXPECT_FALSE(w.write(dir.path()));
        }
        for (const QString& name : w.files)
            EXPECT_EQ(full_disk::ReadAll(dir.filePath(name)), kGood);
        EXPECT_EQ(FilesIn(dir.path()), w.files);
        EXPECT_TRUE(w.write(dir.path()));
        for (const QString& name : w.files)
            EXPECT_GT(full_disk::ReadAll(dir.filePath(name)).size(), 200);
    }
    qunsetenv("LUMORA_RESOURCE_DIR");
}

}  // namespace
