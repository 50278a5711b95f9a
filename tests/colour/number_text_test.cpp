/*
 * Tests the number text helpers: IsFloatTextA's check of signed decimal text, the fixed,
 * automatic, coarse and general formatters with either decimal separator, their text for NaN and
 * infinities, pattern formatting with digit groups, and integer formatting. The formatter cases
 * share one table written with '.', and each comma expectation is derived from that same row by
 * swapping the separator. Every formatter and FormatPattern is also checked to return the very
 * string it was handed.
 */
#include "colour/number_text.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

// By these cases, valid text is an optional leading minus, then digits with at most one '.' or ','
// that has digits on both sides; a lone "-" passes, while exponents, spaces, a second sign and
// leading or trailing separators fail.
TEST(NumberText, IsFloatTextA) {
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"-5", true},    {"-", true},   {"1.5", true},  {"1,5", true},    {"5-", false},
        {"-abc", false}, {".5", false}, {"5.", false},  {"1.2,3", false}, {"", false},
        {"-.5", true},   {"123", true}, {"1e5", false}, {"--5", false},   {" 5", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsFloatTextA(c.text), c.valid) << c.text;
    // A null pointer counts as invalid text.
    EXPECT_FALSE(IsFloatTextA(nullptr));
}

// ---------------------------------------------------------------------------
// Formatters.

using Formatter = std::string& (*)(std::string&, float, char);

// One row per formatter and value; the expected text uses '.' only, and the test builds the comma
// form from it.
struct FormatCase {
    Formatter format;
    const char* formatter;
    float value;
    const char* text;  // with '.'
};

// Rounding is half away from zero, and a negative that rounds to zero drops its sign (-0.4 gives
// "0" with Fixed0). Auto takes its decimal count from the unrounded value, so 999.96 keeps one
// decimal and becomes "1000.0"; the negative cases show four decimals. General writes the float's
// double digits (0.1f gives 0.100000001490116) and switches to exponent form below 1e-4 and at
// 1e16.
const FormatCase kFormats[] = {
    {FormatFixed0, "Fixed0", 5234.0f, "5234"},
    {FormatFixed0, "Fixed0", 2.5f, "3"},
    {FormatFixed0, "Fixed0", -2.5f, "-3"},
    {FormatFixed0, "Fixed0", 0.4f, "0"},
    {FormatFixed0, "Fixed0", -0.4f, "0"},
    {FormatFixed1, "Fixed1", 82.47f, "82.5"},
    {FormatFixed1, "Fixed1", 0.0f, "0.0"},
    {FormatFixed1, "Fixed1", -0.04f, "0.0"},
    {FormatFixed2, "Fixed2", 12.34f, "12.34"},
    {FormatFixed2, "Fixed2", 0.125f, "0.13"},
    {FormatFixed2, "Fixed2", 99.999f, "100.00"},
    {FormatFixed2, "Fixed2", -99900.0f, "-99900.00"},
    {FormatFixed3, "Fixed3", 1234.567f, "1234.567"},
    {FormatFixed3, "Fixed3", 0.0005f, "0.001"},
    {FormatFixed4, "Fixed4", 0.31271f, "0.3127"},
    {FormatFixed4, "Fixed4", -999.0f, "-999.0000"},
    {FormatFixed4, "Fixed4", 0.00004f, "0.0000"},
    {FormatFixed2, "Fixed2", 53.125f, "53.13"},
    {FormatFixed2, "Fixed2", -53.125f, "-53.13"},
    {FormatFixed5, "Fixed5", 0.0094f, "0.00940"},
    {FormatFixed5, "Fixed5", 0.123456f, "0.12346"},
    {FormatFixed5, "Fixed5", 0.000004f, "0.00000"},
    {FormatFixed6, "Fixed6", 0.2534f, "0.253400"},
    {FormatFixed6, "Fixed6", 1e-7f, "0.000000"},
    {FormatFixed6, "Fixed6", 3.0e10f, "30000001024.000000"},
    {FormatFloatAuto, "Auto", 0.5f, "0.5000"},
    {FormatFloatAuto, "Auto", 1.0f, "1.000"},
    {FormatFloatAuto, "Auto", 5.0f, "5.000"},
    {FormatFloatAuto, "Auto", 50.0f, "50.00"},
    {FormatFloatAuto, "Auto", 500.0f, "500.0"},
    {FormatFloatAuto, "Auto", 999.96f, "1000.0"},
    {FormatFloatAuto, "Auto", 1000.0f, "1000"},
    {FormatFloatAuto, "Auto", -3.0f, "-3.0000"},
    {FormatFloatAuto, "Auto", -999.0f, "-999.0000"},
    {FormatFloatCoarse, "Coarse", 101.2f, "101"},
    {FormatFloatCoarse, "Coarse", 100.7f, "100.7"},
    {FormatFloatCoarse, "Coarse", 10.0f, "10.0"},
    {FormatFloatCoarse, "Coarse", 9.99f, "9.99"},
    {FormatFloatCoarse, "Coarse", 0.5f, "0.5000"},
    {FormatFloatCoarse, "Coarse", -0.5f, "-0.5000"},
    {FormatFloatCoarse, "Coarse", -50.0f, "-50.0"},
    {FormatFloatCoarse, "Coarse", 1.0f, "1.00"},
    {FormatFloatCoarse, "Coarse", 3.0e9f, "3000000000"},
    {FormatGeneral, "General", 0.1f, "0.100000001490116"},
    {FormatGeneral, "General", 1.5e-5f, "1.49999996210681E-05"},
    {FormatGeneral, "General", 0.0001f, "9.99999974737875E-05"},
    {FormatGeneral, "General", 0.00025f, "0.000250000011874363"},
    {FormatGeneral, "General", 555.0f, "555"},
    {FormatGeneral, "General", -999.0f, "-999"},
    {FormatGeneral, "General", 0.0f, "0"},
    {FormatGeneral, "General", 123456.5f, "123456.5"},
    {FormatGeneral, "General", 1.0e15f, "999999986991104"},
    {FormatGeneral, "General", 1.0e16f, "1.00000002725642E+16"},
};

