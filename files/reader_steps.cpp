#include "files/reader_steps.h"

#include <QFile>
#include <QLocale>
#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "app/settings/pfd_band.h"
#include "base/text8.h"
#include "base/text_util.h"
#include "colour/compute_all.h"
#include "colour/number_text.h"
#include "colour/records.h"
#include "colour/result_ops.h"
#include "files/text_codec.h"
#include "files/workbook_import.h"

bool ReadWholeFile(const QString& path, std::string& bytes, qint64 maxBytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const qint64 size = file.size();
    // A file over the limit says so (the limit in MB), not that it is no
    // data file.
    if (size > maxBytes)
        return RefuseRead("M_READ_TOO_LARGE", 0, std::to_string(maxBytes / (1024 * 1024)));
    if (size < 0) return false;
    bytes.assign(static_cast<std::size_t>(size), '\0');
    qint64 got = 0;
    while (got < size) {
        const qint64 n = file.read(bytes.data() + got, size - got);
        if (n <= 0) return false;
        got += n;
    }
    return true;
}

bool IsOdsBytes(std::string_view bytes) {
    constexpr std::string_view kMime = "mimetypeapplication/vnd.oasis.opendocument.spreadsheet";
    return bytes.size() >= 30 + kMime.size() && bytes.substr(0, 4) == "PK\x03\x04" &&
           bytes.substr(30, kMime.size()) == kMime;
}

namespace {

// UTF-16 big-endian text with its byte-order mark, as UTF-8.
bool isUtf16BigEndian(std::string_view bytes) {
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE &&
           static_cast<unsigned char>(bytes[1]) == 0xFF;
}

std::string utf8OfUtf16BigEndian(std::string_view bytes) {
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
        units.push_back(static_cast<char16_t>((static_cast<unsigned char>(bytes[i]) << 8) |
                                              static_cast<unsigned char>(bytes[i + 1])));
    const QByteArray utf8 = QString::fromStdU16String(units).toUtf8();
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

}  // namespace

bool ReadTableFileText(const QString& path, std::string& text) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return false;
    if (IsOdsBytes(bytes)) return RefuseRead("M_READ_ODS", 0);
    if (IsExcelSignature(bytes)) {
        if (ImportExcelFile(path, text) < 1) return false;
        // A workbook whose first sheet holds nothing: only that sheet is read.
        if (text.find_first_not_of(" \t\r\n") == std::string::npos)
            return RefuseRead("M_WORKBOOK_FIRST_SHEET_EMPTY", 0);
        return true;
    }
    text = NormalizeAnyLineEnds(isUtf16BigEndian(bytes) ? utf8OfUtf16BigEndian(bytes) : bytes);
    // A table a spreadsheet saved as comma-separated text.
    if (std::string tabText; IsCommaTableText(text) && TabTextOfCommaText(text, tabText))
        text = std::move(tabText);
    return true;
}

bool ReadDataFileText(const QString& path, std::string& text) {
    return ReadTableFileText(path, text);
}

namespace {

std::string normalizedLineEnds(std::string_view text, bool bareCr) {
    std::string out;
    out.reserve(text.size() + text.size() / 32 + 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && i > 0 && text[i - 1] != '\r') out.push_back('\r');
        out.push_back(text[i]);
        if (bareCr && text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))
            out.push_back('\n');
    }
    return out;
}

}  // namespace

std::string NormalizeLineEnds(std::string_view text) { return normalizedLineEnds(text, false); }

std::string NormalizeAnyLineEnds(std::string_view text) {
    // CR ends the lines only of a text without LF: in one with LF it is a
    // lone CR inside a line, or the half of a cut CR LF.
    return normalizedLineEnds(text, LoneCrEndsLines(text));
}

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

