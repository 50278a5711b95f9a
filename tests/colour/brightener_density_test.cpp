/*
 * Tests TSpectralConverter's brightener compensation and correction spectrum, together with the
 * free functions SpcSetUvLevel, SpcStatusDensity, SpcRgbToDensity, SpcXyzToDensity and
 * SpcXyzToSrgb. Each converter comes from SpcNewConverter and is released through its own Delete
 * entry, which ConverterPtr calls. Every converter method takes the object as its first argument
 * and, in these tests, returns 0 on success and 1 on refusal. Compensation must be set up with an
 * instrument illuminant and a white before conversions or the content query reflect it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "colour/converter.h"
#include "test_spectra.h"

namespace {

// The converter is released by calling its own Delete member with itself, not by delete; the null
// check lets an empty ConverterPtr be destroyed.
struct ConverterDeleter {
    void operator()(TSpectralConverter* c) const {
        if (c) c->Delete(c);
    }
};
using ConverterPtr = std::unique_ptr<TSpectralConverter, ConverterDeleter>;

// A paper white with a brightener: flat 0.85 with an emission bump at 440 nm
// that ends in a dip near 480 nm.
TSpectrum brightenedWhite(float bump) {
    // 401 samples from 380 to 780 nm, one per nanometre, so index i is 380 + i nm.
    TSpectrum w = testspectra::flat(380, 780, 401, 0.85f);
    for (int i = 0; i < 401; ++i) {
        const float nm = 380.0f + i;
        // A Gaussian of height bump with a 15 nm spread, centred at 440 nm (index 60).
        w.Values[i] += bump * std::exp(-0.5f * ((nm - 440) / 15) * ((nm - 440) / 15));
        // A linear drop of 0.002 per nanometre below 470 nm: 0.18 at 380 nm, 0 from 470 nm.
        if (nm < 470) w.Values[i] -= 0.002f * (470 - nm);
    }
    return w;
}

}  // namespace

TEST(Brightener, CompensationFollowsTheUltravioletOfTheViewingIlluminant) {
    const TSpectrum* d65 = SpcIlluminantTable(kIlluminantD65);
    const TSpectrum* a = SpcIlluminantTable(kIlluminantA);
    const TSpectrum white = brightenedWhite(0.2f);
    float plain[3], same[3], underA[3], content = -1;

    // instrument and viewing illuminant alike: nothing changes
    ConverterPtr c(SpcNewConverter(kIlluminantD65, nullptr, kObserverCie1931, nullptr, ModeXyz));
    c->Convert(c.get(), plain, &white);
    // Before SetBrightenerCompensation the query returns 1 and writes 0 into content.
    EXPECT_EQ(c->GetBrightenerContent(c.get(), &content), 1);  // nothing prepared yet
    EXPECT_EQ(content, 0);
    // With D65 both as the instrument illuminant and the viewing illuminant, the compensated
    // result matches the plain one within 1e-4, yet the white's brightener content is still
    // measured (above 0.02 for a bump of 0.2).
    ASSERT_EQ(c->SetBrightenerCompensation(c.get(), d65, &white), 0);
    ASSERT_EQ(c->Convert(c.get(), same, &white), 0);
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(same[j], plain[j], 1e-4);
    ASSERT_EQ(c->GetBrightenerContent(c.get(), &content), 0);
    EXPECT_GT(content, 0.02);

    // viewed under A (little ultraviolet) the white loses blue: Z drops
    // against the plain conversion under A
    ConverterPtr ca(SpcNewConverter(kIlluminantA, nullptr, kObserverCie1931, nullptr, ModeXyz));
    float plainA[3];
    ca->Convert(ca.get(), plainA, &white);
    ASSERT_EQ(ca->SetBrightenerCompensation(ca.get(), d65, &white), 0);
    ASSERT_EQ(ca->Convert(ca.get(), underA, &white), 0);
    // Z must fall at least 2% below the uncompensated conversion under A.
    EXPECT_LT(underA[2], plainA[2] * 0.98f);
    // back to D65 as the viewing illuminant
    ASSERT_EQ(ca->UpdateViewingIlluminant(ca.get(), d65), 0);
    ca->Convert(ca.get(), underA, &white);
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(underA[j], plain[j], 1e-4);
    EXPECT_EQ(ca->UpdateViewingIlluminant(ca.get(), nullptr), 1);

    // a white without brightener has (nearly) no content
    ConverterPtr cf(SpcNewConverter(kIlluminantD65, nullptr, kObserverCie1931, nullptr, ModeXyz));
    const TSpectrum flatWhite = testspectra::flat(380, 780, 401, 0.9f);
    // The flat white is measured under A here; it has no emission bump, so its content stays below
    // 1e-3.
    ASSERT_EQ(cf->SetBrightenerCompensation(cf.get(), a, &flatWhite), 0);
    cf->GetBrightenerContent(cf.get(), &content);
    EXPECT_LT(content, 1e-3);
    // a white that does not cover the band is refused
    const TSpectrum narrow = testspectra::flat(500, 700, 201, 0.9f);
    // A white from 500 to 700 nm does not span the band the compensation needs, so it is refused.
    EXPECT_EQ(cf->SetBrightenerCompensation(cf.get(), a, &narrow), 1);
}

TEST(Brightener, CorrectionSpectrumDivideAndMultiply) {
    ConverterPtr c(SpcNewConverter(kIlluminantD65, nullptr, kObserverCie1931, nullptr, ModeXyz));
    TSpectrum in = testspectra::flat(380, 780, 401, 0.5f), out;
    // Without a stored correction spectrum, division is refused with 1.
    EXPECT_EQ(c->DivideByCorrection(c.get(), &out, &in), 1);  // nothing stored
    TSpectrum k = testspectra::flat(380, 780, 401, 0.25f);
    // 0.001 lies below the floor and is used as 0.01, so 0.5 / 0.01 gives 50 and, below, 0.5 ·
    // 0.01 gives 0.005.
    k.Values[0] = 0.001f;  // counts as 0.01
    k.Scale = 2;
    ASSERT_EQ(c->SetCorrectionSpectrum(c.get(), &k), 0);
    ASSERT_EQ(c->DivideByCorrection(c.get(), &out, &in), 0);
    // 0.5 / 0.25 = 2. The expected output scales, 0.5 here and 2 after multiplying, follow from
    // k's Scale of 2.
    EXPECT_FLOAT_EQ(out.Values[1], 2);
    EXPECT_FLOAT_EQ(out.Values[0], 50);
    EXPECT_FLOAT_EQ(out.Scale, 0.5f);
    ASSERT_EQ(c->MultiplyByCorrection(c.get(), &out, &in), 0);
    EXPECT_FLOAT_EQ(out.Values[1], 0.125f);
    EXPECT_FLOAT_EQ(out.Values[0], 0.005f);
    EXPECT_FLOAT_EQ(out.Scale, 2);
    const TSpectrum other = testspectra::flat(380, 730, 351, 0.5f);
    // A spectrum on another grid (380–730 nm, 351 samples) is refused with 1.
    EXPECT_EQ(c->DivideByCorrection(c.get(), &out, &other), 1);
}

TEST(Brightener, UvLevelExtendsIntoTheUltraviolet) {
    const TSpectrum in = testspectra::flat(380, 780, 401, 2.0f);
    TSpectrum out;
    // A level of 1 extends the grid down to 300 nm: 481 samples from 300 to 780 nm, so index i is
    // 300 + i nm.
    ASSERT_EQ(SpcSetUvLevel(&out, &in, 1.0f), 0);
    EXPECT_EQ(out.StartNm, 300);
    EXPECT_EQ(out.Count, 481);
    EXPECT_EQ(out.EndNm, 780);
    EXPECT_FLOAT_EQ(out.Values[480], 2);           // 780 nm: the input
    EXPECT_FLOAT_EQ(out.Values[200], 2);           // 500 nm
    EXPECT_EQ(out.Values[0], 0);                   // 300 nm: stimulation 0, no input
    // At 368 nm the output is the input of 2 times the stimulation peak of about 0.551.
    EXPECT_NEAR(out.Values[68], 2 * 0.551, 0.02);  // 368 nm: the stimulation peak
    for (int i = 0; i < out.Count; ++i) EXPECT_GE(out.Values[i], 0);
    TSpectrum neg;
    // A negative level must still produce no negative samples.
    ASSERT_EQ(SpcSetUvLevel(&neg, &in, -1.0f), 0);
    for (int i = 0; i < neg.Count; ++i) EXPECT_GE(neg.Values[i], 0);
    EXPECT_EQ(SpcSetUvLevel(&out, nullptr, 1), 1);
}

TEST(Densities, NeutralsAndDisplayColour) {
    float d[4];
    const TSpectrum grey = testspectra::flat(340, 780, 441, 0.1f);
    // Density is -log10 of reflectance: a flat 0.1 gives 1 in all four channels.
    ASSERT_EQ(SpcStatusDensity(d, &grey), 0);
    for (float v : d) EXPECT_NEAR(v, 1, 1e-4);
    const TSpectrum black = testspectra::flat(340, 780, 441, 0.0f);
    SpcStatusDensity(d, &black);
    // A reflectance of 0 is clamped to 0.00001, giving -log10(1e-5) = 5.
    for (float v : d) EXPECT_NEAR(v, 5, 1e-4);  // clamped at 0.00001
    const TSpectrum whiteR = testspectra::flat(340, 780, 441, 1.5f);
    SpcStatusDensity(d, &whiteR);
    // A reflectance above 1 is clamped to 1, giving density 0.
    for (float v : d) EXPECT_NEAR(v, 0, 1e-6);  // clamped at 1
    TSpectrum redOnly = testspectra::flat(340, 780, 441, 0.01f);
    // The grid starts at 340 nm, so index 240 is 580 nm.
    for (int i = 240; i < 441; ++i) redOnly.Values[i] = 0.9f;  // from 580 nm
    SpcStatusDensity(d, &redOnly);
    EXPECT_LT(d[0], 0.1);  // red channel sees the red
    EXPECT_GT(d[2], 1.9);  // blue channel does not
    EXPECT_EQ(SpcStatusDensity(d, nullptr), 1);

    const float rgb[3] = {0.1f, 1, 0};
    float d3[3];
    // Per channel, -log10: 0.1 gives 1, 1 gives 0, and 0 is clamped to give 5.
    SpcRgbToDensity(d3, rgb);
    EXPECT_NEAR(d3[0], 1, 1e-6);
    EXPECT_NEAR(d3[1], 0, 1e-6);
    EXPECT_NEAR(d3[2], 5, 1e-6);
    const float xyz[3] = {0.5f, 0.5f, 0.5f};
    SpcXyzToDensity(d, xyz);
    EXPECT_NEAR(d[0], -std::log10(0.83 * 0.5 * (1.750557 - 0.361811 - 0.265150)), 1e-5);

    const float d65[3] = {0.950543f, 1, 1.089303f};
    float srgb[3];
    // With no source white, D65's XYZ maps to sRGB 1,1,1.
    SpcXyzToSrgb(srgb, d65, nullptr);
    for (float v : srgb) EXPECT_NEAR(v, 1, 2e-3);
    const float dark[3] = {0.000950543f, 0.001f, 0.001089303f};  // D65 grey, linear 0.001
    const float whiteA[3] = {1.09847f, 1, 0.355823f};
    const float aWhite[3] = {1.09847f, 1, 0.355823f};
    // With A's white as the source, A's XYZ is adapted to D65 and comes out white.
    SpcXyzToSrgb(srgb, aWhite, whiteA);  // adapted to D65: the white stays white
    for (float v : srgb) EXPECT_NEAR(v, 1, 2e-3);
    SpcXyzToSrgb(srgb, dark, nullptr);
    // A linear value of 0.001 falls in the linear part of the sRGB curve, so it encodes as 12.92 ·
    // 0.001 ≈ 0.0129.
    for (float v : srgb) EXPECT_NEAR(v, 12.92 * 0.001, 2e-4);
    const float nan[3] = {NAN, 5, -3};
    SpcXyzToSrgb(srgb, nan, nullptr);
    // NaN, over-range and negative inputs all come out within 0..1.
    for (float v : srgb) EXPECT_TRUE(v >= 0 && v <= 1);
}
