// The TM-30 page: exposure list and typed exposure, capture (over the
// simulator, failed, refused), load, save, report and language.
#include "pages/tm30/tm30_page.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <memory>

#include "app/capture/capture_tasks.h"
#include "app/capture/dispatch_devices.h"
#include "app/capture/engine_hooks.h"
#include "app/capture/measure_dispatch.h"
#include "app/settings/ini_file.h"
#include "app/settings/sp_lang.h"
#include "app/store/qr_item_info.h"
#include "app/window/message_boxes.h"
#include "colour/compute_all.h"
#include "colour/records.h"
#include "colour/result_ops.h"
#include "device/device_api.h"
#include "device/device_list.h"
#include "device/device_manager.h"
#include "dialogs/dialog_factory.h"
#include "dialogs/report_info_dialog.h"
#include "draw/tm30_bars.h"
#include "files/file_readers.h"
#include "files/measurement_file.h"
#include "pages/page_factory.h"
#include "pages/pdf_checks.h"
#include "pages/shared/chart_views.h"
#include "pages/shared/exposure_range.h"
#include "pages/spectrum_test_files.h"
#include "pages/tm30/tm30_vector_panel.h"
#include "reports/tm30_report.h"
#include "support/default_locale_scope.h"
#include "support/device_fixture.h"
#include "support/pages_fixture.h"
#include "support/recording_services.h"
#include "support/sim_page_fixture.h"
#include "support/typed_keys.h"

namespace {

// Stands in for the report-information dialog. It keeps the bound record, and when shown it counts
// the showing and writes "tester" as the user name, so tests can see the typed name reach both
// report pages.
class FakeReportInfo final : public TReportInfoDialog {
public:
    void BindInfo(TQRItemInfo* info) override { Bound = info; }
    void ShowModal() override {
        ++Shown;
        if (Bound) Bound->UserName = QStringLiteral("tester");
    }
    TQRItemInfo* Bound = nullptr;
    int Shown = 0;
};

class FakeReportPages final : public TTm30ReportPages {
public:
    bool ExportPage1(const TSPTankItem& item, const TQRItemInfo& info) override {
        return record(1, item, info);
    }
    bool ExportPage2(const TSPTankItem& item, const TQRItemInfo& info) override {
        return record(2, item, info);
    }
    bool record(int page, const TSPTankItem& item, const TQRItemInfo& info) {
        Calls << QStringLiteral("p%1 %2 %3 kind %4")
                     .arg(page)
                     .arg(QFileInfo(FieldText(item.Name)).fileName(), info.UserName)
                     .arg(info.ExportKind);
        return page == 1 ? Page1 : Page2;
    }
    QStringList Calls;
    bool Page1 = true;
    bool Page2 = true;
};

// Program folders in temporary ones, the shipped language file installed.
class Tm30PageTest : public ::testing::Test {
protected:
    // The environment variables point the program's configuration and resource folders at
    // temporary ones before any page is built. The shipped language file is copied in, so the
    // message texts the tests expect are the real ones.
    void SetUp() override {
        EnsureApplication();
        ASSERT_TRUE(config.isValid() && resources.isValid());
        qputenv("LUMORA_CONFIG_DIR", QFile::encodeName(config.path()));
        qputenv("LUMORA_RESOURCE_DIR", QFile::encodeName(resources.path()));
        QDir(resources.path()).mkpath("lang");
        ASSERT_TRUE(QFile::copy(LUMORA_SOURCE_DIR "/resources/lang/glang.ini",
                                resources.filePath("lang/glang.ini")));
        // The current hooks are kept for TearDown. The real computation and text import are
        // installed so that a loaded spectrum yields computed TM-30 results.
        saved = EngineHooks();
        SetEngineHooks({&SpcComputeAll, &SpcImportSpectrumText});
        SetMessageBoxes(&boxes);
        lang = std::make_unique<TSpLang>();
        langFile = std::make_unique<IniFile>(resources.filePath("lang/glang.ini"));
        context.Lang = lang.get();
        context.LangFile = langFile.get();
        context.AveragingCount = &averaging;
        services.ReportInfo = &reportInfo;
        services.ReportPages = &reportPages;
        services.Readers = &FileMeasurementReaders();
        // The file-name services read nextOpen and nextSave only when called, so a test sets them
        // before Load, Save or Report. An empty nextSave acts as a cancelled dialog, and each
        // requested save filter is recorded.
        services.Beep = [this] { ++beeps; };
        services.OpenFileName = [this] { return nextOpen; };
        services.SaveFileName = [this](const QString& filter) {
            saveFilters << filter;
            return nextSave;
        };
    }
    void TearDown() override {
        // The page is destroyed first, while the recording boxes and hooks it was built with are
        // still installed; the globals and environment are restored after that.
        page.reset();
        SetMessageBoxes(nullptr);
        SetEngineHooks(saved);
        qunsetenv("LUMORA_CONFIG_DIR");
        qunsetenv("LUMORA_RESOURCE_DIR");
    }
    // Builds the page on first use, so a test can change the context or services beforehand. After
    // page.reset() the next call builds a fresh page with the changed settings.
    TfrmTM30& Page() {
        if (!page) page = std::make_unique<TfrmTM30>(context, services);
        return *page;
    }
    // Gives the expected message text, taken from the same language object the page uses.
    QString Text(const char* key) const { return lang->GetMessage(QLatin1String(key)); }
    QString SpectrumFile(const char* name) { return WriteTestSpectrumFile(config, name); }

