// Raw point table, resampling, peak search, averaging, clamping and the
// quantity lookup of a result record.
#include "colour/result_ops.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string_view>
#include <vector>

#include "base/byte_order_mark.h"
#include "base/cell_text.h"
#include "base/shims.h"
#include "base/text_util.h"
#include "colour/matrix.h"
#include "colour/point_table.h"

namespace {

// A longer wavelength or value cell makes the import fail.
constexpr int kMaxCell = 255;                        // characters of one cell
// Files larger than this are rejected before they are read.
constexpr long kMaxImportBytes = 16L * 1024 * 1024;  // far above 2 x 4300 cells of 255 characters

// ---- import -----------------------------------------------------------------

struct Cell {
    // Points into the import buffer; not NUL-terminated, so n bounds every read.
    const char* p;
    int n;
};

Cell trimmed(Cell c) {
    const std::string_view t = TrimCell({c.p, static_cast<std::size_t>(c.n)});
    return {t.data(), static_cast<int>(t.size())};
}

// A finite number filling the whole cell (ReadNumberCell: a decimal comma
// reads as a point, a value below the float range as 0).
bool parseNumber(Cell c, float* out) {
    return ReadNumberCell({c.p, static_cast<std::size_t>(c.n)}, *out);
}

// A wavelength cell: a number, optionally followed by "nm" (or "m").
bool parseWavelength(Cell c, float* out) {
    c = trimmed(c);
    // Removes a trailing "nm" or a lone "m" after trimming. For example, "450nm" and "450m" both
    // read as 450.
    if (c.n >= 2 && c.p[c.n - 2] == 'n' && c.p[c.n - 1] == 'm')
        c.n -= 2;
    else if (c.n >= 1 && c.p[c.n - 1] == 'm')
        c.n -= 1;
    return parseNumber(c, out);
}

// Tells a tab on the same line from one found on a later line.
bool hasLineBreak(const char* p, int n) {
    for (int i = 0; i < n; ++i)
        if (p[i] == '\r' || p[i] == '\n') return true;
    return false;
}

// Index of the first c in [from, to), or -1.
int findChar(const char* buf, int from, int to, char c) {
    for (int i = from; i < to; ++i)
        if (buf[i] == c) return i;
    return -1;
}

bool isBlank(Cell c) { return trimmed(c).n == 0; }

struct ParsedTable {
    std::vector<float> wavelength;
    std::vector<float> value;
};

bool parseTwoLineText(const char* buf, int size, float factor, ParsedTable* t) {
    if (!buf || size < 2) return false;
    // Line 1: the wavelengths. The file's first character is skipped.
    int pos = 1;
    for (;;) {
        // The search starts at pos + 1, so every cell taken here is at least one character long.
        const int tab = findChar(buf, pos + 1, size, '\t');
        const int len = tab - pos;
        if (tab >= 0 && len <= kMaxCell && len >= 1 && !hasLineBreak(buf + pos, len) &&
            buf[tab - 1] == 'm') {
            float w = 0;
            if (!parseWavelength({buf + pos, len}, &w)) return false;
            if (t->wavelength.size() < static_cast<std::size_t>(kRawPointCapacity))
                t->wavelength.push_back(w);
            pos = tab + 1;
            continue;
        }
        if (tab >= 0 && len > kMaxCell && !hasLineBreak(buf + pos, len))
            return false;  // overlong cell
        // The header ends: its last cell runs up to the line end.
        const int end = FindLineEnd(buf, pos, size);
        // A header with no line end after it (a one-line file) or an overlong last cell rejects
        // the file.
        if (end < 0 || end > kMaxCell) return false;
        const Cell last{buf + pos, end};
        if (!isBlank(last)) {
            float w = 0;
            if (!parseWavelength(last, &w)) return false;
            if (t->wavelength.size() < static_cast<std::size_t>(kRawPointCapacity))
                t->wavelength.push_back(w);
        }
        pos += end + 2;
        break;
    }
    // Line 2: a label cell, then the values up to the line end or the end of the file.
    const int lineEndOffset = pos < size ? FindLineEnd(buf, pos, size) : -1;
    const int lineEnd = lineEndOffset >= 0 ? pos + lineEndOffset : size;
    int tab = findChar(buf, pos, lineEnd, '\t');
    // With no tab after the label there are no values.
    if (tab < 0) return false;
    pos = tab + 1;
    while (pos <= lineEnd) {
        tab = findChar(buf, pos, lineEnd, '\t');
        const int cellEnd = tab >= 0 ? tab : lineEnd;
        const Cell c{buf + pos, cellEnd - pos};
        if (c.n > kMaxCell) return false;
        if (tab < 0 && isBlank(c)) break;  // a trailing tab or blanks
        float v = 0;
        if (t->value.size() < static_cast<std::size_t>(kRawPointCapacity)) {
            if (!parseNumber(c, &v)) return false;
            v *= factor;
            // A value that overflows after scaling by factor is rejected.
            if (!std::isfinite(v)) return false;
            t->value.push_back(v);
        }
        if (tab < 0) break;
        pos = tab + 1;
    }
    // The table must describe one spectrum that fits a TSpectrum at 1 nm.
    const std::size_t n = t->wavelength.size();
    // Every wavelength needs exactly one value, and at least two points are needed.
    if (n < 2 || t->value.size() != n) return false;
    // A wavelength outside the instruments' reach comes from a damaged file
    // (the table rises, so the first and the last decide).
    if (!(t->wavelength[0] >= kInstrumentFirstNm)) return false;
    for (std::size_t i = 1; i < n; ++i)
        if (!(t->wavelength[i] > t->wavelength[i - 1])) return false;
    if (!(t->wavelength[n - 1] <= kInstrumentLastNm)) return false;
    // At most 1000 nm from first to last, so a 1-nm grid fits the 1001 values of a TSpectrum; 380
    // to 780 nm gives 401.
    if (!(t->wavelength[n - 1] - t->wavelength[0] <= static_cast<float>(kSpectrumCapacity - 1)))
        return false;
    return true;
}

// ---- resampling ---------------------------------------------------------------

// Number of grid points first, first + step, ... up to last, or -1 when the
// grid is not usable or needs more than a spectrum holds.
int gridCount(float a, float b, float step) {
    // Rejects non-finite input, a step that is not positive and b below a.
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(step) || !(step > 0.0f) || b < a)
        return -1;
    // Counted in double and truncated: 380..780 at step 5 gives 81, and 380..782 at step 5 also
    // gives 81 (81.4). The capacity test comes before truncation, so 1001.5 is rejected.
    const double count = static_cast<double>(b - a) / step + 1.0;
    if (count > kSpectrumCapacity) return -1;
    return static_cast<int>(count);
}

