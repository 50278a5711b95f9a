#include "log/log_chart.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QChart>
#include <QChartView>
#include <QDeadlineTimer>
#include <QLineSeries>
#include <QLocale>
#include <QPixmap>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "app/store/quantity_text.h"
#include "app/store/sp_tank_q.h"
#include "colour/records.h"
#include "draw/legible_colour.h"
#include "log/log_cds.h"
#include "log/log_chart_mapping.h"
#include "log/log_tank_q.h"
#include "log/log_view_rules.h"
#include "support/chart_axis_labels.h"
#include "support/default_locale_scope.h"

namespace {

void EnsureApplication() {
    static int argc = 1;
    static char name[] = "test_log";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
}

struct ResultDeleter {
    void operator()(TMeasureResult* r) const { SpcFreeResult(r); }
};
using ResultPtr = std::unique_ptr<TMeasureResult, ResultDeleter>;

// A result whose quantities all depend on k, with a spectrum 380-780 nm.
ResultPtr Sample(float k) {
    ResultPtr r(SpcNewResult());
    r->Yxy[1] = 0.30f + k / 1000, r->Yxy[2] = 0.31f + k / 1000;
    r->Yupvp[1] = 0.19f + k / 1000, r->Yupvp[2] = 0.47f + k / 1000;
    r->Cct = static_cast<std::uint32_t>(5000 + 10 * k);
    r->Lux = 500 + k;
    r->Xyz[0] = 40 + k, r->Xyz[1] = 50 + k;
    r->Purity = 0.85f;
    r->BluePercent = 0.123457f + k / 977, r->BlueRatio = 0.0731f + k / 1013;
    r->PctFlicker = 0.0317f + k / 1009, r->MelanopicRatio = 0.71f + k / 100;
    r->Ppfd = 30 + k, r->PfdB = 6 + k;
    r->IntegrationTime = 100;
    r->PeakValue = 4.0f + k;
    std::strcpy(r->IdText, "chart");
    TSpectrum& s = *r->Spectrum;
    s.Count = 401;
    s.StartNm = 380, s.EndNm = 780, s.Scale = 1;
    for (int i = 0; i < s.Count; ++i)
        s.Values[i] = 0.25f + static_cast<float>(i) / 1000.0f + k / 100;
    return r;
}

class LogChartTest : public ::testing::Test {
protected:
    LogChartTest() {
        view.resize(800, 500);
        chart->legend()->hide();
        chart->addSeries(form);  // the page's own empty series, first on the chart
        tm = std::make_unique<TLogtm>(chart, &list);
    }
    ~LogChartTest() override { tm.reset(); }

    // A logging tick: item, record and one point per series.
    void Tick(float k, int record, bool lux = true) {
        ResultPtr r = Sample(k);
        const TLogTankItem* item = list.AddMeasurement(r.get(), u"RX610T", u"12345678");
        ASSERT_EQ(cds.AppendRecord(item, record), 1);
        tm->AddRecordPoints(&cds, record, lux);
    }
    void AddItems(int n) {
        for (int i = 0; i < n; ++i) {
            ResultPtr r = Sample(static_cast<float>(i));
            list.AddMeasurement(r.get(), u"RX610T", u"12345678");
        }
    }
    // Every point of a series (the series draws those its plot can show).
    QList<QPointF> Points(const char* title) const {
        const QLineSeries* s = tm->FindSeries(QString::fromUtf8(title));
        return s ? tm->SeriesPoints(s) : QList<QPointF>();
    }
    int ChartSeriesTitled(const QString& title) const {
        int n = 0;
        for (const QAbstractSeries* s : chart->series()) n += s->name() == title;
        return n;
    }
    // A picture of the chart for a person to look at, when LUMORA_SHOT_DIR is set.
    void Shot(const char* name) {
        const QByteArray dir = qgetenv("LUMORA_SHOT_DIR");
        if (dir.isEmpty()) return;
        tm->Redraw();
        view.grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(name));
    }
    std::pair<double, double> YRange() const { return {tm->AxisY()->min(), tm->AxisY()->max()}; }

    bool app = (EnsureApplication(), true);
    QChart* chart = new QChart;
    QChartView view{chart};
    QLineSeries* form = new QLineSeries;
    TLogTankQMgr list;
    TLogDataSet table;
    TLogCDS cds{&table};
    std::unique_ptr<TLogtm> tm;
};

TEST(LogChartKeys, KeysOfTheQuantityNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"u'", "u"},
        {"v'", "v"},
        {"u'10", "u10"},
        {"v'10", "v10"},
        {"deltau'", "deltau"},
        {"deltav'", "deltav"},
        {"I-Time", "ITIME"},
        {"PFD-UV", "PPFUV"},
        {"PFD-B", "PPFB"},
        {"PFD-G", "PPFG"},
        {"PFD-R", "PPFR"},
        {"PFD-FR", "PPFNIR"},
        {"PFD-B:G ratio", "BGratio"},
        {"PFD-R:FR ratio", "RFRratio"},
        {"PFD-custom", "PFDcustom"},
        {"555nm", "a555nm"},
        {"S/P", "SPratio"},
        {"M/P", "MPratio"},
        {"Pct Flicker", "PctFlicker"},
        {"MEL Irradiance", "MELIrradiance"},
        {"MEL Daylight Lux", "MELDaylightLux"},
        {"Rhodopic Lux", "RhodopicLux"},
        {"Chloropic Lux", "ChloropicLux"},
        {"Erythropic Lux", "ErythropicLux"},
        {"Cyanopic Lux", "CyanopicLux"},
        {"Melanopic Lux", "MelanopicLux"},
        {"Melanopic Ratio", "MelanopicRatio"},
        {"BL%", "BL"},
        {"BL Ratio", "BLRATIO"},
        {"X", "XX"},
        {"Xyz", "XX"},
        {"Y", "YY"},
        {"Purity", "Purity"},
        {"LUX", "LUX"},
        {"Lv", "Lv"},
        {"x", "x"},
        {"y", "y"},
        {"CCT", "CCT"},
        {"PPFD", "PPFD"},
        // Variants of the stored columns are compared in their canonical
        // form; the wavelength and first-letter tests read the name itself.
        {"CCT(K)", "CCT(K)"},
        {"dx", "dx"},
        {"du", "deltau"},
        {"x10", "x10"},
    };
    for (const auto& [name, key] : cases)
        EXPECT_EQ(LogQuantitySource(QString::fromUtf8(name)).Key, QString::fromUtf8(key)) << name;
}

