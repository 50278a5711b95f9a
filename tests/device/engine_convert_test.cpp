// Raw frame to calibrated spectrum: both conversion paths, the shift and
// tent lookups, resampling, and the measurement sequence.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>

#include "colour/point_table.h"
#include "device/fake_engine_ops.h"

namespace {

// 1024 pixels from 268.5 nm in 0.5-nm steps: the last pixel sits at 780 nm.
void redEndGeometry(TMeasureEngine* e) {
    // Pixel p sits at 268.5 + 0.5p nm: pixel 3 at 270, 333 at 435, 363 at 450, 463 at 500, 864 at
    // 700.5 and 1023 at 780.
    for (int p = 0; p < 1024; ++p) e->PixelWavelength[p] = 268.5f + 0.5f * static_cast<float>(p);
}

}  // namespace

TEST(EngineConvert, ShiftAndTentLookups) {
    TShiftTable t{3, {{400, 1}, {500, 2}, {600, 0}}};
    TShiftTable temp{2, {{10, 0.1f}, {30, 0.3f}}};
    // 450 lies halfway between the shifts 1 and 2 at 400 and 500, giving 1.5. 550 lies halfway
    // between 2 and 0, giving 1, and past the last pair its shift of 0 holds.
    EXPECT_FLOAT_EQ(EngShiftAt(&t, 450, nullptr, 0), 1.5f);
    EXPECT_FLOAT_EQ(EngShiftAt(&t, 500, nullptr, 0), 2.0f);
    EXPECT_FLOAT_EQ(EngShiftAt(&t, 550, nullptr, 0), 1.0f);
    EXPECT_FLOAT_EQ(EngShiftAt(&t, 650, nullptr, 0), 0.0f);
    EXPECT_FLOAT_EQ(EngShiftAt(&t, 350, nullptr, 0), 1.0f);  // before the first pair: its shift
    // The temperature table adds its interpolated shift at 20, halfway between 0.1 and 0.3, so 1.5
    // + 0.2 = 1.7. At 0 and 40, outside its range, nothing is added.
    EXPECT_FLOAT_EQ(EngShiftAt(&t, 450, &temp, 20), 1.7f);
    EXPECT_FLOAT_EQ(EngShiftAt(&t, 450, &temp, 0), 1.5f);
    EXPECT_FLOAT_EQ(EngShiftAt(&t, 450, &temp, 40), 1.5f);
    TShiftTable bad{99, {}};  // a count beyond the pairs reads only the pairs there are
    EXPECT_FLOAT_EQ(EngShiftAt(&bad, 450, nullptr, 0), 0.0f);

    // The tent rises from 1.0 at 420 and 480 to the peak gain of 1.2 at the centre, 450. 435 lies
    // halfway up, giving 1.1.
    EXPECT_FLOAT_EQ(EngTentGain(420, 480, 1.2f, 1.0f, 450), 1.2f);
    EXPECT_NEAR(EngTentGain(420, 480, 1.2f, 1.0f, 435), 1.1f, 1e-6f);
    EXPECT_FLOAT_EQ(EngTentGain(420, 480, 1.2f, 1.0f, 420), 1.0f);
    EXPECT_FLOAT_EQ(EngTentGain(420, 480, 1.2f, 1.0f, 480), 1.0f);
}

