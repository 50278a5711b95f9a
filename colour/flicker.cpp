/*
 * Measures the flicker of a light signal sampled as detector voltages. A TFlickerEngine bundles an
 * FFT analyser, a low-pass FIR filter, sample buffers, an SVM threshold table and a frequency
 * weighting. SpcFlickerAnalyse runs on its buffer in this order: optional test sine, optional
 * filter, spectrum, dominant frequency, time-domain statistics, SVM and weighted level, each
 * writing result fields of the engine. A TFlickerSampler holds callbacks that read raw counts per
 * range and set a shutter; SpcFlickerMeasure takes dark offsets once, can pick a range, then fills
 * the engine's buffer for analysis. SpcFlickerSelfTest passes two synthetic signals through a new
 * engine and checks each result against an expected value within 1 %.
 */
#include "colour/flicker.h"

#include <cmath>
#include <cstring>

#include "base/shims.h"
#include "colour/fft.h"
#include "colour/fir.h"
#include "colour/point_table.h"

namespace {

constexpr double kTwoPiTestSine = 6.283185;
constexpr double kTwoPi = 6.283185307179586;
// 65536 counts span 5 V, so 13107 counts read as about 1.0 V.
constexpr float kVoltsPerCount = 5.0f / 65536.0f;  // 7.62939453125e-05, full scale 5 V
constexpr std::uint32_t kRangeBlock = 512;         // samples read per range by the auto range
// The auto range keeps a range whose peak lies strictly between the lower and upper volts.
constexpr float kRangeUpperVolts = 4.5f;
constexpr float kRangeLowerVolts = 1.0f;
// Threshold points at 1 Hz steps from 1 to 2000 Hz, the span the SVM sum reads.
constexpr int kSvmTablePoints = 2000;

// Dark measurement engine: 8192 samples at 81920 per second, 51 taps, 10 kHz.
constexpr std::uint32_t kDarkSamples = 8192;
// 81920 / 8192 gives 10 Hz per bin over a block of 0.1 s.
constexpr std::uint32_t kDarkRate = 81920;
constexpr std::uint32_t kDarkTaps = 51;
constexpr double kDarkCutoffHz = 10000.0;

// Self-test engine: 1 Hz per bin.
constexpr std::uint32_t kTestSamples = 8192;
// 8192 / 8192 gives 1 Hz per bin, so the 30 and 45 Hz test lines fall exactly on bins 30 and 45.
constexpr std::uint32_t kTestRate = 8192;
constexpr std::uint32_t kTestTaps = 100;
constexpr double kTestCutoffHz = 1000.0;
constexpr double kSelfTestTolerance = 0.01;

template <typename T>
T* allocZeroed(std::size_t count) {
    // Requests at least one element and zero-fills it, so pointers and counts in structures start
    // null or 0.
    auto* p = static_cast<T*>(SpcAlloc(sizeof(T) * (count ? count : 1)));
    if (p) std::memset(p, 0, sizeof(T) * (count ? count : 1));
    return p;
}

TPointTable svmView(const TSvmThresholdTable* t) { return {t->Count, t->X, t->Y}; }

std::uint32_t rangeLimit(const TFlickerSampler* s) {
    // A count of 0 or less gives no ranges, and the count is capped at kFlickerMaxRanges because
    // the per-range arrays have that size.
    if (s->RangeCount <= 0) return 0;
    return static_cast<std::uint32_t>(s->RangeCount > kFlickerMaxRanges ? kFlickerMaxRanges
                                                                        : s->RangeCount);
}

void setShutter(TFlickerSampler* s, std::int32_t state) {
    // The shutter callback is optional; without one this does nothing.
    if (s->Shutter) s->Shutter(s, kFlickerControlShutter, state);
}

// Reads count samples of a range into the engine's buffers.
int readIntoEngine(TFlickerSampler* s, std::uint32_t range, std::uint32_t count) {
    TFlickerEngine* e = s->Engine;
    // A read longer than the engine's buffers is refused.
    if (!e || count > e->BufferLength) return -1;
    return SpcFlickerReadSamples(s, range, e->SampleRate, count, e->RawSamples, e->Samples);
}

}  // namespace

