#include "colour/records.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct ResultPtr {
    TMeasureResult* r = SpcNewResult();
    ~ResultPtr() { SpcFreeResult(r); }
};

void fillSpectrum(TSpectrum* s, float base) {
    s->Count = 3;
    s->StartNm = 380;
    s->EndNm = 382;
    s->Scale = 1;
    for (int i = 0; i < 3; ++i) s->Values[i] = base + i;
}

}  // namespace

TEST(Records, NewResultHasDefaults) {
    ResultPtr p;
    TMeasureResult* r = p.r;
    ASSERT_NE(r, nullptr);
    EXPECT_FLOAT_EQ(r->XyzFactors[0], 1);
    EXPECT_FLOAT_EQ(r->XyzFactors[2], 1);
    EXPECT_FLOAT_EQ(r->SpectrumFactor, 1);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(r->CorrectionMatrix[i][j], i == j ? 1.0 : 0.0);
    for (TSpectrum* s : {r->Spectrum, r->SpectrumCri, r->SpectrumCqs, r->SpectrumTlci,
                         r->Tm30Reference, r->Tm30Test}) {
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->Count, 0);
    }
    EXPECT_EQ(r->CriRa, 0);
    EXPECT_EQ(r->Cct, 0u);
    EXPECT_EQ(r->Lux, 0);
}

TEST(Records, CopyIsDeepAndKeepsTargetBuffers) {
    ResultPtr a, b;
    fillSpectrum(a.r->Spectrum, 10);
    a.r->Lux = 123;
    TSpectrum* targetBuffer = b.r->Spectrum;
    SpcCopyResult(b.r, a.r);
    EXPECT_EQ(b.r->Spectrum, targetBuffer);
    EXPECT_FLOAT_EQ(b.r->Lux, 123);
    EXPECT_FLOAT_EQ(b.r->Spectrum->Values[1], 11);
    a.r->Spectrum->Values[1] = 99;
    EXPECT_FLOAT_EQ(b.r->Spectrum->Values[1], 11);

    // Copying into itself changes nothing.
    SpcCopyResult(a.r, a.r);
    EXPECT_FLOAT_EQ(a.r->Spectrum->Values[1], 99);
    EXPECT_FLOAT_EQ(a.r->Lux, 123);
}

TEST(Records, CopyFieldsLeavesTargetSpectra) {
    ResultPtr a, b;
    fillSpectrum(a.r->Spectrum, 10);
    fillSpectrum(b.r->Spectrum, 50);
    a.r->Cct = 6500;
    a.r->Rf = 88;
    SpcCopyResultFields(b.r, a.r);
    EXPECT_EQ(b.r->Cct, 6500u);
    EXPECT_FLOAT_EQ(b.r->Rf, 88);
    EXPECT_FLOAT_EQ(b.r->Spectrum->Values[0], 50);
    EXPECT_NE(b.r->Spectrum, a.r->Spectrum);
}

TEST(Records, ClearZeroesFactorsButKeepsBuffers) {
    ResultPtr p;
    fillSpectrum(p.r->Spectrum, 1);
    TSpectrum* buf = p.r->Spectrum;
    SpcClearResult(p.r);
    EXPECT_EQ(p.r->Spectrum, buf);
    EXPECT_EQ(buf->Count, 0);
    EXPECT_EQ(p.r->XyzFactors[0], 0);
    EXPECT_EQ(p.r->CorrectionMatrix[0][0], 0);
}

TEST(Records, NormaliseAndDenormalise) {
    TSpectrum s{};
    s.Count = 3;
    s.Values[0] = 2;
    s.Values[1] = 4;
    s.Values[2] = 1;
    s.Values[3] = 100;  // beyond Count: ignored
    SpcNormalizeSpectrum(&s);
    EXPECT_FLOAT_EQ(s.Values[0], 0.5f);
    EXPECT_FLOAT_EQ(s.Values[1], 1.0f);
    EXPECT_FLOAT_EQ(s.Values[2], 0.25f);
    EXPECT_FLOAT_EQ(s.Scale, 4);
    EXPECT_FLOAT_EQ(s.Values[3], 100);
    SpcDenormalizeSpectrumScaled(&s, 2);
    EXPECT_FLOAT_EQ(s.Values[1], 8);
    EXPECT_FLOAT_EQ(s.Scale, 1);

    TSpectrum z{};
    z.Count = 4;
    SpcNormalizeSpectrum(&z);
    EXPECT_FLOAT_EQ(z.Scale, 1);
    EXPECT_FLOAT_EQ(z.Values[2], 0);
}

TEST(Records, SignalBufferAndNullFrees) {
    TSignalBuffer* b = SpcNewSignalBuffer(2048);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Count, 0);
    EXPECT_EQ(b->Capacity, 2048);
    b->Input[2047] = 1;
    b->Output[2047] = 1;
    SpcFreeSignalBuffer(b);
    SpcFreeSignalBuffer(nullptr);
    SpcFreeResult(nullptr);
}