bool NextCrLfLine(std::string_view text, std::size_t& pos, std::string_view& line) {
    if (pos >= text.size() ||
        text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return false;
    const int len = FindLineEnd(text.data(), static_cast<int>(pos), static_cast<int>(text.size()));
    if (len < 0) return false;
    line = text.substr(pos, static_cast<std::size_t>(len));
    pos += static_cast<std::size_t>(len) + 2;
    return true;
}

namespace {

// A key line only a measurement file has (a table's header begins with
// "Model Name" too, a log's as well, but neither has these first cells).
bool isMeasurementKeyLine(std::string_view line) {
    const std::string_view key = TrimCell(FirstCell(line));
    return (key == "Serial Number" && line.find('\t') != std::string_view::npos) ||
           key == "LambdaPValue(mW/m^2)" || key == "LambdaPValue" || key == "LambdaPV";
}

}  // namespace

bool IsMeasurementText(std::string_view text) {
    std::string_view lines[4];
    std::size_t pos = 0;
    int n = 0;
    while (n < 4 && NextCrLfLine(text, pos, lines[n])) ++n;
    // Its key lines anywhere: a sheet's rows moved put them below the
    // spectrum.
    for (std::size_t at = 0; n >= 1;) {
        std::string_view line;
        if (!NextCrLfLine(text, at, line)) break;
        if (isMeasurementKeyLine(line)) return true;
    }
    if (n >= 2) {
        std::string_view second = lines[1];
        const std::size_t end = second.find_first_of(" \t");
        second = second.substr(0, end);
        if (second.substr(0, 6) == "Serial") return true;
    }
    if (n < 4) return false;
    const char first[4] = {'x', 'y', 'u', 'v'};
    for (int i = 0; i < 4; ++i)
        if (lines[i].empty() || lines[i][0] != first[i]) return false;
    return true;
}

std::string& FileFixed6(std::string& out, float value, char sep) {
    using TFormat = std::string& (*)(std::string&, float, char);
    static constexpr TFormat kFormats[] = {FormatFixed6, FormatFixed5, FormatFixed4, FormatFixed3,
                                           FormatFixed2, FormatFixed1, FormatFixed0};
    for (const TFormat format : kFormats)
        if (format(out, value, sep).size() <= kMaxNumberText) break;
    return out;
}

std::string& FileFixedExact(std::string& out, float value, char sep) {
    // The shortest fixed text that reads back as the value. With six
    // decimals or fewer, the six-decimal text nearest the value reads back
    // as it too; with more, no six-decimal text does.
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    const char* const point = std::find(buf, end, '.');
    if (!std::isfinite(value) || ec != std::errc() || end - point <= 7 ||
        static_cast<std::size_t>(end - buf) > kMaxNumberText)
        return FileFixed6(out, value, sep);
    out.assign(buf, end);
    std::replace(out.begin(), out.end(), '.', sep);
    return out;
}

std::string& FileFixedDigits6(std::string& out, float value, char sep) {
    if (!std::isfinite(value) || value == 0.0f) return FileFixed6(out, value, sep);
    // The value rounded to six digits is m x 10^e with 1 <= m < 10: six
    // digits need 5 - e decimals. The exponent is the rounded value's: a
    // value just below a power of ten that rounds up to it (0.099999994 to
    // 0.100000) is written as that power is, so the value read back writes
    // the same text again.
    char buf[64];
    const auto [sciEnd, sciEc] = std::to_chars(buf, buf + sizeof buf, static_cast<double>(value),
                                               std::chars_format::scientific, 5);
    if (sciEc != std::errc()) return FileFixed6(out, value, sep);
    const char* exponent = std::find(buf, sciEnd, 'e');
    if (exponent != sciEnd && *++exponent == '+') ++exponent;
    int e = 0;
    if (std::from_chars(exponent, sciEnd, e).ec != std::errc() || e >= -1)
        return FileFixed6(out, value, sep);
    for (int decimals = 5 - e; decimals > 6; --decimals) {
        const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<double>(value),
                                             std::chars_format::fixed, decimals);
        if (ec != std::errc() || static_cast<std::size_t>(end - buf) > kMaxNumberText) continue;
        out.assign(buf, end);
        std::replace(out.begin(), out.end(), '.', sep);
        return out;
    }
    return FileFixed6(out, value, sep);
}

std::string& PercentCellText(std::string& out, float fraction, char sep) {
    if (!std::isfinite(fraction) || fraction == kNotAvailable)
        return FileFixed6(out, fraction, sep);
    const double percent = static_cast<double>(fraction) * 100.0;  // exact
    char buf[64];
    for (int decimals = 6; decimals >= 0; --decimals) {
        const auto [end, ec] =
            std::to_chars(buf, buf + sizeof buf, percent, std::chars_format::fixed, decimals);
        if (ec != std::errc() || static_cast<std::size_t>(end - buf) > kMaxNumberText) continue;
        // A value that rounds to zero carries no minus sign.
        const char* from = buf;
        const char* const last = end;
        if (*from == '-' &&
            std::all_of(from + 1, last, [](char c) { return c == '0' || c == '.'; }))
            ++from;
        out.assign(from, last);
        std::replace(out.begin(), out.end(), '.', sep);
        return out;
    }
    // Beyond any cell (a fraction near the float's limit).
    return FileFixed6(out, static_cast<float>(percent), sep);
}