// ---------------------------------------------------------------- engine

TFlickerEngine* SpcFlickerCreate(std::uint32_t n, std::uint32_t rate, std::uint32_t taps,
                                 double cutoffHz, bool enlarge) {
    // A rate of 0 would give no bin width and no filter design, so it is rejected.
    if (rate == 0) return nullptr;
    TFftAnalyser* fft = SpcFftCreate(n);
    if (!fft) return nullptr;
    SpcFftSetSize(fft, n);
    // The rate is set before the engine is allocated because the weighting is built from the
    // analyser's bin width.
    SpcFftSetSampleRate(fft, rate);
    TFirFilter* fir = SpcFirCreate(taps);
    if (!fir) {
        SpcFftFree(fft);
        return nullptr;
    }
    // A fixed low-pass Hanning design. Bandwidth, WindowParam and WindowParam2 do not change a
    // low-pass Hanning result, and with a non-zero rate SpcFirDesign succeeds.
    fir->SampleRate = rate;
    fir->CutoffHz = cutoffHz;
    fir->Kind = kFirLowPass;
    fir->Window = kWindowHanning;
    fir->WindowParam = 4.0;
    fir->Bandwidth = 0.1;
    fir->WindowParam2 = 0.1;
    SpcFirDesign(fir);
    // On success the engine owns the analyser and the filter; on failure they are freed here.
    TFlickerEngine* e = SpcFlickerAllocEngine(n, fft, fir, enlarge);
    if (!e) {
        SpcFirFree(fir);
        SpcFftFree(fft);
        return nullptr;
    }
    // Cycles is a start value; SpcFlickerDominant recomputes it.
    e->Cycles = 5;
    e->SampleCount = n;
    e->SampleRate = rate;
    return e;
}

TFlickerEngine* SpcFlickerAllocEngine(std::uint32_t n, TFftAnalyser* analyser, TFirFilter* filter,
                                      bool enlarge) {
    if (!analyser || !filter) return nullptr;
    auto* e = allocZeroed<TFlickerEngine>(1);
    if (!e) return nullptr;
    // The buffer holds n plus two filter lengths, so filtering the whole buffer leaves n samples
    // after the taps' start-up. With enlarge, 8192 + 2 * 51 = 8294 becomes (8294 + 2048) / 2048 *
    // 2048 = 10240. A length already on a multiple still gains a step: 4096 becomes 6144.
    std::uint64_t len = static_cast<std::uint64_t>(n) + 2ull * filter->Taps;
    if (enlarge) {
        if (len >= 2048)
            len = (len + 2048) / 2048 * 2048;
        else
            len = (len + 1024) / 1024 * 1024;
    }
    // Keeps the length within a positive 32-bit int.
    if (len > 0x7fffffffull) {
        SpcFree(e);
        return nullptr;
    }
    e->BufferLength = static_cast<std::uint32_t>(len);
    e->RawSamples = allocZeroed<std::uint16_t>(len);
    e->Samples = allocZeroed<float>(len);
    e->Filtered = allocZeroed<float>(len);
    e->SvmTable = allocZeroed<TSvmThresholdTable>(1);
    if (e->SvmTable) SpcFlickerFillSvmTable(e->SvmTable);
    // Needs the analyser's bin width to be set already; a non-positive width gives null and fails
    // the engine.
    e->Weighting = SpcFlickerNewWeighting(analyser->BinWidth);
    e->Fft = analyser;
    e->Fir = filter;
    if (!e->RawSamples || !e->Samples || !e->Filtered || !e->SvmTable || !e->Weighting) {
        e->Fft = nullptr;  // the caller keeps the analyser and the filter
        e->Fir = nullptr;
        SpcFlickerReleaseEngine(e);
        return nullptr;
    }
    e->DominantHz = -1.0f;
    e->DominantBin = -1.0f;
    return e;
}

// Frees the buffers and tables but not Fft or Fir; SpcFlickerFree frees those too.
void SpcFlickerReleaseEngine(TFlickerEngine* e) {
    if (!e) return;
    SpcFree(e->RawSamples);
    SpcFree(e->Samples);
    SpcFree(e->Filtered);
    SpcFree(e->SvmTable);
    SpcFlickerFreeWeighting(e->Weighting);
    SpcFree(e);
}

