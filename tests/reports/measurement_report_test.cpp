// The two-page measurement report: the value texts of page 1, the language
// rule, the file names, the Planckian locus against Robertson's points, the
// diagrams, bars and radar by pixel probes, and whole exports.
#include "reports/measurement_report.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>

#include "app/settings/ini_file.h"
#include "app/store/qr_item_info.h"
#include "app/store/sp_tank_q.h"
#include "colour/records.h"
#include "draw/cie_diagram.h"
#include "reports/report_forms.h"
#include "reports/report_page_draw.h"
#include "reports/report_test_support.h"
#include "reports/report_texts.h"

namespace {

using ItemPtr = std::unique_ptr<TSPTankItem>;

// A record with a distinct value in every field the feature box reads.
ItemPtr FixedItem(const char* model = "RX410D", std::uint8_t unitFlag = 0) {
    ItemPtr item(NewTankItem());
    TMeasureResult& r = *item->Result;
    r.Cct = 5000;
    r.Yxy10[1] = 0.34567f;
    r.Yxy10[2] = 0.35678f;
    r.DeltaX = 0.00123f;
    r.DeltaY = -0.00234f;
    r.DeltaUp = 0.00046f;
    r.DeltaVp = -0.00056f;
    r.DominantWl = 575.4f;
    r.PeakWl = 449.6f;
    r.Ppfd = 12.3456f;
    r.Pfd = 0.56789f;
    r.PfdB = 3.14159f;
    r.PfdG = 123.456f;
    r.PfdR = 4567.8f;
    r.PfdUv = 0.01234f;
    r.PfdFr = 98.7654f;
    r.SpRatio = 1.876f;
    r.Lux = 523.456f;
    r.Irradiance = 1.23456f;
    r.IntegrationTime = 100;
    r.TimeInMicroseconds = 1;
    r.Yupvp10[1] = 0.2101f;
    r.Yupvp10[2] = 0.48765f;
    r.Purity = 0.5f;
    r.CqsQa = 88.44f;
    r.Yxy[1] = 0.34512f;
    r.Yxy[2] = 0.35163f;
    r.FootCandles = 48.632f;
    r.CriRa = -999.0f;
    r.Xyz[0] = 98.123f;
    r.Xyz[1] = 100.0f;
    r.Xyz[2] = 87.555f;
    r.Duv = 0.00321f;
    r.Rf = 90.05f;
    r.Rg = 101.26f;
    r.Tlci = 77.7f;
    r.Yupvp[1] = 0.2103f;
    r.Yupvp[2] = 0.4818f;
    r.MelanopicLux = 456.7f;
    r.PeakValue = 7.891f;
    r.Gai = 95.55f;
    r.PctFlicker = 0.1234f;
    for (int i = 0; i < 15; ++i) r.CriR[i] = 80.0f + i + 0.25f;
    CopyToField(item->Model, QString::fromLatin1(model));
    CopyToField(item->Time, u"2026/12/14_09:08:07");
    item->UnitFlag = unitFlag;
    return item;
}

std::map<QString, TFeatureField> ByValueLabel(const std::vector<TFeatureField>& fields) {
    std::map<QString, TFeatureField> out;
    for (const TFeatureField& f : fields) out[f.ValueLabel] = f;
    return out;
}

TEST(FeatureBox, TheFiftySixTextsOfAFixedRecord) {
    const ItemPtr item = FixedItem();
    const std::vector<TFeatureField> fields = FeatureFields(*item, '.');
    ASSERT_EQ(fields.size(), size_t(kFeatureFieldCount));
    const auto f = ByValueLabel(fields);
    ASSERT_EQ(f.size(), size_t(kFeatureFieldCount)) << "value labels are distinct";
    const struct {
        const char* label;
        const char* name;
        const char* value;
    } cases[] = {
        {"vcct", "CCT", ": 5000 K"},
        {"vx10", "x10", ": 0.3457"},
        {"vdx", "delta-x", ": 0.0012"},
        {"vld", "LambdaD", ": 575 nm"},
        {"vppfd", "PPFD", ": 12.35"},
        {"vsp", "S/P", ": 1.88"},
        {"vr3", "R3", ": 82.3"},
        {"vr10", "R10", ": 89.3"},
        {"vlux", "LUX", ": 523.5 lx"},
        {"vy10", "y10", ": 0.3568"},
        {"vdy", "delta-y", ": -0.0023"},
        {"vlp", "LambdaP", ": 450 nm"},
        {"vpfd", "PFD", ": 0.5679"},
        {"virr", "IRR", ": 1.235 W/m^2"},
        {"vr4", "R4", ": 83.3"},
        {"vr11", "R11", ": 90.3"},
        {"vtime", "I-Time", ": 100 us"},
        {"vu10", "u'10", ": 0.2101"},
        {"vdu", "delta-u'", ": 0.0005"},
        {"vpty", "Purity", ": 50.00%"},
        {"vpfdb", "PFD-B", ": 3.142"},
        {"vcqs", "CQS", ": 88.4"},
        {"vr5", "R5", ": 84.3"},
        {"vr12", "R12", ": 91.3"},
        {"vx", "x", ": 0.3451"},
        {"vv10", "v'10", ": 0.4877"},
        {"vdv", "delta-v'", ": -0.0006"},
        {"vfc", "fc", ": 48.63"},
        {"vpfdg", "PFD-G", ": 123.5"},
        {"vcri", "CRI", ": N/A"},
        {"vr6", "R6", ": 85.3"},
        {"vr13", "R13", ": 92.3"},
        {"vy", "y", ": 0.3516"},
        {"vxx", "X", ": 98.12"},
        {"vduv", "Duv", ": 0.0032"},
        {"vrf", "Rf", ": 90.1"},
        {"vpfdr", "PFD-R", ": 4568"},
        {"vtlci", "TLCI", ": 77.7"},
        {"vr7", "R7", ": 86.3"},
        {"vr14", "R14", ": 93.3"},
        {"vu", "u'", ": 0.2103"},
        {"vyy", "Y", ": 100.00"},
        {"veml", "MEL", ": 456.7 lx"},
        {"vrg", "Rg", ": 101.3"},
        {"vpfduv", "PFD-UV", ": 0.0123"},
        {"vr1", "R1", ": 80.3"},
        {"vr8", "R8", ": 87.3"},
        {"vr15", "R15", ": 94.3"},
        {"vv", "v'", ": 0.4818"},
        {"vzz", "Z", ": 87.56"},
        {"vlpv", "LambdaPV", ": 7.891 mW/m^2"},
        {"vgai", "GAI", ": 95.6"},
        {"vpfdfr", "PFD-FR", ": 98.77"},
        {"vflk", "Pct Flicker", ": 12.34 %"},
        {"vr2", "R2", ": 81.3"},
        {"vr9", "R9", ": 88.3"},
    };
    ASSERT_EQ(std::size(cases), size_t(kFeatureFieldCount));
    for (const auto& c : cases) {
        const auto it = f.find(QLatin1String(c.label));
        ASSERT_NE(it, f.end()) << c.label;
        EXPECT_EQ(it->second.Name, QLatin1String(c.name)) << c.label;
        EXPECT_EQ(it->second.Value, QLatin1String(c.value)) << c.label;
    }
    // Seven rows of eight.
    int perRow[7] = {};
    for (const TFeatureField& x : fields) ++perRow[x.Row];
    for (int n : perRow) EXPECT_EQ(n, 8);

    // The user's decimal separator.
    EXPECT_EQ(ByValueLabel(FeatureFields(*item, ','))["vx"].Value, ": 0,3451");
}

// The flicker pair follows the models that measure flicker, the same ones
// whose files carry "Pct Flicker".
TEST(FeatureBox, FlickerPairOfTheFlickerModels) {
    const struct {
        const char* model;
        bool shown;
    } cases[] = {{"RX410D", true},  {"LQM800", true},  {"WN004", true},
                 {"RX410N", false}, {"HT300N", false}, {"RX610T", false}};
    for (const auto& c : cases) {
        const ItemPtr item = FixedItem(c.model, 0);
        auto f = ByValueLabel(FeatureFields(*item, '.'));
        EXPECT_EQ(f["vflk"].Name, c.shown ? "Pct Flicker" : "") << c.model;
        EXPECT_EQ(f["vflk"].Value, c.shown ? ": 12.34 %" : "") << c.model;
    }
}

TEST(FeatureBox, UnitFlagModelsAndTheMissingTime) {
    // Luminance item: "Lv" and " nits" for LUX and MEL; the next item without
    // the flag shows "LUX" and " lx" again.
    const ItemPtr lum = FixedItem("LQM800", 1);
    auto f = ByValueLabel(FeatureFields(*lum, '.'));
    EXPECT_EQ(f["vlux"].Name, "Lv");
    EXPECT_EQ(f["vlux"].Value, ": 523.5 nits");
    EXPECT_EQ(f["veml"].Value, ": 456.7 nits");
    EXPECT_EQ(f["vflk"].Value, ": 12.34 %");  // LQM800 has flicker too

    const ItemPtr other = FixedItem("RX410S", 0);
    other->Result->IntegrationTime = -999;
    other->Result->TimeInMicroseconds = 0;
    f = ByValueLabel(FeatureFields(*other, '.'));
    EXPECT_EQ(f["vlux"].Name, "LUX");
    EXPECT_EQ(f["vlux"].Value, ": 523.5 lx");
    EXPECT_EQ(f["vflk"].Name, "");
    EXPECT_EQ(f["vflk"].Value, "");
    EXPECT_EQ(f["vtime"].Value, ": N/A");
    other->Result->IntegrationTime = 250;
    EXPECT_EQ(ByValueLabel(FeatureFields(*other, '.'))["vtime"].Value, ": 250 ms");
    // Any other quantity of no value reads "N/A" too, without its unit.
    other->Result->Lux = -999.0f;
    EXPECT_EQ(ByValueLabel(FeatureFields(*other, '.'))["vlux"].Value, ": N/A");
}

// The basic box names the illuminance of each report's own item, whichever
// item the quick view named it by, and gives its unit.
TEST(BasicBox, IlluminanceNameAndUnitFollowTheItem) {
    TQRItemInfo info;
    std::array<QString, 5> names, values;
    for (const char* shown : {"LUX", "Lv"}) {
        info.BasicNames = {shown, "CCT", "x", "y", "CRI"};
        FillBasicBox(*FixedItem("TS140N", 1), info, '.', names, values);
        EXPECT_EQ(names[0], "Lv") << shown;
        EXPECT_TRUE(values[0].endsWith(" nits")) << values[0].toStdString();
        FillBasicBox(*FixedItem("HT500N", 0), info, '.', names, values);
        EXPECT_EQ(names[0], "LUX") << shown;
        EXPECT_TRUE(values[0].endsWith(" lx")) << values[0].toStdString();
        EXPECT_EQ(names[1], "CCT");
    }
}

TEST(ReportNames, PageFilesOfTheTwoPageReport) {
    EnsureGuiApplication();
    TMeasurementReportForms forms;
    const ItemPtr item = FixedItem();
    TQRItemInfo info;
    const struct {
        const char* chosen;
        const char* p1;
        const char* p2;
    } cases[] = {{"/d/rep", "/d/rep_p1.pdf", "/d/rep_p2.pdf"},
                 {"/d/rep.pdf", "/d/rep_p1.pdf", "/d/rep_p2.pdf"},
                 {"/d/rep.PDF", "/d/rep_p1.pdf", "/d/rep_p2.pdf"},
                 {"/d/rep-001", "/d/rep-001_p1.pdf", "/d/rep-001_p2.pdf"},
                 {"/d/a.pdf.x", "/d/a.pdf.x_p1.pdf", "/d/a.pdf.x_p2.pdf"}};
    for (const auto& c : cases) {
        info.FileName = QString::fromLatin1(c.chosen);
        EXPECT_EQ(forms.ReportFiles(*item, info, 1), (QStringList{c.p1, c.p2})) << c.chosen;
    }
}

TEST(ReportLanguage, OnlyQrlLabelsAreTranslatedAndEachExportStartsAgain) {
    EXPECT_TRUE(IsTranslatedReportLabel(u"TQRLabel", u"QRLAdr"));
    EXPECT_TRUE(IsTranslatedReportLabel(u"TQRLabel", u"QRLTit"));
    EXPECT_FALSE(IsTranslatedReportLabel(u"TQRLabel", u"QRLabel33"));
    EXPECT_FALSE(IsTranslatedReportLabel(u"TQRLabel", u"QRlbCRI"));
    EXPECT_FALSE(IsTranslatedReportLabel(u"TQRMemo", u"QRLMemo1"));
    EXPECT_FALSE(IsTranslatedReportLabel(u"TQRLabelEx", u"QRLAdr"));

    EnsureGuiApplication();
    QTemporaryDir dir;
    const QString langPath = dir.filePath("glang.ini");
    ASSERT_TRUE(WriteAll(langPath,
                         "[GER]\nQRLAdr.Caption=Adresse\nQRLUser.Caption=Benutzer\n"
                         "QRLabel50.Caption=nie\nQRLTit.Caption=PRUEFBERICHT\n"));
    IniFile lang(langPath);
    TReportPictures pictures;
    TfmTQRA2View2 page(pictures);
    const ItemPtr item = FixedItem();
    TQRItemInfo info;
    info.LangCode = "GER";
    info.LangIni = &lang;
    info.Address = "Hauptstr. 1";
    info.UserName = "Erika";
    page.Fill(*item, info);
    EXPECT_EQ(page.Labels.Text("QRLAdr"), "Adresse : Hauptstr. 1");
    EXPECT_EQ(page.Labels.Text("QRLUser"), "Benutzer : Erika");
    EXPECT_EQ(page.Labels.Text("QRLTit"), "PRUEFBERICHT");
    EXPECT_EQ(page.Labels.Text("QRLabel50"),
              "CRI values, only R1-R8 are used to calculate final CRI value");
    EXPECT_EQ(page.Labels.Text("QRLPost"), "Postcode/town : ");  // no key: English
    EXPECT_EQ(page.Labels.Text("QRlbCRI"), "CRI: N/A");

    // A second export shows only its own texts.
    info.Address = "Ring 2";
    info.UserName.clear();
    page.Fill(*item, info);
    EXPECT_EQ(page.Labels.Text("QRLAdr"), "Adresse : Ring 2");
    EXPECT_EQ(page.Labels.Text("QRLUser"), "Benutzer : ");

    // Page 1: the model with the sub-model suffix, time and date; the
    // diagram headings keep their design texts.
    TfmTQRA2View page1(pictures);
    std::memcpy(item->Result->IdText, "A1232_60\xA2\x58", 11);
    CopyToField(item->Model, u"RX610T");
    info.LangIni = nullptr;
    page1.Fill(*item, info);
    EXPECT_EQ(page1.Labels.Text("QRLMdl"), QString::fromUtf8("Model NO. : RX610T_60°"));
    EXPECT_EQ(page1.Labels.Text("QRLTime"), "Measure Time : 09:08:07");
    EXPECT_EQ(page1.Labels.Text("QRLDate"), "Date : 2026/12/14");
    EXPECT_EQ(page1.Labels.Text("lab1931"), "CIE1931");
    EXPECT_EQ(page1.Labels.Text("vm3"), "umolm-2s-1");
    item->Result->IdText[0] = 0;
    page1.Fill(*item, info);
    EXPECT_EQ(page1.Labels.Text("QRLMdl"), "Model NO. : RX610T");
}

bool IsBlue(QRgb c) { return qBlue(c) > 200 && qRed(c) < 60 && qGreen(c) < 60; }
bool IsRed(QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; }
bool IsDark(QRgb c) { return qRed(c) < 90 && qGreen(c) < 90 && qBlue(c) < 90; }

QImage GreyBackground() {
    QImage image(kDiagramSide, kDiagramSide, QImage::Format_RGB32);
    image.fill(QColor(200, 200, 200));
    return image;
}

// A diagram picture of the size drawn by paint on white.
QImage RenderDiagram(QSize size, const std::function<void(QPainter&)>& paint) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    paint(p);
    return image;
}

