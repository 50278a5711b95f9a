#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "files/reader_steps.h"
#include "files/text_codec.h"

namespace {

// A written cell as the readers read it back: the file's decimal mark is
// the separator it was written with.
float readBack(const std::string& text) {
    const TDecimalMarkScope mark(text.find(',') != std::string::npos ? TDecimalMark::Comma
                                                                     : TDecimalMark::Point);
    float v = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(ReadNumberCell(text, v)) << text;
    return v;
}

// A cell read as a row's next number (its common case in one go).
bool oneGo(std::string_view text, float& value) {
    TLineCells cells(text);
    return cells.NextNumber(std::string_view::npos, value);
}

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

TEST(TextCodec, Utf8WithWindows1252ForOtherBytes) {
    struct Case {
        std::string bytes;
        const char* text;  // UTF-8
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},
        {"caf\xE9 \x80 \x9F", "caf\xC3\xA9 \xE2\x82\xAC \xC5\xB8"},
        {"\xC3", "\xC3\x83"},                              // a sequence cut short
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                  // an overlong form
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},  // a surrogate
        {"\xF0\x9F\x92\xA1!", "\xF0\x9F\x92\xA1!"},
        {"\x81\x8D", "\xC2\x81\xC2\x8D"},  // undefined in the code page
        {"\xA2X", "\xC2\xA2X"},            // not an ID text
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeText8(c.bytes), q(c.text)) << c.bytes;
    }
    // U+FEFF at the start is a character of the text, not a byte-order mark.
    EXPECT_EQ(DecodeText8("\xEF\xBB\xBFmemo"), QString(QChar(0xFEFF)) + QStringLiteral("memo"));
    EXPECT_EQ(DecodeIdText("\xEF\xBB\xBF"
                           "7"),
              QString(QChar(0xFEFF)) + QStringLiteral("7"));
    EXPECT_EQ(DecodeIdText("25\xA2X C"), q("25\xC2\xB0 C"));
    EXPECT_EQ(DecodeIdText("\xA2"), q("\xC2\xA2"));
    EXPECT_EQ(DecodeIdText("\xA2X\xA2X\x96"), q("\xC2\xB0\xC2\xB0\xE2\x80\x93"));
    // The A2 of a UTF-8 character (U+20A2) followed by "X" is no degree sign.
    EXPECT_EQ(DecodeIdText("\xE2\x82\xA2X"), q("\xE2\x82\xA2X"));
}

TEST(TextCodec, EncodingCutsWholeCharacters) {
    EXPECT_EQ(EncodeText8(q("caf\xC3\xA9")), "caf\xC3\xA9");
    EXPECT_EQ(EncodeText8Cut(q("caf\xC3\xA9"), 4), "caf");
    EXPECT_EQ(EncodeText8Cut(q("caf\xC3\xA9"), 5), "caf\xC3\xA9");
    EXPECT_EQ(EncodeText8Cut(q("a\xF0\x9F\x92\xA1"), 4), "a");
    EXPECT_EQ(EncodeText8Cut(q("abc"), 0), "");
    // As a cell: TAB and line ends become blanks after the cut.
    EXPECT_EQ(EncodeCellText8(q("a\tb\r\nc\xC3\xA9"), 6), "a b  c");
    EXPECT_EQ(EncodeCellText8(q("a\tb\r\nc\xC3\xA9"), 8), "a b  c\xC3\xA9");
    // A field's 255 characters of three bytes each are the most a field writes.
    EXPECT_EQ(EncodeText8(QString(255, QChar(0x20AC))).size(),
              static_cast<std::size_t>(kMaxFieldText8));
}

