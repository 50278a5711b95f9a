// The log report: captions of the trend charts, the information block, the
// language of its labels, the pictures it loads (none required) and the
// written page (one A4 page of one 794 x 1123 JPEG, PDF 1.4).
#include "log/log_report.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "app/settings/ini_file.h"
#include "app/settings/sp_lang.h"
#include "app/store/log_item.h"
#include "app/store/qr_item_info.h"
#include "app/store/sp_tank_q.h"
#include "reports/report_test_support.h"

namespace {

// Answers the report dialog: OK fills the record like a user, Cancel leaves it.
class FakeReportInfo final : public TReportInfoDialog {
public:
    void BindInfo(TQRItemInfo* info) override {
        bound = info;
        caption = info->FileName;
        langCode = info->LangCode;
    }
    void ShowModal() override {
        ++shown;
        if (!ok || !bound) return;
        bound->Company = "Acme";
        bound->Address = "1 Road";
        bound->PostcodeTown = "12345 Town";
        bound->TestLocation = "Lab 2";
        bound->UserName = "Ann";
        bound->LightSource = "LED panel";
        bound->Memo = "shelf 3";
        bound->Phone = "555-0101";
    }
    TQRItemInfo* bound = nullptr;
    QString caption = "unset", langCode;
    bool ok = true;
    int shown = 0;
};

using ItemPtr = std::unique_ptr<TLogTankItem>;

ItemPtr logItem(float lux, float cct, const char* idText = "ABC_123") {
    auto item = std::make_unique<TLogTankItem>();
    CopyToField(item->Model, u"RX610T");
    CopyToField(item->Time, u"2024/05/06_12:34:56");
    std::strncpy(item->Result.IdText, idText, sizeof item->Result.IdText - 1);
    item->Result.Lux = lux;
    item->Result.Cct = static_cast<std::uint32_t>(cct);
    item->Result.PeakValue = 8.0f;
    auto s = std::make_unique<TSpectrum>();
    s->StartNm = 380;
    s->EndNm = 780;
    s->Count = 401;
    for (int i = 0; i < 401; ++i) s->Values[i] = std::exp(-std::pow((i - 175) / 60.0, 2));
    item->Result.Spectrum.Assign(*s);
    return item;
}

struct LogFixture : ::testing::Test {
    void SetUp() override {
        EnsureGuiApplication();
        ASSERT_TRUE(dir.isValid());
        qputenv("LUMORA_RESOURCE_DIR", LUMORA_APP_DIR);
        items.push_back(logItem(0.5f, 2700));
        items.push_back(logItem(3.0f, 3000));
        items.push_back(logItem(12.0f, 6500));
        for (const ItemPtr& i : items) list.push_back(i.get());
        columns[0] = {{2700, 3000, 6500}, "", "CCT"};
        columns[1] = {{0.5f, 3.0f, 12.0f}, " lx", "LUX"};
        columns[2] = {{1.0f, 2.0f, 4.0f}, "", "555nm"};
        columns[3] = {{0.3f, 0.31f, 0.32f}, "", "x"};
        columns[4] = {{90, 91, 92}, "", "CRI"};
    }
    void TearDown() override { qunsetenv("LUMORA_RESOURCE_DIR"); }

    std::unique_ptr<TlogReportForm> form(const IniFile* lang = nullptr,
                                         int edition = kBuildEdition) {
        auto f = std::make_unique<TlogReportForm>(lang, nullptr, edition);
        f->ReportInfo = &dialog;
        f->DecimalSeparator = '.';
        f->ApplyLanguage("ENG");
        return f;
    }

