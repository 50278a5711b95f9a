// Every report page and every shared drawing rendered from a fixed
// measurement (the CIE F2 test spectrum, every quantity computed) and from
// the same measurement with its quantities missing (-999) or not numbers,
// each compared with its golden picture.
#include "golden.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "app/store/log_item.h"
#include "app/store/qr_item_info.h"
#include "app/store/sp_tank_q.h"
#include "colour/compute_all.h"
#include "colour/records.h"
#include "draw/bar_chart.h"
#include "draw/cri_radar.h"
#include "draw/draw_support.h"
#include "draw/gai_diagram.h"
#include "draw/rf_rg_plot.h"
#include "draw/tm30_bars.h"
#include "draw/tm30_vector.h"
#include "draw/trend_chart.h"
#include "log/log_report.h"
#include "pages/cie/cie_diagram.h"
#include "pages/cri/cri_bar_frame.h"
#include "pages/cri/cri_radar.h"
#include "pages/cri/cri_rules.h"
#include "pages/shared/chart_views.h"
#include "pages/spectrum/spectrum_chart.h"
#include "pages/tm30/tm30_vector.h"
#include "pages/tm30/tm30_vector_panel.h"
#include "reports/measurement_report.h"
#include "reports/page_canvas.h"
#include "reports/ppfd_report.h"
#include "reports/report_forms.h"
#include "reports/report_page_draw.h"
#include "reports/tm30_report.h"
#include "support/f2_measurement.h"

