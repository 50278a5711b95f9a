// The transmission page: ratio and averages, range and band edits, the
// exposure list, captures over the simulator through a filter, save and load.
#include "pages/transmission/transmission_page.h"

#include <gtest/gtest.h>

#include <QAreaSeries>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QRadioButton>
#include <QTemporaryDir>
#include <cmath>

#include "app/capture/capture_tasks.h"
#include "app/capture/dispatch_devices.h"
#include "app/capture/engine_hooks.h"
#include "app/settings/sp_lang.h"
#include "colour/compute_all.h"
#include "colour/records.h"
#include "colour/result_ops.h"
#include "device/device_api.h"
#include "device/device_list.h"
#include "device/device_manager.h"
#include "draw/spectrum_chart.h"
#include "sptm_fixture.h"
#include "support/default_locale_scope.h"
#include "support/device_fixture.h"
#include "support/pages_fixture.h"
#include "support/recording_services.h"
#include "support/sim_page_fixture.h"
#include "support/typed_keys.h"

namespace {

QString English(const char* key) { return LanguageMessage(nullptr, QLatin1String(key), "ENG"); }

// Template and inspection arrays of `n` points from given functions.
TTransmittanceData Pair(float (*a)(int), float (*b)(int)) {
    TTransmittanceData d;
    for (int i = 0; i < kTransmPoints; ++i) {
        d.Template[i] = a(i);
        d.Inspection[i] = b(i);
    }
    return d;
}

TEST(TransmRules, AveragesOfTheRatio) {
    const auto one = [](int) { return 2.0f; };
    const TTransmittanceData equal = Pair(one, one);
    EXPECT_EQ(TransmAverageText(equal, 0, 400), "100.00%");
    // B = 2A: capped at 1.
    const TTransmittanceData twice = Pair(one, [](int) { return 4.0f; });
    EXPECT_EQ(TransmAverageText(twice, 10, 20), "100.00%");
    // Template 0 at even indexes: left out of the count.
    const TTransmittanceData holes =
        Pair([](int i) { return i % 2 ? 2.0f : 0.0f; }, [](int) { return 0.5f; });
    EXPECT_EQ(TransmAverageText(holes, 0, 9), "25.00%");
    EXPECT_EQ(TransmAverageText(holes, 4, 4), "0.00%");  // only such a point
    const TTransmittanceData ramp = Pair(one, [](int i) { return i < 100 ? 0.5f : 1.5f; });
    // Ratios 0.25 below index 100 and 0.75 from there on.
    EXPECT_EQ(TransmAverageText(ramp, 98, 101), "50.00%");
    for (auto [s, e] : {std::pair{5, 4}, std::pair{-1, 10}, std::pair{0, 401}})
        EXPECT_EQ(TransmAverageText(equal, s, e), "range error!") << s << " " << e;
    EXPECT_EQ(RangeAverageText(ramp, 478, 481, 380), "50.00%");
    EXPECT_EQ(RangeAverageText(ramp, 379, 500, 380), "range error!");
    EXPECT_EQ(BandAverageText(ramp, 480, 1, 380, 780), "58.33%");  // 479..481
    EXPECT_EQ(BandAverageText(ramp, 400, 50, 380, 780), "range error!");
    EXPECT_EQ(BandAverageText(ramp, 760, 21, 380, 780), "range error!");
    // On a comma system the result reads with its comma, as every other
    // number the program shows there.
    const TDefaultLocaleScope comma(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(TransmAverageText(equal, 0, 400), "100,00%");
    EXPECT_EQ(BandAverageText(ramp, 480, 1, 380, 780), "58,33%");
    EXPECT_EQ(TransmPercentText(0.0f), "0,00%");
}

// The ratio of two stored spectra, in percent and capped; a spectrum over
// 401 nm keeps its first 401 values.
TEST(TransmRules, StoredSpectraAndTheirRatio) {
    TTransmittanceData data;
    const std::unique_ptr<TSPTankItem> a = MakeGaussItem("a", 550, 100, 10);
    std::vector<float> wide(1001, 1.0f);
    wide[600] = 0.5f;
    const std::unique_ptr<TSPTankItem> b = MakeSpectrumItem("b", 300, wide, 8);
    const QList<QPointF> templatePoints =
        StoreTransmSpectrum(data, *a->Result, TTransmRole::Template);
    EXPECT_EQ(templatePoints.size(), 401);
    EXPECT_FLOAT_EQ(data.TemplatePeak, 10);
    EXPECT_FLOAT_EQ(data.Template[170], 10);  // 550 nm
    const QList<QPointF> ratio = StoreTransmSpectrum(data, *b->Result, TTransmRole::Inspection);
    ASSERT_EQ(ratio.size(), 401);
    EXPECT_EQ(ratio.front().x(), 300);
    EXPECT_EQ(ratio.back().x(), 700);
    EXPECT_FLOAT_EQ(data.InspectionPeak, 8);
    EXPECT_FLOAT_EQ(data.Inspection[400], 8);
    EXPECT_FLOAT_EQ(data.Ratio[170], 80);
    EXPECT_FLOAT_EQ(data.Ratio[0], 100);  // far out in the band's tail: capped
}

TEST(TransmRules, TypedExposure) {
    struct Case {
        const char* text;
        bool longExposure, illuminance, accepted;
        const char* shown;
        int value;
    };
    const Case cases[] = {
        {"5", false, true, false, "70 ms", 0},
        {"6", false, true, true, "6 ms", 6},
        {"1000 ms", false, true, true, "1000 ms", 1000},
        {"1001", false, true, false, "70 ms", 0},
        {"20000", false, false, true, "20000 ms", 20000},
        {"20000", false, true, false, "70 ms", 0},
        {"abc", false, true, false, "70 ms", 0},
        {"100", true, true, false, "7500 us", 0},
        {"300us", true, true, true, "300 us", 300},
        {"1000001", true, true, false, "7500 us", 0},
        {"99999999999999999999999", false, true, false, "70 ms", 0},
        // The decimal separator is kept, the nearest whole time taken.
        {"2500,5", true, true, true, "2501 us", 2501},
        {"2500.4 us", true, true, true, "2500 us", 2500},
        {"5,5", false, true, true, "6 ms", 6},
        {"1000,6", false, true, false, "70 ms", 0},
        {"1e3", false, true, false, "70 ms", 0},
        {"12,5,0", false, true, false, "70 ms", 0},
        // A time typed in the other unit is turned into the box's.
        {"2 ms", true, true, true, "2000 us", 2000},
        {"5000 ms", true, true, false, "7500 us", 0},
        {"20000 us", false, true, true, "20 ms", 20},
    };
    for (const Case& c : cases) {
        // A refused text gives way to the box's text in force.
        const TTransmTypedExposure t = CheckTransmExposure(
            QLatin1String(c.text), c.longExposure, c.illuminance,
            c.longExposure ? QStringLiteral("7500 us") : QStringLiteral("70 ms"));
        EXPECT_EQ(t.Accepted, c.accepted) << c.text;
        EXPECT_EQ(t.Text, c.shown) << c.text;
        if (c.accepted) {
            EXPECT_EQ(t.Value, c.value) << c.text;
        }
    }
}

class TransmPageTest : public ::testing::Test {
protected:
    TransmPageTest() { EnsureApplication(); }
    std::unique_ptr<TfrTransm> NewPage() {
        return std::make_unique<TfrTransm>(nullptr, nullptr, &averaging, &sound, nullptr);
    }
    TRecordedServices services;
    std::int32_t averaging = 1;
    std::uint8_t sound = 1;
};

TEST_F(TransmPageTest, StartsInFixedRangeWithTheMillisecondList) {
    auto page = NewPage();
    EXPECT_EQ(page->cbChkExpTime->count(), 23);
    EXPECT_EQ(page->cbChkExpTime->currentText(), "100 ms");
    EXPECT_FALSE(page->cbChkExpTime->isEnabled());
    EXPECT_EQ(page->GetExposureTime(), 13);
    EXPECT_TRUE(page->srbStatic_range->isChecked());
    EXPECT_FALSE(page->BandMode());
    EXPECT_EQ(page->edtwave_start->text(), "360");
    EXPECT_EQ(page->edtwave_end->text(), "760");
    EXPECT_FALSE(page->cbwid->isEnabled());
    EXPECT_FALSE(page->edtCenter->isEnabled());
    EXPECT_EQ(page->BandCentre(), 500);
    EXPECT_EQ(page->transmit_value->text(), "0.00%");
    EXPECT_EQ(page->AreaChart()->YAxisMax(), 100);
    page->tbtnTranManualClick();
    EXPECT_TRUE(page->cbChkExpTime->isEnabled());
    EXPECT_EQ(page->GetExposureTime(), 100);
    // Typed with the keys the window sends to the focused box, then Enter.
    TypeIntoBox(page->cbChkExpTime, "5");
    EXPECT_EQ(services.Boxes.Shown,
              QStringList{English("M_VIEW_WRONG_EXPORE_TIME") + " Allowed: 6 ms to 1000 ms."});
    EXPECT_EQ(page->cbChkExpTime->currentText(), "100 ms");
    TypeIntoBox(page->cbChkExpTime, "250");
    EXPECT_EQ(page->cbChkExpTime->currentText(), "250 ms");
    EXPECT_EQ(page->Exposure(), 250);
    // A decimal point or comma is kept: the nearest whole time is taken.
    for (const char* format : {"de_DE", "en_US"}) {
        const TNumberFormat numbers(format);
        TypeIntoBox(page->cbChkExpTime, "250,6");
        EXPECT_EQ(page->cbChkExpTime->currentText(), "251 ms") << format;
        EXPECT_EQ(page->Exposure(), 251) << format;
        TypeIntoBox(page->cbChkExpTime, "312.4 ms");
        EXPECT_EQ(page->cbChkExpTime->currentText(), "312 ms") << format;
        EXPECT_EQ(page->Exposure(), 312) << format;
    }
    services.Boxes.Shown.clear();
    TypeIntoBox(page->cbChkExpTime, "2,5,0");
    EXPECT_EQ(services.Boxes.Shown, QStringList{English("M_NOT_A_NUMBER")});
    EXPECT_EQ(page->cbChkExpTime->currentText(), "312 ms");
    EXPECT_EQ(page->Exposure(), 312);
    // Without an instrument nothing is captured.
    services.Boxes.Shown.clear();
    page->tbtnTemplateClick();
    EXPECT_EQ(services.Boxes.Shown, QStringList{English("M_DEV_CONNECT_FIRST")});
    EXPECT_TRUE(page->List().Items.empty());
}

// Enter in the centre box moves the band as OK does; a centre that is no
// number is refused and the band stays.
// The program's own transmittance file (380..780 nm) loaded on a page that
// has measured nothing (its range boxes at 360..760 nm) shows the pair's
// result over the file's range.
TEST_F(TransmPageTest, ItsOwnFileLoadsToAResult) {
    auto page = NewPage();
    services.Files.NextOpen =
        QStringLiteral(LUMORA_SOURCE_DIR "/tests/files/golden/transmittance_380.xls");
    page->sbtnLoadDataClick();
    EXPECT_TRUE(services.Boxes.Shown.isEmpty()) << services.Boxes.Shown.join('|').toStdString();
    EXPECT_EQ(page->RangeStart(), 380);
    EXPECT_EQ(page->edtwave_start->text(), "380");
    EXPECT_EQ(page->edtwave_end->text(), "780");
    const QString shown = page->transmit_value->text();
    EXPECT_TRUE(shown.endsWith(u'%')) << shown.toStdString();
    EXPECT_NE(shown, "0.00%");
}

TEST_F(TransmPageTest, EnterInTheCentreBoxAndACentreThatIsNoNumber) {
    const TNumberFormat german("de_DE");
    auto page = NewPage();
    TDevice device{};
    device.StartNm = 380;
    device.EndNm = 780;
    page->SetDevice(&device, 1);
    page->srbDynamic_move->setChecked(true);
    page->UpdateRangeMode();
    page->edtCenter->setText("450,4");
    QTest::keyClick(page->edtCenter, Qt::Key_Return);
    EXPECT_EQ(page->BandCentre(), 450);
    EXPECT_EQ(page->edtCenter->text(), "450");
    EXPECT_TRUE(services.Boxes.Shown.isEmpty());
    for (const char* typed : {"abc", "6.00.0", ""}) {
        services.Boxes.Shown.clear();
        page->edtCenter->setText(QLatin1String(typed));
        QTest::keyClick(page->edtCenter, Qt::Key_Return);
        EXPECT_EQ(services.Boxes.Shown, QStringList{English("M_NOT_A_NUMBER")}) << typed;
        EXPECT_EQ(page->BandCentre(), 450) << typed;
        EXPECT_EQ(page->edtCenter->text(), "450") << typed;
    }
}

// Leaving a range or centre box whose text the user edited applies it, or
// refuses it with its message and shows the value in force again: a box
// never keeps a value that is not in force.
TEST_F(TransmPageTest, LeavingAnEditedBoxAppliesOrRestoresIt) {
    auto page = NewPage();
    TDevice device{};
    device.StartNm = 380;
    device.EndNm = 780;
    page->SetDevice(&device, 1);
    const auto typeAndLeave = [](QLineEdit* edit, const char* text) {
        edit->selectAll();
        QTest::keyClicks(edit, QLatin1String(text));
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(edit, &out);
    };
    typeAndLeave(page->edtwave_start, "450");
    EXPECT_EQ(page->AreaChart()->FindMarker("Mark1")->Wavelength, 450);
    EXPECT_TRUE(services.Boxes.Shown.isEmpty());
    typeAndLeave(page->edtwave_end, "900");
    EXPECT_EQ(services.Boxes.Shown,
              QStringList{English("M_OUT_OF_RANGE") + QStringLiteral(" Allowed: 380 to 780.")});
    EXPECT_EQ(page->edtwave_end->text(), "780");
    EXPECT_EQ(page->AreaChart()->FindMarker("Mark2")->Wavelength, 780);

    page->srbDynamic_move->setChecked(true);
    page->UpdateRangeMode();
    services.Boxes.Shown.clear();
    typeAndLeave(page->edtCenter, "600");
    EXPECT_EQ(page->BandCentre(), 600);
    typeAndLeave(page->edtCenter, "1.000");
    EXPECT_EQ(services.Boxes.Shown.size(), 1);
    EXPECT_EQ(page->BandCentre(), 600);
    EXPECT_EQ(page->edtCenter->text(), "600");
}

// Range and band edits on a 380..780 instrument.
TEST_F(TransmPageTest, RangeAndBandEdits) {
    auto page = NewPage();
    TDevice device{};
    device.StartNm = 380;
    device.EndNm = 780;
    page->SetDevice(&device, 1);
    EXPECT_EQ(page->RangeStart(), 380);
    EXPECT_EQ(page->edtwave_start->text(), "380");
    EXPECT_EQ(page->edtwave_end->text(), "780");
    // Start above end, or outside the instrument's range: refused with why,
    // the range in force staying in the boxes and on the chart. Enter in
    // either box is the range's OK.
    const QString range = QStringLiteral("Allowed: 380 to 780.");
    const struct {
        const char* start;
        const char* end;
        QString told;
    } refusals[] = {
        {"500", "400", English("M_START_BELOW_END")},
        {"100", "900", English("M_OUT_OF_RANGE") + u' ' + range},
        {"450", "781", English("M_OUT_OF_RANGE") + u' ' + range},
        {"", "600", English("M_NOT_A_NUMBER")},
        {"450", "4x0", English("M_NOT_A_NUMBER")},
        {"450", "450,5", English("M_NOT_A_WHOLE_NUMBER")},
        {"450", "-5", English("M_OUT_OF_RANGE") + u' ' + range},
        {"450", "99999999999", English("M_OUT_OF_RANGE") + u' ' + range},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(std::string(r.start) + ".." + r.end);
        services.Boxes.Shown.clear();
        page->edtwave_start->setText(QLatin1String(r.start));
        page->edtwave_end->setText(QLatin1String(r.end));
        QTest::keyClick(page->edtwave_end, Qt::Key_Return);
        EXPECT_EQ(services.Boxes.Shown, QStringList{r.told});
        EXPECT_EQ(page->edtwave_start->text(), "380");
        EXPECT_EQ(page->edtwave_end->text(), "780");
        EXPECT_EQ(page->AreaChart()->FindMarker("Mark1")->Wavelength, 380);
        EXPECT_EQ(page->AreaChart()->FindMarker("Mark2")->Wavelength, 780);
    }
    services.Boxes.Shown.clear();
    page->edtwave_start->setText("450");
    page->edtwave_end->setText("600");
    QTest::keyClick(page->edtwave_start, Qt::Key_Return);
    EXPECT_EQ(page->AreaChart()->FindMarker("Mark1")->Wavelength, 450);
    EXPECT_EQ(page->AreaChart()->FindMarker("Mark2")->Wavelength, 600);
    page->edtwave_start->setText("400");
    page->tbtnRangeSureClick();
    EXPECT_EQ(page->AreaChart()->FindMarker("Mark1")->Wavelength, 400);
    EXPECT_TRUE(services.Boxes.Shown.isEmpty());

    // The band: centre 500 with width 50; centre 400 would leave the range:
    // refused with the centres allowed, the band staying.
    page->srbDynamic_move->setChecked(true);
    page->UpdateRangeMode();
    EXPECT_TRUE(page->BandMode());
    EXPECT_TRUE(page->cbwid->isEnabled());
    page->cbwid->setCurrentIndex(4);  // 50
    page->edtCenter->setText("500");
    page->tbtnCenterSureClick();
    page->edtCenter->setText("400");
    page->tbtnCenterSureClick();
    EXPECT_EQ(services.Boxes.Shown,
              QStringList{English("M_OUT_OF_RANGE") + QStringLiteral(" Allowed: 430 to 730.")});
    EXPECT_EQ(page->edtCenter->text(), "500");
    EXPECT_EQ(page->BandCentre(), 500);
    EXPECT_EQ(page->BandWidth(), 50);
    const auto span = page->Band()->Mark().Series->upperSeries()->points();
    EXPECT_EQ(span.front().x(), 450);
    EXPECT_EQ(span.back().x(), 550);
    // A typed width of 60: "Out of range.", and the width in force stays.
    services.Boxes.Shown.clear();
    TypeIntoBox(page->cbwid, "60");
    EXPECT_EQ(services.Boxes.Shown,
              QStringList{English("M_OUT_OF_RANGE") + QStringLiteral(" Allowed: 1 to 50.")});
    EXPECT_EQ(page->BandWidth(), 50);
    EXPECT_EQ(page->cbwid->currentText(), "50");
    TypeIntoBox(page->cbwid, "20");
    EXPECT_EQ(page->BandWidth(), 20);
    // A typed 2,5 is 3 nm (nearest), never 25; a text that is no number says
    // so.
    TypeIntoBox(page->cbwid, "2,5");
    EXPECT_EQ(page->BandWidth(), 3);
    EXPECT_EQ(page->cbwid->currentText(), "3");
    services.Boxes.Shown.clear();
    TypeIntoBox(page->cbwid, "abc");
    EXPECT_EQ(services.Boxes.Shown, QStringList{English("M_NOT_A_NUMBER")});
    EXPECT_EQ(page->BandWidth(), 3);
    EXPECT_EQ(page->cbwid->currentText(), "3");
    page->ClearDevice();
    EXPECT_EQ(page->RangeStart(), 380);  // the stored range stays
}

// Captures over a simulated instrument: the light alone, then through a
// filter rising smoothly from 20 % to 80 %.
class TransmCaptureTest : public SimPageTest {
protected:
    void SetUp() override {
        EnsureApplication();
        SimPageTest::SetUp();
    }
    void TearDown() override {
        page.reset();
        SimPageTest::TearDown();
    }
    TDevice* open(const char* name) { return openDevice(name, 1, &sim); }
    static double Filter(double nm) {
        const double t = std::clamp((nm - 380.0) / 400.0, 0.0, 1.0);
        return 0.2 + 0.6 * (0.5 - 0.5 * std::cos(M_PI * t));
    }
    static double MeanFilter(int from, int to) {
        double sum = 0;
        for (int nm = from; nm <= to; ++nm) sum += std::min(Filter(nm), 1.0);
        return 100 * sum / (to - from + 1);
    }
    static double Percent(const QString& text) { return text.chopped(1).toDouble(); }
    // The inspection capture through the filter.
    void captureThroughFilter() {
        std::vector<float> t;
        for (int nm = 300; nm <= 1100; ++nm) t.push_back(static_cast<float>(Filter(nm)));
        sim->setFilter(t, 300);
        page->tbtnInspectionClick();
        sim->clearFilter();
    }
    // A page on an RX610T holding a template and the inspection through the
    // filter, the range 450..650 nm typed and not yet confirmed.
    void typedRangeOverAFilterPair() {
        TDevice* device = open("RX610T");
        ASSERT_NE(device, nullptr);
        page = std::make_unique<TfrTransm>(nullptr, nullptr, &averaging, &sound, nullptr);
        page->SetDevice(device, 1);
        page->tbtnTemplateClick();
        captureThroughFilter();
        page->edtwave_start->setText("450");
        page->edtwave_end->setText("650");
    }

    TRecordedServices services;
    std::shared_ptr<SimSpectrometer> sim;
    std::int32_t averaging = 1;
    std::uint8_t sound = 1;
    std::unique_ptr<TfrTransm> page;
};

TEST_F(TransmCaptureTest, FilterAveragesSaveAndLoad) {
    TDevice* device = open("RX610T");
    ASSERT_NE(device, nullptr);
    page = std::make_unique<TfrTransm>(nullptr, nullptr, &averaging, &sound, nullptr);
    page->SetDevice(device, 1);
    const int first = page->RangeStart();
    page->tbtnTemplateClick();
    ASSERT_TRUE(services.Boxes.Shown.isEmpty()) << services.Boxes.Shown.join('|').toStdString();
    captureThroughFilter();
    ASSERT_TRUE(services.Boxes.Shown.isEmpty()) << services.Boxes.Shown.join('|').toStdString();
    EXPECT_EQ(services.Sounds.Beeps.size(), 2);
    ASSERT_EQ(page->List().Items.size(), 2u);
    EXPECT_EQ(page->List().Items[0]->Color, 0x0000FF);
    EXPECT_EQ(page->List().Items[1]->Color, 0x00FF00);
    EXPECT_EQ(page->SpectraChart()->ItemSeries().size(), 2u);

    // Fixed range 450..650 nm and a band of 600 +- 20 nm.
    page->edtwave_start->setText("450");
    page->edtwave_end->setText("650");
    page->tbtnRangeSureClick();
    const QString fixed = page->transmit_value->text();
    EXPECT_NEAR(Percent(fixed), MeanFilter(450, 650), 1.0) << fixed.toStdString();
    page->srbDynamic_move->setChecked(true);
    page->UpdateRangeMode();
    page->cbwid->setCurrentIndex(3);  // 20
    page->edtCenter->setText("600");
    page->tbtnCenterSureClick();
    EXPECT_NEAR(Percent(page->transmit_value->text()), MeanFilter(580, 620), 1.0);
    // The ratio area: every nanometre in its colour, 35 % transparent, drawn
    // by the chart's spectrum fill.
    const TSpectrumCurve& fill = page->AreaChart()->FillCurve();
    ASSERT_EQ(fill.Points.size(), static_cast<size_t>(page->RatioSeries()->upperSeries()->count()));
    ASSERT_EQ(fill.ColourNm.size(), fill.Points.size());
    EXPECT_DOUBLE_EQ(fill.Opacity, 0.65);
    for (int i : {70, 175, 220}) {
        EXPECT_EQ(fill.ColourNm[i], static_cast<float>(first + i)) << i;
        EXPECT_EQ(fill.Points[i], page->RatioSeries()->upperSeries()->at(i)) << i;
    }
    // What a user sees, written as a picture when LUMORA_SHOT_DIR names a folder.
    if (const QByteArray folder = qgetenv("LUMORA_SHOT_DIR"); !folder.isEmpty()) {
        page->resize(1200, 800);
        page->show();
        QApplication::processEvents();
        page->grab().save(QString::fromLocal8Bit(folder) + "/transm_band.png");
    }

    // Saved and loaded: the pair as "load_template" and "load_inspection",
    // the same average.
    QTemporaryDir dir;
    services.Files.NextSave = dir.filePath("pair.txt");
    page->tbtnTranSaveClick();
    EXPECT_EQ(services.Boxes.Shown, QStringList{English("M_BIN_SAVE_DONE")});
    ASSERT_TRUE(QFile::exists(dir.filePath("pair.xls")));
    page->srbStatic_range->setChecked(true);
    page->UpdateRangeMode();
    page->ClearData();
    EXPECT_EQ(page->transmit_value->text(), "0.00%");
    EXPECT_TRUE(page->List().Items.empty());
    services.Files.NextOpen = dir.filePath("pair.xls");
    page->sbtnLoadDataClick();
    ASSERT_EQ(page->List().Items.size(), 2u);
    EXPECT_EQ(FieldText(page->List().Items[0]->Name), "load_template");
    EXPECT_EQ(FieldText(page->List().Items[1]->Name), "load_inspection");
    EXPECT_EQ(page->RangeStart(), first);
    EXPECT_NEAR(Percent(page->transmit_value->text()), Percent(fixed), 0.01);

    // A capture after the load discards the loaded pair.
    page->tbtnTemplateClick();
    EXPECT_EQ(page->List().FindByName(u"load_template"), nullptr);
    EXPECT_EQ(page->List().Items.size(), 1u);
}

// On a comma system the result shows and the file is written with the
// comma; the file reads back the same on a dot system, and a dot file on a
// comma system.
TEST_F(TransmCaptureTest, CommaSystemShowsAndWritesItsSeparator) {
    ASSERT_NO_FATAL_FAILURE(typedRangeOverAFilterPair());
    QTemporaryDir dir;
    QString commaResult;
    {
        const TDefaultLocaleScope comma(QLocale(QLocale::German, QLocale::Germany));
        page->tbtnRangeSureClick();
        commaResult = page->transmit_value->text();
        EXPECT_TRUE(commaResult.contains(u',')) << commaResult.toStdString();
        services.Files.NextSave = dir.filePath("comma.xls");
        page->tbtnTranSaveClick();
    }
    page->tbtnRangeSureClick();
    const QString dotResult = page->transmit_value->text();
    EXPECT_EQ(QString(dotResult).replace(u'.', u','), commaResult);
    services.Files.NextSave = dir.filePath("dot.xls");
    page->tbtnTranSaveClick();

    QFile file(dir.filePath("comma.xls"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    const QString rowA = text.section(u'\n', 1, 1);
    ASSERT_TRUE(rowA.startsWith(QStringLiteral("A\t")));
    EXPECT_TRUE(rowA.contains(u',')) << rowA.left(80).toStdString();
    EXPECT_FALSE(rowA.contains(u'.')) << rowA.left(80).toStdString();

    // Each file loads on the other system with the same result.
    const struct {
        const char* file;
        QLocale locale;
        const QString* expected;
    } loads[] = {{"comma.xls", QLocale::c(), &dotResult},
                 {"dot.xls", QLocale(QLocale::German, QLocale::Germany), &commaResult}};
    for (const auto& load : loads) {
        SCOPED_TRACE(load.file);
        const TDefaultLocaleScope scope(load.locale);
        page->ClearData();
        services.Files.NextOpen = dir.filePath(load.file);
        page->sbtnLoadDataClick();
        ASSERT_EQ(page->List().Items.size(), 2u);
        EXPECT_EQ(page->transmit_value->text(), *load.expected);
    }
}

// What is typed in the range boxes counts when it is confirmed: until then
// the average shown again (a change of mode, a new capture) stays on the
// confirmed range.
TEST_F(TransmCaptureTest, TypedRangeCountsOnlyWhenConfirmed) {
    ASSERT_NO_FATAL_FAILURE(typedRangeOverAFilterPair());
    page->tbtnRangeSureClick();
    const QString confirmed = page->transmit_value->text();
    ASSERT_NEAR(Percent(confirmed), MeanFilter(450, 650), 1.0) << confirmed.toStdString();
    page->edtwave_start->setText("600");  // typed, not confirmed
    page->UpdateRangeMode();
    EXPECT_EQ(page->transmit_value->text(), confirmed);
    page->edtwave_end->setText("4x0");
    page->UpdateRangeMode();
    EXPECT_EQ(page->transmit_value->text(), confirmed);
    captureThroughFilter();
    EXPECT_NEAR(Percent(page->transmit_value->text()), MeanFilter(450, 650), 1.0)
        << page->transmit_value->text().toStdString();
    // Confirmed, the typed range counts.
    page->edtwave_end->setText("650");
    page->tbtnRangeSureClick();
    EXPECT_NEAR(Percent(page->transmit_value->text()), MeanFilter(600, 650), 1.0);
}

TEST_F(TransmCaptureTest, FailuresChangeNothing) {
    TDevice* device = open("RX610T");
    ASSERT_NE(device, nullptr);
    page = std::make_unique<TfrTransm>(nullptr, nullptr, &averaging, &sound, nullptr);
    page->SetDevice(device, 1);
    // Nothing to save yet: the message says what to capture first.
    services.Files.NextSave = "/tmp/never.xls";
    page->tbtnTranSaveClick();
    EXPECT_EQ(services.Boxes.Shown, QStringList{English("M_TRANSM_SAVE_NO_TEMPLATE")});
    services.Boxes.Shown.clear();
    page->tbtnTemplateClick();
    page->tbtnTranSaveClick();
    EXPECT_EQ(services.Boxes.Shown, QStringList{English("M_TRANSM_SAVE_NO_INSPECTION")});
    EXPECT_FALSE(QFile::exists("/tmp/never.xls"));
    services.Boxes.Shown.clear();
    page->tbtnInspectionClick();
    ASSERT_TRUE(services.Boxes.Shown.isEmpty()) << services.Boxes.Shown.join('|').toStdString();
    const QString shown = page->transmit_value->text();
    const float ratio = page->Data().Ratio[100];
    const auto beeps = services.Sounds.Beeps.size();
    // The instrument refuses every command for a while.
    sim->addFault({SimFaultKind::BadStatus, 0x8003, -1});
    page->tbtnInspectionClick();
    sim->clearFaults();
    EXPECT_EQ(services.Boxes.Shown, QStringList{English("M_CAPTURE_FAILED")});
    EXPECT_EQ(page->List().Items.size(), 2u);
    EXPECT_EQ(page->transmit_value->text(), shown);
    EXPECT_FLOAT_EQ(page->Data().Ratio[100], ratio);
    EXPECT_EQ(services.Sounds.Beeps.size(), beeps);
    // A folder that cannot be written.
    services.Boxes.Shown.clear();
    QTemporaryDir dir;
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    services.Files.NextSave = dir.filePath("sub/none/pair.xls");
    page->tbtnTranSaveClick();
    EXPECT_EQ(services.Boxes.Shown, QStringList{English("M_BIN_SAVE_FAIL")});
    // A file that is no transmittance file, and one whose row does not
    // read (named with its line and what is wrong): the pair on show stays.
    QTemporaryDir other;
    const struct {
        const char* bytes;
        QString shown;
    } refused[] = {
        {"just some text\n", English("M_LOG_LOAD_WRONG_FILE")},
        {"Wavelength(nm)\t1\t2\nA\tx\n", English("M_TRANSM_LINE_NOT_NUMBER")
                                             .replace(QLatin1String("%1"), QLatin1String("2"))
                                             .replace(QLatin1String("%2"), QLatin1String("A"))
                                             .replace(QLatin1String("%3"), QLatin1String("x"))},
    };
    for (const auto& r : refused) {
        services.Boxes.Shown.clear();
        QFile bad(other.filePath("bad.xls"));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
        bad.write(r.bytes);
        bad.close();
        services.Files.NextOpen = bad.fileName();
        page->sbtnLoadDataClick();
        EXPECT_EQ(services.Boxes.Shown, QStringList{English("M_WARNING") + ": " + r.shown});
        EXPECT_EQ(page->List().Items.size(), 2u);
        EXPECT_EQ(page->transmit_value->text(), shown);
        EXPECT_FLOAT_EQ(page->Data().Ratio[100], ratio);
    }
    // A workbook whose text passes the import's limit says so.
    services.Boxes.Shown.clear();
    services.Files.NextOpen =
        QStringLiteral(LUMORA_SOURCE_DIR "/tests/files/workbooks/too_large.xlsx");
    page->sbtnLoadDataClick();
    EXPECT_EQ(services.Boxes.Shown,
              QStringList{English("M_WARNING") + ": " + English("M_WORKBOOK_TOO_LARGE")});
    EXPECT_EQ(page->List().Items.size(), 2u);
}

}  // namespace