TEST(LogChartKeys, PaletteAndTickSpacing) {
    EXPECT_EQ(LogSeriesColor(0), 0x1FC38Fu);
    EXPECT_EQ(LogQColor(0x1FC38F), QColor(0x8F, 0xC3, 0x1F));  // red in the low byte
    EXPECT_EQ(LogSeriesColor(1), 0x7768EBu);
    EXPECT_EQ(LogSeriesColor(4), 0x0098F3u);
    EXPECT_EQ(LogSeriesColor(6), 0x7768EBu);  // the second half repeats the palette
    // Span, desired increment, most intervals -> spacing.
    const struct {
        double span, desired;
        int most;
        double step;
    } cases[] = {{19, 1, 20, 1},    {39, 1, 20, 2},   {79, 1, 20, 5},       {16383, 1, 20, 1000},
                 {1, 0.1, 10, 0.1}, {1, 0.1, 4, 0.5}, {0.02, 0, 10, 0.002}, {0, 1, 10, 1}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(LogAxisTickInterval(c.span, c.desired, c.most), c.step) << c.span;
}

// The fitted value axis holds every shown value and little more, whatever
// the points and whether the chart is laid out yet (a hidden chart's plot
// is a few pixels high).
TEST(LogChartKeys, FittedValueAxisHoldsTheValuesAndLittleMore) {
    const struct {
        const char* what;
        double low, high, plot;
        int ticks;
        double mostBelow, mostAbove;  // the axis's ends may reach this far out
    } cases[] = {
        {"CCT and chromaticities", 0.4, 2856, 420, 16, 100, 150},
        {"the same, plot not laid out", 0.4, 2856, 20, 2, 450, 450},
        {"the same, plot 1 pixel", 0.4, 2856, 1, 2, 450, 450},
        {"one value", 2856, 2856, 420, 16, 150, 150},
        {"one value, plot not laid out", 2856, 2856, 20, 2, 300, 300},
        {"a constant 0", 0, 0, 420, 16, 1.1, 1.1},
        {"values too close for the labels", 2856, 2856.001, 420, 16, 150, 150},
        {"a no-value point among chromaticities", -999, 0.45, 420, 16, 60, 60},
        {"a large range", 0, 500000, 420, 16, 25000, 25000},
        {"a small range", 0.40120, 0.40125, 420, 16, 5e-6, 5e-6},
        {"negative values", -5, -1, 420, 16, 0.25, 0.25},
        {"two points of a run's start", 412.5, 418.25, 420, 16, 0.6, 0.6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TLogAxisRange r = LogFitAxisRange(c.low, c.high, c.plot, c.ticks);
        EXPECT_LT(r.Min, c.low);
        EXPECT_GT(r.Max, c.high);
        EXPECT_GE(r.Min, c.low - c.mostBelow);
        EXPECT_LE(r.Max, c.high + c.mostAbove);
        // Values that never fall below 0 show no negative tick label.
        if (c.low >= 0 && c.high > 0) {
            EXPECT_GT(r.Min, -LogAxisTickInterval(r.Max - r.Min, 0, c.ticks));
        }
    }
    // No values: 0 to 1.
    const TLogAxisRange none = LogFitAxisRange(std::nan(""), 1, 420, 16);
    EXPECT_EQ(none.Min, 0);
    EXPECT_EQ(none.Max, 1);
}

TEST_F(LogChartTest, HistoryPointsPerItemThenLivePointsFromTheLastRecord) {
    AddItems(3);
    const char* names[] = {"x", "y", "u'", "v'", "CCT"};
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(tm->AddQuantitySeries(&list, names[i], i));
    const char* keys[] = {"x", "y", "u", "v", "CCT"};
    for (int i = 0; i < 5; ++i) {
        QLineSeries* s = tm->FindSeries(names[i]);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->objectName(), keys[i]);
        // Its own colour, at a shade that reads on the white chart.
        EXPECT_EQ(s->color(), LegibleOn(LogQColor(LogSeriesColor(i)), Qt::white, kMarkContrast));
        EXPECT_TRUE(tm->ChartHasSeries(s));
        ASSERT_EQ(s->count(), 3) << names[i];
        for (int p = 0; p < 3; ++p) {
            EXPECT_EQ(s->at(p).x(), p + 1);
            EXPECT_FLOAT_EQ(
                static_cast<float>(s->at(p).y()),
                LogItemQuantityValue(names[i], list.Items[static_cast<std::size_t>(p)].get()));
        }
    }
    Tick(7, 4);
    const TLogResult& newest = list.Items.back()->Result;
    const double expected[] = {newest.Yxy[1], newest.Yxy[2], newest.Yupvp[1], newest.Yupvp[2],
                               static_cast<double>(newest.Cct)};
    for (int i = 0; i < 5; ++i) {
        const QList<QPointF> points = Points(names[i]);
        ASSERT_EQ(points.size(), 4);
        EXPECT_EQ(points[3], QPointF(4, expected[i])) << names[i];
    }
    // Unknown titles change nothing.
    tm->ShowSeries("CRI");
    tm->HideSeries("CRI");
    tm->SetSeriesColor("CRI", 0xFF);
    EXPECT_EQ(chart->series().size(), 6);
}

// The value marks show each drawn point by the pattern of the series'
// largest value (GroupedFormatPattern), in the program's locale.
TEST_F(LogChartTest, ValueMarksFollowTheGroupedPatternOfTheLargestValue) {
    const QLocale before;
    QLocale::setDefault(QLocale::c());
    // Laid out, with a record axis of 4 records: every point has room for
    // its mark (see the next test for those that have not).
    view.show();
    QApplication::processEvents();
    tm->SetXMax(4);
    AddItems(3);  // CCT 5000, 5010, 5020; x 0.3, 0.301, 0.302
    ASSERT_TRUE(tm->AddQuantitySeries(&list, "CCT", 0));
    ASSERT_TRUE(tm->AddQuantitySeries(&list, "x", 1));
    ASSERT_TRUE(tm->AddQuantitySeries(&list, "Lv", 2));
    QLineSeries* cct = tm->FindSeries("CCT");
    QLineSeries* x = tm->FindSeries("x");
    EXPECT_TRUE(tm->SeriesValueLabels(cct).isEmpty());  // marks off
    tm->SetSeriesMarks(cct, true);
    tm->SetSeriesMarks(x, true);
    EXPECT_TRUE(tm->SeriesMarksShown(cct));
    EXPECT_FALSE(tm->SeriesMarksShown(tm->FindSeries("Lv")));
    EXPECT_FALSE(cct->pointLabelsVisible());  // the chart's own six-digit labels stay off
    EXPECT_EQ(tm->SeriesValueLabels(cct), QStringList({"5,000", "5,010", "5,020"}));
    EXPECT_EQ(tm->SeriesValueLabels(x), QStringList({"0.3", "0.301", "0.302"}));
    Tick(1234.56f, 4);  // CCT 17345.6 -> 17345 (integer), x 1.53456: three decimals now
    tm->Redraw();
    EXPECT_EQ(tm->SeriesValueLabels(cct).last(), "17,345");
    EXPECT_EQ(tm->SeriesValueLabels(x), QStringList({"0.3", "0.301", "0.302", "1.535"}));
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(tm->SeriesValueLabels(x).last(), "1,535");
    EXPECT_EQ(tm->SeriesValueLabels(cct).first(), "5.000");
    Shot("log_value_marks.png");
    tm->HideSeries("CCT");
    EXPECT_TRUE(tm->SeriesValueLabels(cct).isEmpty());
    tm->SetSeriesMarks(x, false);
    EXPECT_TRUE(tm->SeriesValueLabels(x).isEmpty());
    QLocale::setDefault(before);
}

// The marks of a long log label only the records that have room: every
// record, 2nd, 5th, 10th ... as the record axis steps its labels, so that no
// two labels of a series touch; the texts keep their pattern.
TEST_F(LogChartTest, ValueMarksOfALongLogLabelOnlyThePointsThatHaveRoom) {
    const QLocale before;
    QLocale::setDefault(QLocale::c());
    view.show();
    const struct {
        int records;
        int width;
    } cases[] = {{120, 800}, {120, 1600}, {1000, 800}, {12, 800}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.records) + " records, " + std::to_string(c.width) + " px");
        tm->FreeQuantitySeries();
        list.Clear();
        AddItems(c.records);  // record r: CCT 5000 + 10 (r - 1)
        ASSERT_TRUE(tm->AddQuantitySeries(&list, "CCT", 0));
        tm->HandOverPoints();
        tm->SetXMax(c.records);
        view.resize(c.width, 500);
        QApplication::processEvents();
        QLineSeries* cct = tm->FindSeries("CCT");
        tm->SetSeriesMarks(cct, true);
        const QStringList labels = tm->SeriesValueLabels(cct);
        ASSERT_GE(labels.size(), 2);
        std::vector<int> records;
        for (const QString& text : labels) {
            EXPECT_TRUE(text.contains(u',')) << text.toStdString();  // "5,010": grouped
            records.push_back((QString(text).remove(u',').toInt() - 5000) / 10 + 1);
        }
        // Evenly apart, at multiples of the step, and every label clear of
        // the next.
        const int step = records.size() > 1 ? records[1] - records[0] : 1;
        const QFontMetricsF metrics(cct->pointLabelsFont());
        const double widest = metrics.horizontalAdvance(labels.last());
        const double pixelsPerRecord = chart->plotArea().width() / (c.records + 1.0);
        for (std::size_t i = 1; i < records.size(); ++i)
            EXPECT_EQ(records[i] - records[i - 1], step) << i;
        EXPECT_GT(step * pixelsPerRecord, widest);
        if (step > 1) {
            EXPECT_EQ(records.front() % step, 0);
        }
        // As many as have room: the next smaller step would not fit.
        if (c.records <= 12) {
            EXPECT_EQ(labels.size(), c.records);
        }
        EXPECT_LT(labels.size(), chart->plotArea().width() / widest);
        EXPECT_GE(labels.size() * 3, chart->plotArea().width() / (widest + 14) - 3);
        if (c.records == 120 && c.width == 800) Shot("log_value_marks_long.png");
    }
    QLocale::setDefault(before);
}

