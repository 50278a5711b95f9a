/*
 * Tests the colour block of a measurement record and the functions behind it. SpcCctRobertson
 * finds a CCT from XYZ; SpcSourceCct finds a CCT from a spectrum or a given triple along with a
 * Planckian, daylight or blended reference white; SpcPlanckXy gives a Planckian chromaticity.
 * SpcComputeResultXyz fills a TMeasureResult's XYZ, chromaticities, CCT and reference colours, and
 * SpcComputeDuv then measures from the Planckian point at that CCT. Records come from SpcNewResult
 * and are freed by ResultPtr; refusals return -1 or false and must leave the record's earlier
 * values, or kNotAvailable, rather than NaN.
 */
#include "colour/cct.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "colour/colour_spaces.h"
#include "colour/illuminants.h"
#include "test_spectra.h"

namespace {

// Owns one record from SpcNewResult and frees it with SpcFreeResult when the scope ends.
struct ResultPtr {
    TMeasureResult* r = SpcNewResult();
    ~ResultPtr() { SpcFreeResult(r); }
};

int cctOfXy(std::uint32_t* cct, double x, double y) {
    // Builds XYZ with Y = 1 from x,y: X = x/y and Z = (1 − x − y)/y. For A (0.44757, 0.40745) that
    // is X ≈ 1.0985 and Z ≈ 0.3558.
    return SpcCctRobertson(cct, float(x / y), 1.0f, float((1 - x - y) / y));
}

// A record holding the measured spectrum of a test file, emissive.
void loadRecord(TMeasureResult* r, const char* name, float factor) {
    *r->Spectrum = testspectra::load(name, factor);
    r->IlluminantCode = kIlluminantNone;
}

}  // namespace

TEST(Cct, RobertsonOfKnownChromaticities) {
    struct Case {
        double x, y;
        std::uint32_t low, high;  // accepted range
    } cases[] = {
        {0.44757, 0.40745, 2855, 2856},    // A
        {0.31271, 0.32902, 6503, 6504},    // D65
        {0.433739, 0.403212, 3046, 3048},  // the four self-test cases of library start-up
        {0.329566, 0.323859, 5636, 5638}, {0.414681, 0.381895, 3223, 3225},
        {0.273073, 0.309997, 9666, 9668},
    };
    for (const auto& k : cases) {
        // cct starts at 1, so the range check sees the value the function wrote.
        std::uint32_t cct = 1;
        EXPECT_EQ(cctOfXy(&cct, k.x, k.y), 0) << k.x;
        EXPECT_GE(cct, k.low) << k.x;
        EXPECT_LE(cct, k.high) << k.x;
    }
}

TEST(Cct, RobertsonRefusesWhatHasNoCct) {
    std::uint32_t cct = 7;
    // x = 0.65, y = 0.33 lies beyond the 600 mired end of the search, so the call returns -1 and
    // zeroes cct.
    EXPECT_EQ(cctOfXy(&cct, 0.65, 0.33), -1);  // deep red, beyond 600 mired
    EXPECT_EQ(cct, 0u);
    struct Case {
        float x, y, z;
    } cases[] = {{0, 0, 0},      {1e-21f, 1e-21f, 0}, {-1, -1, -1},     {-0.1f, 1, 1},
                 {1, -0.01f, 1}, {NAN, 1, 1},         {1, INFINITY, 1}, {1, 1, NAN}};
    // Zero, near-zero, negative, NaN and infinite components are all refused, and each refusal
    // zeroes cct again.
    for (const auto& k : cases) {
        cct = 7;
        EXPECT_EQ(SpcCctRobertson(&cct, k.x, k.y, k.z), -1) << k.x << " " << k.y << " " << k.z;
        EXPECT_EQ(cct, 0u);
    }
}

