// The calibration files of an instrument, parsed from their bytes into the
// engine context. Every count, size, record number and name is checked
// against the file and the engine's tables before it is used; numbers are
// read without the process locale; a value that is not a finite number
// refuses its file.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/shims.h"
#include "colour/matrix.h"
#include "device/measure_engine.h"

namespace {

// Little-endian whatever the host's byte order: bytes 01 02 03 04 give 0x04030201.
std::uint32_t readU32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}
// The four little-endian bytes are taken as a float's bit pattern through memcpy, so the pointer
// need not be aligned, and NaN or infinity patterns come through unchanged for allFinite to catch.
float readF32(const std::uint8_t* p) {
    const std::uint32_t bits = readU32(p);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}
// Inverse of readU32: the low byte is written first.
void putU32(std::uint8_t* p, std::uint32_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
    p[2] = std::uint8_t(v >> 16);
    p[3] = std::uint8_t(v >> 24);
}
// Stores the float's bit pattern little-endian, so readF32 on the same bytes gives the same value
// back.
void putF32(std::uint8_t* p, float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    putU32(p, bits);
}

// The six C whitespace characters; trim and fields share this set, so a lone CR or LF left inside
// a line acts as a separator.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// A number like the C scan conversions read it: optional sign, decimal
// digits with point and exponent. It must fill the whole text (blanks
// trimmed) and be finite.
template <class T>
bool parseReal(std::string_view s, T* out) {
    s = trim(s);
    if (s.empty()) return false;
    bool negative = false;
    // from_chars does not take a leading '+', so the sign is removed here and applied after
    // parsing; a second sign, as in "+-1" or "--2", is refused.
    if (s.front() == '+' || s.front() == '-') {
        negative = s.front() == '-';
        s.remove_prefix(1);
        if (s.empty() || s.front() == '+' || s.front() == '-') return false;
    }
    T v{};
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    // Trailing text such as "1.5x" leaves ptr short of the end, "1e999" gives result_out_of_range,
    // and "inf" or "nan" parse but fail isfinite; all of them are refused.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v)) return false;
    *out = negative ? -v : v;
    return true;
}

bool parseUnsigned(std::string_view s, std::uint32_t* out) {
    s = trim(s);
    // One leading '+' is allowed; a '-' reaches from_chars, which refuses it for an unsigned type,
    // and a value above 4294967295 gives result_out_of_range.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    std::uint32_t v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v, 10);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
    *out = v;
    return true;
}

bool parseInt(std::string_view s, std::int32_t* out) {
    s = trim(s);
    // Same rules as parseUnsigned for a signed 32-bit value: "-5" parses, "+-5" does not.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    std::int32_t v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v, 10);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
    *out = v;
    return true;
}

// The lines of a text file: one starts at the beginning and after every CR
// LF; a CR LF that ends the buffer starts none. A line's text stops at its
// CR LF (or at the end of the buffer).
std::vector<std::string_view> crlfLines(const std::uint8_t* data, std::uint32_t size) {
    std::vector<std::string_view> lines;
    const char* text = reinterpret_cast<const char*>(data);
    std::uint32_t start = 0;
    while (start < size) {
        std::uint32_t i = start;
        while (i < size && !(text[i] == '\r' && i + 1 < size && text[i + 1] == '\n')) ++i;
        lines.emplace_back(text + start, i - start);
        start = i + 2;  // past the CR LF (or past the end)
    }
    return lines;
}

// Splits on blanks (TAB, space) into at most max fields.
std::vector<std::string_view> fields(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    // Every run of non-blank characters becomes one field, with no limit on their number; leading,
    // trailing or repeated blanks yield no empty fields.
    while (i < s.size()) {
        while (i < s.size() && isBlank(s[i])) ++i;
        if (i >= s.size()) break;
        const std::size_t b = i;
        while (i < s.size() && !isBlank(s[i])) ++i;
        out.push_back(s.substr(b, i - b));
    }
    return out;
}