    QTemporaryDir config, resources;
    TEngineHooks saved;
    TRecordingBoxes boxes;
    std::unique_ptr<TSpLang> lang;
    std::unique_ptr<IniFile> langFile;
    std::int32_t averaging = 1;
    TPageContext context;
    FakeReportInfo reportInfo;
    FakeReportPages reportPages;
    TTm30Services services;
    int beeps = 0;
    QString nextOpen, nextSave;
    QStringList saveFilters;
    std::unique_ptr<TfrmTM30> page;
};

// Illuminance instruments list 23 times from 6 to 1000 ms, and other instruments list 42 times up
// to 20000 ms; both preselect 100 ms. Long-exposure instruments list 35 microsecond times from 300
// to 1000000 us with 1000 us preselected, whatever the illuminance flag.
TEST(Tm30Rules, ExposureLists) {
    const struct {
        bool illuminance, longExposure;
        int count;
        const char* first;
        const char* last;
        const char* selected;
    } cases[] = {
        {true, false, 23, "6 ms", "1000 ms", "100 ms"},
        {false, false, 42, "6 ms", "20000 ms", "100 ms"},
        {true, true, 35, "300 us", "1000000 us", "1000 us"},
        {false, true, 35, "300 us", "1000000 us", "1000 us"},
    };
    for (const auto& c : cases) {
        const TExposureList list = ExposureList(c.illuminance, c.longExposure);
        EXPECT_EQ(list.Items.size(), c.count);
        EXPECT_EQ(list.Items.first(), c.first);
        EXPECT_EQ(list.Items.last(), c.last);
        EXPECT_EQ(list.Items.value(list.Selected), c.selected);
    }
    EXPECT_EQ(ExposureList(true, true).Items.value(9), "3000 us");
}

TEST(Tm30Rules, ExposureTimeAndItsRange) {
    const QStringList items = ExposureList(true, false).Items;
    // In automatic mode the automatic time, 13, wins. Otherwise the typed text is read with or
    // without a space before "ms", and a comma reads as a decimal point. The result rounds half
    // up, so "250,5" gives 251 and "250.4 ms" gives 250. Text with no number gives
    // kNoTypedExposure.
    EXPECT_EQ(ChosenExposureTime(true, 13, items, "100 ms", false), 13);
    EXPECT_EQ(ChosenExposureTime(false, 13, items, "100 ms", false), 100);
    EXPECT_EQ(ChosenExposureTime(false, -1, items, "250ms", false), 250);
    EXPECT_EQ(ChosenExposureTime(false, -1, items, "fast", false), kNoTypedExposure);
    EXPECT_EQ(ChosenExposureTime(false, -1, items, "250,5", false), 251);
    EXPECT_EQ(ChosenExposureTime(false, -1, items, "250.4 ms", false), 250);
    // The ranges are inclusive: 6..1000 ms for illuminance, up to 20000 ms otherwise, and
    // 300..1000000 us on long-exposure instruments. Each bound is checked together with the value
    // just past it.
    const struct {
        int exposure;
        bool illuminance, longExposure, accepted;
    } ranges[] = {
        {6, true, false, true},       {5, true, false, false},      {1000, true, false, true},
        {1001, true, false, false},   {20000, false, false, true},  {20001, false, false, false},
        {-50, false, false, false},   {299, true, true, false},     {300, true, true, true},
        {1000000, false, true, true}, {1000001, true, true, false},
    };
    for (const auto& r : ranges)
        EXPECT_EQ(ExposureAccepted(r.exposure, r.illuminance, r.longExposure), r.accepted)
            << r.exposure;
}

// Chroma shifts are fractions shown as percent bars, so 0.123 becomes 12.3%. A kNotAvailable value
// becomes an "N/A" bar of height 0. Hue bars start at X 1 and the 99 sample bars start at X 0.
// RfRgLabel rounds both indices to whole numbers, so 101.6 becomes 102.
TEST(Tm30Rules, BarsAndLabels) {
    TMeasureResult* r = SpcNewResult();
    ASSERT_NE(r, nullptr);
    r->ChromaShift[0] = 0.123f;
    r->ChromaShift[2] = -0.0456f;
    r->ChromaShift[5] = kNotAvailable;
    r->RfHue[3] = 87.25f;
    r->Tm30RfSample[0] = 91.0f;
    const std::vector<TBar> chroma = ChromaShiftBars(*r, '.');
    ASSERT_EQ(chroma.size(), 16u);
    EXPECT_NEAR(chroma[0].Height, 12.3, 1e-5);
    EXPECT_EQ(chroma[0].Label, "12.3%");
    EXPECT_EQ(chroma[0].X, 1.0);
    EXPECT_EQ(chroma[2].Label, "-4.6%");
    EXPECT_EQ(chroma[5].Label, "N/A");
    EXPECT_EQ(chroma[5].Height, 0.0);
    EXPECT_EQ(chroma[15].Color, QColor(196, 128, 155));
    const std::vector<TBar> hue = RfHueBars(*r, '.');
    // The value 87.25 rounds up to "87.3".
    EXPECT_EQ(hue[3].Label, "87.3");
    const std::vector<TBar> samples = SampleBars(*r);
    ASSERT_EQ(samples.size(), 99u);
    EXPECT_EQ(samples[0].Label, "CES1");
    EXPECT_EQ(samples[0].X, 0.0);
    EXPECT_EQ(samples[0].Color, QColor(255, 186, 182));
    EXPECT_EQ(samples[98].Label, "CES99");
    EXPECT_EQ(RfRgLabel(87.4f, 101.6f), "(87, 102)");
    // A shift that rounds to zero shows as "0.0%", never "-0.0%".
    r->ChromaShift[1] = -0.0004f;
    EXPECT_EQ(ChromaShiftBars(*r, '.')[1].Label, "0.0%");
    // Rounding to one decimal drops the sign of any result that rounds to zero, while -0.05 still
    // gives "-0.1".
    for (const auto& [value, text] : std::initializer_list<std::pair<double, const char*>>{
             {-0.04, "0.0"}, {-0.0, "0.0"}, {-0.05, "-0.1"}, {0.04, "0.0"}, {-12.34, "-12.3"}})
        EXPECT_EQ(OneDecimal(value, '.'), text) << value;
    // With a decimal comma.
    EXPECT_EQ(ChromaShiftBars(*r, ',')[0].Label, "12,3%");
    EXPECT_EQ(RfHueBars(*r, ',')[3].Label, "87,3");
    EXPECT_EQ(OneDecimal(-0.04, ','), "0,0");
    // The result came from SpcNewResult and is released with its paired call.
    SpcFreeResult(r);
}

// A new page starts in automatic mode with the box disabled and reports the automatic time, 13.
// Once automatic mode is off, GetExposureTime reads the box's current text, so setEditText alone
// already changes it.
TEST_F(Tm30PageTest, StartsInAutomaticModeWithTheDrawnWheelAndNoData) {
    TfrmTM30& p = Page();
    EXPECT_TRUE(p.AutoExposure());
    EXPECT_FALSE(p.ExposureBox()->isEnabled());
    EXPECT_EQ(p.ExposureBox()->count(), 23);
    EXPECT_EQ(p.ExposureBox()->currentText(), "100 ms");
    EXPECT_EQ(p.GetExposureTime(), 13);
    // No picture installed: the wheel is drawn, the page is created all the same.
    EXPECT_FALSE(p.VectorPanel()->View().Picture().isNull());
    EXPECT_TRUE(p.VectorPanel()->View().NoData());
    p.SetAutoExposure(false);
    EXPECT_EQ(p.GetExposureTime(), 100);
    p.ExposureBox()->setEditText("250ms");
    EXPECT_EQ(p.GetExposureTime(), 250);
}

// Enter takes a typed exposure as in every exposure box; a refused text and
// a text left without Enter give way to the time in force.
TEST_F(Tm30PageTest, EnterTakesATypedExposureAndLeavingTheBoxKeepsTheTimeInForce) {
    // The German number format makes "," the decimal mark and "." the thousands separator, which
    // is why "1.000" reads as 1000.
    const TNumberFormat german("de_DE");
    TfrmTM30& p = Page();
    p.SetAutoExposure(false);
    QComboBox* box = p.ExposureBox();
    TypeIntoBox(box, "250,4");
    // The text "250,4" is taken, rounded to 250 and written back in the list's own "250 ms" form.
    EXPECT_EQ(box->currentText(), "250 ms");
    EXPECT_EQ(p.GetExposureTime(), 250);
    TypeIntoBox(box, "1.000");  // a German thousand, in range
    EXPECT_EQ(box->currentText(), "1000 ms");
    TypeIntoBox(box, "75");
    EXPECT_TRUE(boxes.Shown.isEmpty());
    // A text with no number and a text past the illuminance limit of 1000 ms each raise exactly
    // one message; the range message names the allowed span. In both cases the box and the time
    // fall back to the last accepted 75 ms.
    for (const auto& [typed, message] :
         {std::pair{"abc", Text("M_NOT_A_NUMBER")},
          std::pair{"2500,5", Text("M_VIEW_WRONG_EXPORE_TIME") + " Allowed: 6 ms to 1000 ms."}}) {
        boxes.Shown.clear();
        TypeIntoBox(box, QLatin1String(typed));
        EXPECT_EQ(boxes.Shown, QStringList{message}) << typed;
        EXPECT_EQ(box->currentText(), "75 ms") << typed;
        EXPECT_EQ(p.GetExposureTime(), 75) << typed;
    }
    // Typed, then left by Tab: nothing typed applies.
    box->lineEdit()->selectAll();
    QTest::keyClicks(box, "900");
    // The focus-out event is sent directly, so the test needs no window focus; Tab leaves the box
    // without Enter.
    QFocusEvent tab(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box, &tab);
    EXPECT_EQ(box->currentText(), "75 ms");
    EXPECT_EQ(p.GetExposureTime(), 75);
    // A list entry chosen is in force.
    box->setCurrentIndex(box->findText("20 ms"));
    QApplication::sendEvent(box, &tab);
    EXPECT_EQ(box->currentText(), "20 ms");
}

// A picture saved as images/tm30image.jpg in the resource folder replaces the drawn wheel; its
// 90x90 size shows it is the one in use.
TEST_F(Tm30PageTest, InstalledPictureIsUsed) {
    QDir(resources.path()).mkpath("images");
    QImage green(90, 90, QImage::Format_RGB32);
    green.fill(QColor(0, 200, 0));
    ASSERT_TRUE(green.save(resources.filePath("images/tm30image.jpg"), "JPG"));
    EXPECT_EQ(Page().VectorPanel()->View().Picture().size(), QSize(90, 90));
}

// The hue charts mark each bar with the text the page computed for it, over
// a positive bar and under a negative one, inside the plot, centred on the
// bar; marks wider than their slot read upwards and keep apart; the marks
// button hides and shows them. The bars are painted in their own colours.
TEST_F(Tm30PageTest, HueChartMarksShowTheBarsOwnTexts) {
    TMeasureResult* r = SpcNewResult();
    ASSERT_NE(r, nullptr);
    // The values are chosen so the labels round: 99.99 shows as "100.0" and a shift of 0.0014
    // shows as "0.1%".
    for (int j = 0; j < 16; ++j) {
        r->RfHue[j] = 95.0f;
        r->ChromaShift[j] = 0.02f;
    }
    r->RfHue[0] = 100.0f;
    r->RfHue[1] = 99.99f;
    r->ChromaShift[0] = 0.0014f;
    r->ChromaShift[2] = -0.0456f;
    TfrmTM30& p = Page();
    p.resize(908, 610);
    auto* rfhj = p.findChild<TBarChartView*>(QStringLiteral("chartRfhj"));
    auto* cs = p.findChild<TBarChartView*>(QStringLiteral("chartCS"));
    ASSERT_TRUE(rfhj && cs);
    rfhj->SetBars(RfHueBars(*r, '.'));
    std::vector<TBar> chroma = ChromaShiftBars(*r, '.');
    // Bar 5's label is emptied to check that an empty label draws no mark.
    chroma[5].Label.clear();
    cs->SetBars(chroma);
    const auto markOf = [](const TBarChartView* chart, int bar) -> const TBarChartLayout::TText* {
        for (const TBarChartLayout::TText& mark : chart->Layout().Marks)
            if (mark.Bar == bar) return &mark;
        return nullptr;
    };
    for (TBarChartView* chart : {rfhj, cs}) {
        chart->resize(450, 300);
        const QImage shot = chart->grab().toImage();
        const TBarChartLayout& layout = chart->Layout();
        const QRectF plot = layout.Area.Plot;
        const std::vector<TBar>& bars = chart->Chart().Bars;
        for (int i = 0; i < 16; ++i) {
            // Each bar in its colour, halfway between zero and its end.
            const double mid = (layout.Area.ToY(0) + layout.Area.ToY(bars[i].Height)) / 2;
            EXPECT_EQ(shot.pixelColor(QPoint(static_cast<int>(layout.SlotCentre(i, 16)),
                                             static_cast<int>(mid))),
                      bars[i].Color)
                << i;
            const TBarChartLayout::TText* mark = markOf(chart, i);
            if (chart == cs && i == 5) {
                EXPECT_EQ(mark, nullptr);  // an empty label draws no mark
                continue;
            }
            ASSERT_NE(mark, nullptr) << i;
            EXPECT_EQ(mark->Text, bars[i].Label);
            // Half a pixel of slack on the plot lets a mark box that is rounded onto the plot edge
            // still count as inside.
            EXPECT_TRUE(plot.adjusted(-0.5, -0.5, 0.5, 0.5).contains(mark->Box)) << i;
            EXPECT_NEAR(mark->Box.center().x(), layout.SlotCentre(i, 16), 1.0) << i;
        }
    }
    EXPECT_EQ(markOf(rfhj, 0)->Text, "100.0");
    EXPECT_EQ(markOf(rfhj, 1)->Text, "100.0");
    EXPECT_EQ(markOf(cs, 0)->Text, "0.1%");
    EXPECT_EQ(markOf(cs, 2)->Text, "-4.6%");
    // Over a positive bar, under a negative one.
    EXPECT_LE(markOf(cs, 4)->Box.bottom(), cs->Layout().Area.ToY(chroma[4].Height));
    EXPECT_GE(markOf(cs, 2)->Box.top(), cs->Layout().Area.ToY(chroma[2].Height));
    // Marks wider than their slot do not run into each other.
    for (TBarChartView* chart : {rfhj, cs}) {
        const auto& marks = chart->Layout().Marks;
        // Marks are held in bar order, so only neighbours need to be checked for overlap.
        for (size_t i = 1; i < marks.size(); ++i)
            EXPECT_FALSE(marks[i - 1].Box.intersects(marks[i].Box)) << i;
    }
    // The marks button hides them and shows them again.
    auto* button = p.findChild<QToolButton*>(QStringLiteral("sButton1"));
    button->click();
    // Grabbing paints the chart, which recomputes the layout that the next check reads.
    rfhj->grab();
    EXPECT_TRUE(rfhj->Layout().Marks.empty());
    button->click();
    rfhj->grab();
    EXPECT_EQ(rfhj->Layout().Marks.size(), 16u);
    SpcFreeResult(r);
}

// At the page's size in the default window the bin numbers under the hue
// charts show whole and apart, and the label of a point at Rf 100 stays
// inside the chart's view.
TEST_F(Tm30PageTest, ChartLabelsShowWholeAtTheDefaultSize) {
    // A loaded measurement gives the charts data. Each hue chart then takes the Rf-Rg view's size,
    // so its bin numbers are laid out at the page's default proportions.
    nextOpen = SpectrumFile("CIE_F2");
    TfrmTM30& p = Page();
    p.Load();
    ASSERT_NE(p.CurrentItem(), nullptr);
    p.resize(908, 610);
    p.show();
    QApplication::processEvents();
    auto* rfRg = p.findChild<TRfRgView*>(QStringLiteral("chartRfRg"));
    ASSERT_NE(rfRg, nullptr);
    for (const char* name : {"chartRfhj", "chartCS"}) {
        auto* chart = p.findChild<TBarChartView*>(QLatin1String(name));
        ASSERT_NE(chart, nullptr) << name;
        chart->resize(rfRg->size());
        chart->grab();
        const auto& names = chart->Layout().Names;
        ASSERT_EQ(names.size(), 16u) << name;
        for (size_t i = 0; i < names.size(); ++i) {
            EXPECT_EQ(names[i].Text, QString::number(i + 1));
            EXPECT_TRUE(QRectF(chart->rect()).contains(names[i].Box)) << name << i;
            if (i > 0) {
                EXPECT_FALSE(names[i - 1].Box.intersects(names[i].Box)) << name << i;
            }
        }
    }
    // The label shows when a point is on show, and the marks button hides it.
    rfRg->grab();
    // A label box exists before SetPoint. After SetPoint at Rf 100, Rg 100, the box is at least as
    // wide as the text and lies within the view.
    EXPECT_FALSE(rfRg->LabelBox().isEmpty());
    const QString label = RfRgLabel(100.0f, 100.0f);
    rfRg->SetPoint(100.0f, 100.0f, label);
    rfRg->grab();
    const QRectF box = rfRg->LabelBox();
    EXPECT_GE(box.width(), QFontMetricsF(rfRg->font()).horizontalAdvance(label));
    EXPECT_TRUE(QRectF(rfRg->rect()).contains(box));
    p.findChild<QToolButton*>(QStringLiteral("sButton1"))->click();
    rfRg->grab();
    EXPECT_TRUE(rfRg->LabelBox().isEmpty());
}

// With no device set, Capture only asks for one to be connected and leaves no measurement.
TEST_F(Tm30PageTest, CaptureWithoutADeviceAsksForOne) {
    Page().Capture();
    EXPECT_EQ(boxes.Shown, QStringList{Text("M_DEV_CONNECT_FIRST")});
    EXPECT_EQ(Page().CurrentItem(), nullptr);
}

TEST_F(Tm30PageTest, LoadShowsTheMeasurementAndGarbageKeepsIt) {
    nextOpen = SpectrumFile("CIE_F2");
    Page().Load();
    const TSPTankItem* item = Page().CurrentItem();
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(boxes.Shown.isEmpty()) << boxes.Shown.join('|').toStdString();
    const TMeasureResult& r = *item->Result;
    EXPECT_EQ(Page().RfRgPointLabel(), RfRgLabel(r.Rf, r.Rg));
    EXPECT_LT(r.Rf, 90.0f);  // a halophosphate lamp renders worse than a Planckian one
    EXPECT_FALSE(Page().VectorPanel()->View().NoData());
    // The chroma bars show the shift times 100, while the sample bars show each sample's Rf
    // unchanged.
    EXPECT_FLOAT_EQ(static_cast<float>(Page().ChromaShiftBarsShown()[4].Height),
                    r.ChromaShift[4] * 100.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(Page().SampleBarsShown()[10].Height), r.Tm30RfSample[10]);

    // A garbage file: the warning, the measurement on show stays.
    const QString garbage = config.filePath("garbage.txt");
    QFile g(garbage);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    // These bytes are not read as a spectrum by any import.
    g.write("\x01\x02 not a spectrum\n\xFF\xFE");
    g.close();
    nextOpen = garbage;
    Page().Load();
    // The warning joins two language texts with ": ". The measurement and the one-item list stay
    // as they were.
    EXPECT_EQ(boxes.Shown, QStringList{Text("M_WARNING") + ": " + Text("M_LOG_LOAD_WRONG_FILE")});
    EXPECT_EQ(Page().CurrentItem(), item);
    EXPECT_EQ(Page().List().Items.size(), 1u);
    // A workbook whose text passes the import's limit says so.
    boxes.Shown.clear();
    nextOpen = QStringLiteral(LUMORA_SOURCE_DIR "/tests/files/workbooks/too_large.xlsx");
    Page().Load();
    EXPECT_EQ(boxes.Shown, QStringList{Text("M_WARNING") + ": " + Text("M_WORKBOOK_TOO_LARGE")});
    EXPECT_EQ(Page().CurrentItem(), item);
    boxes.Shown.clear();
    // The workbook-size reason does not stick: a later garbage file gets the plain wrong-file
    // warning again.
    nextOpen = garbage;  // the next refusal is the plain one again
    Page().Load();
    EXPECT_EQ(boxes.Shown, QStringList{Text("M_WARNING") + ": " + Text("M_LOG_LOAD_WRONG_FILE")});

    // Loading another replaces the first; the list holds one item.
    nextOpen = SpectrumFile("CIE_D65");
    Page().Load();
    ASSERT_NE(Page().CurrentItem(), nullptr);
    EXPECT_NE(Page().CurrentItem(), item);
    EXPECT_EQ(Page().List().Items.size(), 1u);
}

TEST_F(Tm30PageTest, ReportWithoutAMeasurementAsksThenFails) {
    // Report asks for the file name with the PDF filter and shows the report-information dialog
    // even without a measurement. It then fails with the no-measurement message, and no PDF is
    // written.
    nextSave = config.filePath("rep.pdf");
    Page().Report();
    EXPECT_EQ(saveFilters, QStringList{"PDF files (*.pdf;)|*.pdf;"});
    EXPECT_EQ(reportInfo.Shown, 1);
    EXPECT_TRUE(reportPages.Calls.isEmpty());
    // The failure says what is missing.
    EXPECT_EQ(boxes.Shown, QStringList{Text("M_TM30_SAVE_NO_MEASUREMENT")});
    EXPECT_TRUE(QDir(config.path()).entryList({"*.pdf"}).isEmpty());

    // Cancelled file dialog: nothing at all.
    boxes.Shown.clear();
    nextSave.clear();
    // An empty name from the save dialog stops Report before the info dialog, which stays at one
    // showing, and before any message.
    Page().Report();
    EXPECT_EQ(reportInfo.Shown, 1);
    EXPECT_TRUE(boxes.Shown.isEmpty());
}

TEST_F(Tm30PageTest, ReportWritesBothPagesAndSaysSoOnlyWhenBothWereWritten) {
    nextOpen = SpectrumFile("CIE_A");
    Page().Load();
    ASSERT_NE(Page().CurrentItem(), nullptr);
    nextSave = config.filePath("rep");
    Page().Report();
    // Both pages get the loaded file's name, the user name the fake dialog typed and export kind
    // 1.
    EXPECT_EQ(reportPages.Calls,
              (QStringList{"p1 CIE_A.txt tester kind 1", "p2 CIE_A.txt tester kind 1"}));
    EXPECT_EQ(boxes.Shown.last(), Text("M_BIN_SAVE_DONE"));
    reportPages.Page2 = false;
    // With page 2 failing, both exports are still called, making four calls in all, and the fail
    // message follows the done one.
    Page().Report();
    EXPECT_EQ(reportPages.Calls.size(), 4);
    EXPECT_EQ(boxes.Shown.last(), Text("M_BIN_SAVE_FAIL"));
}

TEST_F(Tm30PageTest, SaveWritesTheCurrentItemAsXls) {
    QStringList written;
    services.WriteMeasurementFile = [&](const QString& path, const TSPTankItem&) {
        written << path;
        return true;
    };
    nextSave = config.filePath("m.txt");
    // Without a measurement, Save shows its message before any file dialog, so no save filter is
    // recorded.
    Page().Save();
    // Nothing to save: the message says what is missing.
    EXPECT_EQ(boxes.Shown, QStringList{Text("M_TM30_SAVE_NO_MEASUREMENT")});
    EXPECT_TRUE(saveFilters.isEmpty());
    nextOpen = SpectrumFile("CIE_A");
    Page().Load();
    Page().Save();
    // The chosen "m.txt" is written as "m.xls".
    EXPECT_EQ(written, QStringList{config.filePath("m.xls")});
    EXPECT_EQ(boxes.Shown.last(), Text("M_BIN_SAVE_DONE"));
}

// Saved through the measurement file writer and loaded again, the page shows
// the same TM-30 values.
TEST_F(Tm30PageTest, SaveAndLoadRoundTripKeepsTheValues) {
    services.WriteMeasurementFile = [](const QString& path, const TSPTankItem& item) {
        return WriteMeasurementFile(path, &item, '.');
    };
    nextOpen = SpectrumFile("CIE_F2");
    Page().Load();
    ASSERT_NE(Page().CurrentItem(), nullptr);
    const float rf = Page().CurrentItem()->Result->Rf;
    const float rg = Page().CurrentItem()->Result->Rg;
    nextSave = config.filePath("f2.txt");
    Page().Save();
    ASSERT_EQ(boxes.Shown.last(), Text("M_BIN_SAVE_DONE"));
    nextOpen = config.filePath("f2.xls");
    Page().Load();
    ASSERT_NE(Page().CurrentItem(), nullptr);
    // Rf and Rg of the reloaded file must lie within 0.05 of the values that were saved.
    EXPECT_NEAR(Page().CurrentItem()->Result->Rf, rf, 0.05);
    EXPECT_NEAR(Page().CurrentItem()->Result->Rg, rg, 0.05);
    EXPECT_EQ(Page().RfRgPointLabel(),
              RfRgLabel(Page().CurrentItem()->Result->Rf, Page().CurrentItem()->Result->Rg));
}

TEST_F(Tm30PageTest, LanguageCaptionsWithLineBreaksAndFallbacks) {
    Page().ApplyLanguage("DEU");
    auto* load = Page().findChild<QToolButton*>("sbtnLoadData");
    ASSERT_NE(load, nullptr);
    // The German captions keep the line break from the language file.
    EXPECT_EQ(load->text(), "Daten\nladen");
    // A language file without the page's keys shows the class names.
    IniFile empty(config.filePath("empty.ini"));
    context.LangFile = &empty;
    // The page is rebuilt so that it is made with the empty file in its context.
    page.reset();
    Page().ApplyLanguage("ENG");
    // Keys missing from the file leave each control captioned with its class name.
    EXPECT_EQ(Page().findChild<QToolButton*>("sbtnCapture")->text(), "TsSpeedButton");
    const QList<QAction*> actions = Page().findChildren<QAction*>("miLogSaveReport");
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions[0]->text(), "TMenuItem");
}