TEST(CieDiagram, CrossLocusAndIsotemperatureLinesInTheZoom) {
    EnsureGuiApplication();
    // A point 0.02 below the 3000 K locus point: the locus runs above the cross.
    const TPlanckPoint& r3000 = PlanckianLocus(kCieKind1931)[(3000 - 1000) / 50];
    const QRectF box(0, 0, 360, 360);
    const QImage zoom = RenderDiagram(QSize(360, 360), [&](QPainter& p) {
        PaintReportCieZoom(p, box, kCieKind1931, GreyBackground(), r3000.C1, r3000.C2 - 0.02);
    });
    EXPECT_TRUE(IsBlue(zoom.pixel(180, 180)));
    EXPECT_TRUE(IsBlue(zoom.pixel(180 + 35, 180)));
    EXPECT_TRUE(IsBlue(zoom.pixel(180, 180 - 35)));
    EXPECT_FALSE(IsBlue(zoom.pixel(180 + 50, 180)));
    // 0.02 of y is (3600 - 140.6) * 0.02 = 69 rows: the red locus crosses the
    // column of the cross about there.
    int red = 0;
    for (int y = 100; y < 130; ++y) red += IsRed(zoom.pixel(180, y));
    EXPECT_GE(red, 3);
    // The whole picture: the diagram with its grid, the cross ten times smaller.
    const QImage whole = RenderDiagram(QSize(360, 360), [&](QPainter& p) {
        PaintReportCieWhole(p, box, kCieKind1931, GreyBackground(), r3000.C1, r3000.C2 - 0.02, '.');
    });
    EXPECT_FALSE(IsRed(whole.pixel(5, 5)));
    const QPointF cross = TCieMapping(360, 360).ToPixelF(r3000.C1, r3000.C2 - 0.02);
    EXPECT_GT(qBlue(whole.pixel(cross.toPoint())), qRed(whole.pixel(cross.toPoint())) + 80);
    EXPECT_FALSE(IsBlue(whole.pixel((cross + QPointF(8, 0)).toPoint())));

    // Isotemperature lines on the zoom around the 3333 K line's locus point:
    // black along the line's direction, the label beyond its end on the side
    // of positive Duv, nothing dark on the other side.
    for (int kind : {kCieKind1931, kCieKind1976}) {
        const TIsotemperatureLine line = IsotemperatureLines(kind)[5];
        ASSERT_EQ(line.Text, "3333K");
        const QImage z = RenderDiagram(QSize(360, 360), [&](QPainter& p) {
            PaintReportCieZoom(p, box, kind, GreyBackground(), line.Point.x(), line.Point.y());
        });
        const TCieMapping map = TCieMapping(kDiagramSide, kDiagramSide)
                                    .Zoomed(1, line.Point.x(), line.Point.y(), box.center());
        const QPointF centre = map.ToPixelF(line.Point.x(), line.Point.y());
        QPointF along = map.ToPixelF(line.Point.x() + line.Direction.x() * 1e-3,
                                     line.Point.y() + line.Direction.y() * 1e-3) -
                        centre;
        along /= std::hypot(along.x(), along.y());
        EXPECT_LT(along.y(), 0) << "positive Duv lies up";
        const QPointF onLine = centre + along * 22;
        EXPECT_TRUE(IsDark(z.pixel(onLine.toPoint())) ||
                    IsDark(z.pixel(onLine.toPoint() + QPoint(1, 0))))
            << kind;
        const auto darkAround = [&](QPointF c) {
            int n = 0;
            for (int y = -12; y <= 12; ++y)
                for (int x = -12; x <= 12; ++x) n += IsDark(z.pixel((c + QPointF(x, y)).toPoint()));
            return n;
        };
        EXPECT_GE(darkAround(centre + along * 70), 15) << kind;
        EXPECT_LE(darkAround(centre - along * 70), 2) << kind;
    }
}

