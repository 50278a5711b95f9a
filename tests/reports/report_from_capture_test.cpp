// A capture of a simulated instrument reported the way the measurement view
// does it: the report-information dialog answered, then the report forms
// asked for their files and called. LUMORA_KEEP_REPORTS=<folder> keeps the
// PDF files for a person to look at.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <array>

#include "app/settings/ini_file.h"
#include "app/store/data_table.h"
#include "app/store/measurement_reports.h"
#include "app/store/omlex_cds.h"
#include "app/store/qr_item_info.h"
#include "app/store/sp_tank_q.h"
#include "colour/records.h"
#include "dialogs/report_info_dialog.h"
#include "draw/tm30_vector.h"
#include "files/measurement_file.h"
#include "files/measurement_table.h"
#include "reports/capture_fixture.h"
#include "reports/measurement_report.h"
#include "reports/page_canvas.h"
#include "reports/ppfd_report.h"
#include "reports/report_forms.h"
#include "reports/report_test_support.h"
#include "reports/tm30_report.h"

namespace {

// The program's English language file.
const QString kLanguageFile = QStringLiteral(LUMORA_SOURCE_DIR "/resources/lang/glang.ini");

// The record the view fills for an English report into the file.
TQRItemInfo EnglishRecord(const IniFile& lang, const std::array<QString, 5>& basicNames,
                          const QString& fileName) {
    TQRItemInfo info;
    info.BasicNames = basicNames;
    info.LangCode = "ENG";
    info.LangIni = &lang;
    info.FileName = fileName;
    return info;
}

// With LUMORA_KEEP_REPORTS=<folder>, copies the files there for a person to
// look at.
void KeepReports(const QStringList& files) {
    const QByteArray keep = qgetenv("LUMORA_KEEP_REPORTS");
    if (keep.isEmpty()) return;
    const QDir folder(QString::fromLocal8Bit(keep));
    QDir().mkpath(folder.path());
    for (const QString& path : files) {
        const QString target = folder.filePath(QFileInfo(path).fileName());
        QFile::remove(target);
        QFile::copy(path, target);
    }
}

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
    IniFile lang(kLanguageFile);
    TQRItemInfo info =
        EnglishRecord(lang, {"CCT", "LUX", "x", "y", "CRI"}, dir.filePath("rep.pdf"));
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
    EXPECT_EQ(forms.Page1.Labels.Text("QRLMdl"), QString::fromUtf8("Model NO. : RX610T_60°"));
    EXPECT_EQ(forms.Page1.Labels.Text("QRLUser"), "User : Ann Tester");

    for (const QString& path : files) ExpectDocumentPdf(path, {"Ann Tester", "RX610T"});
    EXPECT_FALSE(QFile::exists(QDir(settings).filePath("logReport.jpg")));

    KeepReports(files);
    qunsetenv("LUMORA_RESOURCE_DIR");
}

