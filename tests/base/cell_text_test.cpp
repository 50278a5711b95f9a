#include "base/cell_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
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
        {"1,234,567", true, 1234567.0},  // digit groups only: no decimal
        {"1.269,5", true, 1269.5},
        {"1,269.5", true, 1269.5},
        {"1,2,3", false, 0},
        {"12,34,567", false, 0},
        {"1,269,5", false, 0},
        {"1.269.5,5", false, 0},
        {"22,191", false, 0},  // two ways, and no file decided
        {"0,191", true, 0.191},
        {"22,1915", true, 22.1915},
        {"2,191E+03", true, 2191.0},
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

// A cell that reads two ways ("22,191") reads by the decimal mark its file
// decided, the other separator a digit group; a cell that reads one way
// reads so whatever the mark. What a cell says of its file's mark.
TEST(CellText, DigitGroupsReadByTheFilesDecimalMark) {
    constexpr auto kNone = TDecimalMark::Unknown;
    constexpr auto kPoint = TDecimalMark::Point;
    constexpr auto kComma = TDecimalMark::Comma;
    const struct {
        const char* cell;
        TDecimalMark says;             // DecimalMarkOfCell
        double unknown, point, comma;  // the value under each mark; NAN: no number
    } cases[] = {
        {"22,191", kNone, NAN, 22191, 22.191},
        {"22.191", kNone, NAN, 22.191, 22191},
        {"-1,269", kNone, NAN, -1269, -1.269},
        {"999.999", kNone, NAN, 999.999, 999999},
        {"1,269,000", kPoint, 1269000, 1269000, 1269000},
        {"1.269.000", kComma, 1269000, 1269000, 1269000},
        {"1,269.50", kPoint, 1269.5, 1269.5, 1269.5},
        {"1.269,50", kComma, 1269.5, 1269.5, 1269.5},
        {"0,447542", kComma, 0.447542, 0.447542, 0.447542},
        {"0.447542", kPoint, 0.447542, 0.447542, 0.447542},
        {"1234,567", kComma, 1234.567, 1234.567, 1234.567},
        {"12,5", kComma, 12.5, 12.5, 12.5},
        {"2856", kNone, 2856, 2856, 2856},
        {"1,5E+03", kComma, 1500, 1500, 1500},
        {"03.05.2024", kNone, NAN, NAN, NAN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        EXPECT_EQ(DecimalMarkOfCell(c.cell), c.says);
        const std::pair<TDecimalMark, double> reads[] = {
            {kNone, c.unknown}, {kPoint, c.point}, {kComma, c.comma}};
        for (const auto& [mark, value] : reads) {
            const TDecimalMarkScope scope(mark);
            float f = -7.0f;
            double d = -7.0;
            EXPECT_EQ(ReadNumberCell(c.cell, f), !std::isnan(value));
            EXPECT_EQ(ReadNumberCell(c.cell, d), !std::isnan(value));
            if (!std::isnan(value)) {
                EXPECT_EQ(f, static_cast<float>(value));
                EXPECT_EQ(d, value);
            }
            EXPECT_EQ(CellReadsTwoWays(c.cell),
                      mark == kNone && std::isnan(value) && !std::isnan(c.point));
        }
    }
    // A text decides by its first cell that says anything.
    EXPECT_EQ(DecimalMarkOfText("CCT\t2,856\r\nx\t0,4475\r\ny\t0.4074\r\n"), kComma);
    EXPECT_EQ(DecimalMarkOfText("CCT\t2,856\r\nLv\t1,269\r\n"), kNone);
    EXPECT_EQ(DecimalMarkOfText("Time\t03.05.2024\nLv\t1,269.5\n"), kPoint);
    // The refusal of a two-way cell says so.
    EXPECT_EQ(RefuseLine("M_READ_LINE_NUMBER", 4, "22,191").Key, "M_READ_LINE_TWO_WAYS");
    EXPECT_EQ(RefuseLine("M_LOG_LINE_NOT_NUMBER", 4, "CCT", "2.856").Key, "M_LOG_LINE_TWO_WAYS");
    EXPECT_EQ(RefuseLine("M_READ_LINE_NUMBER", 4, "x").Key, "M_READ_LINE_NUMBER");
}

// A cell a spreadsheet quoted (a quote, TAB or line break in it) is one
// cell without its quotes; any other quote is text.
TEST(CellText, QuotedCells) {
    const struct {
        std::string text;
        const char* unquoted;  // nullptr: read as it is
    } cases[] = {
        {"ID\t\"Lamp \"\"7\"\", kitchen\"\r\n", "ID\tLamp \"7\", kitchen\r\n"},
        {"\"a\tb\"\tc\n", "a b\tc\n"},
        {"ID\t\"Lamp 7\r\nkitchen\"\r\nTime\tx\r\n", "ID\tLamp 7 kitchen\r\nTime\tx\r\n"},
        {"\"\"\t1", "\t1"},
        {"ID\t\"Lamp\" 7\r\n", nullptr},  // the closing quote is not the cell's end
        {"ID\t\"Lamp 7\r\n", nullptr},    // never closed
        {"ID\tLamp \"7\"\r\n", nullptr},  // not at the cell's start
        {"no quotes\r\n", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string out = "untouched";
        EXPECT_EQ(UnquoteTabCells(c.text, out), c.unquoted != nullptr);
        EXPECT_EQ(out, c.unquoted ? c.unquoted : "untouched");
        std::string store;
        EXPECT_EQ(UnquotedTabText(c.text, store), c.unquoted ? c.unquoted : c.text);
    }
}

// A text the writers write (QuotedCellText) reads back as itself, a text
// beginning with a quote too (the fuzzers' finds: a model of quotes alone, a
// bin title's cell "\"#").
TEST(CellText, WrittenTextsReadBackAsThemselves) {
    for (const std::string text :
         {"\"\"\"\"\"\"\"\"", "\"#", "\"7\" lamp", "lamp \"7\"", "a\"b", "\"", "plain", ""}) {
        SCOPED_TRACE(text);
        const std::string line = "Id\t" + QuotedCellText(text) + "\tnext\r\n";
        std::string store;
        EXPECT_EQ(UnquotedTabText(line, store), "Id\t" + text + "\tnext\r\n");
    }
}

// A time as a spreadsheet writes a date and time, in the program's form;
// a slash date in the file's day-month order (Unknown: the order its own
// parts allow); a date that reads two ways or contradicts the order, one
// without its time, a bare time, the program's own form out of range and a
// text too long for the field are refused, never cut or read another way.
TEST(CellText, TimeCells) {
    constexpr TDateOrder kUnknown = TDateOrder::Unknown;
    constexpr TDateOrder kMonthFirst = TDateOrder::MonthFirst;
    constexpr TDateOrder kDayFirst = TDateOrder::DayFirst;
    const struct {
        const char* cell;
        const char* read;  // nullptr: refused
        TDateOrder order = kUnknown;
    } cases[] = {
        {"2024/03/05_14:07:09", "2024/03/05_14:07:09"},
        {"null", "null"},
        {"20240305140709", "20240305140709"},
        {"  2024/03/05 14:07:09 ", "2024/03/05_14:07:09"},
        {"2024-03-05 14:07", "2024/03/05_14:07:00"},
        {"03/05/2024 02:07:09 PM", "2024/03/05_14:07:09", kMonthFirst},
        {"3/5/2024 12:07:09 AM", "2024/03/05_00:07:09", kMonthFirst},
        {"3/5/24 2:07 pm", "2024/03/05_14:07:00", kMonthFirst},
        {"3/5/24 2:07 pm", nullptr},
        {"5/03/2024 2:07:09 PM", "2024/03/05_14:07:09", kDayFirst},
        {"13/03/2024 2:07:09 PM", "2024/03/13_14:07:09"},
        {"13/03/2024 2:07:09 PM", nullptr, kMonthFirst},
        {"03/25/24 14:07", "2024/03/25_14:07:00"},
        {"03/25/24 14:07", nullptr, kDayFirst},
        {"25/03/2024 14:07:09", "2024/03/25_14:07:09"},
        {"05.03.2024 14:07:09", "2024/03/05_14:07:09", kMonthFirst},
        {"05.03.24 14:07", "2024/03/05_14:07:00"},
        {"05/05/2024 14:07", "2024/05/05_14:07:00"},
        {"2024/03/05 14:07:09.000", "2024/03/05_14:07:09"},
        {"45356.59", "2024/03/05_14:09:36"},
        {"45356,5", "2024/03/05_12:00:00"},
        {"45356", "45356"},
        {"14:07", nullptr},
        {"2:07:09 PM", nullptr},
        {"2024/13/45_99:99:99", nullptr},
        {"2023/02/29_10:00:00", nullptr},
        {"2024/02/29_10:00:00", "2024/02/29_10:00:00"},
        {"2024/0a/05_14:07:09", nullptr},
        {"03/05/2024 14:07", nullptr},
        {"03/05/2024", nullptr},
        {"31.02.2024 14:07", nullptr},
        {"13/25/2024 14:07", nullptr},
        {"03/05/2024 13:07 PM", nullptr, kMonthFirst},
        {"a text longer than its field", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cell) + " order " + std::to_string(static_cast<int>(c.order)));
        const TDateOrderScope order(c.order);
        std::string out;
        EXPECT_EQ(ReadTimeCell(c.cell, out), c.read != nullptr);
        EXPECT_EQ(out, c.read ? c.read : out);
    }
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
