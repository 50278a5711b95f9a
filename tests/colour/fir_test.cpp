#include "colour/fir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numeric>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct FilterDeleter {
    void operator()(TFirFilter* f) const { SpcFirFree(f); }
};
using FilterPtr = std::unique_ptr<TFirFilter, FilterDeleter>;

FilterPtr makeFilter(std::uint32_t taps, std::int32_t kind, double cutoffHz, double rate,
                     std::int32_t window, double bandwidth = 0.1, double beta = 4.0) {
    FilterPtr f(SpcFirCreate(taps));
    f->Kind = kind;
    f->CutoffHz = cutoffHz;
    f->SampleRate = rate;
    f->Window = window;
    f->Bandwidth = bandwidth;
    f->WindowParam = beta;
    EXPECT_EQ(SpcFirDesign(f.get()), 0);
    return f;
}

// The window alone: the window applied to all-one coefficients.
std::vector<double> window(std::uint32_t n, std::int32_t code, double alpha = 0.0,
                           double beta = 4.0, bool unity = false) {
    std::vector<double> w(n, 1.0);
    SpcFirWindow(w.data(), n, code, alpha, beta, unity);
    return w;
}

}  // namespace

TEST(Fir, BesselAndSinc) {
    EXPECT_DOUBLE_EQ(SpcBesselI0(0.0), 1.0);
    EXPECT_NEAR(SpcBesselI0(1.0), 1.2660658777520082, 1e-12);
    EXPECT_NEAR(SpcBesselI0(4.0), 11.301921952136330, 1e-6);  // truncated series
    EXPECT_EQ(SpcSinc(0.0), 1.0);
    EXPECT_EQ(SpcSinc(5e-6), 1.0);
    EXPECT_NEAR(SpcSinc(kPi), 0.0, 1e-15);
    EXPECT_NEAR(SpcSinc(kPi / 2), 2 / kPi, 1e-15);
}

TEST(Fir, HanningOfFiveTaps) {
    const std::vector<double> w = window(5, kWindowHanning);
    const double expected[] = {0.25, 0.75, 1.0, 0.75, 0.25};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(w[i], expected[i], 1e-12) << i;
}

TEST(Fir, WindowsWithoutTaperLeaveCoefficients) {
    for (std::int32_t code :
         {std::int32_t{kWindowNone}, std::int32_t{kWindowRectangular}, 15, -1}) {
        std::vector<double> c = {0.1, -0.2, 0.3, 0.4};
        SpcFirWindow(c.data(), 4, code, 0.5, 3.0, true);
        EXPECT_EQ(c, (std::vector<double>{0.1, -0.2, 0.3, 0.4})) << code;
    }
}

