/*
 * Checks the name-keyed quantity lookups against one fully filled measurement record: the text
 * formatter for full tank items, the one for bin items, the numeric readers for full and compact
 * log records, and the unit and report-unit texts. The Items fixture puts that one record behind a
 * tank item, lends the same record to a bin item and gives a compact copy to a log item, so every
 * lookup for a name should agree. The table kNames fixes the expected answer of each lookup for
 * every known name. Further tests cover unknown names, missing items, NaN and infinity, the
 * caller's decimal separator, locale digit groups and the magnitude-based grouping pattern.
 */
#include "app/store/quantity_text.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <cmath>
#include <limits>

#include "app/store/sp_tank_q.h"
#include "colour/records.h"

namespace {

// A record whose every quantity field holds its own value.
void fillDistinct(TMeasureResult& r) {
    // Every field gets a different value, so a name that reads the wrong field fails its row.
    // IntegrationTime 250 with the microsecond flag set is what makes "I-Time" read "250 us".
    r.IntegrationTime = 250;
    r.TimeInMicroseconds = 1;
    r.Lux = 1234.56f;
    r.Cct = 5234;
    r.Duv = 0.00321f;
    r.Xyz[0] = 95.047f;
    r.Xyz[1] = 100.0f;
    r.Xyz[2] = 108.883f;
    r.Yxy[1] = 0.31271f;
    r.Yxy[2] = 0.32902f;
    r.Yupvp[1] = 0.19783f;
    r.Yupvp[2] = 0.46832f;
    r.Yxy10[1] = 0.31382f;
    r.Yxy10[2] = 0.33102f;
    r.Yupvp10[1] = 0.19787f;
    r.Yupvp10[2] = 0.46957f;
    r.DeltaX = 0.00123f;
    r.DeltaY = -0.00234f;
    r.DeltaUp = 0.00346f;
    r.DeltaVp = -0.00456f;
    r.DominantWl = 589.3f;
    r.Purity = 0.1234f;
    r.FootCandles = 114.7f;
    r.LuxPhotopic = 1230.4f;
    r.LuxScotopic = 2461.7f;
    r.SpRatio = 1.9987f;
    r.CriRa = 82.47f;
    r.Rf = 85.12f;
    r.Rg = 97.66f;
    r.Gai = 54.32f;
    r.CqsQa = 80.04f;
    r.Tlci = 77.77f;
    // Element i holds 10 × (i + 1) + 0.12, so R1 is 10.12 and R15 is 150.12. No two indices share
    // a value, so an off-by-one index shows up.
    for (int i = 0; i < 15; ++i) r.CriR[i] = 10.0f * static_cast<float>(i + 1) + 0.12f;
    r.PeakWl = 452.0f;
    r.PeakValue = 0.4321f;
    r.Ppfd = 21.234f;
    r.PfdUv = 0.5678f;
    r.PfdB = 5.4321f;
    r.PfdG = 76.543f;
    r.PfdR = 345.678f;
    r.PfdFr = 1234.567f;
    r.Pfd = 2.3456f;
    r.PfdBgRatio = 1.2346f;
    r.PfdRfrRatio = 3.4567f;
    r.PfdCustom = 12.987f;
    r.Irradiance = 4.5678f;
    // BluePercent is stored as a fraction: the table expects the text "25.34" but the value
    // 0.2534, while BlueRatio 0.5 gives both "50.00" and 50.
    r.BluePercent = 0.2534f;
    r.BlueRatio = 0.5f;
    // The factor 100 here is applied to both text and value: 0.0712 reads "7.12" and the value
    // 7.12.
    r.PctFlicker = 0.0712f;
    r.MelIrradiance = 0.98767f;
    r.MelDaylightLux = 876.54321f;
    r.RhodopicLux = 111.11111f;
    r.ChloropicLux = 222.22222f;
    r.ErythropicLux = 333.33333f;
    r.CyanopicLux = 44.44444f;
    r.MelanopicLux = 555.5f;
    r.MelanopicRatio = 0.6789f;
}

// Preloaded into each output string. If a formatter writes nothing, the string still equals this,
// which is how the table marks names a list does not handle.
constexpr const char* kKeep = "<kept>";

// One row per quantity name, giving the expected answer of each lookup. Name matching is exact:
// "LambdaD" has the unit "nm" and "lambdaD" has none, and " X" with a leading space formats but
// has no value.
struct NameCase {
    const char* name;
    const char* text;     // QuantityValueText ('.' separator)
    const char* binText;  // BinItemQuantityText, or kKeep when not in its list
    float value;          // QuantityValue, or kNotAvailable when not in its list
    const char* unit;     // QuantityUnitText
    const char* report;   // QuantityReportUnit, luminance flag 0
};

// Precision can differ by list. For example, "PFD-FR" formats as "1235" on tank items but as
// "1234.567" on bin items, and "PPFD" as "21.23" against "21.234". Purity's value row is 0.1234 ×
// 100 = 12.34, the scaled number the reader returns.
const NameCase kNames[] = {
    {"I-Time", "250 us", "250us", 250.0f, "", ""},
    {"LUX", "1235", "1235", 1234.56f, "", " lx"},
    {"Lv", "1235", "1235", 1234.56f, "", " nits"},
    {"CCT", "5234", "5234", 5234.0f, "K", " K"},
    {"Duv", "0.0032", "0.0032", 0.00321f, "", ""},
    {" X", "95.05", "95.05", kNotAvailable, "", ""},
    {"X", "95.05", "95.05", 95.047f, "", ""},
    {" Y", "100.00", "100.00", kNotAvailable, "", ""},
    {"Y", "100.00", "100.00", 100.0f, "", ""},
    {" Z", "108.88", "108.88", kNotAvailable, "", ""},
    {"Z", "108.88", "108.88", 108.883f, "", ""},
    {"x", "0.3127", "0.3127", 0.31271f, "", ""},
    {"y", "0.3290", "0.3290", 0.32902f, "", ""},
    {"u'", "0.1978", "0.1978", 0.19783f, "", ""},
    {"v'", "0.4683", "0.4683", 0.46832f, "", ""},
    {"x10", "0.3138", "0.3138", 0.31382f, "", ""},
    {"y10", "0.3310", "0.3310", 0.33102f, "", ""},
    {"u'10", "0.1979", "0.1979", 0.19787f, "", ""},
    {"v'10", "0.4696", "0.4696", 0.46957f, "", ""},
    {"deltax", "0.0012", "0.0012", 0.00123f, "", ""},
    {"deltay", "-0.0023", "-0.0023", -0.00234f, "", ""},
    {"deltau'", "0.0035", "0.0035", 0.00346f, "", ""},
    {"deltav'", "-0.0046", "-0.0046", -0.00456f, "", ""},
    {"LambdaD", "589", "589", 589.3f, "nm", " nm"},
    {"lambdaD", "589", "589", 589.3f, "", ""},
    {"Purity", "12.34", "12.34", 0.1234f * 100.0f, "%", " %"},
    {"fc", "114.7", "114.7", 114.7f, "", ""},
    {"Lux-Photopic", "1230", "1230", kNotAvailable, "", ""},
    {"Lux-Scotopic", "2462", "2462", kNotAvailable, "", ""},
    {"S/P", "2.00", "2.00", 1.9987f, "", " lx"},
    {"SP-ratio", "2.00", kKeep, kNotAvailable, "", ""},
    {"CRI", "82.5", "82.5", 82.47f, "", ""},
    {"Rf", "85.1", "85.1", 85.12f, "", ""},
    {"Rg", "97.7", "97.7", 97.66f, "", ""},
    {"GAI", "54.3", "54.3", 54.32f, "", ""},
    {"CQS", "80.0", "80.0", 80.04f, "", ""},
    {"TLCI", "77.8", "77.8", 77.77f, "", ""},
    {"R1", "10.1", "10.1", 10.12f, "", ""},
    {"R8", "80.1", "80.1", 80.12f, "", ""},
    {"R9", "90.1", "90.1", 90.12f, "", ""},
    {"R15", "150.1", "150.1", 150.12f, "", ""},
    {"LambdaP", "452", "452", 452.0f, "nm", " nm"},
    {"lambdaP", "452", "452", 452.0f, "", ""},
    {"LambdaPV", "0.4321", "0.4321", 0.4321f, "", " mW/m^2"},
    {"lambdaPV", "0.4321", "0.4321", 0.4321f, "", ""},
    {"PPFD", "21.23", "21.234", 21.234f, "", " umolm-2s-1"},
    {"PFD-UV", "0.5678", "0.568", 0.5678f, "", " umolm-2s-1"},
    {"PFD-B", "5.432", "5.432", 5.4321f, "", " umolm-2s-1"},
    {"PFD-G", "76.54", "76.543", 76.543f, "", " umolm-2s-1"},
    {"PFD-R", "345.7", "345.678", 345.678f, "", " umolm-2s-1"},
    {"PFD-FR", "1235", "1234.567", 1234.567f, "", " umolm-2s-1"},
    {"PFD", "2.346", "2.346", 2.3456f, "", " umolm-2s-1"},
    {"PFD-B:G ratio", "1.235", kKeep, 1.2346f, "", ""},
    {"PFD-R:FR ratio", "3.457", kKeep, 3.4567f, "", ""},
    {"PFD-custom", "12.99", kKeep, 12.987f, "", ""},
    {"IRR", "4.568", "4.568", 4.5678f, "", " W/m^2"},
    {"BL%", "25.34", "25.34", 0.2534f, "%", ""},
    {"BL Ratio", "50.00", "50.00", 50.0f, "%", ""},
    {"Pct Flicker", "7.12", "7.12", 0.0712f * 100.0f, "%", " %"},
    {"MEL Irradiance", "0.9877", "0.9877", 0.98767f, "", ""},
    {"MEL Daylight Lux", "876.5432", "876.5432", 876.54321f, "", ""},
    {"Rhodopic Lux", "111.1111", "111.1111", 111.11111f, "", ""},
    {"Chloropic Lux", "222.2222", "222.2222", 222.22222f, "", ""},
    {"Erythropic Lux", "333.3333", "333.3333", 333.33333f, "", ""},
    {"Cyanopic Lux", "44.4444", "44.4444", 44.44444f, "", ""},
    {"Melanopic Lux", "555.5000", "555.5000", 555.5f, "", ""},
    {"Melanopic Ratio", "0.6789", "0.6789", 0.6789f, "", ""},
    {"MEL", "555.5", "555.5", 555.5f, "", " lx"},
    {"M/P", "0.6789", "0.6789", 0.6789f, "", ""},
};

// The tank item owns the record; the bin item borrows the same pointer, and the log item holds a
// compact copy taken at construction.
struct Items {
    std::unique_ptr<TSPTankItem> owned = NewTankItem();
    TSPTankItem* tank = owned.get();
    TBinTankItem bin;
    TLogTankItem log;
    // The record is filled before the copies are made, so the compact log record starts with the
    // distinct values.
    Items() {
        fillDistinct(*tank->Result);
        // A borrowed pointer: edits made through the tank item, as in
        // TimeUnitFollowsTheMicrosecondFlag, are seen by the bin item too.
        bin.Result = tank->Result;
        // A copy made once, so later edits to the tank record do not reach the log item.
        CompactLogResult(log.Result, *tank->Result);
    }
    // The body runs before any member is destroyed, so the bin item no longer points at the record
    // when it goes. The record is then released only with the tank item.
    ~Items() {
        bin.Result = nullptr;  // the tank item's record, freed with it
    }
};

// Returns kKeep when the formatter left the text alone. The separator defaults to '.', matching
// the table.
std::string valueText(const char* name, const TSPTankItem* item, char sep = '.') {
    std::string out = kKeep;
    QuantityValueText(QString::fromLatin1(name), item, out, sep);
    return out;
}

// Same as valueText, for the bin-item formatter.
std::string binText(const char* name, const TBinTankItem* item, char sep = '.') {
    std::string out = kKeep;
    BinItemQuantityText(QString::fromLatin1(name), item, out, sep);
    return out;
}

// Walks the whole table. SCOPED_TRACE tags each failure with its name, so a single failing row can
// be found among the many checks.
TEST(QuantityText, EveryNameOfEveryListReadsItsFieldFactorFormatAndUnits) {
    Items items;
    for (const NameCase& c : kNames) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        // Text for the tank item, which has the full record.
        EXPECT_EQ(valueText(c.name, items.tank), c.text);
        EXPECT_EQ(binText(c.name, &items.bin), c.binText);
        EXPECT_FLOAT_EQ(QuantityValue(c.name, items.tank), c.value);
        // The compact log record answers as the full record it came from
        // (its "BL%" is a percentage).
        const float logValue = std::string_view(c.name) == "BL%" ? c.value * 100.0f : c.value;
        // The log reader takes the compact copy made in Items, so this also checks that
        // CompactLogResult keeps every listed field.
        EXPECT_FLOAT_EQ(LogItemQuantityValue(c.name, &items.log), logValue);
        EXPECT_EQ(QuantityUnitText(name), QString::fromLatin1(c.unit));
        EXPECT_EQ(QuantityReportUnit(name, 0), QString::fromLatin1(c.report));
    }
}