// The value lines of a small text table: blank lines are skipped; every
// other line must hold exactly the given number of fields. Empty on refusal
// (ok false).
std::vector<std::vector<std::string_view>> valueLines(const std::uint8_t* data, std::uint32_t size,
                                                      std::size_t fieldCount, std::size_t maxLines,
                                                      bool* ok) {
    std::vector<std::vector<std::string_view>> rows;
    *ok = false;
    for (std::string_view line : crlfLines(data, size)) {
        auto f = fields(line);
        if (f.empty()) continue;
        // A line with another field count, or one line more than maxLines, refuses the whole
        // table; this early return leaves ok false.
        if (f.size() != fieldCount || rows.size() >= maxLines) return {};
        rows.push_back(std::move(f));
    }
    *ok = !rows.empty();
    return rows;
}

// Checks count consecutive little-endian floats from data; the caller must make sure 4 * count
// bytes are there.
bool allFinite(const std::uint8_t* data, std::uint32_t count) {
    for (std::uint32_t k = 0; k < count; ++k)
        if (!std::isfinite(readF32(data + 4 * k))) return false;
    return true;
}

int pixelCountOf(const TMeasureEngine* e) {
    // A negative PixelCount becomes 0 and a larger one is capped at kEngMaxPixels before it serves
    // as an index or size bound.
    return std::clamp<int>(e->PixelCount, 0, kEngMaxPixels);
}

}  // namespace

// ---- Binary tables ----

bool EngParseWavelengthCoefficients(TMeasureEngine* e, const std::uint8_t* data,
                                    std::uint32_t size) {
    // Exactly 24 bytes holding six finite floats; a null buffer, another size or a NaN refuses the
    // file and installs the default coefficients.
    const bool ok = data && size == 24 && allFinite(data, 6);
    if (ok) {
        for (int k = 0; k < 6; ++k) e->WavelengthCoefficients[k] = readF32(data + 4 * k);
    } else {
        std::memcpy(e->WavelengthCoefficients, kEngDefaultCoefficients,
                    sizeof(kEngDefaultCoefficients));
        e->CoefficientCount = 6;
    }
    // Runs on both paths, so the per-pixel wavelengths are recomputed from whichever coefficients
    // were just stored.
    EngComputePixelWavelengths(e);
    return ok;
}

bool EngParseLinearity(TMeasureEngine* e, const std::uint8_t* data, std::uint32_t size) {
    // Every entry goes to 1 before any check, so a refused file leaves all of them at 1 and not a
    // previous file's values.
    for (float& v : e->Linearity) v = 1.0f;
    // A trailing part of a float would give a wrong entry: refused too.
    if (!data || size == 0 || size > kLinearityFileMax || size % 4 != 0 ||
        !allFinite(data, size / 4))
        return false;
    // Entries from size / 4 onward keep the 1 set above.
    for (std::uint32_t k = 0; k < size / 4; ++k) e->Linearity[k] = readF32(data + 4 * k);
    return true;
}

bool EngParsePixelGains(TMeasureEngine* e, const std::uint8_t* data, std::uint32_t size) {
    // As for linearity: all gains go to 1 first, so a refused file leaves them at 1 and a short
    // file leaves its tail at 1.
    for (float& v : e->PixelGain) v = 1.0f;
    if (!data || size == 0 || size > kPixelGainFileMax || size % 4 != 0 ||
        !allFinite(data, size / 4))
        return false;
    for (std::uint32_t k = 0; k < size / 4; ++k) e->PixelGain[k] = readF32(data + 4 * k);
    return true;
}

// ---- Small text tables ----

