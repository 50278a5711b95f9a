/*
 * Tests the power-of-two FFT analyser: which sizes creation and resizing accept, the bit-reversal
 * table, and the single-sided magnitude spectrum. The spectrum is checked against pure tones, a
 * square wave and a direct DFT of noise. Every analyser comes from makeAnalyser, which sets the
 * sample rate right after creation so that BinWidth and Frequency are known before
 * SpcFftMagnitudes runs. Bin 0 is expected to hold the mean and each other bin below n/2 a sine
 * amplitude. Bins from n/2 upward are expected to stay zero.
 */
#include "colour/fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Releases analysers through SpcFftFree, so a failed ASSERT that leaves a test early still frees
// its analyser.
struct AnalyserDeleter {
    void operator()(TFftAnalyser* a) const { SpcFftFree(a); }
};
using AnalyserPtr = std::unique_ptr<TFftAnalyser, AnalyserDeleter>;

// The sample rate is set only when creation succeeds, so a refused size yields a null pointer
// without being dereferenced here.
AnalyserPtr makeAnalyser(std::uint32_t n, std::uint32_t fs) {
    AnalyserPtr a(SpcFftCreate(n));
    if (a) SpcFftSetSampleRate(a.get(), fs);
    return a;
}

}  // namespace

TEST(Fft, Log2CountsHalvings) {
    EXPECT_EQ(SpcLog2(1), 0u);
    EXPECT_EQ(SpcLog2(2), 1u);
    EXPECT_EQ(SpcLog2(1024), 10u);
    EXPECT_EQ(SpcLog2(8192), 13u);
    // A size of 0 gives 0, the same as a size of 1, so the result alone cannot tell the two apart.
    EXPECT_EQ(SpcLog2(0), 0u);
}

TEST(Fft, RefusesSizesThatAreNotPowersOfTwoOrAboveCapacity) {
    // 8191 lies just below 8192, a size that ToneAtABin creates, so non-powers of two near the top
    // of the range are refused as well as 0.
    for (std::uint32_t n : {0u, 3u, 100u, 1000u, 8191u}) EXPECT_EQ(SpcFftCreate(n), nullptr) << n;
    AnalyserPtr a = makeAnalyser(128, 128);
    ASSERT_TRUE(a);
    // An analyser created at 128 cannot grow to 256. 96 is refused because it is not a power of
    // two.
    EXPECT_EQ(SpcFftSetSize(a.get(), 256), -1);
    EXPECT_EQ(SpcFftSetSize(a.get(), 96), -1);
    EXPECT_EQ(SpcFftSetSize(a.get(), 0), -1);
    EXPECT_EQ(a->Size, 128u);  // unchanged by a refusal
    EXPECT_EQ(a->Log2Size, 7u);
    // Only the absence of a crash is checked when null is freed.
    SpcFftFree(nullptr);
}

