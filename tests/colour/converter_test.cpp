/*
 * Exercises the spectral converter API under gtest. Converters are created with SpcNewConverter,
 * released through their own Delete member by a unique_ptr, and turn sampled spectra into three
 * values through Convert, ConvertSpectrum, SpcSpectrumToXyz and SpcXyzDirectSum. The tests pin the
 * emissive and reflective scale of each mode and how the input's wavelength grid is read. They
 * check that bad codes and bad spectra are refused with a return of 1 and zeroed output. They also
 * cover standard illuminant lookup, and show that converters built in parallel threads match a
 * single thread.
 */
#include "colour/converter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "colour/illuminants.h"
#include "colour/observers.h"
#include "colour/sample_sets.h"
#include "test_spectra.h"

namespace {

struct ConverterDeleter {
    // Releases the converter through the Delete function stored in the converter itself, passing
    // the object as its own argument.
    void operator()(TSpectralConverter* c) const {
        if (c) c->Delete(c);
    }
};
using ConverterPtr = std::unique_ptr<TSpectralConverter, ConverterDeleter>;

// Always passes nullptr for the custom observer, so tests that need a custom observer call
// SpcNewConverter directly.
ConverterPtr make(TIlluminantType ill, TObserverType obs, std::uint32_t mode,
                  const TSpectrum* custom = nullptr) {
    return ConverterPtr(SpcNewConverter(ill, custom, obs, nullptr, mode));
}

// 0.683 x the sum of a 1931 function over 360..780 nm at 1 nm.
double emissiveSum(int function) {
    const TSpectrum* f = SpcObserverTable(kObserverCie1931, function);
    double s = 0;
    // Indices 0 through 420 are 421 samples, which is 360 to 780 nm inclusive.
    for (int i = 0; i <= 420; ++i) s += f->Values[i];
    return 0.683 * s;
}

}  // namespace

TEST(Converter, EmissiveEqualEnergySpectrumGivesTheWeightedObserverSums) {
    // kIlluminantNone yields an emissive converter, which the Emissive flag confirms.
    auto c = make(kIlluminantNone, kObserverCie1931, ModeXyz);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Emissive, 1);
    // 471 samples from 360 to 830 nm give a 1 nm grid, so index i sits at 360 + i nm.
    const TSpectrum ones = testspectra::flat(360, 830, 471, 1.0f);
    float xyz[3];
    ASSERT_EQ(c->Convert(c.get(), xyz, &ones), 0);
    EXPECT_NEAR(xyz[1], 72.98, 0.01);
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(xyz[j], emissiveSum(j), 1e-4 * emissiveSum(j));
    // the equal-energy weighting ends at 780 nm
    TSpectrum redTail = testspectra::flat(360, 830, 471, 0.0f);
    // Indices 421 to 470 are 781 to 830 nm, all outside the weighted range, so every output must
    // be exactly zero.
    for (int i = 421; i < 471; ++i) redTail.Values[i] = 1;
    ASSERT_EQ(c->Convert(c.get(), xyz, &redTail), 0);
    for (float v : xyz) EXPECT_EQ(v, 0);
}

TEST(Converter, ReflectivePerfectWhiteGivesTheIlluminantWhitePoint) {
    const TSpectrum ones = testspectra::flat(360, 830, 471, 1.0f);
    struct Case {
        TIlluminantType ill;
        float x, z;
    } cases[] = {{kIlluminantD65, 0.95047f, 1.08883f},
                 {kIlluminantD50, 0.96422f, 0.82521f},
                 {kIlluminantA, 1.09850f, 0.35585f}};
    // For reflective modes, a perfect white reflector normalised to Y = 1 must reproduce each
    // illuminant's white point X and Z.
    for (const auto& k : cases) {
        auto c = make(k.ill, kObserverCie1931, ModeXyz);
        ASSERT_TRUE(c);
        float xyz[3];
        ASSERT_EQ(c->Convert(c.get(), xyz, &ones), 0);
        EXPECT_NEAR(xyz[1], 1, 1e-6) << k.ill;
        EXPECT_NEAR(xyz[0], k.x, 1e-4) << k.ill;
        EXPECT_NEAR(xyz[2], k.z, 1e-4) << k.ill;
    }
}