// First-half values of each window on n = 9 taps (M = 9, F = 10, H = 4,
// theta = 2 pi (i + 1) / 10), written out from the window definitions.
TEST(Fir, WindowTableOfNineTaps) {
    const double beta = 2.0;
    auto th = [](int i) { return 2 * kPi * (i + 1) / 10.0; };
    struct Case {
        std::int32_t code;
        double (*value)(int i, double theta, double beta);
    };
    const Case cases[] = {
        {kWindowHamming, [](int, double t, double) { return 0.54 - 0.46 * std::cos(t); }},
        {kWindowBlackman,
         [](int, double t, double) { return 0.42 - 0.5 * std::cos(t) + 0.08 * std::cos(2 * t); }},
        {kWindowBlackmanHarris,
         [](int, double t, double) {
             return 0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) -
                    0.01168 * std::cos(3 * t);
         }},
        {kWindowBlackmanNuttall,
         [](int, double t, double) {
             return 0.3635819 - 0.4891775 * std::cos(t) + 0.1365995 * std::cos(2 * t) -
                    0.0106411 * std::cos(3 * t);
         }},
        {kWindowNuttall,
         [](int, double t, double) {
             return 0.355768 - 0.487396 * std::cos(t) + 0.144232 * std::cos(2 * t) -
                    0.012604 * std::cos(3 * t);
         }},
        {kWindowKaiserBessel,
         [](int, double t, double) {
             return 0.402 - 0.498 * std::cos(t) + 0.098 * std::cos(2 * t) + 0.001 * std::cos(3 * t);
         }},
        {kWindowTrapezoid, [](int i, double, double) { return (i + 1) / 5.0; }},  // H2 = 5 (M odd)
        {kWindowGauss,
         [](int i, double, double) {
             const double x = 2.7183 * ((i + 1) - 5.0) / 5.0;
             return std::exp(-x * x);
         }},
        {kWindowSine,
         [](int i, double, double b) { return std::pow(std::sin(kPi * (i + 1) / 10.0), b); }},
        {kWindowSinc,
         [](int i, double, double b) {
             const double x = kPi * (2 * i - 9 + 1) / 10.0;
             return std::pow(std::sin(x) / x, b);
         }},
        {kWindowKaiser,
         [](int i, double, double b) {
             const double r = (2.0 * i + 2 - 10) / 10;
             return SpcBesselI0(b * std::sqrt(1 - r * r)) / SpcBesselI0(b);
         }},
    };
    for (const Case& c : cases) {
        const std::vector<double> w = window(9, c.code, 0.0, beta);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(w[i], c.value(i, th(i), beta), 1e-12) << "code " << c.code << " i " << i;
            EXPECT_DOUBLE_EQ(w[8 - i], w[i]) << "code " << c.code << " mirror " << i;
        }
        // The centre tap: the flat middle, or for Kaiser its peak of 1.
        EXPECT_NEAR(w[4], 1.0, 1e-12) << c.code;
    }
    // Flat top: computed for i = 0..H and not flattened in the middle.
    const std::vector<double> ft = window(9, kWindowFlatTop);
    const double t = th(4);
    EXPECT_NEAR(ft[4],
                1 - 1.93293488969227 * std::cos(t) + 1.28349769674027 * std::cos(2 * t) -
                    0.38130801681619 * std::cos(3 * t) + 0.02929730258511 * std::cos(4 * t),
                1e-12);
}

TEST(Fir, UntaperedFractionAndUnityGain) {
    // n = 10, alpha 0.3: e = 3 made even = 4, M = 6, H = 3, F = 7.
    const std::vector<double> w = window(10, kWindowHanning, 0.3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(w[i], 0.5 - 0.5 * std::cos(2 * kPi * (i + 1) / 7), 1e-12) << i;
        EXPECT_DOUBLE_EQ(w[9 - i], w[i]);
    }
    for (int i = 3; i < 7; ++i) EXPECT_EQ(w[i], 1.0) << i;
    // Kaiser and flat top ignore alpha.
    EXPECT_EQ(window(10, kWindowKaiser, 0.5, 3.0), window(10, kWindowKaiser, 0.0, 3.0));
    // Beta is clamped to 0..10.
    EXPECT_EQ(window(10, kWindowKaiser, 0.0, 25.0), window(10, kWindowKaiser, 0.0, 10.0));
    // Unity gain: the window's mean becomes 1.
    const std::vector<double> u = window(31, kWindowBlackman, 0.0, 0.0, true);
    EXPECT_NEAR(std::accumulate(u.begin(), u.end(), 0.0) / 31, 1.0, 1e-12);
}