TEST_F(Tm30PageTest, FactoryCreatesThePage) {
    TPagesFactory factory;
    const std::unique_ptr<TSingleDevicePage> created(factory.CreateTm30Page(context));
    // The factory keeps the page it made in its Tm30 field.
    ASSERT_NE(factory.Tm30, nullptr);
    EXPECT_EQ(created.get(), factory.Tm30);
}

// The program's page is made by its factory before the shared dialogs exist;
// its report asks the report-information dialog while that exists, and what
// is typed there reaches both report pages.
TEST_F(Tm30PageTest, ProgramPageAsksTheSharedReportInformationDialog) {
    TPagesFactory factory;
    factory.Tm30Services = services;
    // A null ReportInfo leaves the page using the program's shared dialog, fmReportInfomation,
    // which exists only while TStartupDialogs does.
    factory.Tm30Services.ReportInfo = nullptr;  // the program's own
    page.reset(static_cast<TfrmTM30*>(factory.CreateTm30Page(context)));
    ASSERT_EQ(page.get(), factory.Tm30);
    nextOpen = SpectrumFile("CIE_A");
    Page().Load();
    ASSERT_NE(Page().CurrentItem(), nullptr);
    nextSave = config.filePath("rep");

    // No dialogs yet: nothing is asked, the report goes on.
    Page().Report();
    // With no dialog the report still writes both pages, with an empty user name between the two
    // spaces.
    EXPECT_EQ(reportPages.Calls, (QStringList{"p1 CIE_A.txt  kind 1", "p2 CIE_A.txt  kind 1"}));

    QWidget mainWindow;
    {
        const TStartupDialogs dialogs(&mainWindow);
        ASSERT_NE(fmReportInfomation, nullptr);
        int asked = 0;
        // The single-shot timer fires once the dialog's modal loop runs. It checks that the dialog
        // is the active modal window titled with the chosen save path, fills in name and company,
        // and confirms with sButton1.
        QTimer::singleShot(0, [&] {
            EXPECT_EQ(QApplication::activeModalWidget(), fmReportInfomation);
            EXPECT_EQ(fmReportInfomation->windowTitle(), nextSave);
            ++asked;
            fmReportInfomation->edtName->setText("Ann");
            fmReportInfomation->edtCompany->setText("ACME");
            fmReportInfomation->sButton1->click();
        });
        reportPages.Calls.clear();
        Page().Report();
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(reportPages.Calls,
                  (QStringList{"p1 CIE_A.txt Ann kind 1", "p2 CIE_A.txt Ann kind 1"}));
        EXPECT_EQ(boxes.Shown.last(), Text("M_BIN_SAVE_DONE"));
    }
    // The dialogs are gone again: the report asks nothing.
    EXPECT_EQ(fmReportInfomation, nullptr);
    reportPages.Calls.clear();
    Page().Report();
    EXPECT_EQ(reportPages.Calls.size(), 2);
}