TEST(Cct, CctOfSpectra) {
    // the full CIE tables of A and D65 (the 1-nm test files lack 360-379 nm,
    // which moves D65 to 6501 K), and Planckian test spectra. The D65 table
    // integrates with the 1-nm observer to x 0.312727, y 0.329023, 2e-5 from
    // the published chromaticity, which is worth a kelvin: 6502 K.
    struct Case {
        const TSpectrum* s;
        std::uint32_t low, high;
    };
    const TSpectrum p3000 = testspectra::load("PLANCK_3000K"),
                    p6500 = testspectra::load("PLANCK_6500K");
    const Case cases[] = {{SpcIlluminantTable(kIlluminantA), 2855, 2856},
                          {SpcIlluminantTable(kIlluminantD65), 6502, 6504},
                          {&p3000, 2998, 3002},
                          {&p6500, 6495, 6505}};
    for (const auto& k : cases) {
        float xyz[3];
        // kIlluminantNone treats the spectrum as emissive, with no illuminant multiplied in.
        ASSERT_EQ(SpcSpectrumToXyz(xyz, kObserverCie1931, nullptr, kIlluminantNone, 0, k.s), 0);
        std::uint32_t cct = 0;
        EXPECT_EQ(SpcCctRobertson(&cct, xyz[0], xyz[1], xyz[2]), 0) << k.low;
        EXPECT_GE(cct, k.low);
        EXPECT_LE(cct, k.high);
        // For a spectrum with the Planckian reference, SpcSourceCct must return exactly the
        // Robertson CCT as a float.
        const float f = SpcSourceCct(nullptr, kCctReferencePlanckian, kObserverCie1931, nullptr,
                                     nullptr, k.s, 0, ModeCri);
        EXPECT_EQ(f, float(cct)) << k.low;
    }
}

