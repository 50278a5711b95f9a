/*
 * Tests capture dispatch against a fake device table. Each dispatch test registers fake
 * instruments by slot, giving model, protocol, firmware age and sync mode. It then calls a
 * dispatch entry point and checks the fake's call log, its hold count and the result records. The
 * DispatchTest fixture keeps a DispatchFixtureScope over the fake for each test's life. At
 * teardown it releases any hung capture and waits for background capture tasks, so a worker left
 * running by a timeout test does not outlive the fake. The helpers for exposure units, capture
 * routes, sub-model texts and saturation are tested without the fixture.
 */
#include "app/capture/measure_dispatch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "app/capture/capture_tasks.h"
#include "app/capture/exposure_units.h"
#include "app/settings/pfd_band.h"
#include "colour/records.h"
#include "fake_dispatch_devices.h"

namespace {

// Frees a record with SpcFreeResult, the counterpart of SpcNewResult in newResult, so every record
// a test makes is released through that pair even when an assertion returns early.
struct ResultDeleter {
    void operator()(TMeasureResult* r) const { SpcFreeResult(r); }
};
using ResultPtr = std::unique_ptr<TMeasureResult, ResultDeleter>;
ResultPtr newResult() { return ResultPtr(SpcNewResult()); }

class DispatchTest : public ::testing::Test {
protected:
    // Hung fakes are released first: a worker still blocked inside a capture would keep the idle
    // wait from succeeding within its 10000 limit, and the fake must outlive every worker that
    // uses it.
    void TearDown() override {
        api.releaseHangs();
        EXPECT_TRUE(WaitCaptureTasksIdle(10000));
    }
    // Declared before scope, so the fake is built first and destroyed last, and the scope never
    // refers to a destroyed fake.
    FakeDispatchDevices api;
    DispatchFixtureScope scope{&api};
};

// A time chosen for instruments of both units reaches each in its own unit,
// rounded to the nearest and held within its own range; a plain number (a
// page of one instrument) stays as it is.
TEST(ExposureUnits, ATaggedTimeTakesEachInstrumentsUnitAndRange) {
    const struct {
        int time;
        bool microseconds;  // the unit of the choice
        bool illuminance;   // of the instrument
        bool longExposure;  // of the instrument
        int taken;
    } cases[] = {
        {300, true, true, false, 6},          // 0.3 ms: the least it takes
        {70000, true, true, false, 70},       // not 70000 ms (4464 in 16 bits)
        {1000000, true, true, false, 1000},   // 1000 ms: its most
        {1000000, true, false, false, 1000},  // a luminance instrument takes up to 20000 ms
        {6499, true, true, false, 6},         // rounded to the nearest ms
        {6500, true, true, false, 7},
        {300, true, true, true, 300},  // its own unit: as chosen
        {6, false, true, true, 6000},  // 6 ms on a microsecond instrument
        {100, false, true, true, 100000},
        {20000, false, false, true, 1000000},  // 20 s: beyond its most
        {20000, false, false, false, 20000},
        {2000, false, true, false, 1000},  // beyond an illuminance instrument's most
        {0, false, true, false, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.time << (c.microseconds ? " us" : " ms") << " to "
                                        << (c.longExposure ? "us" : "ms") << " instrument");
        // The tag carries the unit with the number. ExposureTimeOf is given the opposite default
        // unit, so getting the chosen unit back shows that the tag, not the default, decides it.
        const int tagged = TaggedExposure(c.time, c.microseconds);
        EXPECT_TRUE(IsTaggedExposure(tagged));
        const TExposureTime back = ExposureTimeOf(tagged, !c.microseconds);
        EXPECT_EQ(back.Time, c.time);
        EXPECT_EQ(back.Microseconds, c.microseconds);
        // 300 µs is 0.3 ms, which rounds to 0 and is raised to the illuminance instrument's least,
        // 6. 6499 µs rounds to 6 and 6500 µs to 7. 20000 ms on a microsecond instrument would be
        // 20000000 µs and is held at 1000000.
        EXPECT_EQ(InstrumentExposure(tagged, c.illuminance, c.longExposure), c.taken);
    }
    // Untagged numbers, including negative and out-of-range ones, pass through unchanged on either
    // kind of instrument.
    for (const int plain : {-1, 13, 70000, 1000000}) {
        EXPECT_FALSE(IsTaggedExposure(plain));
        EXPECT_EQ(InstrumentExposure(plain, true, false), plain);
        EXPECT_EQ(InstrumentExposure(plain, true, true), plain);
    }
}

TEST(CaptureRoute, ByProtocolModelFirmwareAndSync) {
    struct Case {
        std::uint16_t protocol;
        const char* model;
        bool oldFirmware;
        int sync;
        TCaptureRoute route;
    };
    const Case cases[] = {
        {258, "RX410N", false, 1, TCaptureRoute::DeviceMeasure},
        {259, "RX410N", false, 1, TCaptureRoute::EngineMeasure},
        {259, "RX410N", false, 0, TCaptureRoute::AveragedMeasure},
        {259, "RX410D", true, 1, TCaptureRoute::DeviceMeasure},
        {259, "RX410D", false, 0, TCaptureRoute::DeviceMeasure},
        {259, "RX410D", false, 1, TCaptureRoute::EngineMeasure},
        {262, "LQM800", false, 0, TCaptureRoute::DeviceMeasure},
        {262, "WN004", false, 0, TCaptureRoute::DeviceMeasure},
        {262, "WN004", true, 0, TCaptureRoute::DeviceMeasure},
        {262, "HT500N", true, 0,
         TCaptureRoute::AveragedMeasure},  // old firmware matters for RX410D only
        {100, "HT500N", false, 0, TCaptureRoute::DeviceMeasure},
    };
    // In these cases protocols 258 and 100 give the device routine. Protocol 259 goes by sync (1:
    // engine, 0: averaged), except that RX410D with old firmware or sync 0 stays on the device
    // routine. On 262 only HT500N goes to the averaged routine.
    for (const Case& c : cases)
        EXPECT_EQ(SelectCaptureRoute(c.protocol, c.model, c.oldFirmware, c.sync), c.route)
            << c.model << " " << c.protocol << " old " << c.oldFirmware << " sync " << c.sync;
}

TEST(SubModel, TableNamesAndIdTexts) {
    struct Case {
        int kind;
        const char* serial;
        int position;
        const char* name;  // null: the model name is kept
        const char* id;
    };
    // An id text is the serial, then the position, then, for kinds with an angle list, an
    // underscore, the angle and a two-byte mark: kind 3, serial 00001, position 2 gives 00001, 2,
    // _60. A position outside the kind's angle list gives an empty text. Kinds 0 and 9 have no
    // name and no angle part.
    const Case cases[] = {
        {3, "00001", 2, "KX-2773", "000012_60\xA2\x58"},
        {3, "00001", 3, "KX-2773", "000013_-60\xA2\x58"},
        {3, "00001", 4, "KX-2773", ""},  // position outside the angle list
        {3, "00001", 0, "KX-2773", ""},
        {1, "A", 4, "KX-2774", "A4_60\xA2\x58"},
        {2, "B", 1, "KX-2764", "B1_0\xA2\x58"},
        {4, "S", 9, "PWL-2760", "S9"},
        {5, "00001", 2, "KX-2770B", "000012"},
        {6, "C", 2, "KX-2764-5", "C2_15\xA2\x58"},
        {7, "C", 6, "KX-2764-6", "C6_75\xA2\x58"},
        {8, "C", 2, "KX-2764-5", "C2_30\xA2\x58"},  // same name as kind 6, other angles
        {8, "C", 6, "KX-2764-5", ""},
        {0, "00001", 2, nullptr, "000012"},
        {9, "00001", 2, nullptr, "000012"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        if (c.name == nullptr)
            EXPECT_EQ(SubModelName(c.kind), nullptr);
        else
            EXPECT_STREQ(SubModelName(c.kind), c.name);
        char text[36];
        // Pre-filling with 'x' means an empty expected text passes only if the builder writes a
        // terminator even when it produces nothing else.
        std::memset(text, 'x', sizeof text);
        BuildSubModelIdText(c.kind, c.serial, c.position, text);
        EXPECT_STREQ(text, c.id);
    }
    // A long serial is cut to 35 characters and its terminator.
    char text[36];
    // 31 serial characters plus 2 plus _60 make 35, which fills the 36-byte buffer with its
    // terminator, so the two-byte mark is the part dropped.
    BuildSubModelIdText(3, "0123456789012345678901234567890", 2, text);
    EXPECT_EQ(std::strlen(text), 35u);
    EXPECT_EQ(std::string(text), std::string("0123456789012345678901234567890") + "2_60");
}

TEST(Saturation, FirstThousandAndTwentyFourCounts) {
    auto r = newResult();
    EXPECT_FALSE(IsSaturated(r.get()));
    // Only indexes 0 to 1023 are examined: 60535 there is below the limit and 60536 reaches it,
    // while 65535 at indexes 1024 and 1025 is ignored.
    r->RawPixels[1023] = 60535;
    EXPECT_FALSE(IsSaturated(r.get()));
    r->RawPixels[1023] = 60536;
    EXPECT_TRUE(IsSaturated(r.get()));
    r->RawPixels[1023] = 0;
    r->RawPixels[1024] = 65535;
    r->RawPixels[1025] = 65535;
    EXPECT_FALSE(IsSaturated(r.get()));
    r->RawPixels[0] = 65535;
    EXPECT_TRUE(IsSaturated(r.get()));
    // A null record is answered with false.
    EXPECT_FALSE(IsSaturated(nullptr));
}

TEST_F(DispatchTest, RunsTheRoutineOfTheRouteWithTheCallersArguments) {
    api.add(0, "RX410N", 258);
    api.add(1, "RX410N", 259, false, 1);
    api.add(2, "RX410N", 259);
    api.add(3, "RX410D", 259, true, 1);
    api.add(4, "RX410D", 259, false, 0);
    auto r = newResult();
    // Each slot is measured with auto-exposure 1, time 13 and averaging count 4. The log shows
    // that only the engine and averaged routines receive the count.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(MeasureDevice(i, r.get(), 1, 13, 4)) << i;
    const std::vector<std::string> expected = {
        "0 Measure ae=1 exp=13", "1 Engine ae=1 exp=13 n=4", "2 Averaged ae=1 exp=13 n=4",
        "3 Measure ae=1 exp=13", "4 Measure ae=1 exp=13",
    };
    EXPECT_EQ(api.log(), expected);
    // Every capture ran while its device was held, and every hold was released by the end.
    EXPECT_FALSE(api.capturedWhileNotHeld());
    EXPECT_EQ(api.held(), 0);
}

TEST_F(DispatchTest, AveragingCountBelowOneIsOneCapture) {
    api.add(0, "RX410N", 259);
    api.add(1, "RX410N", 259, false, 1);
    auto r = newResult();
    // Counts of 0 and -5 both reach the routine as n=1.
    ASSERT_TRUE(MeasureDevice(0, r.get(), 0, 20, 0));
    ASSERT_TRUE(MeasureDevice(1, r.get(), 0, 20, -5));
    const std::vector<std::string> expected = {"0 Averaged ae=0 exp=20 n=1",
                                               "1 Engine ae=0 exp=20 n=1"};
    EXPECT_EQ(api.log(), expected);
}

TEST_F(DispatchTest, MissingDeviceOrFailedCaptureLeavesTheRecordUntouched) {
    api.add(0, "RX410N", 258).Fail = true;
    auto r = newResult();
    r->Lux = 123.0f;
    std::strcpy(r->IdText, "mark");
    // A failing capture, an empty slot and indexes outside 0..15 all return false and leave Lux
    // and IdText as the test set them.
    EXPECT_FALSE(MeasureDevice(0, r.get(), 1, 13, 1));
    EXPECT_FALSE(MeasureDevice(5, r.get(), 1, 13, 1));   // empty slot
    EXPECT_FALSE(MeasureDevice(16, r.get(), 1, 13, 1));  // outside 0..15
    EXPECT_FALSE(MeasureDevice(-1, r.get(), 1, 13, 1));
    EXPECT_FLOAT_EQ(r->Lux, 123.0f);
    EXPECT_STREQ(r->IdText, "mark");
    // A failed capture still releases its hold.
    EXPECT_EQ(api.held(), 0);
    // With the device table removed, a device that would now succeed cannot be reached.
    SetDispatchDevices(nullptr);
    api.at(0).Fail = false;
    EXPECT_FALSE(MeasureDevice(0, r.get(), 1, 13, 1));  // no device API at all
}

TEST_F(DispatchTest, SpdGainIsAppliedOnceOnEveryRoute) {
    for (int i = 0; i < 3; ++i) {
        FakeInstrument& d = i == 0   ? api.add(0, "RX410N", 258)
                            : i == 1 ? api.add(1, "RX410N", 259, false, 1)
                                     : api.add(2, "RX410N", 259);
        // With level 100 and gain 2.0 the result must be 200: a gain applied twice would give 400,
        // and a gain never applied 100. SpectrumFactor records the gain itself.
        d.Fields.SpdGain = 2.0f;
        d.Level = 100;
    }
    auto r = newResult();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(MeasureDevice(i, r.get(), 1, 13, 2));
        EXPECT_FLOAT_EQ(r->Lux, 200.0f) << "device " << i;
        EXPECT_FLOAT_EQ(r->SpectrumFactor, 2.0f);
    }
}

TEST_F(DispatchTest, StampsCorrectionsTimeFlagPositionAndSubModel) {
    FakeInstrument& d = api.add(7, "RX610T", 262);
    d.Fields.LongExposure = 1;
    d.Fields.Gains[0] = 1.1f;
    d.Fields.Gains[1] = 1.2f;
    d.Fields.Gains[2] = 1.3f;
    d.Fields.CorrectionMatrix[4] = 0.5;
    d.Fields.SubModelId = 3;
    std::strcpy(d.Fields.SubModelSn, "00001");
    // SubModelId becomes the record's Position and SubModelKind selects the sub-model. Kind 3 at
    // position 3 gives the same id text as in the SubModel table test.
    d.SubModelKind = 3;
    auto r = newResult();
    ASSERT_TRUE(MeasureDevice(7, r.get(), 1, 13, 1));
    EXPECT_EQ(r->TimeInMicroseconds, 1);
    EXPECT_FLOAT_EQ(r->XyzFactors[2], 1.3f);
    // CorrectionMatrix is copied from a flat array: element 4 lands at row 1, column 1, as in a
    // matrix of three columns.
    EXPECT_DOUBLE_EQ(r->CorrectionMatrix[1][1], 0.5);
    EXPECT_EQ(r->Position, 3);
    EXPECT_STREQ(r->IdText, "000013_-60\xA2\x58");
    EXPECT_STREQ(api.at(7).ModelName, "KX-2773");  // the device keeps the sub-model name

    // A failed kind read is kind 0: the model name stays, no angle part.
    FakeInstrument& e = api.add(8, "RX610T", 262);
    // With the parameter read failing, the id text is only serial 77 followed by position 2.
    e.ParamReadOk = false;
    e.Fields.SubModelId = 2;
    std::strcpy(e.Fields.SubModelSn, "77");
    ASSERT_TRUE(MeasureDevice(8, r.get(), 1, 13, 1));
    EXPECT_STREQ(r->IdText, "772");
    EXPECT_STREQ(api.at(8).ModelName, "");
}

TEST_F(DispatchTest, CustomPfdBandInForceAtCaptureTime) {
    api.add(0, "RX410N", 258);
    auto r = newResult();
    // The band is read at each capture. Narrowing it from 400-500 to 400-450 lowers PfdCustom on
    // the next capture.
    SetPfdBandInForce({400, 500});
    ASSERT_TRUE(MeasureDevice(0, r.get(), 1, 13, 1));
    const float wide = r->PfdCustom;
    SetPfdBandInForce({400, 450});
    ASSERT_TRUE(MeasureDevice(0, r.get(), 1, 13, 1));
    EXPECT_GT(wide, 0.0f);
    EXPECT_LT(r->PfdCustom, wide);
    // Set back to an empty band so later tests see no custom band.
    SetPfdBandInForce({});
}

TEST_F(DispatchTest, SyncCaptureRunsTheDevicesInParallel) {
    for (int i = 0; i < 3; ++i) api.add(i, "RX410N", 258).Level = 100 + i;
    api.setBarrier(3);  // each capture waits until all three are inside
    const int indexes[3] = {0, 1, 2};
    std::uint8_t bytes[3] = {};
    ResultPtr records[3] = {newResult(), newResult(), newResult()};
    TMeasureResult* r[3] = {records[0].get(), records[1].get(), records[2].get()};
    // Three captures, each waiting until all three are inside, can only finish if they run at the
    // same time. Each status byte becomes 1, and each record gets its own device's level.
    EXPECT_TRUE(MeasureDevicesSync(indexes, bytes, r, 3, 1, 13, 1, 10000));
    EXPECT_TRUE(api.barrierMet());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bytes[i], 1);
        EXPECT_FLOAT_EQ(r[i]->Lux, 100.0f + i);
    }
    // A device count of 0 succeeds with nothing to do.
    EXPECT_TRUE(MeasureDevicesSync(indexes, bytes, r, 0, 1, 13, 1, 10));  // no devices
}