TEST(CieDiagram, ZoomAtTheEdgeOrOffTheDiagramReadsNothingOutside) {
    EnsureGuiApplication();
    // Points on the edge and off the diagram; the parts of the zoom off the
    // diagram stay white, and a point that is not finite leaves it white.
    const struct {
        double a, b;
        QPoint white;  // a pixel of the zoom that lies off the diagram
    } cases[] = {{0.0, 0.0, QPoint(177, 359)},      {1.0, 1.0, QPoint(353, 0)},
                 {-0.1, 0.5, QPoint(0, 180)},       {0.5, 1.2, QPoint(177, 0)},
                 {5e8, -5e8, QPoint(177, 180)},     {NAN, 0.3, QPoint(177, 180)},
                 {INFINITY, 0.3, QPoint(177, 180)}, {-999, -999, QPoint(177, 180)}};
    for (const auto& c : cases) {
        const QImage zoom = RenderDiagram(QSize(354, 360), [&](QPainter& p) {
            PaintReportCieZoom(p, QRectF(0, 0, 354, 360), kCieKind1976, GreyBackground(), c.a, c.b);
        });
        EXPECT_EQ(zoom.pixel(c.white), qRgb(255, 255, 255)) << c.a << "," << c.b;
    }
}

int CountColour(const QImage& image, QColor colour) {
    int n = 0;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            n += (rgb.pixel(x, y) & 0xFFFFFF) == (colour.rgb() & 0xFFFFFF);
    return n;
}