namespace {

// The kind of measurement each golden is drawn from, and the parameter of GoldenTest.
enum class TVariant { Measured, Missing, NotANumber };

// The suffix of the golden's name: "measurement-p1", "measurement-p1-missing" and
// "measurement-p1-nan". The return after the switch answers a value outside the three enumerators.
const char* Suffix(TVariant v) {
    switch (v) {
        case TVariant::Measured:
            return "";
        case TVariant::Missing:
            return "-missing";
        case TVariant::NotANumber:
            return "-nan";
    }
    return "";
}

// Sets every float of an array of any shape by treating it as one run of floats, so a float[16][2]
// table gets all 32 values. T must be float or an array of floats.
template <typename T, size_t N>
void Fill(T (&values)[N], float v) {
    std::fill_n(reinterpret_cast<float*>(values), sizeof(values) / sizeof(float), v);
}

// Every quantity a report or drawing shows set to v; a value that is not a
// number also reaches a few points of the spectrum.
void Spoil(TMeasureResult& r, float v) {
    // Each scalar quantity a page or drawing shows.
    for (float* f : {&r.CriRa,
                     &r.CqsQa,
                     &r.Tlci,
                     &r.Rg,
                     &r.Rf,
                     &r.Gai,
                     &r.DominantWl,
                     &r.Lux,
                     &r.Duv,
                     &r.DeltaX,
                     &r.DeltaY,
                     &r.DeltaUp,
                     &r.DeltaVp,
                     &r.Purity,
                     &r.FootCandles,
                     &r.Pfd,
                     &r.Ppfd,
                     &r.PfdUv,
                     &r.PfdB,
                     &r.PfdG,
                     &r.PfdR,
                     &r.PfdFr,
                     &r.PfdBgRatio,
                     &r.PfdRfrRatio,
                     &r.PfdCustom,
                     &r.LuxPhotopic,
                     &r.LuxScotopic,
                     &r.SpRatio,
                     &r.Irradiance,
                     &r.BluePercent,
                     &r.BlueRatio,
                     &r.MelIrradiance,
                     &r.MelDaylightLux,
                     &r.MelanopicLux,
                     &r.MelanopicRatio,
                     &r.PctFlicker,
                     &r.PeakWl,
                     &r.Tm30Cct})
        *f = v;
    Fill(r.Xyz, v);
    Fill(r.Yxy, v);
    Fill(r.Xyz10, v);
    Fill(r.Yxy10, v);
    Fill(r.Yuv, v);
    Fill(r.Yupvp, v);
    Fill(r.Yupvp10, v);
    Fill(r.CriR, v);
    Fill(r.CqsQ, v);
    Fill(r.TlciPatch, v);
    Fill(r.RfHue, v);
    Fill(r.ChromaShift, v);
    Fill(r.HueShift, v);
    Fill(r.Tm30RfSample, v);
    Fill(r.Tm30RefHuePoint, v);
    Fill(r.Tm30TestHuePoint, v);
    // Only a value that is not a number reaches the spectrum: the peak value and samples 0, 37, 74
    // and so on. -999 leaves the spectrum as measured.
    if (std::isnan(v)) {
        r.PeakValue = v;
        for (int i = 0; i < r.Spectrum->Count; i += 37) r.Spectrum->Values[i] = v;
    }
}

using ItemPtr = std::unique_ptr<TSPTankItem>;

// Starts from the F2 test item. If that is absent, the failure is recorded and an empty new item
// is used, so the remaining steps still render. The model, the id and then the variant's spoiling
// are applied in that order.
ItemPtr Measurement(TVariant variant, const char16_t* model = u"KX-2760") {
    ItemPtr item(F2MeasuredItem());
    if (!item) {
        ADD_FAILURE() << "test spectrum missing";
        item = NewTankItem();
    }
    CopyToField(item->Model, model);
    // The literal must fit the IdText field, since strcpy does not check its length.
    std::strcpy(item->Result->IdText, "A1232");
    if (variant == TVariant::Missing) Spoil(*item->Result, -999.0f);
    if (variant == TVariant::NotANumber) Spoil(*item->Result, NAN);
    return item;
}

// The same report details for every page, so a golden changes only with the measurement or the
// drawing.
TQRItemInfo Record() {
    TQRItemInfo info;
    info.BasicNames = {"CCT", "LUX", "x", "y", "CRI"};
    info.Company = QStringLiteral("Acme Lighting");
    info.Address = QStringLiteral("1 Road");
    info.PostcodeTown = QStringLiteral("12345 Town");
    info.TestLocation = QStringLiteral("Lab 2");
    info.UserName = QStringLiteral("Ann");
    info.LightSource = QStringLiteral("F2 lamp");
    info.Phone = QStringLiteral("555-0101");
    info.Memo = QStringLiteral("shelf 3");
    return info;
}

// A page of pagePixels drawn by paint at the golden's width.
QImage RenderPage(QSize pagePixels, int width, const std::function<void(QPainter&)>& paint) {
    // The page is drawn in its own pixels and scaled to the golden's width. A page of 2000 by 2828
    // pixels gives a scale of 0.24 and an image of 480 by round(678.72) = 679.
    const double scale = static_cast<double>(width) / pagePixels.width();
    QImage image(width, static_cast<int>(std::lround(pagePixels.height() * scale)),
                 QImage::Format_RGB32);
    // The filled white is the paper; an RGB32 image starts with undefined pixels.
    image.fill(Qt::white);
    QPainter p(&image);
    // All three hints are set, so lines, text and scaled pictures of a page are smoothed.
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The scale is set before paint, so the page's drawing code keeps its own coordinates.
    p.scale(scale, scale);
    paint(p);
    return image;
}

// Drawings are rendered at their own size, with only antialiasing set.
QImage RenderDrawing(QSize size, const std::function<void(QPainter&)>& paint) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    return image;
}

// The width every page golden is rendered at, whatever the page's paper size.
constexpr int kPageWidth = 480;

class GoldenTest : public ::testing::TestWithParam<TVariant> {
protected:
    void SetUp() override {
        // The application and its fonts come first, before any widget or text is made.
        EnsureDrawApp();
        // The pictures the build draws beside the program.
        qputenv("LUMORA_RESOURCE_DIR", LUMORA_APP_DIR);
        // Every test of the suite runs once for each of the three variants.
        variant = GetParam();
    }
    // Unset again, so a later test does not see the resource folder.
    void TearDown() override { qunsetenv("LUMORA_RESOURCE_DIR"); }
    // The golden's base name with the variant's suffix.
    QString Name(const char* base) const {
        return QLatin1String(base) + QLatin1String(Suffix(variant));
    }
    TVariant variant = TVariant::Measured;
};