// A label is drawn only where it overlaps no label drawn before it: those
// of the series made first, left to right, come first.
TEST(LogChartLabels, EachLabelIsDrawnOnlyClearOfThoseDrawnBefore) {
    const struct {
        const char* what;
        std::vector<QRectF> boxes;
        std::vector<bool> drawn;
    } cases[] = {
        {"none", {}, {}},
        {"apart", {{0, 0, 10, 10}, {20, 0, 10, 10}}, {true, true}},
        {"touching", {{0, 0, 10, 10}, {10, 0, 10, 10}, {0, 10, 10, 10}}, {true, true, true}},
        {"covered", {{0, 0, 10, 10}, {5, 5, 10, 10}}, {true, false}},
        // A label left out takes no room: the third overlaps only the second.
        {"behind a left-out one",
         {{0, 0, 10, 10}, {8, 0, 10, 10}, {15, 0, 10, 10}},
         {true, false, true}},
        {"same place", {{3, 3, 20, 8}, {3, 3, 20, 8}, {3, 3, 20, 8}}, {true, false, false}},
    };
    for (const auto& c : cases) EXPECT_EQ(LogLabelsDrawn(c.boxes), c.drawn) << c.what;
}

// The chart's mapping puts a value where Qt Charts draws it, and a label over
// its point, under it at the plot's top, inside at the sides.
TEST_F(LogChartTest, MappingPutsValuesWhereTheChartDrawsThem) {
    view.show();
    QApplication::processEvents();
    AddItems(5);
    ASSERT_TRUE(tm->AddQuantitySeries(&list, "x", 0));
    tm->HandOverPoints();
    tm->SetXMax(6);
    tm->SetYRange(0.5, 0.2);
    QApplication::processEvents();
    const QRectF plot = chart->plotArea();
    const TLogChartMapping map(plot, tm->AxisX()->min(), tm->AxisX()->max(), tm->AxisY()->min(),
                               tm->AxisY()->max());
    for (const QPointF value : {QPointF(1, 0.3), QPointF(6, 0.5), QPointF(3.5, 0.2)}) {
        const QPointF expected = chart->mapToPosition(value, tm->FindSeries("x"));
        EXPECT_NEAR(map.Position(value).x(), expected.x(), 1e-6);
        EXPECT_NEAR(map.Position(value).y(), expected.y(), 1e-6);
    }
    EXPECT_TRUE(map.Shows(QPointF(6, 0.5)));
    EXPECT_FALSE(map.Shows(QPointF(tm->AxisX()->max() + 0.5, 0.3)));
    EXPECT_FALSE(map.Shows(QPointF(2, 0.51)));
    const QSizeF size(40, 12);
    const QPointF middle = plot.center();
    EXPECT_EQ(map.LabelBox(middle, size, 6), QRectF(middle.x() - 20, middle.y() - 18, 40, 12));
    const QPointF topLeft = plot.topLeft() + QPointF(5, 4);
    EXPECT_EQ(map.LabelBox(topLeft, size, 6), QRectF(plot.left(), topLeft.y() + 6, 40, 12));
    const QPointF right(plot.right() - 1, middle.y());
    EXPECT_EQ(map.LabelBox(right, size, 6).right(), plot.right());
}