TEST(Converter, PublishedChromaticitiesOfAAndD65) {
    // The published chromaticities belong to the full CIE tables (300-830 nm,
    // read here on their 5-nm grid; the emissive weighting covers 360-780 nm).
    struct Table {
        TIlluminantType code;
        double x, y;
    } tables[] = {{kIlluminantA, 0.44757, 0.40745}, {kIlluminantD65, 0.31271, 0.32902}};
    for (const auto& k : tables) {
        float xyz[3];
        // The illuminant's own table is fed in as an emissive spectrum, so its chromaticity comes
        // out unweighted by any second illuminant.
        ASSERT_EQ(SpcSpectrumToXyz(xyz, kObserverCie1931, nullptr, kIlluminantNone, 0,
                                   SpcIlluminantTable(k.code)),
                  0);
        // The sum is formed in double so that x = X / (X + Y + Z) and y = Y / (X + Y + Z) keep
        // precision below the 2e-5 tolerance.
        const double sum = double(xyz[0]) + xyz[1] + xyz[2];
        EXPECT_NEAR(xyz[0] / sum, k.x, 2e-5) << k.code;
        EXPECT_NEAR(xyz[1] / sum, k.y, 2e-5) << k.code;
    }
    // The 1-nm test spectra cover 380-780 nm only. A still gives the published
    // values; D65 lacks the 360-379 nm part of its blue, which moves it by
    // 3e-5: compare it with what its own range gives (double-precision sums
    // of the same file and the 1-nm observer).
    struct File {
        const char* name;
        double x, y;
    } files[] = {{"CIE_A", 0.44757, 0.40745}, {"CIE_D65", 0.312739, 0.329052}};
    for (const auto& k : files) {
        const TSpectrum s = testspectra::load(k.name);
        // 401 samples over 380 to 780 nm confirms the 1 nm grid that the comment above relies on.
        ASSERT_EQ(s.Count, 401);
        float xyz[3];
        ASSERT_EQ(SpcSpectrumToXyz(xyz, kObserverCie1931, nullptr, kIlluminantNone, 0, &s), 0);
        const double sum = double(xyz[0]) + xyz[1] + xyz[2];
        EXPECT_NEAR(xyz[0] / sum, k.x, 2e-5) << k.name;
        EXPECT_NEAR(xyz[1] / sum, k.y, 2e-5) << k.name;
    }
}

TEST(Converter, RefusesUnknownCodesAndModes) {
    const TSpectrum ones = testspectra::flat(360, 830, 471, 1.0f);
    EXPECT_FALSE(make(25, kObserverCie1931, ModeXyz));
    EXPECT_FALSE(make(26, kObserverCie1931, ModeXyz));
    EXPECT_FALSE(make(kIlluminantD65, kObserverNone, ModeXyz));
    EXPECT_FALSE(make(kIlluminantD65, 10, ModeXyz));
    // An unknown mode bit pattern and a zero mode are both refused at construction.
    EXPECT_FALSE(make(kIlluminantD65, kObserverCie1931, 0x12345678));
    EXPECT_FALSE(make(kIlluminantD65, kObserverCie1931, 0));
    // custom illuminant or observer missing or unusable
    EXPECT_FALSE(make(kIlluminantCustom, kObserverCie1931, ModeXyz));
    TSpectrum bad = ones;
    bad.Count = 1;
    // A custom illuminant with a single sample is refused just as a missing one is.
    EXPECT_FALSE(make(kIlluminantCustom, kObserverCie1931, ModeXyz, &bad));
    EXPECT_FALSE(SpcNewConverter(kIlluminantD65, nullptr, kObserverCustom, nullptr, ModeXyz));
    // what is accepted
    for (std::uint32_t mode : {ModeXyz, ModeLab, ModeCri, ModeCqs, ModeTlci, ModeTm30})
        EXPECT_TRUE(make(kIlluminantD65, kObserverCie1931, mode));
    for (TIlluminantType i = 0; i <= 24; ++i)
        EXPECT_TRUE(make(i == 2 ? 3 : i, kObserverCie1964, ModeXyz)) << i;
    EXPECT_TRUE(make(kIlluminantCustom, kObserverJuddVos1978, ModeCri, &ones));
    EXPECT_TRUE(make(kIlluminantD65, kObserverTlciCamera, ModeTlci));
    // Assembles a custom observer from the three functions of table 3. Below, the test expects it
    // to match the built-in 1931 converter bit for bit.
    const TCustomObserver custom = {SpcObserverTable(3, 0), SpcObserverTable(3, 1),
                                    SpcObserverTable(3, 2)};
    ConverterPtr c(SpcNewConverter(kIlluminantNone, nullptr, kObserverCustom, &custom, ModeXyz));
    ASSERT_TRUE(c);
    float a[3], b[3];
    c->Convert(c.get(), a, &ones);
    auto ref = make(kIlluminantNone, kObserverCie1931, ModeXyz);
    ref->Convert(ref.get(), b, &ones);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(a[j], b[j]);
}

