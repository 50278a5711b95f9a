// CRI, GAI and CQS.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "colour/cct.h"
#include "colour/converter.h"
#include "colour/cqs.h"
#include "colour/cri.h"
#include "colour/illuminants.h"
#include "colour/interpolation.h"
#include "result_fixture.h"
#include "tsv_rows.h"

namespace {

using fixture::newResult;
using fixture::ResultPtr;
using fixture::setSpectrum;

// CIE 13.3 general colour rendering indices of F1..F12 (CIE 015, whole numbers).
const float kPublishedRa[12] = {76, 64, 57, 51, 72, 59, 90, 95, 90, 81, 83, 83};
// The same to one decimal: CIE 13.3 computed on the 5-nm F1-F12 tables with
// the three-decimal test colour samples.
const float kRaOf5nmTables[12] = {75.9f, 64.3f, 56.8f, 51.5f, 71.7f, 59.1f,
                                  90.2f, 95.5f, 90.3f, 81.0f, 82.9f, 83.1f};

// A record whose CRI and CQS work spectra hold the given spectrum.
ResultPtr workResult(const TSpectrum& s) {
    ResultPtr r = newResult();
    std::memcpy(r->Spectrum, &s, sizeof(TSpectrum));
    std::memcpy(r->SpectrumCri, &s, sizeof(TSpectrum));
    std::memcpy(r->SpectrumCqs, &s, sizeof(TSpectrum));
    return r;
}

TSpectrum measured(int startNm, const std::vector<float>& values) {
    TSpectrum s{};
    setSpectrum(&s, startNm, values);
    return s;
}

TSpectrum planck(float k) {
    TSpectrum gen{}, out{};
    EXPECT_EQ(SpcPlanckSpectrum(&gen, k), 0);
    SpcBuildSpectrum(&out, &gen, 1.0f);
    return out;
}

TSpectrum daylight(float k) {
    TSpectrum gen{}, out{};
    EXPECT_EQ(SpcDaylightSpectrum(&gen, k), 0);
    SpcBuildSpectrum(&out, &gen, 1.0f);
    return out;
}

float sourceCct(const TSpectrum& s) {
    return SpcSourceCct(nullptr, kCctReferencePlanckian, kObserverCie1931, nullptr, nullptr, &s,
                        0.0f, ModeCri);
}

// The reference spectrum at a whole temperature, and whether the metrics
// choose exactly it again for it. The truncated CCT of a reference is
// usually 1 K below its temperature, so the metrics compare it with a
// reference 1 K cooler; at 2856 K the two agree.
struct OwnReference {
    TSpectrum spectrum;
    bool exact;
};
OwnReference ownReference(float k) {
    OwnReference o{};
    EXPECT_TRUE(renderingReferenceSpectrum(&o.spectrum, k));
    o.exact = sourceCct(o.spectrum) == k;
    return o;
}

// A failed index is no value (never 0), and nothing of an earlier capture
// survives.
void expectCriCleared(const TMeasureResult* r) {
    EXPECT_EQ(r->CriRa, kNotAvailable);
    EXPECT_EQ(r->Gai, kNotAvailable);
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(r->CriR[i], kNotAvailable) << i;
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(r->CriSampleXyz[i][j], 0.0f) << i;
            EXPECT_EQ(r->CriSampleYupvp[i][j], 0.0f) << i;
        }
    }
}

void expectCqsCleared(const TMeasureResult* r) {
    EXPECT_EQ(r->CqsQa, kNotAvailable);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(r->CqsQ[i], kNotAvailable) << i;
}

TEST(Cri, PublishedRaOfFluorescentIlluminants1nm) {
    for (int f = 1; f <= 12; ++f) {
        const std::string name = "CIE_F" + std::to_string(f);
        int start = 0;
        const std::vector<float> v = fixture::fileSpectrum(name, &start);
        ASSERT_FALSE(v.empty()) << name;
        ResultPtr r = workResult(measured(start, v));
        bool dcExceeded = true;
        EXPECT_TRUE(SpcComputeCri(&dcExceeded, r.get())) << name;
        EXPECT_NEAR(r->CriRa, kPublishedRa[f - 1], 0.6f) << name;
        // F5 and F6 lie well above the Planckian locus.
        EXPECT_EQ(dcExceeded, f == 5 || f == 6) << name;
    }
}

