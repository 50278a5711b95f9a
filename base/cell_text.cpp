#include "base/cell_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "base/text8.h"

namespace {

// At most this many characters in a number cell (blanks around it dropped).
constexpr std::size_t kMaxNumberCell = 255;

// The power of ten of the first non-zero digit of a plain decimal number
// text ([sign]digits[.digits][e[sign]digits]); very negative for zero. The
// exponent is read saturated, so an absurd one cannot overflow.
long decimalMagnitude(const char* p, const char* end) {
    if (p < end && (*p == '+' || *p == '-')) ++p;
    long first = LONG_MIN / 4;  // no non-zero digit yet
    long position = 0;          // power of ten of the current integer digit, counted from the point
    const char* q = p;
    while (q < end && *q >= '0' && *q <= '9') ++q;
    position = static_cast<long>(q - p) - 1;
    for (; p < end && *p >= '0' && *p <= '9'; ++p, --position)
        if (*p != '0' && first == LONG_MIN / 4) first = position;
    if (p < end && *p == '.') {
        ++p;
        for (position = -1; p < end && *p >= '0' && *p <= '9'; ++p, --position)
            if (*p != '0' && first == LONG_MIN / 4) first = position;
    }
    long exponent = 0;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool negative = p < end && *p == '-';
        if (p < end && (*p == '+' || *p == '-')) ++p;
        for (; p < end && *p >= '0' && *p <= '9'; ++p)
            if (exponent < 1000000) exponent = exponent * 10 + (*p - '0');
        if (negative) exponent = -exponent;
    }
    return first == LONG_MIN / 4 ? first : first + exponent;
}

bool isTextBlank(char c) { return c == ' ' || c == '\t'; }

thread_local TDecimalMark tDecimalMark = TDecimalMark::Unknown;
// The line of the number cell that decided tDecimalMark (0: none bound).
thread_local long long tDecimalMarkLine = 0;
thread_local TDateOrder tDateOrder = TDateOrder::Unknown;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Digits in groups of three split by sep ("1,269,000"): a first group of
// one to three digits not beginning with 0, then groups of three.
bool isGrouped(std::string_view digits, char sep) {
    std::size_t group = 0;
    bool first = true;
    for (std::size_t i = 0; i <= digits.size(); ++i) {
        if (i == digits.size() || digits[i] == sep) {
            if (first ? (group < 1 || group > 3 || digits[i - group] == '0') : group != 3)
                return false;
            first = false;
            group = 0;
        } else if (isDigit(digits[i])) {
            ++group;
        } else {
            return false;
        }
    }
    return true;
}

// How a number cell's separators read: which is the decimal one (0: none),
// and whether the cell could be read the other way as well.
struct TSeparators {
    bool ok = false;
    char decimal = 0;
    char group = 0;
    bool twoWays = false;
};

// The separators of a trimmed cell's mantissa (the cell up to its exponent,
// its sign left out).
TSeparators separatorsOf(std::string_view mantissa, bool exponent) {
    const std::size_t points =
        static_cast<std::size_t>(std::count(mantissa.begin(), mantissa.end(), '.'));
    const std::size_t commas =
        static_cast<std::size_t>(std::count(mantissa.begin(), mantissa.end(), ','));
    TSeparators s;
    if (points + commas == 0) {
        s.ok = true;
        return s;
    }
    if (points > 0 && commas > 0) {
        // Both: the last one is the decimal separator, once, after every group.
        const std::size_t last = mantissa.find_last_of(".,");
        s.decimal = mantissa[last];
        s.group = s.decimal == '.' ? ',' : '.';
        const std::size_t decimals = s.decimal == '.' ? points : commas;
        s.ok = decimals == 1 && isGrouped(mantissa.substr(0, last), s.group);
        return s;
    }
    const char sep = points > 0 ? '.' : ',';
    if (points + commas > 1) {
        // One separator several times: digit groups, no decimals.
        s.group = sep;
        s.ok = isGrouped(mantissa, sep);
        return s;
    }
    // One separator once: a decimal, unless it may be one group of three
    // ("22,191"); a mantissa before an exponent is always a decimal.
    s.ok = true;
    s.decimal = sep;
    const std::size_t at = mantissa.find(sep);
    s.twoWays = !exponent && mantissa.size() - at - 1 == 3 && isGrouped(mantissa, sep);
    return s;
}