TEST(Fir, LowPassDesign) {
    // 51 taps, 10 kHz at 81920 per second (the dark-measurement filter).
    FilterPtr f = makeFilter(51, kFirLowPass, 10000, 81920, kWindowHanning);
    const double wc = 10000 / 40960.0;
    EXPECT_DOUBLE_EQ(f->NormCutoff, wc);
    EXPECT_DOUBLE_EQ(f->Coefficients[25], wc);  // the Hanning window keeps the middle tap
    for (int i = 0; i < 51; ++i) {
        EXPECT_LE(f->Coefficients[i], wc);
        EXPECT_DOUBLE_EQ(f->Coefficients[i], f->Coefficients[50 - i]);
    }
    const double dc = std::accumulate(f->Coefficients, f->Coefficients + 51, 0.0);
    EXPECT_NEAR(dc, 1.0, 0.01);
    EXPECT_NEAR(SpcFirResponse(f->Coefficients, 51, 0.0), dc, 1e-12);
    EXPECT_NEAR(SpcFirResponse(f->Coefficients, 51, wc), 0.5, 0.05);  // half amplitude at cut-off
    EXPECT_LT(SpcFirResponse(f->Coefficients, 51, 0.6), 1e-3);
}

TEST(Fir, LowPassStepResponseSettlesToUnityGain) {
    for (std::uint32_t taps : {51u, 100u}) {
        FilterPtr f = makeFilter(taps, kFirLowPass, taps == 51 ? 10000 : 1000,
                                 taps == 51 ? 81920 : 8192, kWindowHanning);
        const double sum = std::accumulate(f->Coefficients, f->Coefficients + taps, 0.0);
        std::vector<float> in(3 * taps, 1.0f), out(3 * taps);
        ASSERT_EQ(SpcFirFilter(f.get(), in.data(), out.data(), 3 * taps), 0);
        // Partial sums of the taps while the step enters the delay line.
        double partial = 0;
        for (std::uint32_t i = 0; i < taps; ++i) {
            partial += f->Coefficients[i];
            EXPECT_NEAR(out[i], partial, 1e-6) << taps << " " << i;
        }
        for (std::uint32_t i = taps; i < 3 * taps; ++i) EXPECT_NEAR(out[i], sum, 1e-6);
        EXPECT_NEAR(out.back(), 1.0, 0.01) << taps;
    }
}

TEST(Fir, BlockFilteringRestartsFromSilenceAndMatchesShiftingLine) {
    FilterPtr f = makeFilter(21, kFirLowPass, 100, 1000, kWindowHamming);
    std::vector<float> in(200);
    for (int i = 0; i < 200; ++i) in[i] = static_cast<float>(std::sin(i * 0.37) + 0.25 * (i % 7));
    std::vector<float> a(200), b(200);
    SpcFirFilterBlock(f.get(), in.data(), a.data(), 200);
    SpcFirFilterBlock(f.get(), in.data(), b.data(), 200);
    EXPECT_EQ(a, b);  // nothing carried over between blocks
    std::vector<double> ind(in.begin(), in.end()), outd(200);
    ASSERT_EQ(SpcFirFilterShift(f->Coefficients, 21, ind.data(), outd.data(), 200), 0);
    for (int i = 0; i < 200; ++i) EXPECT_NEAR(a[i], outd[i], 1e-6) << i;
    // The same as the dot product of the taps with the last 21 inputs reversed.
    std::vector<float> rev(21);
    for (int j = 0; j < 21; ++j) rev[j] = in[150 - j];
    EXPECT_NEAR(a[150], SpcFirDot(f->Coefficients, rev.data(), 21), 1e-6);
    // The shifting line has room for 2048 taps only.
    std::vector<double> many(2049, 0.0);
    EXPECT_EQ(SpcFirFilterShift(many.data(), 2049, ind.data(), outd.data(), 10), -1);
}