// A refusal's text, whichever reader recorded it: each placeholder of the
// message replaced once, in the order the language puts them, the named
// texts shown as the file holds them (a "%3" of the file stays).
TEST(TextCodec, RefusalTexts) {
    const struct {
        const char* message;
        TLineRefusal refusal;
        const char* text;
    } cases[] = {
        {"Line %1: %2 is not %3.",
         {"K", 12, "380nm", "a number"},
         "Line 12: 380nm is not a number."},
        {"%3 / %2 (%1)", {"K", 3, "a", "b"}, "b / a (3)"},
        {"Line %1: %2", {"K", 4, "x%3y", "z"}, "Line 4: x%3y"},
        {"%2%2 %9 100%", {"K", 0, "\tcaf\xC3\xA9", ""}, " caf\xC3\xA9 caf\xC3\xA9 %9 100%"},
        {"The file is no table.", {"K", 0, "", ""}, "The file is no table."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(LineRefusalText(q(c.message), c.refusal), q(c.text));
    }
    // A reader's recorded refusal gives the same text; none gives a null text.
    const auto message = [](const char* key) {
        return std::string(key) == "M_READ_LINE_NUMBER" ? q("Line %1: %2 (%3)") : QString();
    };
    ClearFileRefusal();
    EXPECT_TRUE(ReadRefusalText(message).isNull());
    EXPECT_FALSE(RefuseRead("M_READ_LINE_NUMBER", 7, "1,2,3", "%2"));
    EXPECT_EQ(LastReadRefusal().Key, "M_READ_LINE_NUMBER");
    EXPECT_EQ(ReadRefusalText(message), q("Line 7: 1,2,3 (%2)"));
    EXPECT_EQ(ReadRefusalText(message),
              LineRefusalText(message("M_READ_LINE_NUMBER"), LastReadRefusal()));
    ClearFileRefusal();
    EXPECT_TRUE(ReadRefusalText(message).isNull());
}

// The lines the table readers take from a text with its line ends made CR LF
// (NormalizeAnyLineEnds) are the lines the log and bin readers take from it
// as saved: one rule for which CR ends a line.
TEST(ReaderSteps, NormalizedLinesAreTheSavedTextsLines) {
    for (const std::string text : {"a\rb\rc\r", "a\rb\nc\r\nd\r", "a\nb\n", "a\r\n\r\nb", "x",
                                   "a\r", "\r\r\n", "a\n\rb", "a\r\rb", "\r"}) {
        SCOPED_TRACE(text);
        std::vector<std::string_view> saved;
        const bool loneCr = LoneCrEndsLines(text);
        for (std::size_t pos = 0; pos < text.size();)
            saved.push_back(NextTextLine(text, pos, loneCr));
        const std::string normal = NormalizeAnyLineEnds(text);
        std::vector<std::string_view> normalized;
        for (std::size_t pos = 0; pos < normal.size();) {
            const std::size_t end = normal.find("\r\n", pos);
            const std::size_t cut = end == std::string::npos ? normal.size() : end;
            normalized.push_back(std::string_view(normal).substr(pos, cut - pos));
            pos = end == std::string::npos ? normal.size() : end + 2;
        }
        EXPECT_EQ(saved, normalized);
    }
}

// Numbers the writers write are numbers the readers take back as the same
// float: six decimals until the text would pass 40 characters (from about
// 1e33), then fewer, down to none for the largest floats.
TEST(ReaderSteps, WrittenNumbersReadBack) {
    const struct {
        float value;
        std::size_t decimals;
    } cases[] = {
        {123.456f, 6},
        {-999.0f, 6},
        {1.0e23f, 6},
        {1.0e24f, 6},
        {-1.0e24f, 6},
        {3.0e26f, 6},
        {1.0e30f, 6},
        {1.0e32f, 6},
        {-1.0e32f, 5},
        {1.0e33f, 6},
        {-1.0e33f, 5},
        {3.0e36f, 2},
        {1.0e38f, 1},
        {std::numeric_limits<float>::max(), 0},
        {-std::numeric_limits<float>::max(), 0},
    };
    std::string num;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        for (const char sep : {'.', ','}) {
            FileFixed6(num, c.value, sep);
            EXPECT_LE(num.size(), kMaxNumberText);
            const std::size_t at = num.find(sep);
            EXPECT_EQ(at == std::string::npos ? 0 : num.size() - at - 1, c.decimals) << num;
            EXPECT_EQ(readBack(num), c.value) << num;
        }
    }
}

