/*
 * Checks number texts and turns floats into decimal text without depending on the process locale.
 * The fixed-decimal formatters, the pattern formatter and the auto and coarse pickers each choose
 * a count of decimals and pass it to formatDecimals. That function rounds on the digit string of
 * the value's 18-significant-digit scientific form, not in binary arithmetic. FormatGeneral and
 * FormatInteger call std::to_chars directly. Every formatter overwrites out and returns it, so
 * calls can be chained.
 */
#include "colour/number_text.h"

#include <charconv>
#include <cmath>
#include <cstring>

// One pass rejects any character other than digits, separators and a leading '-'. The separator
// count and the end characters are checked afterwards, so "-" alone and "-,5" pass while "1.2.3"
// and "5," fail.
bool IsFloatTextA(const char* text) {
    if (!text || !*text) return false;
    int separators = 0;
    const char* p = text;
    for (; *p; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9') continue;
        if (c == '.' || c == ',') {
            ++separators;
        } else if (!(c == '-' && p == text)) {
            return false;
        }
    }
    if (separators > 1) return false;
    const char firstChar = text[0];
    // The loop leaves p on the terminator, and the text is known to be non-empty, so p[-1] is its
    // last character.
    const char lastChar = p[-1];
    if (firstChar == '.' || firstChar == ',' || lastChar == '.' || lastChar == ',') return false;
    return true;
}

namespace {

// Formats |value| with d decimals, rounding half away from zero on the
// 18-significant-digit decimal expansion of the value.
void formatDecimals(std::string& out, float value, int d, char sep) {
    if (std::isnan(value)) {
        out = "NAN";
        return;
    }
    if (std::isinf(value)) {
        out = value > 0 ? "INF" : "-INF";
        return;
    }
    const bool negative = std::signbit(value);
    const double a = std::fabs(static_cast<double>(value));

    // "d.ddddddddddddddddde+XX": 18 significant digits.
    char sci[40];
    // Precision 17 after the point gives 18 significant digits, so at most 18 digits reach the
    // 20-byte digits array; the point itself is skipped while copying.
    const auto res = std::to_chars(sci, sci + sizeof sci, a, std::chars_format::scientific, 17);
    char digits[20];
    int n = 0;
    const char* p = sci;
    for (; p < res.ptr && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits[n++] = *p;
    int exponent = 0;
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), res.ptr, exponent);

    // For 0.006 with d = 2 the exponent is -3, so pointPos is -2 and keep is 0. The first digit
    // '6' rounds up, n becomes 0, the carry branch writes '1' and pointPos becomes -1, and the
    // text is "0.01".
    int pointPos = exponent + 1;  // digits before the decimal point
    const int keep = pointPos + d;
    // A negative keep puts even the first digit past the rounding position, so the value is below
    // half a unit of the last decimal.
    if (keep < 0) {
        n = 0;  // far below the last decimal: zero
    } else if (keep < n) {
        const bool up = digits[keep] >= '5';
        n = keep;
        if (up) {
            // 9.996 with d = 2 keeps "999" and rounds up from '6': each 9 turns to 0, the carry
            // leaves the first digit, the digits become "1000" with pointPos 2, and the text is
            // "10.00".
            int i = n - 1;
            while (i >= 0 && digits[i] == '9') digits[i--] = '0';
            if (i >= 0) {
                ++digits[i];
            } else {
                // Carry out of the first digit: 1 followed by the zeros.
                std::memmove(digits + 1, digits, static_cast<std::size_t>(n));
                digits[0] = '1';
                ++n;
                ++pointPos;
            }
        }
    }
    // Positions before the first kept digit or past the last read as '0'.
    auto digitAt = [&](int pos) { return pos >= 0 && pos < n ? digits[pos] : '0'; };

    std::string text;
    text.reserve(static_cast<std::size_t>((pointPos > 0 ? pointPos : 1) + d + 2));
    if (pointPos <= 0) {
        text.push_back('0');
    } else {
        for (int i = 0; i < pointPos; ++i) text.push_back(digitAt(i));
    }
    if (d > 0) {
        text.push_back(sep);
        for (int i = 0; i < d; ++i) text.push_back(digitAt(pointPos + i));
    }
    // The sign is judged on the rounded digits, so -0.001 with two decimals gives "0.00" and -0.0
    // gives "0".
    bool allZero = true;
    for (int i = 0; i < n; ++i)
        if (digits[i] != '0') allZero = false;
    out.clear();
    if (negative && !allZero) out.push_back('-');
    out += text;
}

}  // namespace

