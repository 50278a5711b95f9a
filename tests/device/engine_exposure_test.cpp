// Exposure search, synchronised search and the snap to the flicker period,
// against an instrument behind the operation table.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "device/fake_engine_ops.h"

namespace {

// Each test calls setUp with a sensor type before using box. setUp binds the fake instrument, runs
// one dark calibration at its default dark of 100, and then empties the read log, so that
// fake.calls holds only the reads made by the search under test.
struct SearchFixture : ::testing::Test {
    EngineBox box;
    FakeInstrument fake;
    void setUp(int sensorType) {
        setUpEngine(box.e, sensorType, &fake);
        ASSERT_EQ(EngDarkCalibrate(box.e, 0, 1, 0), 0);
        fake.calls.clear();
    }
    // Returns the largest count above the stored dark at the current exposure, over pixels 0 to
    // 1022. Pixels at or below their dark add nothing, so a frame with no light gives 0.
    std::uint16_t peakNet() {
        std::uint32_t best = 0;
        for (int p = 0; p < 1023; ++p) {
            const std::uint16_t d = EngDarkAt(p, box->Exposure, &box->Dark);
            if (box->Frame[p] > d) best = std::max<std::uint32_t>(best, box->Frame[p] - d);
        }
        return static_cast<std::uint16_t>(best);
    }
};

}  // namespace

// The expected pairs fix the rounding. With LongExposure set, values go up (999 to 1000, 5001 to
// 6000, 12345 to 14000), while 0 and the largest uint32 come back unchanged. Without it, 1234 goes
// down to 1200, 777 to 770 and 501 to 500, but 321 and 1000 are kept.
TEST(EngineExposure, RoundingOnBothDeviceClasses) {
    EngineBox box;
    struct Case {
        int longExposure;
        std::uint32_t in, out;
    } cases[] = {{1, 999, 1000},    {1, 1000, 1000}, {1, 5001, 6000},
                 {1, 12345, 14000}, {1, 0, 0},       {1, 4294967295u, 4294967295u},
                 {0, 1234, 1200},   {0, 777, 770},   {0, 321, 321},
                 {0, 1000, 1000},   {0, 501, 500}};
    for (const Case& c : cases) {
        box->LongExposure = c.longExposure;
        EXPECT_EQ(EngRoundExposure(box.e, c.in), c.out) << c.longExposure << " " << c.in;
    }
    // 600 x 20000 / 24000 gives 500, the same scaling the sync test traces. A product too large
    // for 32 bits, such as 4e9 x 60000 / 1, is expected to clamp to the largest uint32. A signal
    // of 0 is expected to give 100000000.
    EXPECT_EQ(EngScaleExposure(600, 20000, 0), 100000000u);
    EXPECT_EQ(EngScaleExposure(600, 20000, 24000), 500u);
    EXPECT_EQ(EngScaleExposure(4000000000u, 60000, 1), 4294967295u);
}

// Modes 0 to 2 give fixed aims of 10000, 20000 and 30000. Only mode 3 uses TargetLevelSetting,
// here 45000, and modes 4 and 5 both fall back to 20000.
TEST(EngineExposure, TargetByMode) {
    EngineBox box;
    box->TargetLevelSetting = 45000;
    const std::uint32_t expected[] = {10000, 20000, 30000, 45000, 20000, 20000};
    for (int mode = 0; mode < 6; ++mode) {
        box->TargetMode = mode;
        EXPECT_EQ(EngTargetCount(box.e), expected[mode]) << mode;
    }
}

// With no shutter on sensor type 1, the test expects the mode-3 aim to be raised from 45000 to
// 55000, with a tolerance of a tenth of the setting (4500).
TEST_F(SearchFixture, ModeThreeWithoutShutterAimsAtTargetPlusTenThousand) {
    setUp(1);
    fake.rate[500] = 60.0f;  // counts per ms over a dark of 100
    box->TargetMode = 3;
    box->TargetLevelSetting = 45000;
    ASSERT_EQ(EngAutoExpose(box.e), 0);
    EXPECT_EQ(box->TargetLevel, 55000);
    EXPECT_EQ(box->Tolerance, 4500);
    EXPECT_EQ(box->Exposure, 910u);  // 60 -> 60 x 55000 / 3600 = 916, rounded down to 910
    // The frame left behind by the search must land inside the band of aim plus or minus
    // tolerance, here 50500 to 59500.
    const std::uint16_t net = peakNet();
    EXPECT_GE(net, 55000 - 4500);
    EXPECT_LE(net, 55000 + 4500);
}