void SpcFlickerFree(TFlickerEngine* e) {
    if (!e) return;
    SpcFirFree(e->Fir);
    SpcFftFree(e->Fft);
    SpcFlickerReleaseEngine(e);
}

int SpcFlickerAnalyse(TFlickerEngine* e, bool useTestSine, bool applyFilter) {
    if (!e) return -1;
    const std::uint32_t n = e->SampleCount;
    e->FilterApplied = applyFilter ? 1 : 0;
    // Writes a 30 Hz line of amplitude 0.5 about 1 over the samples.
    if (useTestSine) SpcFlickerTestSine(n, e->SampleRate, 30.0f, e->Samples);
    if (applyFilter) {
        // Filters the whole buffer. BufferLength is at least n + 2 * Taps, so the reads of
        // Filtered below stay inside it.
        SpcFirFilter(e->Fir, e->Samples, e->Filtered, e->BufferLength);
        // The block begins after the filter's start-up.
        const std::uint32_t taps = e->Fir->Taps;
        // Skips the first Taps outputs: with 51 taps, Samples[0] takes Filtered[51].
        for (std::uint32_t i = 0; i < n; ++i) e->Samples[i] = e->Filtered[taps + i];
    }
    // The later steps read these magnitudes. Stats reads Samples, which hold the filtered copy
    // when the filter ran.
    SpcFftMagnitudes(e->Fft, e->Samples);
    SpcFlickerDominant(e);
    SpcFlickerStats(e, n);
    SpcFlickerSvm(e);
    SpcFlickerWeighted(e);
    return 0;
}

std::int32_t SpcFlickerPeakBin(const TFlickerEngine* e) {
    // Bin 0, the mean, is skipped. Because of >=, ties go to the higher bin: equal lines at 30 and
    // 45 Hz give 45.
    const std::uint32_t half = e->SampleCount / 2;
    if (half <= 1) return -1;
    const float* m = e->Fft->Magnitude;
    std::int32_t best = 1;
    for (std::uint32_t i = 2; i < half; ++i)
        if (m[i] >= m[best]) best = static_cast<std::int32_t>(i);
    return best;
}

void SpcFlickerDominant(TFlickerEngine* e) {
    const std::int32_t k = SpcFlickerPeakBin(e);
    // k is below 1 only when there are at most two samples' worth of bins.
    if (k < 1) {
        e->DominantBin = -1.0f;
        e->DominantHz = -1.0f;
        return;
    }
    const float* m = e->Fft->Magnitude;
    e->DominantBin = static_cast<float>(k);
    e->DominantHz = e->Fft->Frequency[k];
    // With a zero mean, PeakToDc keeps its earlier value.
    if (m[0] != 0.0f) e->PeakToDc = m[k] / m[0];
    const std::uint32_t n = e->SampleCount;
    if (e->DominantHz == 0.0f) {
        e->Cycles = 1;
        e->WholeCycleSamples = static_cast<std::int32_t>(n);
    } else {
        // d is the period in samples. At 81920 per second a 100 Hz line gives d = 819.2, 10 cycles
        // and 8192 whole-cycle samples; a 30 Hz line gives d = 2730.67, 3 cycles and 8192.
        const float d = static_cast<float>(e->SampleRate) / e->DominantHz;
        e->Cycles = static_cast<std::int32_t>(static_cast<float>(n) / d);
        e->WholeCycleSamples = static_cast<std::int32_t>(d * static_cast<float>(e->Cycles));
    }
}