// A capture of an HT500N with long free texts, as the measurement report and
// the TM-30 report write it: each free text is shortened with an ellipsis in
// its box and the document holds no more of it than is drawn; the basic
// box's PPFD shows whole with its unit. LUMORA_KEEP_REPORTS=<folder> keeps
// the PDF files for a person to look at.
TEST_F(ReportCaptureTest, LongTextsEndInAnEllipsisAndValuesShowWholeWithTheirUnits) {
    EnsureGuiApplication();
    qputenv("LUMORA_RESOURCE_DIR", LUMORA_APP_DIR);
    QTemporaryDir dir;
    const TankItemPtr item = Capture("HT500N", u"HT500N", u"2026/12/14_10:11:12");
    ASSERT_NE(item, nullptr);
    IniFile lang(kLanguageFile);
    TQRItemInfo info =
        EnglishRecord(lang, {"CCT", "LUX", "PPFD", "x", "y"}, dir.filePath("rep.pdf"));
    info.UserName = LongText("Ann Tester of the lighting lab", "ENDUSER");
    info.LightSource = LongText("x long light source :description", "ENDLIGHT");
    info.Company = LongText("Test Lab", "ENDCOMPANY");
    info.Address = LongText("1 Long Road", "ENDADDRESS");
    info.Memo = LongText("Panel in the middle of the room", "ENDMEMO");
    EXPECT_EQ(info.LightSource.size(), 300);

    TMeasurementReportForms forms;
    ASSERT_TRUE(forms.ExportReport(*item, info, 1));
    const QString ppfd = forms.Page1.BasicValues[2];
    EXPECT_TRUE(ppfd.endsWith(QStringLiteral(" umolm-2s-1"))) << ppfd.toStdString();
    TTm30Report tm30;
    info.FileName = dir.filePath("tm30.pdf");
    ASSERT_TRUE(tm30.ExportPage1(*item, info));
    ASSERT_TRUE(tm30.ExportPage2(*item, info));

    // Each free text's box on the page (pixels) and the whole text it was given.
    struct TBox {
        QRectF Place;
        QString Whole;
    };
    const auto detail = [](int x, int y, int w, int h) { return QRectF(38 + x, 188 + y, w, h); };
    const TReportLabels& labels = forms.Page1.Labels;
    const std::vector<TBox> measurement = {
        {detail(56, 106, 489, 40), labels.Text("QRLUser")},
        {detail(568, 157, 440, 40), labels.Text("QRLLit")},
        {detail(56, 255, 937, 87), info.Memo},
        {detail(40, 1731, 1100, 40), labels.Text("QRLCompany")},
        {detail(40, 1795, 1100, 40), labels.Text("QRLAdr")},
    };
    const TReportInformation texts = ReportInformation(*item, info);
    const std::vector<TBox> tm30Boxes = {
        {QRectF(62, 256, 480, 36), texts.User},      {QRectF(558, 296, 430, 36), texts.LightSource},
        {QRectF(62, 372, 920, 110), texts.Memo},     {QRectF(38, 1784, 1000, 36), texts.Company},
        {QRectF(38, 1824, 1000, 36), texts.Address},
    };
    EXPECT_EQ(texts.LightSource, "Light Source : " + info.LightSource);
    const struct {
        const char* file;
        const std::vector<TBox>& boxes;
    } pages[] = {{"rep_p1.pdf", measurement},
                 {"rep_p2.pdf", measurement},
                 {"tm30_p1.pdf", tm30Boxes},
                 {"tm30_p2.pdf", tm30Boxes}};
    for (const auto& page : pages) {
        SCOPED_TRACE(page.file);
        const QString pdf = dir.filePath(page.file);
        ExpectDocumentPdf(pdf, {"Ann Tester", "HT500N"});
        const QString words = RunTool("pdftotext", {pdf, "-"}).Output;
        for (const char* tail : {"ENDUSER", "ENDLIGHT", "ENDCOMPANY", "ENDADDRESS", "ENDMEMO"})
            EXPECT_FALSE(words.contains(QLatin1String(tail)))
                << tail << " in " << words.toStdString();
        const std::vector<TPdfWord> all = PdfWords(pdf, kA2PagePixels.width());
        for (const TBox& box : page.boxes) {
            SCOPED_TRACE(box.Whole.left(30).toStdString());
            QStringList shown;
            for (const TPdfWord& w : all) {
                if (!box.Place.contains(w.Box.center())) continue;
                shown << w.Text;
                EXPECT_LE(w.Box.right(), box.Place.right() + 1) << w.Text.toStdString();
                EXPECT_GE(w.Box.left(), box.Place.left() - 1) << w.Text.toStdString();
            }
            // The beginning of the text (more than its caption), then the ellipsis.
            const QString text = shown.join(u' ');
            EXPECT_TRUE(text.endsWith(QChar(u'\u2026'))) << text.toStdString();
            EXPECT_TRUE(box.Whole.simplified().startsWith(text.chopped(1))) << text.toStdString();
            EXPECT_GT(text.size(), 20) << text.toStdString();
        }
        if (!QString(page.file).startsWith("rep")) continue;
        // The PPFD of the basic box: the value and its whole unit in the box.
        const QRectF value = detail(1300, 112 + 46 * 2, 195, 40);
        QStringList shown;
        for (const TPdfWord& w : all) {
            if (!value.contains(w.Box.center())) continue;
            shown << w.Text;
            EXPECT_LE(w.Box.right(), value.right() + 1) << w.Text.toStdString();
        }
        EXPECT_EQ(shown.join(u' '), ppfd);
    }

    QStringList files;
    for (const auto& page : pages) files << dir.filePath(page.file);
    KeepReports(files);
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
    IniFile lang(kLanguageFile);
    const TQRItemInfo info = EnglishRecord(lang, {"CCT", "LUX"}, dir.filePath("rep.pdf"));

    TLazyMeasurementReportForms forms;
    TMeasurementReports& reports = forms;
    reports.EndBatch();
    EXPECT_FALSE(forms.Built());
    EXPECT_EQ(reports.ReportFiles(*item, info, 1),
              (QStringList{dir.filePath("rep_p1.pdf"), dir.filePath("rep_p2.pdf")}));
    ASSERT_TRUE(forms.Built());
    EXPECT_FALSE(forms.Forms().PicturesLoaded());
    ASSERT_TRUE(reports.ExportReport(*item, info, 1));
    EXPECT_TRUE(forms.Forms().PicturesLoaded());
    reports.EndBatch();
    EXPECT_FALSE(forms.Forms().PicturesLoaded());
    for (const QString& path : reports.ReportFiles(*item, info, 1))
        ExpectDocumentPdf(path, {"RX610T"});
    qunsetenv("LUMORA_RESOURCE_DIR");
}