TEST(EngineConvert, PlainPathDarkAndSecondOrder) {
    EngineBox box;
    FakeInstrument fake;
    setUpEngine(box.e, 1, &fake);
    redEndGeometry(box.e);
    // Half the net count at twice a pixel's wavelength is taken as that pixel's second order, up
    // to the cutoff.
    box->StrayFactor = 0.5f;
    box->StrayCutoffNm = 500.7f;  // truncated to 500
    box->Exposure = 10;
    box->Dark.Count = 1;
    box->Dark.Exposure[0] = 10;
    for (int p = 0; p < 1024; ++p) {
        box->Dark.Frame[0][p] = 100;
        box->Frame[p] = 1100;  // net 1000
        box->FrameRaw[p] = 1100;
    }
    box->Frame[1023] = 13600;  // net 13500: red-end ratio (13.5 + 49) / 50 = 1.25
    box->Frame[700] = 100;     // equal to its dark
    ResultBox r;
    ASSERT_EQ(EngRawToPoints(box.e, r.r, 1.0f), 0);
    EXPECT_EQ(r->RawCount, 1024);
    EXPECT_EQ(r->CountPointCount, 1024);
    // Below 390 nm: half of the net count at twice the wavelength.
    EXPECT_EQ(box->StrayAmount[0], 500);
    EXPECT_EQ(box->StrayAmount[242], 500);  // 389.5 nm
    // 390 nm up: the red end continued, one more factor 1.25 per pixel.
    EXPECT_EQ(box->StrayAmount[243], 8437);   // 16875 / 2
    EXPECT_EQ(box->StrayAmount[244], 10546);  // 21093 / 2
    EXPECT_EQ(box->StrayAmount[245], 13183);  // 26366 / 2
    EXPECT_EQ(box->StrayAmount[462], 32767);  // capped at a full count
    EXPECT_EQ(box->StrayAmount[463], 0);      // 500 nm
    EXPECT_EQ(box->StrayAmount[1000], 0);
    // The corrected count is the net minus the second order, floored at 0. That gives 1000 - 500 =
    // 500 at pixel 0, while 1000 - 8437 at pixel 243 floors to 0.
    EXPECT_EQ(box->Corrected[0], 500);
    EXPECT_EQ(box->Corrected[243], 0);       // more second order than signal
    // Raw values are the corrected count divided by the exposure of 10. Pixel 800, at 668.5 nm, is
    // past the cutoff, so its full net of 1000 gives 100.
    EXPECT_FLOAT_EQ(r->RawValue[0], 50.0f);  // 500 / 10
    EXPECT_FLOAT_EQ(r->RawValue[243], 0.0f);
    EXPECT_FLOAT_EQ(r->RawValue[800], 100.0f);
    EXPECT_FLOAT_EQ(r->RawValue[700], 0.0f);  // count equal to its dark
    // Frame is left holding net counts, and DarkUsed holds the dark applied to each pixel.
    EXPECT_EQ(box->Frame[700], 0);
    EXPECT_EQ(box->DarkUsed[5], 100);
    EXPECT_FLOAT_EQ(r->RawWavelength[3], 270.0f);
    // The count points take FrameRaw, so the red end reads 1100 rather than the 13600 written to
    // Frame.
    EXPECT_FLOAT_EQ(r->CountPointValue[1023], 1100.0f);
}

TEST(EngineConvert, PlainPathLinearityAndGain) {
    EngineBox box;
    FakeInstrument fake;
    setUpEngine(box.e, 1, &fake);
    box->Exposure = 4;
    box->Linearity[800] = 1.5f;
    box->Linearity[65525] = 0.5f;
    box->PixelGain[20] = 2.0f;
    box->PixelGain[21] = 2.0f;
    box->Frame[20] = 800;
    box->Frame[21] = 65535;
    box->ShiftTable = {2, {{300, 1.0f}, {900, 1.0f}}};
    ResultBox r;
    ASSERT_EQ(EngRawToPoints(box.e, r.r, 1.0f), 0);  // no dark table: dark 0
    // Gain, count and the linearity entry at that count are multiplied together, then divided by
    // the exposure of 4: 2 x 800 x 1.5 / 4 = 600.
    EXPECT_FLOAT_EQ(r->RawValue[20], 2.0f * 800 * 1.5f / 4);
    EXPECT_FLOAT_EQ(r->RawValue[21], 2.0f * 65535 * 0.5f / 4);
    EXPECT_FLOAT_EQ(r->RawWavelength[20], 341.0f);  // 340 + shift 1
}

