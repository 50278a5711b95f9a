// Raw frame to calibrated spectrum: dark subtraction, second-order stray
// light or crosstalk unmixing, linearity and sensitivity, wavelength
// placement, resampling, wavelength table and ratio spectrum; and the
// measurement sequence that ties search, capture and conversion together.
#include <cmath>
#include <cstring>

#include "colour/matrix.h"
#include "colour/point_table.h"
#include "device/engine_measure.h"
#include "device/engine_support.h"

using namespace engine_detail;

namespace {

// Turns a captured detector frame into a calibrated spectrum and runs the whole measurement.
// EngMeasure fixes the exposure, captures frames and copies them to FrameRaw. It then hands Frame
// to EngRawToPoints or EngRawToPointsMatrix. Each subtracts the dark, removes stray or crosstalk
// signal, and applies linearity, pixel gain and exposure. Each places every pixel at its shifted
// wavelength in the result's raw points. DevResampleRawPoints turns those points into the
// spectrum, which the wavelength table, ratio spectrum, edge flattening and smoothing then rework
// in place.
constexpr int kLinearityTop = 65525;
constexpr int kRedEndPixels = 50;
constexpr std::uint16_t kRedEndFloor = 20;
constexpr int kTemperatureWord = 1024;

// Scales a count by the linearity entry at its magnitude, so the sign survives: -300.7 becomes
// -300.7 × Linearity[300]. NaN gives 0, and anything from 65525 up uses entry 65525.
float linearityAt(const TMeasureEngine* e, float u) {
    // Negative values keep their sign; the table is indexed by the magnitude.
    const float magnitude = std::fabs(u);
    if (!(magnitude == magnitude)) return 0.0f;
    if (u >= static_cast<float>(kLinearityTop)) return u * e->Linearity[kLinearityTop];
    std::int64_t index = truncClamp(magnitude, 0, kLinearityTop);
    return u * e->Linearity[index];
}

float temperatureWord(const TMeasureResult* r) {
    return static_cast<float>(r->RawPixels[kTemperatureWord]);
}

// Records pixel p twice at the same shifted wavelength: once with its calibrated value, and once
// with the capture's count from FrameRaw, taken before temperature correction and dark
// subtraction.
void storePoint(const TMeasureEngine* e, TMeasureResult* r, int p, float value) {
    const float w = e->PixelWavelength[p];
    const float nm =
        w + EngShiftAt(&e->ShiftTable, w, &e->TemperatureShiftTable, temperatureWord(r));
    r->RawWavelength[p] = nm;
    r->RawValue[p] = value;
    r->CountPointWavelength[p] = nm;
    r->CountPointValue[p] = static_cast<float>(e->FrameRaw[p]);
}

// Linear interpolation over pairs taken in ascending Nm: with (400, 1) and (500, 3), 450 gives 1 +
// 0.5 × 2 = 2. Below the first pair the first shift holds, past the last pair the result is 0, and
// equal neighbouring Nm values avoid a division.
float shiftIn(const TShiftTable* t, float x) {
    if (!t) return 0.0f;
    int count = t->Count;
    if (count > kEngShiftPairs) count = kEngShiftPairs;
    for (int i = 0; i < count; ++i) {
        const TShiftPair& b = t->Pairs[i];
        if (x == b.Nm) return b.Shift;
        if (x < b.Nm) {
            if (i == 0) return b.Shift;  // before the first pair: the first pair's shift
            const TShiftPair& a = t->Pairs[i - 1];
            if (b.Nm == a.Nm) return b.Shift;
            return a.Shift + (x - a.Nm) / (b.Nm - a.Nm) * (b.Shift - a.Shift);
        }
    }
    return 0.0f;
}

}  // namespace

float EngShiftAt(const TShiftTable* table, float nm, const TShiftTable* temperatureTable,
                 float temperature) {
    float shift = shiftIn(table, nm);
    // The temperature table is looked up by the temperature itself, and only a positive one adds a
    // shift.
    if (temperature > 0) shift += shiftIn(temperatureTable, temperature);
    return shift;
}

// Gives the pixel just below the first one whose wavelength exceeds nm, with wavelengths
// ascending. An nm below the first pixel or beyond the last both give 0.
int EngPixelAt(const TMeasureEngine* e, float nm) {
    const int n = pixelCount(e);
    for (int p = 0; p < n; ++p) {
        if (e->PixelWavelength[p] > nm) return p > 0 ? p - 1 : 0;
    }
    return 0;
}

