#include "app/update/instrument_file_check.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kCoefficientFileSize = 24;
constexpr std::size_t kMaxLinearityBytes = 65536 * 4;
constexpr std::size_t kMaxPixelGainBytes = 1024 * 4;
constexpr std::size_t kMaxShiftLines = 8;
constexpr std::size_t kMaxBandGainLines = 32;
constexpr std::size_t kMaxMatrixSize = 1024;

bool fail(std::string* reason, const char* text) {
    if (reason) *reason = text;
    return false;
}

// The lines of a text in which every line ends with CR LF. False when the
// text is empty or its last line has no CR LF.
bool splitCrLfLines(std::string_view text, std::vector<std::string_view>* lines) {
    lines->clear();
    if (text.empty()) return false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find("\r\n", pos);
        if (end == std::string_view::npos) return false;
        lines->push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    return true;
}

// A float at the start of text (after blanks); advances text past it.
bool takeFloat(std::string_view* text, double* value) {
    std::size_t i = 0;
    while (i < text->size() && (*text)[i] == ' ') ++i;
    const char* first = text->data() + i;
    const char* last = text->data() + text->size();
    if (first < last && *first == '+') ++first;
    double v = 0;
    const auto r = std::from_chars(first, last, v, std::chars_format::general);
    if (r.ec != std::errc() || !std::isfinite(v)) return false;
    *value = v;
    text->remove_prefix(std::size_t(r.ptr - text->data()));
    return true;
}

bool takeInteger(std::string_view* text) {
    std::size_t i = 0;
    while (i < text->size() && (*text)[i] == ' ') ++i;
    const char* first = text->data() + i;
    const char* last = text->data() + text->size();
    if (first < last && *first == '+') ++first;
    long long v = 0;
    const auto r = std::from_chars(first, last, v);
    if (r.ec != std::errc()) return false;
    text->remove_prefix(std::size_t(r.ptr - text->data()));
    return true;
}

bool takeChar(std::string_view* text, char c) {
    if (text->empty() || text->front() != c) return false;
    text->remove_prefix(1);
    return true;
}

bool onlyBlanksLeft(std::string_view text) {
    for (char c : text)
        if (c != ' ' && c != '\t') return false;
    return true;
}

bool finiteFloats(const std::uint8_t* data, std::size_t size) {
    for (std::size_t i = 0; i + 4 <= size; i += 4) {
        float f;
        std::memcpy(&f, data + i, 4);
        if (!std::isfinite(f)) return false;
    }
    return true;
}

bool checkFloatTable(const std::uint8_t* data, std::size_t size, std::size_t maxBytes, std::string* reason) {
    if (size == 0 || size % 4 != 0) return fail(reason, "size is not a whole number of float values");
    if (size > maxBytes) return fail(reason, "more values than the table holds");
    if (!finiteFloats(data, size)) return fail(reason, "a value is not a finite number");
    return true;
}

bool checkShift(std::string_view text, std::string* reason) {
    std::vector<std::string_view> lines;
    if (!splitCrLfLines(text, &lines)) return fail(reason, "empty, or a line without CR LF");
    if (lines.size() > kMaxShiftLines) return fail(reason, "more than 8 lines");
    double previous = -INFINITY;
    for (std::string_view line : lines) {
        double wl = 0, shift = 0;
        if (!takeFloat(&line, &wl) || !takeChar(&line, '\t') || !takeFloat(&line, &shift) || !onlyBlanksLeft(line))
            return fail(reason, "a line is not a wavelength and a shift separated by a TAB");
        if (wl < previous) return fail(reason, "wavelengths are not ascending");
        previous = wl;
    }
    return true;
}

bool checkStrayLight(std::string_view text, std::string* reason) {
    std::vector<std::string_view> lines;
    if (!splitCrLfLines(text, &lines)) return fail(reason, "empty, or a line without CR LF");
    if (lines.size() < 2) return fail(reason, "fewer than two lines");
    for (std::string_view line : lines) {
        double v = 0;
        if (!takeFloat(&line, &v) || !onlyBlanksLeft(line)) return fail(reason, "a line is not a number");
    }
    return true;
}

bool checkBandGain(std::string_view text, std::string* reason) {
    std::vector<std::string_view> lines;
    if (!splitCrLfLines(text, &lines)) return fail(reason, "empty, or a line without CR LF");
    if (lines.size() > kMaxBandGainLines) return fail(reason, "more than 32 lines");
    for (std::string_view line : lines) {
        double lo = 0, hi = 0, factor = 0;
        if (!takeFloat(&line, &lo) || !takeChar(&line, '\t') || !takeFloat(&line, &hi) || !takeChar(&line, '\t') ||
            !takeInteger(&line) || !takeChar(&line, '\t') || !takeFloat(&line, &factor) || !onlyBlanksLeft(line))
            return fail(reason, "a line is not low, high, a whole number and a factor separated by TABs");
    }
    return true;
}

bool checkMatrix(std::string_view text, std::string* reason) {
    std::vector<std::string_view> lines;
    if (!splitCrLfLines(text, &lines)) return fail(reason, "empty, or a line without CR LF");
    std::size_t n = 0;
    for (char c : lines[0])
        if (c == '\t') ++n;
    if (n == 0) return fail(reason, "the first row holds no TAB");
    if (n > kMaxMatrixSize) return fail(reason, "matrix larger than the sensor");
    if (lines.size() != n) return fail(reason, "the number of rows differs from the number of columns");
    for (std::size_t row = 0; row < n; ++row) {
        std::string_view line = lines[row];
        for (std::size_t col = 0; col < n; ++col) {
            double v = 0;
            if (!takeFloat(&line, &v)) return fail(reason, "a matrix value is not a number");
            const bool last = col + 1 == n;
            if (!takeChar(&line, '\t') && !(last && row > 0 && line.empty()))
                return fail(reason, "a matrix value is not followed by a TAB");
        }
        if (!line.empty()) return fail(reason, "a row holds more values than the matrix has columns");
    }
    return true;
}

}  // namespace

bool HasInstrumentFileLayout(std::string_view name) {
    return name == "CALWAV.CFG" || name == "LINEAR.CFG" || name == "CALPOINT.CFG" || name == "WaveLengthShift.CFG" ||
           name == "StrayLight.CFG" || name == "matrixC.txt" || name == "mgain.txt";
}

bool CheckInstrumentFile(std::string_view name, const std::uint8_t* data, std::size_t size, std::string* reason) {
    if (!HasInstrumentFileLayout(name)) return true;
    if (data == nullptr || size == 0) return fail(reason, "empty file");
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (name == "CALWAV.CFG") {
        if (size != kCoefficientFileSize) return fail(reason, "a coefficient file holds exactly 24 bytes");
        if (!finiteFloats(data, size)) return fail(reason, "a coefficient is not a finite number");
        return true;
    }
    if (name == "LINEAR.CFG") return checkFloatTable(data, size, kMaxLinearityBytes, reason);
    if (name == "CALPOINT.CFG") return checkFloatTable(data, size, kMaxPixelGainBytes, reason);
    if (name == "WaveLengthShift.CFG") return checkShift(text, reason);
    if (name == "StrayLight.CFG") return checkStrayLight(text, reason);
    if (name == "mgain.txt") return checkBandGain(text, reason);
    return checkMatrix(text, reason);
}