TEST(EngineConvert, MatrixPathBandGainAndSignedCounts) {
    EngineBox box;
    FakeInstrument fake;
    setUpEngine(box.e, 4, &fake);
    redEndGeometry(box.e);
    box->Exposure = 1;
    box->BandGain.Count = 1;
    // One band record spans 420 to 480 nm with a peak gain of 1.2, applied through the tent shape.
    box->BandGain.Records[0] = {420.0f, 480.0f, 0, 1.2f};
    // Peaked: no red content. 450 nm is pixel 363, 435 nm pixel 333.
    for (int p = 0; p < 1024; ++p) box->Frame[p] = 0;
    box->Frame[363] = 1000;
    box->Frame[333] = 1000;
    box->Frame[600] = 1000;
    ResultBox r;
    ASSERT_EQ(EngRawToPointsMatrix(box.e, r.r), 0);
    EXPECT_EQ(r->NetPointCount, 1024);
    // Pixel 363 at 450 nm gets the full 1.2, and pixel 333 at 435 nm gets 1.1. Pixel 600 at 568.5
    // nm is outside the band and gets none.
    EXPECT_FLOAT_EQ(r->RawValue[363], 1200.0f);
    EXPECT_NEAR(r->RawValue[333], 1100.0f, 1e-3f);
    EXPECT_FLOAT_EQ(r->RawValue[600], 1000.0f);
    // Broad red (peak not above five times the 700 - 780 nm mean): no band gain.
    for (int p = 0; p < 1024; ++p) box->Frame[p] = 0;
    // The red region averages about 1000, so the peak of 1000 is not above five times it and the
    // band gain is skipped.
    for (int p = 864; p < 1023; ++p) box->Frame[p] = 1000;  // 700.5 .. 779.5 nm
    box->Frame[363] = 1000;
    ASSERT_EQ(EngRawToPointsMatrix(box.e, r.r), 0);
    EXPECT_FLOAT_EQ(r->RawValue[363], 1000.0f);

    // A pixel equal to its dark: 0 before the matrix, negative after it.
    box->Dark.Count = 1;
    box->Dark.Exposure[0] = 1;
    for (int p = 0; p < 1024; ++p) {
        box->Dark.Frame[0][p] = 200;
        box->Frame[p] = 200;
    }
    box->Frame[1023] = 250;
    box->Matrix = static_cast<float*>(SpcAlloc(4 * sizeof(float)));
    const float m[4] = {1.0f, -1.0f, 0.0f, 1.0f};
    std::memcpy(box->Matrix, m, sizeof(m));
    // The 2 x 2 matrix, row by row, mixes the net counts of pixels 1022 and 1023, which are 0 and
    // 50. Row {1, -1} gives -50 and row {0, 1} gives 50, while NetPointValue and Corrected keep
    // the pre-matrix 0.
    box->MatrixSize = 2;
    box->BandGain.Count = 0;
    ASSERT_EQ(EngRawToPointsMatrix(box.e, r.r), 0);
    EXPECT_FLOAT_EQ(r->NetPointValue[1022], 0.0f);
    EXPECT_FLOAT_EQ(r->RawValue[1022], -50.0f);
    EXPECT_FLOAT_EQ(r->RawValue[1023], 50.0f);
    EXPECT_EQ(box->Corrected[1022], 0);
    // A matrix that throws a count far below zero still reads a linearity entry.
    box->Matrix[1] = -1.0e9f;
    for (int p = 0; p < 1024; ++p) box->Frame[p] = 200;
    box->Frame[1023] = 250;
    ASSERT_EQ(EngRawToPointsMatrix(box.e, r.r), 0);
    EXPECT_LT(r->RawValue[1022], -1.0e9f);
}

TEST(EngineConvert, ResamplingGridAndLeadingZeros) {
    ResultBox r;
    r->RawCount = 400;
    for (int i = 0; i < 400; ++i) {
        // The points start at 381.4 nm in 1-nm steps, all with value 2.
        r->RawWavelength[i] = 381.4f + static_cast<float>(i);
        r->RawValue[i] = 2.0f;
    }
    ASSERT_TRUE(DevResampleRawPoints(r.r, 380.0f, 780.0f, 1.0f));
    // A 1-nm grid from 380 to 780 inclusive has 401 values.
    EXPECT_EQ(r->Spectrum->Count, 401);
    EXPECT_FLOAT_EQ(r->Spectrum->StartNm, 380.0f);
    EXPECT_FLOAT_EQ(r->Spectrum->EndNm, 780.0f);
    // 380 and 381 lie before the first point and stay 0. Values are stored divided by the peak,
    // and the peak of 2 is kept as Scale and PeakValue.
    EXPECT_FLOAT_EQ(r->Spectrum->Values[0], 0.0f);
    EXPECT_FLOAT_EQ(r->Spectrum->Values[1], 0.0f);
    EXPECT_FLOAT_EQ(r->Spectrum->Values[2], 1.0f);  // normalised to the peak
    EXPECT_FLOAT_EQ(r->Spectrum->Scale, 2.0f);
    EXPECT_FLOAT_EQ(r->PeakValue, 2.0f);
    // A zero or negative step, or an end below the start, is refused.
    EXPECT_FALSE(DevResampleRawPoints(r.r, 380.0f, 780.0f, 0.0f));
    EXPECT_FALSE(DevResampleRawPoints(r.r, 380.0f, 780.0f, -1.0f));
    EXPECT_FALSE(DevResampleRawPoints(r.r, 780.0f, 380.0f, 1.0f));
}

