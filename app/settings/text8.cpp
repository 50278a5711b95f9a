#include "app/settings/text8.h"

namespace {

// Windows-1252 at 0x80..0x9F; the bytes it leaves undefined keep their
// code (as the system's conversion does).
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t cp1252(unsigned char b) { return b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char16_t(b); }

// Length of the valid UTF-8 sequence at p (shortest form, no surrogates,
// at most U+10FFFF), or 0.
int utf8Length(const unsigned char* p, qsizetype left, char32_t* code) {
    const unsigned char b = p[0];
    int n = 0;
    char32_t c = 0;
    if (b < 0x80) {
        *code = b;
        return 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
        n = 2, c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3, c = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4, c = b & 0x07;
    } else {
        return 0;
    }
    if (left < n) return 0;
    for (int i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        c = (c << 6) | (p[i] & 0x3F);
    }
    if ((n == 3 && c < 0x800) || (n == 4 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    *code = c;
    return n;
}

}  // namespace

QString DecodeUtf8Or1252(QByteArrayView bytes) {
    QString out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size;) {
        char32_t code = 0;
        const int n = utf8Length(p + i, size - i, &code);
        if (n == 0) {
            out += QChar(cp1252(p[i]));
            ++i;
            continue;
        }
        if (code < 0x10000) {
            out += QChar(char16_t(code));
        } else {
            const char32_t ucs4[1] = {code};
            out += QString::fromUcs4(ucs4, 1);
        }
        i += n;
    }
    return out;
}