TEST(PageTwoCharts, BarsInTheirColoursAndTwentyFourTlciBars) {
    EnsureGuiApplication();
    const ItemPtr item = FixedItem();
    TMeasureResult& r = *item->Result;
    for (int i = 0; i < 18; ++i) r.TlciPatch[i] = 60.0f + i;
    r.Tlci = 75.456f;
    const TBarChartData tlci = BarChartData(TBarChartKind::Tlci, r, '.');
    EXPECT_EQ(tlci.Title, "TLCI: 75.46");
    ASSERT_EQ(tlci.Values.size(), 24u);
    for (int i = 18; i < 24; ++i) EXPECT_EQ(tlci.Values[i], 0.0f);
    const QImage bars = DrawBarChart(tlci, QSize(743, 400));
    for (int i = 0; i < 18; ++i)
        EXPECT_GT(CountColour(bars, tlci.Colours[i]), 150) << "patch " << i + 1;
    for (int i = 18; i < 24; ++i)
        EXPECT_LT(CountColour(bars, tlci.Colours[i]), 60) << "patch " << i + 1;

    const TBarChartData cri = BarChartData(TBarChartKind::Cri, r, '.');
    EXPECT_EQ(cri.Values.size(), 15u);
    EXPECT_EQ(cri.Colours[11], QColor(32, 89, 166));  // R12 as designed
    const QImage criBars = DrawBarChart(cri, QSize(520, 400));
    for (int i = 0; i < 15; ++i)
        EXPECT_GT(CountColour(criBars, cri.Colours[i]), 150) << "R" << i + 1;

    const TBarChartData tm30 = BarChartData(TBarChartKind::Tm30, r, ',');
    EXPECT_EQ(tm30.Values.size(), 16u);
    EXPECT_EQ(tm30.Title, "TM30: 90,05");
    EXPECT_EQ(BarChartData(TBarChartKind::Cqs, r, '.').Title, "CQS: 88.44");
}