// The trimmed cell as from_chars reads it: digit groups left out, the
// decimal separator as '.', without a leading '+'; false for a character no
// number holds (from_chars would take "nan", "inf" and hexadecimal digits as
// well), for two signs ("+-1"), for a cell too long and for one that reads
// two ways under an Unknown mark or is written with the other separator
// than a mark a number cell decided. twoWays: the cell reads two ways (set
// whatever the mark); contradicts: the cell is refused for the latter.
bool numberChars(std::string_view cell, char (&buf)[kMaxNumberCell], std::size_t& size,
                 bool* twoWays = nullptr, bool* contradicts = nullptr) {
    if (twoWays) *twoWays = false;
    if (contradicts) *contradicts = false;
    if (cell.empty() || cell.size() > kMaxNumberCell) return false;
    if (cell[0] == '+') {
        cell.remove_prefix(1);
        if (cell.empty() || cell[0] == '-' || cell[0] == '+') return false;
    }
    for (const char c : cell)
        if (!(isDigit(c) || c == '.' || c == ',' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return false;
    const std::size_t signs = cell[0] == '-' ? 1 : 0;
    const std::size_t e = cell.find_first_of("eE");
    const std::string_view mantissa =
        cell.substr(signs, e == std::string_view::npos ? std::string_view::npos : e - signs);
    TSeparators s = separatorsOf(mantissa, e != std::string_view::npos);
    if (!s.ok) return false;
    const char mark = static_cast<char>(tDecimalMark);
    if (!s.twoWays && tDecimalMarkLine > 0 && mark != 0 &&
        ((s.decimal != 0 && s.decimal != mark) || s.group == mark)) {
        if (contradicts) *contradicts = true;
        return false;
    }
    if (s.twoWays) {
        if (twoWays) *twoWays = true;
        if (tDecimalMark == TDecimalMark::Unknown) return false;
        if (static_cast<char>(tDecimalMark) != s.decimal) {
            s.group = s.decimal;
            s.decimal = 0;
        }
    }
    size = 0;
    for (std::size_t i = 0; i < cell.size(); ++i) {
        const char c = cell[i];
        const bool inMantissa = i >= signs && i < signs + mantissa.size();
        if (inMantissa && c == s.group) continue;
        buf[size++] = inMantissa && c == s.decimal ? '.' : c;
    }
    return true;
}

}  // namespace

TLineRefusal RefuseLine(std::string_view key, long long line, std::string_view first,
                        std::string_view second) {
    constexpr std::size_t kNamed = 40;
    // A cell refused as no number that reads two ways is named so.
    if (key == "M_LOG_LINE_NOT_NUMBER" && CellReadsTwoWays(second)) key = "M_LOG_LINE_TWO_WAYS";
    if (key == "M_READ_LINE_NUMBER" && CellReadsTwoWays(first)) key = "M_READ_LINE_TWO_WAYS";
    const std::string decided = std::to_string(tDecimalMarkLine);
    std::string third;
    if (key == "M_LOG_LINE_NOT_NUMBER" && CellContradictsMark(second)) {
        key = "M_LOG_LINE_MARK";
        third = decided;
    }
    if (key == "M_READ_LINE_NUMBER" && CellContradictsMark(first)) {
        key = "M_READ_LINE_MARK";
        second = decided;
    }
    return {std::string(key), line, std::string(CutText8(first, kNamed)),
            std::string(CutText8(second, kNamed)), third};
}

std::string_view TrimCell(std::string_view cell) {
    const std::size_t from = cell.find_first_not_of(" \t");
    if (from == std::string_view::npos) return {};
    return cell.substr(from, cell.find_last_not_of(" \t") - from + 1);
}

std::string_view TrimTextCell(std::string_view cell) {
    // A lone CR in a text reads as the blank it is written as.
    std::string_view text = cell;
    while (!text.empty() && (isTextBlank(text.front()) || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (isTextBlank(text.back()) || text.back() == '\r'))
        text.remove_suffix(1);
    return text.empty() && cell == " " ? cell : text;
}

TDecimalMark DecimalMarkOfCell(std::string_view cell) {
    char buf[kMaxNumberCell];
    std::size_t size = 0;
    const TDecimalMarkScope none(TDecimalMark::Unknown);
    cell = TrimCell(cell);
    if (!numberChars(cell, buf, size)) return TDecimalMark::Unknown;
    float v = 0.0f;
    if (!ReadNumberCell(cell, v)) return TDecimalMark::Unknown;
    // The separator the cell reads with: its last one when it is a decimal.
    const std::size_t e = cell.find_first_of("eE");
    const std::string_view mantissa = cell.substr(0, e);
    const std::size_t last = mantissa.find_last_of(".,");
    if (last == std::string_view::npos) return TDecimalMark::Unknown;
    const char sep = mantissa[last];
    const bool decimal = std::count(mantissa.begin(), mantissa.end(), sep) == 1;
    if (decimal) return sep == '.' ? TDecimalMark::Point : TDecimalMark::Comma;
    return sep == '.' ? TDecimalMark::Comma : TDecimalMark::Point;
}

TDecimalMark DecimalMarkOfText(std::string_view text) {
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t end = text.find_first_of("\t\r\n", from);
        const std::string_view cell =
            text.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from);
        // Only a cell with a separator can say anything.
        if (cell.find_first_of(".,") != std::string_view::npos)
            if (const TDecimalMark mark = DecimalMarkOfCell(cell); mark != TDecimalMark::Unknown)
                return mark;
        if (end == std::string_view::npos) break;
        from = end + 1;
    }
    return TDecimalMark::Unknown;
}