int SpcFlickerStats(TFlickerEngine* e, std::uint32_t count) {
    if (!e || count == 0 || count > e->BufferLength) return -1;
    const float* x = e->Samples;
    // Extremes start from the first sample, so that no range of levels is
    // cut off by a starting bound.
    float mn = x[0], mx = x[0];
    double sum = 0.0;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (x[i] < mn) mn = x[i];
        if (x[i] > mx) mx = x[i];
        sum += x[i];
    }
    // FlickerIndex is the area above the mean over the total area. For 1 + 0.2 sin it is 0.2 / pi
    // = 0.0637.
    const double mean = sum / count;
    double above = 0.0, squares = 0.0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const double dev = x[i] - mean;
        if (dev > 0) above += dev;
        squares += dev * dev;
    }
    e->Min = mn;
    e->Max = mx;
    e->Mean = static_cast<float>(mean);
    e->FlickerIndex = sum != 0.0 ? static_cast<float>(above / sum) : 0.0f;
    const float range = mx - mn;
    const float total = mx + mn;
    // For 1 + 0.2 sin: 0.4 / 2 = 0.2 percent flicker and 0.4 / 1 = 0.4 modulation, the expected
    // self-test values.
    e->PercentFlicker = total != 0.0f ? range / total : 0.0f;
    e->Modulation = total != 0.0f ? range / (total * 0.5f) : 0.0f;
    // The ratios need a positive mean; otherwise the fields keep their earlier values.
    if (mean > 0) {
        const double p2p = range / mean;
        e->PeakToPeakRatio = static_cast<float>(p2p);
        e->PeakToPeakDb = p2p > 0 ? static_cast<float>(10 * std::log10(p2p)) : 0.0f;
        // Standard deviation over the mean: 0.2 / sqrt 2 = 0.1414 for the first test signal.
        const double rms = std::sqrt(squares / count) / mean;
        e->RmsRatio = static_cast<float>(rms);
        e->RmsDb = rms > 0 ? static_cast<float>(10 * std::log10(rms)) : 0.0f;
    }
    return 0;
}

void SpcFlickerSvm(TFlickerEngine* e) {
    const float* m = e->Fft->Magnitude;
    const float* freq = e->Fft->Frequency;
    double s = 0.0;
    // With a mean below 1e-5, s stays 0 and the SVM is 0.
    if (m[0] >= 1e-5f) {
        const TPointTable table = svmView(e->SvmTable);
        int index = 0;
        // Bins at and above n/2 hold no amplitude.
        const std::uint32_t half = e->SampleCount / 2;
        for (std::uint32_t i = 0; i < half; ++i) {
            const float f = freq[i];
            // Only 1 to 2000 Hz is summed, the span of the threshold table.
            if (f < 1.0f || f > 2000.0f) continue;
            // Frequencies rise with the bin, so each search starts at the last hit.
            const int found = DevTableFindIndex(table, f, index);
            if (found < 0) continue;
            index = found;
            const double t = DevTableInterpolate(table, f, found);
            if (!(t > 0)) continue;
            // Sums (relative amplitude / threshold)^3.7, and the final power is 1 / 3.7. A single
            // line of relative amplitude 0.2 at 30 Hz gives an SVM of 0.2 / threshold(30).
            s += std::pow(static_cast<double>(m[i]) / m[0] / t, 3.7);
        }
    }
    e->Svm = static_cast<float>(std::pow(s, 0.27027027027027023));
}

void SpcFlickerWeighted(TFlickerEngine* e) { SpcFlickerWeightedLevels(e, e->Weighting); }

void SpcFlickerWeightedLevels(TFlickerEngine* e, TFlickerWeighting* w) {
    if (!e || !w) return;
    const float* m = e->Fft->Magnitude;
    // The magnitudes hold n/2 bins; the weighting never reads past them.
    std::int32_t count = w->Count;
    const std::int32_t half = static_cast<std::int32_t>(e->SampleCount / 2);
    if (count > half) count = half;
    float best = -1e20f;
    bool bestHasComponent = false;
    std::int32_t peak = 0;
    for (std::int32_t i = 1; i < count; ++i) {
        // With a zero mean, nothing is updated; the weighted fields keep their earlier values.
        if (m[0] == 0.0f) return;
        // The RMS relative level times the weight. For the first test signal at 30 Hz: 0.2 *
        // 0.7071 * 0.708 = 0.1001, which is -19.99 dB, or -16.98 dB with the 3.01 added.
        const float r = m[i] / m[0] * 0.70710678f * w->Weight[i];
        const bool hasComponent = r > 0;
        w->LevelDb[i] = hasComponent ? 20.0f * std::log10(r) : w->LevelDb[i - 1];
        w->LevelDbPlus3[i] = w->LevelDb[i] + 3.01029995f;
        // A bin without a component only repeats the level before it; it
        // never outranks a bin that has one (a clean line must not lose to
        // the 0 dB carried over from bin 0).
        const bool better = hasComponent ? (!bestHasComponent || w->LevelDb[i] > best)
                                         : (!bestHasComponent && w->LevelDb[i] > best);
        if (better) {
            bestHasComponent = hasComponent;
            best = w->LevelDb[i];
            e->WeightedLevelDb = w->LevelDb[i];
            e->WeightedRatio = r;
            e->WeightedLevelDbPlus3 = w->LevelDbPlus3[i];
            // Multiplying by sqrt 2 undoes the RMS factor, giving the weighted peak amplitude.
            e->WeightedAmplitude = r * 1.41421356f;
            peak = i;
        }
    }
    // PeakBin stays 0 when no bin from 1 up was chosen.
    w->PeakBin = peak;
}