bool EngParseWavelengthShift(TMeasureEngine* e, const std::uint8_t* data, std::uint32_t size) {
    if (!data) return false;
    bool ok = false;
    // At most kEngShiftPairs - 2 lines of two numbers (wavelength, shift), leaving two slots for
    // the end points added below.
    const auto rows = valueLines(data, size, 2, kEngShiftPairs - 2, &ok);
    if (!ok) return false;
    TShiftPair lines[kEngShiftPairs - 2];
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!parseReal(rows[i][0], &lines[i].Nm) || !parseReal(rows[i][1], &lines[i].Shift))
            return false;
        // Strictly ascending: a wavelength repeated on the next line, such as 500 after 500,
        // refuses the file.
        if (i > 0 && !(lines[i].Nm > lines[i - 1].Nm)) return false;  // wavelengths ascending
    }
    const int n = static_cast<int>(rows.size());
    const int pixels = pixelCountOf(e);
    TShiftTable t{};
    t.Count = n + 2;
    // The table is padded at both ends: file lines (450, 0.2) and (600, -0.1) with pixels from 300
    // to 1100 nm give (300, 0.2), (450, 0.2), (600, -0.1), (1100, -0.1) and Count 4; with no
    // pixels both ends sit at 0 nm.
    t.Pairs[0] = {pixels > 0 ? e->PixelWavelength[0] : 0.0f, lines[0].Shift};
    for (int i = 0; i < n; ++i) t.Pairs[1 + i] = lines[i];
    t.Pairs[n + 1] = {pixels > 0 ? e->PixelWavelength[pixels - 1] : 0.0f, lines[n - 1].Shift};
    // ShiftTable is replaced only here, so any refusal above keeps the previous table.
    e->ShiftTable = t;
    return true;
}

bool EngParseStrayLight(TMeasureEngine* e, const std::uint8_t* data, std::uint32_t size) {
    if (!data) return false;
    bool ok = false;
    const auto rows = valueLines(data, size, 1, 1u << 20, &ok);
    if (!ok) return false;
    // Both start from the current values, so a one-line file changes only StrayFactor.
    float values[2] = {e->StrayFactor, e->StrayCutoffNm};
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (!parseReal(rows[i][0], &values[i == 0 ? 0 : 1])) return false;
    e->StrayFactor = values[0];
    e->StrayCutoffNm = values[1];
    return true;
}

bool EngParseBandGain(TMeasureEngine* e, const std::uint8_t* data, std::uint32_t size) {
    // The single default record (400 to 500 nm, factor 1) is installed before any check, so a null
    // or refused file leaves exactly that record.
    TBandGain fallback{};
    fallback.Count = 1;
    fallback.Records[0] = {400.0f, 500.0f, 0, 1.0f};
    e->BandGain = fallback;
    if (!data) return false;
    bool ok = false;
    // Four fields per line: low nm, high nm, an integer and a factor; at most kEngBandGainRecords
    // lines, so g.Count++ stays within Records.
    const auto rows = valueLines(data, size, 4, kEngBandGainRecords, &ok);
    if (!ok) return false;
    TBandGain g{};
    for (const auto& f : rows) {
        TBandGainRecord r{};
        if (!parseReal(f[0], &r.LowNm) || !parseReal(f[1], &r.HighNm) ||
            !parseInt(f[2], &r.Unused) || !parseReal(f[3], &r.Factor))
            return false;
        g.Records[g.Count++] = r;
    }
    // Installed only when every line parsed; a bad line anywhere leaves the default record.
    e->BandGain = g;
    return true;
}

// ---- Crosstalk matrix ----

