// The TM-30 report pages: names, information texts and the graphics by pixel
// probes. The TM-30 page's report command is tested with the page.
#include "reports/tm30_report.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <functional>

#include "app/settings/ini_file.h"
#include "app/store/qr_item_info.h"
#include "app/store/sp_tank_q.h"
#include "colour/records.h"
#include "colour/result_ops.h"
#include "colour/wavelength_color.h"
#include "draw/draw_support.h"
#include "reports/measurement_report.h"
#include "reports/ppfd_report.h"
#include "reports/report_page_draw.h"
#include "reports/report_test_support.h"
#include "support/default_locale_scope.h"

namespace {

using ItemPtr = std::unique_ptr<TSPTankItem>;

// A trailing ".pdf" of the chosen name is dropped whatever its case, then the page suffix and a
// lower-case ".pdf" are added: "/d/REP.PDF" gives "/d/REP_p1.pdf", while "/d/a.pdf.txt" ends in
// ".txt" and so keeps its inner ".pdf".
TEST(ReportNames, PageFilesByChosenName) {
    const struct {
        const char* chosen;
        const char* p1;
    } cases[] = {{"/d/rep", "/d/rep_p1.pdf"},
                 {"/d/rep.pdf", "/d/rep_p1.pdf"},
                 {"/d/REP.PDF", "/d/REP_p1.pdf"},
                 {"/d/a.pdf.txt", "/d/a.pdf.txt_p1.pdf"}};
    for (const auto& c : cases) EXPECT_EQ(ReportPageFileName(c.chosen, "_p1"), c.p1) << c.chosen;
    EXPECT_EQ(ReportPageFileName("rep.Pdf", "_p2"), "rep_p2.pdf");
}

// The suffix is an underscore with the digits that follow it. "A_45x" drops its trailing letter,
// and the byte pair after "_30" comes out as a degree sign. No underscore, a lone underscore, an
// empty text and a null pointer all give an empty suffix.
TEST(ReportTexts, SubModelSuffixFromTheIdText) {
    EXPECT_EQ(SubModelSuffix("A_45x"), "_45");
    EXPECT_EQ(SubModelSuffix("A1232_30\xA2\x58"), QString::fromUtf8("_30°"));
    EXPECT_EQ(SubModelSuffix("A1232"), "");
    EXPECT_EQ(SubModelSuffix(""), "");
    EXPECT_EQ(SubModelSuffix("_"), "");
    EXPECT_EQ(SubModelSuffix(nullptr), "");
}

// Each test gets its own temporary directory and a new tank item of model "KX-2760". The info
// fields are the ones the information lines print, with "ENG" choosing the section of any language
// file a test attaches.
class ReportTextsTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureGuiApplication();
        ASSERT_TRUE(dir.isValid());
        item = NewTankItem();
        ASSERT_TRUE(item);
        CopyToField(item->Model, u"KX-2760");
        info.LangCode = "ENG";
        info.Company = "ACME";
        info.UserName = "Ann";
        info.LightSource = "LED";
        info.Phone = "555";
    }
    QTemporaryDir dir;
    ItemPtr item;
    TQRItemInfo info;
};

// Captions come from the [ENG] section of the attached language file, each followed by the item's
// own value. The model gains the sub-model suffix of the record's id text, and a time of "null" is
// tried against a real one.
TEST_F(ReportTextsTest, InformationLinesFromTheItemAndTheRecord) {
    const QString path = dir.filePath("lang.ini");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Only four captions are written, so the company line falls back to its built-in English
    // caption.
    f.write(
        "[ENG]\nQRLUser.Caption=User :\nQRLMdl.Caption=Model NO. "
        ":\nQRLTime.Caption=Time:\nQRLDate.Caption=Date:\n");
    f.close();
    IniFile lang(path);
    info.LangIni = &lang;
    // A time of "null" leaves both the time and the date with nothing after their captions.
    CopyToField(item->Time, u"null");
    std::strcpy(item->Result->IdText, "A_45x");
    item->Result->Rf = 87.25f;
    item->Result->Rg = 101.2f;
    TReportInformation t = ReportInformation(*item, info);
    EXPECT_EQ(t.Time, "Time: ");
    EXPECT_EQ(t.Date, "Date: ");
    EXPECT_EQ(t.Model, "Model NO. : KX-2760_45");
    EXPECT_EQ(t.User, "User : Ann");
    EXPECT_EQ(t.Company, "Company : ACME");  // no key in the file: English
    EXPECT_EQ(t.LightSource, "Light Source : LED");
    EXPECT_EQ(t.Phone, "555");
    // Rf and Rg print with one decimal: 87.25f gives "87.3" and 101.2f gives "101.2".
    EXPECT_EQ(t.RfBox, "Rf 87.3");
    EXPECT_EQ(t.RgBox, "Rg 101.2");
    {
        // On a comma system as the measurement and PPFD reports of a run.
        const TDefaultLocaleScope comma(QLocale(QLocale::German, QLocale::Germany));
        // With the default locale German, the same record prints with a decimal comma.
        const TReportInformation german = ReportInformation(*item, info);
        EXPECT_EQ(german.RfBox, "Rf 87,3");
        EXPECT_EQ(german.RgBox, "Rg 101,2");
    }

    // The stored time splits at the underscore into the date "2024/05/06" and the time "07:08:09".
    // This id text starts with its underscore, so the whole text gives the suffix.
    CopyToField(item->Time, u"2024/05/06_07:08:09");
    std::strcpy(item->Result->IdText, "_30\xA2\x58");
    // Rf set to kNotAvailable prints "N/A" in the Rf box.
    item->Result->Rf = kNotAvailable;
    t = ReportInformation(*item, info);
    EXPECT_EQ(t.Time, "Time: 07:08:09");
    EXPECT_EQ(t.Date, "Date: 2024/05/06");
    EXPECT_EQ(t.Model, QString::fromUtf8("Model NO. : KX-2760_30°"));
    EXPECT_EQ(t.RfBox, "Rf N/A");
}