TFlickerWeighting* SpcFlickerNewWeighting(float binWidth) {
    if (!(binWidth > 0)) return nullptr;
    // One entry per bin up to 60 Hz: a bin width of 10 gives 7 entries, and a width of 1 gives 61.
    const double count = 60.0 / binWidth + 1;
    if (count > 0x7fffffff) return nullptr;
    auto* w = allocZeroed<TFlickerWeighting>(1);
    if (!w) return nullptr;
    w->Count = static_cast<std::int32_t>(count);
    w->Weight = allocZeroed<float>(w->Count);
    w->Spare = allocZeroed<float>(w->Count);
    w->LevelDb = allocZeroed<float>(w->Count);
    w->LevelDbPlus3 = allocZeroed<float>(w->Count);
    if (!w->Weight || !w->Spare || !w->LevelDb || !w->LevelDbPlus3) {
        SpcFlickerFreeWeighting(w);
        return nullptr;
    }
    // Each bin is weighted by its own frequency i * binWidth.
    for (std::int32_t i = 0; i < w->Count; ++i) w->Weight[i] = SpcFlickerWeight(i * binWidth);
    return w;
}

void SpcFlickerFreeWeighting(TFlickerWeighting* w) {
    if (!w) return;
    SpcFree(w->Weight);
    SpcFree(w->Spare);
    SpcFree(w->LevelDb);
    SpcFree(w->LevelDbPlus3);
    SpcFree(w);
}

// Flat at 1 up to 20 Hz, linear between the listed points up to 60 Hz, and 0 above. At 35 Hz, t =
// 0.5 gives 0.708 + 0.5 * (0.501 - 0.708) = 0.6045; at 45 Hz it gives 0.376.
float SpcFlickerWeight(float hz) {
    static const float kHz[] = {0, 10, 20, 30, 40, 50, 60};
    static const float kWeight[] = {1, 1, 1, 0.708f, 0.501f, 0.251f, 0.01f};
    if (hz <= 20.0f) return 1.0f;
    if (hz > 60.0f) return 0.0f;
    for (int i = 3; i < 7; ++i) {
        if (hz <= kHz[i]) {
            const float t = (hz - kHz[i - 1]) / (kHz[i] - kHz[i - 1]);
            return kWeight[i - 1] + t * (kWeight[i] - kWeight[i - 1]);
        }
    }
    return 0.0f;
}

// A logistic rising toward 1 around 306.6 Hz plus a decaying exponential that dominates at low
// frequency. At 30 Hz: 0.1927 + 0.9957 = 1.188.
double SpcSvmThreshold(double f) {
    return 1.0 / (1.0 + std::exp(-0.00518 * (f - 306.6))) + 20.0 * std::exp(-0.1 * f);
}

void SpcFlickerFillSvmTable(TSvmThresholdTable* t) {
    if (!t) return;
    std::memset(t, 0, sizeof(*t));
    t->Count = kSvmTablePoints;
    // X holds 1..2000 Hz in whole hertz, and Y holds the threshold at each.
    for (int i = 0; i < kSvmTablePoints; ++i) {
        t->X[i] = static_cast<float>(i + 1);
        t->Y[i] = static_cast<float>(SpcSvmThreshold(i + 1));
    }
}