void TDecimalMarkVote::Add(std::string_view cell, long long line) {
    if (mark_ != TDecimalMark::Unknown || cell.find_first_of(".,") == std::string_view::npos)
        return;
    Add(DecimalMarkOfCell(cell), line);
}

void TDecimalMarkVote::Add(TDecimalMark mark, long long line) {
    if (mark_ != TDecimalMark::Unknown || mark == TDecimalMark::Unknown) return;
    mark_ = mark;
    line_ = line > 0 ? line : 1;
}

TDecimalMarkScope::TDecimalMarkScope(TDecimalMark mark, long long decidedAt)
    : before_(tDecimalMark), beforeLine_(tDecimalMarkLine) {
    tDecimalMark = mark;
    tDecimalMarkLine = mark == TDecimalMark::Unknown ? 0 : decidedAt;
}

TDecimalMarkScope::~TDecimalMarkScope() {
    tDecimalMark = before_;
    tDecimalMarkLine = beforeLine_;
}

TDecimalMark CurrentDecimalMark() { return tDecimalMark; }

long long CurrentDecimalMarkLine() { return tDecimalMarkLine; }

bool CellContradictsMark(std::string_view cell) {
    char buf[kMaxNumberCell];
    std::size_t size = 0;
    bool twoWays = false;
    bool contradicts = false;
    return !numberChars(TrimCell(cell), buf, size, &twoWays, &contradicts) && contradicts;
}

bool CellReadsTwoWays(std::string_view cell) {
    char buf[kMaxNumberCell];
    std::size_t size = 0;
    bool twoWays = false;
    return !numberChars(TrimCell(cell), buf, size, &twoWays) && twoWays;
}

bool ReadNumberCell(std::string_view cell, float& value) {
    char buf[kMaxNumberCell];
    std::size_t size = 0;
    if (!numberChars(TrimCell(cell), buf, size)) return false;
    const char* const end = buf + size;
    float v = 0.0f;
    const auto res = std::from_chars(buf, end, v);
    if (res.ptr != end) return false;
    if (res.ec == std::errc::result_out_of_range) {
        // Below the smallest float: a zero; beyond the largest: no number.
        if (decimalMagnitude(buf, end) >= 0) return false;
        v = buf[0] == '-' ? -0.0f : 0.0f;
    } else if (res.ec != std::errc() || !std::isfinite(v)) {
        return false;
    }
    value = v;
    return true;
}