// At least one point, every value finite and the wavelengths strictly rising, as the interpolation
// and the fits assume.
bool usableRawTable(const TPointTable& t) {
    if (t.Count < 1) return false;
    for (int i = 0; i < t.Count; ++i) {
        if (!std::isfinite(t.Wavelength[i]) || !std::isfinite(t.Value[i])) return false;
        if (i > 0 && !(t.Wavelength[i] > t.Wavelength[i - 1])) return false;
    }
    return true;
}

// The grid a, a + step, ... (float accumulation, as DevResampleTable steps)
// is the table's own wavelengths one for one: the table read at its own
// points (a spectrum file's or a log's cells), where every interpolation
// gives the table's values as they are.
bool gridIsTable(const TPointTable& t, float a, float b, float step, int count) {
    if (t.Count != count) return false;
    int k = 0;
    // Steps w in single precision exactly as DevResampleTable does, so a match means each
    // interpolation would return the table value unchanged. Example: a table of 380, 381, … 780
    // read from 380 at step 1.
    for (float w = a; w <= b && k < count; w += step, ++k)
        if (t.Wavelength[k] != w) return false;
    return k == count;
}

// Interpolates the raw table at a, a + step, ... (float accumulation).
bool resampleRaw(TMeasureResult* r, float a, float b, float step, bool lagrange) {
    TSpectrum* s = r->Spectrum;
    const int count = gridCount(a, b, step);
    const TPointTable t = rawPointTable(r);
    // On any failure the spectrum is left as it was.
    if (!s || count < 1 || !usableRawTable(t)) return false;
    // Zero-initialised, so the values past count are written as 0 when the whole array is copied
    // in.
    float values[kSpectrumCapacity] = {};
    if (gridIsTable(t, a, b, step, count))
        std::copy(t.Value, t.Value + count, values);
    else
        DevResampleTable(t, a, b, step, count, values, lagrange);
    // The check runs before the copy, so a non-finite value never reaches the spectrum.
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(values[i])) return false;
    std::memcpy(s->Values, values, sizeof values);
    s->StartNm = a;
    s->EndNm = b;
    s->Count = count;
    s->Span = 0;
    s->Step = 0;
    // Leaves the values divided by their peak, with PeakValue and PeakWl set.
    SpcNormalizeResultToPeak(r);
    return true;
}

