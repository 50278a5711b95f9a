// The tabulated conversion (illuminant x observer computed once per
// converter) against the point-by-point integration it replaces: the same
// products summed in the same order, so the results agree to the bit.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "colour/converter.h"
#include "colour/sample_sets.h"
#include "test_spectra.h"

namespace {

struct ConverterDeleter {
    void operator()(TSpectralConverter* c) const {
        if (c) c->Delete(c);
    }
};
using ConverterPtr = std::unique_ptr<TSpectralConverter, ConverterDeleter>;

// Inputs over the grid kinds a conversion meets: measured 1-nm spectra,
// a 5-nm table (interpolated), a scaled spectrum, a grid off the whole
// nanometre, one narrower than the observer, a 2-nm grid and the 1-nm
// sample sets with Step and Span written.
std::vector<TSpectrum> inputs() {
    std::vector<TSpectrum> v;
    v.push_back(testspectra::load("CIE_A"));
    v.push_back(testspectra::load("CIE_F11"));
    v.push_back(testspectra::load("CIE_LED-B4"));
    v.push_back(testspectra::load("CIE_F2_5nm_linear"));
    TSpectrum scaled = testspectra::load("CIE_D65");
    scaled.Scale = 117.25f;
    v.push_back(scaled);
    TSpectrum shifted = testspectra::load("CIE_F2");
    shifted.StartNm += 0.4f;
    shifted.EndNm += 0.4f;
    v.push_back(shifted);
    TSpectrum narrow = testspectra::flat(450.0f, 650.0f, 201, 0.5f);
    for (int i = 0; i < narrow.Count; ++i) narrow.Values[i] += 0.001f * static_cast<float>(i % 37);
    v.push_back(narrow);
    v.push_back(testspectra::flat(380.0f, 780.0f, 201, 2.0f));  // 2-nm grid
    for (const TSampleSetId id : {TSampleSetId::Tm30, TSampleSetId::Tcs, TSampleSetId::TlciPatch}) {
        const TSampleSet& set = SpcSampleSet(id);
        for (int i = 0; i < set.Count; i += 7) v.push_back(*set.Entries[i]);
    }
    return v;
}

TEST(ConverterWeights, TabulatedConversionEqualsPointwiseIntegration) {
    const std::vector<TSpectrum> in = inputs();
    for (const TSpectrum& s : in) ASSERT_GT(s.Count, 1);
    const TSpectrum& customLight = in[2];  // LED as a custom illuminant
    struct Case {
        TIlluminantType illuminant;
        TObserverType observer;
        std::uint32_t mode;
    } const cases[] = {
        {kIlluminantNone, kObserverCie1931, ModeXyz},
        {kIlluminantNone, kObserverCie1964, ModeTm30},
        {kIlluminantD65, kObserverCie1931, ModeXyz},
        {kIlluminantA, kObserverCie1964, ModeLab},
        {kIlluminantF1 + 1, kObserverCie1931, ModeCri},
        {kIlluminantCustom, kObserverCie1964, ModeTm30},
        {kIlluminantCustom, kObserverCie1931, ModeCqs},
        {kIlluminantCustom, kObserverTlciCamera, ModeTlci},
        {kIlluminantNone, kObserverTlciCamera, ModeTlci},
    };
    for (const Case& k : cases) {
        ConverterPtr c(SpcNewConverter(k.illuminant, &customLight, k.observer, nullptr, k.mode));
        ASSERT_TRUE(c) << k.illuminant << " " << k.observer;
        ASSERT_NE(c->Weights, nullptr);
        for (size_t i = 0; i < in.size(); ++i) {
            float fast[3], slow[3];
            const int rf = c->Convert(c.get(), fast, &in[i]);
            const int rs = SpcConvertPointwise(c.get(), slow, &in[i]);
            ASSERT_EQ(rf, rs);
            for (int j = 0; j < 3; ++j)
                EXPECT_EQ(fast[j], slow[j]) << "illuminant " << k.illuminant << " observer "
                                            << k.observer << " input " << i << " component " << j;
        }
        // Converted together (in twos, then all at once in groups), each
        // spectrum gives what its own conversion gives.
        std::vector<const TSpectrum*> all;
        for (const TSpectrum& s : in) all.push_back(&s);
        std::vector<float> batch(3 * in.size());
        ASSERT_EQ(SpcConvertBatch(c.get(), static_cast<int>(all.size()), all.data(),
                                  reinterpret_cast<float(*)[3]>(batch.data())),
                  0);
        for (size_t i = 0; i + 1 < in.size(); i += 2) {
            float a[3], b[3], one[3];
            ASSERT_TRUE(SpcConvertPair(c.get(), a, &in[i], b, &in[i + 1]));
            for (size_t m = 0; m < 2; ++m) {
                ASSERT_EQ(c->Convert(c.get(), one, &in[i + m]), 0);
                for (int j = 0; j < 3; ++j) {
                    EXPECT_EQ(m == 0 ? a[j] : b[j], one[j])
                        << "pair at input " << i + m << " component " << j;
                    EXPECT_EQ(batch[3 * (i + m) + j], one[j])
                        << "batch at input " << i + m << " component " << j;
                }
            }
        }
    }
}

TEST(ConverterWeights, ReplacedIlluminantRebuildsTheTable) {
    ConverterPtr c(SpcNewConverter(kIlluminantD65, nullptr, kObserverCie1931, nullptr, ModeXyz));
    ASSERT_TRUE(c);
    const TSpectrum light = testspectra::load("CIE_F11");
    ASSERT_EQ(c->UpdateViewingIlluminant(c.get(), &light), 0);
    ConverterPtr fresh(
        SpcNewConverter(kIlluminantCustom, &light, kObserverCie1931, nullptr, ModeXyz));
    ASSERT_TRUE(fresh);
    const TSpectrum sample = *SpcSampleSet(TSampleSetId::Tcs).Entries[3];
    float a[3], b[3], p[3];
    ASSERT_EQ(c->Convert(c.get(), a, &sample), 0);
    ASSERT_EQ(fresh->Convert(fresh.get(), b, &sample), 0);
    ASSERT_EQ(SpcConvertPointwise(c.get(), p, &sample), 0);
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(a[j], b[j]);
        EXPECT_EQ(a[j], p[j]);
    }
}