TEST(ReportSpectrum, TheAxisEndsAtTheLastPointEvenOfAOneNanometreSpectrum) {
    const ItemPtr item = FixedItem();
    TMeasureResult& r = *item->Result;
    TSpectrum& s = *r.Spectrum;
    s.StartNm = 500;
    s.EndNm = 501;
    s.Count = 2;
    s.Values[0] = 0.5f;
    s.Values[1] = 1.0f;
    // One step: one point at 501 nm, the axis from 500 to 501 nm.
    TSpectrumChart chart = ReportSpectrumChart(r, 734);
    ASSERT_EQ(chart.Curve.Points.size(), 1u);
    EXPECT_EQ(chart.X0, 500.0);
    EXPECT_EQ(chart.X1, 501.0);
    s.StartNm = 380;
    s.EndNm = 780;
    s.Count = 401;
    chart = ReportSpectrumChart(r, 734);
    EXPECT_EQ(chart.Curve.Points.size(), 400u);
    EXPECT_EQ(chart.X0, 380.0);
    EXPECT_EQ(chart.X1, 780.0);
    // No step: the whole visible range.
    s.EndNm = 380;
    chart = ReportSpectrumChart(r, 734);
    EXPECT_TRUE(chart.Curve.Points.empty());
    EXPECT_EQ(chart.X0, 380.0);
    EXPECT_EQ(chart.X1, 780.0);
}