TEST(EngineConvert, WavelengthTableRatioEdgesAndSmoothing) {
    ResultBox r;
    TSpectrum* s = r->Spectrum;
    s->Count = 11;
    s->StartNm = 500;
    s->EndNm = 510;
    s->Scale = 4.0f;
    // The values run from 0 to 1 in steps of 0.1 over 500 to 510 nm, and a Scale of 4 gives the
    // absolute level.
    for (int i = 0; i < 11; ++i) s->Values[i] = static_cast<float>(i) / 10.0f;
    // A uniform shift of one nanometre moves every value one place up.
    TShiftTable shift{2, {{400, 1.0f}, {600, 1.0f}}};
    EngApplyWavelengthTable(r.r, &shift);
    EXPECT_EQ(s->Count, 11);
    EXPECT_FLOAT_EQ(s->Values[0], 0.0f);  // before the first shifted point
    EXPECT_FLOAT_EQ(s->Values[5] * s->Scale, 4.0f * 0.4f);
    // The old peak of 1.0 at 510 nm moved past the end, so the spectrum is renormalised to the new
    // peak of 0.9 and Scale becomes 4 x 0.9.
    EXPECT_FLOAT_EQ(s->Scale, 4.0f * 0.9f);

    // The ratio covers 504 to 506 nm, which are indices 4 to 6, with factors 2, 3 and 0.5.
    TSpectrum ratio{};
    ratio.Count = 3;
    ratio.StartNm = 504;
    ratio.EndNm = 506;
    ratio.Scale = 1.0f;
    ratio.Values[0] = 2.0f;
    ratio.Values[1] = 3.0f;
    ratio.Values[2] = 0.5f;
    const float before4 = s->Values[4] * s->Scale, before5 = s->Values[5] * s->Scale,
                before9 = s->Values[9] * s->Scale;
    EngApplyRatioSpectrum(r.r, &ratio);
    EXPECT_FLOAT_EQ(s->Values[5] * s->Scale, before5 * 3.0f);
    EXPECT_FLOAT_EQ(s->Values[4] * s->Scale, before4 * 2.0f);
    EXPECT_FLOAT_EQ(s->Values[9] * s->Scale, before9);  // outside the ratio: factor 1

    // On a ramp from 0 to 10, the first three values take index 3's value and the last three take
    // index 7's.
    for (int i = 0; i < 11; ++i) s->Values[i] = static_cast<float>(i);
    EngFlattenEdges(r.r);
    EXPECT_FLOAT_EQ(s->Values[0], 3.0f);
    EXPECT_FLOAT_EQ(s->Values[2], 3.0f);
    EXPECT_FLOAT_EQ(s->Values[8], 7.0f);
    EXPECT_FLOAT_EQ(s->Values[10], 7.0f);
    s->Scale = 1.0f;
    // A single 3 at index 5, smoothed over a width of 3, spreads into 1 at indices 4, 5 and 6, and
    // Scale stays 1.
    for (int i = 0; i < 11; ++i) s->Values[i] = (i == 5) ? 3.0f : 0.0f;
    DevSmoothSpectrum(r.r, 3);
    EXPECT_FLOAT_EQ(s->Values[4], 1.0f);
    EXPECT_FLOAT_EQ(s->Values[5], 1.0f);
    EXPECT_FLOAT_EQ(s->Values[6], 1.0f);
    EXPECT_FLOAT_EQ(s->Scale, 1.0f);
}

namespace {

// Each test sets up the engine and builds a dark table with the fake's dark slope before any light
// is set. It then lights every pixel at the given level and clears the recorded calls.
struct MeasureFixture : ::testing::Test {
    EngineBox box;
    FakeInstrument fake;
    ResultBox r;
    void setUp(int sensorType, float level) {
        setUpEngine(box.e, sensorType, &fake);
        fake.darkSlope = 0.01f;
        ASSERT_EQ(EngDarkCalibrate(box.e, 0, 1, 0),
                  0);  // no shutter: the light is off for the darks
        for (int p = 0; p < 1024; ++p) fake.rate[p] = level;
        fake.calls.clear();
    }
    // Returns the largest raw count over pixels 0 to 1022.
    std::uint16_t rawPeak() { return *std::max_element(box->FrameRaw, box->FrameRaw + 1023); }
};

}  // namespace