// Covers all fifteen CRI indices, not just the four table rows. The expected text goes through the
// same one-decimal formatter, so R3 (30.12) must read "30.1".
TEST(QuantityText, EveryCriIndexReadsItsOwnElement) {
    Items items;
    for (int i = 1; i <= 15; ++i) {
        const std::string name = "R" + std::to_string(i);
        std::string expected;
        FormatFixed1(expected, 10.0f * static_cast<float>(i) + 0.12f, '.');
        EXPECT_EQ(valueText(name.c_str(), items.tank), expected) << name;
        EXPECT_FLOAT_EQ(QuantityValue(name, items.tank), 10.0f * static_cast<float>(i) + 0.12f);
    }
}

// The names are close to known ones: case changed ("cct", "Lux"), index out of range ("R0",
// "R16"), empty, a trailing space, an extra suffix. None may touch the text or yield a value or
// unit, even with luminance flag 1.
TEST(QuantityText, UnknownNamesLeaveTheTextAndGiveNoUnit) {
    Items items;
    for (const char* name : {"cct", "Lux", "R0", "R16", "", "CCT ", "PFD-custom2", "N/A"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(valueText(name, items.tank), kKeep);
        EXPECT_EQ(binText(name, &items.bin), kKeep);
        EXPECT_EQ(QuantityValue(name, items.tank), kNotAvailable);
        EXPECT_TRUE(QuantityUnitText(QString::fromLatin1(name)).isEmpty());
        EXPECT_TRUE(QuantityReportUnit(QString::fromLatin1(name), 1).isEmpty());
    }
}

// A character outside Latin-1 in a known name ("CCT" with a Cyrillic T, "Lv"
// with a thin space) makes it an unknown name.
TEST(QuantityText, NamesWithCharactersOutsideLatin1AreUnknown) {
    Items items;
    for (const QString& name : {QStringLiteral(u"CC\u0422"), QStringLiteral(u"Lv\u2009")}) {
        SCOPED_TRACE(name.toStdString());
        std::string out = kKeep;
        QuantityValueText(name, items.tank, out, '.');
        EXPECT_EQ(out, kKeep);
        out = kKeep;
        BinItemQuantityText(name, &items.bin, out, '.');
        EXPECT_EQ(out, kKeep);
        // An unknown name is not reported as not available; that answer is given only for names
        // the lookup recognises.
        EXPECT_FALSE(QuantityNotAvailable(name, items.tank));
        EXPECT_TRUE(QuantityUnitText(name).isEmpty());
        EXPECT_TRUE(QuantityReportUnit(name, 1).isEmpty());
    }
}

// Without an item, or with a default-constructed one, the formatter writes "0.00000", even for a
// name it does not know. The value readers give kNotAvailable.
TEST(QuantityText, MissingItemsAndRecords) {
    EXPECT_EQ(valueText("CCT", nullptr), "0.00000");
    EXPECT_EQ(valueText("no such name", nullptr), "0.00000");
    TSPTankItem bare;
    EXPECT_EQ(valueText("CCT", &bare), "0.00000");
    EXPECT_EQ(binText("CCT", nullptr), "0.00000");
    EXPECT_EQ(QuantityValue("CCT", nullptr), kNotAvailable);
    EXPECT_EQ(QuantityValue("CCT", &bare), kNotAvailable);
    EXPECT_EQ(LogItemQuantityValue("CCT", nullptr), kNotAvailable);
}

// The integration-time unit comes from TimeInMicroseconds: "us" when set, "ms" when clear. The bin
// text has no space before the unit.
TEST(QuantityText, TimeUnitFollowsTheMicrosecondFlag) {
    Items items;
    EXPECT_EQ(valueText("I-Time", items.tank), "250 us");
    EXPECT_EQ(binText("I-Time", &items.bin), "250us");
    // The bin item borrows this record, so both texts change.
    items.tank->Result->TimeInMicroseconds = 0;
    EXPECT_EQ(valueText("I-Time", items.tank), "250 ms");
    EXPECT_EQ(binText("I-Time", &items.bin), "250ms");
}

// The not-available marker gets no special text; it is printed like any other number.
TEST(QuantityText, NotAvailableIsFormattedLikeAnyNumber) {
    Items items;
    TMeasureResult& r = *items.tank->Result;
    // With the millisecond flag this reads "-999 ms".
    r.IntegrationTime = -999;
    r.TimeInMicroseconds = 0;
    r.PctFlicker = kNotAvailable;
    r.Lux = kNotAvailable;
    r.Cct = 0;
    EXPECT_EQ(valueText("I-Time", items.tank), "-999 ms");
    // The percentage factor applies to the marker too: -999 × 100 = -99900, printed with two
    // decimals, and the value reader gives the same -99900.
    EXPECT_EQ(valueText("Pct Flicker", items.tank), "-99900.00");
    EXPECT_EQ(valueText("LUX", items.tank), "-999.0000");
    EXPECT_EQ(QuantityValue("Pct Flicker", items.tank), -99900.0f);
}

// Non-finite values give the fixed texts "NAN", "INF" and "-INF". The value reader passes NaN
// through unchanged.
TEST(QuantityText, NanAndInfinityBecomeTexts) {
    Items items;
    items.tank->Result->Lux = std::numeric_limits<float>::quiet_NaN();
    items.tank->Result->Duv = std::numeric_limits<float>::infinity();
    items.tank->Result->Purity = -std::numeric_limits<float>::infinity();
    EXPECT_EQ(valueText("LUX", items.tank), "NAN");
    EXPECT_EQ(valueText("Duv", items.tank), "INF");
    EXPECT_EQ(valueText("Purity", items.tank), "-INF");
    EXPECT_TRUE(std::isnan(QuantityValue("LUX", items.tank)));
}

// The separator is whatever the caller passes; locale lookup is a separate step, done by
// DecimalSeparatorOf.
TEST(QuantityText, DecimalSeparatorIsTheCallers) {
    Items items;
    EXPECT_EQ(valueText("x", items.tank, ','), "0,3127");
    EXPECT_EQ(binText("PFD-R", &items.bin, ','), "345,678");
    // CCT is printed with no decimals, so the separator never appears.
    EXPECT_EQ(valueText("CCT", items.tank, ','), "5234");
    EXPECT_EQ(DecimalSeparatorOf(QLocale(QLocale::German)), ',');
    EXPECT_EQ(DecimalSeparatorOf(QLocale::c()), '.');
    // Digit groups: the locale's own, a blank for a wide space, else the
    // separator that is not the decimal one.
    EXPECT_EQ(GroupSeparatorOf(QLocale::c()), ',');
    EXPECT_EQ(GroupSeparatorOf(QLocale(QLocale::German)), '.');
    EXPECT_EQ(GroupSeparatorOf(QLocale(QLocale::French)), ' ');
    EXPECT_EQ(GroupSeparatorOf(QLocale(QLocale::German, QLocale::Switzerland)), ',');
}

// Only MEL's report unit depends on the luminance flag: 1 gives " nits" and 0 gives " lx". LUX and
// Lv keep their own unit whatever the flag, and lambdaD has none.
TEST(QuantityText, ReportUnitOfMelFollowsTheLuminanceFlag) {
    EXPECT_EQ(QuantityReportUnit(u"MEL", 1), QStringLiteral(" nits"));
    EXPECT_EQ(QuantityReportUnit(u"MEL", 0), QStringLiteral(" lx"));
    EXPECT_EQ(QuantityReportUnit(u"LUX", 1), QStringLiteral(" lx"));
    EXPECT_EQ(QuantityReportUnit(u"Lv", 0), QStringLiteral(" nits"));
    EXPECT_EQ(QuantityReportUnit(u"lambdaD", 1), QString());
}

// NaN matches no magnitude range and gets the pattern with one optional decimal, the same as
// values of 100 and more.
TEST(NumberFormat, GroupedPatternNanIsCoarsest) {
    std::string out;
    EXPECT_EQ(GroupedFormatPattern(out, std::numeric_limits<float>::quiet_NaN()), "#,##0.#");
}

// Fewer decimals as the absolute value grows: below 1 four, from 1 to below 10 three, from 10 to
// below 100 two, and one from 100 up. Negative values are sorted by size, so -0.5 gets four and
// -1e6 gets one.
TEST(NumberFormat, GroupedPatternByMagnitude) {
    const struct {
        float value;
        const char* pattern;
    } cases[] = {
        {0.999f, "#,##0.####"}, {-0.5f, "#,##0.####"}, {1.0f, "#,##0.###"}, {-5.0f, "#,##0.###"},
        {10.0f, "#,##0.##"},    {99.9f, "#,##0.##"},   {100.0f, "#,##0.#"}, {-1e6f, "#,##0.#"},
    };
    // A fresh buffer for each case; the pattern that comes back is what gets compared.
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(GroupedFormatPattern(out, c.value), c.pattern) << c.value;
    }
}

}  // namespace
