// A capture of a simulated instrument reported the way the measurement view
// does it: the report-information dialog answered, then the report forms
// asked for their files and called. LUMORA_KEEP_REPORTS=<folder> keeps the
// PDF files for a person to look at.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "app/settings/ini_file.h"
#include "app/store/measurement_reports.h"
#include "app/store/qr_item_info.h"
#include "app/store/sp_tank_q.h"
#include "colour/records.h"
#include "dialogs/report_info_dialog.h"
#include "reports/capture_fixture.h"
#include "reports/measurement_report.h"
#include "reports/report_forms.h"
#include "reports/report_test_support.h"

namespace {

TEST_F(ReportCaptureTest, SimulatorCaptureGivesTwoOnePagePdfsAndNoPageImageLeft) {
    EnsureGuiApplication();
    qputenv("LUMORA_RESOURCE_DIR", LUMORA_APP_DIR);
    QTemporaryDir dir;
    const QString settings = dir.filePath("settings");
    ASSERT_TRUE(QDir().mkpath(settings));

    // The capture: a multi-position model, so the ID text carries the angle.
    const TankItemPtr item = Capture("RX610T", u"RX610T", u"2026/12/14_10:11:12");
    ASSERT_NE(item, nullptr);
    ASSERT_GT(item->Result->Lux, 0.0f);

    // The record as the view fills it, completed by the dialog.
    const QString langPath = QStringLiteral(LUMORA_SOURCE_DIR "/resources/lang/glang.ini");
    IniFile lang(langPath);
    TQRItemInfo info;
    info.BasicNames = {"CCT", "LUX", "x", "y", "CRI"};
    info.LangCode = "ENG";
    info.LangIni = &lang;
    info.FileName = dir.filePath("rep.pdf");
    info.LiveCapture = 1;
    TfmReportInfomation dialog;
    dialog.BindInfo(&info);
    dialog.edtName->setText("Ann Tester");
    dialog.edtLS->setText("LED panel 4000 K");
    dialog.edtCompany->setText("Test Lab");
    dialog.edtAdr->setText("1 Long Road");
    dialog.sRichEdit1->setPlainText("Panel in the middle of the room");
    dialog.sButton1Click();
    EXPECT_EQ(info.UserName, "Ann Tester");

    TMeasurementReportForms forms;
    TMeasurementReports& reports = forms;
    const QStringList files = reports.ReportFiles(*item, info, 1);
    EXPECT_EQ(files, (QStringList{dir.filePath("rep_p1.pdf"), dir.filePath("rep_p2.pdf")}));
    ASSERT_TRUE(reports.ExportReport(*item, info, 1));
    reports.EndBatch();
    EXPECT_EQ(forms.Page1.Labels.Text("QRLMdl"), QString::fromUtf8("Model NO. :  RX610T_60°"));
    EXPECT_EQ(forms.Page1.Labels.Text("QRLUser"), "User :  Ann Tester");

    for (const QString& path : files) ExpectDocumentPdf(path, {"Ann Tester", "RX610T"});
    EXPECT_FALSE(QFile::exists(QDir(settings).filePath("logReport.jpg")));

    const QByteArray keep = qgetenv("LUMORA_KEEP_REPORTS");
    if (!keep.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(keep));
        for (const QString& path : files) {
            const QString target =
                QDir(QString::fromLocal8Bit(keep)).filePath(QFileInfo(path).fileName());
            QFile::remove(target);
            QFile::copy(path, target);
        }
    }
    qunsetenv("LUMORA_RESOURCE_DIR");
}

// The program's report forms are built (their pictures read) by the first
// report, not while the program starts; an ended batch before any report
// builds nothing.
TEST_F(ReportCaptureTest, ProgramFormsAreBuiltByTheFirstReport) {
    EnsureGuiApplication();
    qputenv("LUMORA_RESOURCE_DIR", LUMORA_APP_DIR);
    QTemporaryDir dir;
    const TankItemPtr item = Capture("RX610T", u"RX610T", u"2026/12/14_10:11:12");
    ASSERT_NE(item, nullptr);
    IniFile lang(QStringLiteral(LUMORA_SOURCE_DIR "/resources/lang/glang.ini"));
    TQRItemInfo info;
    info.BasicNames = {"CCT", "LUX"};
    info.LangCode = "ENG";
    info.LangIni = &lang;
    info.FileName = dir.filePath("rep.pdf");

    TLazyMeasurementReportForms forms;
    TMeasurementReports& reports = forms;
    reports.EndBatch();
    EXPECT_FALSE(forms.Built());
    EXPECT_EQ(reports.ReportFiles(*item, info, 1),
              (QStringList{dir.filePath("rep_p1.pdf"), dir.filePath("rep_p2.pdf")}));
    ASSERT_TRUE(forms.Built());
    forms.Forms().SetFolder(dir.path());
    EXPECT_FALSE(forms.Forms().PicturesLoaded());
    ASSERT_TRUE(reports.ExportReport(*item, info, 1));
    EXPECT_TRUE(forms.Forms().PicturesLoaded());
    reports.EndBatch();
    EXPECT_FALSE(forms.Forms().PicturesLoaded());
    for (const QString& path : reports.ReportFiles(*item, info, 1))
        ExpectDocumentPdf(path, {"RX610T"});
    qunsetenv("LUMORA_RESOURCE_DIR");
}

}  // namespace
