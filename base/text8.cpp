/*
 * Decodes 8-bit text as UTF-8 with a per-byte Windows-1252 fallback, and cuts UTF-8 or UTF-16
 * texts without splitting a character. Text8ToUtf16 and CutText8 both ask utf8Sequence whether the
 * bytes at a position form one valid sequence, so both treat the same bytes as single Windows-1252
 * characters.
 */
#include "base/text8.h"

#include <cstdint>

#include "base/byte_order_mark.h"

namespace {

// Windows-1252 characters of the bytes 0x80..0x9F; the five unassigned
// bytes keep their own code.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Only 0x80..0x9F differ from Latin-1; every other byte maps to the code unit of the same value,
// e.g. 0x80 gives U+20AC and 0xE9 stays U+00E9.
char16_t cp1252(std::uint8_t b) {
    return b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : static_cast<char16_t>(b);
}

// Length of the valid UTF-8 sequence at text[i] (2 to 4), with its code
// point; 0 when the bytes there are no valid multi-byte sequence.
int utf8Sequence(std::string_view text, std::size_t i, char32_t& cp) {
    const auto at = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
    const std::uint8_t lead = at(i);
    int len = 0;
    char32_t min = 0;
    // Leads C0, C1 and F5..FF are refused at once, since they can only begin overlong or
    // out-of-range sequences.
    if (lead >= 0xC2 && lead <= 0xDF) {
        len = 2;
        cp = lead & 0x1F;
        min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        len = 3;
        cp = lead & 0x0F;
        min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        len = 4;
        cp = lead & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (i + static_cast<std::size_t>(len) > text.size()) return 0;
    for (int k = 1; k < len; ++k) {
        const std::uint8_t c = at(i + static_cast<std::size_t>(k));
        if ((c & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    // Rejects overlong forms, values past U+10FFFF and surrogates; e.g. E0 80 80 decodes to 0,
    // below the 0x800 minimum, so it yields 0.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

}  // namespace

std::u16string Text8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<std::uint8_t>(text[i]);
        char32_t cp = 0;
        // ASCII bytes skip decoding; a rejected lead is read as one Windows-1252 character and
        // decoding resumes at the next byte, so a stray continuation byte is read that way too.
        const int len = b < 0x80 ? 0 : utf8Sequence(text, i, cp);
        if (len == 0) {
            out.push_back(cp1252(b));
            ++i;
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char16_t>(cp));
            i += static_cast<std::size_t>(len);
        } else {
            // Splits into a surrogate pair; e.g. U+1F600 leaves 0xF600, giving D800 + 0x3D = D83D
            // and DC00 + 0x200 = DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
            i += static_cast<std::size_t>(len);
        }
    }
    return out;
}

std::u16string_view CutText16(std::u16string_view text, std::size_t maxUnits) {
    if (text.size() <= maxUnits) return text;
    const auto high = [](char16_t c) { return c >= 0xD800 && c <= 0xDBFF; };
    const auto low = [](char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; };
    // Backs off one unit only when the cut falls inside a pair: e.g. maxUnits 3 over a, b, D83D,
    // DE00 returns a, b.
    if (maxUnits > 0 && high(text[maxUnits - 1]) && low(text[maxUnits]))
        return text.substr(0, maxUnits - 1);
    return text.substr(0, maxUnits);
}

std::string_view CutText8(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    // A sequence that starts up to three bytes before the cut and runs past it
    // is left out whole.
    for (std::size_t back = 1; back <= 3 && back <= maxBytes; ++back) {
        // e.g. a, C3, A9 with maxBytes 2: back 1 finds lead C3 at 1, a 2-byte sequence ending past
        // 2, so the result is just a.
        const std::size_t start = maxBytes - back;
        const auto b = static_cast<std::uint8_t>(text[start]);
        if ((b & 0xC0) == 0x80) continue;  // continuation byte: look further back
        char32_t cp = 0;
        const int len = b < 0x80 ? 0 : utf8Sequence(text, start, cp);
        if (len > 0 && start + static_cast<std::size_t>(len) > maxBytes)
            return text.substr(0, start);
        // An ASCII lead, an invalid lead or a sequence that ends within the limit means the cut
        // already falls between characters.
        break;
    }
    return text.substr(0, maxBytes);
}

std::string_view SkipUtf8ByteOrderMark(std::string_view text) {
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    // Compares the first three bytes; a shorter text cannot match and is returned unchanged.
    return text.substr(0, kMark.size()) == kMark ? text.substr(kMark.size()) : text;
}