TEST_P(GoldenTest, MeasurementReportPages) {
    const ItemPtr item = Measurement(variant);
    const TQRItemInfo info = Record();
    TMeasurementReportForms forms;
    // Pictures are loaded before either page is filled. Page 1 is filled and painted before page 2
    // is filled.
    forms.LoadPictures();
    forms.Page1.Fill(*item, info);
    ExpectMatchesGolden(
        RenderPage(kA2PagePixels, kPageWidth, [&](QPainter& p) { forms.Page1.Paint(p); }),
        Name("measurement-p1"));
    forms.Page2.Fill(*item, info);
    ExpectMatchesGolden(
        RenderPage(kA2PagePixels, kPageWidth, [&](QPainter& p) { forms.Page2.Paint(p); }),
        Name("measurement-p2"));
}

TEST_P(GoldenTest, PpfdReportPages) {
    // The PPFD report uses its own model name. Both forms are filled with the same row and
    // details.
    const ItemPtr item = Measurement(variant, u"HT300N");
    const TPpfdRow row{QStringLiteral("shelf 3"), QStringLiteral("545"), QStringLiteral("1.25")};
    TspQRItemPPF form;
    form.FillReport(*item, row, QStringLiteral("Ann"), QStringLiteral("Grow light"));
    ExpectMatchesGolden(RenderPage(kA3PagePixels, kPageWidth, [&](QPainter& p) { form.Paint(p); }),
                        Name("ppfd"));
    TspQRItemPPF_zarel partner;
    partner.FillReport(*item, row, QStringLiteral("Ann"), QStringLiteral("Grow light"));
    ExpectMatchesGolden(
        RenderPage(kA3PagePixels, kPageWidth, [&](QPainter& p) { partner.Paint(p); }),
        Name("ppfd-partner"));
}

TEST_P(GoldenTest, Tm30ReportPages) {
    const ItemPtr item = Measurement(variant);
    const TQRItemInfo info = Record();
    // The wheel picture is loaded once and passed only to page 1.
    const QImage wheel = LoadTm30Picture();
    ExpectMatchesGolden(
        RenderPage(kA2PagePixels, kPageWidth,
                   [&](QPainter& p) { PaintTm30ReportPage1(p, *item, info, wheel, {}); }),
        Name("tm30-p1"));
    ExpectMatchesGolden(RenderPage(kA2PagePixels, kPageWidth,
                                   [&](QPainter& p) { PaintTm30ReportPage2(p, *item, info); }),
                        Name("tm30-p2"));
}

// Replaces the modal report-info dialog. ShowModal opens no window and writes Record() into
// whatever info was bound, so ExportReport gets the report details without a user. With nothing
// bound it does nothing.
class SilentReportInfo final : public TReportInfoDialog {
public:
    void BindInfo(TQRItemInfo* info) override { bound_ = info; }
    void ShowModal() override {
        if (bound_) *bound_ = Record();
    }

private:
    TQRItemInfo* bound_ = nullptr;
};