// x, y, u' and v' lie close together on one value axis: of their value
// marks only those that overlap no label drawn before them are drawn, so no
// two labels of the chart overlap; x's are all drawn.
TEST_F(LogChartTest, ValueMarksOfSeveralSeriesNeverPrintOverEachOther) {
    const QLocale before;
    QLocale::setDefault(QLocale::c());
    view.show();
    QApplication::processEvents();
    AddItems(6);  // x 0.300 .. 0.305, y 0.310 .., u' 0.190 .., v' 0.470 ..
    const char* names[] = {"x", "y", "u'", "v'"};
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(tm->AddQuantitySeries(&list, names[i], i));
    while (tm->HandOverPoints()) {
    }
    tm->SetXMax(6);
    for (const char* name : names) tm->SetSeriesMarks(tm->FindSeries(name), true);
    const struct {
        const char* what;
        double top, bottom;  // value axis; 0 for FIT
        bool crowded;
    } cases[] = {{"fitted", 0, 0, false}, {"0 to 100", 100, 0, true}, {"0 to 1", 1, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.top > 0)
            tm->SetYRange(c.top, c.bottom);
        else
            tm->SetYAutomatic();
        QApplication::processEvents();
        std::vector<QRectF> drawn;
        int shown = 0;
        for (const char* name : names) {
            const std::vector<TLogValueMark> marks = tm->SeriesValueMarks(tm->FindSeries(name));
            EXPECT_EQ(tm->SeriesValueLabels(tm->FindSeries(name)).size(),
                      static_cast<qsizetype>(marks.size()));
            for (const TLogValueMark& mark : marks) {
                for (const QRectF& other : drawn)
                    EXPECT_FALSE(other.intersects(mark.Box))
                        << name << " " << mark.Text.toStdString();
                EXPECT_TRUE(chart->plotArea().contains(mark.Box)) << name;
                drawn.push_back(mark.Box);
            }
            shown += static_cast<int>(marks.size());
        }
        EXPECT_EQ(tm->SeriesValueLabels(tm->FindSeries("x")),
                  QStringList({"0.3", "0.301", "0.302", "0.303", "0.304", "0.305"}));
        EXPECT_EQ(shown < 24, c.crowded) << shown << " of 24 labels drawn";
        if (std::string(c.what) == "0 to 1") Shot("log_value_marks_crowded.png");
    }
    QLocale::setDefault(before);
}

TEST_F(LogChartTest, WavelengthColumnsReadTheSpectrumTimesThePeak) {
    AddItems(1);
    ASSERT_TRUE(tm->AddQuantitySeries(&list, "555nm", 0));
    ASSERT_TRUE(tm->AddQuantitySeries(&list, "360nm", 1));
    const TLogResult& first = list.Items[0]->Result;
    EXPECT_EQ(tm->SeriesKey("555nm"), "a555nm");
    EXPECT_DOUBLE_EQ(Points("555nm")[0].y(),
                     static_cast<double>(first.Spectrum.Values[555 - 380]) * first.PeakValue);
    EXPECT_EQ(Points("360nm")[0].y(), 0.0);  // outside the item's spectrum
    Tick(2, 2);
    const TLogResult& second = list.Items[1]->Result;
    // The data set holds the spectrum as double; the product is the same.
    EXPECT_NEAR(Points("555nm")[1].y(),
                static_cast<double>(second.Spectrum.Values[175]) * second.PeakValue, 1e-12);
    EXPECT_EQ(Points("360nm")[1].y(), 0.0);  // the data set column holds 0 there
}