TEST(ConverterWeights, RefusedInputsAreRefusedByBothPaths) {
    ConverterPtr c(SpcNewConverter(kIlluminantD65, nullptr, kObserverCie1931, nullptr, ModeXyz));
    ASSERT_TRUE(c);
    TSpectrum bad = testspectra::flat(380.0f, 780.0f, 401, 1.0f);
    bad.Scale = 0.0f;
    float fast[3] = {9, 9, 9}, slow[3] = {9, 9, 9};
    EXPECT_EQ(c->Convert(c.get(), fast, &bad), 1);
    EXPECT_EQ(SpcConvertPointwise(c.get(), slow, &bad), 1);
    EXPECT_EQ(c->Convert(c.get(), fast, nullptr), 1);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(fast[j], 0.0f);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(slow[j], 0.0f);
}

// Coarse spectra are interpolated once and the reading kept for the next
// conversion: a spectrum that differs in anything the reading depends on (one
// value, the scale, the start, the end, the count) is
// read afresh, as an input and as a custom illuminant.
TEST(ConverterWeights, ChangedCoarseSpectrumIsReadAfresh) {
    const TSpectrum base = testspectra::load("CIE_F2_5nm_linear");
    ASSERT_GT(base.Count, 10);
    std::vector<TSpectrum> variants(6, base);
    variants[1].Values[20] = base.Values[20] * 1.5f;
    variants[2].Scale = 3.0f;
    variants[3].StartNm += 0.5f;
    variants[4].EndNm -= 5.0f;
    variants[5].Count -= 1;
    ConverterPtr d65(SpcNewConverter(kIlluminantD65, nullptr, kObserverCie1931, nullptr, ModeXyz));
    ASSERT_TRUE(d65);
    const TSpectrum& sample = *SpcSampleSet(TSampleSetId::Tcs).Entries[5];
    float previous[3] = {0, 0, 0};
    for (int round = 0; round < 2; ++round) {
        for (size_t v = 0; v < variants.size(); ++v) {
            float fast[3], slow[3];
            ASSERT_EQ(d65->Convert(d65.get(), fast, &variants[v]),
                      SpcConvertPointwise(d65.get(), slow, &variants[v]));
            for (int j = 0; j < 3; ++j)
                EXPECT_EQ(fast[j], slow[j]) << "input variant " << v << " round " << round;
            if (v > 0) {
                EXPECT_NE(std::memcmp(fast, previous, sizeof fast), 0) << v;
            }
            std::memcpy(previous, fast, sizeof fast);

            ConverterPtr light(SpcNewConverter(kIlluminantCustom, &variants[v], kObserverCie1931,
                                               nullptr, ModeCri));
            ASSERT_TRUE(light);
            ASSERT_EQ(light->Convert(light.get(), fast, &sample),
                      SpcConvertPointwise(light.get(), slow, &sample));
            for (int j = 0; j < 3; ++j)
                EXPECT_EQ(fast[j], slow[j]) << "illuminant variant " << v << " round " << round;
        }
    }
}