// One at the band edges, factor at the middle, linear between: for 400..500 with factor 1.2, 450
// gives 1.2 and 425 gives 1 + 0.5 × 0.2 = 1.1. A zero-width band gives one.
float EngTentGain(float low, float high, float factor, float one, float nm) {
    const float mid = (low + high) / 2;
    if (mid == low) return one;
    return one + (one - std::fabs(mid - nm) / (mid - low)) * (factor - one);
}

// The dark pass must finish first, because the stray estimate reads other pixels, later ones
// included, from the dark-subtracted Frame.
int EngRawToPoints(TMeasureEngine* e, TMeasureResult* r, float a) {
    const int count = pixelCount(e);
    r->RawCount = count;
    r->CountPointCount = count;
    const float k = e->StrayFactor;
    const float cutoff = static_cast<float>(truncI32(e->StrayCutoffNm));
    const int first = firstPixel(e);
    const int last = lastPixel(e);
    if (last < 0) return 0;

    for (int p = first; p <= last; ++p) {
        const std::uint16_t d = EngDark(e, p, e->Exposure);
        e->DarkUsed[p] = d;
        e->Frame[p] = e->Frame[p] > d ? static_cast<std::uint16_t>(e->Frame[p] - d) : 0;
    }

    // Growth of the counts over the last pixels, continued beyond the detector.
    float ratioSum = 0.0f;
    // Averages A/B over 50 pairs at the red end. Counts of 20 or less act as 0, and a pair with B
    // zero adds nothing yet still counts in the divisor of 50.
    for (int j = 0; j < kRedEndPixels && last - j - 1 >= 0; ++j) {
        std::uint16_t A = e->Frame[last - j];
        std::uint16_t B = e->Frame[last - j - 1];
        if (A <= kRedEndFloor) A = 0;
        if (B <= kRedEndFloor) B = 0;
        if (B != 0) ratioSum += static_cast<float>(A) / static_cast<float>(B);
    }
    const float ratio = ratioSum / kRedEndPixels;
    // L starts at the last count and is multiplied by ratio once per pixel whose doubled
    // wavelength lies beyond W. Successive such pixels therefore get Frame[last] × ratio, then ×
    // ratio², and so on.
    std::uint32_t L = e->Frame[last];
    const float W = e->PixelWavelength[last];
    const float exposure = static_cast<float>(e->Exposure == 0 ? 1 : e->Exposure);

    for (int p = first; p <= last; ++p) {
        const float w = e->PixelWavelength[p];
        const float m = e->Frame[p];
        float t = 0.0f;
        // Only pixels below the whole-nanometre cutoff get a second-order estimate. With W at
        // 1000, a pixel at 350 nm uses the count of the pixel at 700 nm, while one at 600 nm uses
        // the extrapolated L.
        if (w < cutoff) {
            float v;
            if (2 * w < W) {
                v = e->Frame[EngPixelAt(e, 2 * w)];
            } else {
                // A second order never exceeds a full count.
                L = truncU16(static_cast<float>(L) * ratio);
                v = static_cast<float>(L);
            }
            t = k * v;
        }
        e->StrayAmount[p] = truncI32(t);
        const float u = m - a * t;
        e->Corrected[p] = truncU16(u);
        // Counts at or below zero skip the linearity table, a non-positive or NaN value is stored
        // as 0, and an exposure of 0 divides as 1.
        const float g = u > 0 ? linearityAt(e, u) : 0.0f;
        float value = e->PixelGain[p] * g / exposure;
        if (!(value > 0)) value = 0.0f;
        storePoint(e, r, p, value);
    }
    return 0;
}