// Shifts entries 1..place down by one, dropping list[0], the smallest, and puts bin at place.
void SpcFlickerShiftInsert(std::int32_t* list, std::int32_t place, std::int32_t bin) {
    for (std::int32_t p = 0; p < place; ++p) list[p] = list[p + 1];
    list[place] = bin;
}

// The list rises in magnitude toward its end, and unused slots hold -1 at the low end. Walking
// down from the largest, bin fills the first empty slot, or goes in above the first entry it is
// not smaller than. When it is smaller than all filled entries and no slot is empty, nothing
// changes.
void SpcFlickerInsertPeak(const float* m, std::int32_t count, std::int32_t* list,
                          std::int32_t bin) {
    for (std::int32_t p = count - 1; p >= 0; --p) {
        if (list[p] == -1) {
            list[p] = bin;
            return;
        }
        if (m[list[p]] <= m[bin]) {
            SpcFlickerShiftInsert(list, p, bin);
            return;
        }
    }
}

void SpcFlickerTopPeaks(const TFlickerEngine* e, std::int32_t count, std::int32_t* list) {
    if (!e || !list || count <= 0) return;
    for (std::int32_t p = 0; p < count; ++p) list[p] = -1;
    const float* m = e->Fft->Magnitude;
    const std::int32_t half = static_cast<std::int32_t>(e->SampleCount / 2);
    for (std::int32_t i = 0; i < half; ++i)
        if (list[0] == -1 || m[i] > m[list[0]]) SpcFlickerInsertPeak(m, count, list, i);
}

void SpcFlickerTestSine(std::uint32_t count, std::uint32_t rate, float f, float* out) {
    if (!out || rate == 0) return;
    for (std::uint32_t j = 0; j < count; ++j)
        out[j] = static_cast<float>(1.0 + 0.5 * std::sin(kTwoPiTestSine * f * j / rate));
}

// ---------------------------------------------------------------- sampler

void SpcInitFlickerSampler(TFlickerSampler* s, TFlickerSamplerBinder bind) {
    if (!s) return;
    // Does not free an earlier engine; it only forgets it.
    s->Engine = nullptr;
    s->Range = 0;
    s->DarkDone = 0;
    if (bind) bind(s);
}

void SpcFlickerSetEngine(TFlickerSampler* s, TFlickerEngine* engine) {
    if (s) s->Engine = engine;
}

int SpcFlickerSamplerCreateEngine(TFlickerSampler* s, std::uint32_t n, std::uint32_t rate,
                                  std::uint32_t taps, double cutoffHz) {
    if (!s) return -1;
    // Any earlier engine is freed first, so it is replaced, not leaked.
    SpcFlickerSamplerFreeEngine(s);
    s->Engine = SpcFlickerCreate(n, rate, taps, cutoffHz, true);
    return s->Engine ? 0 : -1;
}

void SpcFlickerSamplerFreeEngine(TFlickerSampler* s) {
    if (!s) return;
    SpcFlickerFree(s->Engine);
    s->Engine = nullptr;
}

int SpcFlickerReadSamples(TFlickerSampler* s, std::uint32_t range, std::uint32_t rate,
                          std::uint32_t count, std::uint16_t* raw, float* out) {
    // The range indexes DarkOffset, so it must be below kFlickerMaxRanges.
    if (!s || !s->ReadSamples || range >= static_cast<std::uint32_t>(kFlickerMaxRanges)) return -1;
    if (count && (!raw || !out)) return -1;
    // The offset is read before the callback fills raw.
    const float offset = s->DarkOffset[range];
    if (s->ReadSamples(s, range, rate, count, raw) != 0) return -1;
    for (std::uint32_t i = 0; i < count; ++i) {
        float v = static_cast<float>(raw[i]) * kVoltsPerCount;
        if (s->SubtractDark) v -= offset;
        // Negative voltages left after the dark subtraction are clamped to 0.
        out[i] = v < 0.0f ? 0.0f : v;
    }
    return 0;
}

