// Dark tables and lookup, the dark sequence with the shutter, frame counts
// of the capture, averaging and the temperature correction.
#include <gtest/gtest.h>

#include <limits>

#include "base/shims.h"
#include "device/engine_measure.h"
#include "device/fake_engine_ops.h"

// The loop gives pixel 5 a dark of 900 + i at each of the seven ladder exposures. The four
// overrides below then pin known darks at 6, 20, 50 and 1000, so each lookup has an exact expected
// value.
TEST(EngineDark, LookupInterpolatesAndClampsToTheLadder) {
    EngineBox box;
    TDarkTable& t = box->Dark;
    const std::uint32_t ladder[] = {6, 10, 20, 50, 100, 500, 1000};
    t.Count = 7;
    for (int i = 0; i < 7; ++i) {
        t.Exposure[i] = ladder[i];
        t.Frame[i][5] = static_cast<std::uint16_t>(900 + i);
    }
    t.Frame[2][5] = 1000;                   // 20
    t.Frame[3][5] = 1300;                   // 50
    t.Frame[0][5] = 777;                    // 6
    t.Frame[6][5] = 1500;                   // 1000
    EXPECT_EQ(EngDarkAt(5, 30, &t), 1100);  // 1000 + 10 / 30 x 300 + 0.5 = 1100.5
    // Exposures at or below the first step read that step's dark, and exposures at or above the
    // last step read the last one: 3 and 6 both give 777, and 1000 and 4000 both give 1500.
    EXPECT_EQ(EngDarkAt(5, 3, &t), 777);
    EXPECT_EQ(EngDarkAt(5, 6, &t), 777);
    EXPECT_EQ(EngDarkAt(5, 1000, &t), 1500);
    EXPECT_EQ(EngDarkAt(5, 4000, &t), 1500);
    // An exposure that sits exactly on a step reads that step's dark.
    EXPECT_EQ(EngDarkAt(5, 50, &t), 1300);
    // Falling darks interpolate downwards; an empty table or a pixel outside gives 0.
    t.Frame[3][5] = 400;
    // 35 lies halfway between 20 (dark 1000) and 50 (dark now 400), so the dark is 1000 + 15 / 30
    // x (400 - 1000) = 700.
    EXPECT_EQ(EngDarkAt(5, 35, &t), 700);
    EXPECT_EQ(EngDarkAt(-1, 35, &t), 0);
    EXPECT_EQ(EngDarkAt(kEngMaxPixels, 35, &t), 0);
    TDarkTable empty{};
    EXPECT_EQ(EngDarkAt(5, 35, &empty), 0);
    // The shutter dark replaces the table only with auto dark and a shutter.
    box->ShutterDark.Count = 1;
    box->ShutterDark.Exposure[0] = 30;
    box->ShutterDark.Frame[0][5] = 42;
    box->AutoDark = 1;
    // Auto dark alone is not enough: without a shutter the table still gives 700 at 35.
    EXPECT_EQ(EngDark(box.e, 5, 35), 700);
    box->HasShutter = 1;
    // With the shutter as well, exposure 30 reads the shutter dark's 42 instead of the table.
    EXPECT_EQ(EngDark(box.e, 5, 30), 42);
}

