// Compute-all on the narrow-band, mixed and unusual lights users measure,
// against references computed independently in double precision from the
// published tables (CIE 1931 2-degree 1-nm observer, CIE S 026 1-nm
// melanopic function with melanopic EDI = E_mel / 1.3262 mW/lm, photon flux
// by the trapezoid rule, CCT and Duv by a fine search along the Planckian
// locus). Where the reference has no value the engine must give none: a CCT
// beyond |Duv| 0.05 or below the isotemperature table, the indices that need
// it, a ratio over 0 or beyond a float.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "colour/compute_all.h"
#include "result_fixture.h"

namespace {

using fixture::newResult;
using fixture::ResultPtr;

double gauss(int w, double centre, double peak) {
    const double sigma = 20.0 / 2.354820045;  // 20 nm full width at half maximum
    return peak * std::exp(-0.5 * ((w - centre) / sigma) * ((w - centre) / sigma));
}

double planck(int w, double kelvin) {
    const double m = w * 1e-9;
    return 1.0 / (m * m * m * m * m * (std::exp(1.4388e-2 / (m * kelvin)) - 1.0));
}

// 380..780 nm; scaled to a peak of 100 mW/(m^2 nm) unless absolute.
std::vector<float> light(const std::function<double(int)>& f, bool absolute = false) {
    double peak = 0;
    for (int w = 380; w <= 780; ++w) peak = std::max(peak, f(w));
    return fixture::generate(
        380, 780, [&](int w) { return static_cast<float>(absolute ? f(w) : 100.0 * f(w) / peak); });
}

constexpr double kUnchecked = -1e30;
constexpr float kNone = kNotAvailable;

struct LightCase {
    const char* name;
    std::vector<float> values;
    int dominantNm;  // 0: not checked
    double purity;
    double ppfd;
    double melDaylightLux;
    float bgRatio;          // kNone: no value; NaN: not checked
    float rfrRatio;         // likewise
    bool cct;               // the reference has a CCT the engine's table reaches
    bool noColour = false;  // X + Y + Z at or below 0: no colour step
};

TEST(NarrowBandLights, QuantitiesAgainstReferenceOrNoValue) {
    const float nan = std::nanf("");
    const LightCase cases[] = {
        // B:G and R:FR over a band of about 1e-40 umol: beyond a float.
        {"LED 385 nm", light([](int w) { return gauss(w, 385, 1); }), 395, 1.00004, 0.278959,
         4.66482, kNone, kNone, false},
        {"LED 585 nm", light([](int w) { return gauss(w, 585, 1); }), 585, 0.99999, 10.411, 35.8533,
         6.965e-24f, kNone, true},
        // Duv -0.21: no CCT, no index; the complementary wavelength. Its
        // green and far red hold only the tails of the lines (a few 1e-9 of
        // the whole): no B:G, no R:FR.
        {"grow light 3:1 660 + 450 nm",
         light([](int w) { return gauss(w, 660, 3) + gauss(w, 450, 1); }), -559, 0.92214, 14.4151,
         296.117, kNone, kNone, false},
        // Below the isotemperature table (reference 1500 K, Ra about 100).
        {"blackbody 1500 K", light([](int w) { return planck(w, 1500); }), 595, 0.93813, 14.5654,
         67.3585, 0.0604f, 0.3695f, false},
        // X + Y + Z below 0; the photons are there all the same.
        {"660 nm after a dark subtraction, -2 % floor",
         light([](int w) { return gauss(w, 660, 1) - 0.02; }, true), 0, 0, 0.0898709, kUnchecked,
         nan, nan, false, true},
        {"400 nm line", light([](int w) { return w == 400 ? 1.0 : 0.0; }), 400, 1.0, 0.167187,
         0.86171, kNone, kNone, false},
        {"699 nm line", light([](int w) { return w == 699 ? 1.0 : 0.0; }), 699, 1.0, 0.584318,
         kUnchecked, nan, kNone, false},
        {"730 nm LED", light([](int w) { return gauss(w, 730, 1); }), 699, 1.0, kUnchecked,
         kUnchecked, nan, nan, false},
        // One value of -1e-6 of the peak puts it a hair either side of the
        // 780 nm boundary line: the same end of the locus.
        {"730 nm LED, -1e-6 at 560 nm",
         light([](int w) { return w == 560 ? -1e-6 : gauss(w, 730, 1); }), 699, 1.00003, kUnchecked,
         kUnchecked, nan, nan, false},
        {"730 nm LED, -1e-6 at 450 nm",
         light([](int w) { return w == 450 ? -1e-6 : gauss(w, 730, 1); }), 699, 1.00006, kUnchecked,
         kUnchecked, nan, nan, false},
        {"660 + 450 nm, 2 % blue",
         light([](int w) { return gauss(w, 660, 0.98) + gauss(w, 450, 0.02); }), -496, 0.95302,
         kUnchecked, kUnchecked, nan, nan, false},
        {"660 + 450 nm, 20 % blue",
         light([](int w) { return gauss(w, 660, 0.8) + gauss(w, 450, 0.2); }), -553, 0.92525,
         kUnchecked, kUnchecked, nan, nan, false},
        {"660 + 450 nm, 50 % blue",
         light([](int w) { return gauss(w, 660, 0.5) + gauss(w, 450, 0.5); }), -568, 0.91396,
         kUnchecked, kUnchecked, nan, nan, false},
        {"660 nm LED with 2 % noise",
         light([](int w) { return gauss(w, 660, 1) + 0.02 * std::sin(w * 1.7); }, true), 654, 1.0,
         0.117502, kUnchecked, nan, nan, false},
    };
    for (const LightCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResultPtr r = newResult();
        fixture::setSpectrum(r->Spectrum, 380, c.values);
        r->XyzFactors[0] = r->XyzFactors[1] = r->XyzFactors[2] = 1.0f;
        r->SpectrumFactor = 1.0f;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) r->CorrectionMatrix[i][j] = i == j ? 1.0 : 0.0;
        SpcComputeAll(r.get());
        if (c.dominantNm != 0) {
            EXPECT_EQ(r->DominantWl, static_cast<float>(c.dominantNm));
            EXPECT_NEAR(r->Purity, c.purity, 2e-4);
        }
        if (c.ppfd != kUnchecked) {
            EXPECT_NEAR(r->Ppfd, c.ppfd, c.ppfd * 1e-4);
        }
        if (c.melDaylightLux != kUnchecked) {
            EXPECT_NEAR(r->MelDaylightLux, c.melDaylightLux, c.melDaylightLux * 5e-4);
        }
        for (auto [value, expected] :
             {std::pair{r->PfdBgRatio, c.bgRatio}, std::pair{r->PfdRfrRatio, c.rfrRatio}}) {
            EXPECT_TRUE(std::isfinite(value)) << value;
            if (expected == kNone) {
                EXPECT_EQ(value, kNone);
            } else if (!std::isnan(expected)) {
                EXPECT_NEAR(value, expected, std::fabs(expected) * 1e-3);
            }
        }
        if (c.noColour) {
            // What needs the colour step is no value, never 0.
            for (float v : {r->Yxy[1], r->Yxy[2], r->Yupvp[1], r->Lux, r->Duv, r->DominantWl,
                            r->Purity, r->CriRa, r->CqsQa, r->Rf, r->Tlci, r->MelanopicRatio})
                EXPECT_EQ(v, kNone);
            // The TM-30 values as the method's own refusal leaves them.
            for (float v : {r->Rg, r->RfHue[0], r->ChromaShift[15], r->HueShift[7]})
                EXPECT_EQ(v, kNone);
            EXPECT_EQ(r->Cct, 0u);
            EXPECT_NEAR(r->Irradiance, 0.0132893, 0.0132893 * 1e-4);
        }
        if (c.cct) {
            EXPECT_GT(r->Cct, 0u);
            EXPECT_NE(r->CriRa, kNone);
        } else if (c.dominantNm != 0) {
            // No CCT: no Duv and no index that needs one, never 0.
            EXPECT_EQ(r->Cct, 0u);
            EXPECT_EQ(r->Duv, kNone);
            for (float v : {r->CriRa, r->CriR[8], r->CqsQa, r->Rf, r->Rg, r->Tlci, r->Gai})
                EXPECT_EQ(v, kNone);
        }
    }
}

}  // namespace
