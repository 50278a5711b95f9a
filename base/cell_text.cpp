#include "base/cell_text.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "base/text8.h"

namespace {

// The longest number cell read (blanks dropped).
constexpr std::size_t kMaxNumberCell = 64;

// The cell as from_chars reads it: ',' as '.', no plus sign; false for a
// character no number holds.
bool numberChars(std::string_view cell, char (&buf)[kMaxNumberCell], std::size_t& size,
                 std::size_t& begin) {
    cell = TrimCellBlanks(cell);
    if (cell.empty() || cell.size() > kMaxNumberCell) return false;
    bool digit = false;
    for (std::size_t i = 0; i < cell.size(); ++i) {
        const char c = cell[i] == ',' ? '.' : cell[i];
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c != '.' && c != '-' && c != '+' && c != 'e' && c != 'E')
            return false;
        buf[i] = c;
    }
    size = cell.size();
    begin = buf[0] == '+' ? 1 : 0;
    return digit;
}

// Below the smallest value: the exponent is negative (the text has one and
// its sign is '-'), as from_chars reports an underflow and an overflow alike.
bool belowRange(const char* begin, const char* end) {
    for (const char* p = begin; p != end; ++p)
        if (*p == 'e' || *p == 'E') return p + 1 != end && p[1] == '-';
    return false;
}

template <class T>
bool readNumber(std::string_view cell, T& value) {
    char buf[kMaxNumberCell];
    std::size_t size = 0;
    std::size_t begin = 0;
    if (!numberChars(cell, buf, size, begin)) return false;
    const char* const first = buf + begin;
    const char* const last = buf + size;
    T v{};
    const auto res = std::from_chars(first, last, v, std::chars_format::general);
    if (res.ptr != last) return false;
    if (res.ec == std::errc::result_out_of_range) {
        if (!belowRange(first, last)) return false;
        v = *first == '-' ? -T(0) : T(0);
    } else if (res.ec != std::errc() || !std::isfinite(v)) {
        return false;
    }
    value = v;
    return true;
}

}  // namespace

TLineRefusal RefuseLine(std::string_view key, long long line, std::string_view first,
                        std::string_view second) {
    constexpr std::size_t kNamed = 40;
    return {std::string(key), line, std::string(CutText8(first, kNamed)),
            std::string(CutText8(second, kNamed))};
}

std::string_view TrimCellBlanks(std::string_view cell) {
    const std::size_t from = cell.find_first_not_of(' ');
    if (from == std::string_view::npos) return {};
    return cell.substr(from, cell.find_last_not_of(' ') - from + 1);
}

bool ReadCellNumber(std::string_view cell, float& value) { return readNumber(cell, value); }
bool ReadCellNumber(std::string_view cell, double& value) { return readNumber(cell, value); }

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