TEST_F(LogChartTest, PercentQuantitiesHistoryEqualsLive) {
    // The history point of each item is the value its live point had.
    const char* names[] = {"Purity", "BL%", "BL Ratio", "Pct Flicker", "M/P"};
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(tm->AddQuantitySeries(&list, names[i], i));
    Tick(0, 1);
    Tick(3, 2);
    std::vector<QList<QPointF>> live;
    for (const char* name : names) live.push_back(Points(name));
    EXPECT_DOUBLE_EQ(live[0][0].y(), static_cast<double>(0.85f));
    tm->FreeQuantitySeries();
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(tm->AddQuantitySeries(&list, names[i], i));
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(Points(names[i]).size(), 2);
        EXPECT_EQ(Points(names[i]), live[static_cast<std::size_t>(i)]) << names[i];
    }
    // A quantity the model lacks stays -999 on both paths.
    list.Items[1]->Result.BluePercent = kNotAvailable;
    list.Items[1]->Result.PctFlicker = kNotAvailable;
    tm->FreeQuantitySeries();
    tm->AddQuantitySeries(&list, "BL%", 0);
    tm->AddQuantitySeries(&list, "Pct Flicker", 1);
    EXPECT_EQ(Points("BL%")[1].y(), kNotAvailable);
    EXPECT_EQ(Points("Pct Flicker")[1].y(), kNotAvailable);
}

TEST_F(LogChartTest, LuxKeyFollowsTheInstrumentAndReadsTheLuxField) {
    ASSERT_TRUE(tm->AddQuantitySeries(&list, "LUX", 0));
    ASSERT_TRUE(tm->AddQuantitySeries(&list, "X", 1));
    EXPECT_EQ(tm->SeriesKey("LUX"), "LUX");
    Tick(5, 1, false);
    EXPECT_EQ(tm->SeriesKey("LUX"), "Lv");
    EXPECT_EQ(Points("LUX")[0].y(), 505.0);
    Tick(6, 2, true);
    EXPECT_EQ(tm->SeriesKey("LUX"), "LUX");
    EXPECT_EQ(Points("LUX")[1].y(), 506.0);
    EXPECT_EQ(Points("X")[1].y(), 46.0);  // the data set's "XX"
}

TEST_F(LogChartTest, SecondSeriesOfATitleIsRefusedAndFreeingEmptiesTheChart) {
    EXPECT_TRUE(tm->AddQuantitySeries(&list, "CCT", 0));
    EXPECT_FALSE(tm->AddQuantitySeries(&list, "CCT", 1));
    EXPECT_EQ(ChartSeriesTitled("CCT"), 1);
    EXPECT_EQ(tm->QuantitySeries().size(), 1u);
    tm->AddQuantitySeries(&list, "x", 1);
    tm->RemoveAllSeries();
    EXPECT_EQ(chart->series().size(), 1);  // only the form's own series
    EXPECT_EQ(tm->QuantitySeries().size(), 2u);
    tm->AttachSeries(tm->FindSeries("x"));
    tm->AttachSeries(tm->FindSeries("x"));
    EXPECT_EQ(ChartSeriesTitled("x"), 1);
    tm->FreeQuantitySeries();
    EXPECT_TRUE(tm->QuantitySeries().empty());
    EXPECT_EQ(chart->series(), QList<QAbstractSeries*>{form});
    EXPECT_EQ(tm->FindSeries("x"), nullptr);
}

TEST_F(LogChartTest, FixedRangeNeverHoldsAMinimumAboveItsMaximum) {
    tm->SetYRange(100, 20);
    EXPECT_FALSE(tm->YAutomatic());
    EXPECT_EQ(tm->SpectrumMode(), 0);
    EXPECT_EQ(YRange(), std::make_pair(20.0, 100.0));
    std::vector<std::pair<double, double>> seen;
    QObject::connect(tm->AxisY(), &QValueAxis::rangeChanged,
                     [&](qreal lo, qreal hi) { seen.emplace_back(lo, hi); });
    tm->SetYRange(10, 5);
    EXPECT_EQ(seen, (std::vector<std::pair<double, double>>{{5, 100}, {5, 10}}));
    seen.clear();
    tm->SetYRange(200, 150);
    EXPECT_EQ(seen, (std::vector<std::pair<double, double>>{{5, 200}, {150, 200}}));
    // A tenth of the range, or a 1-2-5 multiple of it where the labels need room.
    EXPECT_EQ(std::fmod(tm->AxisY()->tickInterval(), 5.0), 0.0);
    tm->SetYMax(300);
    EXPECT_EQ(YRange(), std::make_pair(150.0, 300.0));
    tm->SetYMin(std::nan(""));  // not a number: the axis stays
    EXPECT_EQ(YRange(), std::make_pair(150.0, 300.0));
}

TEST_F(LogChartTest, FitFollowsTheShownSeries) {
    AddItems(3);
    tm->AddQuantitySeries(&list, "x", 0);
    tm->AddQuantitySeries(&list, "CCT", 1);
    EXPECT_TRUE(tm->YAutomatic());
    auto [lo, hi] = YRange();
    EXPECT_LT(lo, 0.30);
    EXPECT_GT(hi, 5020.0);
    tm->HideSeries("CCT");
    std::tie(lo, hi) = YRange();
    EXPECT_LT(lo, 0.30);
    EXPECT_GT(lo, 0.29);
    EXPECT_GT(hi, 0.302);
    EXPECT_LT(hi, 0.303);
    Tick(10, 4);  // a new point outside the range widens it
    EXPECT_GT(YRange().second, 0.31);
    tm->SetYRange(1, 0);
    Tick(100, 5);  // fixed: points do not move the axis
    EXPECT_EQ(YRange(), std::make_pair(0.0, 1.0));
    tm->SetYAutomatic();
    EXPECT_GT(YRange().second, 0.4);
}