// Each case fixes a sensor type, a maximum exposure and the fast flag, and lists the exposure
// ladder and frames per step the calibration must build. The last step follows MaxExposure (1000,
// 2000000, 500000), and with fast set an eighth step of 5000000 with one frame follows the 500000
// step.
TEST(EngineDark, LaddersAndTheShutterAroundTheDarkSequence) {
    struct Case {
        int sensorType;
        std::uint32_t maxExposure;
        std::int32_t fast;
        std::vector<std::uint32_t> exposures, frames;
    } cases[] = {{1, 1000, 0, {6, 10, 20, 50, 100, 500, 1000}, {4, 4, 4, 4, 4, 2, 1}},
                 {4,
                  2000000,
                  0,
                  {60, 1000, 5000, 20000, 50000, 100000, 2000000},
                  {30, 30, 30, 30, 10, 6, 4}},
                 {4,
                  500000,
                  1,
                  {60, 1000, 5000, 20000, 50000, 100000, 500000, 5000000},
                  {30, 30, 30, 30, 10, 6, 4, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sensorType);
        EngineBox box;
        FakeInstrument fake;
        setUpEngine(box.e, c.sensorType, &fake);
        box->MaxExposure = c.maxExposure;
        box->HasShutter = 1;
        fake.temperature = 31.5f;
        // Every pixel is lit at rate 5, so the dark value of 100 checked below shows that each
        // step was read with the shutter closed.
        for (float& r : fake.rate) r = 5.0f;
        ASSERT_EQ(EngDarkCalibrate(box.e, c.fast, 1, 1), 0);
        ASSERT_EQ(box->Dark.Count, c.exposures.size());
        // There is one instrument call per ladder step, each at that step's exposure and marked
        // dark.
        ASSERT_EQ(fake.calls.size(), c.exposures.size());
        for (std::size_t i = 0; i < c.exposures.size(); ++i) {
            EXPECT_EQ(box->Dark.Exposure[i], c.exposures[i]);
            EXPECT_EQ(box->Dark.Frames[i], c.frames[i]);
            EXPECT_EQ(fake.calls[i].exposure, c.exposures[i]);
            EXPECT_TRUE(fake.calls[i].dark);
            EXPECT_EQ(box->Dark.Frame[i][100], 100);  // dark only: the shutter was closed
        }
        // The shutter closes once before the ladder, the temperature is read, and the shutter
        // opens again after the last step.
        EXPECT_EQ(fake.controls, (std::vector<std::string>{"close", "temp", "open"}));
        EXPECT_EQ(box->DarkDone, 1);
        EXPECT_EQ(box->DarkFastMode, c.fast);
        // The temperature read during the sequence is kept with the table.
        EXPECT_FLOAT_EQ(box->DarkTableTemperature, 31.5f);
    }
    // Multiplier 0 is 1; a failed last read fails the sequence.
    EngineBox box;
    FakeInstrument fake;
    setUpEngine(box.e, 1, &fake);
    fake.failReads = true;
    // Every read fails here, so the sequence returns -1 with the read failure code. The first step
    // still holds 4 frames, the same as in the type 1 case above.
    EXPECT_EQ(EngDarkCalibrate(box.e, 0, 0, 1), -1);
    EXPECT_EQ(box->FailureCode, kEngFailRead);
    EXPECT_EQ(box->Dark.Frames[0], 4u);
}

// A table is whole only when every step was read: a failed step anywhere
// (before a good last one too) fails the sequence, and a dark that was whole
// before no longer counts once a sequence has overwritten part of it.
TEST(EngineDark, AFailedStepAnywhereLeavesNoDark) {
    // Type 1 builds seven steps, so failed moves the failing read over each of them in turn.
    for (int failed = 0; failed < 7; ++failed) {
        SCOPED_TRACE(failed);
        EngineBox box;
        FakeInstrument fake;
        setUpEngine(box.e, 1, &fake);
        box->HasShutter = 1;
        // A whole dark is made first, so the later failure has one to invalidate.
        ASSERT_EQ(EngDarkCalibrate(box.e, 0, 1, 1), 0);
        ASSERT_EQ(box->DarkDone, 1);
        fake.calls.clear();
        // The calls were just cleared, so failReadAt counts from the first read of the next
        // sequence.
        fake.failReadAt = failed;
        EXPECT_EQ(EngBuildDarkTable(box.e, 1, 0), -1);
        // The calls are cleared again, so the failing read index also applies to the full
        // calibration below.
        fake.calls.clear();
        EXPECT_EQ(EngDarkCalibrate(box.e, 0, 1, 1), -1);
        EXPECT_EQ(box->FailureCode, kEngFailRead);
        EXPECT_EQ(box->DarkDone, 0);
        // The shutter opens again all the same.
        EXPECT_EQ(fake.controls.back(), "open");
    }
}

// Each case sets the sensor type, sync mode, sync frequency, sync cycles, frame count and
// exposure. It then checks the single instrument call the capture makes: its kind, its frame count
// and its rate.
TEST(EngineCapture, FrameCountsBySensorAndSync) {
    struct Case {
        const char* name;
        int sensorType, sync;
        float frequency;
        std::int32_t cycles, count;
        std::uint32_t exposure;
        char kind;
        std::uint32_t frames, rate;
    } cases[] = {
        {"type 5, sync 60 Hz, short", 5, 1, 60.0f, 1, 1, 1000, 'r', 28, 0},
        {"type 5, sync, longer than a period", 5, 1, 60.0f, 1, 2, 30000, 'r', 6, 0},
        {"type 4, no sync, 3000", 4, 0, 30.0f, 1, 1, 3000, 's', 8, 299},
        {"type 4, no sync, 3 frames long (kept, not lowered to none)", 4, 0, 30.0f, 1, 3, 30000,
         's', 3, 32},
        {"type 4, sync 50 Hz, two cycles", 4, 1, 50.0f, 2, 1, 1000, 's', 28, 746},
        {"type 4, sync 1 Hz, one period too many frames", 4, 1, 1.0f, 5, 1, 60, 's', 300, 2500},
        {"type 4, sync, beyond a period", 4, 1, 50.0f, 1, 2, 30000, 'r', 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineBox box;
        FakeInstrument fake;
        setUpEngine(box.e, c.sensorType, &fake);
        box->SyncMode = c.sync;
        box->SyncFrequency = c.frequency;
        box->SyncCycles = c.cycles;
        box->Exposure = c.exposure;
        // Every case makes exactly one instrument call per capture.
        ASSERT_EQ(EngCaptureFrames(box.e, c.count), 0);
        ASSERT_EQ(fake.calls.size(), 1u);
        EXPECT_EQ(fake.calls[0].kind, c.kind);
        EXPECT_EQ(fake.calls[0].frames, c.frames);
        EXPECT_EQ(fake.calls[0].rate, c.rate);
        // The capture records the exposure it used as LastExposure.
        EXPECT_EQ(box->LastExposure, c.exposure);
    }
}

TEST(EngineCapture, SeriesFallsBackAndBadSettingsReadNothing) {
    EngineBox box;
    FakeInstrument fake;
    setUpEngine(box.e, 4, &fake);
    box->Exposure = 3000;
    // The series read fails, so the capture falls back to a plain read. The second call is of kind
    // 'r' with 8 frames, the same frame count the series case at exposure 3000 used above.
    fake.failSeries = true;
    for (float& r : fake.rate) r = 2.0f;
    ASSERT_EQ(EngCaptureFrames(box.e, 1), 0);
    ASSERT_EQ(fake.calls.size(), 2u);
    EXPECT_EQ(fake.calls[1].kind, 'r');
    EXPECT_EQ(fake.calls[1].frames, 8u);
    EXPECT_EQ(box->Frame[10], 6100);
    EXPECT_EQ(box->LastNetPeak, 6100u);  // no dark table yet: a dark of 0
    // The plain reads failing too: the capture reports it (plain and long sensors).
    fake.failReads = true;
    EXPECT_EQ(EngCaptureFrames(box.e, 1), -1);
    EXPECT_EQ(box->FailureCode, kEngFailRead);
    // A type 1 sensor without the matrix flag takes the other read path, which must report the
    // failure the same way.
    box->SensorType = 1;
    box->MatrixSensor = 0;
    EXPECT_EQ(EngCaptureFrames(box.e, 3), -1);
    EXPECT_EQ(box->FailureCode, kEngFailRead);
    box->SensorType = 4;
    box->MatrixSensor = 1;
    fake.failReads = false;
    fake.calls.clear();
    // Zero, negative and the most negative counts are all rejected with the bad-count code.
    for (std::int32_t count : {0, -1, std::numeric_limits<std::int32_t>::min()}) {
        EXPECT_EQ(EngCaptureFrames(box.e, count), -1);
        EXPECT_EQ(box->FailureCode, kEngFailBadCount);
    }
    box->SyncMode = 1;
    box->SyncFrequency = 0.0f;
    // Sync with a frequency of 0 is rejected with its own code.
    EXPECT_EQ(EngCaptureFrames(box.e, 1), -1);
    EXPECT_EQ(box->FailureCode, kEngFailBadFrequency);
    // None of the rejected settings reached the instrument: calls was cleared before them and
    // stays empty.
    EXPECT_TRUE(fake.calls.empty());
}

TEST(EngineCapture, AveragingTruncates) {
    EngineBox box;
    FakeInstrument fake;
    setUpEngine(box.e, 1, &fake);
    // The replacement reader captures nothing, so its state lives in statics. Each call fills
    // every pixel with the next value of sequence and advances next.
    static std::vector<std::uint16_t> sequence;
    static std::size_t next;
    box->Ops.ReadFrames = [](TMeasureEngine* e, std::uint16_t* d, std::uint32_t x, std::uint32_t) {
        e->Exposure = x;
        for (int p = 0; p < e->PixelCount; ++p) d[p] = sequence[next];
        ++next;
        return 0;
    };
    for (auto seq : {std::vector<std::uint16_t>{10, 11, 12}, std::vector<std::uint16_t>{10, 10, 11},
                     std::vector<std::uint16_t>{65535, 65535, 65535}}) {
        sequence = seq;
        next = 0;
        box->Exposure = 50;
        ASSERT_EQ(EngCaptureFrames(box.e, 3), 0);
        // next reaches 3, so the reader ran once per frame.
        EXPECT_EQ(next, 3u);
        // Sums are taken in 32 bits and divided with truncation: 10 + 11 + 12 = 33 gives 11, and
        // 10 + 10 + 11 = 31 gives 10. Three counts of 65535 sum to 196605, which gives 65535
        // without wrapping.
        const std::uint32_t sum = seq[0] + seq[1] + seq[2];
        EXPECT_EQ(box->Frame[7], sum / 3);
    }
}

TEST(EngineCapture, TemperatureCorrectionInterpolatesTheGainRows) {
    EngineBox box;
    FakeInstrument fake;
    setUpEngine(box.e, 1, &fake);
    // Column 0 of each gain row holds its temperature, 15 + r degrees. Columns 1 to 256 hold the
    // gains of pixels 0 to 255, all 1 except pixel 10 in rows 5, 6 and 29.
    for (int r = 0; r < kEngTempGainRows; ++r) {
        box->TemperatureGain[r][0] = static_cast<float>(15 + r);
        for (int p = 0; p < 256; ++p) box->TemperatureGain[r][1 + p] = 1.0f;
    }
    box->TemperatureGain[5][1 + 10] = 0.98f;  // 20 degrees
    box->TemperatureGain[6][1 + 10] = 1.00f;  // 21 degrees
    box->TemperatureGain[29][1 + 10] = 0.5f;  // 44 degrees
    // A single dark step at exposure 100 matches the exposure, so every pixel's dark is 100 and
    // the net count is 1090 - 100 = 990.
    box->Dark.Count = 1;
    box->Dark.Exposure[0] = 100;
    for (int p = 0; p < 1024; ++p) box->Dark.Frame[0][p] = 100;
    box->Exposure = 100;
    auto correct = [&](float t) {
        for (int p = 0; p < 1024; ++p) box->Frame[p] = 1090;
        EngTempCorrect(box.e, t);
        return box->Frame[10];
    };
    // At 20.5 degrees pixel 10's gain lies halfway between 0.98 and 1.00. The corrected count is
    // the dark plus the net divided by that gain.
    const float g = 0.98f + (1.00f - 0.98f) * 0.5f;
    EXPECT_NEAR(g, 0.99f, 1e-6f);
    EXPECT_EQ(correct(20.5f), static_cast<std::uint16_t>(100.0f + 990.0f / g));
    // 50 degrees is above the last row, so row 29's gain of 0.5 applies: 100 + 990 / 0.5 = 2080.
    EXPECT_EQ(correct(50.0f), 100 + 990 * 2);  // clamped to 44 degrees
    EXPECT_EQ(correct(-1.0f), 1090);
    EXPECT_EQ(correct(std::numeric_limits<float>::quiet_NaN()), 1090);
    // Repeating 20.5 after the NaN gives the same result as the first time.
    EXPECT_EQ(correct(20.5f), static_cast<std::uint16_t>(100.0f + 990.0f / g));
    EXPECT_EQ(box->Frame[300], 1090);  // beyond the 256 pixels of the table
    // A table never loaded leaves the frame alone.
    std::memset(box->TemperatureGain, 0, sizeof(box->TemperatureGain));
    EXPECT_EQ(correct(20.5f), 1090);
}

namespace {
// The counter source hook reads this value, so the test sets the time directly.
std::int64_t gTimerNow = 0;
std::int64_t timerCounter() { return gTimerNow; }
}  // namespace

TEST(EngineTimer, SecondsSinceTheStartOnTheCounter) {
    SpcSetCounterSource(timerCounter);
    const std::int64_t f = SpcCounterFrequency();
    TEngTimer t{};
    // A zeroed timer reports 0 elapsed.
    EXPECT_EQ(EngTimerElapsed(&t), 0.0f);  // not started
    gTimerNow = 1000;
    EngTimerStart(&t);
    EXPECT_EQ(t.Frequency, static_cast<float>(f));
    EXPECT_EQ(t.StartCount, 1000);
    // One and a half counter frequencies after the start is 1.5 seconds.
    gTimerNow = 1000 + f * 3 / 2;
    EXPECT_FLOAT_EQ(EngTimerElapsed(&t), 1.5f);
    EXPECT_FLOAT_EQ(t.LastElapsed, 1.5f);
    // A further quarter of the frequency adds 0.25 s, still measured from the same start.
    gTimerNow += f / 4;
    EXPECT_FLOAT_EQ(EngTimerElapsed(&t), 1.75f);
    // The hook is set back to nullptr, so this test's counter does not stay installed.
    SpcSetCounterSource(nullptr);
}