// Least-squares parabola through m points from first on, in x - x0. The fit
// works on |x|, so x0 must lie below every point.
bool fitParabola(const TPointTable& t, int first, int m, double x0, double c[4]) {
    // A parabola needs at least three points.
    if (m < 3) return false;
    // Filled from index 1, leaving slot 0 unused.
    std::vector<double> x(static_cast<std::size_t>(m) + 1), y(static_cast<std::size_t>(m) + 1);
    for (int i = 0; i < m; ++i) {
        x[static_cast<std::size_t>(i) + 1] = t.Wavelength[first + i] - x0;
        y[static_cast<std::size_t>(i) + 1] = t.Value[first + i];
    }
    return SpcPolyFit(x.data(), y.data(), 3, m, c);
}

float clampedParabola(const double c[4], double x) {
    const double v = SpcPolyEval(3, c, x);
    // A negative or non-finite evaluation becomes 0.
    return std::isfinite(v) && v > 0 ? static_cast<float>(v) : 0.0f;
}

}  // namespace

// ---- import -------------------------------------------------------------------

float SpcRawUnitFactor(int unitCode) {
    // Multiplies every imported value. Example: code 3 turns a cell of 0.25 into 25. Unlisted
    // codes leave values as they are.
    switch (unitCode) {
        case 0:
            return 0.001f;
        case 2:
            return 1000.0f;
        case 3:
            return 100.0f;
        case 4:
            return 1e5f;
        case 5:
            return 1e8f;
        default:
            return 1.0f;
    }
}

std::int16_t SpcImportSpectrumBuffer(const char* buffer, int size, TMeasureResult* r, int method,
                                     int unitCode) {
    if (!r || !r->Spectrum || !buffer || size < 0) return -1;
    // The byte order mark is removed before both the vote and the parse, so the character the
    // parse skips first belongs to the text itself.
    const std::string_view text = SkipUtf8ByteOrderMark(std::string_view(buffer, size));
    buffer = text.data();
    size = static_cast<int>(text.size());
    // The text's decimal separator, decided once from its value cells (the
    // second line's after its label, which is a text).
    TDecimalMarkVote vote;
    // Collects the cells after each tab on the second line, so the label before the first tab is
    // left out. A CR LF pair counts as one line break. Example: "Value\t0,5\t1,25" votes with
    // "0,5" and "1,25".
    if (const std::size_t first = text.find_first_of("\r\n"); first != std::string_view::npos) {
        std::string_view values = text.substr(first + 1);
        if (text[first] == '\r' && !values.empty() && values.front() == '\n')
            values.remove_prefix(1);
        values = values.substr(0, values.find_first_of("\r\n"));
        for (std::size_t tab = values.find('\t'); tab != std::string_view::npos;) {
            const std::size_t next = values.find('\t', tab + 1);
            vote.Add(TrimCell(values.substr(tab + 1, next == std::string_view::npos
                                                         ? std::string_view::npos
                                                         : next - tab - 1)),
                     2);
            tab = next;
        }
    }
    // The chosen separator applies to the parse below, for as long as marks lives.
    const TDecimalMarkScope marks(vote.Mark());
    ParsedTable table;
    if (!parseTwoLineText(buffer, size, SpcRawUnitFactor(unitCode), &table)) return -1;
    const int n = static_cast<int>(table.wavelength.size());
    // The raw table is replaced even when the resampling below fails.
    r->RawCount = n;
    std::memcpy(r->RawWavelength, table.wavelength.data(),
                sizeof(float) * static_cast<std::size_t>(n));
    std::memcpy(r->RawValue, table.value.data(), sizeof(float) * static_cast<std::size_t>(n));
    const float a = table.wavelength.front(), b = table.wavelength.back();
    // Resamples over the table's own range at 1 nm: method 0 interpolates linearly, any other
    // method uses Lagrange. A table already on whole nanometres is copied unchanged.
    const bool ok =
        method == 0 ? SpcResampleRaw(r, a, b, 1.0f) : SpcResampleRawLagrange(r, a, b, 1.0f);
    return ok ? 0 : -1;
}