TEST(Cri, PublishedRaOfFluorescentIlluminants5nmTable) {
    const tsv::Table t =
        tsv::read(std::string(LUMORA_SOURCE_DIR) + "/colour/data/cie_f1_f12_5nm.tsv");
    ASSERT_EQ(t.rows.size(), 81u);
    for (int f = 1; f <= 12; ++f) {
        const int col = t.column("F" + std::to_string(f));
        ASSERT_GT(col, 0);
        // On its own 5-nm grid: the converter reads every spectrum on its true grid.
        TSpectrum s{};
        s.Count = 81;
        s.StartNm = 380;
        s.EndNm = 780;
        s.Scale = 1;
        s.Span = 400;
        s.Step = 5;
        for (int i = 0; i < 81; ++i) s.Values[i] = static_cast<float>(t.rows[i][col]);
        ResultPtr r = workResult(s);
        EXPECT_TRUE(SpcComputeCri(nullptr, r.get())) << f;
        EXPECT_NEAR(r->CriRa, kPublishedRa[f - 1], 0.6f) << "F" << f;
        EXPECT_NEAR(r->CriRa, kRaOf5nmTables[f - 1], 0.05f) << "F" << f;
    }
}

TEST(Cri, SourceEqualToItsReferenceRendersPerfectly) {
    // Below 5000 K the reference is Planckian, from 5000 K on daylight.
    // Exact at 2856 K; otherwise 1 K apart.
    ASSERT_TRUE(ownReference(2856.0f).exact);
    for (float k : {2856.0f, 4200.0f, 6504.0f, 8000.0f}) {
        const OwnReference ref = ownReference(k);
        const float tolerance = ref.exact ? 1e-3f : 0.05f;
        ResultPtr r = workResult(ref.spectrum);
        bool dcExceeded = true;
        EXPECT_TRUE(SpcComputeCri(&dcExceeded, r.get()));
        EXPECT_FALSE(dcExceeded);
        EXPECT_NEAR(r->CriRa, 100.0f, tolerance) << k;
        for (int i = 0; i < 15; ++i)
            EXPECT_NEAR(r->CriR[i], 100.0f, tolerance) << "R" << i + 1 << " " << k;
        EXPECT_GT(r->Gai, 0.0f);
    }
}

TEST(Cri, ReferenceSwitchesToDaylightAt5000K) {
    TSpectrum ref{};
    ASSERT_TRUE(renderingReferenceSpectrum(&ref, 5000.0f));
    const TSpectrum d = daylight(5000.0f);
    ASSERT_EQ(ref.Count, d.Count);
    EXPECT_EQ(std::memcmp(ref.Values, d.Values, sizeof(float) * d.Count), 0);
    ASSERT_TRUE(renderingReferenceSpectrum(&ref, 4999.0f));
    const TSpectrum p = planck(4999.0f);
    EXPECT_EQ(std::memcmp(ref.Values, p.Values, sizeof(float) * p.Count), 0);
    // Past 35000 K the daylight formula is carried on: every CCT has its reference.
    ASSERT_TRUE(renderingReferenceSpectrum(&ref, 40000.0f));
    TSpectrum far{}, farOneNm{};
    ASSERT_EQ(SpcIndexDaylightSpectrum(&far, 40000.0f), 0);
    SpcBuildSpectrum(&farOneNm, &far, 1.0f);
    ASSERT_EQ(ref.Count, farOneNm.Count);
    EXPECT_EQ(std::memcmp(ref.Values, farOneNm.Values, sizeof(float) * ref.Count), 0);
    // Temperatures the generators refuse.
    EXPECT_FALSE(renderingReferenceSpectrum(&ref, 0.5f));
    EXPECT_FALSE(renderingReferenceSpectrum(&ref, std::numeric_limits<float>::quiet_NaN()));
}

TEST(Cri, GaiOfEqualEnergyIs100) {
    // 0.007354 is the area of the samples' polygon under the equal-energy
    // spectrum, computed with the three-decimal samples (0.007355 to four
    // figures; samples rounded to two decimals would give 0.2 % less).
    ResultPtr r = workResult(measured(360, fixture::constant(360, 830, 1.0f)));
    SpcComputeCri(nullptr, r.get());
    EXPECT_NEAR(r->Gai, 100.0f, 0.02f);
    // SpcComputeGai recomputes u', v' and GAI from the stored X, Y, Z.
    const float gai = r->Gai;
    const float up = r->CriSampleYupvp[3][1];
    std::memset(r->CriSampleYupvp, 0, sizeof r->CriSampleYupvp);
    r->Gai = 0.0f;
    SpcComputeGai(r.get());
    EXPECT_FLOAT_EQ(r->Gai, gai);
    EXPECT_FLOAT_EQ(r->CriSampleYupvp[3][1], up);
}

