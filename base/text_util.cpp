/*
 * Implements the wide and narrow text helpers and the locale-free number reading. SpcTextToFloatW
 * finds its separator with SpcWcsFindFrom1, so the first character needs separate handling;
 * SpcTextToIntW and SpcTextToFloatA both reduce to it.
 */
#include "base/text_util.h"

#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <system_error>

namespace {

constexpr int kNarrowNumberLength = 127;  // characters SpcTextToFloatA reads

// Passes through signed char so bytes 0x80..0xFF sign-extend: e.g. 0xE9 becomes -23 and then
// 0xFFE9.
char16_t widen(char c) {
    return static_cast<char16_t>(static_cast<short>(static_cast<signed char>(c)));
}

// Digit value as the conversion reads it: any character counts.
double digit(char16_t c) { return static_cast<double>(c) - 48.0; }

bool isSeparator(char16_t c) { return c == u'.' || c == u','; }

}  // namespace

void SpcWcsCopy(char16_t* target, const char16_t* source) {
    if (!source) {
        target[0] = 0;
        return;
    }
    int i = 0;
    for (; source[i]; ++i) target[i] = source[i];
    target[i] = 0;
}

void SpcWcsAppend(char16_t* target, const char16_t* source) {
    // target must already hold a terminated text; the copy starts on its terminator.
    SpcWcsCopy(target + SpcWcsLength(target), source);
}

void SpcWidenCopy(char16_t* target, const char* source) {
    if (!source) {
        target[0] = 0;
        return;
    }
    int i = 0;
    for (; source[i]; ++i) target[i] = widen(source[i]);
    target[i] = 0;
}

void SpcWidenAppend(char16_t* target, const char* source) {
    SpcWidenCopy(target + SpcWcsLength(target), source);
}

void SpcNarrowCopy(char* target, const char16_t* source) {
    if (!source) {
        target[0] = 0;
        return;
    }
    int i = 0;
    // Keeps the low byte only, so U+20AC becomes 0xAC.
    for (; source[i]; ++i) target[i] = static_cast<char>(source[i] & 0xFF);
    target[i] = 0;
}

int SpcWcsLength(const char16_t* text) {
    if (!text) return 0;
    int n = 0;
    while (text[n]) ++n;
    return n;
}

// Returns the 1-based position; e.g. the point in 1.5 gives 2.
int SpcWcsFindFrom1(const char16_t* text, char16_t c) {
    if (!text || !text[0]) return -1;
    for (int i = 1; text[i]; ++i)
        if (text[i] == c) return i + 1;
    return -1;
}

int SpcFindCharA(const char* text, char c) {
    if (!text || !text[0]) return -1;
    for (int i = 1; text[i]; ++i)
        if (text[i] == c) return i + 1;
    return -1;
}

int SpcCountCharA(const char* text, char c) {
    if (!text || !text[0]) return 0;
    int n = 0;
    for (int i = 1; text[i]; ++i)
        if (text[i] == c) ++n;
    return n;
}

float SpcTextToFloatW(const char16_t* text) {
    const int n = SpcWcsLength(text);
    if (n == 0) return 0.0f;
    // A point is looked for first; a comma counts only when no point follows the first character.
    int s = SpcWcsFindFrom1(text, u'.');
    if (s == -1) s = SpcWcsFindFrom1(text, u',');

    int begin = 0;
    double sign = 1.0;
    if (text[0] == u'-') {
        sign = -1.0;
        begin = 1;
    }
    // A separator right at the start of the digits ("-.5", or ".5", which the
    // search from the second character does not see).
    if (begin < n && isSeparator(text[begin]) && (s == -1 || s - 1 > begin)) s = begin + 1;
    // e.g. -.5: the point is found at position 2 and begin is 1, so integerEnd is 1 and no integer
    // digits are read; for .5 the check above sets s to 1.
    const int integerEnd = s == -1 ? n : s - 1;

    // Integer part: in double, so that long digit runs cannot wrap.
    double v = 0.0;
    for (int i = begin; i < integerEnd; ++i) v = v * 10.0 + digit(text[i]);
    // Characters below '0' count negative, so the sum may fall below zero; both bounds clamp to
    // the float range before narrowing.
    if (v > FLT_MAX) v = FLT_MAX;
    if (v < -FLT_MAX) v = -FLT_MAX;
    if (s == -1) return static_cast<float>(sign * v);

    // Fraction, in single precision, from the last character back.
    float f = 0.0f;
    // Works from the right: 1.25 gives (5 + 0) * 0.1 = 0.5, then (2 + 0.5) * 0.1 = 0.25.
    for (int i = n - 1; i >= s; --i) f = static_cast<float>((digit(text[i]) + f) * 0.1);
    const float sum = static_cast<float>(v) + f;
    // A sum that overflows to infinity is replaced by FLT_MAX before the sign is applied.
    return static_cast<float>(sign * (std::isfinite(sum) ? sum : FLT_MAX));
}

int SpcTextToIntW(const char16_t* text) {
    const float v = SpcTextToFloatW(text);
    if (std::isnan(v)) return 0;
    // 2147483648.0f is 2^31, the first float past INT_MAX; bounding first keeps the cast within
    // range.
    if (v >= 2147483648.0f) return INT_MAX;
    if (v <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(v);
}

float SpcTextToFloatA(const char* text) {
    // Room for 127 characters and the terminator; longer texts are cut there.
    char16_t wide[kNarrowNumberLength + 1];
    int i = 0;
    if (text)
        for (; i < kNarrowNumberLength && text[i]; ++i) wide[i] = widen(text[i]);
    wide[i] = 0;
    return SpcTextToFloatW(wide);
}

// e.g. bytes a, b, CR, LF, c, d with start 0 and size 6: the CR at 2 is followed by LF, so the
// result is 2.
int FindLineEnd(const char* buffer, int start, int size) {
    if (!buffer || start < 0 || size <= 0 || start >= size) return -1;
    // The LF must lie inside the buffer too: a CR in the last byte is no line end.
    for (int i = start; i + 1 < size; ++i)
        if (buffer[i] == '\r' && buffer[i + 1] == '\n') return i - start;
    return -1;
}
