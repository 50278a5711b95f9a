/*
 * Table-driven tests of the text-to-number helpers: exposure text with a unit, digit extraction,
 * decimal-text checks, locale-aware reading of typed numbers with their whole-number and message
 * forms, numbers before a unit, and rounding to the nearest int. The locale-dependent test sets
 * the default locale with TDefaultLocaleScope for each reading. This ties each expectation to
 * German, French or English separators.
 */
#include "app/store/number_check.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "support/default_locale_scope.h"

namespace {

TEST(NumberCheck, ParseExposureText) {
    const struct {
        const char16_t* text;
        int value;
    } cases[] = {
        {u"500 ms", 500},
        {u"1000 us", 1000},
        {u"12", 12},
        {u"7", 7},
        {u"abc", -1},
        {u"", -1},
        {u"1.5 ms", -1},
        {u"-20 ms", -20},
        {u"-1 ms", -1},
        {u"+30 ms", 30},
        {u"500ms", 50},
        {u"5 0 ms", -1},
        {u"- ms", -1},
        {u"2147483647 us", 2147483647},
        {u"2147483648 us", -1},
        {u"-2147483648 us", -2147483647 - 1},
        {u"99999999999999999999 ms", -1},
    };
    // A leading sign is allowed, while a decimal fraction or an embedded space fails. Values
    // beyond the 32-bit range give -1, but -2147483648 itself is accepted. So -1 is both the
    // failure value and the reading of "-1 ms".
    for (const auto& c : cases)
        EXPECT_EQ(ParseExposureText(QStringView(c.text)), c.value)
            << QString::fromUtf16(c.text).toStdString();
    // A null QString is treated like empty text.
    EXPECT_EQ(ParseExposureText(QString()), -1);
}

TEST(NumberCheck, ExtractDigits) {
    const struct {
        const char16_t* text;
        const char16_t* result;
    } cases[] = {
        {u"-12a3", u"-123"},
        {u"5-0", u"50"},
        {u"abc", u"-50"},
        {u"-", u"-50"},
        {u"", u"-50"},
        {u"500 ms", u"500"},
        {u"589nm", u"589"},
        {u"12345678901234567890123", u"1234567890123456789"},
        {u"-12345678901234567890123", u"-123456789012345678"},
    };
    // Digits are kept, and a minus only in first place, so 5-0 gives 50. Text with no digit gives
    // -50. Output is limited to 19 characters: 19 digits, or a minus and 18 digits.
    for (const auto& c : cases) {
        QString out = QStringLiteral("old");
        // The returned reference is the same object passed in, and its old content is replaced,
        // not appended to.
        EXPECT_EQ(&ExtractDigits(QStringView(c.text), out), &out);
        EXPECT_EQ(out, QString::fromUtf16(c.result)) << QString::fromUtf16(c.text).toStdString();
    }
}

TEST(NumberCheck, IsFloatText) {
    const struct {
        const char16_t* text;
        bool valid;
    } cases[] = {
        {u"12.5", true},   {u"12,5", true}, {u".", true},    {u"5.", true},
        {u".5", true},     {u"-.5", true},  {u"-5.", false}, {u"-", false},
        {u"1.2.3", false}, {u"1a", false},  {u"+5", false},  {u"", false},
        {u"-12", true},    {u"5-", false},  {u"1 2", false}, {u"1.2,3", false},
    };
    // Either separator is accepted once, and a lone separator counts as valid. A plus sign, a
    // trailing minus, a space, a letter or a second separator fails.
    for (const auto& c : cases)
        EXPECT_EQ(IsFloatText(QStringView(c.text)), c.valid)
            << QString::fromUtf16(c.text).toStdString();
    EXPECT_FALSE(IsFloatText(QString()));
}

// The one reading of typed numbers: the system's own decimal separator and
// digit groups first, then the other separator as a decimal point, nothing
// read by dropping characters. Each text on a German, a French and an
// English system (none: no number).
TEST(NumberCheck, TypedNumbersFollowTheSystemThenTheOtherSeparator) {
    struct Reading {
        std::optional<double> german, french, english;
    };
    const struct {
        const char16_t* text;
        Reading decimal;
    } cases[] = {
        {u"300.000", {300000, 300, 300}},
        {u"1.000,5", {1000.5, {}, {}}},
        {u"1,000.5", {{}, {}, 1000.5}},
        {u"1 000,5", {{}, 1000.5, {}}},
        {u"1\u00a0000", {{}, 1000, {}}},
        {u"1\u202f000", {{}, 1000, {}}},
        {u"12.345.678", {12345678, {}, {}}},
        {u"1.00", {1, 1, 1}},               // not a group of three: a decimal point
        {u"0.312", {0.312, 0.312, 0.312}},  // no group begins a number with 0
        {u"1.0000", {1, 1, 1}},
        {u"2500,5", {2500.5, 2500.5, 2500.5}},
        {u"2500.5", {2500.5, 2500.5, 2500.5}},
        {u" 12 ", {12, 12, 12}},
        {u"-0,25", {-0.25, -0.25, -0.25}},
        {u"+5", {5, 5, 5}},
        {u",5", {0.5, 0.5, 0.5}},
        {u"5.", {5, 5, 5}},
        {u"5e2", {{}, {}, {}}},  // no exponent
        {u"1e", {{}, {}, {}}},
        {u"1,5,0", {{}, {}, {}}},
        {u"--5", {{}, {}, {}}},
        {u"5-", {{}, {}, {}}},
        {u"12a", {{}, {}, {}}},
        {u"-", {{}, {}, {}}},
        {u",", {{}, {}, {}}},
        {u"", {{}, {}, {}}},
        {u"\uff11", {{}, {}, {}}},  // a full-width digit
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        for (const auto& [format, reading] :
             {std::pair{"de_DE", c.decimal.german}, std::pair{"fr_FR", c.decimal.french},
              std::pair{"en_US", c.decimal.english}}) {
            // Each reading runs with the default locale set to that system for the scope's life.
            // The trace names the locale and the text.
            const TDefaultLocaleScope system{QLocale(QString::fromLatin1(format))};
            SCOPED_TRACE(std::string(format) + " " + text.toStdString());
            // 300.000 shows the rule. On a German system the dot separates digit groups and a full
            // group of three follows, giving 300000; elsewhere it is the decimal point, giving
            // 300. 1.00 and 1.0000 have no group of three, so they read as 1 everywhere.
            EXPECT_EQ(DecimalNumberText(text), reading);
            // The whole-number form of the same reading.
            const TTypedWhole whole = TypedWholeNumber(text);
            // The whole-number form follows the decimal reading. No reading gives NotNumber, a
            // fractional reading gives NotWhole with its message key, and an integral reading is
            // returned as a 64-bit value.
            if (!reading) {
                EXPECT_EQ(whole.Kind, TTypedWhole::NotNumber);
            } else if (*reading != std::trunc(*reading)) {
                EXPECT_EQ(whole.Kind, TTypedWhole::NotWhole);
                EXPECT_EQ(WholeNumberFault(text), std::string_view("M_NOT_A_WHOLE_NUMBER"));
            } else {
                EXPECT_EQ(WholeNumberText(text), static_cast<std::int64_t>(*reading));
            }
        }
    }
    // Whole numbers beyond a double's exact digits are read exactly; beyond
    // 64 bits they are held at the limit.
    const TDefaultLocaleScope system{QLocale(QStringLiteral("en_US"))};
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so an exact result shows the text
    // is not read through a double.
    EXPECT_EQ(WholeNumberText(u"9007199254740993"), 9007199254740993LL);
    EXPECT_EQ(WholeNumberText(u"99999999999999999999"), INT64_MAX);
    EXPECT_EQ(WholeNumberFault(u"abc"), std::string_view("M_NOT_A_NUMBER"));
    // On an English system 1,000 is a grouped whole number, so no message is returned.
    EXPECT_EQ(WholeNumberFault(u"1,000"), nullptr);
}

TEST(NumberCheck, TypedNumberBeforeItsUnitAndTheNearestWhole) {
    // The number may touch its unit, and the unit is matched ignoring case. The unit must be one
    // of those listed and appear once, after a number.
    EXPECT_EQ(DecimalNumberBeforeUnit(u"2500,5 us", {u"ms", u"us"}), 2500.5);
    EXPECT_EQ(DecimalNumberBeforeUnit(u"250MS", {u"ms", u"us"}), 250.0);
    EXPECT_EQ(DecimalNumberBeforeUnit(u"12,5", {u"nm"}), 12.5);
    EXPECT_EQ(DecimalNumberBeforeUnit(u"12 nm", {u"nm"}), 12.0);
    EXPECT_EQ(DecimalNumberBeforeUnit(u"us", {u"us"}), std::nullopt);
    EXPECT_EQ(DecimalNumberBeforeUnit(u"5 sec", {u"ms", u"us"}), std::nullopt);
    EXPECT_EQ(DecimalNumberBeforeUnit(u"5 ms ms", {u"ms"}), std::nullopt);
    // The unit's own symbol, the micro sign or the Greek mu.
    EXPECT_EQ(DecimalNumberBeforeUnit(u"2500 µs", {u"ms", u"us"}), 2500.0);
    EXPECT_EQ(DecimalNumberBeforeUnit(u"2500μs", {u"ms", u"us"}), 2500.0);
    int unit = 5;
    // The index of the matched unit in the list is written out, here 1 for us. With no unit it is
    // set to -1, replacing the 5 put there.
    EXPECT_EQ(DecimalNumberBeforeUnit(u"250 US", {u"ms", u"us"}, &unit), 250.0);
    EXPECT_EQ(unit, 1);
    EXPECT_EQ(DecimalNumberBeforeUnit(u"250", {u"ms", u"us"}, &unit), 250.0);
    EXPECT_EQ(unit, -1);
    // Halves round away from zero, and results are held to the 32-bit int range.
    EXPECT_EQ(NearestWhole(2500.5), 2501);
    EXPECT_EQ(NearestWhole(2500.49), 2500);
    EXPECT_EQ(NearestWhole(-2.5), -3);
    EXPECT_EQ(NearestWhole(1e300), 2147483647);
    EXPECT_EQ(NearestWhole(-1e300), -2147483647 - 1);
}

}  // namespace