TEST_P(GoldenTest, LogReportPage) {
    // Twenty log items of a slowly warming lamp; item 7 carries the variant.
    std::vector<std::unique_ptr<TLogTankItem>> owned;
    std::vector<TLogTankItem*> items;
    TLogReportColumns columns;
    const char* names[] = {"LUX", "CCT", "x", "y", "v'"};
    const char* units[] = {" lx", " K", "", "", ""};
    // The names and units arrays have five entries each, so kLogReportColumns may not exceed five.
    for (int c = 0; c < kLogReportColumns; ++c) {
        columns[c].Name = QLatin1String(names[c]);
        columns[c].Unit = QLatin1String(units[c]);
    }
    const ItemPtr measured = Measurement(variant);
    for (int i = 0; i < 20; ++i) {
        auto item = std::make_unique<TLogTankItem>();
        CopyToField(item->Model, u"KX-2760");
        CopyToField(item->Time, u"2024/05/06_12:34:56");
        // Every log item carries the one measured item's spectrum and peak value.
        item->Result.Spectrum.Assign(*measured->Result->Spectrum);
        item->Result.PeakValue = measured->Result->PeakValue;
        // t runs from 0 to 1 over the twenty items. LUX goes from 520 to 550 and CCT from 4100 to
        // 4160, and the three chromaticities fall slightly.
        const double t = i / 19.0;
        const float spoilt = variant == TVariant::Missing ? -999.0f : NAN;
        // Only item 7, and only in the Missing and NotANumber variants, takes the spoilt value in
        // every column.
        const bool bad = variant != TVariant::Measured && i == 7;
        const float values[] = {static_cast<float>(520 + 30 * t), static_cast<float>(4100 + 60 * t),
                                static_cast<float>(0.3721 - 0.0012 * t),
                                static_cast<float>(0.3751 - 0.0009 * t),
                                static_cast<float>(0.4981 - 0.0007 * t)};
        for (int c = 0; c < kLogReportColumns; ++c)
            columns[c].Values.push_back(bad ? spoilt : values[c]);
        items.push_back(item.get());
        owned.push_back(std::move(item));
    }
    // The dialog outlives the form's use of it, since the form keeps only a pointer.
    SilentReportInfo dialog;
    TlogReportForm form(nullptr, nullptr, 1);
    form.ReportInfo = &dialog;
    // A fixed separator, so the golden does not change with the machine's locale.
    form.DecimalSeparator = '.';
    // The PDF goes into a temporary folder and is removed with it. The export must succeed, and
    // the page painted afterwards is the form as the export left it.
    QTemporaryDir dir;
    ASSERT_TRUE(form.ExportReport(columns, items, nullptr, QStringLiteral("ENG"),
                                  dir.filePath(QStringLiteral("log.pdf"))));
    ExpectMatchesGolden(RenderPage(kA4PagePixels, kPageWidth, [&](QPainter& p) { form.Paint(p); }),
                        Name("log-report"));
}