// Integrations a thread keeps: the same 1-nm spectrum integrated again under
// shared converters of other modes (equal tables) gives each mode's own
// result, and every change of the input (a value, the scale, the range, the
// count) is integrated afresh, alone and in pairs.
TEST(ConverterWeights, KeptIntegrationsFollowEveryChangeOfTheInput) {
    const TSpectrum base = testspectra::load("CIE_LED-B4");
    ASSERT_GT(base.Count, 100);
    std::vector<TSpectrum> variants(6, base);
    variants[1].Values[150] = base.Values[150] * 1.5f;
    variants[2].Scale = 3.0f;
    variants[3].StartNm += 1.0f;
    variants[3].EndNm += 1.0f;
    variants[4].EndNm -= 1.0f;
    variants[4].Count -= 1;
    variants[5].Values[base.Count - 1] =
        0.5f;  // the last value is never read: same result as the base
    const std::uint32_t modes[] = {ModeXyz, ModeCri, ModeCqs, ModeTm30};
    for (int round = 0; round < 2; ++round) {
        for (std::uint32_t mode : modes) {
            TSpectralConverter* c = SpcSharedConverter(kIlluminantNone, kObserverCie1931, mode);
            ASSERT_NE(c, nullptr);
            for (size_t v = 0; v < variants.size(); ++v) {
                SCOPED_TRACE(testing::Message()
                             << "round " << round << " mode " << mode << " variant " << v);
                float fast[3], slow[3];
                ASSERT_EQ(c->Convert(c, fast, &variants[v]),
                          SpcConvertPointwise(c, slow, &variants[v]));
                EXPECT_EQ(std::memcmp(fast, slow, sizeof fast), 0);
                const size_t other = (v + 1) % variants.size();
                float a[3], b[3], slowOther[3];
                ASSERT_TRUE(SpcConvertPair(c, a, &variants[v], b, &variants[other]));
                SpcConvertPointwise(c, slowOther, &variants[other]);
                EXPECT_EQ(std::memcmp(a, slow, sizeof a), 0);
                EXPECT_EQ(std::memcmp(b, slowOther, sizeof b), 0);
            }
        }
    }
}

}  // namespace

// Weight tables are kept per thread and copied into a converter built again
// from an equal illuminant, observer and mode family: every such converter
// converts as the pointwise integration does, and an illuminant that differs
// in one value, its range or its scale, another observer or a mode without
// the norm gets a table of its own.
TEST(ConverterWeights, KeptTablesServeOnlyEqualBuilds) {
    const std::vector<TSpectrum> in = inputs();
    const TSpectrum light = testspectra::load("CIE_LED-B4");
    TSpectrum oneValue = light;
    oneValue.Values[oneValue.Count / 2] *= 1.0001f;
    TSpectrum scaled = light;
    scaled.Scale *= 2;
    TSpectrum shifted = light;
    shifted.StartNm += 1;
    shifted.EndNm += 1;
    const TSpectrum* illuminants[] = {&light, &oneValue, &scaled, &shifted, &light};
    const struct {
        TObserverType observer;
        std::uint32_t mode;
    } builds[] = {{kObserverCie1931, ModeCri},     {kObserverCie1931, ModeCqs},
                  {kObserverCie1964, ModeTm30},    {kObserverCie1931, ModeTm30},
                  {kObserverTlciCamera, ModeTlci}, {kObserverCie1931, ModeCri}};
    // Twice round, so the second round builds from kept tables.
    for (int round = 0; round < 2; ++round) {
        for (const TSpectrum* illuminant : illuminants) {
            for (const auto& b : builds) {
                ConverterPtr c(
                    SpcNewConverter(kIlluminantCustom, illuminant, b.observer, nullptr, b.mode));
                ASSERT_NE(c, nullptr);
                for (const TSpectrum& s : in) {
                    float fast[3] = {}, slow[3] = {};
                    const int rf = c->Convert(c.get(), fast, &s);
                    const int rs = SpcConvertPointwise(c.get(), slow, &s);
                    ASSERT_EQ(rf, rs);
                    ASSERT_EQ(std::memcmp(fast, slow, sizeof fast), 0)
                        << "round " << round << " observer " << b.observer << " mode " << b.mode;
                }
            }
        }
    }
}