TEST_F(DispatchTest, SilentInstrumentFailsTheCallAfterTheLimitWithoutTouchingTheCallersMemory) {
    api.add(0, "RX410N", 258).Level = 10;
    api.add(1, "RX410N", 258).Hang = true;
    api.add(2, "RX410N", 258).Level = 30;
    api.add(3, "RX410N", 258).Fail = true;
    const int indexes[4] = {0, 1, 2, 3};
    std::uint8_t bytes[4] = {7, 7, 7, 7};
    ResultPtr records[4] = {newResult(), newResult(), newResult(), newResult()};
    TMeasureResult* r[4] = {records[0].get(), records[1].get(), records[2].get(), records[3].get()};
    r[1]->Lux = -1.0f;
    // With a limit of 1000, devices 0 and 2 finish, device 3 fails and device 1 hangs past the
    // limit, so the call returns false.
    EXPECT_FALSE(MeasureDevicesSync(indexes, bytes, r, 4, 1, 13, 1, 1000));
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1], 7);  // unfinished: as the caller set it
    EXPECT_EQ(bytes[2], 1);
    EXPECT_EQ(bytes[3], 0);  // a failed capture writes 0
    EXPECT_FLOAT_EQ(r[0]->Lux, 10.0f);
    EXPECT_FLOAT_EQ(r[2]->Lux, 30.0f);
    // The hung worker is still running after the call has returned.
    EXPECT_EQ(CaptureTasksRunning(), 1);
    // The caller frees its records while the late worker still runs; the
    // worker finishes into its own record (the sanitizer build would see
    // any write into the freed ones).
    for (auto& rec : records) rec.reset();
    api.releaseHangs();
    EXPECT_TRUE(WaitCaptureTasksIdle(10000));
    EXPECT_EQ(api.held(), 0);
}