TEST_P(GoldenTest, Drawings) {
    const ItemPtr item = Measurement(variant);
    const TMeasureResult& r = *item->Result;
    // The report's CRI bars and radar.
    ExpectMatchesGolden(DrawBarChart(BarChartData(TBarChartKind::Cri, r, '.'), QSize(520, 400)),
                        Name("cri-bars"));
    // The quick view's CRI bars, as its frame draws them.
    {
        // The frame is sized before ShowCRI, then grabbed as a widget.
        TfrmCRI frame;
        frame.resize(420, 360);
        frame.ShowCRI(item.get());
        ExpectMatchesGolden(frame.grab().toImage(), Name("cri-bars-screen"));
    }
    ExpectMatchesGolden(DrawCriRadar(&r, 400), Name("cri-radar-paper"));
    // The page's radar.
    ExpectMatchesGolden(
        RenderDrawing(QSize(300, 300),
                      [&](QPainter& p) {
                          std::array<QPoint, 16> points;
                          // Each of the 16 spoke values becomes a vertex on a 300 by 300 radar,
                          // and the screen style draws the polygon.
                          const TCriRadarGeometry g(300, 300);
                          for (int i = 0; i < 16; ++i)
                              points[i] = g.Vertex(i, TCriRadarGeometry::SpokeValue(r, i));
                          DrawCriRadar(p, QRectF(0, 0, 300, 300), ScreenCriRadarStyle(), &points);
                      }),
        Name("cri-radar-screen"));
    // TM-30: the hue bars, the Rf-Rg plot and the colour vector graphic.
    TChartStyle style = ReportChartStyle();
    TBarChart hue;
    hue.Bars = RfHueBars(r, '.');
    // Categories 1 to 16, one for each hue bar.
    for (int j = 1; j <= 16; ++j) hue.Categories << QString::number(j);
    hue.BottomTitle = QStringLiteral("Hue Angle Bin(j)");
    hue.LeftTitle = QStringLiteral("Fidelity Index, Rfh,j");
    ExpectMatchesGolden(
        RenderDrawing(QSize(400, 400),
                      [&](QPainter& p) { DrawBarChart(p, QRectF(0, 0, 400, 400), hue, style); }),
        Name("tm30-hue-bars"));
    ExpectMatchesGolden(RenderDrawing(QSize(400, 360),
                                      [&](QPainter& p) {
                                          DrawRfRgPlot(p, QRectF(0, 0, 400, 360), r.Rf, r.Rg,
                                                       RfRgLabel(r.Rf, r.Rg), Qt::red, style);
                                      }),
                        Name("tm30-rf-rg"));
    // The TM-30 page's Rf-Rg plot and bar charts, as their widgets draw them.
    {
        TRfRgView rfRg;
        rfRg.resize(400, 300);
        // The plot widget is sized before its point is set, then grabbed.
        rfRg.SetPoint(r.Rf, r.Rg, RfRgLabel(r.Rf, r.Rg));
        ExpectMatchesGolden(rfRg.grab().toImage(), Name("tm30-rf-rg-screen"));
        const struct {
            TBarChart chart;
            std::vector<TBar> bars;
            QString title;
            QSize size;
            const char* name;
        } pageCharts[] = {
            {Tm30RfHueChart(), RfHueBars(r, '.'), QString(), QSize(450, 300),
             "tm30-hue-bars-screen"},
            {Tm30ChromaShiftChart(), ChromaShiftBars(r, '.'), QString(), QSize(450, 300),
             "tm30-chroma-bars-screen"},
            {Tm30SampleChart(), SampleBars(r), QStringLiteral("Color Evaluation Sample"),
             QSize(900, 240), "tm30-sample-bars-screen"},
        };
        // A fresh view for each chart, sized before its chart, bars and title are set.
        for (const auto& c : pageCharts) {
            TBarChartView view;
            view.resize(c.size);
            view.SetChart(c.chart);
            view.SetBars(c.bars);
            view.SetTitle(c.title);
            ExpectMatchesGolden(view.grab().toImage(), Name(c.name));
        }
    }
    // Copied from the result's tables. In the spoilt variants these are all -999 or all not
    // numbers.
    THuePoints reference{}, test{};
    for (int i = 0; i < 16; ++i) {
        reference[i] = {r.Tm30RefHuePoint[i][0], r.Tm30RefHuePoint[i][1]};
        test[i] = {r.Tm30TestHuePoint[i][0], r.Tm30TestHuePoint[i][1]};
    }
    const QImage wheel = LoadTm30Picture();
    ExpectMatchesGolden(RenderDrawing(QSize(400, 400),
                                      [&](QPainter& p) {
                                          DrawTm30VectorGraphic(
                                              p, QRectF(0, 0, 400, 400), wheel, QSizeF(400, 400),
                                              QPointF(), &reference, &test, PaperTm30VectorStyle());
                                      }),
                        Name("tm30-vector"));
    // The page's view of it.
    TTm30VectorView vectorView;
    vectorView.SetPicture(wheel);
    // The view size is set, then the view is reset and the points are given, before Compose draws
    // it.
    vectorView.SetViewSize(QSize(280, 280));
    vectorView.ResetView();
    vectorView.SetPoints(reference, test);
    ExpectMatchesGolden(vectorView.Compose(), Name("tm30-vector-screen"));
    // The quick view's GAI diagram.
    ExpectMatchesGolden(RenderDrawing(QSize(300, 300),
                                      [&](QPainter& p) {
                                          DrawGaiDiagram(p, QRectF(0, 0, 300, 300),
                                                         GaiPoint(r.CriRa, r.Gai),
                                                         ScreenGaiDiagramStyle());
                                      }),
                        Name("gai"));
    // The report's chromaticity diagrams, whole and zoomed, and the page's,
    // fitted and zoomed in four steps.
    const TReportPictures pictures = LoadReportPictures();
    for (const int kind : {kCieKind1931, kCieKind1976}) {
        const bool uv = kind == kCieKind1976;
        // For CIE 1976 the point is u'v' from Yupvp, and for CIE 1931 it is x and y from Yxy;
        // index 0 is skipped in both.
        const double a = uv ? r.Yupvp[1] : r.Yxy[1], b = uv ? r.Yupvp[2] : r.Yxy[2];
        const QString name = uv ? QStringLiteral("cie1976") : QStringLiteral("cie1931");
        ExpectMatchesGolden(RenderDrawing(QSize(360, 360),
                                          [&](QPainter& p) {
                                              PaintReportCieWhole(p, QRectF(0, 0, 360, 360), kind,
                                                                  uv ? pictures.Cie1976Whole
                                                                     : pictures.Cie1931Whole,
                                                                  a, b, '.');
                                          }),
                            Name(qPrintable(name + QStringLiteral("-report"))));
        ExpectMatchesGolden(RenderDrawing(QSize(360, 360),
                                          [&](QPainter& p) {
                                              PaintReportCieZoom(
                                                  p, QRectF(0, 0, 360, 360), kind,
                                                  uv ? pictures.Cie1976 : pictures.Cie1931, a, b);
                                          }),
                            Name(qPrintable(name + QStringLiteral("-report-zoom"))));
        QImage page(300, 300, QImage::Format_RGB32);
        TOmlexCIE cie(&page, kind);
        // Colours are 0xRRGGBB integers. The second point is D65 at x 0.3127, y 0.3290, or u'
        // 0.1978, v' 0.4683.
        cie.AddPoint(QStringLiteral("F2"), 0x00FFFF, static_cast<float>(a), static_cast<float>(b));
        cie.AddPoint(QStringLiteral("D65"), 0xFF00FF, uv ? 0.1978f : 0.3127f,
                     uv ? 0.4683f : 0.3290f);
        // F2 is selected before the first picture, so the golden shows a selected and an
        // unselected mark.
        cie.ToggleSelection(QStringLiteral("F2"));
        ExpectMatchesGolden(page, Name(qPrintable(name + QStringLiteral("-page"))));
        // Four zoom steps change the same image, which is compared again.
        for (int i = 0; i < 4; ++i) cie.ZoomIn();
        ExpectMatchesGolden(page, Name(qPrintable(name + QStringLiteral("-page-zoom"))));
    }
    // The spectrum with its wavelength-coloured fill: the report's chart and
    // the page's chart with the fill under the current item.
    ExpectMatchesGolden(RenderDrawing(QSize(734, 184),
                                      [&](QPainter& p) {
                                          DrawSpectrumChart(p, QRectF(0, 0, 734, 184),
                                                            ReportSpectrumChart(r, 734),
                                                            ReportSpectrumStyle());
                                      }),
                        Name("spectrum-report"));
    {
        // The store holds the copied item, which the spectrum page shows.
        TSPTankQMgr store;
        auto* chart = new QChart;
        QChartView view(chart);
        view.resize(600, 300);
        chart->legend()->hide();
        TOmlexSptm sptm(chart, nullptr, nullptr, &store);
        TSPTankItem* copy = store.Add(NewTankItem());
        *copy->Result->Spectrum = *r.Spectrum;
        copy->Result->PeakValue = r.PeakValue;
        copy->Result->PeakWl = r.PeakWl;
        CopyToField(copy->Name, u"F2");
        // The item must be added before its fill can be shown.
        ASSERT_TRUE(sptm.AddItem(copy));
        sptm.ShowFill(copy);
        // Shown and given its events, so the chart is laid out before the grab.
        view.show();
        QApplication::processEvents();
        ExpectMatchesGolden(view.grab().toImage(), Name("spectrum-page"));
    }
    // A log trend chart of chromaticity values.
    std::vector<float> trend;
    // Thirty values, the F2 x coordinate plus a swing of at most 0.0004.
    for (int i = 0; i < 30; ++i) trend.push_back(r.Yxy[1] + 0.0004f * std::sin(i * 0.4f));
    ExpectMatchesGolden(DrawLogTrendChart(trend, QColor(0, 0, 255), QSize(714, 92)),
                        Name("log-trend"));
}