float FractionOfPercent(double percent) {
    if (static_cast<float>(percent) == kNotAvailable) return kNotAvailable;
    const float near = static_cast<float>(percent / 100.0);
    if (!std::isfinite(near)) return near;
    // The quotient is rounded twice (to double, then to float): of the
    // float and its two neighbours, the one whose hundredfold (exact in
    // double) lies nearest the cell.
    float best = near;
    double miss = std::fabs(static_cast<double>(near) * 100.0 - percent);
    for (const float beside : {std::nextafter(near, -HUGE_VALF), std::nextafter(near, HUGE_VALF)}) {
        const double m = std::fabs(static_cast<double>(beside) * 100.0 - percent);
        if (m < miss) {
            best = beside;
            miss = m;
        }
    }
    return best;
}

const std::string& TFileNumbers::Fixed6(float value, char sep) {
    finite_ = finite_ && std::isfinite(value);
    return FileFixed6(text_, value, sep);
}

const std::string& TFileNumbers::Digits6(float value) {
    finite_ = finite_ && std::isfinite(value);
    return FileFixedDigits6(text_, value, sep_);
}

const std::string& TFileNumbers::Percent(float fraction) {
    PercentCellText(text_, fraction, sep_);
    // A text no reader takes back ("INF" of a fraction beyond any cell).
    float back = 0.0f;
    finite_ = finite_ && (fraction == kNotAvailable ||
                          (text_.size() <= kMaxNumberText && ReadNumberCell(text_, back)));
    return text_;
}

namespace {

// The common cell "-ddd.dddddd" (an optional minus, digits, then a
// separator and digits or nothing) of at most 15 digits in one go, the same
// float to the bit as ReadNumberCell; a cell that may be digit groups
// ("22,191") is left to ReadNumberCell. The digits make an integer
// below 2^53 and the decimals a power of ten up to 1e15, both exact
// doubles, so their quotient is the exact value correctly rounded to double;
// rounding that to float gives the exact value correctly rounded to float
// unless the double lies on the midpoint between two floats, which goes the
// general way.
struct TPlainNumber {
    const char* end;     // where the text stopped: at the first other byte
    bool ok = false;     // a plain number up to there
    float value = 0.0f;  // its float
};

// The separator a number cell may not hold: the other one than a mark the
// file's number cells decided (ReadNumberCell refuses it), else none (0).
char refusedSeparator() {
    if (CurrentDecimalMarkLine() <= 0) return 0;
    return CurrentDecimalMark() == TDecimalMark::Point ? ',' : '.';
}

// The run of digits at p (before end) added to digits (digits * 10 + each,
// modulo 2^64) and counted; where the run ends. Eight bytes at a time while
// eight lie before end (a little-endian word: its first byte the lowest),
// so that a spectrum cell's decimals take a step rather than a step a digit.
__attribute__((always_inline)) inline const char* scanDigits(const char* p, const char* const end,
                                                             std::uint64_t& digits, int& count) {
    if constexpr (std::endian::native == std::endian::little) {
        static constexpr std::uint64_t kPowers[] = {1,      10,      100,      1000,     10000,
                                                    100000, 1000000, 10000000, 100000000};
        constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0;
        constexpr std::uint64_t kThrees = 0x3030303030303030;
        while (end - p >= 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, p, sizeof word);
            // A byte is a digit when it is 0x30..0x39: its high half 3, and
            // still 3 with 6 added. A byte of 0xFA or more carries into the
            // next one: only bytes after the first other byte are changed.
            const std::uint64_t other =
                ((word & kHigh) ^ kThrees) | (((word + 0x0606060606060606) & kHigh) ^ kThrees);
            const int n = other == 0 ? 8 : std::countr_zero(other) / 8;
            if (n == 0) return p;
            // The n digits as the last of eight (zero bytes before them read
            // as zeros), then their value by pairs, fours and eights.
            std::uint64_t v = n == 8 ? word : word << (8 * (8 - n));
            v = ((v & 0x0F0F0F0F0F0F0F0F) * 2561) >> 8;
            v = ((v & 0x00FF00FF00FF00FF) * 6553601) >> 16;
            v = ((v & 0x0000FFFF0000FFFF) * 42949672960001) >> 32;
            digits = digits * kPowers[n] + v;
            count += n;
            p += n;
            if (n < 8) return p;
        }
    }
    for (; p != end && *p >= '0' && *p <= '9'; ++p, ++count)
        digits = digits * 10 + static_cast<unsigned>(*p - '0');
    return p;
}