bool EngParseMatrix(TMeasureEngine* e, const std::uint8_t* data, std::uint32_t size) {
    if (!data) return false;
    const char* text = reinterpret_cast<const char*>(data);
    auto crlfAt = [&](std::uint32_t i) {
        return text[i] == '\r' && i + 1 < size && text[i + 1] == '\n';
    };
    std::uint32_t firstEnd = 0;
    while (firstEnd < size && !crlfAt(firstEnd)) ++firstEnd;
    if (firstEnd >= size) return false;  // no CR LF: no matrix
    // The matrix order n is the number of TABs in the first line, so every cell there must be
    // followed by a TAB: "1\t0\t\r\n" gives n = 2.
    const std::uint32_t n = static_cast<std::uint32_t>(std::count(text, text + firstEnd, '\t'));
    // n must lie between 1 and the clamped pixel count; nothing in the engine has changed when
    // this refuses.
    if (n == 0 || n > static_cast<std::uint32_t>(pixelCountOf(e))) return false;

    // Cells the file does not supply stay 0.
    std::vector<float> values(std::size_t(n) * n, 0.0f);
    std::size_t stored = 0;
    std::uint32_t segment = 0;
    // Cells past n * n are counted but neither parsed nor stored; a cell within range that is not
    // a finite number refuses the file.
    auto take = [&](std::uint32_t end) {
        if (stored < values.size()) {
            float v;
            if (!parseReal(std::string_view(text + segment, end - segment), &v)) return false;
            values[stored] = v;
        }
        ++stored;
        return true;
    };
    for (std::uint32_t i = 0; i < size; ++i) {
        if (text[i] == '\t') {
            if (!take(i)) return false;
            segment = i + 1;
        } else if (crlfAt(i)) {
            // A CR LF ends a cell only when no TAB closed it just before and it holds non-blank
            // text, so "1\t0\t\r\n" gives two cells and an empty line gives none.
            const bool afterTab = i > 0 && text[i - 1] == '\t';
            if (!afterTab && !trim(std::string_view(text + segment, i - segment)).empty() &&
                !take(i))
                return false;
            segment = i + 2;
            // Steps over the LF of the pair.
            ++i;
        }
    }
    // Text after the last TAB or CR LF is never taken as a cell. The old matrix and blocks are
    // released only after this allocation succeeds, so a failure keeps the previous matrix.
    float* matrix = static_cast<float*>(SpcAlloc(values.size() * sizeof(float)));
    if (!matrix) return false;
    std::memcpy(matrix, values.data(), values.size() * sizeof(float));
    SpcFree(e->Matrix);
    SpcFreeMatrixBlocks(e->MatrixBlocks);
    e->Matrix = matrix;
    e->MatrixSize = n;
    // Without the blocks (no memory) the matrix is read whole.
    e->MatrixBlocks = SpcNewMatrixBlocks(matrix, static_cast<int>(n));
    return true;
}

// ---- Tagged table files ----

void DevDefaultWavelengthTableFile(std::uint8_t* b) {
    // The header is four 8-byte entries of a 4-byte tag (three letters and a NUL) and a
    // little-endian u32: VER, then TG1 with kTableRecords, TG2 with the selected record 0, TG3
    // with kEngShiftPairs.
    std::memset(b, 0, kWavelengthTableFileSize);
    std::memcpy(b + 0, "VER", 4);
    putU32(b + 4, 0x01000000u);
    std::memcpy(b + 8, "TG1", 4);
    putU32(b + 12, kTableRecords);
    std::memcpy(b + 16, "TG2", 4);
    putU32(b + 20, 0);
    std::memcpy(b + 24, "TG3", 4);
    putU32(b + 28, kEngShiftPairs);
    // Each record holds its own number, an in-use count of 0 and kEngShiftPairs (wavelength,
    // shift) float pairs from offset 8, all (380, 0); b must hold kWavelengthTableFileSize bytes.
    for (std::uint32_t r = 0; r < kTableRecords; ++r) {
        std::uint8_t* rec = b + kTableHeaderSize + r * kWavelengthRecordSize;
        putU32(rec, r);
        putU32(rec + 4, 0);
        for (int k = 0; k < kEngShiftPairs; ++k) {
            putF32(rec + 8 + 8 * k, 380.0f);
            putF32(rec + 12 + 8 * k, 0.0f);
        }
    }
}

int DevWavelengthTableRecord(const std::uint8_t* file, std::uint32_t size, std::uint32_t record,
                             TShiftTable* d) {
    d->Count = 0;
    // A 64-bit offset, so a huge record number cannot wrap around and pass the size check.
    const std::uint64_t at =
        std::uint64_t(kTableHeaderSize) + std::uint64_t(record) * kWavelengthRecordSize;
    if (!file || at + kWavelengthRecordSize > size) return 0;
    const std::uint8_t* rec = file + at;
    const std::uint32_t inUse = readU32(rec + 4);
    // The record must carry its own number, an in-use count of at most kEngShiftPairs and finite
    // values in every pair slot.
    if (readU32(rec) != record || inUse > kEngShiftPairs || !allFinite(rec + 8, 2 * kEngShiftPairs))
        return 0;
    for (int k = 0; k < kEngShiftPairs; ++k)
        d->Pairs[k] = {readF32(rec + 8 + 8 * k), readF32(rec + 12 + 8 * k)};
    // All pair slots are copied while Count gives how many are in use; on any refusal Count stays
    // 0 and 0 is returned.
    d->Count = static_cast<std::int32_t>(inUse);
    return 1;
}

