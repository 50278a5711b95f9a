// Compute-all, the colour steps, the quantity lookup, the start-up self-test
// and compute-all on many threads.
#include "colour/compute_all.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "colour/illuminants.h"
#include "colour/interpolation.h"
#include "colour/result_ops.h"
#include "colour/self_test.h"
#include "metric_spectra.h"
#include "result_fields.h"
#include "result_fixture.h"

namespace {

using metric::loadSpectrum;
using metric::newResult;
using metric::ResultPtr;

// Loads the named spectrum into a fresh record, applies the factor, and computes everything. A
// failed load is reported, but the record is still computed and returned.
ResultPtr computed(const char* file, float factor = 1.0f) {
    auto r = newResult();
    EXPECT_TRUE(loadSpectrum(r->Spectrum, file)) << file;
    SpcSetSpectrumFactor(r.get(), factor);
    SpcComputeAll(r.get());
    return r;
}

TEST(ComputeAll, PublishedColourValuesOfCieIlluminants) {
    auto a = computed("CIE_A");
    // Yxy holds Y at index 0, then the chromaticity x, y.
    EXPECT_NEAR(a->Yxy[1], 0.44757f, 2e-4);
    EXPECT_NEAR(a->Yxy[2], 0.40745f, 2e-4);
    // Illuminant A serves as its own reference for these indices, so all three come out near 100.
    EXPECT_NEAR(a->CriRa, 100.0f, 0.1f);
    EXPECT_NEAR(a->Rf, 100.0f, 0.1f);
    EXPECT_NEAR(a->Tlci, 100.0f, 0.1f);
    auto f2 = computed("CIE_F2");
    EXPECT_NEAR(f2->CriRa, 64.1f, 0.2f);
    EXPECT_NEAR(f2->Rf, 70.1f, 0.5f);
    EXPECT_NEAR(f2->Rg, 86.0f, 0.5f);
    // Cct is an integer field, so it is cast to float for the tolerance check.
    EXPECT_NEAR(static_cast<float>(f2->Cct), 4224.0f, 3.0f);
    // The spectrum is left normalised to its peak.
    EXPECT_FLOAT_EQ(f2->PeakValue, f2->Spectrum->Scale);
    float peak = 0;
    for (int i = 0; i < f2->Spectrum->Count; ++i) peak = std::fmax(peak, f2->Spectrum->Values[i]);
    EXPECT_FLOAT_EQ(peak, 1.0f);
}

TEST(ComputeAll, SpectrumFactorScalesAmountsOnly) {
    for (const char* file : {"CIE_F11", "CIE_LED-B4"}) {
        auto one = computed(file);
        auto two = computed(file, 2.0f);
        // These amounts grow linearly with the light's power, so doubling the factor must double
        // each of them within a relative 1e-4.
        for (float TMeasureResult::*f :
             {&TMeasureResult::Lux, &TMeasureResult::Pfd, &TMeasureResult::Ppfd,
              &TMeasureResult::Irradiance, &TMeasureResult::LuxScotopic,
              &TMeasureResult::MelanopicLux, &TMeasureResult::FootCandles}) {
            EXPECT_GT((*one).*f, 0.0f);
            EXPECT_NEAR((*two).*f, 2.0f * ((*one).*f), 1e-4f * ((*one).*f)) << file;
        }
        // CCT depends only on chromaticity, so the integer is identical.
        EXPECT_EQ(two->Cct, one->Cct);
        // Indices and ratios do not depend on the level. The 1e-3 tolerance leaves room for
        // rounding.
        for (float TMeasureResult::*f :
             {&TMeasureResult::CriRa, &TMeasureResult::CqsQa, &TMeasureResult::Tlci,
              &TMeasureResult::Rf, &TMeasureResult::Rg, &TMeasureResult::Gai, &TMeasureResult::Duv,
              &TMeasureResult::SpRatio})
            EXPECT_NEAR((*two).*f, (*one).*f, 1e-3f) << file;
        // Starting at 1 skips Y, which scales with the factor. x, y, u' and v' must not change.
        for (int j = 1; j < 3; ++j) {
            EXPECT_NEAR(two->Yxy[j], one->Yxy[j], 1e-6f);
            EXPECT_NEAR(two->Yupvp10[j], one->Yupvp10[j], 1e-6f);
        }
    }
}

TEST(ComputeAll, ZeroSpectrumReadsNoLightAndSetsPeakValue1) {
    auto r = newResult();
    TSpectrum* s = r->Spectrum;
    // 401 samples at 1 nm, from 380 to 780 nm.
    s->Count = 401;
    s->StartNm = 380;
    s->EndNm = 780;
    s->Scale = 1;
    for (float& v : s->Values) v = 0;
    SpcComputeAll(r.get());
    // With no peak to divide by, PeakValue is set to 1 and every value stays 0 rather than
    // becoming NaN.
    EXPECT_EQ(r->PeakValue, 1.0f);
    // No colour step: no value; the amounts of the spectrum read 0.
    EXPECT_EQ(r->Lux, kNotAvailable);
    // A spectrum with no light has no colour, so Cct reads 0 and the colour quantities read
    // kNotAvailable.
    EXPECT_EQ(r->Cct, 0u);
    EXPECT_EQ(r->CriRa, kNotAvailable);
    EXPECT_EQ(r->Rf, kNotAvailable);
    EXPECT_EQ(r->Tlci, kNotAvailable);
    // Sums over the spectrum are still computed and read 0.
    EXPECT_EQ(r->Pfd, 0.0f);
    EXPECT_EQ(r->Irradiance, 0.0f);
    for (int i = 0; i < 401; ++i) ASSERT_EQ(s->Values[i], 0.0f);
}

// A light computed into a record that held another light gives the record a
// new record gives it, field for field (an instrument's record is used again
// for every capture).
struct LaterLight {
    const char* name;
    std::vector<float> values;  // 380..780 nm
};

// Builds 401 samples from 380 to 780 nm holding one line of the given centre and height.
std::vector<float> gaussianLed(double centreNm, double peak) {
    return fixture::generate(380, 780, [=](int w) { return fixture::ledLine(w, centreNm, peak); });
}

void setLight(TMeasureResult* r, const std::vector<float>& values) {
    // Stores the samples starting at 380 nm, then copies them to the raw table.
    fixture::setSpectrum(r->Spectrum, 380, values);
    SpcStoreSpectrumAsRaw(r);  // the dual-matrix step's narrow-band test reads it
}

// The names of the fields (and of the other words of the record, and of the
// spectra) in which a and b differ.
std::vector<std::string> differingFields(const TMeasureResult& a, const TMeasureResult& b) {
    std::vector<std::string> out;
    // The comparison works on copies, so the pointer members can be cleared without touching the
    // records.
    TMeasureResult x, y;
    std::memcpy(static_cast<void*>(&x), &a, sizeof x);
    std::memcpy(static_cast<void*>(&y), &b, sizeof y);
    const struct {
        const char* name;
        TSpectrum* TMeasureResult::*member;
    } spectra[] = {{"Spectrum", &TMeasureResult::Spectrum},
                   {"SpectrumCri", &TMeasureResult::SpectrumCri},
                   {"SpectrumCqs", &TMeasureResult::SpectrumCqs},
                   {"SpectrumTlci", &TMeasureResult::SpectrumTlci},
                   {"Tm30Reference", &TMeasureResult::Tm30Reference},
                   {"Tm30Test", &TMeasureResult::Tm30Test}};
    for (const auto& spectrum : spectra) {
        const auto s = spectrum.member;
        const TSpectrum* sa = a.*s;
        const TSpectrum* sb = b.*s;
        // A spectrum matches when the header bytes before Values, Span, Step and only the first
        // SpcValidCount values agree. Entries past the valid count are ignored.
        const bool same =
            std::memcmp(sa, sb, offsetof(TSpectrum, Values)) == 0 && sa->Span == sb->Span &&
            sa->Step == sb->Step &&
            std::memcmp(sa->Values, sb->Values, sizeof(float) * SpcValidCount(sa)) == 0;
        if (!same) out.push_back(spectrum.name);
        // After comparison, each spectrum pointer is nulled in both copies. Otherwise records
        // owning different buffers would differ in the word scan below.
        x.*s = y.*s = nullptr;
    }
    // The raw, count-point and net-point tables and RawPixels are cleared the same way, so only
    // the record's own words are compared.
    for (float* TMeasureResult::*t :
         {&TMeasureResult::RawWavelength, &TMeasureResult::RawValue,
          &TMeasureResult::CountPointWavelength, &TMeasureResult::CountPointValue,
          &TMeasureResult::NetPointWavelength, &TMeasureResult::NetPointValue})
        x.*t = y.*t = nullptr;
    x.RawPixels = y.RawPixels = nullptr;
    const auto* wx = reinterpret_cast<const unsigned char*>(&x);
    const auto* wy = reinterpret_cast<const unsigned char*>(&y);
    // Scans in 4-byte words. A differing word is named by the field that contains it and its
    // element index, or else by byte offset.
    for (std::size_t at = 0; at + 4 <= sizeof x; at += 4) {
        if (std::memcmp(wx + at, wy + at, 4) == 0) continue;
        std::string name = "byte " + std::to_string(at);
        for (const resultfields::Field& f : resultfields::kFields)
            if (at >= f.offset && at < f.offset + 4 * f.words)
                name = std::string(f.name) + "[" + std::to_string((at - f.offset) / 4) + "]";
        out.push_back(name);
    }
    return out;
}

TEST(ComputeAll, EveryLaterLightInAUsedRecordEqualsANewRecord) {
    std::vector<float> lamp(401);
    {
        TSpectrum a{};
        ASSERT_TRUE(loadSpectrum(&a, "CIE_A"));
        // Copies CIE A from 380 nm onward, offset by however far the table's start lies below 380.
        for (int i = 0; i < 401; ++i) lamp[i] = a.Values[static_cast<int>(380 - a.StartNm) + i];
    }
    std::vector<float> grow = gaussianLed(660, 75);
    const std::vector<float> blue = gaussianLed(450, 25);
    // Adds a blue line at 25 onto a red line at 75, sample by sample.
    for (size_t i = 0; i < grow.size(); ++i) grow[i] += blue[i];
    std::vector<float> belowZero(401);
    // Every value is negative, cycling through seven levels from -0.01 to -0.04.
    for (int i = 0; i < 401; ++i) belowZero[i] = -0.01f - 0.005f * static_cast<float>(i % 7);
    const LaterLight later[] = {
        {"660 nm LED", gaussianLed(660, 100)},
        {"730 nm LED", gaussianLed(730, 100)},
        {"590 nm LED", gaussianLed(590, 100)},
        {"660 + 450 nm grow light", grow},
        {"dark", std::vector<float>(401, 0.0f)},
        {"every value below 0", belowZero},
        {"no values", {}},
    };
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const struct {
        const char* name;
        // Capture-free lambdas convert to this function pointer. The first two operations ignore
        // the matrix.
        void (*compute)(TMeasureResult*, const double*);
    } operations[] = {
        {"compute-all", [](TMeasureResult* r, const double*) { SpcComputeAll(r); }},
        {"basic", [](TMeasureResult* r, const double*) { SpcComputeBasic(r); }},
        {"dual matrix",
         [](TMeasureResult* r, const double* m) { SpcComputeBasicDualMatrix(r, m, m); }},
    };
    // Each operation first computes the lamp into a record, then reuses that record for a later
    // light and compares it with a new record computed from that light alone.
    for (const auto& op : operations) {
        for (const LaterLight& light : later) {
            SCOPED_TRACE(std::string(op.name) + ", lamp then " + light.name);
            auto used = newResult();
            setLight(used.get(), lamp);
            op.compute(used.get(), identity);
            // A CCT above 2000 K proves the lamp really filled the record before it is reused.
            ASSERT_GT(used->Cct, 2000u);
            setLight(used.get(), light.values);
            op.compute(used.get(), identity);
            auto fresh = newResult();
            setLight(fresh.get(), light.values);
            op.compute(fresh.get(), identity);
            const std::vector<std::string> differ = differingFields(*used, *fresh);
            std::string names;
            for (const std::string& n : differ) names += " " + n;
            EXPECT_TRUE(differ.empty()) << differ.size() << " words differ:" << names;
        }
    }
}

// Every light that has a CCT has the rendering indices that need one: also
// above 35000 K, where the daylight reference is carried on. A daylight of
// the CIE formula at 40000 K renders as its own reference (the indices near
// 100); Planckian lights of 36000 K to 100000 K have a CCT and indices too.
TEST(ComputeAll, IndicesWhereverTheCctIsGiven) {
    // Planck's law, with the wavelength in metres and 1.4388e-2 as the second radiation constant.
    // The factor 1e-27 only scales the level.
    const auto planck = [](double kelvin) {
        std::vector<float> v;
        for (int w = 380; w <= 780; ++w) {
            const double m = w * 1e-9;
            v.push_back(static_cast<float>(
                1e-27 / (std::pow(m, 5) * (std::exp(1.4388e-2 / (m * kelvin)) - 1.0))));
        }
        return v;
    };
    std::vector<float> daylight;
    {
        TSpectrum generated{}, oneNm{};
        // Generates the CIE daylight spectrum at 40000 K; 0 means it was built.
        ASSERT_EQ(SpcIndexDaylightSpectrum(&generated, 40000.0f), 0);
        // Resamples the generated spectrum to 1 nm, then reads it at each integer wavelength from
        // 380 to 780.
        SpcBuildSpectrum(&oneNm, &generated, 1.0f);
        for (int w = 380; w <= 780; ++w) {
            float v = 0;
            SpcValueAt(&oneNm, &v, static_cast<float>(w));
            daylight.push_back(v);
        }
    }
    const struct {
        const char* name;
        std::vector<float> values;
        std::uint32_t lowCct, highCct;
        float lowRa;
    } lights[] = {
        {"daylight 40000 K", daylight, 39000, 41000, 99.0f},
        {"Planck 36000 K", planck(36000), 35000, 37000, 90.0f},
        {"Planck 50000 K", planck(50000), 48000, 52000, 90.0f},
        {"Planck 100000 K", planck(100000), 90000, 110000, 90.0f},
    };
    for (const auto& light : lights) {
        SCOPED_TRACE(light.name);
        auto r = newResult();
        setLight(r.get(), light.values);
        SpcComputeAll(r.get());
        EXPECT_GE(r->Cct, light.lowCct);
        EXPECT_LE(r->Cct, light.highCct);
        EXPECT_GE(r->CriRa, light.lowRa);
        EXPECT_LE(r->CriRa, 100.05f);
        // Every index that depends on a CCT must be filled in, including the ninth value of CriR.
        for (float v : {r->CriR[8], r->CqsQa, r->Rf, r->Rg, r->Tlci, r->Gai})
            EXPECT_NE(v, kNotAvailable);
        EXPECT_GT(r->Rf, light.lowRa);
        EXPECT_GT(r->Tlci, 50.0f);
    }
}

TEST(ComputeAll, BasicAndDualMatrixComputeColourOnly) {
    auto all = computed("CIE_F11");
    auto basic = newResult();
    ASSERT_TRUE(loadSpectrum(basic->Spectrum, "CIE_F11"));
    SpcComputeBasic(basic.get());
    // The basic step fills the colour quantities identically to compute-all, but leaves rendering
    // indices and photon amounts unavailable.
    EXPECT_EQ(basic->Cct, all->Cct);
    EXPECT_FLOAT_EQ(basic->Lux, all->Lux);
    EXPECT_FLOAT_EQ(basic->Yxy10[1], all->Yxy10[1]);
    EXPECT_EQ(basic->CriRa, kNotAvailable);
    EXPECT_EQ(basic->Pfd, kNotAvailable);

    // The dual-matrix variant with identity matrices: the fast 1-nm sum.
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const double doubled[9] = {2, 0, 0, 0, 2, 0, 0, 0, 2};
    auto dual = newResult();
    ASSERT_TRUE(loadSpectrum(dual->Spectrum, "CIE_F11"));
    SpcStoreSpectrumAsRaw(
        dual.get());  // the narrow-band test reads the raw table: F11 is not one peak
    // F11 is not a single narrow peak, so the first matrix, the identity, applies and the doubled
    // second matrix goes unused.
    SpcComputeBasicDualMatrix(dual.get(), identity, doubled);
    EXPECT_NEAR(dual->Lux, all->Lux, 1e-3f * all->Lux);
    EXPECT_NEAR(dual->Yxy[1], all->Yxy[1], 1e-4f);
    EXPECT_NEAR(static_cast<float>(dual->Cct), static_cast<float>(all->Cct), 3.0f);

    // A single narrow line takes the second matrix.
    auto line = newResult();
    TSpectrum* s = line->Spectrum;
    s->Count = 401;
    s->StartNm = 380;
    s->EndNm = 780;
    s->Scale = 1;
    // A Gaussian with a width of 8 samples centred at index 150, that is 530 nm, forms one narrow
    // line.
    for (int i = 0; i < 401; ++i) s->Values[i] = std::exp(-0.5f * std::pow((i - 150) / 8.0f, 2.0f));
    SpcStoreSpectrumAsRaw(line.get());
    auto plain = newResult();
    // The copy gives both records identical spectra and raw tables before the two matrix pairs are
    // applied.
    SpcCopyResult(plain.get(), line.get());
    SpcComputeBasicDualMatrix(plain.get(), identity, identity);
    SpcComputeBasicDualMatrix(line.get(), identity, doubled);
    // Y doubles only if the narrow line selected the second, doubled matrix.
    EXPECT_NEAR(line->Xyz[1], 2.0f * plain->Xyz[1], 1e-3f * plain->Xyz[1]);
}

TEST(ComputeAll, ClampResult) {
    auto r = newResult();
    r->Yxy[0] = -1;
    r->Yxy[1] = 0.8f;
    r->Yxy[2] = -0.1f;
    r->Lux = -2;
    r->Xyz[2] = -3;
    r->Yupvp[1] = -0.5f;
    // Luminance, Lux and XYZ are clamped to at least 0, x to at most 0.75, and y to the range 0 to
    // 0.85.
    SpcClampResult(r.get());
    EXPECT_EQ(r->Yxy[0], 0.0f);
    EXPECT_EQ(r->Yxy[1], 0.75f);
    EXPECT_EQ(r->Yxy[2], 0.0f);
    EXPECT_EQ(r->Lux, 0.0f);
    EXPECT_EQ(r->Xyz[2], 0.0f);
    EXPECT_EQ(r->Yupvp[1], -0.5f);  // u', v' and the rest keep their values
    r->Yxy[2] = 0.9f;
    SpcClampResult(r.get());
    EXPECT_EQ(r->Yxy[2], 0.85f);
}

TEST(QuantityLookup, EveryCodeOfTheTable) {
    auto r = newResult();
    // Give every float field of the record a distinct value, then read each code.
    float next = 1.0f;
    // Each call assigns the next whole number (2, 3, 4, and so on), so a code that reads the wrong
    // field returns a different number.
    auto mark = [&next](float& f) { f = (next += 1.0f); };
    mark(r->Yxy[1]), mark(r->Yxy[2]), mark(r->Yupvp[1]), mark(r->Yupvp[2]), mark(r->Lux),
        mark(r->DominantWl);
    mark(r->Duv), mark(r->DeltaX), mark(r->DeltaY), mark(r->DeltaUp), mark(r->DeltaVp),
        mark(r->Purity);
    mark(r->FootCandles), mark(r->CriRa), mark(r->PeakWl), mark(r->PeakValue), mark(r->Ppfd),
        mark(r->PfdUv);
    mark(r->PfdB), mark(r->PfdG), mark(r->PfdR), mark(r->PfdFr), mark(r->LuxScotopic),
        mark(r->SpRatio);
    mark(r->Xyz[0]), mark(r->Xyz[1]), mark(r->Xyz[2]), mark(r->Tlci), mark(r->CqsQa), mark(r->Gai);
    mark(r->PctFlicker), mark(r->Rf), mark(r->Rg), mark(r->Yxy10[1]), mark(r->Yxy10[2]),
        mark(r->Yupvp10[1]);
    mark(r->Yupvp10[2]), mark(r->Pfd), mark(r->Irradiance), mark(r->MelanopicLux),
        mark(r->MelanopicRatio);
    mark(r->PfdBgRatio), mark(r->PfdRfrRatio), mark(r->BluePercent), mark(r->MelIrradiance);
    mark(r->MelDaylightLux), mark(r->RhodopicLux), mark(r->ChloropicLux), mark(r->ErythropicLux);
    mark(r->CyanopicLux), mark(r->PfdCustom), mark(r->LuxPhotopic);
    for (float& v : r->CriR) mark(v);
    // These integer fields must come back as floats from their codes.
    r->IntegrationTime = 12345;
    r->Cct = 4321;

    struct Row {
        std::uint32_t code;
        float expected;
    };
    const TMeasureResult& m = *r;
    // Some codes share a field: 0x8029 reads Lux, like 0x8007, and 0x8048 reads MelanopicLux, like
    // 0x803B. 0x8028, 0x8040 and 0x8041 read 0.
    std::vector<Row> rows = {
        {0x8001, 12345.0f},
        {0x8002, m.Yxy[1]},
        {0x8003, m.Yxy[2]},
        {0x8004, m.Yupvp[1]},
        {0x8005, m.Yupvp[2]},
        {0x8006, 4321.0f},
        {0x8007, m.Lux},
        {0x8008, m.DominantWl},
        {0x8009, m.Duv},
        {0x800A, m.DeltaX},
        {0x800B, m.DeltaY},
        {0x800C, m.DeltaUp},
        {0x800D, m.DeltaVp},
        {0x800E, m.Purity},
        {0x800F, m.FootCandles},
        {0x8010, m.CriRa},
        {0x8020, m.PeakWl},
        {0x8021, m.PeakValue},
        {0x8022, m.Ppfd},
        {0x8023, m.PfdUv},
        {0x8024, m.PfdB},
        {0x8025, m.PfdG},
        {0x8026, m.PfdR},
        {0x8027, m.PfdFr},
        {0x8028, 0.0f},
        {0x8029, m.Lux},
        {0x802A, m.LuxScotopic},
        {0x802B, m.SpRatio},
        {0x802C, m.Xyz[0]},
        {0x802D, m.Xyz[1]},
        {0x802E, m.Xyz[2]},
        {0x802F, m.Tlci},
        {0x8030, m.CqsQa},
        {0x8031, m.Gai},
        {0x8032, m.PctFlicker},
        {0x8033, m.Rf},
        {0x8034, m.Rg},
        {0x8035, m.Yxy10[1]},
        {0x8036, m.Yxy10[2]},
        {0x8037, m.Yupvp10[1]},
        {0x8038, m.Yupvp10[2]},
        {0x8039, m.Pfd},
        {0x803A, m.Irradiance},
        {0x803B, m.MelanopicLux},
        {0x803C, m.MelanopicRatio},
        {0x803D, m.PfdBgRatio},
        {0x803E, m.PfdRfrRatio},
        {0x803F, m.BluePercent},
        {0x8040, 0.0f},
        {0x8041, 0.0f},
        {0x8042, m.MelIrradiance},
        {0x8043, m.MelDaylightLux},
        {0x8044, m.RhodopicLux},
        {0x8045, m.ChloropicLux},
        {0x8046, m.ErythropicLux},
        {0x8047, m.CyanopicLux},
        {0x8048, m.MelanopicLux},
        {0x8049, m.MelanopicRatio},
        {0x804A, m.PfdCustom},
        {0x8000, 0.0f},
        {0x804B, 0.0f},
        {0x0, 0.0f},
        {0xFFFFFFFF, 0.0f},
    };
    // Codes 0x8011 to 0x801F read CriR[0] to CriR[14].
    for (int i = 1; i <= 15; ++i)
        rows.push_back({0x8010u + static_cast<std::uint32_t>(i), m.CriR[i - 1]});
    // 0x804A - 0x8001 + 1 = 74 codes, plus 4 outside the table, gives 78 rows.
    ASSERT_EQ(rows.size(),
              0x804Au - 0x8001u + 1 + 4);  // every code of the table, and four outside it
    for (const Row& row : rows)
        EXPECT_EQ(SpcGetQuantity(row.code, r.get()), row.expected) << std::hex << row.code;
    // A null record reads 0 for any code.
    EXPECT_EQ(SpcGetQuantity(0x8007, nullptr), 0.0f);
}

TEST(SelfTest, ComparisonIsRelativeToTheExpectedValue) {
    TSelfTestCase c{};
    float expected[kSelfTestValues] = {1000, 3047, 0.4f, 0.4f, 0.2f, 0.5f, 0.4f, 0.4f,
                                       0.2f, 0.5f, 0,    80,   80,   80,   100,  60};
    std::memcpy(c.Computed, expected, sizeof expected);
    EXPECT_EQ(SpcSelfTestCompare(&c, expected), 0);
    // The relative tolerance must lie between 0.00098, which passes, and 0.0013, which fails.
    c.Computed[1] = 3050;  // relative 0.00098
    EXPECT_EQ(SpcSelfTestCompare(&c, expected), 0);
    c.Computed[1] = 3051;  // relative 0.0013
    EXPECT_EQ(SpcSelfTestCompare(&c, expected), -1);
    // Failed marks which slot missed.
    EXPECT_EQ(c.Failed[1], 1);
    c.Computed[1] = 3047;
    // A relative difference of 2 rejects the sign flip, where a comparison of magnitudes would
    // not.
    c.Computed[2] = -0.4f;  // a negated value must fail
    EXPECT_EQ(SpcSelfTestCompare(&c, expected), -1);
    EXPECT_EQ(c.Failed[2], 1);
    c.Computed[2] = 0.4f;
    c.Computed[11] = 80.04f;  // indices: absolute 0.05
    EXPECT_EQ(SpcSelfTestCompare(&c, expected), 0);
    c.Computed[11] = 80.06f;
    EXPECT_EQ(SpcSelfTestCompare(&c, expected), -1);
    // NaN must fail even though every comparison with NaN is false.
    c.Computed[11] = NAN;
    EXPECT_EQ(SpcSelfTestCompare(&c, expected), -1);
}

TEST(SelfTest, StartUpPassesOnThePublicReferenceSpectra) {
    TSelfTestCase cases[kSelfTestCases];
    // Runs the built-in cases, filling Computed and Failed for each value.
    EXPECT_EQ(SpcSelfTest(cases), 0);
    for (const auto& c : cases)
        for (int j = 0; j < kSelfTestValues; ++j)
            EXPECT_EQ(c.Failed[j], 0) << j << " " << c.Computed[j];
    // Library initialisation runs the self-test as well, and records no failures.
    EXPECT_EQ(SpcInitLibrary(), 0);
    EXPECT_EQ(SpcSelfTestFailureCount(), 0);
    // The stored expectations agree with the published values they were checked against.
    const float* a = SpcSelfTestExpected(0);
    EXPECT_NEAR(a[2], 0.44757f, 2e-4);
    const float* f2 = SpcSelfTestExpected(1);
    EXPECT_NEAR(f2[13], 70.1f, 0.5f);
    EXPECT_NEAR(f2[14], 86.0f, 0.5f);
    EXPECT_NEAR(f2[11], 64.1f, 0.2f);
}

TEST(ComputeAll, SixteenThreadsOnTheirOwnRecordsMatchOneThread) {
    const char* files[] = {"CIE_A", "CIE_F2", "CIE_F11", "CIE_LED-B4"};
    std::vector<ResultPtr> single;
    // Reference results from one thread, one per spectrum.
    for (const char* f : files) single.push_back(computed(f));
    constexpr int kThreads = 16;
    std::vector<ResultPtr> results;
    for (int t = 0; t < kThreads; ++t) {
        results.push_back(newResult());
        ASSERT_TRUE(loadSpectrum(results.back()->Spectrum, files[t % 4]));
    }
    std::vector<std::thread> threads;
    // Sixteen threads, each computing its own record. Every spectrum is computed four times
    // concurrently.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&results, t] { SpcComputeAll(results[t].get()); });
    for (auto& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) {
        const TMeasureResult& a = *results[t];
        const TMeasureResult& b = *single[t % 4];
        // Compared through every quantity code, plus the TM-30 Jab array and the 401 normalised
        // values, each against the one-thread result for the same spectrum.
        for (std::uint32_t code = kQuantityFirst; code <= kQuantityLast; ++code)
            EXPECT_EQ(SpcGetQuantity(code, &a), SpcGetQuantity(code, &b))
                << t << " " << std::hex << code;
        EXPECT_EQ(std::memcmp(a.Tm30TestJab, b.Tm30TestJab, sizeof a.Tm30TestJab), 0);
        EXPECT_EQ(std::memcmp(a.Spectrum->Values, b.Spectrum->Values, sizeof(float) * 401), 0);
    }
}

}  // namespace