TEST(PageTwoCharts, RadarVerticesAndTheMirroredLowValues) {
    EnsureGuiApplication();
    const ItemPtr item = FixedItem();
    TMeasureResult& r = *item->Result;
    for (float& v : r.CriR) v = 50.0f;
    r.CriRa = 100.0f;
    r.CriR[3] = 100.0f;  // R4 points right
    r.CriR[7] = 50.0f;   // R8 points down
    auto pts = RadarPoints(r, 400);
    EXPECT_EQ(pts[15], QPoint(199, 31));  // Ra at the top: cos 270 degrees is a hair below 0
    EXPECT_EQ(pts[3], QPoint(369, 200));  // R4 at 100
    EXPECT_EQ(pts[7], QPoint(200, 284));  // R8 at 50: 200 + 84.5, truncated
    // Below about -118 the point would leave the picture; the absolute value
    // mirrors it back.
    r.CriR[3] = -150.0f;  // 200 - 253.5 -> -53
    r.CriR[7] = -130.0f;  // 200 - 219.7 -> -19
    pts = RadarPoints(r, 400);
    EXPECT_EQ(pts[3], QPoint(53, 200));
    EXPECT_EQ(pts[7], QPoint(200, 19));
    const QImage radar = DrawCriRadar(&r, 400);
    for (const QPoint& p : {pts[3], pts[7], pts[15]})
        EXPECT_TRUE(IsBlue(radar.pixel(p))) << p.x() << "," << p.y();
    // Without an item only the background: no blue vertex.
    const QImage background = DrawCriRadar(nullptr, 400);
    for (const QPoint& p : {pts[3], pts[7], pts[15]})
        EXPECT_FALSE(IsBlue(background.pixel(p))) << p.x() << "," << p.y();
}