INSTANTIATE_TEST_SUITE_P(Variants, GoldenTest,
                         ::testing::Values(TVariant::Measured, TVariant::Missing,
                                           TVariant::NotANumber),
                         [](const ::testing::TestParamInfo<TVariant>& info) {
                             // The variant's name ends each test's name.
                             return info.param == TVariant::Measured  ? std::string("Measured")
                                    : info.param == TVariant::Missing ? std::string("Missing")
                                                                      : std::string("NotANumber");
                         });

// A 660 + 450 nm grow light (3 : 1 at their peaks, 20 nm wide), every
// quantity computed: it has no CCT and so no rendering index, and every
// report prints "N/A" where those stand; its TM-30 graphics mark nothing.
ItemPtr GrowLight(const char16_t* model) {
    ItemPtr item(NewTankItem());
    TSpectrum& s = *item->Result->Spectrum;
    s.StartNm = 380;
    s.EndNm = 780;
    // 401 samples, one per nanometre from 380 to 780.
    s.Count = 401;
    s.Scale = 1;
    // A full width at half maximum of 20 nm, divided by 2·sqrt(2·ln 2), gives a standard deviation
    // of about 8.49 nm.
    const double sigma = 20.0 / 2.354820045;
    for (int i = 0; i < 401; ++i) {
        const double w = 380 + i;
        // Peaks of 75 at 660 nm and 25 at 450 nm, for the 3 : 1 ratio.
        s.Values[i] = static_cast<float>(75 * std::exp(-0.5 * std::pow((w - 660) / sigma, 2)) +
                                         25 * std::exp(-0.5 * std::pow((w - 450) / sigma, 2)));
    }
    // Every quantity is computed from the spectrum, as for a real measurement.
    SpcComputeAll(item->Result);
    CopyToField(item->Model, model);
    CopyToField(item->Time, u"2024/05/06_07:08:09");
    std::strcpy(item->Result->IdText, "A1232");
    return item;
}

