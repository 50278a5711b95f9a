/*
 * Turns raw workbook numbers into the text a cell shows, and classifies number formats as number,
 * date, time or date-time. FormatCodeKind and BuiltInFormatKind pick the kind, and a caller then
 * passes a number to WorkbookNumberText or WorkbookDateText. The date path maps a serial day count
 * onto the Gregorian calendar through daysFromCivil and civilFromDays, which count days from
 * 1970-01-01 and are inverses of each other. WorkbookDateText falls back to WorkbookNumberText for
 * serials outside its range.
 */
#include "files/workbook_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

// Days from 1970-01-01 to the date (proleptic Gregorian calendar).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Counts years from March so that a leap day falls at the end of the year. Trace for
    // 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306, doe 135080, and 4*146097 + 135080 -
    // 719468 = 0.
    y -= m <= 2;
    // Floor division, so negative years land in the earlier 400-year era of 146097 days.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Month index with March as 0: January maps to 10, giving (153*10+2)/5 = 306 days before it.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Inverse of daysFromCivil: z = 0 gives 1970, month 1, day 1.
void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Removes the leap days inside the era before dividing by 365, so the last day of a leap year
    // stays in that year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

}  // namespace

// Only the id ranges listed here are date or time kinds, and only id 22 is DateTime; every other
// id, negative ones included, is Number.
TNumberFormatKind BuiltInFormatKind(int id) {
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) ||
        (id >= 50 && id <= 58))
        return TNumberFormatKind::Date;
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 33) || (id >= 45 && id <= 47))
        return TNumberFormatKind::Time;
    if (id == 22) return TNumberFormatKind::DateTime;
    return TNumberFormatKind::Number;
}

TNumberFormatKind FormatCodeKind(std::string_view code) {
    // Lowercases ASCII letters only; other bytes pass through unchanged.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    bool date = false;
    bool time = false;
    bool month = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = lower(code[i]);
        // Skips a quoted literal up to its closing quote; an unclosed quote consumes the rest of
        // the code.
        if (c == '"') {
            while (++i < code.size() && code[i] != '"') {
            }
        } else if (c == '\\' || c == '_' || c == '*') {
            // Skips the character that follows an escape, padding or fill sign, so in "0\d" the d
            // is not a date part.
            ++i;
        } else if (c == '[') {
            const std::size_t end = code.find(']', i);
            if (end == std::string_view::npos) break;
            const std::string_view inner = code.substr(i + 1, end - i - 1);
            if (!inner.empty()) {
                const char first = lower(inner[0]);
                // A bracket counts as a time part only when every character in it is the same h, m
                // or s, as in "[hh]" or "[mm]". "[Red]" or a condition adds nothing.
                bool same = first == 'h' || first == 'm' || first == 's';
                for (const char k : inner) same = same && lower(k) == first;
                if (same) time = true;
            }
            i = end;
        } else if (c == 'y' || c == 'd') {
            date = true;
        } else if (c == 'h' || c == 's') {
            time = true;
        } else if (c == 'm') {
            // A bare m may mean months or minutes, so it is decided only after the whole section
            // has been scanned.
            month = true;
        } else if (c == ';') {
            break;  // the first section decides
        }
    }
    // "mm/yy" gives Date, "h:mm" gives Time (the m reads as minutes), "mm:ss" gives Time and "d
    // h:mm" gives DateTime.
    if (month && !time) date = true;
    if (date && time) return TNumberFormatKind::DateTime;
    if (date) return TNumberFormatKind::Date;
    return time ? TNumberFormatKind::Time : TNumberFormatKind::Number;
}