TEST(Converter, ModeFactors) {
    const TSpectrum ones = testspectra::flat(360, 830, 471, 1.0f);
    float base[3], xyz[3];
    auto e = make(kIlluminantNone, kObserverCie1931, ModeXyz);
    e->Convert(e.get(), base, &ones);
    struct Case {
        std::uint32_t mode;
        double factor;  // relative to the emissive 0.683
    } emissive[] = {{ModeCri, 1}, {ModeCqs, 1}, {ModeTlci, 0.2 / 0.683}, {ModeTm30, 1 / 0.683}};
    for (const auto& k : emissive) {
        auto c = make(kIlluminantNone, kObserverCie1931, k.mode);
        c->Convert(c.get(), xyz, &ones);
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(xyz[j], base[j] * k.factor, 1e-4 * base[j]) << std::hex << k.mode;
    }
    // reflective: 1 / N for the colorimetric tags, the plain sums for TM-30 and 0.2 x for TLCI
    auto r = make(kIlluminantD65, kObserverCie1931, ModeTm30);
    r->Convert(r.get(), xyz, &ones);
    // The TM-30 reflective Y is the unscaled sum of D65 times y-bar, and it serves as the
    // reference N for the TLCI and CRI checks.
    const float n = xyz[1];
    EXPECT_GT(n, 100);  // the raw sum of D65 x y-bar
    auto t = make(kIlluminantD65, kObserverCie1931, ModeTlci);
    t->Convert(t.get(), xyz, &ones);
    EXPECT_NEAR(xyz[1], 0.2 * n, 1e-4 * n);
    auto cri = make(kIlluminantD65, kObserverCie1931, ModeCri);
    cri->Convert(cri.get(), xyz, &ones);
    EXPECT_NEAR(xyz[1], 1, 1e-6);
    // ModeLab: the perfect white under D50 is L* 100, a* = b* = 0
    auto lab = make(kIlluminantD50, kObserverCie1931, ModeLab);
    // In Lab mode the three outputs hold L*, a* and b*, in that order.
    EXPECT_EQ(lab->Lab, 1);
    lab->Convert(lab.get(), xyz, &ones);
    EXPECT_NEAR(xyz[0], 100, 1e-3);
    EXPECT_NEAR(xyz[1], 0, 0.02);
    EXPECT_NEAR(xyz[2], 0, 0.02);
}

TEST(Converter, InputIsReadOnItsTrueGridAndNotWritten) {
    // A 5-nm ramp with Span and Step 0 (as stored) must read at its true
    // wavelengths, like its 1-nm equivalent.
    TSpectrum coarse = testspectra::flat(380, 780, 81, 0);
    TSpectrum fine = testspectra::flat(380, 780, 401, 0);
    // The ramps agree at shared wavelengths. For example, coarse sample i sits at 380 + 5i nm with
    // value 0.2 + 0.01i, while fine index 5i has value 0.2 + 0.002 * 5i, the same number. Linear
    // reading of the coarse grid therefore matches the fine one.
    for (int i = 0; i < 81; ++i) coarse.Values[i] = 0.2f + 0.01f * i;
    for (int i = 0; i < 401; ++i) fine.Values[i] = 0.2f + 0.002f * i;
    auto c = make(kIlluminantD65, kObserverCie1931, ModeXyz);
    float a[3], b[3];
    const TSpectrum before = coarse;
    ASSERT_EQ(c->Convert(c.get(), a, &coarse), 0);
    ASSERT_EQ(c->Convert(c.get(), b, &fine), 0);
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(a[j], b[j], 1e-5);
    // A byte comparison with the saved copy shows Convert leaves the caller's spectrum untouched.
    EXPECT_EQ(std::memcmp(&before, &coarse, sizeof coarse), 0);
    // ConvertSpectrum hands out a copy with its grid set
    TSpectrum out;
    ASSERT_EQ(c->ConvertSpectrum(c.get(), &out, a, &coarse), 0);
    EXPECT_EQ(out.Count, 81);
    // Span is 780 - 380 = 400 and Step is 400 / 80 intervals = 5, which are filled into the copy
    // even though the input carries 0 in both fields.
    EXPECT_EQ(out.Span, 400);
    EXPECT_EQ(out.Step, 5);
    EXPECT_EQ(out.Values[80], coarse.Values[80]);
    // A null output spectrum is accepted, and the tristimulus values are still produced
    // identically.
    EXPECT_EQ(c->ConvertSpectrum(c.get(), nullptr, b, &coarse), 0);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(a[j], b[j]);
}

