#include "base/cell_text.h"

#include <charconv>
#include <climits>
#include <cmath>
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

// The trimmed cell as from_chars reads it: ',' as '.', without a leading
// '+'; false for a character no number holds (from_chars would take "nan",
// "inf" and hexadecimal digits as well), for two signs ("+-1") and for a
// cell too long.
bool numberChars(std::string_view cell, char (&buf)[kMaxNumberCell], std::size_t& size) {
    if (cell.empty() || cell.size() > kMaxNumberCell) return false;
    if (cell[0] == '+') {
        cell.remove_prefix(1);
        if (cell.empty() || cell[0] == '-' || cell[0] == '+') return false;
    }
    for (std::size_t i = 0; i < cell.size(); ++i) {
        const char c = cell[i] == ',' ? '.' : cell[i];
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return false;
        buf[i] = c;
    }
    size = cell.size();
    return true;
}

}  // namespace

TLineRefusal RefuseLine(std::string_view key, long long line, std::string_view first,
                        std::string_view second) {
    constexpr std::size_t kNamed = 40;
    return {std::string(key), line, std::string(CutText8(first, kNamed)),
            std::string(CutText8(second, kNamed))};
}

std::string_view TrimCell(std::string_view cell) {
    const std::size_t from = cell.find_first_not_of(" \t");
    if (from == std::string_view::npos) return {};
    return cell.substr(from, cell.find_last_not_of(" \t") - from + 1);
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