// refused: refusedSeparator(), asked once for many cells. Inlined where a
// row's hundreds of spectrum cells are read.
__attribute__((always_inline)) inline TPlainNumber scanPlainNumber(const char* p,
                                                                   const char* const end,
                                                                   char refused) {
    const bool negative = p != end && *p == '-';
    p += negative ? 1 : 0;
    std::uint64_t digits = 0;
    int count = 0;
    // The whole part, mostly a digit or two, a digit at a step; the
    // decimals, six or more, eight at a step.
    const char* const whole = p;
    for (; p != end && *p >= '0' && *p <= '9'; ++p, ++count)
        digits = digits * 10 + static_cast<unsigned>(*p - '0');
    if (p == whole || count > 15) return {p};
    int decimals = 0;
    if (p != end && (*p == '.' || *p == ',')) {
        // The other separator than a mark the file's number cells decided:
        // ReadNumberCell refuses it.
        if (*p == refused) return {p};
        const char* const fraction = ++p;
        p = scanDigits(p, end, digits, count);
        decimals = static_cast<int>(p - fraction);
        if (decimals == 0 || count > 15) return {p};
        // "22,191" may be digit groups: ReadNumberCell reads it by the file's mark.
        const int wholeDigits = count - decimals;
        if (decimals == 3 && wholeDigits <= 3 && *whole != '0') return {p};
    }
    // Digits up to 2^24 over ten to at most the tenth are both exact floats:
    // their float quotient is the exact value correctly rounded to float at
    // once, as the double's below is wherever it is taken.
    static constexpr float kFloatTens[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                           1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
    if (digits <= (std::uint64_t{1} << 24) && decimals <= 10) {
        const float f = static_cast<float>(digits) / kFloatTens[decimals];
        return {p, true, negative ? -f : f};
    }
    static constexpr double kTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double q = static_cast<double>(digits) / kTens[decimals];
    if (q != 0.0 &&
        !(q >= std::numeric_limits<float>::min() && q <= std::numeric_limits<float>::max()))
        return {p};
    // A float midpoint: the 29 bits a float drops are 1 followed by zeros.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &q, sizeof bits);
    if ((bits & ((std::uint64_t{1} << 29) - 1)) == (std::uint64_t{1} << 28)) return {p};
    const float f = static_cast<float>(q);
    return {p, true, negative ? -f : f};
}

}  // namespace

std::string_view FirstCell(std::string_view text) { return text.substr(0, text.find('\t')); }

bool MatchKeyText(std::string_view line, std::string_view key, std::string& value) {
    value.clear();
    if (line.substr(0, key.size()) != key || line.size() < key.size()) return false;
    // The first value cell: a note in a further cell is no part of it, nor
    // are the blanks around it.
    std::string_view rest = TrimTextCell(FirstCell(line.substr(key.size())));
    rest = CutText8(rest, 255);
    value.assign(rest);
    return true;
}

TKeyNumber MatchKeyNumber(std::string_view line, std::string_view key, float& value) {
    value = 0.0f;
    if (line.size() < key.size() || line.substr(0, key.size()) != key) return TKeyNumber::NoMatch;
    std::string_view rest = line.substr(key.size());
    while (!rest.empty() && isBlank(rest.front())) rest.remove_prefix(1);
    // The first blank-delimited word of the first value cell
    // ("Peak count = 12,5 counts").
    const std::string_view cell = FirstCell(rest);
    float v = 0.0f;
    if (!ReadNumberCell(cell.substr(0, cell.find(' ')), v)) return TKeyNumber::Malformed;
    value = v;
    return TKeyNumber::Number;
}

namespace {

thread_local TLineRefusal tLastRefusal;

}  // namespace

bool RefuseRead(const char* key, int line, std::string first, std::string second) {
    tLastRefusal = RefuseLine(key ? key : "", line, first, second);
    // The texts whole: a page's message cuts them itself.
    tLastRefusal.First = std::move(first);
    // A cell refused for its separator names the line that decided instead.
    if (tLastRefusal.Key != "M_READ_LINE_MARK") tLastRefusal.Second = std::move(second);
    return false;
}

const TLineRefusal& LastReadRefusal() { return tLastRefusal; }

void ClearReadRefusal() { tLastRefusal = {}; }

QString ReadRefusalText(const std::function<QString(const char* key)>& message) {
    if (tLastRefusal.Key.empty() || !message) return {};
    return LineRefusalText(message(tLastRefusal.Key.c_str()), tLastRefusal);
}

void ClearFileRefusal() {
    ClearReadRefusal();
    ClearWorkbookImportCode();
}

QString FileRefusalText(const std::function<QString(const char* key)>& message,
                        const char* otherKey) {
    if (!message) return {};
    if (LastWorkbookImportCode() == kWorkbookTooLarge) return message("M_WORKBOOK_TOO_LARGE");
    const QString why = ReadRefusalText(message);
    return why.isNull() ? message(otherKey) : why;
}

bool IsSemicolonLine(std::string_view line) {
    return line.find('\t') == std::string_view::npos && line.find(';') != std::string_view::npos;
}

