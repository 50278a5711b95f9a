// An HT300N capture reported from the view page through the program's report
// forms: one A4 page of the A3 page picture, with what the user typed in the
// report-information dialog.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "app/capture/capture_tasks.h"
#include "app/capture/dispatch_devices.h"
#include "app/capture/engine_hooks.h"
#include "app/capture/measure_dispatch.h"
#include "app/settings/ini_file.h"
#include "app/settings/sp_lang.h"
#include "app/store/qr_item_info.h"
#include "app/store/sp_tank_q.h"
#include "colour/compute_all.h"
#include "colour/result_ops.h"
#include "device/device_api.h"
#include "device/device_list.h"
#include "device/device_manager.h"
#include "pages/view/view_page.h"
#include "reports/report_forms.h"
#include "support/device_fixture.h"
#include "support/pages_fixture.h"
#include "support/recording_services.h"
#include "support/sim_page_fixture.h"

namespace {

// The output of a command-line tool (no shell).
QString ToolOutput(const QString& program, const QStringList& arguments) {
    // Stdout and stderr are merged, so the regex checks below search both. If the tool does not
    // start within 10 s or finish within 60 s, an empty string comes back and the contains checks
    // fail instead of the test hanging.
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(10000) || !process.waitForFinished(60000)) return QString();
    return QString::fromLocal8Bit(process.readAll());
}

// An unreadable or missing file yields empty bytes, so a following startsWith check fails rather
// than erroring.
QByteArray ReadFileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The dialog as a user fills it.
class TypedReportInfo final : public TReportInfoDialog {
public:
    void BindInfo(TQRItemInfo* info) override { bound_ = info; }
    // Nothing is shown. If BindInfo has given it an info, the two texts a user would type are
    // written into it, and the export continues as if the dialog were confirmed.
    void ShowModal() override {
        if (!bound_) return;
        bound_->UserName = QStringLiteral("Ann Tester");
        bound_->LightSource = QStringLiteral("Grow light");
    }

private:
    TQRItemInfo* bound_ = nullptr;
};

class ViewPpfdReportTest : public SimPageTest {
protected:
    // The config directory variable points at the temporary folder, so files the program writes
    // there are checked through dir_ (see tmp.jpg below). The shortened waits keep polling quick,
    // while 20 s still allows a slow simulated capture.
    void SetUp() override {
        EnsureApplication();
        SimPageTest::SetUp();
        ASSERT_TRUE(dir_.isValid());
        qputenv("LUMORA_CONFIG_DIR", QFile::encodeName(dir_.path()));
        timing_.StopPollMs = 20;
        timing_.BatchPauseMs = 10;
        timing_.WorkerWaitMs = 100;
        timing_.ControllerWaitMs = 100;
        timing_.CaptureWaitMs = 20000;
        services_.Timing = &timing_;
        services_.CaptureWaitMs = 20000;
        forms_ = std::make_unique<TMeasurementReportForms>();  // needs the application
        services_.Reports = forms_.get();
        services_.ReportInfo = &info_;
    }
    // The page goes first, then the base tear-down runs, and only then is the config variable
    // cleared.
    void TearDown() override {
        page_.reset();
        SimPageTest::TearDown();
        qunsetenv("LUMORA_CONFIG_DIR");
    }

    QTemporaryDir dir_;
    TRecordedServices rec_;
    TCaptureTiming timing_;
    TViewServices services_;
    std::unique_ptr<TMeasurementReportForms> forms_;
    TypedReportInfo info_;
    std::int32_t averaging_ = 1;
    std::uint8_t sound_ = 0;
    std::uint8_t mask_ = 0;
    // Declared last so it is destroyed before averaging_, sound_, mask_ and services_, which the
    // page holds by pointer.
    std::unique_ptr<TfrmView> page_;
};