// A capture as the view keeps it in its list (TSPTankQMgr::AddMeasurement
// lets the computation's work buffers go) gives the same files, data list
// row and report pages, byte for byte and pixel for pixel, as the full
// record the capture made: RX610T (TM-30 and CRI pages), HT500N and HT300N
// (the plant-light report).
TEST_F(ReportCaptureTest, AStoredRowWritesAndReportsAsTheFullCaptureDoes) {
    EnsureGuiApplication();
    qputenv("LUMORA_RESOURCE_DIR", LUMORA_APP_DIR);
    IniFile lang(kLanguageFile);
    for (const char* model : {"RX610T", "HT500N", "HT300N"}) {
        SCOPED_TRACE(model);
        const QString modelText = QString::fromLatin1(model);
        const TankItemPtr full = Capture(
            model, reinterpret_cast<const char16_t*>(modelText.utf16()), u"2026/12/14_10:11:12");
        ASSERT_NE(full, nullptr);
        ASSERT_TRUE(SpcHasWorkBuffers(full->Result));
        TSPTankQMgr list;
        list.Now = [] { return QDateTime(QDate(2026, 12, 14), QTime(10, 11, 12)); };
        TSPTankItem* stored = list.AddMeasurement(full->Result, modelText, u"00001234");
        ASSERT_NE(stored, nullptr);
        EXPECT_FALSE(SpcHasWorkBuffers(stored->Result));
        // The full item with the texts the list gave the stored one.
        for (auto field : {&TSPTankItem::Name, &TSPTankItem::Memo})
            std::copy(std::begin(stored->*field), std::end(stored->*field), full.get()->*field);
        std::copy(std::begin(stored->Model), std::end(stored->Model), full->Model);
        std::copy(std::begin(stored->SN), std::end(stored->SN), full->SN);
        std::copy(std::begin(stored->Time), std::end(stored->Time), full->Time);
        full->State = stored->State;
        full->Color = stored->Color;
        full->UnitFlag = stored->UnitFlag;
        const std::vector<TSPTankItem*> both = {full.get(), stored};

        for (char separator : {'.', ','}) {
            EXPECT_EQ(MeasurementFileText(stored, separator),
                      MeasurementFileText(full.get(), separator));
            EXPECT_EQ(MeasurementTableText({stored}, separator),
                      MeasurementTableText({full.get()}, separator));
        }
        // The data list's row.
        std::array<TDataTable, 2> tables;
        for (std::size_t i = 0; i < 2; ++i) {
            TOmlexCDS cds(&tables[i], '.');
            ASSERT_EQ(cds.AddRow(both[i]), 1);
        }
        for (int f = 0; f < tables[0].FieldCount(); ++f)
            EXPECT_EQ(tables[1].Value(0, f), tables[0].Value(0, f))
                << tables[0].FieldAt(f).Name.toStdString();

        // The report pages.
        TQRItemInfo info = EnglishRecord(lang, {"CCT", "LUX", "PPFD", "CRI", "Rf"}, "rep.pdf");
        info.LiveCapture = 1;
        std::array<std::vector<QImage>, 2> pages;
        for (std::size_t i = 0; i < 2; ++i) {
            const TSPTankItem& item = *both[i];
            TMeasurementReportForms forms;
            forms.LoadPictures();
            pages[i].push_back(forms.Page1.DrawPage(item, info));
            pages[i].push_back(forms.Page2.DrawPage(item, info));
            pages[i].push_back(DrawTm30ReportPage1(item, info, DrawHueWheel(460), {}));
            pages[i].push_back(DrawTm30ReportPage2(item, info));
            tables[i].Locate(0, tables[i].Value(0, 0).toString(), false);
            forms.Ppfd.FillReport(item, PpfdRowOf(tables[i]), "user", "light");
            pages[i].push_back(forms.Ppfd.DrawPage());
        }
        for (std::size_t k = 0; k < pages[0].size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_FALSE(pages[0][k].isNull());
            EXPECT_TRUE(pages[1][k] == pages[0][k]);
        }
    }
    qunsetenv("LUMORA_RESOURCE_DIR");
}

}  // namespace
