#include "base/cell_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// A cell as a spreadsheet writes it reads as its number, whichever reader
// holds it; everything else is no number, and a value beyond the float range
// is none in double either.
TEST(CellText, NumberCells) {
    const std::string tiny = "0." + std::string(45, '0') + "1";   // 1e-46, no exponent
    const std::string huge = "1" + std::string(50, '0') + "e-5";  // 1e45
    const std::string longOne = "1." + std::string(70, '0');      // 72 characters
    const std::string longest = "0." + std::string(253, '0');     // 255 characters
    const std::string tooLong = "0." + std::string(254, '0');     // 256 characters
    const std::string beyondMax = std::string(39, '9');           // above the largest float
    const std::string largest = "340282346638528860000000000000000000000";
    const struct {
        std::string cell;
        bool number;
        double value;  // the double reading; the float one is its float
    } cases[] = {
        {"4.16E+01", true, 41.6},
        {"4,16E+01", true, 41.6},
        {"  39.949642  ", true, 39.949642},
        {"\t1.5\t", true, 1.5},
        {"-8.00E-06", true, -8e-6},
        {"1,5e-3", true, 0.0015},
        {"+2", true, 2.0},
        {".5", true, 0.5},
        {"0.1", true, 0.1},
        {"1e-40", true, 1e-40},  // a float below the normal range keeps its value
        {"1e-60", true, 0.0},
        {tiny, true, 0.0},
        {longOne, true, 1.0},
        {longest, true, 0.0},
        {largest, true, 3.4028234663852886e38},
        {"1e60", false, 0},
        {"5e38", false, 0},
        {huge, false, 0},
        {beyondMax, false, 0},
        {tooLong, false, 0},
        {"", false, 0},
        {"   ", false, 0},
        {"KX-2773", false, 0},
        {"1.2.3", false, 0},
        {"1,234,567", false, 0},
        {"1 234", false, 0},
        {"1'234", false, 0},
        {"12 5", false, 0},
        {"nan", false, 0},
        {"NaN", false, 0},
        {"inf", false, 0},
        {"-inf", false, 0},
        {"infinity", false, 0},
        {"0x10", false, 0},
        {"0X1p3", false, 0},
        {"1e5f", false, 0},
        {"+-1", false, 0},
        {"++1", false, 0},
        {"-+1", false, 0},
        {"--1", false, 0},
        {"1e", false, 0},
        {"e5", false, 0},
        {"-", false, 0},
        {"+", false, 0},
        {",", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        float f = -7.0f;
        double d = -7.0;
        ASSERT_EQ(ReadNumberCell(c.cell, f), c.number);
        ASSERT_EQ(ReadNumberCell(c.cell, d), c.number);
        if (!c.number) {
            EXPECT_EQ(f, -7.0f);  // untouched
            EXPECT_EQ(d, -7.0);
            continue;
        }
        EXPECT_EQ(f, static_cast<float>(c.value));
        EXPECT_EQ(d, c.value);
    }
    // A value below the range keeps its sign.
    float f = 1.0f;
    double d = 1.0;
    ASSERT_TRUE(ReadNumberCell("-1e-60", f));
    ASSERT_TRUE(ReadNumberCell("-1e-60", d));
    EXPECT_TRUE(f == 0.0f && std::signbit(f));
    EXPECT_TRUE(d == 0.0 && std::signbit(d));
}

// The lines of a text, whichever line end a spreadsheet saved: a lone CR
// ends lines only in a text without LF.
TEST(CellText, TextLines) {
    const struct {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\rb\rc\r", {"a", "b", "c"}},
        {"a\rb\nc\r\nd\r", {"a\rb", "c", "d\r"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"\r\r\n", {"\r"}},
        {"a\n\rb", {"a", "\rb"}},
        {"x", {"x"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const bool loneCr = LoneCrEndsLines(c.text);
        std::vector<std::string> lines;
        for (std::size_t pos = 0; pos < c.text.size();)
            lines.emplace_back(NextTextLine(c.text, pos, loneCr));
        EXPECT_EQ(lines, c.lines);
    }
}

}  // namespace