TEST(GoldenGrowLight, ReportPages) {
    EnsureDrawApp();
    qputenv("LUMORA_RESOURCE_DIR", LUMORA_APP_DIR);
    const ItemPtr item = GrowLight(u"KX-2760");
    // Checked before any golden, so these pictures are certain to show the case without a CCT.
    ASSERT_EQ(item->Result->Cct, 0u);
    ASSERT_EQ(item->Result->CriRa, kNotAvailable);
    TQRItemInfo info = Record();
    info.LightSource = QStringLiteral("660 + 450 nm grow light");
    TMeasurementReportForms forms;
    forms.LoadPictures();
    forms.Page1.Fill(*item, info);
    ExpectMatchesGolden(
        RenderPage(kA2PagePixels, kPageWidth, [&](QPainter& p) { forms.Page1.Paint(p); }),
        QStringLiteral("measurement-p1-grow"));
    forms.Page2.Fill(*item, info);
    ExpectMatchesGolden(
        RenderPage(kA2PagePixels, kPageWidth, [&](QPainter& p) { forms.Page2.Paint(p); }),
        QStringLiteral("measurement-p2-grow"));
    // The PPFD report gets the same light under its own model name.
    const ItemPtr plant = GrowLight(u"HT300N");
    TspQRItemPPF ppfd;
    ppfd.FillReport(
        *plant, TPpfdRow{QStringLiteral("shelf 3"), QStringLiteral("660"), QStringLiteral("1.25")},
        QStringLiteral("Ann"), QStringLiteral("Grow light"));
    ExpectMatchesGolden(RenderPage(kA3PagePixels, kPageWidth, [&](QPainter& p) { ppfd.Paint(p); }),
                        QStringLiteral("ppfd-grow"));
    const QImage wheel = LoadTm30Picture();
    ExpectMatchesGolden(
        RenderPage(kA2PagePixels, kPageWidth,
                   [&](QPainter& p) { PaintTm30ReportPage1(p, *item, info, wheel, {}); }),
        QStringLiteral("tm30-p1-grow"));
    ExpectMatchesGolden(RenderPage(kA2PagePixels, kPageWidth,
                                   [&](QPainter& p) { PaintTm30ReportPage2(p, *item, info); }),
                        QStringLiteral("tm30-p2-grow"));
    qunsetenv("LUMORA_RESOURCE_DIR");
}

}  // namespace