int SemicolonTextLine(std::string_view text) {
    if (text.find('\t') != std::string_view::npos) return 0;
    std::size_t pos = 0;
    int number = 0;
    for (std::string_view line; NextCrLfLine(text, pos, line);) {
        ++number;
        if (IsBlankLine(line)) continue;
        return IsSemicolonLine(line) ? number : 0;
    }
    return 0;
}

std::string_view TrimEmptyCells(std::string_view line) {
    while (!line.empty() && isBlank(line.back())) line.remove_suffix(1);
    return line;
}

namespace {

// A wavelength's unit after its number: "nm", or a text beginning with "n"
// or "P" such as "nm(mW/m^2)" or "nm(umol/(m^2*s))", of letters, digits and
// the marks of a unit, whose brackets close where the cell ends.
bool isUnitText(std::string_view unit) {
    if (unit.empty() || (unit.front() != 'n' && unit.front() != 'P')) return false;
    int depth = 0;
    for (std::size_t i = 0; i < unit.size(); ++i) {
        const auto c = static_cast<unsigned char>(unit[i]);
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            // A closed bracket ends the unit: nothing may follow it.
            if (--depth < 0 || (depth == 0 && i + 1 != unit.size())) return false;
        } else if (!std::isalnum(c) && c < 0x80 && std::strchr("/^*._-%", c) == nullptr) {
            return false;
        }
    }
    return depth == 0;
}

// The wavelength of a cell that holds a number and at most its unit
// ("380", "380.5", "380nm", "380 nm(mW/m^2)"); false for any other cell.
bool wavelengthCell(std::string_view cell, float& wavelength) {
    const auto digit = [&](std::size_t i) {
        return i < cell.size() && cell[i] >= '0' && cell[i] <= '9';
    };
    std::size_t end = cell.substr(0, 1) == "-" ? 1 : 0;
    while (digit(end) || (end < cell.size() && (cell[end] == '.' || cell[end] == ','))) ++end;
    // An exponent, as a sheet formatted "0.00E+00" writes a wavelength.
    if (end < cell.size() && (cell[end] == 'E' || cell[end] == 'e')) {
        std::size_t e = end + 1;
        if (e < cell.size() && (cell[e] == '+' || cell[e] == '-')) ++e;
        if (digit(e)) {
            while (digit(e)) ++e;
            end = e;
        }
    }
    std::string_view unit = cell.substr(end);
    while (!unit.empty() && unit.front() == ' ') unit.remove_prefix(1);
    const std::string_view number = cell.substr(0, end);
    float wl = 0.0f;
    if (!ReadNumberCell(number, wl) || (!unit.empty() && !isUnitText(unit))) return false;
    wavelength = wl;
    return true;
}

}  // namespace

bool BeginsLikeSpectrumRow(std::string_view line) {
    // A minus before a digit too, so that a negative wavelength is refused
    // rather than passed over.
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    return !line.empty() &&
           (digit(line[0]) || (line[0] == '-' && line.size() > 1 && digit(line[1])));
}

namespace {

// Where a spectrum row's cells are split (line without its empty cells at
// its end, beginning like a row): at its first TAB where it holds any
// (tabs: how many), else at its one blank, else at its one comma; npos for
// none of these.
std::size_t spectrumRowSplit(std::string_view line, std::size_t& tabs) {
    const std::string_view tail = line.substr(1);
    const auto count = [&](char c) {
        return static_cast<std::size_t>(std::count(tail.begin(), tail.end(), c));
    };
    tabs = count('\t');
    char sep = 0;
    if (tabs > 0)
        sep = '\t';
    else if (count(' ') == 1)
        sep = ' ';
    else if (count(',') == 1)
        sep = ',';
    else
        return std::string_view::npos;
    return line.find(sep, 1);
}

}  // namespace

void VoteSpectrumRow(std::string_view line, long long lineNumber, TDecimalMarkVote& vote) {
    line = TrimEmptyCells(line);
    if (line.size() > 128 || !BeginsLikeSpectrumRow(line)) return;
    std::size_t tabs = 0;
    const std::size_t at = spectrumRowSplit(line, tabs);
    // The first cell holds the wavelength, as in ParseSpectrumRow.
    float wl = 0.0f;
    if (at == std::string_view::npos || !wavelengthCell(line.substr(0, at), wl)) return;
    if (line[at] == ',')
        vote.Add(TDecimalMark::Point, lineNumber);
    else
        vote.Add(TrimCell(FirstCell(line.substr(at + 1))), lineNumber);
}

TDateOrder SystemDateOrder() {
    const QString form = QLocale().dateFormat(QLocale::ShortFormat);
    const qsizetype day = form.indexOf(u'd');
    const qsizetype month = form.indexOf(u'M');
    const qsizetype year = form.indexOf(u'y');
    if (day < 0 || month < 0 || (year >= 0 && year < day && year < month))
        return TDateOrder::Unknown;
    return day < month ? TDateOrder::DayFirst : TDateOrder::MonthFirst;
}

