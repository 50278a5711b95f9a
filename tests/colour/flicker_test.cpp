/*
 * Tests the flicker engine, which holds an FFT analyser, a FIR low-pass filter, a perception
 * weighting and an SVM threshold table, and turns a block of light samples into flicker metrics.
 * Most tests write Samples directly, call SpcFlickerAnalyse, and compare the metrics with values
 * worked out from the signal, such as percent flicker, flicker index, modulation, RMS and
 * peak-to-peak ratios, SVM, weighted level and dominant frequency. Steps such as peak bin,
 * dominant frequency, top peaks, stats and weight are also called alone; where they read the
 * spectrum, SpcFftMagnitudes is run first. The self-test tests compare two rows of results from
 * fixed signals with expected values under a two-sided tolerance.
 */
#include "colour/flicker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "colour/fft.h"
#include "colour/fir.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct EngineDeleter {
    // Lets unique_ptr release engines through SpcFlickerFree.
    void operator()(TFlickerEngine* e) const { SpcFlickerFree(e); }
};
using EnginePtr = std::unique_ptr<TFlickerEngine, EngineDeleter>;

// 1 Hz per bin, as the self-test engine.
EnginePtr makeEngine(std::uint32_t n = 8192, std::uint32_t rate = 8192, std::uint32_t taps = 100,
                     double cutoff = 1000) {
    // The last argument selects the enlarged buffer. Without it the buffer is n plus twice the
    // taps, for example 256 + 2 × 10 = 276.
    return EnginePtr(SpcFlickerCreate(n, rate, taps, cutoff, true));
}

// The SVM sensitivity function of CIE TN 006:2016, written out here.
double threshold(double f) {
    // At 30 Hz the curve gives about 1.19, so a line of relative amplitude 0.2 there gives an SVM
    // near 0.168.
    return 1 / (1 + std::exp(-0.00518 * (f - 306.6))) + 20 * std::exp(-0.1 * f);
}

// mean + sum of amplitude_k sin(2 pi f_k t) over count samples.
void fill(TFlickerEngine* e, double mean, std::vector<std::pair<double, double>> lines,
          std::uint32_t count = 0) {
    // A count of 0 means SampleCount. Passing BufferLength fills the whole buffer instead.
    if (count == 0) count = e->SampleCount;
    for (std::uint32_t j = 0; j < count; ++j) {
        double v = mean;
        // All lines start at phase 0. Time is the sample index divided by the engine's sample
        // rate.
        for (auto [f, a] : lines) v += a * std::sin(2 * kPi * f * j / e->SampleRate);
        e->Samples[j] = static_cast<float>(v);
    }
}

}  // namespace

TEST(Flicker, CreateSizesTheBuffersAndTables) {
    EnginePtr e = makeEngine();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->BufferLength, 10240u);  // 8192 + 200, enlarged to a multiple of 2048
    EXPECT_EQ(e->Cycles, 5);
    EXPECT_EQ(e->Fir->Taps, 100u);
    EXPECT_EQ(e->Fir->Window, kWindowHanning);
    EXPECT_EQ(e->Weighting->Count, 61);  // 0..60 Hz at 1 Hz per bin
    // The SVM table samples threshold at 1 Hz steps from 1 to 2000 Hz, so index 29 is 30 Hz.
    EXPECT_EQ(e->SvmTable->Count, 2000);
    EXPECT_EQ(e->SvmTable->X[0], 1.0f);
    EXPECT_EQ(e->SvmTable->X[1999], 2000.0f);
    EXPECT_FLOAT_EQ(e->SvmTable->Y[29], static_cast<float>(threshold(30)));
    EnginePtr dark(SpcFlickerCreate(8192, 81920, 51, 10000, true));
    EXPECT_EQ(dark->BufferLength, 10240u);
    EnginePtr small(SpcFlickerCreate(256, 1024, 10, 100, true));
    EXPECT_EQ(small->BufferLength, 1024u);  // 276 + 1024 cut to a multiple of 1024
    EnginePtr plain(SpcFlickerCreate(256, 1024, 10, 100, false));
    EXPECT_EQ(plain->BufferLength, 276u);
    EXPECT_EQ(SpcFlickerCreate(1000, 8192, 10, 100, true), nullptr);  // not a power of two
    EXPECT_EQ(SpcFlickerCreate(1024, 0, 10, 100, true), nullptr);     // no sample rate
    SpcFlickerFree(nullptr);
}