// A fit made before the chart was laid out (the page hidden during the
// run's first samples) is made again once the plot has its size.
TEST_F(LogChartTest, FitFollowsThePlotOnceLaidOutAndHoldsNoValuePoints) {
    for (int k = 0; k < 4; ++k) {
        ResultPtr r = Sample(0);
        r->Yxy[1] = 0.447f, r->Yxy[2] = 0.407f;
        r->Yupvp[1] = 0.256f, r->Yupvp[2] = 0.524f;
        r->Cct = 2856;
        list.AddMeasurement(r.get(), u"RX610T", u"12345678");
    }
    for (const char* name : {"x", "y", "u'", "v'", "CCT"}) tm->AddQuantitySeries(&list, name, 0);
    view.resize(8, 8);
    view.show();
    QApplication::processEvents();
    tm->SetYAutomatic();
    EXPECT_LE(YRange().second, 2856 * 1.2);
    EXPECT_GE(YRange().first, -2856 * 0.2);
    view.resize(800, 500);
    QApplication::processEvents();
    ASSERT_GT(chart->plotArea().height(), 300);
    auto [lo, hi] = YRange();
    EXPECT_LT(lo, 0.256);
    EXPECT_GE(lo, -100.0);
    EXPECT_GT(hi, 2856.0);
    EXPECT_LE(hi, 3000.0);
    EXPECT_GT(lo, -tm->AxisY()->tickInterval());  // no negative tick label
    // A no-value point is drawn like any other, so the axis holds it.
    tm->HideSeries("CCT");
    ResultPtr missing = Sample(0);
    missing->Yxy[1] = kNotAvailable;
    const TLogTankItem* item = list.AddMeasurement(missing.get(), u"RX610T", u"12345678");
    ASSERT_EQ(cds.AppendRecord(item, 5), 1);
    tm->AddRecordPoints(&cds, 5, true);
    std::tie(lo, hi) = YRange();
    EXPECT_LT(lo, kNotAvailable);
    EXPECT_GE(lo, kNotAvailable - 100);
    EXPECT_GT(hi, 0.524);
    EXPECT_LT(hi, 100.0);
    Shot("log_chart_fit.png");
}

TEST_F(LogChartTest, RecordWindow) {
    EXPECT_EQ(tm->XMin(), 1);
    EXPECT_EQ(tm->GetXMax(), 20);
    // Every record of the window lies inside the axis.
    EXPECT_LT(tm->AxisX()->min(), 1.0);
    EXPECT_GT(tm->AxisX()->max(), 20.0);
    EXPECT_LT(tm->AxisX()->max(), 21.0);
    tm->SetXMax(40);
    EXPECT_EQ(tm->GetXMax(), 40);
    EXPECT_GT(tm->AxisX()->max(), 40.0);
    EXPECT_LT(tm->AxisX()->max(), 41.0);
    tm->SetXRange(25, 40);
    EXPECT_EQ(tm->XMin(), 25);
    EXPECT_GT(tm->AxisX()->min(), 24.0);
    tm->SetXRange(50, 40);  // a start past the end is refused
    EXPECT_EQ(tm->XMin(), 25);
    tm->SetXMax(0);  // at least the first record
    EXPECT_EQ(tm->GetXMax(), 1);
    EXPECT_LT(tm->AxisX()->min(), tm->AxisX()->max());
    // A long window keeps its labels apart.
    tm->SetXMax(16384);
    EXPECT_GE(tm->AxisX()->tickInterval(), 1000.0);
}

TEST_F(LogChartTest, NewPointsAreDrawnTogetherAndHiddenLinesWhenShown) {
    AddItems(3);
    tm->AddQuantitySeries(&list, "x", 0);
    tm->AddQuantitySeries(&list, "CCT", 1);
    tm->HideSeries("CCT");
    int xDrawn = 0, xAdded = 0, cctDrawn = 0;
    QObject::connect(tm->FindSeries("x"), &QXYSeries::pointsReplaced, [&] { ++xDrawn; });
    QObject::connect(tm->FindSeries("x"), &QXYSeries::pointAdded, [&] { ++xAdded; });
    QObject::connect(tm->FindSeries("CCT"), &QXYSeries::pointsReplaced, [&] { ++cctDrawn; });
    Tick(1, 4);
    Tick(2, 5);
    Tick(3, 6);
    // The data is there at once; the lines are redrawn once for all ticks.
    EXPECT_EQ(Points("x").size(), 6);
    EXPECT_EQ(Points("CCT").size(), 6);
    EXPECT_EQ(xAdded, 0);
    EXPECT_EQ(xDrawn, 0);
    // The page's event loop draws them.
    const QDeadlineTimer limit(5000);
    while (xDrawn == 0 && !limit.hasExpired())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(xDrawn, 1);
    EXPECT_EQ(cctDrawn, 0);
    tm->ShowSeries("CCT");
    EXPECT_EQ(cctDrawn, 1);
    tm->Redraw();  // nothing new
    EXPECT_EQ(xDrawn, 1);
    EXPECT_EQ(cctDrawn, 1);
}

TEST_F(LogChartTest, RecordWindowDoublesAtRecords20And40) {
    // The page's order: record, points, next index + 1, then the window.
    tm->AddQuantitySeries(&list, "CCT", 0);
    tm->AddQuantitySeries(&list, "LUX", 1);
    std::int32_t window = 20;
    std::vector<int> shown;  // the record window after each record
    for (int record = 1; record <= 45; ++record) {
        Tick(static_cast<float>(record), record);
        const std::int32_t next =
            LogXWindowAfterSample(record + 1, static_cast<std::int64_t>(list.Items.size()), window);
        if (next != window) {
            tm->SetXMax(2 * window);
            window = next;
        }
        shown.push_back(tm->GetXMax());
    }
    // The window grows as the next record reaches its end, so record 20
    // and record 40 are drawn inside a window twice as long.
    EXPECT_EQ(shown[17], 20);
    EXPECT_EQ(shown[18], 40);
    EXPECT_EQ(shown[19], 40);
    EXPECT_EQ(shown[37], 40);
    EXPECT_EQ(shown[38], 80);
    EXPECT_EQ(shown[39], 80);
    EXPECT_EQ(shown.back(), 80);
    EXPECT_EQ(window, 80);
    EXPECT_EQ(Points("CCT").size(), 45);
    Shot("log_chart_45.png");
    // After a load of 20 items the next sample doubles it too.
    EXPECT_EQ(LogXWindowAfterSample(1, 20, 20), 40);
    EXPECT_EQ(LogXWindowAfterSample(3, 19, 20), 20);
}