TEST(Cct, SourceCctKindsAndReferenceWhite) {
    const TSpectrum a = testspectra::load("CIE_A", 0.5f);
    float white[3];
    // kinds 26 and 27 agree on the CCT; at 2856 K the Planckian white is A's
    const float t26 = SpcSourceCct(white, kCctReferencePlanckian, kObserverCie1931, nullptr,
                                   nullptr, &a, 0, ModeCri);
    ASSERT_GT(t26, 2800);
    // The reference white is normalised to Y = 1; at about 2856 K the Planckian white is near A's
    // X 1.0985, Z 0.3558.
    EXPECT_NEAR(white[0], 1.09847, 1.5e-3);
    EXPECT_EQ(white[1], 1);
    EXPECT_NEAR(white[2], 0.355823, 1.5e-3);
    float white27[3];
    // The blend must give the same CCT and, this far below 3400 K, a white identical to the
    // Planckian one.
    EXPECT_EQ(SpcSourceCct(white27, kCctReferenceBlend, kObserverCie1931, nullptr, nullptr, &a, 0,
                           ModeXyz),
              t26);
    for (int j = 0; j < 3; ++j)
        EXPECT_EQ(white27[j], white[j]);  // below 3400 K the blend is Planckian
    // the caller's triple is used when given
    const float xyz[3] = {0.31271f / 0.32902f, 1, (1 - 0.31271f - 0.32902f) / 0.32902f};
    // With no spectrum the caller's triple is used. It is D65's xy at Y = 1, so the CCT is
    // 6503–6504 and the daylight white is near X 0.9505, Z 1.0888.
    const float t65 = SpcSourceCct(white, kCctReferenceDaylight, kObserverCie1931, nullptr, xyz,
                                   nullptr, 0, ModeTm30);
    EXPECT_GE(t65, 6503);
    EXPECT_LE(t65, 6504);
    EXPECT_NEAR(white[0], 0.95047, 2e-3);
    EXPECT_NEAR(white[2], 1.08883, 3e-3);
    // between 3400 and 5000 K kind 27 lies between the Planckian and daylight whites
    const float x4200[3] = {1.0, 1.0f, 0.68f};
    float wp[3], wd[3], wb[3];
    const float t = SpcSourceCct(wp, kCctReferencePlanckian, kObserverCie1931, nullptr, x4200,
                                 nullptr, 0, ModeXyz);
    ASSERT_GT(t, 3400);
    ASSERT_LT(t, 5000);
    SpcSourceCct(wd, kCctReferenceDaylight, kObserverCie1931, nullptr, x4200, nullptr, 0, ModeXyz);
    SpcSourceCct(wb, kCctReferenceBlend, kObserverCie1931, nullptr, x4200, nullptr, 0, ModeXyz);
    // In that range the blended white's Z must lie strictly between the Planckian and daylight
    // values.
    EXPECT_GT(wb[2], std::min(wp[2], wd[2]));
    EXPECT_LT(wb[2], std::max(wp[2], wd[2]));
    // refusals
    for (std::uint32_t kind : {24u, 28u, 0u})
        EXPECT_EQ(SpcSourceCct(nullptr, kind, kObserverCie1931, nullptr, xyz, nullptr, 0, ModeXyz),
                  -1)
            << kind;
    // With neither a triple nor a spectrum there is nothing to measure, so -1.
    EXPECT_EQ(SpcSourceCct(nullptr, kCctReferencePlanckian, kObserverCie1931, nullptr, nullptr,
                           nullptr, 0, ModeXyz),
              -1);
    // Without an observer there are no colour matching functions, so -1.
    EXPECT_EQ(SpcSourceCct(nullptr, kCctReferencePlanckian, kObserverNone, nullptr, xyz, nullptr, 0,
                           ModeXyz),
              -1);
    const float red[3] = {0.65f / 0.33f, 1, 0.02f / 0.33f};
    EXPECT_EQ(SpcSourceCct(white, kCctReferencePlanckian, kObserverCie1931, nullptr, red, nullptr,
                           0, ModeXyz),
              -1);
    const float zeroY[3] = {1, 0, 1};
    // Y = 0 gives no chromaticity, so -1.
    EXPECT_EQ(SpcSourceCct(nullptr, kCctReferencePlanckian, kObserverCie1931, nullptr, zeroY,
                           nullptr, 0, ModeXyz),
              -1);
    // a CCT the daylight generator refuses (above 35000 K) gives the -1 white
    const float blue[3] = {0.2455f / 0.2423f, 1,
                           (1 - 0.2455f - 0.2423f) / 0.2423f};  // about 50000 K
    const float tb = SpcSourceCct(nullptr, kCctReferencePlanckian, kObserverCie1931, nullptr, blue,
                                  nullptr, 0, ModeXyz);
    // The Planckian reference still gives a CCT above 35000 K for this blue.
    ASSERT_GT(tb, 35000);
    // The daylight reference then fails and writes -1 into all three white components.
    EXPECT_EQ(SpcSourceCct(white, kCctReferenceDaylight, kObserverCie1931, nullptr, blue, nullptr,
                           0, ModeXyz),
              -1);
    for (float v : white) EXPECT_EQ(v, -1);
}

TEST(Cct, PlanckianChromaticity) {
    float x, y, z;
    // 2856 K lands within 2e-4 of A's chromaticity, and x + y + z sums to 1.
    SpcPlanckXy(2856, &x, &y, &z);
    EXPECT_NEAR(x, 0.44757, 2e-4);  // the 5-nm, four-decimal table: close to A, not equal
    EXPECT_NEAR(y, 0.40745, 2e-4);
    EXPECT_NEAR(x + y + z, 1, 1e-6);
    // Temperatures of 1 K and below, including 0 and negatives, give x = y = z = 0.
    for (float t : {1.0f, 0.5f, 0.0f, -100.0f}) {
        SpcPlanckXy(t, &x, &y, &z);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
        EXPECT_EQ(z, 0);
    }
}