TEST(Flicker, StatisticsOfASineOfModulationPointTwo) {
    EnginePtr e = makeEngine();
    fill(e.get(), 1.0, {{30, 0.2}});
    ASSERT_EQ(SpcFlickerAnalyse(e.get(), false, false), 0);
    // Percent flicker is (1.2 − 0.8) / (1.2 + 0.8) = 0.2. For a sine, the flicker index is the
    // area above the mean over the total area, 0.2/pi.
    EXPECT_NEAR(e->PercentFlicker, 0.2, 1e-6);
    EXPECT_NEAR(e->FlickerIndex, 0.2 / kPi, 1e-5);
    // 0.4 matches (max − min) / mean = (1.2 − 0.8) / 1.
    EXPECT_NEAR(e->Modulation, 0.4, 1e-6);
    EXPECT_NEAR(e->Mean, 1.0, 1e-6);
    EXPECT_NEAR(e->Max, 1.2, 1e-6);
    EXPECT_NEAR(e->Min, 0.8, 1e-6);
    EXPECT_NEAR(e->PeakToPeakRatio, 0.4, 1e-6);
    EXPECT_NEAR(e->PeakToPeakDb, 10 * std::log10(0.4), 1e-4);
    // The AC RMS over the mean is 0.2/√2 ≈ 0.1414. RmsDb and PeakToPeakDb use 10 log10, while the
    // weighted levels below use 20 log10.
    EXPECT_NEAR(e->RmsRatio, 0.2 / std::sqrt(2.0), 1e-6);
    EXPECT_NEAR(e->RmsDb, 10 * std::log10(0.2 / std::sqrt(2.0)), 1e-4);
    EXPECT_NEAR(e->PeakToDc, 0.2, 1e-6);
    // SVM: one line of relative amplitude 0.2 at 30 Hz.
    EXPECT_NEAR(e->Svm, 0.2 / threshold(30), 1e-6);
    // Weighted level: 0.2 / sqrt 2 weighted by 0.708 at 30 Hz.
    const double r = 0.2 * 0.70710678 * 0.708;
    EXPECT_NEAR(e->WeightedLevelDb, 20 * std::log10(r), 1e-4);
    // The +3 level adds 10 log10 2 ≈ 3.0103 dB to the weighted level.
    EXPECT_NEAR(e->WeightedLevelDbPlus3, 20 * std::log10(r) + 3.01029995, 1e-4);
    EXPECT_NEAR(e->WeightedRatio, r, 1e-6);
    // The weighted amplitude is the weighted ratio times √2, about 0.2 × 0.708 ≈ 0.1416.
    EXPECT_NEAR(e->WeightedAmplitude, r * 1.41421356, 1e-6);
    EXPECT_EQ(e->Weighting->PeakBin, 30);
    EXPECT_EQ(e->DominantHz, 30.0f);
    EXPECT_EQ(e->DominantBin, 30.0f);

    // Whole cycles of a line whose period is a whole number of samples.
    fill(e.get(), 1.0, {{32, 0.2}});
    SpcFlickerAnalyse(e.get(), false, false);
    // At 8192 per second a 32 Hz period is 256 samples, so the block holds exactly 32 cycles
    // covering all 8192 samples.
    EXPECT_EQ(e->Cycles, 32);
    EXPECT_EQ(e->WholeCycleSamples, 8192);
}