// A source rendering colours very badly: sodium-like line plus a weak blue
// line, so that it still has a colour temperature.
TSpectrum poorSource() {
    return measured(380, fixture::generate(380, 780, [](int w) {
                        const double a = (w - 589) / 2.0, b = (w - 450) / 8.0;
                        return static_cast<float>(std::exp(-a * a) + 0.01 * std::exp(-b * b));
                    }));
}

TEST(Cri, PoorSourceHasNegativeIndicesAndRaClampedToZero) {
    ResultPtr r = workResult(poorSource());
    const bool ok = SpcComputeCri(nullptr, r.get());
    ASSERT_GT(r->CriSampleXyz[0][1], 0.0f) << "no CCT for the poor source";
    EXPECT_FALSE(ok);
    EXPECT_EQ(r->CriRa, 0.0f);
    float lowest = 100.0f;
    for (float ri : r->CriR) lowest = std::min(lowest, ri);
    EXPECT_LT(lowest, 0.0f);  // written, and not bounded below
}

TEST(Cri, FailureClearsEveryOutputOfThePreviousCapture) {
    // A white source first, then a deep red line that has no colour
    // temperature: nothing of the white source may remain.
    int start = 0;
    ResultPtr r = workResult(measured(380, fixture::fileSpectrum("CIE_F2", &start)));
    ASSERT_TRUE(SpcComputeCri(nullptr, r.get()));
    ASSERT_TRUE(SpcComputeCqs(r.get()));
    const TSpectrum red = measured(380, fixture::generate(380, 780, [](int w) {
                                       const double a = (w - 660) / 8.0;
                                       return static_cast<float>(std::exp(-a * a));
                                   }));
    std::memcpy(r->SpectrumCri, &red, sizeof red);
    std::memcpy(r->SpectrumCqs, &red, sizeof red);
    bool dcExceeded = true;
    EXPECT_FALSE(SpcComputeCri(&dcExceeded, r.get()));
    EXPECT_FALSE(dcExceeded);
    expectCriCleared(r.get());
    EXPECT_FALSE(SpcComputeCqs(r.get()));
    expectCqsCleared(r.get());
}

TEST(Cqs, SourceEqualToItsReferenceScores100) {
    // dErms = 0: every Q is 10 ln(e^10 + 1) x M = 100.0005 x M. (The
    // adaptation's forward and inverse matrices leave a difference of about
    // 1e-5, so the operation's "zero difference" false is not reached.)
    for (float k : {4200.0f, 6504.0f, 8000.0f}) {  // M = 1 at all three
        const OwnReference ref = ownReference(k);
        const double tolerance = ref.exact ? 1e-3 : 0.02;
        ResultPtr r = workResult(ref.spectrum);
        SpcComputeCqs(r.get());
        EXPECT_NEAR(r->CqsQa, 100.0005, tolerance) << k;
        for (int i = 0; i < 15; ++i)
            EXPECT_NEAR(r->CqsQ[i], 100.0005, tolerance) << "Q" << i + 1 << " " << k;
    }
    // The same reference, below 3500 K where the CCT factor applies.
    ResultPtr r = workResult(ownReference(2856.0f).spectrum);
    SpcComputeCqs(r.get());
    const double m = cqsCctFactor(2856.0);
    EXPECT_NEAR(r->CqsQa, 100.0005 * m, 1e-3);
}

TEST(Cqs, LowColourTemperatureFactorScalesAPerfectSource) {
    ResultPtr r = workResult(ownReference(2000.0f).spectrum);
    SpcComputeCqs(r.get());
    EXPECT_NEAR(r->CqsQa, 100.0005 * cqsCctFactor(sourceCct(*r->Spectrum)), 0.02);
    EXPECT_NEAR(r->CqsQa, 87.0f, 1.0f);
}

TEST(Cqs, CctFactor) {
    EXPECT_EQ(cqsCctFactor(5000.0), 1.0);  // the polynomial exceeds 1 there
    EXPECT_EQ(cqsCctFactor(6500.0), 1.0);
    EXPECT_NEAR(cqsCctFactor(2000.0), 0.87, 0.01);
    EXPECT_NEAR(cqsCctFactor(500.0), -0.54, 0.01);  // no lower bound
}