TEST(Fft, BitReversalPermutation) {
    AnalyserPtr a = makeAnalyser(16, 16);
    // Each index's four bits are reversed: 1 = 0001 becomes 1000 = 8, and 3 = 0011 becomes 1100 =
    // 12.
    const std::uint32_t expected[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(a->BitReverse[i], expected[i]) << i;
}

TEST(Fft, ConstantGivesOnlyTheDcBin) {
    AnalyserPtr a = makeAnalyser(256, 256);
    std::vector<float> x(256, 3.25f);
    // The return value is the number of meaningful bins, n/2 = 128.
    EXPECT_EQ(SpcFftMagnitudes(a.get(), x.data()), 128u);
    // Bin 0 equals the constant itself, not n times it, so the spectrum is divided by n.
    EXPECT_FLOAT_EQ(a->Magnitude[0], 3.25f);
    for (int i = 1; i < 256; ++i) EXPECT_NEAR(a->Magnitude[i], 0.0f, 1e-6f) << i;
}

TEST(Fft, ToneAtABinGivesItsAmplitude) {
    struct Case {
        std::uint32_t n, k;
        double amplitude, phase;
    };
    for (const Case& c : {Case{64, 5, 1.0, 0.0}, Case{1024, 100, 2.5, 0.7},
                          Case{8192, 30, 0.2, 1.3}, Case{8192, 4095, 0.8, 0.0 + kPi / 4}}) {
        AnalyserPtr a = makeAnalyser(c.n, c.n);
        std::vector<float> x(c.n);
        for (std::uint32_t j = 0; j < c.n; ++j)
            x[j] = static_cast<float>(c.amplitude * std::sin(2 * kPi * c.k * j / c.n + c.phase));
        SpcFftMagnitudes(a.get(), x.data());
        EXPECT_NEAR(a->Magnitude[c.k], c.amplitude, c.amplitude * 2e-5) << c.n << " " << c.k;
        // With the sample rate equal to n, each bin is 1 Hz wide, so bin k lies at k Hz.
        EXPECT_FLOAT_EQ(a->Frequency[c.k], static_cast<float>(c.k));
        for (std::uint32_t i = 0; i < c.n; ++i)
            if (i != c.k) {
                ASSERT_LT(a->Magnitude[i], 1e-4 * c.amplitude) << c.n << " bin " << i;
            }
    }
}

TEST(Fft, SquareWaveTestSignalShowsOddHarmonics) {
    AnalyserPtr a = makeAnalyser(128, 128);
    std::vector<float> x(128);
    SpcSquareWaveTestSignal(128, 10, x.data());
    SpcFftMagnitudes(a.get(), x.data());
    // Harmonics k = 1, 3, 5 at bins 10, 30, 50 with amplitude 10/k; 7 and 9
    // lie above n/2 and fold to 128 - 70 = 58 and 128 - 90 = 38.
    const struct {
        int bin;
        double amplitude;
    } lines[] = {{10, 10.0}, {30, 10.0 / 3}, {50, 2.0}, {58, 10.0 / 7}, {38, 10.0 / 9}};
    for (const auto& l : lines) EXPECT_NEAR(a->Magnitude[l.bin], l.amplitude, 1e-3) << l.bin;
    double others = 0;
    for (int i = 0; i < 64; ++i)
        if (i != 10 && i != 30 && i != 50 && i != 58 && i != 38) others += a->Magnitude[i];
    EXPECT_LT(others, 1e-3);
}

TEST(Fft, MatchesDirectTransformOfNoise) {
    const std::uint32_t n = 512;
    AnalyserPtr a = makeAnalyser(n, 1000);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1.0f, 2.0f);
    std::vector<float> x(n);
    for (float& v : x) v = u(rng);
    SpcFftMagnitudes(a.get(), x.data());
    for (std::uint32_t k = 0; k < n / 2; ++k) {
        std::complex<double> sum = 0;
        for (std::uint32_t j = 0; j < n; ++j)
            sum += double(x[j]) * std::polar(1.0, -2 * kPi * k * j / n);
        // The reference divides by n and doubles every bin except DC. For example, a sine of
        // amplitude 0.5 at bin k sums to a magnitude of n/4, and 2/n times that is 0.5.
        const double expected = std::abs(sum) / n * (k ? 2 : 1);
        ASSERT_NEAR(a->Magnitude[k], expected, 1e-4) << k;
    }
    for (std::uint32_t k = n / 2; k < n; ++k) EXPECT_EQ(a->Magnitude[k], 0.0f);
    // 1000 samples per second over 512 samples gives bins about 1.953 Hz wide, so bin 10 lies near
    // 19.53 Hz.
    EXPECT_FLOAT_EQ(a->BinWidth, 1000.0f / 512);
    EXPECT_FLOAT_EQ(a->Frequency[10], 10 * 1000.0f / 512);
}

TEST(Fft, SmallerSizeWithinCapacity) {
    AnalyserPtr a = makeAnalyser(256, 256);
    ASSERT_EQ(SpcFftSetSize(a.get(), 32), 0);
    // After shrinking to 32, a rate of 32 per second gives 1 Hz bins, so bin 4 reads 4 Hz.
    SpcFftSetSampleRate(a.get(), 32);
    std::vector<float> x(32);
    for (int j = 0; j < 32; ++j)
        x[j] = static_cast<float>(1 + 0.5 * std::cos(2 * kPi * 4 * j / 32));
    // A mean of 1 plus a cosine of 0.5 at bin 4 gives bin 0 = 1 and bin 4 = 0.5, with 16 bins
    // counted.
    EXPECT_EQ(SpcFftMagnitudes(a.get(), x.data()), 16u);
    EXPECT_NEAR(a->Magnitude[0], 1.0, 1e-6);
    EXPECT_NEAR(a->Magnitude[4], 0.5, 1e-6);
    EXPECT_FLOAT_EQ(a->Frequency[4], 4.0f);
}