TEST(Flicker, SvmOfSeveralLinesFollowsTheFormula) {
    struct Case {
        std::vector<std::pair<double, double>> lines;  // Hz, amplitude on a mean of 2
    };
    const Case cases[] = {
        {{{1, 0.1}}},  // exactly at the table's first point
        {{{100, 0.6}}},
        {{{30, 0.4}, {45, 0.4}}},
        {{{80, 0.2}, {300, 1.0}, {2000, 0.5}}},  // the table's last point
        {{{2500, 1.0}}},                         // above the table: not counted
    };
    for (const Case& c : cases) {
        // Each case uses a fresh engine. The expected SVM combines each line's amplitude over the
        // mean of 2, divided by threshold, with exponent 3.7, and skips lines above 2000 Hz. The
        // tolerance grows with the result.
        EnginePtr e = makeEngine(8192, 8192);
        fill(e.get(), 2.0, c.lines);
        SpcFlickerAnalyse(e.get(), false, false);
        double s = 0;
        for (auto [f, a] : c.lines)
            if (f <= 2000) s += std::pow(a / 2.0 / threshold(f), 3.7);
        EXPECT_NEAR(e->Svm, std::pow(s, 1 / 3.7), 2e-5 + 1e-4 * std::pow(s, 1 / 3.7))
            << c.lines[0].first;
    }
}

TEST(Flicker, DominantFrequencyOfMainsRipple) {
    for (double hz : {100.0, 120.0}) {
        // The sampler's engine: 8192 samples at 81920 per second (10 Hz per
        // bin), analysed after the low-pass filter.
        EnginePtr e(SpcFlickerCreate(8192, 81920, 51, 10000, true));
        // At 10 Hz per bin, 100 Hz is bin 10 and 120 Hz is bin 12. The third harmonics at 300 and
        // 360 Hz lie far below the 10 kHz cut-off.
        fill(e.get(), 2.5, {{hz, 0.3}, {3 * hz, 0.05}}, e->BufferLength);
        ASSERT_EQ(SpcFlickerAnalyse(e.get(), false, true), 0);
        EXPECT_EQ(e->FilterApplied, 1);
        EXPECT_FLOAT_EQ(e->DominantHz, static_cast<float>(hz));
        EXPECT_FLOAT_EQ(e->DominantBin, static_cast<float>(hz / 10));
        // Extremes of 0.3 sin x + 0.05 sin 3x.
        double peak = 0;
        // The waveform 0.3 sin x + 0.05 sin 3x has a minimum of −peak, so percent flicker is
        // 2·peak / (2 · 2.5) = peak/2.5.
        for (int i = 0; i < 100000; ++i) {
            const double x = 2 * kPi * i / 100000;
            peak = std::max(peak, 0.3 * std::sin(x) + 0.05 * std::sin(3 * x));
        }
        EXPECT_NEAR(e->PercentFlicker, peak / 2.5, 0.002);
        // A 100 Hz period is 819.2 samples, so 8192 samples hold 10 whole cycles; at 120 Hz a
        // period is about 682.7 samples, giving 12.
        EXPECT_EQ(e->Cycles, static_cast<int>(8192 / (81920 / hz)));
    }
}

TEST(Flicker, EqualLinesTheHigherFrequencyIsDominant) {
    EnginePtr e = makeEngine(1024, 1024);
    for (std::uint32_t j = 0; j < 1024; ++j) e->Samples[j] = 1.0f;
    SpcFftMagnitudes(e->Fft, e->Samples);
    // Two bins are set to the same magnitude after the transform to force a tie; the higher bin,
    // 70, wins. PeakToDc is 0.25 over the DC magnitude of 1.
    e->Fft->Magnitude[40] = e->Fft->Magnitude[70] = 0.25f;
    EXPECT_EQ(SpcFlickerPeakBin(e.get()), 70);
    SpcFlickerDominant(e.get());
    EXPECT_EQ(e->DominantHz, 70.0f);
    EXPECT_FLOAT_EQ(e->PeakToDc, 0.25f);
}