// A value the measurement readers take back keeps six significant digits:
// six decimals from 0.1 on, more below (a dim light), never more than 40
// characters; read back and written again, it gives the same text.
TEST(ReaderSteps, SixDigitNumbersKeepADimLightsDigitsAndReadBackAsThemselves) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0.0f, "0.000000"},
        {-0.0f, "0.000000"},
        {12.5f, "12.500000"},
        {0.1f, "0.100000"},
        {0.0311721f, "0.0311721"},
        {-0.05f, "-0.0500000"},
        {3.2e-6f, "0.00000320000"},
        {1.0e-30f, "0.00000000000000000000000000000100000"},
        {-999.0f, "-999.000000"},
        {2.5e-20f, "0.0000000000000000000250000"},
        // Just below a power of ten, rounding up to it: written as the power is.
        {0.099999994f, "0.100000"},
        {-0.099999994f, "-0.100000"},
        {0.00099999993f, "0.00100000"},
        {0.0099999998f, "0.0100000"},
        {0.09999949f, "0.0999995"},
    };
    std::string num;
    std::string again;
    for (const auto& c : cases) {
        EXPECT_EQ(FileFixedDigits6(num, c.value, '.'), c.text) << c.value;
        EXPECT_EQ(FileFixedDigits6(again, readBack(num), '.'), num) << c.value;
        std::string comma = c.text;
        std::replace(comma.begin(), comma.end(), '.', ',');
        EXPECT_EQ(FileFixedDigits6(num, c.value, ','), comma);
    }
    std::mt19937 random(17);
    for (int i = 0; i < 100000; ++i) {
        const std::uint32_t bits = random();
        const float mantissa = static_cast<float>(0x800000u | (bits >> 9)) / 16777216.0f;
        const float v =
            std::ldexp(mantissa, static_cast<int>(random() % 100) - 80) * (bits % 2 ? -1.0f : 1.0f);
        FileFixedDigits6(num, v, '.');
        ASSERT_LE(num.size(), kMaxNumberText) << v;
        const float back = readBack(num);
        if (std::fabs(v) >= 1.0e-27f) {
            ASSERT_NEAR(back, v, 5e-6 * std::fabs(v)) << num;
        }
        ASSERT_EQ(FileFixedDigits6(again, back, '.'), num) << v;
    }
}

// A spectrum cell keeps the digits its float needs: six decimals where they
// read back as the float, else the fewest that do (a dim light's spectrum
// lies below 0.001), never more than 40 characters.
TEST(ReaderSteps, ExactNumbersReadBackAsTheirFloat) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0.0f, "0.000000"},          {-0.0f, "0.000000"},           {12.5f, "12.500000"},
        {0.1f, "0.100000"},          {1.0e-7f, "0.0000001"},        {0.0000123f, "0.0000123"},
        {-0.0312345f, "-0.0312345"}, {1.0e9f, "1000000000.000000"}, {-999.0f, "-999.000000"},
    };
    std::string num;
    for (const auto& c : cases) {
        EXPECT_EQ(FileFixedExact(num, c.value, '.'), c.text);
        std::string comma = c.text;
        std::replace(comma.begin(), comma.end(), '.', ',');
        EXPECT_EQ(FileFixedExact(num, c.value, ','), comma);
    }
    std::mt19937 random(11);
    std::string six;
    int longer = 0;
    for (int i = 0; i < 100000; ++i) {
        // Values from about 1e-27 to the largest floats, evenly over their
        // exponents.
        const std::uint32_t bits = random();
        const float mantissa = static_cast<float>(0x800000u | (bits >> 9)) / 16777216.0f;
        const float v =
            std::ldexp(mantissa, static_cast<int>(random() % 218) - 90) * (bits % 2 ? -1.0f : 1.0f);
        FileFixedExact(num, v, i % 4 == 0 ? ',' : '.');
        ASSERT_LE(num.size(), kMaxNumberText) << v;
        ASSERT_EQ(readBack(num), v) << num;
        FileFixed6(six, v, i % 4 == 0 ? ',' : '.');
        if (readBack(six) != v) {
            ++longer;
            continue;
        }
        ASSERT_EQ(num, six);
    }
    EXPECT_GT(longer, 10000);
}