TEST(Duv, SignAndDifferencesFromTheLocusPoint) {
    ResultPtr p;
    TMeasureResult* r = p.r;
    r->Cct = 4000;
    float xp, yp, zp;
    SpcPlanckXy(4000, &xp, &yp, &zp);
    // CIE 1960 uv from xy: u = 4x / (−2x + 12y + 3), v = 6y / the same denominator.
    const float den = -2 * xp + 12 * yp + 3;
    const float up = 4 * xp / den, vp = 6 * yp / den;
    struct Case {
        float dv, du;
    } cases[] = {{0, 0}, {0.005f, 0}, {-0.005f, 0}, {0.003f, 0.004f}, {-0.003f, -0.004f}};
    for (const auto& k : cases) {
        // Each case offsets u and v from the 4000 K locus point. Duv must be the length of the
        // offset, negative when dv < 0: (0.003, 0.004) gives 0.005 and (−0.003, −0.004) gives
        // −0.005.
        r->Yuv[1] = up + k.du;
        r->Yuv[2] = vp + k.dv;
        r->Yxy[1] = xp + 0.01f;
        r->Yxy[2] = yp - 0.02f;
        float duv = 99;
        EXPECT_EQ(SpcComputeDuv(r, &duv), 0);
        const double len = std::hypot(double(k.du), double(k.dv));
        EXPECT_NEAR(duv, k.dv < 0 ? -len : len, 2e-7) << k.dv;
        EXPECT_NEAR(r->DeltaUp, k.du, 2e-7);
        // DeltaVp is 1.5 · dv because v′ = 1.5 v; DeltaX and DeltaY are the Yxy offsets of +0.01
        // and −0.02 from the locus xy.
        EXPECT_NEAR(r->DeltaVp, 1.5 * k.dv, 3e-7);
        EXPECT_NEAR(r->DeltaX, 0.01, 1e-7);
        EXPECT_NEAR(r->DeltaY, -0.02, 1e-7);
    }
}

TEST(Duv, NoCctLeavesDuvAndDifferencesNoValue) {
    ResultPtr p;
    TMeasureResult* r = p.r;
    // a deep red light: no CCT, so no locus point to measure from
    r->Yxy[1] = 0.65f, r->Yxy[2] = 0.33f;
    r->Yuv[1] = 0.4814f, r->Yuv[2] = 0.3667f;
    r->Cct = 0;
    // Stale values are set first, so the test proves that a refusal overwrites every field with
    // kNotAvailable.
    r->Duv = r->DeltaX = r->DeltaY = r->DeltaUp = r->DeltaVp = 0.5f;  // stale values
    EXPECT_EQ(SpcComputeDuv(r, &r->Duv), -1);
    EXPECT_EQ(r->Duv, kNotAvailable);
    EXPECT_EQ(r->DeltaX, kNotAvailable);
    EXPECT_EQ(r->DeltaY, kNotAvailable);
    EXPECT_EQ(r->DeltaUp, kNotAvailable);
    EXPECT_EQ(r->DeltaVp, kNotAvailable);
    r->Cct = 3000;
    // A NaN v is refused even though a valid CCT is present.
    r->Yuv[2] = NAN;
    r->Duv = 0.5f;
    EXPECT_EQ(SpcComputeDuv(r, &r->Duv), -1);
    EXPECT_EQ(r->Duv, kNotAvailable);
}

