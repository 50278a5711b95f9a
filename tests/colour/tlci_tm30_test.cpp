// TLCI and TM-30: published values, references, the index mapping and the
// behaviour on failure.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "colour/illuminants.h"
#include "colour/interpolation.h"
#include "colour/tlci.h"
#include "colour/tm30.h"
#include "metric_spectra.h"

namespace {

using metric::loadSpectrum;
using metric::newResult;

// A 1-nm 380-780 nm copy of a generated 5-nm spectrum, as a measurement.
void measuredFrom(TSpectrum* out, const TSpectrum& generated) {
    TSpectrum fine;
    SpcBuildSpectrum(&fine, &generated, 1.0f);
    out->Count = 401;
    out->StartNm = 380;
    out->EndNm = 780;
    out->Scale = 1;
    out->Span = out->Step = 0;
    for (int i = 0; i < 401; ++i) out->Values[i] = fine.Values[80 + i] / fine.Scale;
}

// ---- TLCI -----------------------------------------------------------------

TEST(Tlci, IndexOfColourDifference) {
    EXPECT_FLOAT_EQ(SpcTlciIndexOfDeltaE(0.0f), 100.0f);
    EXPECT_NEAR(SpcTlciIndexOfDeltaE(3.16f), 50.0f, 1e-4);
    EXPECT_NEAR(SpcTlciIndexOfDeltaE(6.32f), 100.0f / (1.0f + std::pow(2.0f, 2.4f)), 1e-4);
    EXPECT_FLOAT_EQ(SpcRec709Luma(1, 1, 1), 1.0f);
}

TEST(Tlci, ReferenceBlendEndpoints) {
    TSpectrum blend, planck, daylight;
    ASSERT_EQ(SpcTlciReference(&blend, 3400.0f), 0);
    ASSERT_EQ(SpcPlanckSpectrum(&planck, 3400.0f), 0);
    ASSERT_EQ(blend.Count, 107);
    for (int i = 0; i < 107; ++i)
        EXPECT_NEAR(blend.Values[i] / blend.Scale, planck.Values[i] / 100.0f, 1e-5) << i;
    ASSERT_EQ(SpcTlciReference(&blend, 5000.0f), 0);
    ASSERT_EQ(SpcDaylightSpectrum(&daylight, 5000.0f), 0);
    for (int i = 0; i < 107; ++i)
        EXPECT_NEAR(blend.Values[i] / blend.Scale, daylight.Values[i] / 100.0f, 1e-5) << i;
    // Outside the blend: the generators themselves.
    ASSERT_EQ(SpcTlciReference(&blend, 3399.0f), 0);
    ASSERT_EQ(SpcPlanckSpectrum(&planck, 3399.0f), 0);
    EXPECT_EQ(std::memcmp(blend.Values, planck.Values, sizeof(float) * 107), 0);
    ASSERT_EQ(SpcTlciReference(&blend, 6500.0f), 0);
    ASSERT_EQ(SpcDaylightSpectrum(&daylight, 6500.0f), 0);
    EXPECT_EQ(std::memcmp(blend.Values, daylight.Values, sizeof(float) * 107), 0);
    // Past 35000 K the daylight formula carried on, as for the other indices.
    ASSERT_EQ(SpcTlciReference(&blend, 40000.0f), 0);
    ASSERT_EQ(SpcIndexDaylightSpectrum(&daylight, 40000.0f), 0);
    EXPECT_EQ(std::memcmp(blend.Values, daylight.Values, sizeof(float) * 107), 0);
    EXPECT_EQ(SpcDaylightSpectrum(&daylight, 40000.0f),
              1);  // the daylight illuminant stops at 35000 K
}

TEST(Tlci, DisplayModelChannelsAreIndependentBelowTheKnee) {
    // White maps to the display white; a dark patch stays on the linear part.
    float xyz[3];
    const float white[3] = {1, 1, 1};
    SpcTlciDisplayModel(white, xyz);
    EXPECT_NEAR(xyz[1], 1.0f, 2e-3);
    const float dark[3] = {0.01f, 0.5f, 0.5f};
    const float dark2[3] = {0.012f, 0.5f, 0.5f};
    float a[3], b[3];
    SpcTlciDisplayModel(dark, a);
    SpcTlciDisplayModel(dark2, b);
    EXPECT_GT(b[0], a[0]);
}

TEST(Tlci, TestEqualToItsReferenceGives100) {
    for (float t : {2700.0f, 4200.0f, 6500.0f}) {
        auto r = newResult();
        TSpectrum ref;
        ASSERT_EQ(SpcTlciReference(&ref, t), 0);
        measuredFrom(r->SpectrumTlci, ref);
        ASSERT_TRUE(SpcComputeTlci(r.get())) << t;
        // The CCT found is truncated to whole kelvin: the reference differs by under 1 K.
        EXPECT_NEAR(r->Tlci, 100.0f, 0.05f) << t;
        for (float p : r->TlciPatch) EXPECT_NEAR(p, 100.0f, 0.1f);
        EXPECT_FLOAT_EQ(r->SpectrumTlci->Scale, 1.0f);
    }
}

TEST(Tlci, FluorescentLampsScoreLowAndFailureClearsThePreviousCapture) {
    auto r = newResult();
    ASSERT_TRUE(loadSpectrum(r->SpectrumTlci, "CIE_F2"));
    ASSERT_TRUE(SpcComputeTlci(r.get()));
    EXPECT_GT(r->Tlci, 20.0f);
    EXPECT_LT(r->Tlci, 80.0f);
    // An empty work spectrum: no CCT, nothing of the previous capture stays.
    for (float& v : r->SpectrumTlci->Values) v = 0;
    EXPECT_FALSE(SpcComputeTlci(r.get()));
    EXPECT_EQ(r->Tlci, kNotAvailable);
    for (float p : r->TlciPatch) EXPECT_EQ(p, kNotAvailable);
    // A deep red light has no CCT.
    for (int i = 0; i < 401; ++i) r->SpectrumTlci->Values[i] = (i >= 260) ? 1.0f : 0.0f;
    EXPECT_FALSE(SpcComputeTlci(r.get()));
    EXPECT_EQ(r->Tlci, kNotAvailable);
}

// ---- TM-30 ----------------------------------------------------------------

struct PublishedTm30 {
    const char* file;
    float rf;
    float rg;  // < 0: not published for this tabulation
};

TEST(Tm30, PublishedValues) {
    // CIE F2 from the 5-nm tabulation: IES TM-30-18 tool; F1 and F2 from the
    // 1-nm table: CIE 224 calculator.
    const PublishedTm30 cases[] = {
        {"CIE_F2_5nm_linear", 70.0f, 86.0f},
        {"CIE_F1", 80.6f, -1.0f},
        {"CIE_F2", 70.1f, -1.0f},
    };
    for (const auto& c : cases) {
        auto r = newResult();
        ASSERT_TRUE(loadSpectrum(r->Tm30Test, c.file)) << c.file;
        ASSERT_TRUE(SpcComputeTm30(r.get())) << c.file;
        EXPECT_NEAR(r->Rf, c.rf, 0.5f) << c.file;
        if (c.rg > 0) {
            EXPECT_NEAR(r->Rg, c.rg, 0.5f) << c.file;
        }
    }
}

TEST(Tm30, ReferenceByTemperature) {
    TSpectrum ref, planck, daylight;
    ASSERT_EQ(SpcTm30Reference(&ref, 4000.0f), 0);
    ASSERT_EQ(SpcPlanckSpectrum(&planck, 4000.0f), 0);
    EXPECT_EQ(std::memcmp(ref.Values, planck.Values, sizeof(float) * 107), 0);
    ASSERT_EQ(SpcTm30Reference(&ref, 5000.0f), 0);
    ASSERT_EQ(SpcDaylightSpectrum(&daylight, 5000.0f), 0);
    EXPECT_EQ(std::memcmp(ref.Values, daylight.Values, sizeof(float) * 107), 0);
    ASSERT_EQ(SpcTm30Reference(&ref, 4500.0f), 0);
    ASSERT_EQ(SpcPlanckSpectrum(&planck, 4500.0f), 0);
    ASSERT_EQ(SpcDaylightSpectrum(&daylight, 4500.0f), 0);
    for (int i = 0; i < 107; ++i)
        EXPECT_NEAR(ref.Values[i], 0.5f * (planck.Values[i] + daylight.Values[i]), 1e-3);
    EXPECT_EQ(SpcTm30Reference(&ref, 0.5f), 1);
}

TEST(Tm30, TestEqualToItsReferenceGivesRf100Rg100) {
    for (float t : {3000.0f, 4500.0f, 6500.0f}) {
        auto r = newResult();
        TSpectrum ref;
        ASSERT_EQ(SpcTm30Reference(&ref, t), 0);
        measuredFrom(r->Tm30Test, ref);
        ASSERT_TRUE(SpcComputeTm30(r.get())) << t;
        EXPECT_NEAR(r->Rf, 100.0f, 0.05f) << t;
        EXPECT_NEAR(r->Rg, 100.0f, 0.05f) << t;
        for (int j = 0; j < 16; ++j) {
            EXPECT_NEAR(r->ChromaShift[j], 0.0f, 1e-3);
            EXPECT_NEAR(r->HueShift[j], 0.0f, 1e-3);
            EXPECT_NEAR(std::hypot(r->Tm30TestHuePoint[j][0], r->Tm30TestHuePoint[j][1]), 1.0f,
                        1e-3);
        }
    }
}

TEST(Tm30, HueBinsAreBoundedAndCountEverySample) {
    auto r = newResult();
    ASSERT_TRUE(loadSpectrum(r->Tm30Test, "CIE_F2"));
    ASSERT_TRUE(SpcComputeTm30(r.get()));
    int total = 0;
    for (int j = 0; j < 16; ++j) {
        total += static_cast<int>(r->Tm30RefBin[j][4]);
        EXPECT_EQ(r->Tm30RefBin[j][4], r->Tm30TestBin[j][4]);
        EXPECT_GT(r->Tm30RefBin[j][3], 22.5f * j);
        EXPECT_LE(r->Tm30RefBin[j][3], 22.5f * (j + 1));
    }
    EXPECT_EQ(total, 99);
    EXPECT_EQ(r->Tm30RefBin[16][1], r->Tm30RefBin[0][1]);
    EXPECT_EQ(r->Tm30TestBin[16][2], r->Tm30TestBin[0][2]);

    // Edge hues: exactly 22.5 degrees falls into bin 0, 360 into bin 15, 0 into none.
    auto b = newResult();
    for (int i = 0; i < 99; ++i) b->Tm30RefJab[i][3] = 100.0f;  // all in bin 4
    b->Tm30RefJab[0][3] = 22.5f;
    b->Tm30RefJab[1][3] = 360.0f;
    b->Tm30RefJab[2][3] = 0.0f;
    SpcTm30HueBins(b.get());
    EXPECT_EQ(b->Tm30RefBin[0][4], 1.0f);
    EXPECT_EQ(b->Tm30RefBin[15][4], 1.0f);
    EXPECT_EQ(b->Tm30RefBin[4][4], 96.0f);
    EXPECT_EQ(b->Tm30RefBin[1][4], 0.0f);
    EXPECT_EQ(b->Rg, 0.0f);  // a degenerate polygon has no area: no division by zero

    // Every bin edge and the floats beside it fall into the bin whose range
    // (22.5 j, 22.5 (j + 1)] holds them; NaN and hues outside (0, 360] into none.
    auto c = newResult();
    std::vector<float> hues;
    for (int j = 0; j <= 16; ++j) {
        const float e = 22.5f * static_cast<float>(j);
        hues.insert(hues.end(), {e, std::nextafter(e, -1.0f), std::nextafter(e, 1000.0f)});
    }
    hues.insert(hues.end(), {std::nanf(""), 400.0f, -3.0f});
    ASSERT_LE(hues.size(), 99u);
    for (int i = 0; i < 99; ++i)
        c->Tm30RefJab[i][3] = i < static_cast<int>(hues.size()) ? hues[i] : -1.0f;
    SpcTm30HueBins(c.get());
    for (int j = 0; j < 16; ++j) {
        int expected = 0;
        for (float h : hues) expected += (h > 22.5f * j && h <= 22.5f * (j + 1)) ? 1 : 0;
        EXPECT_EQ(c->Tm30RefBin[j][4], static_cast<float>(expected)) << "bin " << j;
    }
}

TEST(Tm30, FailureClearsThePreviousCapture) {
    auto r = newResult();
    ASSERT_TRUE(loadSpectrum(r->Tm30Test, "CIE_F2"));
    ASSERT_TRUE(SpcComputeTm30(r.get()));
    ASSERT_GT(r->Rf, 0.0f);
    for (float& v : r->Tm30Test->Values) v = 0;
    EXPECT_FALSE(SpcComputeTm30(r.get()));
    EXPECT_EQ(r->Rf, kNotAvailable);
    EXPECT_EQ(r->Rg, kNotAvailable);
    for (int j = 0; j < 16; ++j) EXPECT_EQ(r->RfHue[j], kNotAvailable);
    for (int i = 0; i < 99; ++i) EXPECT_EQ(r->Tm30RfSample[i], 0.0f);
}

}  // namespace