namespace {

bool tagIs(const std::uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

std::uint8_t* copyOf(const std::uint8_t* data, std::uint32_t size) {
    auto* copy = static_cast<std::uint8_t*>(SpcAlloc(size));
    if (copy) std::memcpy(copy, data, size);
    return copy;
}

}  // namespace

bool EngParseWavelengthTable(TMeasureEngine* e, const std::uint8_t* data, std::uint32_t size) {
    // The previous copy and table are dropped first, so a refused file leaves no copy and an empty
    // table.
    SpcFree(e->WavelengthTableFile);
    e->WavelengthTableFile = nullptr;
    e->WavelengthTableFileSize = 0;
    e->WavelengthTable = TShiftTable{};
    // The version and the size are not checked for this file; the header must
    // be there and the selected record inside it.
    if (!data || size < kTableHeaderSize || !tagIs(data + 16, "TG2")) return false;
    // The u32 after the TG2 tag selects the record.
    const std::uint32_t r = readU32(data + 20);
    const std::uint64_t at =
        std::uint64_t(kTableHeaderSize) + std::uint64_t(r) * kWavelengthRecordSize;
    if (at + kWavelengthRecordSize > size) return false;
    const std::uint8_t* rec = data + at;
    // Only as many pairs as the TG3 value says, capped at kEngShiftPairs, are checked and read;
    // the other Pairs stay 0.
    const std::uint32_t copied = std::min<std::uint32_t>(readU32(data + 28), kEngShiftPairs);
    const std::uint32_t inUse = readU32(rec + 4);
    // The in-use count may not exceed the pairs read.
    if (readU32(rec) != r || inUse > copied || !allFinite(rec + 8, 2 * copied)) return false;
    // The engine keeps its own copy of the whole file; the next call releases it with SpcFree.
    std::uint8_t* copy = copyOf(data, size);
    if (!copy) return false;
    e->WavelengthTableFile = copy;
    e->WavelengthTableFileSize = size;
    for (std::uint32_t k = 0; k < copied; ++k)
        e->WavelengthTable.Pairs[k] = {readF32(rec + 8 + 8 * k), readF32(rec + 12 + 8 * k)};
    e->WavelengthTable.Count = static_cast<std::int32_t>(inUse);
    return true;
}

void EngFlatRatioSpectrum(TSpectrum* s) {
    // 401 values of 1 from 380 to 780 nm, one per nanometre; every later slot is 0, and Span and
    // Step are 0.
    s->Count = 401;
    s->StartNm = 380.0f;
    s->EndNm = 780.0f;
    s->Scale = 1.0f;
    for (int k = 0; k < kSpectrumCapacity; ++k) s->Values[k] = k < 401 ? 1.0f : 0.0f;
    s->Span = 0.0f;
    s->Step = 0.0f;
}

bool EngParseRatioSpectrum(TMeasureEngine* e, const std::uint8_t* data, std::uint32_t size) {
    // Old copy and result are dropped and a fresh result gets the flat spectrum before any check,
    // so a refused file leaves ratio 1; only a failed allocation leaves RatioResult null.
    SpcFree(e->RatioFile);
    e->RatioFile = nullptr;
    e->RatioFileSize = 0;
    if (e->RatioResult) SpcFreeResult(e->RatioResult);
    e->RatioResult = SpcNewResult();
    if (!e->RatioResult) return false;
    TSpectrum* s = e->RatioResult->Spectrum;
    EngFlatRatioSpectrum(s);

    // The size must match exactly, the version value must be nonzero and TG2 must sit at offset
    // 16.
    if (!data || size != kRatioFileSize || !tagIs(data, "VER") || readU32(data + 4) == 0 ||
        !tagIs(data + 16, "TG2"))
        return false;
    const std::uint32_t r = readU32(data + 20);
    if (r >= kTableRecords) return false;  // beyond the end of the file
    // Record layout: number, start nm, end nm, value count, scale, then floats from offset 20.
    const std::uint8_t* rec = data + kTableHeaderSize + r * kRatioRecordSize;
    // k, the TG3 value capped at kRatioMaxCopied, is how many values are checked and copied; the
    // record's count must lie between 1 and k.
    const std::uint32_t k = std::min(readU32(data + 28), kRatioMaxCopied);
    const float start = readF32(rec + 4), end = readF32(rec + 8), scale = readF32(rec + 16);
    const std::uint32_t count = readU32(rec + 12);
    // The record's number, and a spectrum that its own values fill.
    if (readU32(rec) != r || count == 0 || count > k || !std::isfinite(start) ||
        !std::isfinite(end) || !(end >= start) || !std::isfinite(scale) || !allFinite(rec + 20, k))
        return false;
    std::uint8_t* copy = copyOf(data, size);
    if (!copy) return false;
    e->RatioFile = copy;
    e->RatioFileSize = size;
    s->StartNm = start;
    s->EndNm = end;
    s->Count = static_cast<std::int32_t>(count);
    s->Scale = scale;
    // Slots from k onward are 0; slots from count to k - 1 keep the file's values.
    for (int j = 0; j < kSpectrumCapacity; ++j)
        s->Values[j] = std::uint32_t(j) < k ? readF32(rec + 20 + 4 * j) : 0.0f;
    return true;
}

// ---- Calibration matrix sets ----

void EngResetCalibrationMatrixSet(TCalibrationMatrixSet* set) {
    // Zeroed first, so no name byte or other field keeps an earlier content.
    std::memset(set, 0, sizeof *set);
    set->Count = kCalMatrixItems;
    set->CurrentItem = 0;
    for (int i = 0; i < kCalMatrixItems; ++i) {
        TCalibrationMatrix& m = set->Items[i];
        m.Number = i;
        m.IsDefault = 1;
        std::strcpy(m.Name, "NoName");
        // k % 4 == 0 picks indices 0, 4 and 8, the diagonal of a 3 x 3, so each default matrix is
        // the identity.
        for (int k = 0; k < 9; ++k) m.Data[k] = k % 4 == 0 ? 1.0 : 0.0;
    }
}

// Null when the allocation fails; otherwise every item holds its default.
TCalibrationMatrixSet* EngNewCalibrationMatrixSet() {
    auto* set = static_cast<TCalibrationMatrixSet*>(SpcAlloc(sizeof(TCalibrationMatrixSet)));
    if (set) EngResetCalibrationMatrixSet(set);
    return set;
}

namespace {

constexpr std::size_t kCmMaxLine = 127;

// Lines of a CM file, each ended by CR LF.
class CmReader {
public:
    // Reads lines in order from the start; each call to next consumes one line even when it
    // refuses it.
    CmReader(const std::uint8_t* data, std::uint32_t size)
        : text_(reinterpret_cast<const char*>(data)), size_(size) {}