TEST(Duv, PlanckianSpectraLieOnTheLocus) {
    for (const char* name : {"PLANCK_3000K", "PLANCK_6500K"}) {
        ResultPtr p;
        // Spectra scaled by 0.01. A Planckian light must come out within 3e-4 of the locus.
        loadRecord(p.r, name, 0.01f);
        ASSERT_TRUE(SpcComputeResultXyz(nullptr, p.r, kObserverCie1931));
        EXPECT_EQ(SpcComputeDuv(p.r, &p.r->Duv), 0);
        EXPECT_NEAR(p.r->Duv, 0, 3e-4) << name;
    }
    // a green-tinted light lies above the locus, a magenta one below
    ResultPtr g, m;
    loadRecord(g.r, "PLANCK_3000K", 0.01f);
    loadRecord(m.r, "PLANCK_3000K", 0.01f);
    // A Gaussian at 540 nm with a 20 nm spread raises or lowers the 3000 K spectrum by up to 30%,
    // pushing it above the locus (positive Duv) or below it (negative Duv).
    for (int i = 0; i < 401; ++i) {
        const float nm = 380 + i;
        const float bump = std::exp(-0.5f * ((nm - 540) / 20) * ((nm - 540) / 20));
        g.r->Spectrum->Values[i] *= 1 + 0.3f * bump;
        m.r->Spectrum->Values[i] *= 1 - 0.3f * bump;
    }
    ASSERT_TRUE(SpcComputeResultXyz(nullptr, g.r, kObserverCie1931));
    ASSERT_TRUE(SpcComputeResultXyz(nullptr, m.r, kObserverCie1931));
    SpcComputeDuv(g.r, &g.r->Duv);
    SpcComputeDuv(m.r, &m.r->Duv);
    EXPECT_GT(g.r->Duv, 0.005);
    EXPECT_LT(m.r->Duv, -0.005);
}

TEST(ResultXyz, FillsTheColourBlock) {
    ResultPtr p;
    TMeasureResult* r = p.r;
    loadRecord(r, "CIE_D65", 0.01f);
    ASSERT_TRUE(SpcComputeResultXyz(nullptr, r, kObserverCie1931));
    float xyz[3];
    SpcSpectrumToXyz(xyz, kObserverCie1931, nullptr, kIlluminantNone, 0, r->Spectrum);
    // The record's XYZ equals a direct SpcSpectrumToXyz call exactly, and Yxy[0] holds Y.
    for (int j = 0; j < 3; ++j) EXPECT_EQ(r->Xyz[j], xyz[j]);
    EXPECT_NEAR(r->Yxy[1], 0.312739, 2e-5);
    EXPECT_EQ(r->Yxy[0], r->Xyz[1]);
    EXPECT_NEAR(r->Yupvp[2], 1.5 * r->Yuv[2], 1e-6);
    EXPECT_GE(r->Cct, 6490u);
    EXPECT_LE(r->Cct, 6510u);
    // Without a reference record every reference colour stays 0.
    for (const auto& row : r->RefColour)
        for (float v : row) EXPECT_EQ(v, 0);  // no reference record

    // factors, then the correction matrix
    ResultPtr q;
    loadRecord(q.r, "CIE_D65", 0.01f);
    SpcSetXyzFactors(q.r, 2, 2, 2);
    // Factors 2 are applied first and the matrix row (0.1, 0, 1) afterwards, so Z becomes 2Z +
    // 0.1·2X = 2Z + 0.2X.
    SpcSetCorrectionMatrix(q.r, 1, 0, 0, 0, 1, 0, 0.1, 0, 1);
    ASSERT_TRUE(SpcComputeResultXyz(nullptr, q.r, kObserverCie1931));
    EXPECT_FLOAT_EQ(q.r->Xyz[0], 2 * xyz[0]);
    EXPECT_FLOAT_EQ(q.r->Xyz[1], 2 * xyz[1]);
    EXPECT_FLOAT_EQ(q.r->Xyz[2], 2 * xyz[2] + 0.2f * xyz[0]);

    // against a reference record: the same light is the white itself
    ResultPtr s;
    // Half the reference's factor gives Y/Yn = 0.5 at the same chromaticity: L* = 116·∛0.5 − 16 ≈
    // 76.07, a* = b* = u* = 0, LCh keeps L*, and Hunter L = 100·√0.5 ≈ 70.71.
    loadRecord(s.r, "CIE_D65", 0.005f);
    ASSERT_TRUE(SpcComputeResultXyz(r, s.r, kObserverCie1931));
    EXPECT_NEAR(s.r->RefColour[0][0], 116 * std::cbrt(0.5) - 16, 1e-3);  // half the white's Y
    EXPECT_NEAR(s.r->RefColour[0][1], 0, 1e-3);
    EXPECT_NEAR(s.r->RefColour[0][2], 0, 1e-3);
    EXPECT_NEAR(s.r->RefColour[1][1], 0, 1e-3);                     // u*
    EXPECT_NEAR(s.r->RefColour[2][0], s.r->RefColour[0][0], 1e-6);  // L of LCh
    EXPECT_NEAR(s.r->RefColour[4][0], 100 * std::sqrt(0.5), 1e-3);  // Hunter L
}