TEST_F(ViewPpfdReportTest, Ht300nCaptureGivesOnePdfPageWithTheTypedTexts) {
    SimModel m = model("HT300N", 1);
    plug(m);
    DevScanHotPlug();
    // The device is found again by its serial after the hot-plug scan. A failed lookup shows up as
    // a null pointer, caught by the assertion below.
    std::vector<TDevice*> devices{DevGetByIndex(DevIndexBySerial(m.serial.c_str()))};
    ASSERT_NE(devices[0], nullptr);
    TSpLang lang;
    IniFile langFile(QStringLiteral(LUMORA_SOURCE_DIR "/resources/lang/glang.ini"));
    page_ = std::make_unique<TfrmView>(nullptr, &averaging_, &sound_, &mask_, &langFile, &lang,
                                       services_);
    page_->SetDevices(&devices, 1, 0);
    // The ASSERTs keep the export below from running without a captured PPFD item.
    TSPTankItem* item = page_->CaptureOnce();
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(FieldText(item->Model), "HT300N");

    // This is the path the recorded save dialog will answer with when the export asks where to
    // write.
    rec_.Files.NextSave = dir_.filePath("grow.pdf");
    page_->ExportReports(false, true);
    // value() on an index of -1 returns an empty string, so the check fails cleanly if no message
    // box was shown at all.
    EXPECT_EQ(rec_.Boxes.Shown.value(rec_.Boxes.Shown.size() - 1),
              lang.GetMessage(QStringLiteral("M_BIN_SAVE_DONE")));
    const QString pdf = dir_.filePath("grow.pdf");
    ASSERT_TRUE(QFile::exists(pdf));
    const QString info = ToolOutput("pdfinfo", {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression("PDF version:\\s+1\\.4")));
    // The trailing newline keeps a count such as 10 from matching.
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n")));
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+595 x 841 pts \\(A4\\)")));
    // A document: the typed texts are text, no picture stands for the page.
    const QString words = ToolOutput("pdftotext", {pdf, "-"});
    EXPECT_TRUE(words.contains("Ann Tester")) << words.toStdString();
    EXPECT_TRUE(words.contains("Grow light")) << words.toStdString();
    const QString images = ToolOutput("pdfimages", {"-list", pdf});
    EXPECT_FALSE(images.contains(QRegularExpression("image\\s+1123\\s+1587")))
        << images.toStdString();
    EXPECT_FALSE(QFile::exists(QDir(dir_.path()).filePath("tmp.jpg")));
    EXPECT_EQ(forms_->Ppfd.Labels.Text("QRLabel21"), "Ann Tester");
    EXPECT_EQ(forms_->Ppfd.Labels.Text("QRLabel31"), "Grow light");
    EXPECT_EQ(forms_->Ppfd.Labels.Text("QRLabel29"), "HT300N");
    EXPECT_EQ(forms_->Ppfd.Labels.Text("QRLUser"), "User :");
    // The report is copied out only when the variable is set. The old target is removed first
    // because QFile::copy does not overwrite an existing file.
    if (const QByteArray keep = qgetenv("LUMORA_KEEP_REPORTS"); !keep.isEmpty()) {
        const QString target = QDir(QString::fromLocal8Bit(keep)).filePath("view_grow.pdf");
        QFile::remove(target);
        QFile::copy(pdf, target);
    }
}

// The partner edition: the view's report entries without the PDF label
// hand the flag 0 down, and the partner form writes the page as JPEG; the
// PDF entries still give a PDF.
TEST_F(ViewPpfdReportTest, PartnerEditionReportsFollowTheEntrysPdfFlag) {
    SimModel m = model("HT300N", 1);
    plug(m);
    DevScanHotPlug();
    std::vector<TDevice*> devices{DevGetByIndex(DevIndexBySerial(m.serial.c_str()))};
    ASSERT_NE(devices[0], nullptr);
    // The edition is set before the page is built and exports. This page also gets no language
    // file or language object.
    forms_->Edition = kPartnerEdition;
    page_ = std::make_unique<TfrmView>(nullptr, &averaging_, &sound_, &mask_, nullptr, nullptr,
                                       services_);
    page_->SetDevices(&devices, 1, 0);
    ASSERT_NE(page_->CaptureOnce(), nullptr);

    // Answers Ok to the box shown by AskExportReports.
    rec_.Boxes.NextAnswer = TMessageBoxes::Ok;
    // The name has no extension; the written files gain .jpg or .pdf by format, and both are
    // checked under those names.
    rec_.Files.NextSave = dir_.filePath("grow");
    // With the last flag false only the picture file is written, and no PDF appears.
    page_->AskExportReports(false, false);
    EXPECT_TRUE(ReadFileBytes(dir_.filePath("grow.jpg")).startsWith("\xFF\xD8\xFF"));
    EXPECT_FALSE(QFile::exists(dir_.filePath("grow.pdf")));
    // With the flag true the same item is written as a PDF next to the earlier picture.
    page_->AskExportReports(false, true);
    EXPECT_TRUE(ReadFileBytes(dir_.filePath("grow.pdf")).startsWith("%PDF-1.4"));
    EXPECT_EQ(forms_->PartnerPpfd.Labels.Text("QRLabel29"), "HT300N Spectrum meter");
}

}  // namespace