TEST(LogChartAxes, TheChartsOwnAxesServeAndEverySeriesIsFreed) {
    EnsureApplication();
    QChart chart;
    auto* x = new QValueAxis;
    auto* y = new QValueAxis;
    chart.addAxis(x, Qt::AlignBottom);
    chart.addAxis(y, Qt::AlignLeft);
    TLogTankQMgr list;
    {
        TLogtm tm(&chart, &list);
        EXPECT_EQ(tm.AxisX(), x);
        EXPECT_EQ(tm.AxisY(), y);
        EXPECT_EQ(chart.axes().size(), 2);
        tm.AddQuantitySeries(&list, "CCT", 0);
        EXPECT_EQ(tm.FindSeries("CCT")->attachedAxes(), (QList<QAbstractAxis*>{x, y}));
        tm.AddRecordPoints(nullptr, 1, true);  // no data set: no point
        EXPECT_EQ(tm.FindSeries("CCT")->count(), 0);
    }
    EXPECT_TRUE(chart.series().isEmpty());
}

TEST_F(LogChartTest, ItemSpectraFollowTheSpectrumMode) {
    AddItems(2);
    // A series titled with an item's name is that item's spectrum.
    ASSERT_TRUE(tm->AddQuantitySeries(&list, "0001", 0));
    const TLogResult& r = list.Items[1]->Result;
    tm->SetYRange(10, 0);  // spectrum mode 0: values times the peak value
    QList<QPointF> points = Points("0001");
    ASSERT_EQ(points.size(), 400);  // 780 - 380, the last wavelength left out
    EXPECT_EQ(points[0], QPointF(380, static_cast<double>(r.Spectrum.Values[0] * r.PeakValue)));
    tm->SetSpectrumMode(1);
    points = Points("0001");
    EXPECT_EQ(points[175], QPointF(555, static_cast<double>(r.Spectrum.Values[175])));
}

}  // namespace