// A cell read in one go (TLineCells::NextNumber's common case) gives what
// ReadNumberCell gives, to the bit, refusals included.
TEST(ReaderSteps, NumberCellReadInOneGoIsReadNumberCell) {
    using namespace std::string_view_literals;
    const std::string longest(kMaxNumberText, '7'), tooLong(kMaxNumberText + 1, '7');
    const std::string_view texts[] = {
        "0"sv, "12"sv, "-3"sv, "0.001"sv, "0,001"sv, "-.5"sv, "-,5"sv, "123456789.123456789"sv,
        "1e5"sv, "+1"sv, "."sv, ","sv, "1."sv, ".1"sv, "1.2.3"sv, "1,2.3"sv, "--1"sv, "1-"sv, "-"sv,
        ""sv, " 1"sv, "1 "sv, "nan"sv, "inf"sv, "12\0ab"sv, "\0"sv, "1\0"sv,
        "99999999999999999999999999999999999999999"sv,
        "0.00000000000000000000000000000000000000000001"sv,
        // Their nearest double is the midpoint of two
        // floats; the first rounds to the wrong one
        // through double.
        "8.59862756729126"sv, "20.8727388381958"sv, "16777217"sv, "-0.000000"sv,
        "0.000000000000001"sv, "999999999999999"sv, "9999999999999999"sv,
        "340282356779733661637539395458142568447"sv, longest, tooLong};
    for (std::string_view text : texts) {
        float value = -1.0f;
        float expected = -1.0f;
        const bool read = oneGo(text, value);
        ASSERT_EQ(read, ReadNumberCell(text, expected)) << std::string(text);
        if (!read) continue;
        EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << std::string(text);
    }
}

// The cells the writers write and plain decimals of every length, read in
// one go, give what ReadNumberCell gives, to the bit.
TEST(ReaderSteps, ManyNumberCellsReadInOneGoAreReadNumberCell) {
    std::mt19937 random(7);
    std::string text;
    int compared = 0;
    for (int i = 0; i < 200000; ++i) {
        if (i % 2 == 0) {
            std::uint32_t bits = random();
            float v = 0.0f;
            std::memcpy(&v, &bits, sizeof v);
            if (!std::isfinite(v)) continue;
            if (i % 4 == 0)
                v = std::ldexp(static_cast<float>(bits >> 8), -static_cast<int>(bits % 40));
            FileFixed6(text, v, i % 8 == 0 ? ',' : '.');
        } else {
            text.clear();
            if (random() % 2) text += '-';
            const int whole = 1 + static_cast<int>(random() % 16);
            const int decimals = static_cast<int>(random() % 17);
            for (int d = 0; d < whole; ++d) text += static_cast<char>('0' + random() % 10);
            if (decimals > 0) text += '.';
            for (int d = 0; d < decimals; ++d) text += static_cast<char>('0' + random() % 10);
        }
        float value = -1.0f;
        float expected = -1.0f;
        const bool read = oneGo(text, value);
        ASSERT_EQ(read, ReadNumberCell(text, expected)) << text;
        if (!read) continue;
        ASSERT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << text;
        ++compared;
    }
    EXPECT_GT(compared, 150000);
}