std::string& FormatFixed0(std::string& out, float value, char sep) {
    formatDecimals(out, value, 0, sep);
    return out;
}
std::string& FormatFixed1(std::string& out, float value, char sep) {
    formatDecimals(out, value, 1, sep);
    return out;
}
std::string& FormatFixed2(std::string& out, float value, char sep) {
    formatDecimals(out, value, 2, sep);
    return out;
}
std::string& FormatFixed3(std::string& out, float value, char sep) {
    formatDecimals(out, value, 3, sep);
    return out;
}
std::string& FormatFixed4(std::string& out, float value, char sep) {
    formatDecimals(out, value, 4, sep);
    return out;
}
std::string& FormatFixed5(std::string& out, float value, char sep) {
    formatDecimals(out, value, 5, sep);
    return out;
}
std::string& FormatFixed6(std::string& out, float value, char sep) {
    formatDecimals(out, value, 6, sep);
    return out;
}

std::string& FormatPattern(std::string& out, float value, std::string_view pattern, char sep,
                           char group) {
    // Only the characters after the first '.' count: each '0' is a required decimal, each '#' an
    // optional one, and anything else is ignored. A pattern without '.' gives no decimals.
    const std::size_t point = pattern.find('.');
    const std::string_view whole = pattern.substr(0, point);
    int required = 0;
    int optional = 0;
    if (point != std::string_view::npos) {
        for (const char c : pattern.substr(point + 1)) {
            if (c == '0')
                ++required;
            else if (c == '#')
                ++optional;
        }
    }
    formatDecimals(out, value, required + optional, sep);
    // NaN and infinity texts stay as formatDecimals wrote them, without trimming or grouping.
    if (!std::isfinite(value)) return out;
    std::size_t end = out.find(sep);
    if (end != std::string::npos) {
        // Optional decimals that are trailing zeros go, and the point with
        // the last decimal.
        const std::size_t least = end + 1 + static_cast<std::size_t>(required);
        while (out.size() > least && out.back() == '0') out.pop_back();
        if (out.size() == end + 1) out.pop_back();
    } else {
        end = out.size();
    }
    if (group != 0 && whole.find(',') != std::string_view::npos) {
        const std::size_t first = out[0] == '-' ? 1 : 0;
        // Marks are inserted from right to left, so lower positions stay valid after each insert,
        // and the loop stops before the minus sign. -1234567.5 becomes "-1,234,567.5".
        for (std::size_t at = end; at > first + 3; at -= 3) out.insert(at - 3, 1, group);
    }
    return out;
}

std::string& FormatFloatAuto(std::string& out, float value, char sep) {
    // Any negative value is below 1 and gets four decimals, just as 0.5 does.
    int d = 0;
    if (value < 1.0f)
        d = 4;
    else if (value < 10.0f)
        d = 3;
    else if (value < 100.0f)
        d = 2;
    else if (value < 1000.0f)
        d = 1;
    formatDecimals(out, value, d, sep);
    return out;
}

std::string& FormatFloatCoarse(std::string& out, float value, char sep) {
    // n = trunc(|v|), compared without converting (no overflow for big values).
    const double n = std::floor(std::fabs(static_cast<double>(value)));
    int d = 0;
    // n is whole, so exactly 100 still gets one decimal. A NaN passes no test and keeps d = 0; it
    // prints "NAN" anyway.
    if (n > 100.0)
        d = 0;
    else if (n >= 10.0)
        d = 1;
    else if (n >= 1.0)
        d = 2;
    else if (n == 0.0)
        d = 4;
    formatDecimals(out, value, d, sep);
    return out;
}

std::string& FormatGeneral(std::string& out, float value, char sep) {
    if (std::isnan(value)) return out = "NAN";
    if (std::isinf(value)) return out = value > 0 ? "INF" : "-INF";
    char buf[48];
    // to_chars in general form with 15 digits drops trailing zeros and chooses exponent form
    // itself; only '.' and 'e' are rewritten afterwards.
    const auto res = std::to_chars(buf, buf + sizeof buf, static_cast<double>(value),
                                   std::chars_format::general, 15);
    out.assign(buf, res.ptr);
    for (char& c : out) {
        if (c == '.')
            c = sep;
        else if (c == 'e')
            c = 'E';
    }
    return out;
}

std::string& FormatInteger(std::string& out, long long value) {
    // 24 bytes hold the longest long long text, 20 characters including the minus sign.
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.assign(buf, res.ptr);
    return out;
}