bool ReadNumberCell(std::string_view cell, double& value) {
    // The float reading decides what is a number; the double keeps the
    // digits a converted cell needs.
    float f = 0.0f;
    if (!ReadNumberCell(cell, f)) return false;
    char buf[kMaxNumberCell];
    std::size_t size = 0;
    numberChars(TrimCell(cell), buf, size);
    double v = 0.0;
    const auto res = std::from_chars(buf, buf + size, v);
    // A value below the float range reads as 0 here too.
    value = f != 0.0f && res.ec == std::errc() && res.ptr == buf + size ? v : f;
    return true;
}

bool LoneCrEndsLines(std::string_view text) { return text.find('\n') == std::string_view::npos; }

std::string_view NextTextLine(std::string_view text, std::size_t& pos, bool loneCr) {
    if (pos >= text.size()) return {};
    const std::size_t from = pos;
    const std::size_t end = text.find(loneCr ? '\r' : '\n', from);
    if (end == std::string_view::npos) {
        pos = text.size();
        return text.substr(from);
    }
    pos = end + 1;
    if (loneCr) return text.substr(from, end - from);
    const std::size_t cut = end > from && text[end - 1] == '\r' ? end - 1 : end;
    return text.substr(from, cut - from);
}

bool IsBlankLine(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

namespace {

// Where the quoted cell opening at `open` ends: the index of its closing
// quote, or npos when it is not closed so (a quote that is text).
std::size_t closingQuote(std::string_view text, std::size_t open) {
    for (std::size_t j = open + 1; j < text.size(); ++j) {
        if (text[j] != '"') continue;
        if (j + 1 < text.size() && text[j + 1] == '"') {
            ++j;
            continue;
        }
        const bool cellEnds = j + 1 == text.size() || text[j + 1] == '\t' || text[j + 1] == '\r' ||
                              text[j + 1] == '\n';
        return cellEnds ? j : std::string_view::npos;
    }
    return std::string_view::npos;
}

}  // namespace

namespace {

// Reads up to `most` digits at pos into n; false without one.
bool timeDigits(std::string_view t, std::size_t& pos, std::size_t most, int& n, int& count) {
    n = 0;
    count = 0;
    while (pos < t.size() && count < static_cast<int>(most) && t[pos] >= '0' && t[pos] <= '9') {
        n = n * 10 + (t[pos++] - '0');
        ++count;
    }
    return count > 0;
}

bool caseEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
    return true;
}

enum class TTimeForm { Other, Read, Refused };

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// A date and time in range, in the program's form.
bool programTime(int year, int month, int day, int hour, int minute, int second, std::string& out) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > kDays[month - 1] + (month == 2 && isLeapYear(year) ? 1 : 0) || hour < 0 ||
        hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return false;
    char buf[80];  // room for any six ints, as the compiler counts them
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d_%02d:%02d:%02d", year, month, day, hour, minute,
                  second);
    out = buf;
    return true;
}

// The order the first two parts of a slash date say by themselves.
TDateOrder slashOrder(int first, int second) {
    if (first > 12) return TDateOrder::DayFirst;
    if (second > 12) return TDateOrder::MonthFirst;
    return TDateOrder::Unknown;
}

