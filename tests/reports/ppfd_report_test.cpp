// The PPFD report, its partner-edition form and the single-page form: texts,
// bars, markers, memo, names, the written files, and an HT300N capture
// reported through the view's report interface.
#include "reports/ppfd_report.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "app/settings/ini_file.h"
#include "app/store/qr_item_info.h"
#include "app/store/sp_tank_q.h"
#include "colour/records.h"
#include "draw/cie_diagram.h"
#include "reports/capture_fixture.h"
#include "reports/page_canvas.h"
#include "reports/report_forms.h"
#include "reports/report_test_support.h"

namespace {

using ItemPtr = TankItemPtr;

// Builds an item with known results: PPFD 250.5, PFD-B -999, which the texts show as N/A, every
// colour-rendering value 90, and a 401-point spectrum from 380 to 780 nm that rises to 1 at index
// 200 and falls to 0.2 at index 400. Live is 1, so an empty memo does not fall back to the file
// name.
ItemPtr PlantItem() {
    ItemPtr item(NewTankItem());
    TMeasureResult& r = *item->Result;
    r.Cct = 6500;
    r.Yxy[1] = 0.3127f;
    r.Yxy[2] = 0.3290f;
    r.Yupvp[1] = 0.1978f;
    r.Yupvp[2] = 0.4683f;
    r.Purity = 0.5f;
    r.IntegrationTime = 100;
    r.Lux = 1234.5f;
    r.Ppfd = 250.5f;
    r.PfdB = -999.0f;
    for (int i = 0; i < 15; ++i) r.CriR[i] = 90.0f;
    TSpectrum& s = *r.Spectrum;
    s.StartNm = 380;
    s.EndNm = 780;
    s.Count = 401;
    for (int i = 0; i < 401; ++i) s.Values[i] = i < 200 ? i / 200.0f : 1.0f - (i - 200) / 250.0f;
    CopyToField(item->Model, u"HT300N");
    CopyToField(item->Time, u"2020/05/01_13:45:07");
    CopyToField(item->Name, u"/data/plants/lamp one.txt");
    item->Live = 1;
    return item;
}

// A later feature with the same name replaces an earlier one.
std::map<QString, TPpfdFeature> ByName(const std::vector<TPpfdFeature>& features) {
    std::map<QString, TPpfdFeature> out;
    for (const TPpfdFeature& f : features) out[f.Name] = f;
    return out;
}

TEST(PpfdTexts, TimeFeaturesAndBasicRows) {
    // The underscore between date and time becomes a space.
    EXPECT_EQ(PpfdTimeText("2020/05/01_13:45:07"), "2020/05/01 13:45:07");
    const ItemPtr item = PlantItem();
    auto f = ByName(PpfdFeatures(*item, '.'));
    // With the dot as decimal separator, I-Time 100 shows one decimal, Purity 0.5 shows as 50.0,
    // and the 1000 below shows none.
    EXPECT_EQ(PpfdFeatures(*item, '.').size(), 41u);
    EXPECT_EQ(f["I-Time"].Value, ": 100.0");
    EXPECT_EQ(f["I-Time"].Caption, "( ms )");
    EXPECT_EQ(f["x"].Value, ": 0.3127");
    EXPECT_EQ(f["Purity"].Value, ": 50.0");
    EXPECT_EQ(f["CCT"].Value, ": 6500");
    EXPECT_EQ(f["LUX"].Caption, "( lx )");
    EXPECT_EQ(f["PFD-B"].Value, ": N/A");
    // Microsecond time switches the caption to us, and UnitFlag 1 switches the luminance caption
    // to nits.
    item->Result->IntegrationTime = 1000;
    item->Result->TimeInMicroseconds = 1;
    item->UnitFlag = 1;
    f = ByName(PpfdFeatures(*item, '.'));
    EXPECT_EQ(f["I-Time"].Value, ": 1000");
    EXPECT_EQ(f["I-Time"].Caption, "( us )");
    EXPECT_EQ(f["Lv"].Caption, "( nits )");
    // -999 marks a missing value here too and is shown as N/A.
    item->Result->IntegrationTime = -999;
    EXPECT_EQ(ByName(PpfdFeatures(*item, '.'))["I-Time"].Value, ": N/A");

    // The basic rows come in a fixed order, PPFD first and then PFD-B.
    const auto basic = PpfdBasicRows(*item, '.');
    EXPECT_EQ(basic[0].first, "PPFD");
    EXPECT_EQ(basic[0].second, ": 250.5");
    EXPECT_EQ(basic[1].first, "PFD-B");
    EXPECT_EQ(basic[1].second, ": N/A");
}

TEST(PpfdTexts, FileNames) {
    const struct {
        const char* in;
        const char* pdf;
        const char* jpg;
    } cases[] = {{"/r/grow", "/r/grow.pdf", "/r/grow.jpg"},
                 {"/r/grow.pdf", "/r/grow.pdf", "/r/grow.pdf.jpg"},
                 {"/r/grow.PDF", "/r/grow.pdf", "/r/grow.PDF.jpg"},
                 {"/r/grow.JPEG", "/r/grow.JPEG.pdf", "/r/grow.JPEG"},
                 {"/r/g.jpg", "/r/g.jpg.pdf", "/r/g.jpg"}};
    // The PDF name drops a .pdf suffix of any case and adds a lower-case one. The JPEG name keeps
    // a .jpg or .JPEG suffix and otherwise adds .jpg, so grow.pdf becomes grow.pdf.jpg.
    for (const auto& c : cases) {
        EXPECT_EQ(PpfdPdfName(c.in), c.pdf) << c.in;
        EXPECT_EQ(PpfdJpegName(c.in), c.jpg) << c.in;
    }
}

TEST(PpfdBars, LengthsOutlinesAndHiddenBars) {
    const ItemPtr item = PlantItem();
    TMeasureResult& r = *item->Result;
    r.CriR[8] = -120.0f;
    r.CriR[4] = -20.0f;
    r.CriR[10] = -150.0f;  // only R9 is capped
    // Widths follow the absolute value at about 2.83 pixels a point: 90 gives 254, -20 gives 56
    // and -150 gives 424. Index 8 at -120 stops at 283, the width for 100. The negative values
    // checked get a black outline three pixels wide.
    TPpfdBars bars = PpfdCriBars(r);
    EXPECT_EQ(bars[8].Width, 283);
    EXPECT_EQ(bars[8].Pen, QColor(Qt::black));
    EXPECT_EQ(bars[8].PenWidth, 3);
    EXPECT_EQ(bars[4].Width, 56);
    EXPECT_EQ(bars[4].Pen, QColor(Qt::black));
    EXPECT_EQ(bars[10].Width, 424);
    EXPECT_EQ(bars[0].Width, 254);
    EXPECT_EQ(bars[0].Pen, kPpfdBarColours[0]);
    EXPECT_EQ(bars[11].Fill, QColor(32, 29, 166));
    // A missing value at index 8 hides that bar and every later one, while the first eight keep
    // their widths.
    r.CriR[8] = -999.0f;
    bars = PpfdCriBars(r);
    for (int i = 0; i < 8; ++i) EXPECT_GT(bars[i].Width, 0) << i;
    for (int i = 8; i < 15; ++i) EXPECT_EQ(bars[i].Width, 0) << i;
    // A missing first value hides every bar and its outline, even with index 8 valid again.
    r.CriR[0] = -999.0f;
    r.CriR[8] = 90.0f;
    bars = PpfdCriBars(r);
    for (const TPpfdBar& b : bars) {
        EXPECT_EQ(b.Width, 0);
        EXPECT_FALSE(b.PenVisible);
    }
}

TEST(PpfdReport, MarkerMemoAndPeakLabel) {
    EnsureGuiApplication();
    // Marker positions are pixel points in the diagram images; the pixel at the 1931 point is
    // checked below to be dark, its channels summing under 60.
    EXPECT_EQ(PpfdMarkerPoint(kCieKind1931, 0.3127, 0.3290), QPoint(257, 394));
    EXPECT_EQ(PpfdMarkerPoint(kCieKind1976, 0.0, 0.7), QPoint(53, 20));
    const ItemPtr item = PlantItem();
    TspQRItemPPF form;
    // The memo holds a literal backslash and n, which FillReport splits into two lines. The third
    // field, 12.5, becomes the peak label with two decimals. The second, 449 nm, places it: 20 + 7
    // + 69 / 400 * 972, truncated to 167.
    form.FillReport(*item,
                    {QStringLiteral("a\\nb"), QStringLiteral("449 nm"), QStringLiteral("12.5")},
                    "Ann", "LED");
    const QRgb centre = form.Cie1931.pixel(257, 394);
    EXPECT_LT(qRed(centre) + qGreen(centre) + qBlue(centre), 60);
    EXPECT_EQ(form.MemoLines, (QStringList{"a", "b"}));
    EXPECT_EQ(form.Labels.Text("QRLabel21"), "Ann");
    EXPECT_EQ(form.Labels.Text("QRLabel31"), "LED");
    EXPECT_EQ(form.Labels.Text("QRLabel27"), "2020/05/01 13:45:07");
    EXPECT_EQ(form.Labels.Text("QRLabel29"), "HT300N");
    EXPECT_EQ(form.Labels.Text("QRLUser"), "User :");  // no language file: English
    EXPECT_EQ(form.Labels.Text("QRLabel6"), "CIE1931");
    ASSERT_TRUE(form.PeakLabelShown);
    EXPECT_EQ(form.PeakLabel, "Max = 12.50(mW/m2)");
    EXPECT_EQ(form.PeakLabelLeft, 20 + 7 + 167);  // (449 - 380) / 400 * 972

    // A long memo wraps at the box; an empty memo of a loaded item shows its file name.
    const QString longMemo = QString("word ").repeated(200);
    form.FillReport(*item, {longMemo, "x", "1"}, "", "");
    ASSERT_GT(form.MemoLines.size(), 1);
    QFont font = ReportFont("Droid Sans Fallback", 12);
    font.setPixelSize(15);
    // Each wrapped line, without edge spaces, fits the 623-pixel memo box in a 15-pixel font.
    for (const QString& line : form.MemoLines)
        EXPECT_LE(QFontMetrics(font).horizontalAdvance(line.trimmed()), 623);
    // The left edge is -50 nm, so the label starts off the page: -430 / 400 * 972 is -1044.9,
    // truncated to -1044.
    EXPECT_EQ(form.PeakLabelLeft,
              20 + 7 + static_cast<int>((-50 - 380) / 400.0 * 972));  // no digits: -50
    // With Live at 0 and an empty memo, the memo shows the item name without its folder; with Live
    // at 1 it stays empty.
    item->Live = 0;
    form.FillReport(*item, {"", "", ""}, "", "");
    EXPECT_EQ(form.MemoLines, (QStringList{"lamp one.txt"}));
    item->Live = 1;
    form.FillReport(*item, {"", "", ""}, "", "");
    EXPECT_TRUE(form.MemoLines.isEmpty());
    // A spectrum without width has no peak label.
    item->Result->Spectrum->EndNm = item->Result->Spectrum->StartNm;
    form.FillReport(*item, {"", "500", "1"}, "", "");
    EXPECT_FALSE(form.PeakLabelShown);
    const QImage page = form.DrawPage();
    EXPECT_EQ(page.size(), QSize(1123, 1587));
}

// The small band captions under the feature names ("(700~780nm)" ...) show
// whole: no ink on the outer columns of their boxes, where a cut text runs
// through.
TEST(PpfdReport, FeatureCaptionsShowWhole) {
    EnsureGuiApplication();
    const ItemPtr item = PlantItem();
    TspQRItemPPF form;
    form.FillReport(*item, {"", "500", "1"}, "", "");
    const QImage page = form.DrawPage();
    // The form's band origin and feature grid.
    const int bandLeft = 38, bandTop = 121;
    const int nameLeft[7] = {31, 176, 318, 462, 608, 751, 891};
    const int tops[6] = {1080, 1120, 1161, 1201, 1243, 1284};
    int captions = 0;
    for (const TPpfdFeature& f : form.Features) {
        if (f.Caption.isEmpty()) continue;
        SCOPED_TRACE(f.Caption.toStdString());
        ++captions;
        // The first cell of the first row starts at 29 instead of the column's 31.
        const int left = bandLeft + (f.Column == 0 && f.Row == 0 ? 29 : nameLeft[f.Column]);
        const int top = bandTop + tops[f.Row] + 18;
        int dark = 0;
        // Scans 14 rows at two columns on each edge of a caption box 70 pixels wide. A pixel whose
        // channels sum below 450 counts as ink, and ink there means a caption ran past its box.
        for (int y = top; y < top + 14; ++y)
            for (const int x : {left, left + 1, left + 70, left + 71}) {
                const QRgb c = page.pixel(x, y);
                dark += qRed(c) + qGreen(c) + qBlue(c) < 450;
            }
        EXPECT_EQ(dark, 0);
    }
    // Makes sure the loop did not pass merely because few features had captions.
    EXPECT_GT(captions, 10);
}

// A long user and light source end in an ellipsis inside the information
// box, on either form, and the document holds no more of them than is
// drawn.
TEST(PpfdReport, LongTextsEndInAnEllipsisInsideTheInformationBox) {
    EnsureGuiApplication();
    QTemporaryDir dir;
    const ItemPtr item = PlantItem();
    const TPpfdRow row{"memo", "450", "3.2"};
    const QString user = LongText("Ann Tester", "ENDUSER");
    const QString light = LongText("x long light source", "ENDLIGHT");
    TspQRItemPPF own;
    TspQRItemPPF_zarel partner;
    // Both forms go through the same base-class call with the PDF flag set, so each writes its
    // path plus .pdf.
    for (TspQRItemPPF* form : {&own, static_cast<TspQRItemPPF*>(&partner)}) {
        const QString path = dir.filePath(form == &own ? "own" : "partner");
        ASSERT_TRUE(form->ExportReport(*item, row, path, user, light, 1));
        const QString pdf = path + ".pdf";
        SCOPED_TRACE(pdf.toStdString());
        const QString words = RunTool("pdftotext", {pdf, "-"}).Output;
        // Neither end marker reaches the document, and exactly two ellipses appear, one for the
        // user and one for the light source.
        EXPECT_FALSE(words.contains("ENDUSER") || words.contains("ENDLIGHT"))
            << words.toStdString();
        EXPECT_EQ(words.count(QChar(u'\u2026')), 2) << words.toStdString();
        // The information box picture: 684 pixels wide from 38 + 26.
        int parts = 0;
        // Words are mapped onto A3 page pixels, and each word starting with part must end at or
        // before 748, the right edge of the information box.
        for (const TPdfWord& w : PdfWords(pdf, kA3PagePixels.width())) {
            if (!w.Text.startsWith("part")) continue;
            ++parts;
            EXPECT_LE(w.Box.right(), 38 + 26 + 684) << w.Text.toStdString();
        }
        EXPECT_GT(parts, 0);
    }
}

TEST(PpfdReport, PartnerFormWritesPdfOrJpegByFlag) {
    EnsureGuiApplication();
    QTemporaryDir dir;
    TspQRItemPPF_zarel form;
    const ItemPtr item = PlantItem();
    const TPpfdRow row{"memo", "450", "3.2"};
    // Flag 1 writes grow.pdf and flag 0 writes grow.jpg, shown by the PDF header and by the JPEG
    // start-of-image bytes.
    ASSERT_TRUE(form.ExportReport(*item, row, dir.filePath("grow"), "u", "l", 1));
    EXPECT_TRUE(ReadAll(dir.filePath("grow.pdf")).startsWith("%PDF-1.4"));
    ASSERT_TRUE(form.ExportReport(*item, row, dir.filePath("grow"), "u", "l", 0));
    EXPECT_TRUE(ReadAll(dir.filePath("grow.jpg")).startsWith("\xFF\xD8\xFF"));
    EXPECT_EQ(form.Labels.Text("QRLabel29"), "HT300N Spectrum meter");
    EXPECT_EQ(form.Labels.Text("QRLMdl"), "Instrument :");
    // Neither export leaves a temporary JPEG in the output folder.
    EXPECT_FALSE(QFile::exists(dir.filePath("tmp.jpg")));
    // A folder that cannot be written: false.
    EXPECT_FALSE(form.ExportReport(*item, row, dir.filePath("none/grow"), "u", "l", 0));
    EXPECT_FALSE(form.ExportReport(*item, row, dir.filePath("none/grow"), "u", "l", 1));
}

TEST(PpfdReport, PartnerEditionSendsHt300nItemsToThePartnerForm) {
    EnsureGuiApplication();
    QTemporaryDir dir;
    const ItemPtr item = PlantItem();
    TQRItemInfo info;
    info.FileName = dir.filePath("grow");
    info.UserName = "Ann";
    info.LightSource = "LED";
    // The same checks run for edition 1 and for the partner edition, through the
    // TMeasurementReports interface, which picks the form by edition and model.
    for (const int edition : {1, kPartnerEdition}) {
        TMeasurementReportForms forms;
        forms.Edition = edition;
        TMeasurementReports& reports = forms;
        // ReportFiles gives the names an export will write. The file is then removed, so the
        // export below must create it.
        EXPECT_EQ(reports.ReportFiles(*item, info, 1), QStringList{dir.filePath("grow.pdf")});
        QFile::remove(dir.filePath("grow.pdf"));
        ASSERT_TRUE(reports.ExportReport(*item, info, 1));
        EXPECT_TRUE(ReadAll(dir.filePath("grow.pdf")).startsWith("%PDF-1.4"));
        const TspQRItemPPF& used = edition == kPartnerEdition ? forms.PartnerPpfd : forms.Ppfd;
        const TspQRItemPPF& unused = edition == kPartnerEdition ? forms.Ppfd : forms.PartnerPpfd;
        // Only the chosen form is filled; the other's user label stays empty.
        EXPECT_EQ(used.Labels.Text("QRLabel21"), "Ann");
        EXPECT_EQ(unused.Labels.Text("QRLabel21"), "");
        EXPECT_EQ(used.Labels.Text("QRLabel29"),
                  edition == kPartnerEdition ? "HT300N Spectrum meter" : "HT300N");
        // Without the PDF flag the partner form writes the page as JPEG; the
        // shipped form and the two-page report write PDF files either way.
        const QString expected = dir.filePath(edition == kPartnerEdition ? "grow.jpg" : "grow.pdf");
        EXPECT_EQ(reports.ReportFiles(*item, info, 0), QStringList{expected});
        QFile::remove(expected);
        ASSERT_TRUE(reports.ExportReport(*item, info, 0));
        EXPECT_TRUE(
            ReadAll(expected).startsWith(edition == kPartnerEdition ? "\xFF\xD8\xFF" : "%PDF-1.4"));
        // An item with another model gets the two-page report, named with _p1 and _p2.
        const ItemPtr other = PlantItem();
        CopyToField(other->Model, u"RX610T");
        EXPECT_EQ(reports.ReportFiles(*other, info, 0),
                  (QStringList{dir.filePath("grow_p1.pdf"), dir.filePath("grow_p2.pdf")}));
    }
}

TEST(SinglePageForm, BarsAfterStartUp) {
    EnsureGuiApplication();
    TspQRItem form;
    // A new form starts with no pages counted and a loaded logo. Each bar is 8 pixels high and
    // zero wide, with fill and outline visible in its own colour.
    EXPECT_EQ(form.PageCounter, 0u);
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(form.Bars[i].Height, 8);
        EXPECT_EQ(form.Bars[i].Width, 0);
        EXPECT_TRUE(form.Bars[i].PenVisible);
        EXPECT_TRUE(form.Bars[i].FillVisible);
        EXPECT_EQ(form.Bars[i].Fill, kPpfdBarColours[i]);
        EXPECT_EQ(form.Bars[i].Pen, kPpfdBarColours[i]);
    }
    EXPECT_FALSE(form.Logo.isNull());
}