TEST(Flicker, TestSineAndTopPeaks) {
    EnginePtr e = makeEngine(1024, 1024);
    // With its first flag set, Analyse makes its own signal instead of reading Samples. Modulation
    // is (1.5 − 0.5) / 1 = 1.
    SpcFlickerAnalyse(e.get(), true, false);  // 1 + 0.5 sin at 30 Hz
    EXPECT_EQ(e->DominantHz, 30.0f);
    EXPECT_NEAR(e->Modulation, 1.0, 1e-3);
    fill(e.get(), 1.0, {{20, 0.3}, {50, 0.1}, {90, 0.2}});
    SpcFftMagnitudes(e->Fft, e->Samples);
    std::int32_t top[4];
    // The four largest bins come back in ascending order of magnitude, smallest first.
    SpcFlickerTopPeaks(e.get(), 4, top);
    // Ascending in magnitude: 50 Hz (0.1), 90 Hz (0.2), 20 Hz (0.3), DC (1).
    EXPECT_EQ(top[0], 50);
    EXPECT_EQ(top[1], 90);
    EXPECT_EQ(top[2], 20);
    EXPECT_EQ(top[3], 0);
    EnginePtr tiny = makeEngine(8, 8, 1, 1);
    for (int j = 0; j < 8; ++j) tiny->Samples[j] = 0.0f;
    // An impulse of 8 gives every bin the same magnitude. Because the order is ascending, the
    // slots that cannot be filled come first and hold −1.
    tiny->Samples[0] = 8.0f;  // all bins equal except the folded half
    SpcFftMagnitudes(tiny->Fft, tiny->Samples);
    std::int32_t few[6];
    SpcFlickerTopPeaks(tiny.get(), 6, few);
    EXPECT_EQ(few[0], -1);  // only four bins below n/2
    EXPECT_EQ(few[1], -1);
}

TEST(Flicker, ConstantAndZeroBlocks) {
    EnginePtr e = makeEngine(1024, 1024);
    fill(e.get(), 1.0, {{30, 0.2}});
    SpcFlickerAnalyse(e.get(), false, false);
    // These values are saved so the zero block below can be checked to leave them unchanged.
    const float ratio = e->PeakToPeakRatio, rms = e->RmsRatio, db = e->RmsDb;

    // A constant block has min = max = mean and no spectral lines, so the flicker metrics and SVM
    // are all zero.
    fill(e.get(), 0.75, {});
    SpcFlickerAnalyse(e.get(), false, false);
    EXPECT_EQ(e->Min, 0.75f);
    EXPECT_EQ(e->Max, 0.75f);
    EXPECT_EQ(e->Mean, 0.75f);
    EXPECT_EQ(e->PercentFlicker, 0.0f);
    EXPECT_EQ(e->FlickerIndex, 0.0f);
    EXPECT_EQ(e->Svm, 0.0f);
    EXPECT_EQ(e->WeightedLevelDb, 0.0f);  // every level repeats bin 0's

    fill(e.get(), 1.0, {{30, 0.2}});
    SpcFlickerAnalyse(e.get(), false, false);
    // With a mean of zero, the ratios that divide by the mean keep the values of the 30 Hz block
    // analysed just before.
    fill(e.get(), 0.0, {});
    SpcFlickerAnalyse(e.get(), false, false);
    EXPECT_EQ(e->Mean, 0.0f);
    EXPECT_EQ(e->PercentFlicker, 0.0f);
    EXPECT_EQ(e->PeakToPeakRatio, ratio);  // left from the previous block
    EXPECT_EQ(e->RmsRatio, rms);
    EXPECT_EQ(e->RmsDb, db);
    EXPECT_EQ(e->Svm, 0.0f);
    EXPECT_NEAR(e->WeightedLevelDb, 20 * std::log10(0.2 * 0.70710678 * 0.708),
                1e-4);  // step ended at once
}

TEST(Flicker, StatisticsKeepLevelsAboveTheStartingBounds) {
    EnginePtr e = makeEngine(1024, 1024);
    // Levels of 15000 to 25000 check that min and max tracking works far above small starting
    // bounds: (25000 − 15000) / 40000 = 0.25.
    fill(e.get(), 20000.0, {{30, 5000.0}});
    SpcFlickerStats(e.get(), 1024);
    EXPECT_NEAR(e->Min, 15000.0f, 1.0f);
    EXPECT_NEAR(e->Max, 25000.0f, 1.0f);
    EXPECT_NEAR(e->PercentFlicker, 0.25, 1e-4);
    // A count of zero, or one past BufferLength, is refused with −1.
    EXPECT_EQ(SpcFlickerStats(e.get(), 0), -1);
    EXPECT_EQ(SpcFlickerStats(e.get(), e->BufferLength + 1), -1);
}