std::int16_t SpcImportSpectrumText(const char16_t* path, TMeasureResult* r, int method,
                                   int unitCode) {
    if (!path || !r || !r->Spectrum) return -1;
    std::FILE* f = SpcOpenFileW(path, u"rb");
    if (!f) return -1;
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    if (size <= 0 || size > kMaxImportBytes || std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        return -1;
    }
    // The allocation is rounded up to a multiple of 512; for example, a file of 1000 bytes gets
    // 1024.
    const std::size_t capacity = (static_cast<std::size_t>(size) + 511) / 512 * 512;
    char* buffer = static_cast<char*>(SpcAlloc(capacity));
    if (!buffer) {
        std::fclose(f);
        return -1;
    }
    const std::size_t got = std::fread(buffer, 1, static_cast<std::size_t>(size), f);
    std::fclose(f);
    std::int16_t result = -1;
    // A short read leaves result at -1.
    if (got == static_cast<std::size_t>(size))
        result = SpcImportSpectrumBuffer(buffer, static_cast<int>(size), r, method, unitCode);
    SpcFree(buffer);
    return result;
}

void SpcStoreSpectrumAsRaw(TMeasureResult* r) {
    const TSpectrum* s = r->Spectrum;
    if (!s) return;
    const int n = SpcValidCount(s);
    // Rebuilds each value's wavelength from the evenly spaced grid. A single value gets step 0 and
    // lies at StartNm. The values are copied as they are, without Scale.
    const float step = n > 1 ? (s->EndNm - s->StartNm) / static_cast<float>(n - 1) : 0.0f;
    r->RawCount = n;
    for (int i = 0; i < n; ++i) {
        r->RawWavelength[i] = s->StartNm + static_cast<float>(i) * step;
        r->RawValue[i] = s->Values[i];
    }
}

// ---- resampling -------------------------------------------------------------

bool SpcResampleRaw(TMeasureResult* r, float a, float b, float step) {
    return resampleRaw(r, a, b, step, false);
}

bool SpcResampleRawLagrange(TMeasureResult* r, float a, float b, float step) {
    return resampleRaw(r, a, b, step, true);
}

bool SpcResampleRawExtrapolated(TMeasureResult* r, float a, float b, float step) {
    TSpectrum* s = r->Spectrum;
    const int count = gridCount(a, b, step);
    const TPointTable t = rawPointTable(r);
    if (!s || count < 1 || !usableRawTable(t)) return false;
    const int n = t.Count;
    const float w0 = t.Wavelength[0], wl = t.Wavelength[n - 1];
    float values[kSpectrumCapacity] = {};
    // Every x - x0 is then at least 1, as fitParabola requires of its origin.
    const double x0 = std::floor(std::fmin(a, w0)) - 1.0;  // origin of the fits, below every point
    int i = 0;
    // Extrapolation at the front: a parabola through the first min(3 x gap, n) points fills whole
    // nanometres from int(a) up to w0, one output slot each. Example: a = 380, w0 = 390.5, step 1
    // gives gap 10 and 30 points, filling 380..390 into slots 0..10.
    if (a < w0 - 2.0f) {
        const int gap = static_cast<int>(w0 - a);
        const int m = 3 * gap < n ? 3 * gap : n;
        double c[4];
        const bool fitted = fitParabola(t, 0, m, x0, c);
        int j = 0;
        for (int lambda = static_cast<int>(a); static_cast<float>(lambda) < w0 && j < count;
             ++lambda, ++j)
            values[j] = fitted ? clampedParabola(c, lambda - x0) : 0.0f;
        // The walk resumes at slot int((w0 - a) / step); in the example that is slot 10 (390 nm).
        // Because 390 < w0, the walk skips it, so it keeps its extrapolated value.
        i = static_cast<int>((w0 - a) / step);
    }
    const float h = b < wl ? b : wl;
    float w = a + step * static_cast<float>(i);
    int hint = 0;
    for (; w <= h && i < count; w += step, ++i) {
        // hint carries the found index forward, so each search starts where the last one ended. A
        // wavelength with no table point at or above it, or below w0, keeps the value already in
        // its slot.
        const int k = DevTableFindIndex(t, w, hint);
        if (k < 0 || w < w0) continue;
        hint = k;
        values[i] = DevTableInterpolate(t, w, k);
    }
    // Extrapolation at the back continues from where the walk stopped, in 1-nm steps up to b.
    // Example: wl = 779.6, b = 800, a = 380, step 1: the walk ends at 780 in slot 400, then fits
    // 60 points and fills 780..800 into slots 400..420. When b - wl is below 1, gap is 0, no fit
    // is made and the slots get 0.
    if (b > wl && w >= wl) {
        const int gap = static_cast<int>(b - wl);
        const int m = 3 * gap < n ? 3 * gap : n;
        double c[4];
        const bool fitted = fitParabola(t, n - m, m, x0, c);
        for (int lambda = static_cast<int>(w); static_cast<float>(lambda) <= b && i < count;
             ++lambda, ++i)
            values[i] = fitted ? clampedParabola(c, lambda - x0) : 0.0f;
    }
    // All 1001 values are checked; those past count are 0.
    for (float v : values)
        if (!std::isfinite(v)) return false;
    std::memcpy(s->Values, values, sizeof values);
    s->StartNm = a;
    s->EndNm = b;
    s->Count = count;
    s->Span = 0;
    s->Step = 0;
    SpcNormalizeResultToPeak(r);
    return true;
}