// A date and time as a spreadsheet writes one, into the program's form.
TTimeForm spreadsheetTime(std::string_view t, std::string& out) {
    std::size_t pos = 0;
    int part[3] = {};
    int digits[3] = {};
    char sep = 0;
    for (int k = 0; k < 3; ++k) {
        if (!timeDigits(t, pos, 4, part[k], digits[k])) return TTimeForm::Other;
        if (k < 2) {
            if (pos >= t.size() || (sep != 0 && t[pos] != sep)) return TTimeForm::Other;
            sep = t[pos];
            if (sep != '/' && sep != '.' && sep != '-') return TTimeForm::Other;
            ++pos;
        }
    }
    if (sep == '.' && pos < t.size() && t[pos] == '.') ++pos;  // "05.03.2024."
    int year = 0, month = 0, day = 0;
    bool twoWays = false;
    const bool yearFirst = digits[0] == 4;
    std::size_t at = pos;
    // Date and time apart by a blank (a lone CR reads as one), "_" or "T".
    while (at < t.size() && (t[at] == ' ' || t[at] == '\r' || t[at] == '_' || t[at] == 'T')) ++at;
    int hour = 0, minute = 0, second = 0, hd = 0, md = 0, sd = 0;
    if (at == pos || !timeDigits(t, at, 2, hour, hd) || at >= t.size() || t[at] != ':' ||
        !timeDigits(t, ++at, 2, minute, md) || md != 2)
        return pos == t.size() ? TTimeForm::Refused : TTimeForm::Other;  // a date alone
    if (at < t.size() && t[at] == ':' && (!timeDigits(t, ++at, 2, second, sd) || sd != 2))
        return TTimeForm::Other;
    if (at < t.size() && (t[at] == '.' || t[at] == ',')) {  // "14:07:09.000"
        int fraction = 0, fd = 0;
        if (!timeDigits(t, ++at, 9, fraction, fd)) return TTimeForm::Other;
    }
    std::string_view rest = t.substr(at);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    const bool pm = caseEqual(rest, "pm");
    const bool twelveHour = pm || caseEqual(rest, "am");
    if (!twelveHour && !rest.empty()) return TTimeForm::Other;
    if (twelveHour) {
        if (hour < 1 || hour > 12) return TTimeForm::Refused;
        hour = hour % 12 + (pm ? 12 : 0);
    }
    if (yearFirst) {
        year = part[0];
        month = part[1];
        day = part[2];
    } else {
        year = digits[2] == 2 ? 2000 + part[2] : part[2];
        if (digits[2] != 2 && digits[2] != 4) return TTimeForm::Refused;
        // Day first with dots or dashes; with slashes in the file's order,
        // which a part above 12 says (and must not contradict).
        bool monthFirst = false;
        if (sep == '/') {
            const TDateOrder own = slashOrder(part[0], part[1]);
            if (own != TDateOrder::Unknown && tDateOrder != TDateOrder::Unknown &&
                own != tDateOrder)
                return TTimeForm::Refused;
            const TDateOrder order = own != TDateOrder::Unknown ? own : tDateOrder;
            twoWays = order == TDateOrder::Unknown && part[0] != part[1];
            monthFirst = order == TDateOrder::MonthFirst;
        }
        day = monthFirst ? part[1] : part[0];
        month = monthFirst ? part[0] : part[1];
    }
    if (twoWays) return TTimeForm::Refused;
    return programTime(year, month, day, hour, minute, second, out) ? TTimeForm::Read
                                                                    : TTimeForm::Refused;
}

// "14:07", "2:07:09 PM": a time without its date.
bool isBareTime(std::string_view t) {
    std::size_t pos = 0;
    int n = 0, count = 0;
    if (!timeDigits(t, pos, 2, n, count) || pos >= t.size() || t[pos] != ':') return false;
    if (!timeDigits(t, ++pos, 2, n, count) || count != 2) return false;
    if (pos < t.size() && t[pos] == ':' && (!timeDigits(t, ++pos, 2, n, count) || count != 2))
        return false;
    std::string_view rest = t.substr(pos);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    return rest.empty() || caseEqual(rest, "am") || caseEqual(rest, "pm");
}

// The day of a date serial ("45356.59": days from 1899-12-30, the time a
// fraction of the day) in the program's form. Read: a serial with its
// fraction; Refused: digits with a fraction out of range; Other: any other
// text, whole digits too (a text such as "20240305140709" is kept).
TTimeForm serialTime(std::string_view t, std::string& out) {
    const std::size_t sep = t.find_first_of(".,");
    const std::string_view whole = t.substr(0, sep);
    const std::string_view fraction =
        sep == std::string_view::npos ? std::string_view() : t.substr(sep + 1);
    const auto digitsOnly = [](std::string_view d) {
        return !d.empty() && std::all_of(d.begin(), d.end(), [](char c) { return isDigit(c); });
    };
    if (!digitsOnly(whole) || (sep != std::string_view::npos && !digitsOnly(fraction)))
        return TTimeForm::Other;
    if (sep == std::string_view::npos) return TTimeForm::Other;
    if (whole.size() > 7) return TTimeForm::Refused;
    long long days = 0;
    for (const char c : whole) days = days * 10 + (c - '0');
    double part = 0.0;
    double scale = 0.1;
    for (std::size_t i = 0; i < fraction.size() && i < 12; ++i, scale /= 10.0)
        part += (fraction[i] - '0') * scale;
    long long seconds = std::llround(part * 86400.0);
    if (seconds >= 86400) {
        ++days;
        seconds -= 86400;
    }
    if (days < 1 || days > 2958465) return TTimeForm::Refused;
    // Days from 1899-12-30 to a civil date (days from 1970-01-01 first).
    const long long z = days - 25569 + 719468;
    const long long era = z / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
    return programTime(year, month, day, static_cast<int>(seconds / 3600),
                       static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60), out)
               ? TTimeForm::Read
               : TTimeForm::Refused;
}

