// Photometric, photon-flux and photobiological quantities.
#include "colour/photometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "colour/cct.h"
#include "colour/std_tables.h"
#include "result_fixture.h"

namespace {

using fixture::newResult;
using fixture::ResultPtr;
using fixture::setSpectrum;

// A record holding a shared test spectrum scaled to the given photopic
// illuminance.
ResultPtr fileResultAtLux(const char* name, double lux) {
    ResultPtr r = newResult();
    int start = 0;
    const std::vector<float> v = fixture::fileSpectrum(name, &start);
    EXPECT_FALSE(v.empty()) << name;
    setSpectrum(r->Spectrum, start, v);
    // The first weighting only yields the divisor: a raw 250 lx asked to become 1000 lx has every
    // value multiplied by 4.
    const float raw = SpcLuxWeighted(r.get(), kLuxPhotopic);
    EXPECT_GT(raw, 0.0f) << name;
    setSpectrum(r->Spectrum, start, fixture::scaled(v, lux / raw));
    // Lux is read back from the scaled spectrum rather than set to the requested value, so it
    // carries whatever rounding the weighting gives.
    r->Lux = SpcLuxWeighted(r.get(), kLuxPhotopic);
    return r;
}

TEST(Photometry, ConstantSpectrumIrradianceAndBlueShare) {
    ResultPtr r = newResult();
    setSpectrum(r->Spectrum, 380, fixture::constant(380, 780, 1.0f));
    SpcComputeIrradiance(r.get());
    // 401 unit values 1 nm apart make 400 intervals, so the expected 0.4 is 0.001 per unit
    // interval; the 401..500 band spans 99 intervals and so reads 0.099.
    EXPECT_NEAR(r->Irradiance, 0.4f, 1e-6f);
    EXPECT_NEAR(SpcBandEnergy(r.get(), 401, 500), 0.099f, 1e-7f);
    // The expected share is the band's 99 intervals over the spectrum's 400, that is 0.099 over
    // 0.4.
    EXPECT_NEAR(SpcBluePercent(r.get()), 99.0f / 400.0f, 1e-6f);
    // A band reaching beyond the spectrum takes the spectrum's end values.
    EXPECT_NEAR(SpcBandEnergy(r.get(), 300, 900), 0.4f, 1e-6f);
    // A band wholly past the spectrum's end reads exactly 0, and so does a band given with its
    // start after its end.
    EXPECT_EQ(SpcBandEnergy(r.get(), 800, 900), 0.0f);
    EXPECT_EQ(SpcBandEnergy(r.get(), 500, 401), 0.0f);
    // Blue ratio: 415..455 over 400..500 (41 of 101 values).
    SpcComputeBlueRatio(r.get());
    // Band energy over these edges would give 40 over 100 intervals, so this expectation shows the
    // blue ratio counts the values themselves.
    EXPECT_NEAR(r->BlueRatio, 41.0f / 101.0f, 1e-6f);
}

TEST(Photometry, BlueRatioIsNoValueWithoutBlueLight) {
    ResultPtr r = newResult();
    setSpectrum(r->Spectrum, 380, fixture::generate(380, 780, [](int w) {
                    return (w >= 400 && w <= 500) ? 0.0f : 1.0f;
                }));
    r->BlueRatio = 0.123f;  // an earlier light's: never kept
    SpcComputeBlueRatio(r.get());
    // Nothing in 400..500 leaves a zero denominator, so the ratio becomes kNotAvailable and the
    // 0.123 left from before is overwritten.
    EXPECT_EQ(r->BlueRatio, kNotAvailable);
}

TEST(Photometry, FootCandles) {
    ResultPtr r = newResult();
    r->Lux = 1076.0f;
    SpcComputeFootCandles(r.get());
    // Expecting 100 within 1e-3 fixes the divisor at 1076 / 100 = 10.76 lx per foot-candle; the
    // exact 10.7639 would give about 99.964 and fail.
    EXPECT_NEAR(r->FootCandles, 100.0f, 1e-3f);
}

TEST(Photometry, PhotonFluxBandEdges) {
    ResultPtr r = newResult();
    // Values of w * 0.01 put 4.0 at 400 nm, 4.5 at 450 nm and 7.0 at 700 nm, which the
    // single-point checks below use.
    setSpectrum(r->Spectrum, 400, fixture::generate(400, 700, [](int w) { return w * 0.01f; }));
    SpcComputePfdBands(r.get());
    // Spectrum from 400 nm: the UV band is the single point at 400 nm, the
    // far-red band the single point at 700 nm.
    EXPECT_FLOAT_EQ(r->PfdUv, SpcPhotonFluxAt(4.0f, 400));
    EXPECT_FLOAT_EQ(r->PfdFr, SpcPhotonFluxAt(7.0f, 700));
    // A band of one wavelength gives the flux of that one value, not zero.
    EXPECT_FLOAT_EQ(SpcBandPhotonFlux(r.get(), 450, 450), SpcPhotonFluxAt(4.5f, 450));
    EXPECT_EQ(SpcBandPhotonFlux(r.get(), 800, 900), 0.0f);
    // Bands lying wholly outside 400..700, on either side, read exactly 0.
    EXPECT_EQ(SpcBandPhotonFlux(r.get(), 300, 350), 0.0f);
    // The spectrum covers only 400..700, so the total flux Pfd must match the PAR flux Ppfd, and
    // Ppfd must be the sum of the blue, green and red bands.
    EXPECT_NEAR(r->Pfd, r->Ppfd, 1e-4f);
    EXPECT_NEAR(r->Ppfd, r->PfdB + r->PfdG + r->PfdR, 1e-4f);
    EXPECT_NEAR(r->PfdRfrRatio, r->PfdR / r->PfdFr, 1e-3f);

    // A band given start after end is empty, not a negative flux.
    r->PeakValue = 2.0f;
    SpcComputeCustomPfd(r.get(), 600, 500);
    EXPECT_EQ(r->PfdCustom, 0.0f);
    SpcComputeCustomPfd(r.get(), 500, 600);
    // With PeakValue 2 the result is twice PfdG, so the custom flux is multiplied by PeakValue;
    // 500..600 are the green band's edges.
    EXPECT_FLOAT_EQ(r->PfdCustom, 2.0f * r->PfdG);

    // A spectrum starting after 400 nm has no UV band.
    setSpectrum(r->Spectrum, 420, fixture::constant(420, 780, 1.0f));
    SpcComputePfdBands(r.get());
    EXPECT_EQ(r->PfdUv, 0.0f);
    // Far red still reads positive because 700..780 lies inside the new spectrum.
    EXPECT_GT(r->PfdFr, 0.0f);
}

TEST(Photometry, PhotonFluxAtIsSinglePrecisionProduct) {
    // The expected value follows the single-precision order value times constant, then times
    // wavelength, then times 0.001, so EXPECT_EQ can demand a bit-exact match.
    const float expected = (1.5f * 0.008359347f) * 555.0f * 0.001f;
    EXPECT_EQ(SpcPhotonFluxAt(1.5f, 555), expected);
    // A NaN value gives 0 instead of spreading NaN.
    EXPECT_EQ(SpcPhotonFluxAt(std::numeric_limits<float>::quiet_NaN(), 555), 0.0f);
    ResultPtr r = newResult();
    setSpectrum(r->Spectrum, 380, fixture::constant(380, 780, 1.0f));
    // A selector value of 2 gives 0 even though this spectrum carries light.
    EXPECT_EQ(SpcLuxWeighted(r.get(), 2), 0.0f);
}

TEST(Photometry, PpfdOfStandardIlluminantsAt1000Lux) {
    // The published figures (A 19.98, D65 18.07 umol/(m^2 s) at 1000 lx) sum
    // the 301 values of 400..700 nm; the band flux is the trapezoid rule,
    // half of the two end values less.
    struct Case {
        const char* name;
        float published;
        float trapezoid;
    };
    // Each case holds the published sum and the trapezoid value the code must produce; the loop
    // checks that adding half the two end values turns the second into the first.
    for (const Case& c : {Case{"CIE_A", 19.98f, 19.898f}, Case{"CIE_D65", 18.07f, 18.019f}}) {
        ResultPtr r = fileResultAtLux(c.name, 1000.0);
        SpcComputePfdBands(r.get());
        EXPECT_NEAR(r->Ppfd, c.trapezoid, 0.005f) << c.name;
        // One-wavelength bands at 400 and 700 nm are the flux of the end values alone, and half
        // their sum is exactly what the trapezoid rule leaves out.
        const float ends =
            0.5f * (SpcBandPhotonFlux(r.get(), 400, 400) + SpcBandPhotonFlux(r.get(), 700, 700));
        EXPECT_NEAR(r->Ppfd + ends, c.published, 0.005f) << c.name;
    }
}

TEST(Photometry, ScotopicPhotopicRatioOfStandardIlluminants) {
    // Published S/P ratios: A 1.41, D65 2.47.
    struct Case {
        const char* name;
        float sp;
    };
    for (const Case& c : {Case{"CIE_A", 1.41f}, Case{"CIE_D65", 2.47f}}) {
        ResultPtr r = fileResultAtLux(c.name, 500.0);
        // SpcComputeSpRatio reads these two fields, so both must be filled before it is called.
        r->LuxPhotopic = SpcLuxWeighted(r.get(), kLuxPhotopic);
        r->LuxScotopic = SpcLuxWeighted(r.get(), kLuxScotopic);
        EXPECT_NEAR(SpcComputeSpRatio(r.get()), c.sp, 0.02f) << c.name;
    }
}

TEST(Photometry, MelanopicIrradianceOfD65) {
    // CIE S 026: melanopic efficacy of D65 1.3262 mW/lm, so 1000 lx carry
    // 1326.2 mW/m^2 = 132.62 uW/cm^2; the daylight-equivalent lux is then
    // about 1000.
    ResultPtr r = fileResultAtLux("CIE_D65", 1000.0);
    SpcComputeMelanopic(r.get());
    EXPECT_NEAR(r->MelIrradiance, 132.62f, 0.3f);
    EXPECT_NEAR(r->MelDaylightLux, 1000.0f, 3.0f);
    // The melanopic ratio is checked against r->Lux, which fileResultAtLux filled, so
    // SpcComputeMelanopic needs Lux set beforehand.
    EXPECT_NEAR(r->MelanopicRatio, r->MelanopicLux / r->Lux, 1e-5f);
}

TEST(Photometry, EqualEnergyAlphaOpicLuxEqualsPhotopicLux) {
    ResultPtr r = newResult();
    setSpectrum(r->Spectrum, 380, fixture::constant(380, 780, 1.0f));
    // The flat spectrum is the reference at which each of the five alpha-opic values is expected
    // to equal the photopic lux, within 0.1 %.
    const float lux = SpcLuxWeighted(r.get(), kLuxPhotopic);
    r->Lux = lux;
    SpcComputeMelanopic(r.get());
    const struct {
        const char* name;
        float value;
    } cases[] = {{"melanopic", r->MelanopicLux},
                 {"rhodopic", SpcRhodopicLux(r.get())},
                 {"chloropic", SpcChloropicLux(r.get())},
                 {"erythropic", SpcErythropicLux(r.get())},
                 {"cyanopic", SpcCyanopicLux(r.get())}};
    for (const auto& c : cases) EXPECT_NEAR(c.value / lux, 1.0, 1e-3) << c.name;
}

// The photopic and scotopic lux and the four alpha-opic illuminances taken
// from one reading of the spectrum equal those taken one by one, at 1 nm and
// at 5 nm, for a scaled record too.
TEST(Photometry, ReadingTheSpectrumOnceGivesTheSameLuxAndAlphaOpicValues) {
    for (const char* name : {"CIE_A", "CIE_F11", "CIE_LED-B4"}) {
        for (int step : {1, 5}) {
            ResultPtr r = newResult();
            int start = 0;
            const std::vector<float> v = fixture::fileSpectrum(name, &start);
            ASSERT_FALSE(v.empty()) << name;
            std::vector<float> taken;
            // Keeping every step-th value of the 1 nm table gives a coarser spectrum, for example
            // 81 of 401 values at step 5.
            for (std::size_t i = 0; i < v.size(); i += static_cast<std::size_t>(step))
                taken.push_back(v[i]);
            setSpectrum(r->Spectrum, start, taken);
            // EndNm is set so the range spans step nm per kept value: 81 values from 380 nm at
            // step 5 end at 380 + 5 * 80 = 780 nm.
            r->Spectrum->EndNm =
                static_cast<float>(start + step * (static_cast<int>(taken.size()) - 1));
            // A Scale other than 1 checks that the combined and the single readings apply it
            // alike.
            r->Spectrum->Scale = 0.37f;
            float p, s, a[4];
            SpcLuxWeightedBoth(r.get(), &p, &s);
            // EXPECT_EQ demands bit-identical floats, so the combined reading must sum in the same
            // order as the single one.
            EXPECT_EQ(p, SpcLuxWeighted(r.get(), kLuxPhotopic)) << name << step;
            EXPECT_EQ(s, SpcLuxWeighted(r.get(), kLuxScotopic)) << name << step;
            EXPECT_GT(p, 0.0f);
            SpcAlphaOpicLuxes(r.get(), &a[0], &a[1], &a[2], &a[3]);
            EXPECT_EQ(a[0], SpcRhodopicLux(r.get())) << name << step;
            EXPECT_EQ(a[1], SpcChloropicLux(r.get())) << name << step;
            EXPECT_EQ(a[2], SpcErythropicLux(r.get())) << name << step;
            EXPECT_EQ(a[3], SpcCyanopicLux(r.get())) << name << step;
            EXPECT_GT(a[0], 0.0f);
        }
    }
}

TEST(Photometry, LuxFastAppliesTheScaleOfANormalisedSpectrum) {
    ResultPtr r = fileResultAtLux("CIE_D65", 800.0);
    SpcComputeLuxFast(r.get());
    const float absolute = r->Lux;
    EXPECT_NEAR(absolute, 800.0f, 1.0f);
    SpcNormalizeSpectrum(r->Spectrum);
    // A Scale above 1 shows the peak exceeded 1, so normalising really changed the stored values.
    ASSERT_GT(r->Spectrum->Scale, 1.0f);
    SpcComputeLuxFast(r.get());
    // The lux must stay within 1e-5 of its earlier value, so SpcComputeLuxFast multiplies the
    // normalised values back by Scale.
    EXPECT_NEAR(r->Lux, absolute, absolute * 1e-5f);
}

TEST(Photometry, RatiosWithZeroDenominatorAreNoValue) {
    ResultPtr r = newResult();
    // Blue only: no green, no far red.
    setSpectrum(r->Spectrum, 400, fixture::constant(400, 480, 1.0f));
    SpcComputePfdBands(r.get());
    EXPECT_GT(r->PfdB, 0.0f);
    // Blue ends at 480 nm, so the green and far-red denominators are zero and both ratios are no
    // value.
    EXPECT_EQ(r->PfdBgRatio, kNotAvailable);
    EXPECT_EQ(r->PfdRfrRatio, kNotAvailable);
    // Melanopic light but no illuminance recorded.
    r->Lux = 0.0f;
    SpcComputeMelanopic(r.get());
    EXPECT_GT(r->MelanopicLux, 0.0f);
    EXPECT_EQ(r->MelanopicRatio, kNotAvailable);
    // S/P with an illuminance but no photopic value.
    r->Lux = 5.0f;
    r->LuxScotopic = 3.0f;
    r->LuxPhotopic = 0.0f;
    // A zero photopic lux and, below, a zero Lux each make the S/P ratio no value, so both cases
    // are tried.
    EXPECT_EQ(SpcComputeSpRatio(r.get()), kNotAvailable);
    r->Lux = 0.0f;
    r->LuxPhotopic = 2.0f;
    EXPECT_EQ(SpcComputeSpRatio(r.get()), kNotAvailable);
}

// A ratio over a band holding less than 0.1 % of the spectrum (the tail of
// a line elsewhere) is no value; over a band the spectrum resolves it is the
// quotient.
TEST(Photometry, RatiosOverABandOfNothingAreNoValue) {
    using fixture::ledLine;
    // 400..780 nm: blue 400..499, green 500..600, red 601..699, far red
    // 700..780 (the green and far-red bands hold no red end value).
    const auto bands = [](double b, double g, double r, double fr) {
        return fixture::generate(400, 780, [=](int w) {
            // Steps split 400..780 into four bands of constant value b, g, r and fr at the edges
            // the comment above gives.
            return static_cast<float>(w < 500 ? b : w <= 600 ? g : w < 700 ? r : fr);
        });
    };
    constexpr float kNone = kNotAvailable;
    constexpr float kAny = -1.0f;  // a value, whichever
    const struct {
        const char* name;
        std::vector<float> values;
        float bg, rfr, blue;
    } cases[] = {
        {"grow light 50 % blue",
         fixture::generate(400, 780,
                           [&](int w) { return ledLine(w, 660, 50) + ledLine(w, 450, 50); }),
         kNone, kNone, kAny},
        {"660 nm LED", fixture::generate(400, 780, [&](int w) { return ledLine(w, 660, 100); }),
         kNone, kNone, kNone},
        {"660 + 730 nm",
         fixture::generate(400, 780,
                           [&](int w) { return ledLine(w, 660, 100) + ledLine(w, 730, 30); }),
         kNone, kAny, kNone},
        // Green and far red of about 0.15 % and 0.2 % of the photon flux:
        // resolved; of about 0.04 % and 0.05 %: not.
        {"bands of 0.15 and 0.2 %", bands(1, 0.00288, 1, 0.0036), kAny, kAny, kAny},
        {"bands of 0.04 and 0.05 %", bands(1, 0.00072, 1, 0.0009), kNone, kNone, kAny},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResultPtr r = newResult();
        setSpectrum(r->Spectrum, 400, c.values);
        SpcComputePfdBands(r.get());
        SpcComputeBlueRatio(r.get());
        for (const auto& [value, expected] :
             {std::pair{r->PfdBgRatio, c.bg}, std::pair{r->PfdRfrRatio, c.rfr},
              std::pair{r->BlueRatio, c.blue}}) {
            // A kAny case only has to give a finite positive value; the exact quotient is checked
            // once, after the loop.
            if (expected == kNone)
                EXPECT_EQ(value, kNone);
            else
                EXPECT_TRUE(std::isfinite(value) && value > 0.0f) << value;
        }
    }
    // The quotient where it is given.
    ResultPtr r = newResult();
    // This spectrum is the resolved case from the table, now checked for the quotients themselves.
    setSpectrum(r->Spectrum, 400, bands(1, 0.00288, 1, 0.0036));
    SpcComputePfdBands(r.get());
    EXPECT_FLOAT_EQ(r->PfdBgRatio, static_cast<float>(r->PfdB / r->PfdG));
    EXPECT_FLOAT_EQ(r->PfdRfrRatio, static_cast<float>(r->PfdR / r->PfdFr));
}

TEST(Photometry, DominantWavelengthOfLocusPoints) {
    const TSpectralLocus& locus = SpcSpectralLocus();
    ResultPtr r = newResult();
    for (int nm : {450, 480, 500, 520, 540, 560, 580, 600, 620, 650}) {
        // Locus arrays are read at nm - 380, so index 0 is 380 nm at 1 nm steps.
        r->Yxy[1] = locus.X[nm - 380];
        r->Yxy[2] = locus.Y[nm - 380];
        EXPECT_EQ(SpcDominantWavelength(r.get()), nm);
        // A point on the spectral locus has purity 1.
        EXPECT_NEAR(r->Purity, 1.0f, 1e-5f) << nm;
    }
    // Half way from the white point towards 600 nm.
    r->Yxy[1] = (locus.X[220] + 1.0f / 3.0f) / 2.0f;
    r->Yxy[2] = (locus.Y[220] + 1.0f / 3.0f) / 2.0f;
    EXPECT_EQ(SpcDominantWavelength(r.get()), 600);
    EXPECT_NEAR(r->Purity, 0.5f, 1e-4f);
}

TEST(Photometry, DominantWavelengthOfOneNanometreLines) {
    for (int nm : {400, 450, 490, 505, 530, 555, 575, 600, 640, 680}) {
        ResultPtr r = newResult();
        setSpectrum(r->Spectrum, 380,
                    fixture::generate(380, 780, [nm](int w) { return w == nm ? 5.0f : 0.0f; }));
        r->IlluminantCode = 1;
        // Here SpcComputeResultXyz fills Yxy; a single nonzero value must land on the locus at its
        // own wavelength.
        ASSERT_TRUE(SpcComputeResultXyz(nullptr, r.get(), kObserverCie1931)) << nm;
        EXPECT_EQ(SpcDominantWavelength(r.get()), nm);
        EXPECT_NEAR(r->Purity, 1.0f, 1e-3f) << nm;
    }
}

// Every quantity of the record on spectra that carry no light or no valid
// layout: defined values (0), no crash.
TEST(Photometry, BadSpectraGiveZeroEverywhere) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::function<void(TSpectrum*)> fill;
    };
    const Case cases[] = {
        {"zero", [](TSpectrum* s) { setSpectrum(s, 380, fixture::constant(380, 780, 0.0f)); }},
        {"negative", [](TSpectrum* s) { setSpectrum(s, 380, fixture::constant(380, 780, -1.0f)); }},
        {"NaN", [nan](TSpectrum* s) { setSpectrum(s, 380, fixture::constant(380, 780, nan)); }},
        {"infinite",
         [inf](TSpectrum* s) { setSpectrum(s, 380, fixture::constant(380, 780, inf)); }},
        {"empty", [](TSpectrum* s) { s->Count = 0; }},
        {"count too large",
         [](TSpectrum* s) {
             setSpectrum(s, 380, fixture::constant(380, 780, 0.0f));
             s->Count = 5000;
             // EndNm matches 5000 values at 1 nm from 380, so only the count itself is out of
             // range.
             s->EndNm = 5379;
         }},
        {"negative count", [](TSpectrum* s) { s->Count = -4; }},
        {"NaN range",
         [nan](TSpectrum* s) {
             setSpectrum(s, 380, fixture::constant(380, 780, 1.0f));
             s->StartNm = nan;
         }},
        {"end before start",
         [](TSpectrum* s) {
             setSpectrum(s, 380, fixture::constant(380, 780, 1.0f));
             s->EndNm = 100;
         }},
        {"huge range",
         [](TSpectrum* s) {
             setSpectrum(s, 380, fixture::constant(380, 780, 1.0f));
             // The range is finite but spans 6e9 nm across only 401 values.
             s->StartNm = -3e9f;
             s->EndNm = 3e9f;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResultPtr r = newResult();
        c.fill(r->Spectrum);
        // PeakValue is 1 so that a zero custom flux comes from the spectrum, not from the
        // multiplier.
        r->PeakValue = 1.0f;
        SpcComputeLuxFast(r.get());
        r->LuxPhotopic = SpcLuxWeighted(r.get(), kLuxPhotopic);
        r->LuxScotopic = SpcLuxWeighted(r.get(), kLuxScotopic);
        r->SpRatio = SpcComputeSpRatio(r.get());
        SpcComputePfdBands(r.get());
        SpcComputeCustomPfd(r.get(), 400, 700);
        SpcComputeMelanopic(r.get());
        r->BluePercent = SpcBluePercent(r.get());
        r->RhodopicLux = SpcRhodopicLux(r.get());
        r->ChloropicLux = SpcChloropicLux(r.get());
        r->ErythropicLux = SpcErythropicLux(r.get());
        r->CyanopicLux = SpcCyanopicLux(r.get());
        SpcComputeIrradiance(r.get());
        SpcComputeFootCandles(r.get());
        SpcComputeBlueRatio(r.get());
        r->DominantWl = static_cast<float>(SpcDominantWavelength(r.get()));
        // Amounts read 0; ratios over 0 and the dominant wavelength and
        // purity of no light are no value.
        const struct {
            const char* field;
            float value;
        } fields[] = {
            {"Lux", r->Lux},
            {"LuxPhotopic", r->LuxPhotopic},
            {"LuxScotopic", r->LuxScotopic},
            {"SpRatio", r->SpRatio},
            {"Pfd", r->Pfd},
            {"Ppfd", r->Ppfd},
            {"PfdUv", r->PfdUv},
            {"PfdB", r->PfdB},
            {"PfdG", r->PfdG},
            {"PfdR", r->PfdR},
            {"PfdFr", r->PfdFr},
            {"PfdBgRatio", r->PfdBgRatio},
            {"PfdRfrRatio", r->PfdRfrRatio},
            {"PfdCustom", r->PfdCustom},
            {"MelanopicLux", r->MelanopicLux},
            {"MelanopicRatio", r->MelanopicRatio},
            {"MelDaylightLux", r->MelDaylightLux},
            {"MelIrradiance", r->MelIrradiance},
            {"BluePercent", r->BluePercent},
            {"RhodopicLux", r->RhodopicLux},
            {"ChloropicLux", r->ChloropicLux},
            {"ErythropicLux", r->ErythropicLux},
            {"CyanopicLux", r->CyanopicLux},
            {"Irradiance", r->Irradiance},
            {"FootCandles", r->FootCandles},
            {"BlueRatio", r->BlueRatio},
            {"DominantWl", r->DominantWl},
            {"Purity", r->Purity},
            {"BandEnergy", SpcBandEnergy(r.get(), 400, 700)},
            {"BandPhotonFlux", SpcBandPhotonFlux(r.get(), 400, 700)},
            {"SinglePhotonFlux", SpcBandPhotonFlux(r.get(), 500, 500)},
        };
        for (const auto& f : fields) {
            const std::string name = f.field;
            // Fields whose names contain "Ratio", together with BluePercent, DominantWl and
            // Purity, must read kNotAvailable; every other field must read exactly 0.
            const bool noValue = name.find("Ratio") != std::string::npos || name == "BluePercent" ||
                                 name == "DominantWl" || name == "Purity";
            EXPECT_EQ(f.value, noValue ? kNotAvailable : 0.0f) << f.field;
        }
    }
}

TEST(Photometry, OneNaNValueSpoilsOnlyTheBandsHoldingIt) {
    ResultPtr r = newResult();
    setSpectrum(r->Spectrum, 380, fixture::constant(380, 780, 1.0f));
    r->Spectrum->Values[100] = std::numeric_limits<float>::quiet_NaN();  // 480 nm
    SpcComputePfdBands(r.get());
    SpcComputeIrradiance(r.get());
    SpcComputeMelanopic(r.get());
    // The NaN at 480 nm lies in the total, the PAR and the blue bands, so each of them reads 0.
    EXPECT_EQ(r->Pfd, 0.0f);
    EXPECT_EQ(r->Ppfd, 0.0f);
    EXPECT_EQ(r->PfdB, 0.0f);
    EXPECT_EQ(r->PfdBgRatio, 0.0f);  // 0 over the green that holds no NaN
    EXPECT_EQ(r->Irradiance, 0.0f);
    EXPECT_EQ(r->MelanopicLux, 0.0f);
    // Photopic and cyanopic weighting both cover 480 nm and so also read 0.
    EXPECT_EQ(SpcLuxWeighted(r.get(), kLuxPhotopic), 0.0f);
    EXPECT_EQ(SpcCyanopicLux(r.get()), 0.0f);
    EXPECT_GT(r->PfdG, 0.0f);  // 500..600 nm does not hold it
}

TEST(Photometry, NullRecordsAreIgnored) {
    SpcComputeFootCandles(nullptr);
    SpcComputeIrradiance(nullptr);
    SpcComputeLuxFast(nullptr);
    SpcComputeMelanopic(nullptr);
    SpcComputeBlueRatio(nullptr);
    SpcComputePfdBands(nullptr);
    SpcComputeCustomPfd(nullptr, 400, 700);
    EXPECT_EQ(SpcLuxWeighted(nullptr, 0), 0.0f);
    // Of the calls here, only SpcBluePercent answers a null record with kNotAvailable; the others
    // that return a value give 0, and the void ones just return.
    EXPECT_EQ(SpcComputeSpRatio(nullptr), 0.0f);
    EXPECT_EQ(SpcDominantWavelength(nullptr), 0);
    EXPECT_EQ(SpcRhodopicLux(nullptr), 0.0f);
    EXPECT_EQ(SpcBandEnergy(nullptr, 400, 700), 0.0f);
    EXPECT_EQ(SpcBandPhotonFlux(nullptr, 400, 700), 0.0f);
    EXPECT_EQ(SpcBluePercent(nullptr), kNotAvailable);
}

}  // namespace