TEST(Cqs, SaturationFactorIgnoresChromaIncreases) {
    struct Case {
        double dE, dC, expected;
    };
    const Case cases[] = {
        {5.0, 5.0, 0.0},                          // a chroma increase alone costs nothing
        {5.0, 3.0, 4.0},                          // the hue and lightness part remains
        {5.0, -3.0, 5.0},                         // a chroma loss counts in full
        {5.0, 0.0, 5.0},  {5.0, 5.0000001, 0.0},  // rounding cannot make a NaN
    };
    for (const Case& c : cases)
        EXPECT_NEAR(cqsSaturationCorrected(c.dE, c.dC), c.expected, 1e-9) << c.dC;
}

TEST(Cqs, ScaleTo100IsSoftAtBothEnds) {
    EXPECT_NEAR(cqsScaleTo100(0.0, 1.0), 100.0005, 1e-4);
    EXPECT_NEAR(cqsScaleTo100(10.0, 1.0), 10.0 * std::log(std::exp(6.9) + 1.0), 1e-9);
    // A very poor source stays above 0 instead of going negative.
    const double poor = cqsScaleTo100(60.0, 1.0);
    EXPECT_GT(poor, 0.0);
    EXPECT_LT(poor, 0.5);
    EXPECT_NEAR(cqsScaleTo100(0.0, 0.5), 50.00025, 1e-4);
}

TEST(Cqs, BroadBandFluorescentScoresAboveTheStandardOne) {
    int start = 0;
    ResultPtr f2 = workResult(measured(380, fixture::fileSpectrum("CIE_F2", &start)));
    ResultPtr f7 = workResult(measured(380, fixture::fileSpectrum("CIE_F7", &start)));
    for (TMeasureResult* r : {f2.get(), f7.get()}) {
        EXPECT_TRUE(SpcComputeCqs(r));
        for (float q : r->CqsQ) EXPECT_TRUE(q > 0.0f && q <= 100.001f) << q;
    }
    EXPECT_GT(f2->CqsQa, 50.0f);
    EXPECT_GT(f7->CqsQa, f2->CqsQa + 15.0f);
}

// Every metric of these operations on spectra that carry no usable light:
// false, all outputs 0, no crash.
TEST(CriCqs, BadSpectraFailWithClearedOutputs) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::function<void(TSpectrum*)> fill;
    };
    const Case cases[] = {
        {"zero", [](TSpectrum* s) { setSpectrum(s, 380, fixture::constant(380, 780, 0.0f)); }},
        {"negative", [](TSpectrum* s) { setSpectrum(s, 380, fixture::constant(380, 780, -1.0f)); }},
        {"NaN", [nan](TSpectrum* s) { setSpectrum(s, 380, fixture::constant(380, 780, nan)); }},
        {"one NaN",
         [nan](TSpectrum* s) {
             setSpectrum(s, 380, fixture::constant(380, 780, 1.0f));
             s->Values[100] = nan;
         }},
        {"empty", [](TSpectrum* s) { s->Count = 0; }},
        {"count too large",
         [](TSpectrum* s) {
             setSpectrum(s, 380, fixture::constant(380, 780, 1.0f));
             s->Count = 5000;
         }},
        {"NaN range",
         [nan](TSpectrum* s) {
             setSpectrum(s, 380, fixture::constant(380, 780, 1.0f));
             s->EndNm = nan;
         }},
        {"zero scale",
         [](TSpectrum* s) {
             setSpectrum(s, 380, fixture::constant(380, 780, 1.0f));
             s->Scale = 0.0f;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResultPtr r = newResult();
        // Values of an earlier capture.
        r->CriRa = 80.0f;
        r->Gai = 90.0f;
        r->CqsQa = 70.0f;
        for (int i = 0; i < 15; ++i) {
            r->CriR[i] = r->CqsQ[i] = 50.0f;
            for (int j = 0; j < 3; ++j) r->CriSampleXyz[i][j] = r->CriSampleYupvp[i][j] = 0.3f;
        }
        c.fill(r->SpectrumCri);
        c.fill(r->SpectrumCqs);
        bool dcExceeded = true;
        EXPECT_FALSE(SpcComputeCri(&dcExceeded, r.get()));
        EXPECT_FALSE(dcExceeded);
        expectCriCleared(r.get());
        SpcComputeGai(r.get());
        EXPECT_EQ(r->Gai, kNotAvailable);
        EXPECT_FALSE(SpcComputeCqs(r.get()));
        expectCqsCleared(r.get());
    }
    EXPECT_FALSE(SpcComputeCri(nullptr, nullptr));
    EXPECT_FALSE(SpcComputeCqs(nullptr));
    SpcComputeGai(nullptr);
}

}  // namespace