TEST_F(DispatchTest, DarkCalibrationPicksTheRoutineBySyncModeAndReportsFailures) {
    api.add(0, "RX410N", 259, false, 1);
    api.add(1, "RX410N", 259, false, 0);
    const int both[2] = {0, 1};
    EXPECT_TRUE(DarkCalibrateDevices(both, 2, 10000));
    auto log = api.log();
    // Sorted because the order of the entries is not fixed. Sync 1 picks the engine dark routine
    // and sync 0 the plain one.
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (std::vector<std::string>{"0 EngineDark", "1 Dark"}));

    api.at(1).DarkFail = true;
    EXPECT_FALSE(DarkCalibrateDevices(both, 2, 10000));
    api.at(1).DarkFail = false;
    const int missing[2] = {0, 9};
    // Slot 9 has no device, so the call fails even though slot 0 holds a device.
    EXPECT_FALSE(DarkCalibrateDevices(missing, 2, 10000));
    api.at(0).Hang = true;
    // A hung device fails the call once the 50 limit passes. The hang is released before the next
    // call so the worker can end.
    EXPECT_FALSE(DarkCalibrateDevices(both, 2, 50));
    api.releaseHangs();
    // An empty list succeeds.
    EXPECT_TRUE(DarkCalibrateDevices(both, 0, 10));
}

TEST_F(DispatchTest, AveragedCaptureOfADeviceObject) {
    api.add(4, "RX410N", 259).Level = 100;
    auto r = newResult();
    // Captures of 100, 110, 120, 130: the mean 115, integration time 115.
    ASSERT_TRUE(MeasureAveraged(FakeDispatchDevices::object(4), r.get(), 1, 13, 4));
    EXPECT_NEAR(r->Lux, 115.0f, 1e-3);
    EXPECT_EQ(r->IntegrationTime, 115);
    api.at(4).Fail = true;
    r->Lux = 5.0f;
    // A failed averaged capture leaves the record's Lux as it was.
    EXPECT_FALSE(MeasureAveraged(FakeDispatchDevices::object(4), r.get(), 1, 13, 4));
    EXPECT_FLOAT_EQ(r->Lux, 5.0f);
}

}  // namespace