    QTemporaryDir dir;
    FakeReportInfo dialog;
    std::vector<ItemPtr> items;
    std::vector<TLogTankItem*> list;
    TLogReportColumns columns;
};

TEST(LogReportCaption, RangeAndUnitOfEachColumn) {
    const struct {
        TLogReportColumn column;
        const char* caption;
    } cases[] = {
        {{{2700, 3000, 6500}, "", "CCT"}, "CCT : 2700 ~ 6500"},
        {{{12.0f, 0.5f, 3.0f}, " lx", "LUX"}, "LUX : 0.5000 ~ 12.0 ( lx )"},
        {{{1.0f, 2.0f}, "", "555nm"}, "555nm : 1.00 ~ 2.00 ( mW/m^2 )"},
        {{{1.0f, 2.0f}, " lx", "555nm"}, "555nm : 1.00 ~ 2.00 ( mW/m^2 )"},
        // A value of no value is no part of the range; a column of nothing else reads N/A.
        {{{2700, -999, 6500}, "", "CCT"}, "CCT : 2700 ~ 6500"},
        {{{-999, NAN}, " lx", "LUX"}, "LUX : N/A ( lx )"},
        // A value that is no number is left out, not shown as the range.
        {{{NAN, 5.0f, INFINITY}, "", "Duv"}, "Duv : 5.00 ~ 5.00"},
    };
    for (const auto& c : cases) EXPECT_EQ(LogReportCaption(c.column, '.'), c.caption) << c.caption;
    EXPECT_EQ(LogReportCaption({{0.5f, 12.0f}, " lx", "LUX"}, ','), "LUX : 0,5000 ~ 12,0 ( lx )");
}

TEST(LogReportLogo, ByEdition) {
    EXPECT_EQ(LogReportLogoFile(0), "images/ReportImg/karvonel.jpg");
    EXPECT_EQ(LogReportLogoFile(1), "images/ReportImg/report-OSTRELlogo.jpg");
    EXPECT_EQ(LogReportLogoFile(2), "");
    EXPECT_EQ(LogReportLogoFile(3), "images/ReportImg/Zarel-logo.jpg");
}

TEST_F(LogFixture, InformationBlockFromTheDialogAndTheFirstItem) {
    QTemporaryDir langDir;
    const QString langPath = langDir.filePath("glang.ini");
    ASSERT_TRUE(
        WriteAll(langPath,
                 "[ENG]\nLanglabTitle.Caption=LOG REPORT\nQRLUser.Caption=User :\n"
                 "QRLMdl.Caption=Model NO. :\nQRLDate.Caption=Date :\nQRLTime.Caption=Time :\n"
                 "QRLLit.Caption=Light Source :\nQRLAdr.Caption=Address\n"));
    IniFile lang(langPath);
    auto f = form(&lang);
    EXPECT_EQ(f->Labels.Text("LanglabTitle"), "LOG REPORT");
    ASSERT_TRUE(f->ExportReport(columns, list, &lang, "ENG", dir.filePath("rep.pdf")));
    EXPECT_EQ(dialog.shown, 1);
    // The dialog is titled with the report's path, as the view's report dialog is.
    EXPECT_EQ(dialog.caption, dir.filePath("rep.pdf"));
    const TReportLabels& l = f->Labels;
    EXPECT_EQ(l.Text("QRLMdl"), "Model NO. : RX610T_12");
    EXPECT_EQ(l.Text("QRLUser"), "User : Ann");
    EXPECT_EQ(l.Text("QRLLit"), "Light Source : LED panel");
    EXPECT_EQ(l.Text("QRLAdr"), "Address : 1 Road");
    EXPECT_EQ(l.Text("QRLDate"), "Date : 2024/05/06");
    EXPECT_EQ(l.Text("QRLTime"), "Time : 12:34:56");
    EXPECT_EQ(l.Text("QRLCompany"), "Company : Acme");  // no key in the file: English
    EXPECT_EQ(l.Text("labPhoneNumber"), "555-0101");
    EXPECT_EQ(f->MemoLines, QStringList{"shelf 3"});
    EXPECT_EQ(l.Text("labValue1"), "CCT : 2700 ~ 6500");
    EXPECT_EQ(l.Text("labValue2"), "LUX : 0.5000 ~ 12.0 ( lx )");
    EXPECT_EQ(l.Text("labValue3"), "555nm : 1.00 ~ 4.00 ( mW/m^2 )");

    // A second report starts from the translated captions again.
    items[0]->Result.IdText[3] = 0;  // "ABC": no sub-model suffix
    ASSERT_TRUE(f->ExportReport(columns, list, &lang, "ENG", dir.filePath("rep2.pdf")));
    EXPECT_EQ(l.Text("QRLMdl"), "Model NO. : RX610T");
    EXPECT_EQ(l.Text("QRLUser"), "User : Ann");
}

// Long typed texts end in an ellipsis inside the information block, and the
// document holds no more of them than is drawn.
TEST_F(LogFixture, LongTextsEndInAnEllipsisInsideTheInformationBlock) {
    struct LongTexts final : public TReportInfoDialog {
        void BindInfo(TQRItemInfo* info) override { bound = info; }
        void ShowModal() override {
            bound->UserName = LongText("Ann", "ENDUSER");
            bound->LightSource = LongText("x long light source", "ENDLIGHT");
            bound->Company = LongText("Acme", "ENDCOMPANY");
            bound->Address = LongText("1 Road", "ENDADDRESS");
        }
        TQRItemInfo* bound = nullptr;
    } longTexts;
    IniFile lang(QStringLiteral(LUMORA_SOURCE_DIR "/resources/lang/glang.ini"));
    auto f = form(&lang);
    f->ReportInfo = &longTexts;
    const QString pdf = dir.filePath("rep.pdf");
    ASSERT_TRUE(f->ExportReport(columns, list, &lang, "ENG", pdf));
    const QString words = RunTool("pdftotext", {pdf, "-"}).Output;
    for (const char* tail : {"ENDUSER", "ENDLIGHT", "ENDCOMPANY", "ENDADDRESS"})
        EXPECT_FALSE(words.contains(QLatin1String(tail))) << tail << " in " << words.toStdString();
    EXPECT_EQ(words.count(QChar(u'\u2026')), 4) << words.toStdString();
    // Each column's texts end before the next column or the block's edge.
    const int middle = kLogInfoRect.left() + kLogInfoRect.width() / 2;
    int parts = 0;
    for (const TPdfWord& w : PdfWords(pdf, kA4PagePixels.width())) {
        if (!w.Text.startsWith("part")) continue;
        ++parts;
        EXPECT_LE(w.Box.right(), w.Box.left() < middle ? middle : kLogInfoRect.right() + 1)
            << w.Text.toStdString();
    }
    EXPECT_GT(parts, 0);
}

TEST_F(LogFixture, CancelledDialogStillWritesTheReportAndAMissingTitleKeyShowsEnglish) {
    QTemporaryDir langDir;
    const QString langPath = langDir.filePath("glang.ini");
    ASSERT_TRUE(WriteAll(langPath, "[ENG]\nQRLUser.Caption=User :\n"));
    IniFile lang(langPath);
    auto f = form(&lang);
    EXPECT_EQ(f->Labels.Text("LanglabTitle"), "LOG REPORT");
    dialog.ok = false;
    ASSERT_TRUE(f->ExportReport(columns, list, &lang, "ENG", dir.filePath("rep.pdf")));
    EXPECT_EQ(f->Labels.Text("QRLUser"), "User : ");
    EXPECT_TRUE(QFile::exists(dir.filePath("rep.pdf")));
}

TEST_F(LogFixture, WritesOneA4PageAsADocument) {
    const IniFile lang(QStringLiteral(LUMORA_SOURCE_DIR "/resources/lang/glang.ini"));
    auto f = form(&lang);
    const QString pdf = dir.filePath("log report.pdf");
    ASSERT_TRUE(f->ExportReport(columns, list, &lang, "ENG", pdf));
    EXPECT_EQ(f->Labels.Text("LanglabTitle"), "LOG REPORT");
    EXPECT_FALSE(QFile::exists(dir.filePath("logReport.jpg")));
    // Title, captions with their ranges and the axis numbers are text.
    ExpectDocumentPdf(pdf, {"LOG REPORT", "Information", "CCT : 2700 ~ 6500", "Acme", "0.32"});
    // A person looks at the page: LUMORA_SHOT_DIR gets it as PNG.
    const QString shots = qEnvironmentVariable("LUMORA_SHOT_DIR");
    if (!shots.isEmpty())
        RunTool("pdftoppm",
                {"-png", "-r", "96", "-singlefile", pdf, QDir(shots).filePath("log-report")});
}

TEST_F(LogFixture, PageShowsTheSpectrumInItsColoursAndTheTrendLines) {
    auto f = form();
    ASSERT_TRUE(f->ExportReport(columns, list, nullptr, "ENG", dir.filePath("rep.pdf")));
    const QImage page = f->DrawPage();
    ASSERT_EQ(page.size(), QSize(794, 1123));
    // The spectrum peaks at 555 nm: its area there is green, not grey or white.
    int greenish = 0;
    for (int y = kLogSpectrumRect.top(); y < kLogSpectrumRect.bottom(); ++y)
        for (int x = kLogSpectrumRect.left(); x < kLogSpectrumRect.right(); ++x) {
            const QColor c = page.pixelColor(x, y);
            greenish += c.green() > 150 && c.red() < 150 && c.blue() < 120;
        }
    EXPECT_GT(greenish, 500);
    // Each trend chart carries its own line colour on the page.
    for (int k = 0; k < kLogReportColumns; ++k) {
        ASSERT_EQ(f->ChartValues[k].size(), list.size());
        const QColor want = kLogReportLineColours[k];
        const int top = kLogChartTop + k * kLogChartStep + kLogCaptionHeight;
        int hits = 0;
        for (int y = top; y < top + kLogChartHeight; ++y)
            for (int x = kLogInfoRect.left(); x < kLogInfoRect.right(); ++x)
                hits += page.pixelColor(x, y) == want;
        EXPECT_GT(hits, 20) << "chart " << k;
    }
}

TEST_F(LogFixture, WithoutAnyPictureTheFormIsMadeAndTheReportHasNone) {
    QTemporaryDir empty;
    qputenv("LUMORA_RESOURCE_DIR", empty.path().toUtf8());
    for (int edition : {0, 1, 2, 3}) {
        auto f = form(nullptr, edition);
        EXPECT_TRUE(f->Logo.isNull());
        EXPECT_TRUE(f->Info.isNull());
        EXPECT_TRUE(f->ExportReport(columns, list, nullptr, "ENG", dir.filePath("bare.pdf")));
    }
    // With the drawn pictures beside the program the logo and frame are there
    // (edition 2 has no logo).
    qputenv("LUMORA_RESOURCE_DIR", LUMORA_APP_DIR);
    EXPECT_FALSE(form(nullptr, 1)->Logo.isNull());
    EXPECT_FALSE(form(nullptr, 3)->Logo.isNull());
    EXPECT_FALSE(form(nullptr, 1)->Info.isNull());
    EXPECT_TRUE(form(nullptr, 2)->Logo.isNull());
}

TEST_F(LogFixture, RefusedWritesAndShortColumns) {
    auto f = form();
    // No item: nothing to report from.
    EXPECT_FALSE(f->ExportReport(columns, {}, nullptr, "ENG", dir.filePath("none.pdf")));
    EXPECT_FALSE(QFile::exists(dir.filePath("none.pdf")));
    // An unwritable target: false, no page image left behind.
    EXPECT_FALSE(
        f->ExportReport(columns, list, nullptr, "ENG", dir.filePath("missing/sub/rep.pdf")));
    EXPECT_FALSE(QFile::exists(dir.filePath("logReport.jpg")));
    // A column shorter than the log: the missing values are left out.
    columns[1].Values.resize(1);
    ASSERT_TRUE(f->ExportReport(columns, list, nullptr, "ENG", dir.filePath("short.pdf")));
    EXPECT_EQ(f->Labels.Text("labValue2"), "LUX : 0.5000 ~ 0.5000 ( lx )");
}

}  // namespace