TEST(ResultXyz, LabIsClampedAgainstADarkReference) {
    ResultPtr ref, s;
    // The reference is 500 times dimmer than the sample, so L* is clamped at 100 and a*, b* stay
    // within ±128.
    loadRecord(ref.r, "CIE_D65", 0.0001f);
    loadRecord(s.r, "CIE_A", 0.05f);
    ASSERT_TRUE(SpcComputeResultXyz(nullptr, ref.r, kObserverCie1931));
    ASSERT_TRUE(SpcComputeResultXyz(ref.r, s.r, kObserverCie1931));
    EXPECT_EQ(s.r->RefColour[0][0], 100);
    EXPECT_LE(std::fabs(s.r->RefColour[0][1]), 128);
    EXPECT_LE(std::fabs(s.r->RefColour[0][2]), 128);
}

TEST(ResultXyz, BadInputFailsWithoutNaNInTheRecord) {
    // Every failure case checks that the preset 5s in XYZ, all chromaticities and Cct survive.
    auto untouched = [](const TMeasureResult* r) {
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(r->Xyz[j], 5.0f);
            EXPECT_EQ(r->Yxy[j], 5.0f);
            EXPECT_EQ(r->Yuv[j], 5.0f);
            EXPECT_EQ(r->Yupvp[j], 5.0f);
        }
        EXPECT_EQ(r->Cct, 5u);
    };
    auto preset = [](TMeasureResult* r) {
        for (int j = 0; j < 3; ++j) r->Xyz[j] = r->Yxy[j] = r->Yuv[j] = r->Yupvp[j] = 5.0f;
        r->Cct = 5;
    };
    {  // scale 0: empty spectrum
        ResultPtr p;
        loadRecord(p.r, "CIE_A", 1);
        // A scale of 0 makes the spectrum empty, so the call returns false before writing
        // anything.
        p.r->Spectrum->Scale = 0;
        preset(p.r);
        EXPECT_FALSE(SpcComputeResultXyz(nullptr, p.r, kObserverCie1931));
        untouched(p.r);
    }
    {  // NaN in the spectrum and in the matrix
        ResultPtr p;
        loadRecord(p.r, "CIE_A", 1);
        p.r->Spectrum->Values[100] = NAN;
        preset(p.r);
        EXPECT_FALSE(SpcComputeResultXyz(nullptr, p.r, kObserverCie1931));
        untouched(p.r);
        ResultPtr q;
        loadRecord(q.r, "CIE_A", 1);
        q.r->CorrectionMatrix[1][1] = NAN;
        preset(q.r);
        EXPECT_FALSE(SpcComputeResultXyz(nullptr, q.r, kObserverCie1931));
        untouched(q.r);
    }
    {  // unknown observer; degenerate reference white
        ResultPtr p, ref;
        loadRecord(p.r, "CIE_A", 1);
        preset(p.r);
        EXPECT_FALSE(SpcComputeResultXyz(nullptr, p.r, kObserverNone));
        untouched(p.r);
        // A reference white with Y = 0 cannot normalise, so the call is refused.
        ref.r->Xyz[0] = 1, ref.r->Xyz[1] = 0, ref.r->Xyz[2] = 1;
        EXPECT_FALSE(SpcComputeResultXyz(ref.r, p.r, kObserverCie1931));
        untouched(p.r);
    }
    {  // a zero and a negative (dark noise) spectrum: no light, chromaticities untouched
        // A zero or negative spectrum has no light; the call fails and leaves Yxy and Cct at their
        // presets.
        for (float factor : {0.0f, -0.01f}) {
            ResultPtr p;
            loadRecord(p.r, "CIE_A", factor);
            preset(p.r);
            EXPECT_FALSE(SpcComputeResultXyz(nullptr, p.r, kObserverCie1931));
            for (int j = 0; j < 3; ++j) EXPECT_EQ(p.r->Yxy[j], 5.0f);
            EXPECT_EQ(p.r->Cct, 5u);
        }
    }
}