TEST_F(SearchFixture, HighDarkLowersTheAim) {
    setUp(1);
    // The dark is recalibrated after changing darkBase, so the stored dark matches the new 20000.
    fake.darkBase = 20000.0f;
    ASSERT_EQ(EngDarkCalibrate(box.e, 0, 1, 0),
              0);  // no shutter: darks are taken with the light off
    fake.rate[500] = 10.0f;
    // At the 1000 maximum, rate 10 gives only 10000 above the dark, far below the 36981 aim, so
    // the exposure is expected to stay at 1000.
    ASSERT_EQ(EngExposureSearch(box.e, 40000, 4000), 0);
    EXPECT_EQ(box->TargetLevel, 36981);  // 58981 - 20000 - 2000
    EXPECT_EQ(box->Exposure, 1000u);
}

// The expected log shows tenfold steps of 6, 60 and 600, then a single fine-stage read at the 1000
// maximum. At a rate of 1, none of these reads gets 3000 above the dark.
TEST_F(SearchFixture, WeakLightRunsTheFineStageAtTheMaximum) {
    setUp(1);
    fake.rate[500] = 1.0f;  // 1100 at 1000 ms: never 3000 above the dark
    ASSERT_EQ(EngAutoExpose(box.e), 0);
    EXPECT_EQ(box->Exposure, 1000u);
    ASSERT_EQ(fake.calls.size(), 4u);
    EXPECT_EQ(fake.calls[0].exposure, 6u);
    EXPECT_EQ(fake.calls[1].exposure, 60u);
    EXPECT_EQ(fake.calls[2].exposure, 600u);
    EXPECT_EQ(fake.calls[3].exposure, 1000u);
}

TEST_F(SearchFixture, FailuresEndWithTheirCode) {
    struct Case {
        const char* name;
        float rate, darkBase;
        bool failReads;
        std::int32_t code;
        std::uint32_t exposure;
    } cases[] = {
        {"no light", 0.0f, 100.0f, false, kEngFailNoSignal, 1000},
        {"saturated at the shortest exposure", 100000.0f, 100.0f, false, kEngFailSaturated, 6},
        {"dark beyond the room for any aim", 1.0f, 58000.0f, false, kEngFailDarkTooHigh, 0},
        {"read fails", 10.0f, 100.0f, true, kEngFailRead, 0}};
    // fake and box are shared across iterations. Copying a fresh FakeInstrument and calling setUp
    // again makes each case start from the same state.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeInstrument local;
        fake = local;
        setUp(1);
        fake.darkBase = c.darkBase;
        ASSERT_EQ(EngDarkCalibrate(box.e, 0, 1, 0), 0);
        // The rate is set on every pixel here, unlike the single-pixel tests above.
        for (float& r : fake.rate) r = c.rate;
        fake.failReads = c.failReads;
        EXPECT_EQ(EngAutoExpose(box.e), -1);
        EXPECT_EQ(box->FailureCode, c.code);
        // A zero in the table means the exposure is not checked for that case.
        if (c.exposure) {
            EXPECT_EQ(box->Exposure, c.exposure);
        }
        // The cap on reads checks that each failing search ends instead of retrying without limit.
        EXPECT_LE(fake.calls.size(), 25u);
    }
}

TEST_F(SearchFixture, SyncSearchAtSixtyHertzReadsOneWindowAndSnaps) {
    setUp(4);
    box->SyncMode = 1;
    box->SyncFrequency = 60.0f;
    box->PrescanLevel = 0.5f;                              // minimum signal 15000
    // 40 counts per us over 600 us gives 24000 above the dark. That is above the 15000 minimum, so
    // one series read is expected to end the search.
    for (int p = 400; p < 600; ++p) fake.rate[p] = 40.0f;  // counts per us
    ASSERT_EQ(EngAutoExpose(box.e), 0);
    ASSERT_FALSE(fake.calls.empty());
    // W = 20000 us; at 600 us: trunc(20000 / 940 + 0.5) = 21, lowered to 20, at 1063 frames/s.
    EXPECT_EQ(fake.calls[0].kind, 's');
    EXPECT_EQ(fake.calls[0].exposure, 600u);
    EXPECT_EQ(fake.calls[0].frames, 20u);
    EXPECT_EQ(fake.calls[0].rate, 1063u);
    EXPECT_EQ(fake.calls.size(), 1u);
    // 600 x 20000 / 24000 = 500, snapped to P/32 = 520 (520 / 500 <= 1.414).
    EXPECT_EQ(box->Exposure, 520u);
}

