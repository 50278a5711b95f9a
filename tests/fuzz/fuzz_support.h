// What the fuzz targets share: the count of inputs their reader took (the
// replay checks that every seed is read) and the check of a writer's round
// trip (what was read is written, the text written is read again and must
// write the same text). A failed check prints where the texts part and
// aborts, so that libFuzzer keeps the input.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

// Inputs that the target's reader took.
inline long gFuzzAccepted = 0;
inline void FuzzAccepted() { ++gFuzzAccepted; }

[[noreturn]] inline void FuzzRoundTripFailed(const char* what, std::string_view written,
                                             std::string_view again = {}) {
    std::size_t at = 0;
    while (at < written.size() && at < again.size() && written[at] == again[at]) ++at;
    const std::size_t from = at > 80 ? at - 80 : 0;
    std::fprintf(
        stderr, "round trip: %s (byte %zu of %zu)\nwritten: %.*s\nread back: %.*s\n", what, at,
        written.size(), static_cast<int>(std::min<std::size_t>(written.size() - from, 240)),
        written.data() + from,
        static_cast<int>(std::min<std::size_t>(again.size() - std::min(from, again.size()), 240)),
        again.data() + std::min(from, again.size()));
    std::abort();
}

// The texts read from the input (IDs, memos, names, a title, joined) and
// those read back from what was written of them must agree: a text read
// writes back as it was read.
inline void CheckTextsKept(const std::string& read, const std::string& readBack) {
    if (read != readBack)
        FuzzRoundTripFailed("a text read is written back otherwise", read, readBack);
}

namespace fuzz_detail {

// The cells of a text: runs between TAB, CR and LF.
inline bool NextCell(std::string_view text, std::size_t& pos, std::string_view& cell, char& end) {
    if (pos >= text.size()) return false;
    const std::size_t stop = text.find_first_of("\t\r\n", pos);
    const std::size_t e = stop == std::string_view::npos ? text.size() : stop;
    cell = text.substr(pos, e - pos);
    end = e < text.size() ? text[e] : '\0';
    pos = e + 1;
    return true;
}

inline std::optional<double> Number(std::string_view cell) {
    if (cell.empty() || cell.size() > 64) return std::nullopt;
    const std::string s(cell);
    char* stop = nullptr;
    const double v = std::strtod(s.c_str(), &stop);
    if (stop != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace fuzz_detail

// True when b has a's lines and cells, the same texts, and numbers that
// differ at most in their last digits (1e-3 relative, 1e-5 absolute).
inline bool SameUpToRounding(std::string_view a, std::string_view b) {
    std::size_t pa = 0, pb = 0;
    std::string_view ca, cb;
    char ea = 0, eb = 0;
    for (;;) {
        const bool more = fuzz_detail::NextCell(a, pa, ca, ea);
        if (more != fuzz_detail::NextCell(b, pb, cb, eb)) return false;
        if (!more) return true;
        if (ea != eb) return false;
        if (ca == cb) continue;
        const std::optional<double> x = fuzz_detail::Number(ca);
        const std::optional<double> y = fuzz_detail::Number(cb);
        if (!x || !y) return false;
        if (std::fabs(*x - *y) > 1e-3 * std::max(std::fabs(*x), std::fabs(*y)) + 1e-5) return false;
    }
}

// written is the text written of what an input read as. readWrite reads a
// text and returns the text written of what it read (nothing when it
// refuses the text or cannot write what it read). The written text must read
// back and write the same text again; with numbersComputed (quantities
// computed again from a spectrum read back in its written digits) the
// numbers may differ in their last digits.
template <class ReadWrite>
void CheckRoundTrip(const std::string& written, ReadWrite readWrite, bool numbersComputed) {
    const std::optional<std::string> again = readWrite(written);
    if (!again) FuzzRoundTripFailed("the text written is refused", written);
    if (*again == written) return;
    if (!numbersComputed || !SameUpToRounding(written, *again))
        FuzzRoundTripFailed("the text written reads back otherwise", written, *again);
}
