/*
 * Checks the life of measurement records: SpcNewResult allocates a record with unit factors and
 * empty spectra, and SpcFreeResult releases it. Copies either go deep, writing into the target's
 * own buffers, or carry the scalar fields only. SpcDropWorkBuffers turns a record into a stored
 * one that keeps just its quantities and measured spectrum, and copies to or from it move only
 * what both records hold. Clearing, spectrum normalisation and the signal buffer's allocation and
 * null frees are checked as well.
 */
#include "colour/records.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace {

// Frees the record when the test scope ends.
struct ResultPtr {
    TMeasureResult* r = SpcNewResult();
    ~ResultPtr() { SpcFreeResult(r); }
};

// Three values base, base + 1 and base + 2 at 380..382 nm, with Scale 1.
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
    // A copy writes into the target's existing spectrum buffer instead of taking over the source's
    // pointer.
    EXPECT_EQ(b.r->Spectrum, targetBuffer);
    EXPECT_FLOAT_EQ(b.r->Lux, 123);
    EXPECT_FLOAT_EQ(b.r->Spectrum->Values[1], 11);
    a.r->Spectrum->Values[1] = 99;
    // Changing the source afterwards leaves the copy at 11, so the values were duplicated.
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
    // The target keeps its own first value of 50, so SpcCopyResultFields leaves the spectra alone.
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
    // Clearing sets the factors and the matrix to 0, unlike the 1 and the identity of a new
    // record.
    EXPECT_EQ(p.r->XyzFactors[0], 0);
    EXPECT_EQ(p.r->CorrectionMatrix[0][0], 0);
}

// A stored record keeps its quantities and measured spectrum only; copies
// to and from it carry what both hold, and a full record copied from it has
// empty raw tables and work spectra, never the ones it held before.
TEST(Records, StoredRecordKeepsQuantitiesAndSpectrumAndCopiesBothWays) {
    ResultPtr full, stored, back;
    TMeasureResult* f = full.r;
    fillSpectrum(f->Spectrum, 2);
    fillSpectrum(f->SpectrumCri, 5);
    fillSpectrum(f->Tm30Test, 7);
    f->Lux = 321;
    f->Tm30TestHuePoint[3][1] = 0.25f;
    std::strcpy(f->IdText, "A1_60");
    f->RawCount = 2;
    f->RawWavelength[1] = 381;
    f->RawPixelCount = 1;
    f->RawPixels[0] = 900;
    f->NetPointCount = 1;
    f->NetPointValue[0] = -3;
    ASSERT_TRUE(SpcHasWorkBuffers(stored.r));
    SpcDropWorkBuffers(stored.r);
    // Dropping a second time is harmless.
    SpcDropWorkBuffers(stored.r);  // twice changes nothing
    EXPECT_FALSE(SpcHasWorkBuffers(stored.r));
    for (TSpectrum* s : {stored.r->SpectrumCri, stored.r->SpectrumCqs, stored.r->SpectrumTlci,
                         stored.r->Tm30Reference, stored.r->Tm30Test})
        EXPECT_EQ(s, nullptr);
    EXPECT_EQ(stored.r->RawWavelength, nullptr);
    EXPECT_EQ(stored.r->RawPixels, nullptr);
    ASSERT_NE(stored.r->Spectrum, nullptr);

    SpcCopyResult(stored.r, f);
    const TMeasureResult& s = *stored.r;
    EXPECT_EQ(s.Lux, 321);
    EXPECT_EQ(s.Tm30TestHuePoint[3][1], 0.25f);
    EXPECT_STREQ(s.IdText, "A1_60");
    EXPECT_EQ(std::memcmp(s.Spectrum, f->Spectrum, sizeof(TSpectrum)), 0);
    EXPECT_EQ(s.SpectrumCri, nullptr);
    // The stored record has no raw tables, so its raw, net-point and pixel counts stay 0 after the
    // copy.
    EXPECT_EQ((std::array{s.RawCount, s.NetPointCount, std::int32_t{s.RawPixelCount}}),
              (std::array{0, 0, 0}));
    SpcCopyResultFields(stored.r, f);
    EXPECT_EQ(s.RawCount, 0);
    EXPECT_FALSE(SpcHasWorkBuffers(stored.r));

    // Back into a full record that held other values.
    SpcCopyResult(back.r, f);
    // First back takes all of f's values, then the copy from stored empties its work spectra and
    // raw tables instead of leaving f's there.
    SpcCopyResult(back.r, stored.r);
    const TMeasureResult& b = *back.r;
    EXPECT_TRUE(SpcHasWorkBuffers(back.r));
    EXPECT_EQ(b.Lux, 321);
    EXPECT_EQ(std::memcmp(b.Spectrum, f->Spectrum, sizeof(TSpectrum)), 0);
    EXPECT_EQ(b.SpectrumCri->Count, 0);
    EXPECT_EQ(b.Tm30Test->Values[0], 0);
    EXPECT_EQ((std::array{b.RawCount, b.NetPointCount, std::int32_t{b.RawPixelCount}}),
              (std::array{0, 0, 0}));
    EXPECT_EQ(b.RawWavelength[1], 0);
    EXPECT_EQ(b.RawPixels[0], 0);
    EXPECT_EQ(b.NetPointValue[0], 0);
    // A stored record clears like any other.
    SpcClearResult(stored.r);
    EXPECT_EQ(stored.r->Spectrum->Count, 0);
    EXPECT_EQ(stored.r->Lux, 0);
}

TEST(Records, NormaliseAndDenormalise) {
    TSpectrum s{};
    s.Count = 3;
    s.Values[0] = 2;
    s.Values[1] = 4;
    s.Values[2] = 1;
    s.Values[3] = 100;  // beyond Count: ignored
    // Values are divided by the largest of the first Count values, and Scale records that divisor,
    // here 4.
    SpcNormalizeSpectrum(&s);
    EXPECT_FLOAT_EQ(s.Values[0], 0.5f);
    EXPECT_FLOAT_EQ(s.Values[1], 1.0f);
    EXPECT_FLOAT_EQ(s.Values[2], 0.25f);
    EXPECT_FLOAT_EQ(s.Scale, 4);
    EXPECT_FLOAT_EQ(s.Values[3], 100);
    // Values are multiplied back by Scale and by the factor 2, so 1 becomes 8, and Scale returns
    // to 1.
    SpcDenormalizeSpectrumScaled(&s, 2);
    EXPECT_FLOAT_EQ(s.Values[1], 8);
    EXPECT_FLOAT_EQ(s.Scale, 1);

    TSpectrum z{};
    z.Count = 4;
    // An all-zero spectrum keeps its values and gets Scale 1, with no division by zero.
    SpcNormalizeSpectrum(&z);
    EXPECT_FLOAT_EQ(z.Scale, 1);
    EXPECT_FLOAT_EQ(z.Values[2], 0);
}

TEST(Records, SignalBufferAndNullFrees) {
    TSignalBuffer* b = SpcNewSignalBuffer(2048);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Count, 0);
    EXPECT_EQ(b->Capacity, 2048);
    // Writing at index 2047 checks that both arrays hold Capacity entries.
    b->Input[2047] = 1;
    b->Output[2047] = 1;
    SpcFreeSignalBuffer(b);
    SpcFreeSignalBuffer(nullptr);
    SpcFreeResult(nullptr);
}