// A cell the log reader reads at once (ReadPlainNumberCell) gives what
// ReadNumberCell gives, to the bit: the writers' cells and plain decimals of
// up to fifteen digits (but those that may be digit groups, or whose double
// lies between two floats); any other it leaves.
TEST(ReaderSteps, PlainNumberCellsAreReadNumberCell) {
    // A file whose cells decided the point.
    const TDecimalMarkScope mark(TDecimalMark::Point, 2);
    std::mt19937 random(11);
    std::string text;
    int plain = 0;
    for (int i = 0; i < 100000; ++i) {
        const bool decimal = i % 2 == 1;
        if (!decimal) {
            FileFixed6(
                text,
                std::ldexp(static_cast<float>(random() >> 8), -static_cast<int>(random() % 30)),
                '.');
        } else {
            text.clear();
            if (random() % 2) text += '-';
            const int whole = 1 + static_cast<int>(random() % 7);
            const int decimals = static_cast<int>(random() % 9);
            for (int d = 0; d < whole; ++d) text += static_cast<char>('0' + random() % 10);
            if (decimals > 0) text += '.';
            for (int d = 0; d < decimals; ++d) text += static_cast<char>('0' + random() % 10);
        }
        float value = -1.0f;
        float expected = -1.0f;
        ASSERT_TRUE(ReadNumberCell(text, expected)) << text;
        const bool read = ReadPlainNumberCell(text, value);
        // "22,191" may be digit groups: never plain.
        const bool groups =
            text.find('.') != std::string::npos && text.size() - text.find('.') == 4 &&
            text.find('.') - (text[0] == '-' ? 1 : 0) <= 3 && text[text[0] == '-' ? 1 : 0] != '0';
        if (groups) {
            EXPECT_FALSE(read) << text;
        }
        if (!read) continue;
        ASSERT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << text;
        ++plain;
    }
    EXPECT_GT(plain, 90000);
    for (const char* other : {" 1", "1 ", "1e5", "1,000.5", "+1", "1.", ".5", "", "-", "1,5"}) {
        float value = -1.0f;
        EXPECT_FALSE(ReadPlainNumberCell(other, value)) << other;
    }
}

// A line's cells read as numbers one by one give what Next, the length
// limit and ReadNumberCell give, and leave the cells after them as they were.
TEST(ReaderSteps, NextNumberIsNextThenReadNumberCell) {
    const std::string cells[] = {"12.5",
                                 "-0.000000",
                                 "1e5",
                                 " 1",
                                 "",
                                 "-",
                                 "1.",
                                 "7,25",
                                 "1.2.3",
                                 "123456789.123456",
                                 "8.59862756729126",
                                 "0012.50",
                                 "1234567.1234567",
                                 "3.402823e38",
                                 "99999999999999999999999"};
    for (const std::size_t maxCell : {std::size_t{4}, std::size_t{16}, kMaxNumberText}) {
        for (std::size_t first = 0; first < std::size(cells); ++first) {
            std::string line;
            for (std::size_t k = 0; k < std::size(cells); ++k)
                line +=
                    cells[(first + k) % std::size(cells)] + (k + 1 < std::size(cells) ? "\t" : "");
            TLineCells read(line), expected(line);
            for (;;) {
                float value = -1.0f, wanted = -2.0f;
                std::string_view cell;
                const bool more = expected.Next(cell);
                const bool number =
                    more && TrimCell(cell).size() <= maxCell && ReadNumberCell(cell, wanted);
                ASSERT_EQ(read.NextNumber(maxCell, value), number) << line << " at " << cell;
                if (number) {
                    EXPECT_EQ(std::memcmp(&value, &wanted, sizeof value), 0) << cell;
                }
                if (!more) break;
            }
        }
    }
}

TEST(ReaderSteps, LineEnds) {
    EXPECT_EQ(NormalizeLineEnds("a\nb\r\nc\n"), "a\r\nb\r\nc\r\n");
    EXPECT_EQ(NormalizeLineEnds("\nx"), "\nx");  // an LF at the very first byte stays
    EXPECT_EQ(NormalizeLineEnds(""), "");
    EXPECT_EQ(NormalizeLineEnds("\r\r\n\n"), "\r\r\n\r\n");
}