TEST(NumberFormat, FormattersWithPointAndComma) {
    for (const FormatCase& c : kFormats) {
        // Many rows share a formatter, so failures are labelled with both its name and the
        // expected text.
        SCOPED_TRACE(std::string(c.formatter) + " " + c.text);
        // Starting from "old" shows that the output is replaced, not appended to.
        std::string out = "old";
        // The returned reference must be the argument itself, so the result can be compared or
        // chained directly.
        EXPECT_EQ(&c.format(out, c.value, '.'), &out);
        EXPECT_EQ(out, c.text);
        // No case has digit grouping, so every '.' in the expected text is the decimal point and
        // can be swapped for ','.
        std::string comma = c.text;
        for (char& ch : comma)
            if (ch == '.') ch = ',';
        // The same string is reused, so this also shows a second call overwrites the first call's
        // text.
        EXPECT_EQ(c.format(out, c.value, ','), comma);
    }
}

TEST(NumberFormat, NonFiniteValues) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::string out;
    for (Formatter f :
         {FormatFixed0, FormatFixed4, FormatFloatAuto, FormatFloatCoarse, FormatGeneral}) {
        // Non-finite values give upper-case words whatever the separator, and infinity keeps its
        // sign.
        EXPECT_EQ(f(out, nan, '.'), "NAN");
        EXPECT_EQ(f(out, inf, '.'), "INF");
        EXPECT_EQ(f(out, -inf, ','), "-INF");
    }
}

// Display patterns: digit groups, decimals always shown ('0') and shown
// unless trailing zeros ('#'), half away from zero.
TEST(NumberFormat, Patterns) {
    // Each case supplies its own decimal and group characters; a group of 0 writes no grouping at
    // all, as in "1234.6".
    const struct {
        float value;
        const char* pattern;
        char decimal, group;
        const char* text;
    } cases[] = {
        {1234.5678f, "#,##0.#", '.', ',', "1,234.6"},
        {1234.5678f, "#,##0.#", ',', '.', "1.234,6"},
        {1234.5678f, "#,##0.#", ',', ' ', "1 234,6"},
        {1234.5678f, "#,##0.#", '.', 0, "1234.6"},
        {-1234567.0f, "#,##0.#", '.', ',', "-1,234,567"},
        {999.96f, "#,##0.#", '.', ',', "1,000"},
        {100.0f, "#,##0.#", '.', ',', "100"},
        {123.0f, "#,##0.#", '.', ',', "123"},
        {0.12345f, "#,##0.####", '.', ',', "0.1235"},
        {0.5f, "#,##0.####", '.', ',', "0.5"},
        {-0.00001f, "#,##0.####", '.', ',', "0"},
        {5.0f, "#,##0.###", '.', ',', "5"},
        {-5.25f, "#,##0.###", '.', ',', "-5.25"},
        {99.999f, "#,##0.##", '.', ',', "100"},
        {12.3f, "0.00", '.', ',', "12.30"},
        {12.0f, "0.0#", '.', ',', "12.0"},
        {1.0e9f, "#,##0", '.', ',', "1,000,000,000"},
        {std::numeric_limits<float>::quiet_NaN(), "#,##0.#", '.', ',', "NAN"},
        {-std::numeric_limits<float>::infinity(), "#,##0.#", '.', ',', "-INF"},
    };
    // out is shared by all cases, so each call must replace the previous case's text.
    std::string out = "old";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " " + c.text);
        EXPECT_EQ(&FormatPattern(out, c.value, c.pattern, c.decimal, c.group), &out);
        EXPECT_EQ(out, c.text);
    }
}

TEST(NumberFormat, Integers) {
    std::string out;
    EXPECT_EQ(FormatInteger(out, 0), "0");
    EXPECT_EQ(FormatInteger(out, -999), "-999");
    // The largest 32-bit unsigned value must come back in full rather than wrapped to a negative.
    EXPECT_EQ(FormatInteger(out, 4294967295LL), "4294967295");
}

}  // namespace