TEST(Converter, UnusableInputIsRefusedWithZeros) {
    auto c = make(kIlluminantNone, kObserverCie1931, ModeXyz);
    TSpectrum good = testspectra::flat(380, 780, 401, 1.0f);
    // Each copy breaks one field of an otherwise valid 1 nm spectrum: no samples, one sample, zero
    // scale, an end below the start, a NaN sample, or an oversized count.
    TSpectrum empty = good, single = good, noScale = good, reversed = good, nan = good, huge = good;
    empty.Count = 0;
    single.Count = 1;
    noScale.Scale = 0;
    reversed.EndNm = 300;
    nan.Values[200] = NAN;
    huge.Count = 5000;
    for (const TSpectrum* s : {&empty, &single, &noScale, &reversed, &nan, &huge}) {
        // The outputs are pre-filled with 7 to prove that refusal overwrites them with zeros
        // rather than leaving them as they were.
        float xyz[3] = {7, 7, 7};
        EXPECT_EQ(c->Convert(c.get(), xyz, s), 1);
        for (float v : xyz) EXPECT_EQ(v, 0);
    }
    float xyz[3];
    EXPECT_EQ(c->Convert(c.get(), xyz, nullptr), 1);
    EXPECT_EQ(SpcSpectrumToXyz(xyz, kObserverNone, nullptr, kIlluminantNone, 0, &good), 1);
    EXPECT_EQ(SpcSpectrumToXyz(xyz, kObserverCie1931, nullptr, kIlluminantNone, 0, &nan), 1);
}

TEST(Converter, DirectSumMatchesTheConverterAndRefusesOtherLayouts) {
    const TSpectrum d65 = testspectra::load("CIE_D65", 0.01f);
    float direct[3], conv[3];
    ASSERT_EQ(SpcXyzDirectSum(direct, &d65), 0);
    ASSERT_EQ(SpcSpectrumToXyz(conv, kObserverCie1931, nullptr, kIlluminantNone, 0, &d65), 0);
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(direct[j], conv[j], 1e-4 * conv[j]);
    // a spectrum from 360 nm is read from its 380-nm sample on
    TSpectrum wide = testspectra::flat(360, 830, 471, 0);
    // Indices 20 to 420 cover 380 to 780 nm on the 360 nm grid. The samples outside that range
    // stay zero, so the direct sum must equal the plain D65 result exactly.
    for (int i = 20; i < 421; ++i) wide.Values[i] = d65.Values[i - 20];
    float w[3];
    ASSERT_EQ(SpcXyzDirectSum(w, &wide), 0);
    for (int j = 0; j < 3; ++j) EXPECT_FLOAT_EQ(w[j], direct[j]);

    TSpectrum late = d65, short_ = d65, coarse = testspectra::flat(380, 780, 81, 1), half = d65;
    // Rejected layouts: a 1 nm shift, a grid ending at 778 nm, a 5 nm grid, and a half-nanometre
    // offset. This shows the direct sum only accepts 1 nm samples aligned on whole nanometres that
    // span 380 to 780.
    late.StartNm = 381, late.EndNm = 781;
    short_.Count = 399, short_.EndNm = 778;
    half.StartNm = 379.5f, half.EndNm = 779.5f;
    for (const TSpectrum* s : {&late, &short_, &coarse, &half}) {
        float xyz[3] = {7, 7, 7};
        EXPECT_EQ(SpcXyzDirectSum(xyz, s), 1);
        for (float v : xyz) EXPECT_EQ(v, 0);
    }
}