TEST(Flicker, PerceptionWeight) {
    const struct {
        float hz, weight;
    } cases[] = {{0, 1},        {20, 1},      {25, 0.854f}, {30, 0.708f},
                 {35, 0.6045f}, {40, 0.501f}, {45, 0.376f}, {50, 0.251f},
                 {55, 0.1305f}, {60, 0.01f},  {60.5f, 0},   {1000, 0}};
    // The weight is 1 up to 20 Hz, then falls linearly between 5 Hz points to 0.01 at 60 Hz, and
    // is 0 above. For example, 35 Hz is the midpoint of 0.708 and 0.501, which is 0.6045.
    for (const auto& c : cases) EXPECT_NEAR(SpcFlickerWeight(c.hz), c.weight, 1e-6) << c.hz;
}

TEST(Flicker, WeightingNeverReadsPastTheSpectrum) {
    // 16 samples at 16 per second: 1 Hz bins, 61 weights, only 8 bins.
    EnginePtr e = makeEngine(16, 16, 3, 4);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Weighting->Count, 61);
    fill(e.get(), 1.0, {{3, 0.5}});
    SpcFlickerAnalyse(e.get(), false, false);
    EXPECT_EQ(e->Weighting->PeakBin, 3);
}

// ---------------------------------------------------------------- self-test

TEST(FlickerSelfTest, Passes) {
    TFlickerSelfTestTable t;
    // The table form fills Results, Expected and Failed. The form without arguments reports only
    // the status.
    EXPECT_EQ(SpcFlickerSelfTest(&t), 0);
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < kFlickerSelfTestValues; ++i)
            EXPECT_EQ(t.Failed[row][i], 0) << row << " " << i;
    // Slot 10 of row 0 holds the dominant frequency, which is 30 Hz for the first signal.
    EXPECT_EQ(t.Results[0][10], 30.0f);  // the dominant frequency, not the sample rate
    EXPECT_EQ(SpcFlickerSelfTest(), 0);
}

TEST(FlickerSelfTest, SvmExpectationsComeFromTheFormula) {
    TFlickerSelfTestTable t{};
    SpcFlickerLoadExpected(&t);
    // Row 0 has one 0.2 line at 30 Hz. Row 1 adds a second line at 45 Hz, and the two combine with
    // exponent 3.7 to about 0.471.
    const double a30 = 0.2 / threshold(30), a45 = 0.2 / threshold(45);
    EXPECT_NEAR(t.Expected[0][6], a30, 1e-6);
    EXPECT_NEAR(t.Expected[1][6], std::pow(std::pow(a30, 3.7) + std::pow(a45, 3.7), 1 / 3.7), 1e-6);
    EXPECT_NEAR(t.Expected[1][6], 0.471, 0.001);
}

TEST(FlickerSelfTest, CheckIsTwoSided) {
    struct Case {
        float factor;  // result = expected x factor
        int failed;
    };
    // Deviations of 0.9 percent pass and 2 percent fail in both directions, so the tolerance lies
    // between them.
    for (const Case& c :
         {Case{1.0f, 0}, Case{1.009f, 0}, Case{0.991f, 0}, Case{1.02f, 1}, Case{0.98f, 1}}) {
        TFlickerSelfTestTable t{};
        SpcFlickerLoadExpected(&t);
        for (int row = 0; row < 2; ++row)
            for (int i = 0; i < kFlickerSelfTestValues; ++i) t.Results[row][i] = t.Expected[row][i];
        // Only one slot is off, so just that Failed entry is set and the whole check returns −1.
        t.Results[1][3] = t.Expected[1][3] * c.factor;
        EXPECT_EQ(SpcFlickerCheckResults(&t), c.failed ? -1 : 0) << c.factor;
        EXPECT_EQ(t.Failed[1][3], c.failed) << c.factor;
    }
    // The sample rate in the last slot no longer passes for a dominant frequency.
    TFlickerSelfTestTable t{};
    SpcFlickerLoadExpected(&t);
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < kFlickerSelfTestValues; ++i) t.Results[row][i] = t.Expected[row][i];
    // 8192 is a sample rate, not the expected 30 Hz, so it must fail. A NaN result must also be
    // reported as a failure.
    t.Results[0][10] = 8192;
    EXPECT_EQ(SpcFlickerCheckResults(&t), -1);
    t.Results[0][10] = NAN;
    EXPECT_EQ(SpcFlickerCheckResults(&t), -1);
}