TSpectrumRow ParseSpectrumRow(std::string_view line, float& wavelength, float& value) {
    wavelength = 0.0f;
    value = 0.0f;
    // Empty cells after the value (a row of a sheet wider than its two
    // columns) are no part of the row.
    const std::string_view whole = line;
    line = TrimEmptyCells(line);
    if (line.size() > 128 || !BeginsLikeSpectrumRow(line)) return TSpectrumRow::None;
    std::size_t tabs = 0;
    const std::size_t at = spectrumRowSplit(line, tabs);
    if (at == std::string_view::npos) {
        // A wavelength whose value cell is empty.
        if (float wl = 0.0f; line.size() < whole.size() && wavelengthCell(line, wl))
            return TSpectrumRow::Malformed;
        return TSpectrumRow::None;
    }
    // The first cell holds a wavelength and at most its unit, else the line
    // is no row ("380nm(mW/m^2);1,5" of a semicolon export is none).
    float wl = 0.0f;
    if (!wavelengthCell(line.substr(0, at), wl)) return TSpectrumRow::None;
    // A row holds one value: a row with a further cell (a note, a second
    // curve) is refused, never read as one of them.
    if (tabs > 1) return TSpectrumRow::Malformed;
    // Values may carry an exponent; one below the float range reads as 0,
    // one beyond it is refused.
    float v = 0.0f;
    if (!ReadNumberCell(line.substr(at + 1), v)) return TSpectrumRow::Malformed;
    wavelength = wl;
    value = v;
    return TSpectrumRow::Row;
}

void DivideValues(float* values, float divisor, std::int32_t count) {
    if (divisor == 1.0f || divisor == 0.0f) return;
    for (std::int32_t i = 0; i < count; ++i) values[i] /= divisor;
}

bool ScaleValues(float* values, float factor, float divisor, std::int32_t count) {
    constexpr float kMax = std::numeric_limits<float>::max();
    const bool divide = divisor != 1.0f && divisor != 0.0f;
    for (std::int32_t i = 0; i < count; ++i) {
        const float product = values[i] * factor;
        float v = product;
        if (divide && std::isfinite(product) && std::fabs(product) < kMax) {
            v = product / divisor;
        } else if (divide) {
            // The product passes the float range (a peak of about 1.8e19 or
            // more times itself): the quotient is taken in double.
            const double q = static_cast<double>(values[i]) * factor / divisor;
            if (!(std::fabs(q) < kMax)) return false;
            v = static_cast<float>(q);
        }
        if (!std::isfinite(v) || std::fabs(v) >= kMax) return false;
        values[i] = v;
    }
    return true;
}

__attribute__((always_inline)) inline bool TRawRows::add(float wavelength, float value) {
    if (count_ >= kRawPointCapacity) return false;
    if (!(wavelength >= kInstrumentFirstNm && wavelength <= kInstrumentLastNm)) return false;
    if (count_ > 0 && !(wavelength > result_->RawWavelength[count_ - 1])) return false;
    const float scaled = value * factor_;
    if (!std::isfinite(value) || !std::isfinite(scaled) ||
        std::fabs(value) >= std::numeric_limits<float>::max() ||
        std::fabs(scaled) >= std::numeric_limits<float>::max())
        return false;
    result_->RawWavelength[count_] = wavelength;
    result_->RawValue[count_] = scaled;
    ++count_;
    if (value > largest_) largest_ = value;
    return true;
}

bool TRawRows::Add(float wavelength, float value) { return add(wavelength, value); }

bool TRawRows::AddRow(float wavelength, float value, int line) {
    if (Add(wavelength, value)) return true;
    std::string nm;
    FormatGeneral(nm, wavelength, '.');
    if (count_ >= kRawPointCapacity) return RefuseRead("M_READ_LINE_ROWS", line);
    if (!(wavelength >= kInstrumentFirstNm && wavelength <= kInstrumentLastNm))
        return RefuseRead("M_READ_LINE_RANGE", line, nm);
    if (count_ > 0 && !(wavelength > result_->RawWavelength[count_ - 1])) {
        std::string before;
        FormatGeneral(before, result_->RawWavelength[count_ - 1], '.');
        return RefuseRead("M_READ_LINE_ORDER", line, nm, before);
    }
    std::string v;
    FormatGeneral(v, value, '.');
    return RefuseRead("M_READ_LINE_NUMBER", line, v);
}