    // The value text after "key:" of the next line; false when the line is
    // missing, too long, has no colon or another key.
    bool next(std::string_view key, std::string_view* value) {
        std::uint32_t i = pos_;
        while (i < size_ && !(text_[i] == '\r' && i + 1 < size_ && text_[i + 1] == '\n')) ++i;
        if (i >= size_) return false;  // no CR LF before the end
        std::string_view line(text_ + pos_, i - pos_);
        pos_ = i + 2;
        // A line longer than 127 characters is refused.
        if (line.size() > kCmMaxLine) return false;
        const std::size_t colon = line.find(':');
        // The key must match exactly up to the first colon, with no blanks around it; the value
        // keeps its blanks for the number parsers to trim: "Length: 9" gives " 9".
        if (colon == std::string_view::npos || line.substr(0, colon) != key) return false;
        *value = line.substr(colon + 1);
        return true;
    }
    bool nextUnsigned(std::string_view key, std::uint32_t* v) {
        std::string_view text;
        return next(key, &text) && parseUnsigned(text, v);
    }

private:
    const char* text_;
    std::uint32_t size_;
    std::uint32_t pos_ = 0;
};

bool parseCm(TCalibrationMatrixSet* set, const std::uint8_t* data, std::uint32_t size) {
    CmReader in(data, size);
    std::uint32_t version = 0, length = 0, current = 0;
    // Order: Version, Length (1 to kCalMatrixItems items), CurrCH (below Length), then per item
    // Item, Name, Length 9 and nine Data lines, so Length 2 needs 3 + 2 * 12 = 27 lines.
    if (!in.nextUnsigned("Version", &version) || !in.nextUnsigned("Length", &length) ||
        length == 0 || length > kCalMatrixItems || !in.nextUnsigned("CurrCH", &current) ||
        current >= length)
        return false;
    for (std::uint32_t i = 0; i < length; ++i) {
        TCalibrationMatrix& m = set->Items[i];
        std::uint32_t number = 0, values = 0;
        std::string_view name;
        // Items must be numbered 0, 1, 2 and so on in order; a gap or a repeat refuses the file.
        if (!in.nextUnsigned("Item", &number) || number != i || !in.next("Name", &name))
            return false;
        const auto words = fields(name);
        // Only the first blank-separated word is kept ("Lab A" gives "Lab"); it must be shorter
        // than kCalMatrixNameChars so the zeroed buffer keeps a NUL after it.
        if (words.empty() || words[0].size() >= kCalMatrixNameChars) return false;
        std::memset(m.Name, 0, sizeof m.Name);
        std::memcpy(m.Name, words[0].data(), words[0].size());
        if (!in.nextUnsigned("Length", &values) || values != 9) return false;
        for (double& d : m.Data) {
            std::string_view text;
            if (!in.next("Data", &text) || !parseReal(text, &d)) return false;
        }
        // Only items read in full lose their default flag; items from Length onward keep their
        // defaults.
        m.IsDefault = 0;
    }
    return true;
}

}  // namespace

bool EngParseCalibrationMatrixSet(TMeasureEngine* e, int which, const std::uint8_t* data,
                                  std::uint32_t size) {
    if (which < 0 || which > 1) return false;
    SpcFree(e->CalibrationMatrices[which]);
    TCalibrationMatrixSet* set = EngNewCalibrationMatrixSet();
    // The new default set is installed before parsing, so after any refusal the slot holds
    // defaults, or null if the allocation failed.
    e->CalibrationMatrices[which] = set;
    if (!set || !data) return false;
    if (parseCm(set, data, size)) return true;
    EngResetCalibrationMatrixSet(set);  // items read before the failure go back to their defaults
    return false;
}

// ---- Temperature gains ----

bool EngParseTemperatureGains(TMeasureEngine* e, const std::uint8_t* data, std::uint32_t size) {
    // Two exact byte sizes are accepted, one for CR LF and one for LF line ends.
    if (!data || (size != kTempGainSizeCrLf && size != kTempGainSizeLf)) return false;
    const char* text = reinterpret_cast<const char*>(data);
    // Values go into a scratch array first so that a bad line leaves TemperatureGain untouched.
    std::vector<float> rows(std::size_t(kEngTempGainRows) * kEngTempGainValues);
    std::uint32_t pos = 0;
    for (int t = 0; t < kEngTempGainRows; ++t) {
        std::uint32_t lineEnd = pos;
        while (lineEnd < size && text[lineEnd] != '\n') ++lineEnd;
        if (pos >= size) return false;  // fewer than 30 lines
        std::uint32_t start = pos;
        for (int v = 0; v < kEngTempGainValues; ++v) {
            std::uint32_t end = start;
            while (end < lineEnd && text[end] != '\t') ++end;
            // The last value may end at the line end; the others need their TAB.
            if (end >= lineEnd && v + 1 < kEngTempGainValues) return false;
            if (!parseReal(std::string_view(text + start, end - start),
                           &rows[std::size_t(t) * kEngTempGainValues + v]))
                return false;
            start = end + 1;
        }
        pos = lineEnd + 1;
    }
    // Reached only when every row parsed.
    for (int t = 0; t < kEngTempGainRows; ++t)
        std::memcpy(e->TemperatureGain[t], &rows[std::size_t(t) * kEngTempGainValues],
                    kEngTempGainValues * sizeof(float));
    return true;
}

// ---- Cache folder ----

std::u16string EngDefaultBaseFolder() {
    std::string base;
    // An absolute XDG_CACHE_HOME is used first, then an absolute HOME with ".cache" added; with
    // neither the result is empty.
    if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x == '/') {
        base = x;
    } else if (const char* h = std::getenv("HOME"); h && *h == '/') {
        base = std::string(h) + "/.cache";
    } else {
        return {};
    }
    if (base.back() != '/') base += '/';
    base += "lumora/calc/";
    std::u16string wide;
    for (unsigned char c : base) {
        // Each ASCII byte widens to one char16_t; any other byte gives an empty result.
        if (c >= 0x80) return {};  // keep to plain text; the folders are ours
        wide += static_cast<char16_t>(c);
    }
    // Must be shorter than kEngFolderChars, the same bound EngBuildCacheFolder puts on a base.
    if (wide.size() >= kEngFolderChars) return {};
    return wide;
}