namespace {

// The rows of a chart picture that hold the line's colour.
std::pair<int, int> LineRows(const QImage& chart, const QColor& colour) {
    int top = chart.height(), bottom = -1;
    for (int y = 0; y < chart.height(); ++y)
        for (int x = 0; x < chart.width(); ++x)
            if (chart.pixelColor(x, y) == colour) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return {top, bottom};
}

}  // namespace

// Chromaticity columns change in their third decimal: the value axis fits
// them, so the line spans most of the chart's height instead of lying flat.
TEST(LogTrendChart, AxisFitsSmallValuesAndLeavesMissingOnesOut) {
    EnsureGuiApplication();
    const QColor red(255, 0, 0);
    const struct {
        const char* name;
        std::vector<float> values;
    } cases[] = {{"x", {0.3127f, 0.3131f, 0.3140f, 0.3122f}},
                 {"v'", {0.4683f, 0.4690f, 0.4677f, 0.4686f}},
                 {"CCT with a masked value", {6504, -999, 6550, 6480}},
                 {"Duv with a NaN", {0.0021f, NAN, 0.0035f, 0.0030f}}};
    for (const auto& c : cases) {
        const QImage chart = DrawLogTrendChart(c.values, red, QSize(714, 92));
        const auto [top, bottom] = LineRows(chart, red);
        EXPECT_GT(bottom - top, 92 / 3) << c.name;
    }
    // Nothing but missing values: an empty chart, no line.
    const QImage empty = DrawLogTrendChart({NAN, -999}, red, QSize(714, 92));
    EXPECT_EQ(LineRows(empty, red).second, -1);
}