bool RefuseSpectrumRow(std::string_view line, int lineNumber) {
    line = TrimEmptyCells(line);
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) {
        // A wavelength alone, or a value that is no number after a blank or
        // a comma.
        const std::size_t sep = line.find_first_of(" ,", 1);
        if (sep == std::string_view::npos) return RefuseRead("M_READ_LINE_EMPTY", lineNumber);
        return RefuseRead("M_READ_LINE_NUMBER", lineNumber,
                          std::string(TrimCell(line.substr(sep + 1))));
    }
    const std::string_view rest = line.substr(tab + 1);
    if (const std::size_t further = rest.find('\t'); further != std::string_view::npos)
        return RefuseRead("M_READ_LINE_NOTE", lineNumber,
                          std::string(TrimCell(CutText8(rest.substr(further + 1), 64))));
    if (TrimCell(rest).empty()) return RefuseRead("M_READ_LINE_EMPTY", lineNumber);
    return RefuseRead("M_READ_LINE_NUMBER", lineNumber, std::string(CutText8(TrimCell(rest), 64)));
}

namespace {

// "Model Name," or "\"Model Name\"," at the start of a line.
bool beginsWithCommaKey(std::string_view line, std::string_view key) {
    if (line.substr(0, 1) == "\"") {
        line.remove_prefix(1);
        if (line.substr(0, key.size()) != key || line.substr(key.size(), 1) != "\"") return false;
        line.remove_prefix(key.size() + 1);
    } else if (line.substr(0, key.size()) == key) {
        line.remove_prefix(key.size());
    } else {
        return false;
    }
    return line.substr(0, 1) == ",";
}

}  // namespace

bool IsCommaTableText(std::string_view text) {
    std::string_view first;
    std::size_t pos = 0;
    if (!NextCrLfLine(text, pos, first)) return false;
    return first.find('\t') == std::string_view::npos && beginsWithCommaKey(first, "Model Name");
}

bool IsCommaMeasurementText(std::string_view text) {
    std::string_view lines[2];
    std::size_t pos = 0;
    for (std::string_view& line : lines)
        if (!NextCrLfLine(text, pos, line)) break;
    return beginsWithCommaKey(lines[0], "Model Name") ||
           beginsWithCommaKey(lines[1], "Serial Number");
}

bool TabTextOfCommaText(std::string_view text, std::string& out) {
    out.clear();
    out.reserve(text.size());
    std::size_t pos = 0;
    int lineNumber = 1;
    // A cell whose text begins with a quote is written quoted again
    // (QuotedCellText), so that the TAB text reads it as itself.
    std::size_t cellFrom = out.size();
    const auto endCell = [&] {
        if (cellFrom < out.size() && out[cellFrom] == '"')
            out.replace(cellFrom, std::string::npos, QuotedCellText(out.substr(cellFrom)));
    };
    for (std::string_view line; NextCrLfLine(text, pos, line);) {
        bool quoted = false;
        bool cellStart = true;
        cellFrom = out.size();
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (quoted) {
                if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                    out += '"';
                    ++i;
                } else if (c == '"') {
                    quoted = false;
                } else {
                    out += c == '\t' ? ' ' : c;
                }
                continue;
            }
            if (c == '"' && cellStart) {
                quoted = true;
            } else if (c == ',') {
                endCell();
                out += '\t';
                cellFrom = out.size();
                cellStart = true;
                continue;
            } else {
                out += c == '\t' ? ' ' : c;
            }
            cellStart = false;
        }
        if (quoted) return RefuseRead("M_READ_LINE_QUOTE", lineNumber);
        endCell();
        out += "\r\n";
        ++lineNumber;
    }
    // Text after the last line end stays, for the reader to refuse.
    out += text.substr(pos);
    return true;
}

void TRawRows::Commit() const { result_->RawCount = count_; }

bool TLineCells::Next(std::string_view& cell) {
    if (pos_ > line_.size()) return false;
    const std::size_t tab = line_.find('\t', pos_);
    const std::size_t end = tab == std::string_view::npos ? line_.size() : tab;
    cell = line_.substr(pos_, end - pos_);
    pos_ = end + 1;
    return true;
}

namespace {

// The plain number cell "-ddd.ddd" of line at pos (at most 15 digits, no
// blanks, groups or exponent, at most maxCell characters) read at once: the
// position after its TAB, with value; npos for any other cell, which
// ReadNumberCell reads.
__attribute__((always_inline)) inline std::size_t plainCellAt(std::string_view line,
                                                              std::size_t pos, std::size_t maxCell,
                                                              char refused, float& value) {
    if (pos > line.size()) return std::string_view::npos;
    const char* const start = line.data() + pos;
    const char* const end = line.data() + line.size();
    const TPlainNumber plain = scanPlainNumber(start, end, refused);
    const auto size = static_cast<std::size_t>(plain.end - start);
    if (!plain.ok || (plain.end != end && *plain.end != '\t') || size > maxCell ||
        size > kMaxNumberText)
        return std::string_view::npos;
    value = plain.value;
    return pos + size + 1;
}

}  // namespace