int SpcFlickerDarkOffsets(TFlickerSampler* s) {
    if (!s) return -1;
    // The dark engine is created only when none exists; an existing engine's buffer length is used
    // as it is.
    if (!s->Engine &&
        SpcFlickerSamplerCreateEngine(s, kDarkSamples, kDarkRate, kDarkTaps, kDarkCutoffHz) != 0)
        return -1;
    TFlickerEngine* e = s->Engine;
    int result = 0;
    const std::uint32_t ranges = rangeLimit(s);
    for (std::uint32_t i = 0; i < ranges; ++i) {
        // Zeroed before the read, so with SubtractDark set the dark block is measured without an
        // earlier offset.
        s->DarkOffset[i] = 0.0f;
        // A failed read keeps the offset at 0: the previous block's mean
        // belongs to another range.
        if (readIntoEngine(s, i, e->BufferLength) != 0) {
            result = -1;
            continue;
        }
        SpcFlickerStats(e, e->BufferLength);
        s->DarkOffset[i] = e->Mean;
    }
    return result;
}

std::uint32_t SpcFlickerAutoRange(TFlickerSampler* s) {
    if (!s || !s->Engine) return s ? s->Range : 0;
    const std::uint32_t ranges = rangeLimit(s);
    if (ranges == 0) return s->Range;
    TFlickerEngine* e = s->Engine;
    // Probes read at most 512 samples, or the whole buffer if it is shorter.
    const std::uint32_t block = e->BufferLength < kRangeBlock ? e->BufferLength : kRangeBlock;
    float largest[kFlickerMaxRanges] = {};
    auto probe = [&](std::uint32_t r) {
        if (readIntoEngine(s, r, block) != 0) return false;
        SpcFlickerStats(e, block);
        largest[r] = e->Max;
        return true;
    };
    // The current range is kept without probing the others when its peak lies inside the window.
    if (s->Range < ranges && probe(s->Range)) {
        const float mx = largest[s->Range];
        if (mx > kRangeLowerVolts && mx < kRangeUpperVolts) return s->Range;
    }
    // A failed probe leaves its peak at 0, so that range is never chosen.
    for (std::uint32_t r = 0; r < ranges; ++r)
        if (r != s->Range) probe(r);
    std::int32_t chosen = -1;
    for (std::uint32_t r = 0; r < ranges; ++r) {
        // Picks the highest peak that is positive and below the upper limit. With no candidate the
        // last range is used.
        if (largest[r] > 0.0f && largest[r] < kRangeUpperVolts &&
            (chosen < 0 || largest[r] > largest[chosen]))
            chosen = static_cast<std::int32_t>(r);
    }
    s->Range = chosen < 0 ? ranges - 1 : static_cast<std::uint32_t>(chosen);
    return s->Range;
}

int SpcFlickerMeasure(TFlickerSampler* s, bool autoRange, std::uint32_t range) {
    if (!s) return -1;
    int darkResult = 0;
    // Dark offsets are taken once, with the shutter set to 0 and then back to 1. DarkDone is set
    // only on success, so a failure retries on the next call.
    if (s->DarkDone == 0 && s->HasShutter == 1) {
        setShutter(s, 0);
        darkResult = SpcFlickerDarkOffsets(s);
        if (darkResult == 0) s->DarkDone = 1;
        setShutter(s, 1);
    }
    if (darkResult != 0) return -1;
    if (!s->Engine) return -1;
    // With autoRange the range argument is ignored.
    if (autoRange) range = SpcFlickerAutoRange(s);
    // Only fills the engine's sample buffers; SpcFlickerAnalyse must run afterwards.
    return readIntoEngine(s, range, s->Engine->BufferLength);
}

// ---------------------------------------------------------------- self-test

void SpcFlickerSelfTestSignal(int test, std::uint32_t count, std::uint32_t rate, float* out) {
    if (!out || rate == 0) return;
    for (std::uint32_t j = 0; j < count; ++j) {
        const double t = static_cast<double>(j) / rate;
        double v;
        // Both signals have lines of relative amplitude 0.2: 0.2 / 1 for the first, and 2 / 10
        // each at 30 and 45 Hz for the second.
        if (test == 0)
            v = 1.0 + 0.2 * std::sin(kTwoPi * 30 * t);
        else
            v = 10.0 + 2.0 * std::sin(kTwoPi * 30 * t) + 2.0 * std::sin(kTwoPi * 45 * t);
        out[j] = static_cast<float>(v);
    }
}