void SpcNormalizeResultToPeak(TMeasureResult* r) { DevNormalizeToPeak(r); }

// The peak is the first largest value. The search starts at -1, so a spectrum whose values are all
// below -1 reports index 0. Each side then takes the value closest to 0.5, the first one on a tie.
// That value is half the peak height only after peak normalisation, which the resampling functions
// apply.
void SpcFindPeakAndHalfWidth(const TSpectrum* s, TPeakWidth* p) {
    *p = TPeakWidth{0, 0, 0, 0, 0, 0};
    if (!s) return;
    const int n = SpcValidCount(s);
    if (n <= 0) return;
    const float step = n > 1 ? (s->EndNm - s->StartNm) / static_cast<float>(n - 1) : 0.0f;
    auto wavelengthOf = [&](int i) { return s->StartNm + static_cast<float>(i) * step; };
    float peak = -1;
    int index = 0;
    for (int i = 0; i < n; ++i)
        if (s->Values[i] > peak) {
            peak = s->Values[i];
            index = i;
        }
    float best = 100;
    int left = 0;
    // The left search stops two before the peak. With 0.4, 0.6, 1.0 at indices 3, 4, 5, only
    // indices 0..3 are tried, so index 4 is never chosen. When the peak index is below 2, left
    // stays 0.
    for (int i = 0; i <= index - 2; ++i) {
        const float d = std::fabs(s->Values[i] - 0.5f);
        if (d < best) {
            best = d;
            left = i;
        }
    }
    best = 100;
    int right = index + 1;
    for (int i = index + 1; i < n; ++i) {
        const float d = std::fabs(s->Values[i] - 0.5f);
        if (d < best) {
            best = d;
            right = i;
        }
    }
    p->PeakIndex = index;
    p->LeftIndex = left;
    p->RightIndex = right;
    p->PeakWl = wavelengthOf(index);
    p->LeftWl = wavelengthOf(left);
    p->RightWl = wavelengthOf(right);
}

bool SpcAverageResult(TMeasureResult* r, int n) {
    if (!r || !r->Spectrum || n <= 0) return false;
    const float k = static_cast<float>(n);
    // Divides all kSpectrumCapacity values, not only the first Count.
    for (float& v : r->Spectrum->Values) v /= k;
    // Normalising again makes the peak and Scale follow the divided values.
    DevNormalizeToPeak(r);
    // Integer division, so 1000 over 3 gives 333. The marker -999 is left as it is.
    if (r->IntegrationTime != static_cast<std::int32_t>(kNotAvailable)) r->IntegrationTime /= n;
    return true;
}