// A measurement without a time (a loaded spectrum text: its time "null")
// prints an empty date and time in every report, a timed one its own.
TEST_F(ReportTextsTest, AnItemWithoutATimePrintsAnEmptyDateInEveryReport) {
    // Each case builds its report's date and time text from the fixture's item when called. The
    // lambdas capture by reference, so the changes the loop makes to item->Time between the two
    // calls are seen.
    struct TCase {
        const char* What;
        std::function<QString()> Dated;  // the date and time as the report prints them
    } cases[] = {
        {"TM-30",
         [&] {
             const TReportInformation t = ReportInformation(*item, info);
             return t.Date + u'|' + t.Time;
         }},
        {"measurement and log",
         [&] {
             TReportLabels labels;
             AddInformationLabels(labels);
             FillInformation(labels, *item, info);
             return labels.Text("QRLDate") + u'|' + labels.Text("QRLTime");
         }},
        {"PPFD", [&] { return PpfdTimeText(FieldText(item->Time)); }},
    };
    // The timeless text may hold neither "null" nor a slash, the date's separator. The timed text
    // must hold both its date and its time.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        CopyToField(item->Time, u"null");
        const QString timeless = c.Dated();
        EXPECT_FALSE(timeless.contains(u"null")) << timeless.toStdString();
        EXPECT_FALSE(timeless.contains(u'/')) << timeless.toStdString();
        CopyToField(item->Time, u"2024/05/06_07:08:09");
        const QString timed = c.Dated();
        EXPECT_TRUE(timed.contains(u"2024/05/06")) << timed.toStdString();
        EXPECT_TRUE(timed.contains(u"07:08:09")) << timed.toStdString();
    }
}

// The grey the distortion graphic paints outside its polygon, which every grey-pixel check here
// compares with.
const QRgb kGrey = qRgb(160, 160, 164);

// A test circle of radius 1.3 lies wholly outside the reference circle of radius 1, so the inner
// polygon is the reference circle at the bin middles. The expected pixels map the hue plane's
// -1.5..1.5 onto the 460 pixels with y pointing up, so radius 1 at angle 0 would sit at (383.3,
// 230).
TEST(DistortionGraphic, TestPointsOutsideGreyExactlyTheOutsideOfTheReferencePolygon) {
    const THuePoints reference = HueCircle(1.0f);
    const THuePoints test = HueCircle(1.3f);
    const TClosedPolygon inner = DistortionPolygon(reference, test, 460, 460);
    for (int i = 0; i < kHueBinCount; ++i) {
        const double a = (i + 0.5) * 2 * M_PI / kHueBinCount;
        EXPECT_NEAR(inner[i].x(), (std::cos(a) + 1.5) / 3 * 460, 1e-3) << i;
        EXPECT_NEAR(inner[i].y(), (1.5 - std::sin(a)) / 3 * 460, 1e-3) << i;
    }
    // Only the outside of the polygon turns grey: the centre stays white, and the four corners,
    // far outside, turn grey.
    QImage white(460, 460, QImage::Format_RGB32);
    white.fill(Qt::white);
    GreyOutsidePolygon(white, inner);
    EXPECT_EQ(white.pixel(230, 230), qRgb(255, 255, 255));
    for (const QPoint corner : {QPoint(0, 0), QPoint(459, 0), QPoint(0, 459), QPoint(459, 459)})
        EXPECT_EQ(white.pixel(corner), kGrey);
    // One pixel on each side of every edge, at its middle, along the normal.
    for (int i = 0; i < kHueBinCount; ++i) {
        // The polygon is regular and centred on (230, 230), so the direction from the centre to an
        // edge's middle is that edge's normal. A step of 1.5 pixels puts each probe off the edge,
        // on its own side.
        const QPointF mid = (inner[i] + inner[i + 1]) / 2;
        const QPointF out = mid - QPointF(230, 230);
        const QPointF n = out / std::hypot(out.x(), out.y());
        const QPoint inside = (mid - n * 1.5).toPoint();
        const QPoint outside = (mid + n * 1.5).toPoint();
        EXPECT_EQ(white.pixel(inside), qRgb(255, 255, 255)) << i;
        EXPECT_EQ(white.pixel(outside), kGrey) << i;
    }
}