void SpcFlickerResults(const TFlickerEngine* e, TFlickerSelfTestTable* table, int row) {
    // The slot order must match the layout of kExpected below. There are no null checks on the
    // engine or the table.
    float* r = table->Results[row];
    r[0] = e->Max;
    r[1] = e->Min;
    r[2] = e->RmsRatio;
    r[3] = e->Mean;
    r[4] = e->FlickerIndex;
    r[5] = e->PercentFlicker;
    r[6] = e->Svm;
    r[7] = e->WeightedLevelDb;
    r[8] = e->WeightedLevelDbPlus3;
    r[9] = e->Modulation;
    r[10] = e->DominantHz;
}

void SpcFlickerLoadExpected(TFlickerSelfTestTable* table) {
    static const float kExpected[2][kFlickerSelfTestValues] = {
        {1.2f, 0.8f, 0.1414f, 1.0f, 0.0637f, 0.2f, 0.0f, -19.99f, -16.98f, 0.4f, 30.0f},
        {13.81f, 6.1881f, 0.1994f, 10.03f, 0.0803f, 0.3812f, 0.0f, -20.0f, -16.99f, 0.7624f, 45.0f},
    };
    // The last slot is the dominant frequency. Signal 1 has two lines of
    // equal height at 30 and 45 Hz; the higher one is the dominant one.
    std::memcpy(table->Expected, kExpected, sizeof(kExpected));
    // SVM of the test signals from the visibility formula: each line has a
    // relative amplitude of 0.2.
    const double a30 = 0.2 / SpcSvmThreshold(30.0);
    const double a45 = 0.2 / SpcSvmThreshold(45.0);
    table->Expected[0][6] = static_cast<float>(a30);
    // Combines the two lines with the same 3.7-power sum as SpcFlickerSvm.
    table->Expected[1][6] =
        static_cast<float>(std::pow(std::pow(a30, 3.7) + std::pow(a45, 3.7), 1 / 3.7));
}

int SpcFlickerCheckResults(TFlickerSelfTestTable* table) {
    int result = 0;
    for (int row = 0; row < 2; ++row) {
        for (int i = 0; i < kFlickerSelfTestValues; ++i) {
            const double expected = table->Expected[row][i];
            const double got = table->Results[row][i];
            // Relative to the mean of expected and got: expected 1.2 and got 1.206 give -0.006 /
            // 1.203 = -0.005, which passes.
            const double rel = (expected - got) / ((expected + got) / 2);
            table->RelDiff[row][i] = static_cast<float>(rel);
            // Two-sided: a result off by more than 1 % either way fails (and
            // so does a result that is not a number).
            const bool ok = std::fabs(rel) <= kSelfTestTolerance;
            table->Failed[row][i] = ok ? 0 : 1;
            if (!ok) result = -1;
        }
    }
    return result;
}

int SpcFlickerSelfTest(TFlickerSelfTestTable* out) {
    TFlickerSelfTestTable local;
    // Without an output table the results go to a local table, and only the status is returned.
    TFlickerSelfTestTable* table = out ? out : &local;
    std::memset(table, 0, sizeof(*table));
    SpcFlickerLoadExpected(table);
    // The test engine has 1 Hz bins. The filter is designed but not used, because the analysis
    // runs without filtering.
    TFlickerEngine* e = SpcFlickerCreate(kTestSamples, kTestRate, kTestTaps, kTestCutoffHz, true);
    if (!e) return -1;
    for (int test = 0; test < 2; ++test) {
        // Writes straight into the engine's samples, bypassing the sampler and the dark offsets.
        SpcFlickerSelfTestSignal(test, kTestSamples, kTestRate, e->Samples);
        SpcFlickerAnalyse(e, false, false);
        SpcFlickerResults(e, table, test);
    }
    SpcFlickerFree(e);
    return SpcFlickerCheckResults(table);
}