// A long log: the chart draws a few points per pixel column, the lines keep
// every extreme (a single-sample spike too), the fitted axis and the series'
// points come from every sample, and a resize draws the line anew.
TEST_F(LogChartTest, LongLogDrawsAFewPointsPerColumnFromEverySample) {
    const int n = 6000;
    AddItems(n);
    list.Items[n / 2]->Result.Cct = 90000;  // one sample far above the rest
    tm->AddQuantitySeries(&list, "CCT", 0);
    tm->SetXMax(8192);
    view.show();
    QApplication::processEvents();
    const QLineSeries* s = tm->FindSeries("CCT");
    const int columns = static_cast<int>(std::ceil(chart->plotArea().width()));
    ASSERT_GT(columns, 100);
    EXPECT_LE(s->count(), 2 * columns + 2);
    EXPECT_LT(s->count(), n / 2);
    ASSERT_EQ(Points("CCT").size(), n);
    EXPECT_EQ(Points("CCT")[n / 2].y(), 90000);
    const QList<QPointF> drawn = s->points();
    const auto top =
        std::max_element(drawn.begin(), drawn.end(),
                         [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
    EXPECT_EQ(*top, QPointF(n / 2 + 1, 90000));
    EXPECT_GE(YRange().second, 90000);
    EXPECT_LE(YRange().first, list.Items.front()->Result.Cct);
    Shot("log_chart_long.png");
    const qsizetype wide = s->count();
    view.resize(400, 500);
    QApplication::processEvents();
    EXPECT_LT(s->count(), wide);
    const QList<QPointF> narrow = s->points();
    EXPECT_TRUE(
        std::any_of(narrow.begin(), narrow.end(), [](const QPointF& p) { return p.y() == 90000; }));
    // Zoomed in to records 2990..3010: every sample there is drawn.
    tm->SetXRange(2990, 3010);
    EXPECT_EQ(s->count(), 21 + 2);
}

// Points made before (off the window thread on a load) and handed over one
// series at a time end as the series made from the list do: every sample,
// the drawn points and the fitted value axis. Until its hand-over a series
// draws nothing, reads its samples, and the value axis already fits them; a
// live point hands the history over first and follows it.
TEST_F(LogChartTest, PointsMadeBeforeAndHandedOverEndAsSeriesMadeFromTheList) {
    const int n = 3000;
    AddItems(n);
    list.Items[n / 3]->Result.Cct = 90000;
    const QStringList names = {"CCT", "LUX", "x", "BL%", "555nm"};
    view.show();
    // The same chart made from the list, beside it.
    QChart* other = new QChart;
    QChartView otherView{other};
    otherView.resize(view.size());
    other->legend()->hide();
    TLogtm fromList(other, &list);
    otherView.show();
    tm->SetXMax(n);
    fromList.SetXMax(n);
    for (int i = 0; i < names.size(); ++i) {
        EXPECT_TRUE(fromList.AddQuantitySeries(&list, names[i], i));
        const QList<QPointF> made = LogHistoryPoints(LogQuantitySource(names[i]), list.View());
        EXPECT_TRUE(tm->AddQuantitySeries(names[i], i, made));
        EXPECT_FALSE(tm->AddQuantitySeries(names[i], i, made));  // one series a title
    }
    QApplication::processEvents();
    const std::pair<double, double> fitted = YRange();
    EXPECT_LE(fitted.first, 0.3);
    EXPECT_GE(fitted.second, 90000);
    for (const QString& name : names) {
        EXPECT_EQ(tm->FindSeries(name)->count(), 0) << name.toStdString();
        EXPECT_EQ(tm->SeriesPoints(tm->FindSeries(name)).size(), n);
    }
    int handed = 0;
    while (tm->HandOverPoints()) ++handed;
    EXPECT_EQ(handed, names.size());
    QApplication::processEvents();
    EXPECT_EQ(YRange(), fitted);
    EXPECT_EQ(YRange(), std::make_pair(fromList.AxisY()->min(), fromList.AxisY()->max()));
    for (const QString& name : names) {
        const QLineSeries* a = tm->FindSeries(name);
        const QLineSeries* b = fromList.FindSeries(name);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(tm->SeriesPoints(a), fromList.SeriesPoints(b)) << name.toStdString();
        EXPECT_EQ(a->points(), b->points()) << name.toStdString();
        EXPECT_LT(a->count(), n);
        EXPECT_EQ(a->objectName(), b->objectName());
        EXPECT_EQ(a->color(), b->color());
    }
    // A live point after points made before: the history first.
    tm->FreeQuantitySeries();
    tm->AddQuantitySeries("CCT", 0, LogHistoryPoints(LogQuantitySource("CCT"), list.View()));
    Tick(1.0f, n + 1);
    const QList<QPointF> cct = Points("CCT");
    ASSERT_EQ(cct.size(), n + 1);
    EXPECT_EQ(cct[n / 3], QPointF(n / 3 + 1, 90000));
    EXPECT_EQ(cct.back().x(), n + 1);
    EXPECT_FALSE(tm->HandOverPoints());
}

// The points of several names made side by side (a long list) are those
// made one name at a time.
TEST_F(LogChartTest, PointsOfSeveralNamesSideBySideAreThoseOfEachName) {
    AddItems(7);
    std::vector<TLogTankItem*> items;
    for (int k = 0; k < 12000; ++k)
        items.push_back(list.Items[static_cast<std::size_t>(k % 7)].get());
    items[5000] = nullptr;  // an empty place stays empty
    const QStringList names = {"CCT", "LUX", "x", "BL%", "555nm", "Pct Flicker", "u'"};
    for (const std::size_t n : {std::size_t{12000}, std::size_t{40}}) {
        const std::vector<TLogTankItem*> some(items.begin(),
                                              items.begin() + static_cast<std::ptrdiff_t>(n));
        const std::vector<QList<QPointF>> all = LogHistoryPointsOf(names, some);
        ASSERT_EQ(all.size(), static_cast<std::size_t>(names.size()));
        for (int i = 0; i < names.size(); ++i)
            EXPECT_EQ(all[static_cast<std::size_t>(i)],
                      LogHistoryPoints(LogQuantitySource(names[i]), some))
                << names[i].toStdString() << " " << n;
    }
    EXPECT_EQ(LogHistoryPointsOf(names, items)[0].size(), 11999);
    EXPECT_TRUE(LogHistoryPointsOf({}, items).empty());
}

namespace {

// Both axes write their values in the system's number format; none is left
// without its numbers.
TEST(LogChartAxes, LabelsWriteTheSystemsDecimalSeparator) {
    EnsureApplication();
    for (const QLocale& locale : DotAndCommaSystems()) {
        SCOPED_TRACE(locale.name().toStdString());
        TDefaultLocaleScope scope(locale);
        TChartInView shown;
        TLogTankQMgr list;
        TLogtm tm(shown.Chart, &list);
        tm.SetYRange(1, 0.25);
        shown.Show();
        const QStringList values = ChartAxisLabels(shown.View, Qt::Vertical);
        ASSERT_GE(values.size(), 3);
        EXPECT_EQ(values.first(), locale.toString(0.25));
        EXPECT_EQ(values.last(), "1");
        for (const QString& v : values) {
            bool ok = false;
            locale.toDouble(v, &ok);
            EXPECT_TRUE(ok) << v.toStdString();
        }
        const QStringList ticks = ChartAxisLabels(shown.View, Qt::Horizontal);
        ASSERT_GE(ticks.size(), 2);
        for (const QString& t : ticks) EXPECT_GT(t.toInt(), 0) << t.toStdString();
    }
}

}  // namespace

// Several columns added at once (as a load shows a log's columns) end as
// the same columns added one at a time: the same series in the same order,
// colours and points, on the same fitted value axis; the axis is fitted
// once, not once per column (each fit lays out every line again). A name
// already on the chart is not added twice.
TEST_F(LogChartTest, SeveralNamesAddedAtOnceEndAsOneAtATimeWithOneFit) {
    view.show();
    QApplication::processEvents();
    const QStringList names = {"CCT", "x", "Lv", "x"};
    const std::vector<QList<QPointF>> points = {
        {{1, 5000}, {2, 5200}}, {{1, 0.3}, {2, 0.31}}, {{1, 500}, {2, -20}}, {{1, 9}, {2, 9}}};
    struct Line {
        QString name, key;
        QColor colour;
        QList<QPointF> points;
        bool operator==(const Line&) const = default;
    };
    auto lines = [&] {
        while (tm->HandOverPoints()) {
        }
        std::vector<Line> out;
        for (const QAbstractSeries* s : chart->series()) {
            const auto* l = qobject_cast<const QLineSeries*>(s);
            if (!l || l == form) continue;
            out.push_back({l->name(), l->objectName(), l->color(), tm->SeriesPoints(l)});
        }
        return out;
    };
    for (int i = 0; i < names.size(); ++i)
        tm->AddQuantitySeries(names[i], i, points[static_cast<std::size_t>(i)]);
    const std::vector<Line> oneAtATime = lines();
    const auto oneAtATimeRange = YRange();
    ASSERT_EQ(oneAtATime.size(), 3u);
    tm->FreeQuantitySeries();

    int fits = 0;
    QObject::connect(tm->AxisY(), &QValueAxis::rangeChanged, [&] { ++fits; });
    EXPECT_EQ(tm->AddQuantitySeries(names, points), 3);
    EXPECT_EQ(fits, 1);
    EXPECT_EQ(YRange(), oneAtATimeRange);
    EXPECT_TRUE(lines() == oneAtATime);
    // Names already there: nothing added, the axis left as it is.
    EXPECT_EQ(tm->AddQuantitySeries(QStringList{"CCT", "x"}, {}), 0);
    EXPECT_EQ(fits, 1);
}