#include <gtest/gtest-spi.h>

#include <QFontDatabase>

namespace {

// A rendering that differs from its golden by a single pixel fails and
// leaves the rendered and the difference picture in the folder it is given;
// a tolerance lets small differences pass only when it says why.
TEST(GoldenCompare, ADifferenceFailsAndWritesBothPictures) {
    // While goldens are rendered, the comparison writes to the real golden folder, and the altered
    // pictures below would replace the cri-bars golden.
    if (qEnvironmentVariableIsSet("LUMORA_RENDER_GOLDENS")) GTEST_SKIP() << "rendering goldens";
    EnsureDrawApp();
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    // Compared with the real cri-bars golden, but any pictures go into the temporary folder.
    const auto expect = [&](const QImage& image, const TGoldenTolerance& tolerance = {}) {
        ExpectMatchesGoldenIn(image, QStringLiteral("cri-bars"), tolerance, GoldenFolder(),
                              out.path());
    };
    const ItemPtr item = Measurement(TVariant::Measured);
    QImage bars =
        DrawBarChart(BarChartData(TBarChartKind::Cri, *item->Result, '.'), QSize(520, 400));
    expect(bars);
    // An exact match writes nothing, so the folder stays empty.
    EXPECT_TRUE(QDir(out.path()).isEmpty());
    // One pixel one step off.
    QImage nudged = bars;
    const QRgb corner = nudged.pixel(0, 0);
    // The lowest bit of one red channel flips: one pixel, one step.
    nudged.setPixel(0, 0, qRgb(qRed(corner) ^ 1, qGreen(corner), qBlue(corner)));
    EXPECT_NONFATAL_FAILURE(expect(nudged), "1 pixels differ");
    // A tolerance without a reason is refused before any comparison.
    EXPECT_NONFATAL_FAILURE(expect(nudged, {1, 0, std::string()}), "says why");
    expect(nudged, {1, 0, "one step of rounding"});
    // One pixel of 520 × 400 = 208000 is a share of about 4.8e-6, below 1e-5, so it passes.
    expect(nudged, {0, 1e-5, "one pixel in 200000"});
    {
        QPainter p(&bars);
        // 3600 black pixels. Even at a loose 0.003, which is 624 of 208000 pixels, the square's
        // pixels that are more than 40 from black outnumber that.
        p.fillRect(QRect(100, 100, 60, 60), Qt::black);
    }
    EXPECT_NONFATAL_FAILURE(expect(bars, {40, 0.003, "a loose tolerance"}), "pixels differ");
    const QImage diff(QDir(out.path()).filePath(QStringLiteral("cri-bars.diff.png")));
    ASSERT_FALSE(diff.isNull());
    // Inside the square, the difference picture marks red and the kept rendering is black.
    EXPECT_EQ(diff.pixel(130, 130), qRgb(255, 0, 0));
    EXPECT_EQ(
        QImage(QDir(out.path()).filePath(QStringLiteral("cri-bars.rendered.png"))).pixel(130, 130),
        qRgb(0, 0, 0));
}

// The drawings see the program's three families and no other font, so the
// fonts a machine has besides them change no golden.
TEST(GoldenFonts, OnlyTheProgramsFamiliesAreThere) {
    EnsureDrawApp();
    // Every family the font database lists, with each generic name removed once.
    QStringList families = QFontDatabase::families();
    // Qt's generic names stand for one of those fonts.
    for (const char* generic : {"Sans Serif", "Serif", "Monospace"})
        families.removeOne(QLatin1String(generic));
    families.sort();
    QStringList expected = ProgramFontFamilies();
    expected.sort();
    // Compared as sorted, joined lists, so a failure prints both sets of families.
    EXPECT_EQ(families.join(u','), expected.join(u','));
}

}  // namespace