std::string EngSafeFolderName(const std::string& text) {
    std::string name;
    for (unsigned char c : text) {
        // Letters, digits, '-', '_' and '.' are kept and every other byte becomes '_': "AB 12/x"
        // gives "AB_12_x".
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
        name += keep ? char(c) : '_';
    }
    // A name made only of dots, such as "." or "..", has each dot replaced: ".." gives "__".
    if (name.find_first_not_of('.') == std::string::npos)
        std::replace(name.begin(), name.end(), '.', '_');
    // Empty input gives "_".
    if (name.empty()) name = '_';
    return name;
}

namespace {

std::string narrow(const char16_t* text) {
    std::string out;
    for (; *text; ++text) {
        // Each 16-bit unit becomes one to three UTF-8 bytes on its own: U+00E9 gives C3 A9.
        const char32_t c = *text;
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

void EngBuildCacheFolder(TMeasureEngine* e, const char16_t* base, const char* serial) {
    // Both folders are emptied first, so any early return leaves them empty.
    e->BaseFolder[0] = 0;
    e->CacheFolder[0] = 0;
    std::u16string b;
    if (base)
        for (const char16_t* p = base; *p && b.size() < kEngFolderChars; ++p) b += *p;
    if (b.empty() || b.size() >= kEngFolderChars) return;
    std::copy(b.begin(), b.end(), e->BaseFolder);
    e->BaseFolder[b.size()] = 0;

    std::string raw;
    // At most 64 characters of the serial are used.
    if (serial)
        for (const char* p = serial; *p && raw.size() < 64; ++p) raw += *p;
    const std::string whole = EngSafeFolderName(raw);
    // The first level is the first three serial characters, the second the whole serial, both
    // sanitised: base "/c/" and serial "AB1234" give "/c/AB1/AB1234/Device/", a null serial
    // "/c/_/_/Device/".
    const std::string prefix =
        EngSafeFolderName(raw.substr(0, std::min<std::size_t>(3, raw.size())));
    std::u16string folder = b;
    if (folder.back() != u'/') folder += u'/';
    for (char c : prefix + "/" + whole + "/Device/") folder += static_cast<char16_t>(c);
    // Too long a path leaves CacheFolder empty while BaseFolder stays set.
    if (folder.size() >= kEngFolderChars) return;
    std::copy(folder.begin(), folder.end(), e->CacheFolder);
    e->CacheFolder[folder.size()] = 0;
    std::error_code ec;
    // The folder and every missing parent are created from the UTF-8 form of the path.
    std::filesystem::create_directories(narrow(e->CacheFolder), ec);  // failure ignored
}