// ---- whole exports ------------------------------------------------------------

TEST(MeasurementReportExport, BothPagesAsOnePageA4DocumentsAndFailuresReported) {
    EnsureGuiApplication();
    qputenv("LUMORA_RESOURCE_DIR", LUMORA_APP_DIR);
    QTemporaryDir dir;
    TMeasurementReportForms forms;
    // The pictures are read by the first report, not when the forms are made.
    EXPECT_FALSE(forms.PicturesLoaded());
    EXPECT_TRUE(forms.Pictures.Cie1931.isNull());
    const ItemPtr item = FixedItem();
    TQRItemInfo info;
    info.FileName = dir.filePath("rep");
    info.BasicNames = {"CCT", "LUX", "x", "y", "CRI"};
    ASSERT_TRUE(forms.ExportReport(*item, info, 1));
    ASSERT_TRUE(forms.PicturesLoaded());
    ASSERT_FALSE(forms.Pictures.Logo.isNull());
    EXPECT_EQ(forms.Pictures.Cie1931.size(), QSize(kDiagramSide, kDiagramSide));
    // Headings, names and measured values are text.
    ExpectDocumentPdf(dir.filePath("rep_p1.pdf"), {"CCT", "Spectrum", "CIE1931", "5000"});
    ExpectDocumentPdf(dir.filePath("rep_p2.pdf"), {"CRI", "R15", "TLCI", "CQS Q values"});

    // A folder that cannot be written: false, nothing written.
    info.FileName = dir.filePath("missing/rep");
    EXPECT_FALSE(forms.ExportReport(*item, info, 1));
    EXPECT_FALSE(QFile::exists(dir.filePath("missing/rep_p1.pdf")));

    // A non-zero export kind: the same pages through the PDF writer, text kept.
    info.ExportKind = 1;
    info.FileName = dir.filePath("kind");
    info.UserName = "Kim";
    ASSERT_TRUE(forms.ExportReport(*item, info, 1));
    const TToolRun kind = RunTool("pdfinfo", {dir.filePath("kind_p1.pdf")});
    EXPECT_TRUE(kind.Output.contains(QRegularExpression("Pages:\\s+1\\n")))
        << kind.Output.toStdString();
    EXPECT_TRUE(kind.Output.contains(QRegularExpression("Page size:\\s+1191 x 1684 pts \\(A2\\)")))
        << kind.Output.toStdString();
    const TToolRun words = RunTool("pdftotext", {dir.filePath("kind_p2.pdf"), "-"});
    EXPECT_TRUE(words.Output.contains("Kim")) << words.Output.toStdString();
    // The end of the batch gives the pictures back; the next report reads them again.
    forms.EndBatch();
    EXPECT_FALSE(forms.PicturesLoaded());
    EXPECT_TRUE(forms.Pictures.Cie1931.isNull());
    EXPECT_TRUE(forms.Pictures.Cie1976.isNull());
    info.FileName = dir.filePath("again");
    ASSERT_TRUE(forms.ExportReport(*item, info, 1));
    EXPECT_EQ(forms.Pictures.Cie1976.size(), QSize(kDiagramSide, kDiagramSide));
    qunsetenv("LUMORA_RESOURCE_DIR");
}