// Works over every pixel, with the signed net kept in NetFloat and the NetPoints taken before
// unmixing. With no band record the band is 400..500 with factor 1, which leaves the gain
// unchanged.
int EngRawToPointsMatrix(TMeasureEngine* e, TMeasureResult* r) {
    float low = 400.0f, high = 500.0f, factor = 1.0f;
    if (e->BandGain.Count > 0) {
        low = e->BandGain.Records[0].LowNm;
        high = e->BandGain.Records[0].HighNm;
        factor = e->BandGain.Records[0].Factor;
    }
    const int count = pixelCount(e);
    r->RawCount = count;
    r->CountPointCount = count;
    r->NetPointCount = count;

    float top = 0.0f, redSum = 0.0f;
    int redCount = 0;
    for (int p = 0; p < count; ++p) {
        const std::uint16_t d = EngDark(e, p, e->Exposure);
        e->DarkUsed[p] = d;
        const float net = static_cast<float>(e->Frame[p]) - static_cast<float>(d);
        e->NetFloat[p] = net;
        e->Frame[p] = net > 0 ? static_cast<std::uint16_t>(net) : 0;
        if (p == 0 || net > top) top = net;
        const float w = e->PixelWavelength[p];
        if (w > 700.0f && w < 780.0f) {
            redSum += net;
            ++redCount;
        }
        r->NetPointWavelength[p] = w;
        r->NetPointValue[p] = net;
    }
    // The band gain applies only when the top net exceeds five times the mean net over 700..780
    // nm: a top of 1000 against a mean of 150 passes, since the limit is 750. With no pixel in
    // that range it always applies.
    const bool peaked = redCount == 0 || top > 5.0f * redSum / static_cast<float>(redCount);

    if (e->MatrixSensor && e->Matrix && e->MatrixSize > 0 &&
        e->MatrixSize <= static_cast<std::uint32_t>(count)) {
        const int size = static_cast<int>(e->MatrixSize);
        // The block form is tried first, and the full matrix is applied when it returns false.
        // Both act in place on the trailing size values.
        if (!SpcApplyMatrixFloatBlocks(e->NetFloat + (count - size), size, e->Matrix,
                                       e->MatrixBlocks))
            SpcApplyMatrixFloat(e->NetFloat + (count - size), size, e->Matrix);
    }

    const float exposure = static_cast<float>(e->Exposure == 0 ? 1 : e->Exposure);
    for (int p = 0; p < count; ++p) {
        const float w = e->PixelWavelength[p];
        const float f = e->NetFloat[p];
        e->Corrected[p] = truncU16(f);
        float g = linearityAt(e, f);
        if (peaked && low <= w && w <= high) g = EngTentGain(low, high, factor, 1.0f, w) * g;
        storePoint(e, r, p, e->PixelGain[p] * g / exposure);
    }
    return 0;
}

// The count is trunc((b - a) / s + 1), so 380..780 at step 1 gives 401, capped at capacity. A
// missing spectrum, a non-positive or NaN step, or b below a returns false.
bool DevResampleRawPoints(TMeasureResult* r, float a, float b, float s) {
    TSpectrum* sp = r->Spectrum;
    if (!sp || !(s > 0) || !(b >= a)) return false;
    const TPointTable table = rawPointTable(r);
    int count = truncI32((b - a) / s + 1);
    if (count > kSpectrumCapacity) count = kSpectrumCapacity;
    DevResampleTable(table, a, b, s, count, sp->Values);
    if (table.Count > 0 && a < table.Wavelength[0]) {
        // Zeroes one point per whole nanometre of the gap before the first raw wavelength: a first
        // point at 382.6 with a = 380 zeroes 2.
        int zeroed = truncI32(table.Wavelength[0] - a);
        if (zeroed > count) zeroed = count;
        for (int j = 0; j < zeroed; ++j) sp->Values[j] = 0.0f;
    }
    sp->Count = count;
    sp->StartNm = a;
    sp->EndNm = b;
    sp->Span = 0;
    sp->Step = 0;
    DevNormalizeToPeak(r);
    return true;
}

// Places each spectrum point at start + i × (end - start + 1) / Count, which is one per nanometre
// for 380..780 with 401 points. Shifts it by the table without temperature, folds in Scale, and
// resamples over the same range.
void EngApplyWavelengthTable(TMeasureResult* r, const TShiftTable* table) {
    TSpectrum* sp = r->Spectrum;
    if (!sp || !table || table->Count == 0 || sp->Count <= 0) return;
    const int count = sp->Count < kRawPointCapacity ? sp->Count : kRawPointCapacity;
    const float start = sp->StartNm, end = sp->EndNm;
    for (int i = 0; i < count; ++i) {
        const float w =
            start + static_cast<float>(i) * (end - start + 1) / static_cast<float>(sp->Count);
        r->RawWavelength[i] = w + EngShiftAt(table, w, nullptr, 0);
        r->RawValue[i] = sp->Values[i] * sp->Scale;
    }
    r->RawCount = count;
    DevResampleRawPoints(r, start, end, 1.0f);
}