bool ReadPlainNumberCell(std::string_view cell, float& value) {
    const char* const end = cell.data() + cell.size();
    const TPlainNumber plain = scanPlainNumber(cell.data(), end, refusedSeparator());
    if (!plain.ok || plain.end != end) return false;
    value = plain.value;
    return true;
}

// refused: refusedSeparator(), asked once for many cells.
__attribute__((always_inline)) inline bool TLineCells::nextNumber(std::size_t maxCell, char refused,
                                                                  float& value) {
    // The common plain cell at once, any other the general way.
    if (const std::size_t next = plainCellAt(line_, pos_, maxCell, refused, value);
        next != std::string_view::npos) {
        pos_ = next;
        return true;
    }
    std::string_view cell;
    return Next(cell) && TrimCell(cell).size() <= maxCell && ReadNumberCell(cell, value);
}

bool TLineCells::NextNumber(std::size_t maxCell, float& value) {
    return nextNumber(maxCell, refusedSeparator(), value);
}

bool TLineCells::NextEmpty(int count) const {
    TLineCells ahead = *this;
    std::string_view cell;
    for (int i = 0; i < count; ++i)
        if (!ahead.Next(cell) || !cell.empty()) return false;
    return true;
}

bool TLineCells::NextNumber(std::size_t maxCell, double& value) {
    std::string_view cell;
    return Next(cell) && TrimCell(cell).size() <= maxCell && ReadNumberCell(cell, value);
}

namespace {

// Why the next cell of a row is no number: missing, empty, or its text.
bool refuseCell(TLineCells cells, int nm, int line) {
    std::string_view cell;
    if (!cells.Next(cell)) return RefuseRead("M_READ_LINE_CELLS", line, std::to_string(nm) + "nm");
    cell = TrimCell(cell);
    if (cell.empty()) return RefuseRead("M_READ_LINE_EMPTY", line);
    return RefuseRead("M_READ_LINE_NUMBER", line, std::string(CutText8(cell, 64)));
}

}  // namespace

bool ReadSpectrumCells(TLineCells& cells, int first, int last, std::size_t maxCell,
                       double (*convert)(double value, int nm), TMeasureResult& r, int line) {
    TRawRows rows(&r, 1.0f);
    // The separator refused, asked once for the row.
    const char refused = refusedSeparator();
    for (int nm = first; nm <= last; ++nm) {
        const TLineCells before = cells;
        double v = 0.0;
        if (convert) {
            // Read to double, a converted cell gives back the float it was
            // written from.
            if (!cells.NextNumber(maxCell, v)) return refuseCell(before, nm, line);
            v = convert(v, nm);
        } else {
            float number = 0.0f;
            if (!cells.nextNumber(maxCell, refused, number)) return refuseCell(before, nm, line);
            v = number;
        }
        const auto w = static_cast<float>(nm);
        if (!rows.add(w, static_cast<float>(v)) && !rows.AddRow(w, static_cast<float>(v), line))
            return false;
    }
    rows.Commit();
    const float largest = rows.LargestRead();
    if (largest == 1.0f && r.PeakValue > 0.0f && std::isfinite(r.PeakValue)) {
        for (int k = 0; k < rows.Count(); ++k) r.RawValue[k] *= r.PeakValue;
    }
    return FinishRawSpectrum(&r, 0, first, last);
}

bool FinishRawSpectrum(TMeasureResult* result, std::int32_t mode, std::int32_t first,
                       std::int32_t last) {
    if (!result || !result->Spectrum) return false;
    const float f = static_cast<float>(first);
    const float l = static_cast<float>(last);
    if (mode == 0) {
        if (!SpcResampleRaw(result, f, l, 1.0f)) return false;
    } else if (mode == 1) {
        if (!SpcResampleRaw(result, f, l, 1.0f)) return false;
        SpcStoreSpectrumAsRaw(result);
        if (!SpcResampleRawExtrapolated(result, f, 780.0f, 1.0f)) return false;
    }
    SpcComputeAll(result);
    // A loaded measurement carries the PFD-custom of its spectrum over the
    // band in force, as a capture does.
    ApplyCustomPfdInForce(result);
    return true;
}

std::int32_t TruncToInt(float v) {
    if (!(v > -2147483648.0f && v < 2147483648.0f)) {
        if (std::isnan(v)) return 0;
        return v > 0 ? std::numeric_limits<std::int32_t>::max()
                     : std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(v);
}
