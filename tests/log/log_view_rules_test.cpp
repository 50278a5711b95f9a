/*
 * Tests the log view's rules: quantity names read from tivon.ini in the settings folder, with "Lv"
 * and "LUX" swapped by instrument kind and written back to the file; captions and report units per
 * quantity; parsing of typed Y-axis values and X-window sizes; the arithmetic of the record
 * window's zoom and shift; and which chart series show by tick and half. TSettingsFolder points
 * LUMORA_CONFIG_DIR at a temporary directory for one test and restores it when destroyed.
 */
#include "log/log_view_rules.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QChart>
#include <QFile>
#include <QLineSeries>
#include <QTemporaryDir>

#include "log/log_chart.h"
#include "log/log_tank_q.h"

namespace {

// Points the settings folder at a temporary one for one test.
class TSettingsFolder {
public:
    // dir_ is declared first, so it already exists when the body reads its path; the old value and
    // whether it was set are taken before the change.
    TSettingsFolder()
        : old_(qgetenv("LUMORA_CONFIG_DIR")), had_(qEnvironmentVariableIsSet("LUMORA_CONFIG_DIR")) {
        qputenv("LUMORA_CONFIG_DIR", dir_.path().toLocal8Bit());
    }
    ~TSettingsFolder() {
        // Unset and set-to-empty are told apart, so a variable that was absent stays absent.
        if (had_)
            qputenv("LUMORA_CONFIG_DIR", old_);
        else
            qunsetenv("LUMORA_CONFIG_DIR");
    }
    QString Ini() const { return dir_.filePath(QStringLiteral("tivon.ini")); }
    void Write(const QByteArray& text) const {
        QFile f(Ini());
        // ASSERT_TRUE returns from this helper only, and the failure is recorded for the test.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QByteArray Read() const {
        QFile f(Ini());
        // A missing file reads as an empty array.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QTemporaryDir dir_;
    QByteArray old_;
    bool had_;
};

TEST(LogViewRules, QuantityNamesFromTheSettingsFileWithTheUnitSwapWrittenBack) {
    TSettingsFolder folder;
    // First use: the defaults.
    TLogQuantityNames read = ReadLogQuantityNames(1);
    EXPECT_EQ(read.State, TLogQuantityNames::Ok);
    EXPECT_EQ(read.Names, QStringList({"x", "y", "u'", "v'", "CCT", "PPFD", "PFD-FR", "PFD-B",
                                       "PFD-G", "PFD-R"}));
    // LOG_INFO COLUMN1..3 fill names 0..2 and PFD_INFO COLUMN1..5 fill names 5..9, as the expected
    // list shows; the lines end in CRLF.
    folder.Write(
        "[LOG_INFO]\r\nCOLUMN1=Lv\r\nCOLUMN2=LUX(lx)\r\nCOLUMN3=555nm\r\n"
        "[PFD_INFO]\r\nCOLUMN1=PFD-B(400~500nm)\r\nCOLUMN5=LUX\r\n");
    // An illuminance instrument: "Lv" becomes "LUX" at its own key.
    read = ReadLogQuantityNames(1);
    // Stored text from a "(" on is cut from the name: "LUX(lx)" gives "LUX" and "PFD-B(400~500nm)"
    // gives "PFD-B", while names 3 and 4 keep their defaults.
    EXPECT_EQ(read.Names, QStringList({"LUX", "LUX", "555nm", "v'", "CCT", "PFD-B", "PFD-FR",
                                       "PFD-B", "PFD-G", "LUX"}));
    // Only the exact value "Lv" is rewritten; "LUX(lx)" stays as stored.
    EXPECT_EQ(folder.Read(),
              QByteArray("[LOG_INFO]\r\nCOLUMN1=LUX\r\nCOLUMN2=LUX(lx)\r\nCOLUMN3=555nm\r\n"
                         "[PFD_INFO]\r\nCOLUMN1=PFD-B(400~500nm)\r\nCOLUMN5=LUX\r\n"));
    // A luminance instrument: every stored "LUX" becomes "Lv", in both halves.
    read = ReadLogQuantityNames(0);
    EXPECT_EQ(read.Names[0], "Lv");
    EXPECT_EQ(read.Names[1], "LUX");  // a variant is named after the swap
    EXPECT_EQ(read.Names[9], "Lv");
    // Both exact "LUX" values, COLUMN1 of LOG_INFO and COLUMN5 of PFD_INFO, are written back as
    // "Lv".
    EXPECT_EQ(folder.Read(),
              QByteArray("[LOG_INFO]\r\nCOLUMN1=Lv\r\nCOLUMN2=LUX(lx)\r\nCOLUMN3=555nm\r\n"
                         "[PFD_INFO]\r\nCOLUMN1=PFD-B(400~500nm)\r\nCOLUMN5=Lv\r\n"));
}

// The integration time is named with the logged instrument's time unit on
// the page and in the report; every other quantity keeps its name and its
// report unit by the first item's kind.
TEST(LogViewRules, IntegrationTimeCarriesItsTimeUnit) {
    // true means microseconds, false milliseconds, and nullopt adds no unit.
    EXPECT_EQ(LogQuantityCaption("I-Time", true), "I-Time (us)");
    EXPECT_EQ(LogQuantityCaption("I-Time", false), "I-Time (ms)");
    EXPECT_EQ(LogQuantityCaption("I-Time", std::nullopt), "I-Time");
    EXPECT_EQ(LogQuantityCaption("CCT", true), "CCT");
    EXPECT_EQ(LogQuantityCaption("555nm", false), "555nm");

    TLogTankItem us, ms;
    us.Result.TimeInMicroseconds = 1;
    us.UnitFlag = 1;
    ms.Result.TimeInMicroseconds = 0;
    const struct {
        const char* name;
        const TLogTankItem* first;
        const char* unit;
    } cases[] = {{"I-Time", &us, " us"}, {"I-Time", &ms, " ms"},  {"I-Time", nullptr, ""},
                 {"LUX", &ms, " lx"},    {"Lv", &us, " nits"},    {"MEL", &us, " nits"},
                 {"MEL", &ms, " lx"},    {"MEL", nullptr, " lx"}, {"CCT", &us, " K"},
                 {"x", &us, ""}};
    // The unit depends on the first item's time kind: MEL is " nits" for a microsecond item, and "
    // lx" for a millisecond item or no item.
    for (const auto& c : cases) EXPECT_EQ(LogReportUnit(c.name, c.first), c.unit) << c.name;
}

TEST(LogViewRules, TypedAndChosenBoxValues) {
    const struct {
        const char* text;
        std::optional<double> typed;
        double chosen;
    } y[] = {
        {"-5", -5.0, -5.0}, {"0.5", 0.5f, 0.5f}, {"1000", 1000.0, 1000.0}, {"-0.25", -0.25, -0.25},
        {"5a", {}, 1.0},    {"-", {}, 1.0},      {"-abc", {}, 1.0},        {"--5", {}, 1.0},
        {"1.2.3", {}, 1.0}, {"", {}, 1.0},       {"5.", 5.0, 5.0},         {"\xc2\xb5", {}, 1.0},
    };
    for (const auto& c : y) {
        const QString text = QString::fromUtf8(c.text);
        // A typed value must be a whole number; "5." is accepted, and any refusal makes LogYChoice
        // fall back to 1.0.
        EXPECT_EQ(LogTypedYValue(text), c.typed) << c.text;
        EXPECT_EQ(LogYChoice(text), c.chosen) << c.text;
    }
    // Whole numbers are written with no decimal part.
    EXPECT_EQ(LogYText(-5), "-5");
    EXPECT_EQ(LogYText(0.25), "0.25");
    const struct {
        const char* text;
        std::optional<int> typed;
        int chosen;
    } x[] = {{"40", 40, 40}, {"1", {}, 1},   {"0", {}, 0},           {"2", 2, 2},
             {"-40", {}, 1}, {"4.5", {}, 1}, {"99999999999", {}, 1}, {"", {}, 1}};
    for (const auto& c : x) {
        // Typed windows are accepted here for 2 and 40 only; "0" and "1" are not typed values, but
        // LogXWindowChoice returns them as they stand, and other refusals give 1.
        EXPECT_EQ(LogTypedXWindow(c.text), c.typed) << c.text;
        EXPECT_EQ(LogXWindowChoice(c.text), c.chosen) << c.text;
    }
}

TEST(LogViewRules, ZoomAndShiftOfTheRecordWindow) {
    // Position, window -> shown records and the shift bar's maximum.
    const struct {
        // In these rows From is p percent of h rounded and never below 1 (75 % of 40 = 30), and
        // ShiftMax is h over the span To - From where that span is not zero (20 / 10 = 2).
        int p, h, from, to, shiftMax;
    } zoom[] = {{1, 20, 1, 20, 1},
                {50, 20, 10, 20, 2},
                {99, 20, 20, 20, 20},
                {75, 40, 30, 40, 4},
                {10, 1, 1, 1, 1}};
    for (const auto& c : zoom) {
        const TLogXZoom z = LogXZoom(c.p, c.h);
        EXPECT_EQ(z.From, c.from) << c.p << " " << c.h;
        EXPECT_EQ(z.To, c.to) << c.p << " " << c.h;
        EXPECT_EQ(z.ShiftMax, c.shiftMax) << c.p << " " << c.h;
    }
    // q, m, h, zoom at 1, xMax -> shown records.
    EXPECT_EQ(LogXShift(4, 4, 40, false, 40), std::make_pair(31, 40));
    EXPECT_EQ(LogXShift(2, 4, 40, false, 40), std::make_pair(9, 18));
    EXPECT_EQ(LogXShift(1, 4, 40, false, 40), std::make_pair(1, 9));
    // With the zoom at 1 the whole range 1..xMax is shown.
    EXPECT_EQ(LogXShift(1, 4, 40, true, 33), std::make_pair(1, 33));
    EXPECT_EQ(LogXShift(0, 0, 0, false, 20), std::make_pair(1, 1));  // never outside the records
}

TEST(LogViewRules, SeriesChoiceByTickAndHalf) {
    // QApplication keeps argc by reference, so argc and argv are statics; the application is
    // created once and serves every later test.
    static int argc = 1;
    static char name[] = "test_log";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
    QChart chart;
    TLogTankQMgr list;
    TLogtm tm(&chart, &list);
    TLogSeriesRows rows;
    const QStringList names = LogQuantityDefaults();
    for (int i = 0; i < kLogQuantityCount; ++i) {
        rows[static_cast<std::size_t>(i)] =
            TLogSeriesRow{names[i], true, static_cast<TColor>(0x010101 * (i + 1))};
        tm.AddQuantitySeries(&list, names[i], i);
    }
    rows[1].Ticked = false;  // "y"
    rows[7].Ticked = false;  // "PFD-B"
    const auto shown = [&] {
        QStringList out;
        for (const QLineSeries* s : tm.QuantitySeries())
            if (s->isVisible()) out << s->name();
        return out;
    };
    // true shows the ticked rows of the first half (indices 0..4), false those of the second
    // (5..9); "y" and "PFD-B" stay hidden.
    ApplyLogSeriesChoice(tm, rows, true);
    EXPECT_EQ(shown(), QStringList({"x", "u'", "v'", "CCT"}));
    EXPECT_EQ(tm.FindSeries("PPFD")->color(), QColor(6, 6, 6));
    ApplyLogSeriesChoice(tm, rows, false);
    EXPECT_EQ(shown(), QStringList({"PPFD", "PFD-FR", "PFD-G", "PFD-R"}));
    ShowLogCheckedSeries(tm, rows, true);
    EXPECT_EQ(shown(), QStringList({"x", "u'", "v'", "CCT"}));
    // A name in both halves follows the later row in the series choice.
    rows[9].Name = "x";
    rows[9].Ticked = true;
    ApplyLogSeriesChoice(tm, rows, true);
    EXPECT_FALSE(tm.FindSeries("x")->isVisible());
    // ShowLogCheckedSeries goes by the first half's tick alone, so "x" shows again.
    ShowLogCheckedSeries(tm, rows, true);
    EXPECT_TRUE(tm.FindSeries("x")->isVisible());
}

}  // namespace