TSpectrum* EngApplyRatioSpectrum(TMeasureResult* r, const TSpectrum* ratio) {
    TSpectrum* sp = r->Spectrum;
    if (!sp || !ratio) return sp;
    // The index offset is the difference of the starts: a spectrum at 380 and a ratio at 360 give
    // 20, so point 0 uses ratio point 20. Points outside the ratio get factor 1.
    const int offset = truncI32(static_cast<float>(truncI32(sp->StartNm)) - ratio->StartNm);
    const int n = SpcValidCount(sp);
    const int rn = SpcValidCount(ratio);
    for (int i = 0; i < n; ++i) {
        const int j = i + offset;
        const float factor = (j >= 0 && j < rn) ? ratio->Values[j] * ratio->Scale : 1.0f;
        sp->Values[i] = sp->Values[i] * sp->Scale * factor;
    }
    sp->Scale = 1.0f;
    DevNormalizeToPeak(r);
    return sp;
}

void EngFlattenEdges(TMeasureResult* r) {
    TSpectrum* sp = r->Spectrum;
    if (!sp) return;
    const int n = SpcValidCount(sp);
    // Seven points keep the copied points 3 and n - 4 outside the replaced edges; with exactly 7,
    // points 0..2 and 4..6 all take point 3.
    if (n < 7) return;
    for (int i = 0; i < 3; ++i) sp->Values[i] = sp->Values[3];
    for (int i = n - 3; i < n; ++i) sp->Values[i] = sp->Values[n - 4];
}

// prev keeps the unsmoothed left neighbour, so each average uses original values. The end points
// stay, width is unused, and Scale is multiplied in before normalising.
TSpectrum* DevSmoothSpectrum(TMeasureResult* r, int /*width*/) {
    TSpectrum* sp = r->Spectrum;
    if (!sp) return sp;
    const int n = SpcValidCount(sp);
    if (n >= 3) {
        float prev = sp->Values[0];
        for (int i = 1; i < n - 1; ++i) {
            const float here = sp->Values[i];
            sp->Values[i] = (prev + here + sp->Values[i + 1]) / 3.0f;
            prev = here;
        }
    }
    for (int i = 0; i < n; ++i) sp->Values[i] *= sp->Scale;
    DevNormalizeToPeak(r);
    return sp;
}

// FrameRaw is copied before temperature correction and the shutter dark change Frame. The raw
// points must exist before resampling at 1 nm over StartNm..EndNm, which the later steps rework.
int EngMeasure(TMeasureEngine* e, TMeasureResult* r, std::uint16_t automatic,
               std::uint32_t exposure, float temperature, std::int32_t count) {
    e->FailureCode = kEngFailNone;
    if (!r || !r->Spectrum) return fail(e, kEngFailNoResult);
    if (!e->Ops.ReadFrames) return fail(e, kEngFailNoOperations);
    if (count <= 0) return fail(e, kEngFailBadCount);
    if (e->SyncMode == 1 && !validFrequency(e->SyncFrequency)) return fail(e, kEngFailBadFrequency);
    notify(e);
    if (automatic) {
        if (EngAutoExpose(e) != 0) return -1;
    } else {
        e->Exposure = exposure == 0 ? 1 : exposure;
    }
    if (EngCaptureFrames(e, count) != 0) return -1;
    std::memcpy(e->FrameRaw, e->Frame, sizeof(e->FrameRaw));
    if (e->TempCompensation) EngTempCorrect(e, temperature);
    if (e->AutoDark && e->HasShutter && EngShutterDark(e, e->Exposure) != 0) return -1;
    if (isMatrixSensor(e))
        EngRawToPointsMatrix(e, r);
    else
        EngRawToPoints(e, r, 1.0f);
    r->IntegrationTime =
        static_cast<std::int32_t>(e->Exposure > 0x7FFFFFFFu ? 0x7FFFFFFFu : e->Exposure);
    DevResampleRawPoints(r, static_cast<float>(e->StartNm), static_cast<float>(e->EndNm), 1.0f);
    EngApplyWavelengthTable(r, &e->WavelengthTable);
    if (e->RatioResult) EngApplyRatioSpectrum(r, e->RatioResult->Spectrum);
    if (isMatrixSensor(e)) {
        EngFlattenEdges(r);
        if (e->SensorType == 4) DevSmoothSpectrum(r, 3);
    }
    return 0;
}