TEST(Fir, HighPassBandPassAndBandStopShapes) {
    const double rate = 1000;
    // High-pass, odd length: blocks DC, passes near Nyquist.
    FilterPtr hp = makeFilter(101, kFirHighPass, 200, rate, kWindowBlackman);
    EXPECT_LT(SpcFirResponse(hp->Coefficients, 101, 0.0), 1e-3);
    EXPECT_NEAR(SpcFirResponse(hp->Coefficients, 101, 0.9), 1.0, 0.01);
    // Band-pass around 0.4 of Nyquist, width 0.2: unity at the centre, small
    // far outside.
    FilterPtr bp = makeFilter(101, kFirBandPass, 200, rate, kWindowBlackman, 0.2);
    EXPECT_NEAR(SpcFirResponse(bp->Coefficients, 101, 0.4), 1.0, 0.01);
    EXPECT_LT(SpcFirResponse(bp->Coefficients, 101, 0.05), 0.01);
    EXPECT_LT(SpcFirResponse(bp->Coefficients, 101, 0.8), 0.01);
    // Band-stop: zero at the centre, unity far outside on both sides.
    FilterPtr bs = makeFilter(101, kFirBandStop, 200, rate, kWindowBlackman, 0.2);
    EXPECT_LT(SpcFirResponse(bs->Coefficients, 101, 0.4), 0.01);
    EXPECT_NEAR(SpcFirResponse(bs->Coefficients, 101, 0.05), 1.0, 0.01);
    EXPECT_NEAR(SpcFirResponse(bs->Coefficients, 101, 0.8), 1.0, 0.01);
}

TEST(Fir, ResponseOfNothingAndDesignWithoutRate) {
    std::vector<double> zero(16, 0.0);
    EXPECT_EQ(SpcFirResponse(zero.data(), 16, 0.3), 1e-12);
    FilterPtr f(SpcFirCreate(11));
    f->Coefficients[0] = 7;
    EXPECT_EQ(SpcFirDesign(f.get()), -1);  // no sample rate: taps untouched
    EXPECT_EQ(f->Coefficients[0], 7);
    FilterPtr empty(SpcFirCreate(0));
    ASSERT_TRUE(empty);
    float x = 1, y = 5;
    EXPECT_EQ(SpcFirFilter(empty.get(), &x, &y, 1), 0);
    EXPECT_EQ(y, 0.0f);
    SpcFirFree(nullptr);
}

TEST(Fir, CutoffCorrectionMovesTheEdgeTowardTheTarget) {
    // Low-pass: the measured half-power edge of a short Hanning filter lies
    // below its design cut-off; one step raises the design value.
    const double target = 0.3;
    std::vector<double> c(31);
    SpcFirDesignTaps(c.data(), 31, kFirLowPass, target, 0, kWindowHanning, 0);
    auto edgeOf = [](const std::vector<double>& taps) {
        int edge = 0;
        for (int k = 0; k < 1000; ++k)
            if (SpcFirResponse(taps.data(), taps.size(), k * 0.001) > 0.707)
                edge = k;
            else
                break;
        return edge * 0.001;
    };
    const double before = edgeOf(c);
    double cutoff = target, bw = 0;
    ASSERT_EQ(SpcFirAdjustCutoff(c.data(), 31, kFirLowPass, &cutoff, &bw), 0);
    EXPECT_NEAR(cutoff, 2 * target - before, 1e-12);
    SpcFirDesignTaps(c.data(), 31, kFirLowPass, cutoff, 0, kWindowHanning, 0);
    EXPECT_LT(std::fabs(edgeOf(c) - target), std::fabs(before - target));

    // Band-pass: the measured width of a narrow band is below the design
    // width; the new width grows but stays within twice the old one.
    SpcFirDesignTaps(c.data(), 31, kFirBandPass, 0.5, 0.1, kWindowHanning, 0);
    double centre = 0.5, width = 0.1;
    ASSERT_EQ(SpcFirAdjustCutoff(c.data(), 31, kFirBandPass, &centre, &width), 0);
    EXPECT_EQ(centre, 0.5);
    EXPECT_GT(width, 0.1);
    EXPECT_LE(width, 0.2);
    // Limits of the low-pass result.
    cutoff = 0.0001;
    SpcFirAdjustCutoff(c.data(), 31, kFirLowPass, &cutoff, &bw);
    EXPECT_GE(cutoff, 0.001);
    EXPECT_EQ(SpcFirAdjustCutoff(c.data(), 31, 9, &cutoff, &bw), -1);
}