TEST_F(MeasureFixture, FlatLightGivesAFlatSpectrum) {
    for (int sensorType : {1, 4, 5}) {
        SCOPED_TRACE(sensorType);
        fake = FakeInstrument{};
        // Type 1 is lit at 50 and the others at 0.05. The expected Scale, within 2 %, is the light
        // level itself, and the normalised spectrum is flat at 1.
        setUp(sensorType, sensorType == 1 ? 50.0f : 0.05f);
        ASSERT_EQ(EngMeasure(box.e, r.r, 1, 0, 0.0f, 1), 0)
            << box->FailureCode << " " << box->Exposure;
        // The result's integration time is the exposure the measurement settled on.
        EXPECT_EQ(r->IntegrationTime, static_cast<std::int32_t>(box->Exposure));
        EXPECT_EQ(r->Spectrum->Count, 401);
        EXPECT_FLOAT_EQ(r->Spectrum->StartNm, 380.0f);
        for (int i = 5; i < 396; i += 13) EXPECT_NEAR(r->Spectrum->Values[i], 1.0f, 0.002f) << i;
        EXPECT_NEAR(r->Spectrum->Scale, sensorType == 1 ? 50.0f : 0.05f,
                    0.02f * r->Spectrum->Scale);
    }
}

TEST_F(MeasureFixture, BrightLightSaturatesAtAFixedExposureButNotUnderAutoExposure) {
    // At a fixed exposure of 1000, the rate of 500 drives the raw peak above 60535. With auto
    // exposure the peak stays below 58981, and within 33000 once 100 is subtracted.
    setUp(1, 500.0f);
    ASSERT_EQ(EngMeasure(box.e, r.r, 0, 1000, 0.0f, 1), 0);
    EXPECT_GT(rawPeak(), 60535);
    ASSERT_EQ(EngMeasure(box.e, r.r, 1, 1000, 0.0f, 1), 0)
        << box->FailureCode << " " << box->Exposure;
    EXPECT_LT(rawPeak(), 58981);
    EXPECT_LE(rawPeak() - 100, 30000 + 3000);
}

TEST_F(MeasureFixture, ShutterClosesAroundTheDarkFrames) {
    setUp(1, 20.0f);
    box->HasShutter = 1;
    box->AutoDark = 1;
    box->DarkDone = 0;
    fake.controls.clear();
    ASSERT_EQ(EngMeasure(box.e, r.r, 1, 0, 0.0f, 1), 0);
    // Dark sequence (never made with this shutter): close, ladder, temperature, open;
    // then the search and the capture in the light; then the shutter dark.
    EXPECT_EQ(fake.controls, (std::vector<std::string>{"close", "temp", "open", "close", "open"}));
    for (std::size_t i = 0; i < fake.calls.size(); ++i) {
        // The first seven calls are the type 1 dark ladder and the last is the shutter dark at the
        // final exposure. Every call in between is taken in the light.
        const bool dark = i < 7 || i + 1 == fake.calls.size();
        EXPECT_EQ(fake.calls[i].dark, dark) << i;
    }
    EXPECT_EQ(fake.calls.back().exposure, box->Exposure);
    // One shutter dark step is stored at the measured exposure.
    EXPECT_EQ(box->ShutterDark.Count, 1u);
    EXPECT_EQ(box->ShutterDark.Exposure[0], box->Exposure);
}

TEST_F(MeasureFixture, FailuresLeaveTheResultUntouched) {
    setUp(1, 20.0f);
    struct Case {
        const char* name;
        std::int32_t count;
        std::int32_t sync;
        float frequency;
        float level;
        std::int32_t code;
    } cases[] = {{"count 0", 0, 0, 50.0f, 20.0f, kEngFailBadCount},
                 {"count -3", -3, 0, 50.0f, 20.0f, kEngFailBadCount},
                 {"frequency 0", 1, 1, 0.0f, 20.0f, kEngFailBadFrequency},
                 {"frequency -60", 1, 1, -60.0f, 20.0f, kEngFailBadFrequency},
                 {"no light", 1, 0, 50.0f, 0.0f, kEngFailNoSignal},
                 {"saturated", 1, 0, 50.0f, 1.0e6f, kEngFailSaturated}};
    // Each case must fail: counts 0 and -3, frequencies 0 and -60 under sync, no light, and a
    // level of 1e6 that saturates. Each must also leave the result as it was.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box->SyncMode = c.sync;
        box->SyncFrequency = c.frequency;
        for (float& v : fake.rate) v = c.level;
        // These odd values are written before each call to show that the failed measurement did
        // not touch the result.
        r->IntegrationTime = -5;
        r->Spectrum->Count = 7;
        r->RawCount = 3;
        EXPECT_EQ(EngMeasure(box.e, r.r, 1, 0, 0.0f, c.count), -1);
        EXPECT_EQ(box->FailureCode, c.code);
        EXPECT_EQ(r->IntegrationTime, -5);
        EXPECT_EQ(r->Spectrum->Count, 7);
        EXPECT_EQ(r->RawCount, 3);
    }
}