// The program's own form "yyyy/mm/dd_hh:nn:ss", its digits and ranges checked.
bool ownTime(std::string_view t, std::string& out) {
    int v[6] = {};
    const std::size_t at[6] = {0, 5, 8, 11, 14, 17};
    const std::size_t width[6] = {4, 2, 2, 2, 2, 2};
    for (int k = 0; k < 6; ++k) {
        for (std::size_t i = 0; i < width[k]; ++i) {
            const char c = t[at[k] + i];
            if (!isDigit(c)) return false;
            v[k] = v[k] * 10 + (c - '0');
        }
    }
    std::string read;
    if (!programTime(v[0], v[1], v[2], v[3], v[4], v[5], read) || read != t) return false;
    out.assign(t);
    return true;
}

}  // namespace

TDateOrder DateOrderOfCell(std::string_view cell) {
    const std::string_view t = TrimCell(cell);
    std::size_t pos = 0;
    int part[2] = {};
    int digits[2] = {};
    for (int k = 0; k < 2; ++k) {
        if (!timeDigits(t, pos, 4, part[k], digits[k]) || pos >= t.size() || t[pos] != '/')
            return TDateOrder::Unknown;
        ++pos;
    }
    if (digits[0] == 4) return TDateOrder::Unknown;  // year first
    return slashOrder(part[0], part[1]);
}

TDateOrderScope::TDateOrderScope(TDateOrder order) : before_(tDateOrder) { tDateOrder = order; }

TDateOrderScope::~TDateOrderScope() { tDateOrder = before_; }

bool ReadTimeCell(std::string_view cell, std::string& out) {
    constexpr std::size_t kTimeField = 19;
    const std::string_view t = TrimCell(cell);
    // The program's own form.
    if (t.size() == kTimeField && t[4] == '/' && t[7] == '/' && t[10] == '_' && t[13] == ':' &&
        t[16] == ':')
        return ownTime(t, out);
    if (isBareTime(t)) return false;
    TTimeForm form = serialTime(t, out);
    if (form == TTimeForm::Other) form = spreadsheetTime(t, out);
    if (form != TTimeForm::Other) return form == TTimeForm::Read;
    // Any other text as it is, where the field holds it whole (counted in
    // the characters it decodes to).
    out.assign(t);
    return Text8ToUtf16(t).size() <= kTimeField;
}

bool UnquoteTabCells(std::string_view text, std::string& out) {
    std::size_t copied = 0;  // text before it is in out
    std::string result;
    bool cellStart = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (cellStart && c == '"') {
            if (const std::size_t close = closingQuote(text, i); close != std::string_view::npos) {
                if (result.empty()) result.reserve(text.size());
                result.append(text.substr(copied, i - copied));
                for (std::size_t j = i + 1; j < close; ++j) {
                    const char q = text[j];
                    if (q == '"') ++j;  // the first of a doubled quote
                    if (q == '\r' && j + 1 < close && text[j + 1] == '\n') continue;  // CR LF: one
                    result += q == '\t' || q == '\r' || q == '\n' ? ' ' : q;
                }
                copied = close + 1;
                i = close;
                cellStart = false;
                continue;
            }
        }
        cellStart = c == '\t' || c == '\r' || c == '\n';
    }
    if (copied == 0) return false;
    result.append(text.substr(copied));
    out = std::move(result);
    return true;
}

std::string QuotedCellText(std::string text) {
    if (text.empty() || text.front() != '"') return text;
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += c;
        if (c == '"') quoted += '"';
    }
    quoted += '"';
    return quoted;
}

std::string_view UnquotedTabText(std::string_view text, std::string& store) {
    if (text.find('"') == std::string_view::npos || !UnquoteTabCells(text, store)) return text;
    return store;
}