// A test circle of radius 0.5 lies inside the reference circle, so the inner polygon takes the
// test points, within a pixel of HuePointToPixel's rounding. At the first test's scale of a third
// of the width per unit, the test circle lies 50 pixels from the centre and the probe at 112
// pixels lies outside it.
TEST(DistortionGraphic, InnerPolygonTakesTheTestPointsWhereTheyLieInside) {
    const THuePoints reference = HueCircle(1.0f);
    const THuePoints test = HueCircle(0.5f);
    const TClosedPolygon inner = DistortionPolygon(reference, test, 300, 300);
    const QPoint p = HuePointToPixel(test[3][0], test[3][1], 300, 300);
    EXPECT_NEAR(inner[3].x(), p.x(), 1.0);
    EXPECT_NEAR(inner[3].y(), p.y(), 1.0);
    QImage picture(300, 300, QImage::Format_RGB32);
    picture.fill(Qt::white);
    DrawDistortionGraphic(picture, reference, test);
    // Between the test and the reference circle: grey; the centre keeps the picture.
    EXPECT_EQ(picture.pixel(150 + 112, 150), kGrey);
    EXPECT_EQ(picture.pixel(150, 150), qRgb(255, 255, 255));
    // The reference polygon is drawn over it in black.
    const QPoint r0 = HuePointToPixel(reference[0][0], reference[0][1], 300, 300);
    EXPECT_EQ(picture.pixel(r0), qRgb(0, 0, 0));
    // Missing points leave the picture alone.
    THuePoints broken = test;
    // A single NaN coordinate among the test points makes DrawDistortionGraphic leave the picture
    // unchanged, so all 300 x 300 pixels stay white.
    broken[5] = {NAN, 0.0f};
    QImage untouched(300, 300, QImage::Format_RGB32);
    untouched.fill(Qt::white);
    DrawDistortionGraphic(untouched, reference, broken);
    EXPECT_EQ(CountColour(untouched, qRgb(255, 255, 255)), 300 * 300);
}

// Page 1's colour vector graphic at its place (460 x 460 at 48, 1220) with
// its polygons and black arrows, and the legend under it in the colours the
// polygons are drawn in.
TEST(ReportVectorGraphic, PolygonsAtTheirPixelsAndTheLegendInTheirColours) {
    // The reference and test hue points go into the record the page reads. A white wheel picture
    // keeps the polygon and arrow colours apart from the wheel's own. The graphic's origin is 38 +
    // 10 pixels across and 1220 down.
    EnsureGuiApplication();
    ItemPtr item(NewTankItem());
    ASSERT_TRUE(item);
    const THuePoints reference = HueCircle(1.0f);
    const THuePoints test = HueCircle(1.2f);
    for (int i = 0; i < kHueBinCount; ++i)
        for (int k = 0; k < 2; ++k) {
            item->Result->Tm30RefHuePoint[i][k] = reference[i][k];
            item->Result->Tm30TestHuePoint[i][k] = test[i][k];
        }
    QImage wheel(460, 460, QImage::Format_RGB32);
    wheel.fill(Qt::white);
    const QImage page = DrawTm30ReportPage1(*item, TQRItemInfo(), wheel, {});
    const QPoint origin(38 + 10, 1220);
    // Returns the middle of two hue points' pixels, moved onto the page. An edge's middle lies on
    // the drawn line wherever the edge's ends are.
    const auto middle = [&](const std::array<float, 2>& a, const std::array<float, 2>& b) {
        return origin +
               (HuePointToPixel(a[0], a[1], 460, 460) + HuePointToPixel(b[0], b[1], 460, 460)) / 2;
    };
    // The legend's swatches: "reference :" at 188, "test :" at 358, 1698..1718.
    const QRgb referenceSwatch = page.pixel(38 + 180, 1708);
    const QRgb testSwatch = page.pixel(38 + 350, 1708);
    EXPECT_EQ(referenceSwatch, qRgb(0, 0, 255));
    EXPECT_EQ(testSwatch, qRgb(255, 0, 0));
    for (int i = 0; i < kHueBinCount; ++i) {
        // j wraps to 0 for the last bin, so the edge that closes each polygon is checked too.
        const int j = (i + 1) % kHueBinCount;
        EXPECT_EQ(page.pixel(middle(reference[i], reference[j])), referenceSwatch) << i;
        EXPECT_EQ(page.pixel(middle(test[i], test[j])), testSwatch) << i;
        // The arrow from the reference to the test point is black.
        EXPECT_EQ(page.pixel(middle(reference[i], test[i])), qRgb(0, 0, 0)) << i;
    }
}