TEST(Converter, StandardIlluminantLookup) {
    TSpectrum s;
    float t = 0, w[3];
    struct Case {
        TIlluminantType code;
        int result;
        float t;
        float wx, wz;
        float startNm;
    } cases[] = {
        {kIlluminantD65, 0, 6504, 0.950429f, 1.0889f, 300},
        {kIlluminantD50, 0, 5003, 0.964212f, 0.825188f, 300},
        {kIlluminantDefault, 0, 5003, 0.964212f, 0.825188f, 300},
        {kIlluminantA, 0, 2856, 1.09847f, 0.355823f, 300},
        {kIlluminantE, 0, 5454, 1, 1, 360},
        {kIlluminantF1 + 1, 0, 4230, 0.991447f, 0.673159f, 300},
        {kIlluminantRx160n, 0, 8000, 0, 0, 380},
        {40, 0, 6504, 0.950429f, 1.0889f, 300},  // unknown codes give D65
    };
    for (const auto& k : cases) {
        // The temperature is pre-set to 1234 so the check shows that each lookup overwrites it
        // with the table's own value.
        t = 1234;
        ASSERT_EQ(SpcStandardIlluminant(&s, k.code, kObserverCie1931, &t, w), k.result) << k.code;
        EXPECT_EQ(t, k.t) << k.code;
        EXPECT_FLOAT_EQ(w[0], k.wx) << k.code;
        EXPECT_FLOAT_EQ(w[2], k.wz) << k.code;
        EXPECT_EQ(s.StartNm, k.startNm) << k.code;
    }
    t = 1234;
    ASSERT_EQ(SpcStandardIlluminant(&s, kIlluminantXenon, kObserverCie1931, &t, w), 0);
    EXPECT_EQ(t, 1234);  // xenon keeps the caller's temperature
    for (TIlluminantType code : {kIlluminantNone, kIlluminantCustom}) {
        t = 1234;
        // kIlluminantNone and kIlluminantCustom return 1 and zero the temperature, but still fill
        // the spectrum, with the 107-sample D50 table.
        EXPECT_EQ(SpcStandardIlluminant(&s, code, kObserverCie1931, &t, w), 1);
        EXPECT_EQ(t, 0);
        EXPECT_EQ(s.Count, 107);  // D50
    }
    // generated spectra: the Planckian radiator at 2856 K is illuminant A
    t = 2856;
    ASSERT_EQ(SpcStandardIlluminant(&s, kIlluminantPlanckian, kObserverCie1931, &t, w), 0);
    // A generated Planckian spectrum at 2856 K must land within 1e-3 of illuminant A's white
    // point, and daylight at 6504 K within 1e-3 of D65's.
    EXPECT_NEAR(w[0], 1.09847, 1e-3);
    EXPECT_EQ(w[1], 1);
    EXPECT_NEAR(w[2], 0.355823, 1e-3);
    t = 6504;
    ASSERT_EQ(SpcStandardIlluminant(&s, kIlluminantDaylight, kObserverCie1931, &t, w), 0);
    EXPECT_NEAR(w[0], 0.950429, 1e-3);
    EXPECT_NEAR(w[2], 1.0889, 1e-3);
    t = 500;
    // A daylight temperature of 500 K is refused, as is any generated spectrum with kObserverNone.
    EXPECT_EQ(SpcStandardIlluminant(&s, kIlluminantDaylight, kObserverCie1931, &t, w), 1);
    t = 3000;
    EXPECT_EQ(SpcStandardIlluminant(&s, kIlluminantPlanckian, kObserverNone, &t, w), 1);
}

TEST(Converter, ConvertersInSeveralThreadsShareTheConstantTables) {
    // Each thread builds its own converters and converts the shared TM-30
    // samples and one shared measured spectrum; the results must equal those
    // of a single thread (and ThreadSanitizer must see no write to shared data).
    const TSampleSet& set = Tm30SampleSet();
    ASSERT_EQ(set.Count, 99);
    const TSpectrum shared = testspectra::load("CIE_F2", 0.01f);
    // Writes 99 samples times 3 values, then the shared spectrum's XYZ in slots 297 to 299,
    // filling the 300-float buffer.
    auto run = [&](float* out) {
        ConverterPtr c(
            SpcNewConverter(kIlluminantCustom, &shared, kObserverCie1964, nullptr, ModeTm30));
        for (int i = 0; i < set.Count; ++i) c->Convert(c.get(), out + 3 * i, set.Entries[i]);
        float xyz[3];
        SpcSpectrumToXyz(xyz, kObserverCie1931, nullptr, kIlluminantNone, 0, &shared);
        for (int j = 0; j < 3; ++j) out[3 * set.Count + j] = xyz[j];
    };
    std::vector<float> expected(3 * 100);
    // The reference is computed on the main thread before any worker starts.
    run(expected.data());
    constexpr int kThreads = 8;
    // All result buffers are allocated before the threads start, so no vector reallocates while
    // they write. Because t is captured by value, each thread writes only its own buffer.
    std::vector<std::vector<float>> results(kThreads, std::vector<float>(3 * 100));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) threads.emplace_back([&, t] { run(results[t].data()); });
    for (auto& th : threads) th.join();
    for (const auto& r : results) EXPECT_EQ(r, expected);
}