TEST_F(ReportCaptureTest, Ht300nCaptureGivesOnePagePdfWithTheTypedTexts) {
    EnsureGuiApplication();
    // The resource directory set here is cleared at the end of the test.
    qputenv("LUMORA_RESOURCE_DIR", LUMORA_APP_DIR);
    QTemporaryDir dir;
    const TankItemPtr item = Capture("HT300N", u"HT300N", u"2026/12/14_10:11:12");
    ASSERT_NE(item, nullptr);

    TQRItemInfo info;
    // A name that already ends in .pdf is used as it is, with no second suffix.
    info.FileName = dir.filePath("grow.pdf");
    info.UserName = "Ann Tester";
    info.LightSource = "Grow light";
    // With this language file and code, the labels and the report title come out in English.
    const IniFile lang(QStringLiteral(LUMORA_SOURCE_DIR "/resources/lang/glang.ini"));
    info.LangCode = "ENG";
    info.LangIni = &lang;
    TMeasurementReportForms forms;
    TMeasurementReports& reports = forms;
    EXPECT_EQ(reports.ReportFiles(*item, info, 1), QStringList{dir.filePath("grow.pdf")});
    ASSERT_TRUE(reports.ExportReport(*item, info, 1));
    EXPECT_EQ(forms.Ppfd.Labels.Text("QRLabel21"), "Ann Tester");
    EXPECT_EQ(forms.Ppfd.Labels.Text("QRLabel31"), "Grow light");
    EXPECT_EQ(forms.Ppfd.Labels.Text("QRLUser"), "User :");
    EXPECT_EQ(forms.Ppfd.Labels.Text("QRLTit"), "SPECTRUM TEST REPORT");
    const QString pdf = dir.filePath("grow.pdf");
    ExpectDocumentPdf(pdf, {"SPECTRUM TEST REPORT", "User :", "Ann Tester", "Grow light", "PPFD"});
    EXPECT_FALSE(QFile::exists(dir.filePath("tmp.jpg")));
    // EndBatch resets the single-page form's page counter to zero.
    forms.Single.PageCounter = 7;
    reports.EndBatch();
    EXPECT_EQ(forms.Single.PageCounter, 0u);
    const QByteArray keep = qgetenv("LUMORA_KEEP_REPORTS");
    // When the keep variable names a folder, the written PDF is copied there; nothing in the test
    // depends on the copy.
    if (!keep.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(keep));
        const QString target = QDir(QString::fromLocal8Bit(keep)).filePath("grow.pdf");
        QFile::remove(target);
        QFile::copy(pdf, target);
    }
    qunsetenv("LUMORA_RESOURCE_DIR");
}

}  // namespace