TEST(ResultXyz, DeepRedHasChromaticitiesButNoCct) {
    ResultPtr p;
    TMeasureResult* r = p.r;
    TSpectrum& s = *r->Spectrum;
    s = testspectra::flat(380, 780, 401, 0);
    for (int i = 0; i < 401; ++i)
        s.Values[i] = std::exp(-0.5f * ((380.0f + i - 660) / 10) * ((380.0f + i - 660) / 10));
    r->IlluminantCode = kIlluminantNone;
    r->Cct = 77;
    ASSERT_TRUE(SpcComputeResultXyz(nullptr, r, kObserverCie1931));
    EXPECT_GT(r->Yxy[1], 0.65);
    EXPECT_EQ(r->Cct, 0u);
    EXPECT_EQ(SpcComputeDuv(r, &r->Duv), -1);
    EXPECT_EQ(r->Duv, kNotAvailable);
    EXPECT_EQ(r->DeltaX, kNotAvailable);
}

TEST(ResultXyz, ChromaticitiesFromStoredValues) {
    ResultPtr p;
    TMeasureResult* r = p.r;
    r->Xyz[0] = 95.047f, r->Xyz[1] = 100, r->Xyz[2] = 108.883f;
    r->Cct = 123;
    // Chromaticities are recomputed from the stored XYZ while Cct is kept; a NaN component zeroes
    // all three Yxy values.
    SpcResultChromaticities(r);
    EXPECT_NEAR(r->Yxy[1], 0.31271, 2e-5);
    EXPECT_NEAR(r->Yupvp[1], 0.19783, 2e-5);
    EXPECT_EQ(r->Cct, 123u);
    r->Xyz[2] = NAN;
    SpcResultChromaticities(r);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(r->Yxy[j], 0);
}

TEST(UvPlane, CoefficientsCrossProductAndPolygonArea) {
    float out[3] = {9, 9, 9};
    const float zeroV[3] = {5, 0.2f, 0};
    // With v = 0, c and d are set to 0 and out[0] is left alone. Otherwise out[0] = Y, c = (4 − u
    // − 10v)/v and d = (1.708v + 0.404 − 1.481u)/v.
    SpcUvToCd(out, zeroV);
    EXPECT_EQ(out[0], 9);  // Y untouched
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 0);
    const float yuv[3] = {5, 0.2f, 0.3f};
    SpcUvToCd(out, yuv);
    EXPECT_EQ(out[0], 5);
    EXPECT_NEAR(out[1], (4 - 0.2 - 3) / 0.3, 1e-5);
    EXPECT_NEAR(out[2], (1.708 * 0.3 + 0.404 - 1.481 * 0.2) / 0.3, 1e-5);

    // The 2D cross product a·d − c·b: 2·7 − 5·3 = −1.
    EXPECT_EQ(SpcCross2d(2, 3, 5, 7), 2 * 7 - 5 * 3);

    TUvVertex v[11];
    for (auto& p : v) p = {0, 0};
    v[1] = {2, 0}, v[2] = {2, 1}, v[3] = {0, 1};
    v[4] = {9, 9};  // the closing index overwrites it with vertex 0
    // The area function writes vertex 0 into index n to close the ring, so v[4] becomes (0,0). The
    // 2×1 rectangle has area 2.
    EXPECT_FLOAT_EQ(SpcPolygonArea(v, 4), 2);
    EXPECT_EQ(v[4].X, 0);
    // Counts of 11 and −1 both give 0.
    EXPECT_EQ(SpcPolygonArea(v, 11), 0);
    EXPECT_EQ(SpcPolygonArea(v, -1), 0);
}