// Raises negative values to 0 and caps Yxy[1] at 0.75 and Yxy[2] at 0.85.
void SpcClampResult(TMeasureResult* r) {
    if (r->Yxy[0] < 0) r->Yxy[0] = 0;
    if (r->Yxy[1] >= 0.75f) r->Yxy[1] = 0.75f;
    if (r->Yxy[1] < 0) r->Yxy[1] = 0;
    if (r->Yxy[2] >= 0.85f) r->Yxy[2] = 0.85f;
    if (r->Yxy[2] < 0) r->Yxy[2] = 0;
    if (r->Lux < 0) r->Lux = 0;
    if (r->LuxPhotopic < 0) r->LuxPhotopic = 0;
    if (r->LuxScotopic < 0) r->LuxScotopic = 0;
    for (float& v : r->Xyz)
        if (v < 0) v = 0;
}

namespace {

// Where each quantity code finds its value in a measurement record.
struct QuantityField {
    std::uint32_t code;
    // Reads one member; several codes may share one, such as 0x8007 and 0x8029 for Lux.
    float (*value)(const TMeasureResult& r);
};

// By ascending code. 0x8011 .. 0x801F are the special indices R1 .. R15 and
// come from CriR; 0x8028, 0x8040 and 0x8041 are not in use.
constexpr std::uint32_t kQuantityCriFirst = 0x8011;
constexpr std::uint32_t kQuantityCriLast = 0x801F;
// Must stay in ascending order for the binary search in SpcGetQuantity; the static_assert below
// checks this at compile time.
constexpr QuantityField kQuantityFields[] = {
    {0x8001,
     [](const TMeasureResult& r) -> float { return static_cast<float>(r.IntegrationTime); }},
    {0x8002, [](const TMeasureResult& r) -> float { return r.Yxy[1]; }},
    {0x8003, [](const TMeasureResult& r) -> float { return r.Yxy[2]; }},
    {0x8004, [](const TMeasureResult& r) -> float { return r.Yupvp[1]; }},
    {0x8005, [](const TMeasureResult& r) -> float { return r.Yupvp[2]; }},
    {0x8006, [](const TMeasureResult& r) -> float { return static_cast<float>(r.Cct); }},
    {0x8007, [](const TMeasureResult& r) -> float { return r.Lux; }},
    {0x8008, [](const TMeasureResult& r) -> float { return r.DominantWl; }},
    {0x8009, [](const TMeasureResult& r) -> float { return r.Duv; }},
    {0x800A, [](const TMeasureResult& r) -> float { return r.DeltaX; }},
    {0x800B, [](const TMeasureResult& r) -> float { return r.DeltaY; }},
    {0x800C, [](const TMeasureResult& r) -> float { return r.DeltaUp; }},
    {0x800D, [](const TMeasureResult& r) -> float { return r.DeltaVp; }},
    {0x800E, [](const TMeasureResult& r) -> float { return r.Purity; }},
    {0x800F, [](const TMeasureResult& r) -> float { return r.FootCandles; }},
    {0x8010, [](const TMeasureResult& r) -> float { return r.CriRa; }},
    {0x8020, [](const TMeasureResult& r) -> float { return r.PeakWl; }},
    {0x8021, [](const TMeasureResult& r) -> float { return r.PeakValue; }},
    {0x8022, [](const TMeasureResult& r) -> float { return r.Ppfd; }},
    {0x8023, [](const TMeasureResult& r) -> float { return r.PfdUv; }},
    {0x8024, [](const TMeasureResult& r) -> float { return r.PfdB; }},
    {0x8025, [](const TMeasureResult& r) -> float { return r.PfdG; }},
    {0x8026, [](const TMeasureResult& r) -> float { return r.PfdR; }},
    {0x8027, [](const TMeasureResult& r) -> float { return r.PfdFr; }},
    {0x8029, [](const TMeasureResult& r) -> float { return r.Lux; }},
    {0x802A, [](const TMeasureResult& r) -> float { return r.LuxScotopic; }},
    {0x802B, [](const TMeasureResult& r) -> float { return r.SpRatio; }},
    {0x802C, [](const TMeasureResult& r) -> float { return r.Xyz[0]; }},
    {0x802D, [](const TMeasureResult& r) -> float { return r.Xyz[1]; }},
    {0x802E, [](const TMeasureResult& r) -> float { return r.Xyz[2]; }},
    {0x802F, [](const TMeasureResult& r) -> float { return r.Tlci; }},
    {0x8030, [](const TMeasureResult& r) -> float { return r.CqsQa; }},
    {0x8031, [](const TMeasureResult& r) -> float { return r.Gai; }},
    {0x8032, [](const TMeasureResult& r) -> float { return r.PctFlicker; }},
    {0x8033, [](const TMeasureResult& r) -> float { return r.Rf; }},
    {0x8034, [](const TMeasureResult& r) -> float { return r.Rg; }},
    {0x8035, [](const TMeasureResult& r) -> float { return r.Yxy10[1]; }},
    {0x8036, [](const TMeasureResult& r) -> float { return r.Yxy10[2]; }},
    {0x8037, [](const TMeasureResult& r) -> float { return r.Yupvp10[1]; }},
    {0x8038, [](const TMeasureResult& r) -> float { return r.Yupvp10[2]; }},
    {0x8039, [](const TMeasureResult& r) -> float { return r.Pfd; }},
    {0x803A, [](const TMeasureResult& r) -> float { return r.Irradiance; }},
    {0x803B, [](const TMeasureResult& r) -> float { return r.MelanopicLux; }},
    {0x803C, [](const TMeasureResult& r) -> float { return r.MelanopicRatio; }},
    {0x803D, [](const TMeasureResult& r) -> float { return r.PfdBgRatio; }},
    {0x803E, [](const TMeasureResult& r) -> float { return r.PfdRfrRatio; }},
    {0x803F, [](const TMeasureResult& r) -> float { return r.BluePercent; }},
    {0x8042, [](const TMeasureResult& r) -> float { return r.MelIrradiance; }},
    {0x8043, [](const TMeasureResult& r) -> float { return r.MelDaylightLux; }},
    {0x8044, [](const TMeasureResult& r) -> float { return r.RhodopicLux; }},
    {0x8045, [](const TMeasureResult& r) -> float { return r.ChloropicLux; }},
    {0x8046, [](const TMeasureResult& r) -> float { return r.ErythropicLux; }},
    {0x8047, [](const TMeasureResult& r) -> float { return r.CyanopicLux; }},
    {0x8048, [](const TMeasureResult& r) -> float { return r.MelanopicLux; }},
    {0x8049, [](const TMeasureResult& r) -> float { return r.MelanopicRatio; }},
    {0x804A, [](const TMeasureResult& r) -> float { return r.PfdCustom; }},
};

constexpr bool QuantityFieldsInOrder() {
    std::uint32_t previous = 0;
    for (const QuantityField& f : kQuantityFields) {
        // Strictly ascending, so no duplicates; inside kQuantityFirst .. kQuantityLast; and
        // nothing in the range that CriR answers.
        if (f.code <= previous || f.code < kQuantityFirst || f.code > kQuantityLast) return false;
        if (f.code >= kQuantityCriFirst && f.code <= kQuantityCriLast) return false;
        previous = f.code;
    }
    return true;
}
static_assert(QuantityFieldsInOrder(),
              "quantity codes ascend, lie in kQuantityFirst .. kQuantityLast and leave the CRI "
              "indices to CriR");
// The CRI range holds exactly as many codes as CriR has entries.
static_assert(kQuantityCriLast - kQuantityCriFirst + 1 ==
                  sizeof(TMeasureResult::CriR) / sizeof(TMeasureResult::CriR[0]),
              "one code per special CRI index");

}  // namespace

// Answers 0 for a null record and for an unknown code, including 0x8028; such a 0 cannot be told
// from a real 0.
float SpcGetQuantity(std::uint32_t code, const TMeasureResult* r) {
    if (!r) return 0;
    if (code >= kQuantityCriFirst && code <= kQuantityCriLast)
        return r->CriR[code - kQuantityCriFirst];
    const auto* end = std::end(kQuantityFields);
    // lower_bound finds the first entry not below code; an exact match is then required.
    const auto* f = std::lower_bound(
        std::begin(kQuantityFields), end, code,
        [](const QuantityField& field, std::uint32_t c) { return field.code < c; });
    return f != end && f->code == code ? f->value(*r) : 0;
}