// EndNm 2000 would reach far past the 401 stored values, but the picture follows Count. The colour
// function therefore runs 401 times and ends at 380 + 400 = 780 nm.
TEST(SpectrumPicture, ColoursByWavelengthAndNeverPastTheStoredValues) {
    EnsureGuiApplication();
    TMeasureResult* r = SpcNewResult();
    ASSERT_NE(r, nullptr);
    TSpectrum& s = *r->Spectrum;
    s.StartNm = 380;
    s.EndNm = 2000;  // claims far more than it holds
    s.Count = 401;
    for (int i = 0; i < 401; ++i) s.Values[i] = 1.0f;
    for (int i = 401; i < 1001; ++i) s.Values[i] = 50.0f;  // not part of the spectrum
    r->PeakValue = 2.0f;
    int calls = 0;
    double lastNm = 0;
    // The colour function's red channel is nm - 300, so the column at 500 nm must be red 200.
    const QImage image = DrawSpectrumPicture(*r, QSize(1400, 600), [&](double nm) {
        ++calls;
        lastNm = nm;
        return QColor(static_cast<int>(nm) - 300, 10, 20);
    });
    EXPECT_EQ(calls, 401);
    EXPECT_EQ(lastNm, 780.0);
    // A column near 500 nm in its colour (plot 80..1370 wide over 380..780 nm).
    const int x = 80 + static_cast<int>((500 - 380) / 400.0 * 1290);
    EXPECT_EQ(image.pixel(x, 400), QColor(200, 10, 20).rgb());
    // Without a colour function: WavelengthToColor.
    const QImage byDefault = DrawSpectrumPicture(*r, QSize(1400, 600), {});
    const TColor c = WavelengthToColor(500.0f);
    // TColor holds red in its lowest byte, green in the next and blue in the third, as the
    // unpacking here compares.
    EXPECT_EQ(byDefault.pixel(x, 400), qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    // SpcNewResult's result is released with SpcFreeResult. A failed ASSERT above returns before
    // this line is reached.
    SpcFreeResult(r);
}

// Rf, the hue values and the hue points hold NaN or kNotAvailable in mixed places. The only checks
// are that both pages are drawn at 1587 x 2245.
TEST(Tm30ReportPages, PagesDrawWithMissingValues) {
    EnsureGuiApplication();
    ItemPtr item(NewTankItem());
    ASSERT_TRUE(item);
    TMeasureResult& r = *item->Result;
    r.Rf = NAN;
    r.Rg = kNotAvailable;
    for (int i = 0; i < 16; ++i) {
        r.RfHue[i] = kNotAvailable;
        r.ChromaShift[i] = NAN;
        r.HueShift[i] = kNotAvailable;
        r.Tm30RefHuePoint[i][0] = kNotAvailable;
        r.Tm30TestHuePoint[i][1] = NAN;
    }
    for (float& v : r.Tm30RfSample) v = NAN;
    TQRItemInfo info;
    // 5000 characters, far more than the memo box holds.
    info.Memo = QString(5000, QChar('m'));  // clipped to its box
    const QImage page1 = DrawTm30ReportPage1(*item, info, DrawHueWheel(460), {});
    const QImage page2 = DrawTm30ReportPage2(*item, info);
    EXPECT_EQ(page1.size(), QSize(1587, 2245));
    EXPECT_EQ(page2.size(), QSize(1587, 2245));
}

TEST(Tm30ReportPages, HueTableCellsInBinColours) {
    EnsureGuiApplication();
    ItemPtr item(NewTankItem());
    ASSERT_TRUE(item);
    TQRItemInfo info;
    const QImage page = DrawTm30ReportPage2(*item, info);
    // Bin cells: 25 wide at the table's left, rows 29 apart.
    for (int j = 1; j <= 16; ++j) {
        // Bin j's cell is row j - 1, with rows 29 pixels apart. The probe sits 2 pixels in from
        // the cell's top left corner, reads its fill and compares it with HueBinColor counted from
        // 1.
        const QPoint probe(kHueTableX + 2, kHueTableRowsY + (j - 1) * 29 + 2);
        EXPECT_EQ(QColor(page.pixel(probe)), HueBinColor(j)) << j;
    }
}

}  // namespace
