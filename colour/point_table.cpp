/*
 * Reads a device's raw wavelength/value table, resamples it onto a regular grid, normalises a
 * measured spectrum to its peak and tests whether the raw table has a single dominant peak.
 * Resampling walks the grid upward and passes each found index to the next search as its starting
 * point, so it expects rising table wavelengths. Each grid value comes from linear interpolation
 * between neighbouring points, or from a 10-point Lagrange polynomial when asked. rawPointTable
 * bounds the raw count by the table capacity before other code reads it.
 */
#include "colour/point_table.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int kMaxPeaks = 99;       // local maxima recorded by the narrow-band test
constexpr int kBufferChunk = 1024;  // work buffers are whole multiples of this

// A negative count gives 0, and a count above capacity gives capacity.
int clampCount(std::int32_t count, int capacity) {
    return count < 0 ? 0 : (count > capacity ? capacity : count);
}

// One pass of a 3-value moving average; first and last value unchanged.
void smooth3(float* v, int n) {
    if (n < 3) return;
    float previous = v[0];
    for (int i = 1; i < n - 1; ++i) {
        const float current = v[i];
        v[i] = static_cast<float>((static_cast<double>(previous) + current + v[i + 1]) / 3.0);
        previous = current;
    }
}

// The Lagrange polynomial through the 10 points around index k (fewer when
// the table is shorter): from k - 5, moved inside the table at either end.
float lagrangeAt(const TPointTable& t, float w, int k) {
    const int n = t.Count;
    const int m = n < 10 ? n : 10;
    int start = k - 5;
    // Near the end the window is moved back so it ends at the last point: n = 20, k = 17 gives
    // start 10, which covers indices 10..19.
    if (k + 5 >= n) start = n - 10;
    if (k - 5 < 0) start = 0;
    // With fewer than 10 points, these two steps set start to 0 so that all n points are used.
    if (start > n - m) start = n - m;
    if (start < 0) start = 0;
    double sum = 0;
    for (int i = start; i < start + m; ++i) {
        double term = t.Value[i];
        for (int j = start; j < start + m; ++j)
            if (j != i)
                term *= (static_cast<double>(w) - t.Wavelength[j]) /
                        (t.Wavelength[i] - t.Wavelength[j]);
        sum += term;
    }
    return static_cast<float>(sum);
}

}  // namespace

TPointTable rawPointTable(const TMeasureResult* result) {
    return {clampCount(result->RawCount, kRawPointCapacity), result->RawWavelength,
            result->RawValue};
}

// The scan starts at the hint, so any match before start is skipped; -1 means every remaining
// wavelength is below nm.
int DevTableFindIndex(const TPointTable& table, float nm, int start) {
    const int n = table.Count < 0 ? 0 : table.Count;
    for (int i = start < 0 ? 0 : start; i < n; ++i)
        if (table.Wavelength[i] >= nm) return i;
    return -1;
}

float DevTableInterpolate(const TPointTable& table, float nm, int i) {
    const int n = table.Count < 0 ? 0 : table.Count;
    if (i < 0 || i >= n) return 0.0f;
    const float* w = table.Wavelength;
    const float* v = table.Value;
    // Index 0 means nm is at or below the first wavelength, and only an exact match gives a value
    // there.
    if (i == 0) return w[0] == nm ? v[0] : 0.0f;  // no point before the first
    if (w[i - 1] == nm) return v[i - 1];
    if (w[i] == nm) return v[i];
    if (w[i - 1] < nm && nm < w[i]) {
        const double t =
            (static_cast<double>(nm) - w[i - 1]) / (static_cast<double>(w[i]) - w[i - 1]);
        return static_cast<float>(v[i - 1] + t * (static_cast<double>(v[i]) - v[i - 1]));
    }
    // Gives 0 when nm lies outside [w[i-1], w[i]], for example when i was not found for this nm or
    // nm is not finite.
    return 0.0f;
}

void DevResampleTable(const TPointTable& table, float a, float b, float step, int count, float* out,
                      bool lagrange) {
    int hint = 0, k = 0;
    // Grid points beyond the last table wavelength are found nowhere and read 0.
    for (float w = a; w <= b && k < count; w += step, ++k) {
        const int found = DevTableFindIndex(table, w, hint);
        if (found < 0) {
            out[k] = 0.0f;
            continue;
        }
        hint = found;
        // The polynomial is used only strictly between table points, never before the first point
        // or on an exact table wavelength.
        if (lagrange && found > 0 && table.Wavelength[found] != w)
            out[k] = lagrangeAt(table, w, found);
        else
            out[k] = DevTableInterpolate(table, w, found);
    }
    // When the grid reaches b before count values are written, the rest of the output is 0.
    for (; k < count; ++k) out[k] = 0.0f;
}

TSpectrum* DevNormalizeToPeak(TMeasureResult* result) {
    TSpectrum* s = result->Spectrum;
    if (!s) return nullptr;
    const int n = SpcValidCount(s);
    float peak = 0.0f;
    int index = 0;
    for (int i = 0; i < n; ++i) {
        if (s->Values[i] > peak) {
            peak = s->Values[i];
            index = i;
        }
    }
    // A peak below 1e-9, including any spectrum with no positive value, becomes 1, so the values
    // stay unchanged and Scale reads 1.
    if (std::fabs(peak) < 1e-9f) peak = 1.0f;
    for (int i = 0; i < n; ++i) s->Values[i] /= peak;
    s->Scale = peak;
    result->PeakValue = peak;
    result->PeakWl = s->StartNm + static_cast<float>(index);
    return s;
}

// Stays 1 when the buffer cannot be allocated.
void DevIsSinglePeak(const TMeasureResult* result, std::int32_t* out) {
    *out = 1;
    const TPointTable table = rawPointTable(result);
    const int n = table.Count;
    // Rounds up to the next multiple of 1024 above n: n = 1500 gives 2048, and n = 1024 also gives
    // 2048.
    TSignalBuffer* b = SpcNewSignalBuffer((n / kBufferChunk + 1) * kBufferChunk);
    if (!b) return;
    b->Count = n;
    std::memcpy(b->Input, table.Wavelength, sizeof(float) * static_cast<std::size_t>(n));
    std::memcpy(b->Output, table.Value, sizeof(float) * static_cast<std::size_t>(n));
    float* o = b->Output;
    for (int pass = 0; pass < 4; ++pass) smooth3(o, n);

    if (n > 0) {
        int m = 0;
        for (int i = 1; i < n; ++i)
            if (o[i] > o[m]) m = i;
        const float top = o[m];

        int peaks[kMaxPeaks];
        int found = 0;
        // A local maximum must rise strictly over three steps on each side, so indices q - 3
        // through q + 3 must exist.
        for (int q = 3; q <= n - 4; ++q) {
            bool isMax = true;
            for (int j = 0; j < 3 && isMax; ++j)
                isMax = o[q - j] > o[q - j - 1] && o[q + j] > o[q + j + 1];
            if (!isMax) continue;
            // After 99 maxima, each new one overwrites the last slot.
            if (found < kMaxPeaks)
                peaks[found++] = q;
            else
                peaks[kMaxPeaks - 1] = q;
        }
        for (int k = 0; k < found; ++k)
            if (peaks[k] != m && o[peaks[k]] * 10.0f > top) *out = 0;
    }
    SpcFreeSignalBuffer(b);
}