// Zero, negative, NaN and infinite frequencies must all be rejected before any read is made. The
// log is cleared on each pass, so the empty check covers only that pass.
TEST_F(SearchFixture, SyncSearchFailures) {
    setUp(4);
    box->SyncMode = 1;
    box->PrescanLevel = 0.5f;
    for (float f : {0.0f, -50.0f, std::numeric_limits<float>::quiet_NaN(),
                    std::numeric_limits<float>::infinity()}) {
        box->SyncFrequency = f;
        fake.calls.clear();
        EXPECT_EQ(EngAutoExpose(box.e), -1);
        EXPECT_EQ(box->FailureCode, kEngFailBadFrequency);
        EXPECT_TRUE(fake.calls.empty());
    }
    box->SyncFrequency = 50.0f;
    for (float& r : fake.rate) r = 1000.0f;  // saturated even at 60 us
    EXPECT_EQ(EngAutoExpose(box.e), -1);
    EXPECT_EQ(box->FailureCode, kEngFailSaturated);
    EXPECT_LE(fake.calls.size(), 20u);
    for (float& r : fake.rate) r = 0.0f;
    EXPECT_EQ(EngAutoExpose(box.e), -1);
    EXPECT_EQ(box->FailureCode, kEngFailNoSignal);
    // When no signal is found, the engine is expected to leave the exposure at MaxExposure.
    EXPECT_EQ(box->Exposure, box->MaxExposure);
}

// At 100 Hz, P = 10000 us. With slope 1, the expected results are 3000 to 2500 (P/4), 4000 to 5000
// (P/2), 26000 to 30000, 24000 to 20000, and 10000 unchanged. A slope of 20 moves 4000 down to
// 2500 instead.
TEST(EngineExposure, SnapToPeriod) {
    EngineBox box;
    box->SensorType = 4;
    box->LongExposure = 1;
    EngApplyDefaults(box.e);
    box->SyncFrequency = 100.0f;  // P = 10000 us
    struct Case {
        std::uint32_t b;
        float slope;
        std::uint32_t out;
    } cases[] = {{3000, 1.0f, 2500},   {4000, 1.0f, 5000},   {4000, 20.0f, 2500},
                 {26000, 1.0f, 30000}, {24000, 1.0f, 20000}, {10000, 1.0f, 10000}};
    for (const Case& c : cases) {
        box->Exposure = c.b;
        EXPECT_EQ(EngSnapToPeriod(box.e, c.slope, 58982.0f), c.out) << c.b;
        // EngSnapToPeriod also writes its result back into Exposure, besides returning it.
        EXPECT_EQ(box->Exposure, c.out);
    }
    // 50 Hz and 60 Hz on a plain sensor (milliseconds): P = 20 and 16.67.
    EngineBox plain;
    plain->SensorType = 1;
    EngApplyDefaults(plain.e);
    plain->SyncFrequency = 50.0f;
    plain->Exposure = 7;  // 20, 10, then 5 lies below the shortest exposure (6): 10
    EXPECT_EQ(EngSnapToPeriod(plain.e, 1.0f, 58982.0f), 10u);
    plain->Exposure = 3;  // ... 5, 2: 5 / 3 > 1.414, so 2
    plain->MinExposure = 1;
    EXPECT_EQ(EngSnapToPeriod(plain.e, 1.0f, 58982.0f), 2u);
    // MinExposure is put back to the default 6, so the cases that follow use the usual floor.
    plain->MinExposure = 6;
    plain->Exposure = 55;  // 2 periods + 15 > 10: 3 periods
    EXPECT_EQ(EngSnapToPeriod(plain.e, 1.0f, 58982.0f), 60u);
    plain->SyncFrequency = 60.0f;
    plain->Exposure = 40;  // 2 periods + 6.67 < 8.33: 33
    EXPECT_EQ(EngSnapToPeriod(plain.e, 1.0f, 58982.0f), 33u);
}