// The real report writer is used here. The names "rep", "rep.pdf" and "REP.PDF", each in a folder
// of its own, all give <base>_p1.pdf and <base>_p2.pdf: the extension is dropped in either case
// and the base keeps its case. With no language file loaded, the done message appears as its key.
TEST(Tm30ReportPages, ReportCommandWritesBothPagesByDecidedNames) {
    EnsureApplication();
    QTemporaryDir dir;
    const QString settings = dir.filePath("settings");
    ASSERT_TRUE(QDir().mkpath(settings));
    qputenv("LUMORA_RESOURCE_DIR", QFile::encodeName(dir.path()));
    const TEngineHooks saved = EngineHooks();
    SetEngineHooks({&SpcComputeAll, &SpcImportSpectrumText});
    TRecordingBoxes boxes;
    SetMessageBoxes(&boxes);
    TTm30Report report;

    // A measurement to report: a spectrum text of CIE F2.
    QFile in(QString::fromUtf8(LUMORA_TEST_DATA_DIR "/spectra/CIE_F2.tsv"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    in.readLine();
    const QString spectrum = dir.filePath("f2.txt");
    QFile out(spectrum);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(in.readAll());
    out.close();

    TTm30Services services;
    services.ReportPages = &report;
    services.Readers = &FileMeasurementReaders();
    QString chosen;
    services.SaveFileName = [&](const QString&) { return chosen; };
    services.OpenFileName = [&] { return spectrum; };
    TPageContext context;
    {
        TfrmTM30 page(context, services);
        page.Load();
        ASSERT_NE(page.CurrentItem(), nullptr);
        int round = 0;
        for (const char* name : {"rep", "rep.pdf", "REP.PDF"}) {
            const QString folder = dir.filePath(QStringLiteral("r%1").arg(round++));
            ASSERT_TRUE(QDir().mkpath(folder));
            boxes.Shown.clear();
            chosen = QDir(folder).filePath(QLatin1String(name));
            page.Report();
            const QString base = QString::fromLatin1(name).left(3);
            const QStringList written = QDir(folder).entryList({"*.pdf"}, QDir::Files, QDir::Name);
            EXPECT_EQ(written, (QStringList{base + "_p1.pdf", base + "_p2.pdf"})) << name;
            ASSERT_EQ(boxes.Shown.size(), 1) << boxes.Shown.join("|").toStdString();
            EXPECT_EQ(boxes.Shown[0], "M_BIN_SAVE_DONE");
            for (const QString& file : written)
                ExpectOnePageDocumentPdf(QDir(folder).filePath(file), {"TM30 TEST REPORT"});
        }
        // No logReport.jpg is left in the settings folder after the reports.
        EXPECT_FALSE(QFile::exists(QDir(settings).filePath("logReport.jpg")));

        // Writing again over those files: the question names both, and Cancel writes nothing.
        const QString folder = dir.filePath("r0");
        const QString p1 = QDir(folder).filePath("rep_p1.pdf");
        const QString p2 = QDir(folder).filePath("rep_p2.pdf");
        // The file p2 is removed and p1 is cut to 10 bytes, so the file sizes show what a later
        // report writes. The single question lists both paths, and Cancel leaves both files as
        // they were.
        QFile::remove(p2);
        ASSERT_TRUE(QFile::resize(p1, 10));
        boxes.Shown.clear();
        boxes.NextAnswer = TMessageBoxes::Cancel;
        chosen = QDir(folder).filePath("rep");
        page.Report();
        ASSERT_EQ(boxes.Shown.size(), 1);
        EXPECT_TRUE(boxes.Shown[0].contains(p1)) << boxes.Shown[0].toStdString();
        EXPECT_TRUE(boxes.Shown[0].contains(p2));
        EXPECT_EQ(QFileInfo(p1).size(), 10);
        EXPECT_FALSE(QFile::exists(p2));
        boxes.NextAnswer = TMessageBoxes::Ok;
        // Answered with Ok, the report writes both pages again.
        page.Report();
        EXPECT_GT(QFileInfo(p1).size(), 10);
        EXPECT_TRUE(QFile::exists(p2));
    }
    SetMessageBoxes(nullptr);
    SetEngineHooks(saved);
    qunsetenv("LUMORA_RESOURCE_DIR");
}

// Captures over a simulated instrument under the simulator's default light,
// a Planckian radiator of 2856 K.
class Tm30CaptureTest : public SimPageTest {
protected:
    void SetUp() override {
        EnsureApplication();
        SimPageTest::SetUp();
        SetMessageBoxes(&boxes);
        context.AveragingCount = &averaging;
        services.Beep = [this] { ++beeps; };
    }
    void TearDown() override {
        page.reset();
        SetMessageBoxes(nullptr);
        SimPageTest::TearDown();
    }
    TDevice* open(const char* name) { return openDevice(name); }

    TRecordingBoxes boxes;
    std::int32_t averaging = 1;
    TPageContext context;
    TTm30Services services;
    int beeps = 0;
    std::unique_ptr<TfrmTM30> page;
};

TEST_F(Tm30CaptureTest, CaptureShowsTheComputedIndicesAndASecondReplacesTheFirst) {
    TDevice* device = open("RX610T");
    ASSERT_NE(device, nullptr);
    page = std::make_unique<TfrmTM30>(context, services);
    page->SetDevice(device, 1);
    // The exposure list follows the instrument: 35 microsecond entries for a long-exposure one,
    // otherwise 23.
    EXPECT_EQ(page->ExposureBox()->count(), device->LongExposure ? 35 : 23);
    page->Capture();
    EXPECT_TRUE(boxes.Shown.isEmpty()) << boxes.Shown.join('|').toStdString();
    const TSPTankItem* first = page->CurrentItem();
    ASSERT_NE(first, nullptr);
    // Each successful capture beeps once.
    EXPECT_EQ(beeps, 1);
    const TMeasureResult& r = *first->Result;
    // The simulator's Planckian light renders like the reference, so Rf and Rg lie within 2 of 100
    // and every chroma shift lies within 2 of zero.
    EXPECT_NEAR(r.Rf, 100.0, 2.0);
    EXPECT_NEAR(r.Rg, 100.0, 2.0);
    EXPECT_EQ(page->RfRgPointLabel(), RfRgLabel(r.Rf, r.Rg));
    for (const TBar& bar : page->ChromaShiftBarsShown()) EXPECT_NEAR(bar.Height, 0.0, 2.0) << bar.X;
    for (int j = 0; j < 16; ++j)
        EXPECT_FLOAT_EQ(static_cast<float>(page->RfHueBarsShown()[j].Height), r.RfHue[j]);

    // A second capture replaces the first; the list keeps one item and a second beep sounds.
    page->Capture();
    ASSERT_NE(page->CurrentItem(), nullptr);
    EXPECT_EQ(page->List().Items.size(), 1u);
    EXPECT_EQ(beeps, 2);
}

// On a comma system the bars' values read with the comma of the page's
// other numbers.
TEST_F(Tm30CaptureTest, BarValuesUseTheSystemsDecimalSeparator) {
    // The default locale is German for this test, so the bar labels must use a decimal comma.
    const TDefaultLocaleScope comma(QLocale(QLocale::German, QLocale::Germany));
    TDevice* device = open("RX610T");
    ASSERT_NE(device, nullptr);
    page = std::make_unique<TfrmTM30>(context, services);
    page->SetDevice(device, 1);
    page->Capture();
    ASSERT_NE(page->CurrentItem(), nullptr);
    const TMeasureResult& r = *page->CurrentItem()->Result;
    for (int j = 0; j < 16; ++j) {
        EXPECT_EQ(page->RfHueBarsShown()[j].Label, OneDecimal(r.RfHue[j], ','));
        EXPECT_TRUE(page->RfHueBarsShown()[j].Label.contains(u',')) << j;
        EXPECT_TRUE(page->ChromaShiftBarsShown()[j].Label.contains(u',')) << j;
    }
}

// A capture reported: both pages written as PDF files by the page's own
// report pages, and the page image file gone afterwards.
TEST_F(Tm30CaptureTest, ReportOfACaptureWritesBothPdfPages) {
    TDevice* device = open("RX610T");
    ASSERT_NE(device, nullptr);
    QTemporaryDir dir;
    const QString settings = dir.filePath("settings");
    ASSERT_TRUE(QDir().mkpath(settings));
    TTm30Report report;
    services.ReportPages = &report;
    // The save service returns an upper-case "REP.PDF" whatever the filter, which gives REP_p1.pdf
    // and REP_p2.pdf.
    services.SaveFileName = [&](const QString&) { return dir.filePath("REP.PDF"); };
    page = std::make_unique<TfrmTM30>(context, services);
    page->SetDevice(device, 1);
    page->Capture();
    ASSERT_NE(page->CurrentItem(), nullptr);
    ASSERT_TRUE(boxes.Shown.isEmpty()) << boxes.Shown.join('|').toStdString();
    page->Report();
    EXPECT_EQ(boxes.Shown, QStringList{"M_BIN_SAVE_DONE"});
    EXPECT_EQ(QDir(dir.path()).entryList({"*.pdf"}, QDir::Files, QDir::Name),
              (QStringList{"REP_p1.pdf", "REP_p2.pdf"}));
    for (const char* name : {"REP_p1.pdf", "REP_p2.pdf"})
        ExpectOnePageDocumentPdf(dir.filePath(QLatin1String(name)), {"Rf", "Rg"});
    EXPECT_FALSE(QFile::exists(QDir(settings).filePath("logReport.jpg")));
    // For a person: LUMORA_TM30_REPORT_DIR keeps copies of both pages.
    const QString keep = qEnvironmentVariable("LUMORA_TM30_REPORT_DIR");
    if (!keep.isEmpty()) {
        for (const char* name : {"REP_p1.pdf", "REP_p2.pdf"}) {
            QFile::remove(QDir(keep).filePath(QLatin1String(name)));
            QFile::copy(dir.filePath(QLatin1String(name)),
                        QDir(keep).filePath(QLatin1String(name)));
        }
    }
}

TEST_F(Tm30CaptureTest, FailedCaptureKeepsThePreviousMeasurementAndDoesNotBeep) {
    TDevice* device = open("RX610T");
    ASSERT_NE(device, nullptr);
    page = std::make_unique<TfrmTM30>(context, services);
    page->SetDevice(device, 1);
    page->Capture();
    const TSPTankItem* first = page->CurrentItem();
    ASSERT_NE(first, nullptr);
    const float rf = first->Result->Rf;
    // Without dispatch devices the capture fails. The devices are put back straight after the
    // call, before any ASSERT can end the test early.
    SetDispatchDevices(nullptr);  // every capture now fails
    page->Capture();
    SetDispatchDevices(&api_);
    // The failure shows one message, leaves the earlier measurement and its Rf unchanged, and
    // gives no second beep.
    ASSERT_EQ(boxes.Shown.size(), 1);
    EXPECT_EQ(page->CurrentItem(), first);
    EXPECT_FLOAT_EQ(page->CurrentItem()->Result->Rf, rf);
    EXPECT_EQ(beeps, 1);
}

TEST_F(Tm30CaptureTest, TypedExposureOutsideTheInstrumentsRangeIsRefused) {
    TDevice* device = open("RX610T");
    ASSERT_NE(device, nullptr);
    page = std::make_unique<TfrmTM30>(context, services);
    page->SetDevice(device, 1);
    page->SetAutoExposure(false);
    // Without digits the text reads -50; on a microsecond instrument "100"
    // is 100 us, below its 300 us.
    for (const char* typed : {"fast", device->LongExposure ? "100" : "5"}) {
        boxes.Shown.clear();
        page->ExposureBox()->setEditText(QLatin1String(typed));
        page->Capture();
        // Each refused text shows one message, captures nothing and does not beep.
        ASSERT_EQ(boxes.Shown.size(), 1) << typed;
        EXPECT_EQ(page->CurrentItem(), nullptr);
        EXPECT_EQ(beeps, 0);
    }
}

}  // namespace
namespace {

// On the page at its default size the chroma-shift axis reads in percent,
// at round steps, like the bars' own marks; the 99 sample names show whole,
// every k-th of them, apart from each other.
TEST_F(Tm30PageTest, ChromaAxisInPercentAndSampleNamesWholeOrThinned) {
    nextOpen = SpectrumFile("CIE_F2");
    TfrmTM30& p = Page();
    p.Load();
    ASSERT_NE(p.CurrentItem(), nullptr);
    for (const QSize size : {QSize(908, 610), QSize(1400, 800)}) {
        p.resize(size);
        p.show();
        // Clicking rbCS brings up the chroma-shift chart before it is measured.
        p.findChild<QRadioButton*>(QStringLiteral("rbCS"))->click();
        QApplication::processEvents();
        const std::string where = std::to_string(size.width());
        auto* cs = p.findChild<TBarChartView*>(QStringLiteral("chartCS"));
        ASSERT_NE(cs, nullptr);
        cs->grab();
        const TBarChartLayout& axis = cs->Layout();
        EXPECT_GE(axis.Ticks.size(), 3) << where;
        for (const QString& label : axis.Ticks) {
            ASSERT_TRUE(label.endsWith(u'%')) << label.toStdString() << " " << where;
            bool ok = false;
            const double value = label.chopped(1).toDouble(&ok);
            EXPECT_TRUE(ok) << label.toStdString();
            EXPECT_NEAR(value, std::round(value / 5) * 5, 1e-9) << label.toStdString();
        }
        // The axis holds every bar.
        for (const TBar& bar : p.ChromaShiftBarsShown()) {
            EXPECT_GE(bar.Height, axis.Area.Range.Bottom);
            EXPECT_LE(bar.Height, axis.Area.Range.Top);
        }

        auto* samples = p.findChild<TBarChartView*>(QStringLiteral("Chart1"));
        ASSERT_NE(samples, nullptr);
        samples->grab();
        std::vector<int> numbers;
        const auto& names = samples->Layout().Names;
        for (size_t i = 0; i < names.size(); ++i) {
            ASSERT_TRUE(names[i].Text.startsWith(QLatin1String("CES"))) << where;
            numbers.push_back(names[i].Text.mid(3).toInt());
            EXPECT_TRUE(QRectF(samples->rect()).contains(names[i].Box)) << where;
            if (i > 0) {
                EXPECT_FALSE(names[i - 1].Box.intersects(names[i].Box)) << where << i;
            }
        }
        ASSERT_GE(numbers.size(), 9u) << where;
        const int step = numbers[1] - numbers[0];
        for (size_t i = 1; i < numbers.size(); ++i) EXPECT_EQ(numbers[i] - numbers[i - 1], step);
        EXPECT_EQ(numbers[0], step) << where;
    }
}

}  // namespace