TEST(ReaderSteps, SpectrumRows) {
    struct Case {
        const char* line;
        TSpectrumRow kind;
        float wl;
        float value;
    };
    const Case cases[] = {
        {"380nm(mW/m^2)\t0.512", TSpectrumRow::Row, 380, 0.512f},
        {"380\t0,512", TSpectrumRow::Row, 380, 0.512f},
        {"380.5 0.25", TSpectrumRow::Row, 380.5f, 0.25f},
        {"380,0.25", TSpectrumRow::Row, 380, 0.25f},
        {"380P\t0.25", TSpectrumRow::Row, 380, 0.25f},
        {"380\t -0.25 ", TSpectrumRow::Row, 380, -0.25f},
        {"380,0,25", TSpectrumRow::None, 0, 0},  // two commas
        // One value per row: a further cell is neither taken nor passed over.
        {"380\t0.25\t1", TSpectrumRow::Malformed, 0, 0},
        {"380nm(mW/m^2)\t0.25\tlamp 7", TSpectrumRow::Malformed, 0, 0},
        // Empty cells after the value, as a sheet wider than two columns
        // saves its rows.
        {"380nm(mW/m^2)\t0.25\t", TSpectrumRow::Row, 380, 0.25f},
        {"380nm(mW/m^2)\t0,25\t\t \t", TSpectrumRow::Row, 380, 0.25f},
        {"380 0.25 ", TSpectrumRow::Row, 380, 0.25f},
        {"380 nm(mW/m^2)\t0.25", TSpectrumRow::Row, 380, 0.25f},
        {"380nm(umol/(m^2*s))\t0.25", TSpectrumRow::Row, 380, 0.25f},
        // A wavelength cell that holds more than a wavelength and its unit
        // is no row: a semicolon export's cells are never read as others.
        {"380nm(mW/m^2);1,687639", TSpectrumRow::None, 0, 0},
        {"380;1,687639", TSpectrumRow::None, 0, 0},
        {"380nm(mW/m^2)1,5", TSpectrumRow::None, 0, 0},
        {"380nm(mW/m^2)x\t1,5", TSpectrumRow::None, 0, 0},
        {"380nm(mW/m^2\t1,5", TSpectrumRow::None, 0, 0},
        {"2024-05-01 12:00", TSpectrumRow::None, 0, 0},
        // A value cell that is not one number.
        {"380\t1,687639;2", TSpectrumRow::Malformed, 0, 0},
        {"380 1;5", TSpectrumRow::Malformed, 0, 0},
        {"Wavelength\t0.25", TSpectrumRow::None, 0, 0},
        {"", TSpectrumRow::None, 0, 0},
        {"380\tabc", TSpectrumRow::Malformed, 0, 0},
        {"380\t", TSpectrumRow::Malformed, 0, 0},
        {"38x\t0.25", TSpectrumRow::None, 0, 0},
        {"380\t1.5e3", TSpectrumRow::Row, 380, 1500},
        {"380\t3.5e38", TSpectrumRow::Malformed, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        float wl = -1;
        float v = -1;
        EXPECT_EQ(ParseSpectrumRow(c.line, wl, v), c.kind);
        EXPECT_FLOAT_EQ(wl, c.wl);
        EXPECT_FLOAT_EQ(v, c.value);
    }
    float wl = 0;
    float v = 0;
    EXPECT_EQ(ParseSpectrumRow("380\t" + std::string(124, '1'), wl, v), TSpectrumRow::Malformed);
    EXPECT_EQ(ParseSpectrumRow("380\t" + std::string(125, '1'), wl, v), TSpectrumRow::None);
}

TEST(ReaderSteps, KeyLines) {
    std::string value;
    EXPECT_TRUE(MatchKeyText("Time\t", "Time\t", value));
    EXPECT_EQ(value, "");
    EXPECT_FALSE(MatchKeyText("Tim", "Time\t", value));
    EXPECT_TRUE(MatchKeyText("Memo\t" + std::string(300, 'm'), "Memo\t", value));
    EXPECT_EQ(value.size(), 255u);
    // Never inside a character: 127 two-byte characters and the lead byte of
    // the 128th lie within 255 bytes.
    std::string e;
    for (int i = 0; i < 200; ++i) e += "\xC3\xA9";
    EXPECT_TRUE(MatchKeyText("Time\t" + e, "Time\t", value));
    EXPECT_EQ(value, e.substr(0, 254));
    // A key takes its first value cell: a note in a further cell, and the
    // empty cells of a wider sheet, are no part of it.
    EXPECT_TRUE(MatchKeyText("Model Name\tRX410N\tlamp 7, kitchen", "Model Name\t", value));
    EXPECT_EQ(value, "RX410N");
    EXPECT_TRUE(MatchKeyText("Serial Number\tS1\t\t", "Serial Number\t", value));
    EXPECT_EQ(value, "S1");
    float n = 5;
    EXPECT_EQ(MatchKeyNumber("LambdaPValue(mW/m^2)\t8,5\t\tnote", "LambdaPValue(mW/m^2)", n),
              TKeyNumber::Number);
    EXPECT_FLOAT_EQ(n, 8.5f);
    EXPECT_EQ(MatchKeyNumber("Peak count =   12,5 counts", "Peak count =", n), TKeyNumber::Number);
    EXPECT_FLOAT_EQ(n, 12.5f);
    EXPECT_EQ(MatchKeyNumber("LambdaPV\tlots", "LambdaPV\t", n), TKeyNumber::Malformed);
    EXPECT_EQ(n, 0.0f);
    EXPECT_EQ(MatchKeyNumber("LambdaPV\t", "LambdaPV\t", n), TKeyNumber::Malformed);
    EXPECT_EQ(MatchKeyNumber("Lambda", "LambdaPV\t", n), TKeyNumber::NoMatch);
}

// Scale, then divide: the same floats as the two steps one after the other
// (DivideValues after the product), except where the product passes the
// float range and the quotient does not.
TEST(ReaderSteps, ScaleValuesKeepsEveryFloatOfTheTwoSteps) {
    const float max = std::numeric_limits<float>::max();
    const struct {
        float value, factor, divisor;
    } twoSteps[] = {
        {0.3f, 12.5f, 7.1f},   {1.0f, 3.3f, 1.0f},    {-2.7f, 0.001f, 3.0f},
        {0.5f, 1.9e18f, 0.9f}, {5e-39f, 1e-3f, 1.7f}, {1e30f, 1e8f, 0.0f},
    };
    for (const auto& c : twoSteps) {
        float v = c.value;
        ASSERT_TRUE(ScaleValues(&v, c.factor, c.divisor, 1)) << c.value;
        float want = c.value * c.factor;
        DivideValues(&want, c.divisor, 1);
        EXPECT_EQ(v, want) << c.value;
    }
    // The product passes the float range, the quotient does not.
    float peak[] = {1.9e19f, 3.8e18f, -1.9e19f};
    ASSERT_TRUE(ScaleValues(peak, 1.9e19f, 1.9e19f, 3));
    EXPECT_EQ(peak[0], 1.9e19f);
    EXPECT_EQ(peak[1], 3.8e18f);
    EXPECT_EQ(peak[2], -1.9e19f);
    // A value that ends beyond the range is refused.
    for (const float divisor : {1.0f, 0.0f, 0.5f}) {
        float v = max;
        EXPECT_FALSE(ScaleValues(&v, 4.0f, divisor, 1)) << divisor;
    }
}

TEST(ReaderSteps, MeasurementTextTest) {
    EXPECT_TRUE(IsMeasurementText("Model Name\tX\r\nSerial Number\t1\r\n"));
    EXPECT_TRUE(IsMeasurementText("a\r\nSerialized stuff\r\n"));
    EXPECT_TRUE(IsMeasurementText("x\r\ny\r\nu\r\nv\r\n"));
    EXPECT_FALSE(IsMeasurementText("x\r\ny\r\nu\r\nv"));  // the fourth line has no end
    EXPECT_FALSE(IsMeasurementText("Model Name\tX\r\nSerial Number\t1"));
    EXPECT_FALSE(IsMeasurementText("Model Name\tX\r\nSeria\r\n"));
    EXPECT_FALSE(IsMeasurementText(""));
}

}  // namespace