TEST(MeasurementReportExport, TypedTextsOfAnyLengthStayInTheirBoxes) {
    EnsureGuiApplication();
    TReportPictures pictures;
    TfmTQRA2View page(pictures);
    const ItemPtr item = FixedItem();
    TQRItemInfo info;
    info.Company = QString(4000, QChar('W'));
    info.Memo = QString(20000, QChar('M'));
    const QImage image = page.DrawPage(*item, info);
    ASSERT_EQ(image.size(), QSize(1587, 2245));
    // The company line ends at its box (1100 pixels from 78): beyond it white.
    const int y = kDetailTop + 1731 + 20;
    int dark = 0;
    for (int x = kDetailLeft + 40 + 1100 + 5; x < kDetailLeft + 1160; ++x)
        dark += IsDark(image.pixel(x, y));
    EXPECT_EQ(dark, 0);
    // On the page: the arms of the blue crosses at the centres of both zoomed
    // diagrams (the point lies on the 5000 K isotemperature line).
    EXPECT_TRUE(IsBlue(image.pixel(kDetailLeft + 406 + 180 + 35, kDetailTop + 913 + 180)));
    EXPECT_TRUE(IsBlue(image.pixel(kDetailLeft + 1148 + 177 + 35, kDetailTop + 913 + 180)));
    // The memo stays above the information box's lower edge.
    for (int x = 100; x < 1000; x += 7)
        EXPECT_FALSE(IsDark(image.pixel(x, kDetailTop + 255 + 87 + 4)));
}

// The gap from a box's left edge (x = left) to the first dark pixel of its
// texts over the rows [top, bottom).
int TextMargin(const QImage& image, int left, int right, int top, int bottom) {
    int first = right;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < first; ++x)
            if (IsDark(image.pixel(x, y))) {
                first = x;
                break;
            }
    return first - left;
}

// On both pages the BASIC box's names keep from its left frame line the
// margin the Information box's texts keep from theirs.
TEST(MeasurementReportExport, TheBasicBoxKeepsTheInformationBoxsMargin) {
    EnsureGuiApplication();
    TReportPictures pictures;
    TfmTQRA2View page1(pictures);
    TfmTQRA2View2 page2(pictures);
    const ItemPtr item = FixedItem();
    TQRItemInfo info;
    info.UserName = QStringLiteral("Ann");
    info.BasicNames = {"CCT", "LUX", "x", "y", "CRI"};
    for (TReportPage* page : std::initializer_list<TReportPage*>{&page1, &page2}) {
        const QImage image = page->DrawPage(*item, info);
        const int information = TextMargin(image, kDetailLeft + 40, kDetailLeft + 540,
                                           kDetailTop + 106, kDetailTop + 250);
        const int basic = TextMargin(image, kDetailLeft + 1033, kDetailLeft + 1281,
                                     kDetailTop + 112, kDetailTop + 112 + 46 * 5);
        EXPECT_GE(information, 12);
        EXPECT_GE(basic, information - 2);
    }
}

// The photon-flux unit beside each PPFD value shows whole: its last
// character, taken away, changes what the page shows in every row.
TEST(MeasurementReportExport, PhotonFluxUnitsShowWhole) {
    EnsureGuiApplication();
    TReportPictures pictures;
    TfmTQRA2View page(pictures);
    const ItemPtr item = FixedItem();
    TQRItemInfo info;
    const QImage whole = page.DrawPage(*item, info);
    for (int row = 1; row <= 7; ++row) {
        const QString name = QStringLiteral("vm%1").arg(row);
        page.Labels.SetText(name, page.Labels.Text(name).chopped(1));
    }
    const QImage cut = page.DrawPage(*item, info);
    ASSERT_EQ(whole.size(), cut.size());
    // The unit column: right of the PPFD values, left of the S/P column.
    for (int row = 0; row < 7; ++row) {
        SCOPED_TRACE(row);
        const int top = kDetailTop + 1368 + 12 + 45 * row;
        int differing = 0;
        for (int y = top; y < top + 40; ++y)
            for (int x = kDetailLeft + 899; x < kDetailLeft + 964; ++x)
                differing += whole.pixel(x, y) != cut.pixel(x, y);
        EXPECT_GT(differing, 10);
    }
}

// The spoke names around the radar stay inside its picture (at the report's
// 400 pixels and at the 827 of the form's stored picture): no dark pixel on
// its outer frame.
TEST(PageTwoCharts, RadarSpokeNamesStayInsideThePicture) {
    EnsureGuiApplication();
    for (const int side : {827, 400}) {
        SCOPED_TRACE(side);
        const QImage image = DrawCriRadar(nullptr, side);
        int dark = 0;
        for (int i = 0; i < side; ++i)
            for (const QPoint p :
                 {QPoint(i, 0), QPoint(i, 1), QPoint(i, side - 1), QPoint(i, side - 2),
                  QPoint(0, i), QPoint(1, i), QPoint(side - 1, i), QPoint(side - 2, i)})
                dark += IsDark(image.pixel(p));
        EXPECT_EQ(dark, 0);
    }
}

}  // namespace