std::string WorkbookDateText(double serial, bool date1904, bool withDate, bool withTime) {
    // Serial numbers of the years 1900 to 9999; outside them a number.
    if (!std::isfinite(serial) || serial < 0.0 || serial >= 2958466.0)
        return WorkbookNumberText(serial);
    // whole is the day count and seconds the rounded time of day, 0 to 86400.
    auto whole = static_cast<std::int64_t>(std::floor(serial));
    auto seconds =
        static_cast<std::int64_t>(std::llround((serial - static_cast<double>(whole)) * 86400.0));
    // Rounding up to a full day rolls the value into the next day: 0.999999 gives 86400 seconds,
    // so whole becomes 1 and the time 00:00:00.
    if (seconds == 86400) {
        ++whole;
        seconds = 0;
    }
    char buf[40];
    std::string out;
    if (withDate) {
        std::int64_t y = 0;
        unsigned m = 0;
        unsigned d = 0;
        // Serial 60 gives 1900-02-29 in the 1900 system, a date the calendar functions cannot
        // produce.
        if (!date1904 && whole == 60) {
            // The 1900 system counts a 29 February 1900.
            y = 1900, m = 2, d = 29;
        } else {
            // Serials before 60 count from 1899-12-31, so 1 gives 1900-01-01 and 59 gives
            // 1900-02-28. Later serials count from 1899-12-30 to absorb the extra day, so 61 gives
            // 1900-03-01.
            const std::int64_t base = date1904     ? daysFromCivil(1904, 1, 1)
                                      : whole < 60 ? daysFromCivil(1899, 12, 31)
                                                   : daysFromCivil(1899, 12, 30);
            civilFromDays(base + whole, y, m, d);
        }
        // The range check at the top keeps the year to four digits, so the buffer is enough.
        std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u", static_cast<long long>(y), m, d);
        out += buf;
    }
    if (withTime) {
        // seconds stays below 86400 after the roll-over, so hours run from 00 to 23.
        std::snprintf(
            buf, sizeof buf, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
            static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
        if (!out.empty()) out += ' ';
        out += buf;
    }
    return out;
}

std::string WorkbookNumberText(double value) {
    if (!std::isfinite(value)) return "#NUM!";
    // Catches negative zero as well, which would otherwise print as "-0".
    if (value == 0.0) return "0";
    char buf[64];
    // The shortest scientific form that reads back as the same double, e.g. "1.2345e+02".
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    auto digitsOf = [](const std::string& s, std::string& digits, int& exponent) {
        digits.clear();
        const std::size_t e = s.find('e');
        for (std::size_t i = 0; i < e; ++i)
            if (s[i] >= '0' && s[i] <= '9') digits += s[i];
        exponent = std::stoi(s.substr(e + 1));
    };
    std::string digits;
    int exponent = 0;
    digitsOf(sci, digits, exponent);
    // More than 15 significant digits are rounded to 15 (14 after the point). 0.1+0.2 prints as
    // "3.0000000000000004e-01" (17 digits), becomes "3.00000000000000e-01", and ends as "0.3" once
    // the zeros are stripped.
    if (digits.size() > 15) {
        res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
        digitsOf(std::string(buf, res.ptr), digits, exponent);
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string out = value < 0 ? "-" : "";
    // digits "12345" with exponent 2 gives intLen 3 and "123.45"; digits "1" with exponent 20
    // gives "1" followed by 20 zeros.
    if (exponent >= 0) {
        const std::size_t intLen = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= intLen) {
            out += digits + std::string(intLen - digits.size(), '0');
        } else {
            out += digits.substr(0, intLen) + "." + digits.substr(intLen);
        }
    } else {
        // Exponent -3 with digits "25" gives "0.0025".
        out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
    if (out.size() <= kWorkbookCellChars) return out;
    // Too long for a cell: the exponent form a spreadsheet shows ("1E+300",
    // "-2.5E-200"), which reads back as the same value.
    out.resize(value < 0 ? 1 : 0);
    out += digits.substr(0, 1);
    if (digits.size() > 1) out += '.' + digits.substr(1);
    std::snprintf(buf, sizeof buf, "E%c%02d", exponent < 0 ? '-' : '+',
                  exponent < 0 ? -exponent : exponent);
    return out + buf;
}
