// The engine calls of the per-index API over simulated instruments: dark
// calibration with the engine open, measurement with compute-all, the
// auto-exposure target, and the failures that must end in a failure code.
// Published CIE A, D65 and F2 at 1000 lx come back through the whole road.
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "colour/compute_all.h"
#include "device/capture_stop.h"
#include "device/device_api.h"
#include "device/device_manager.h"
#include "device/engine_measure.h"
#include "sim/engine_sim_fixture.h"
#include "sim/published_light.h"
#include "sim/sim_calibration.h"

namespace {

class EngineApiTest : public EngineSimTest {
protected:
    // The engine keeps its per-instrument folders under the user's cache
    // location: the fixture's temporary folder here.
    void SetUp() override {
        EngineSimTest::SetUp();
        if (const char* old = std::getenv("XDG_CACHE_HOME")) oldCache_ = old, hadCache_ = true;
        setenv("XDG_CACHE_HOME", root_.c_str(), 1);
        DevInitialize(0, kHotPlugIntervalMs);
    }
    void TearDown() override {
        DevShutdown();
        if (hadCache_)
            setenv("XDG_CACHE_HOME", oldCache_.c_str(), 1);
        else
            unsetenv("XDG_CACHE_HOME");
        EngineSimTest::TearDown();
    }

    // Plugs a profile with the detector model (and its calibration files),
    // opens it by a pass of the manager and returns its index.
    int plugWithPhysics(const std::string& profile, int number, bool files,
                        std::shared_ptr<SimSpectrometer>* sim,
                        SimSensorPhysics* physics = nullptr) {
        SimModel m = model(profile, number);
        const SimSensorPhysics ph = SimDefaultPhysics(m.sensorType, m.pixelCount, 340.0f, 820.0f);
        if (physics) *physics = ph;
        SimInstallPhysics(&m, ph, files);
        auto s = plug(m);
        s->setBusyPolls(0);
        if (sim) *sim = s;
        DevScanHotPlug();
        return DevIndexBySerial(m.serial.c_str());
    }

    static TDevice* device(int index) { return DevGetByIndex(index); }

    std::string oldCache_;
    bool hadCache_ = false;
};

}  // namespace

// Dark calibration (light covered on an instrument without a shutter),
// auto-exposed measurement and the computation: chromaticity, CCT and
// illuminance of the published illuminants, on a plain and on a
// long-exposure instrument with shutter and automatic dark.
TEST_F(EngineApiTest, PublishedIlluminantsAtThousandLuxThroughTheApi) {
    int number = 1;
    // RX410D and WN004: plain sensors whose frames the engine corrects for
    // the instrument's temperature; they run warm here.
    for (const char* profile : {"RX410N", "RX410D", "WN004", "RX610T"}) {
        for (const PublishedSource& s : kPublishedSources) {
            SCOPED_TRACE(::testing::Message() << profile << ", " << s.column);
            std::shared_ptr<SimSpectrometer> sim;
            SimSensorPhysics ph;
            const int index = plugWithPhysics(profile, number++, true, &sim, &ph);
            ASSERT_GE(index, 0);
            TDevice* d = device(index);
            {
                // The instrument's absolute factor: counts per mW/(m^2 nm) per exposure unit.
                TSpcLockGuard guard(&d->Lock);
                d->SpdGain = 1.0f / ph.sensitivity;
            }
            if (d->TempCompensation) sim->setTemperature(38.0f);
            const std::vector<float> light = publishedLightAtLux(s.file, s.column, 1000.0).values;
            if (!d->HasShutter)
                sim->setLight(std::vector<float>(light.size(), 0.0f), 300.0f);
            else
                sim->setLight(light, 300.0f);

            ASSERT_TRUE(DevEngineDarkCalibrate(index)) << d->Engine.FailureCode;
            EXPECT_EQ(d->Engine.DarkDone, 1);
            EXPECT_EQ(d->Engine.Opened, 1);
            EXPECT_TRUE(sim->shutterOpen());
            sim->setLight(light, 300.0f);

            ASSERT_TRUE(DevEngineMeasure(index, 1, 0, 1)) << d->Engine.FailureCode;
            const TMeasureResult* r = d->Result;
            EXPECT_NEAR(r->Yxy[1], s.x, 0.002);
            EXPECT_NEAR(r->Yxy[2], s.y, 0.002);
            EXPECT_NEAR(static_cast<double>(r->Cct), s.cct, 20.0);
            EXPECT_NEAR(r->Lux, 1000.0, 20.0);
            EXPECT_EQ(r->IntegrationTime, static_cast<std::int32_t>(d->Engine.Exposure));
            DevClose(d->UsbSerial);
        }
    }
}

// Every engine call that cannot run ends in false with the engine's reason,
// sends nothing it need not, and stores nothing.
TEST_F(EngineApiTest, FailuresEndWithTheirReason) {
    std::shared_ptr<SimSpectrometer> sim;
    const int index = plugWithPhysics("RX410N", 1, true, &sim);
    ASSERT_GE(index, 0);
    TDevice* d = device(index);
    TMeasureEngine* e = &d->Engine;
    sim->clearLog();

    // Never opened: no measurement, no target.
    EXPECT_FALSE(DevEngineMeasure(index, 1, 0, 1));
    EXPECT_EQ(e->FailureCode, kEngFailNoOperations);
    EXPECT_FALSE(DevSetAutoExposureTarget(index, 3, 30000.0f));
    EXPECT_EQ(e->TargetMode, 0);
    EXPECT_EQ(e->TargetLevelSetting, 0u);
    // A count below 1 is refused before anything is sent.
    for (int count : {0, -3}) {
        EXPECT_FALSE(DevEngineMeasure(index, 1, 0, count));
        EXPECT_EQ(e->FailureCode, kEngFailBadCount);
        EXPECT_EQ(d->LastError, kErrBadArgument);
    }
    EXPECT_TRUE(sim->transactions().empty());

    ASSERT_TRUE(DevEngineDarkCalibrate(index));

    // The target once the engine is open: a mode above 4 is 1, the level truncated.
    struct Target {
        int mode;
        float level;
        bool taken;
        std::int32_t storedMode;
        std::uint32_t storedLevel;
    } targets[] = {{7, 30000.0f, true, 1, 30000}, {3, 25000.9f, true, 3, 25000},
                   {4, 100.0f, true, 4, 100},     {3, std::nanf(""), false, 4, 100},
                   {3, -5.0f, false, 4, 100},     {3, INFINITY, false, 4, 100}};
    for (const Target& t : targets) {
        SCOPED_TRACE(::testing::Message() << t.mode << " " << t.level);
        EXPECT_EQ(DevSetAutoExposureTarget(index, t.mode, t.level), t.taken);
        EXPECT_EQ(e->TargetMode, t.storedMode);
        EXPECT_EQ(e->TargetLevelSetting, t.storedLevel);
    }
    EXPECT_TRUE(DevSetAutoExposureTarget(index, 1, 20000.0f));

    // No light at all: the search ends without a signal.
    const std::vector<float> dark(601, 0.0f);
    sim->setLight(dark, 300.0f);
    EXPECT_FALSE(DevEngineMeasure(index, 1, 0, 1));
    EXPECT_EQ(e->FailureCode, kEngFailNoSignal);

    // Raw reads refused by the instrument: the search fails, and a fixed
    // exposure no longer turns the stale frame into a spectrum.
    sim->setLight(publishedLightAtLux("cie_a_5nm.tsv", "A", 1000.0).values, 300.0f);
    ASSERT_TRUE(DevEngineMeasure(index, 0, 20, 2));
    const std::uint16_t rawCode = DevCommandCode(d->ProtocolLevel, kRowReadRawCounts);
    sim->addFault({SimFaultKind::BadStatus, 0x8001, -1, rawCode});
    const float before = d->Result->Spectrum->Values[100];
    for (int automatic : {1, 0}) {
        SCOPED_TRACE(automatic);
        EXPECT_FALSE(DevEngineMeasure(index, automatic, 20, 2));
        EXPECT_EQ(e->FailureCode, kEngFailRead);
        EXPECT_EQ(d->Result->Spectrum->Values[100], before);
    }
    sim->clearFaults();
    EXPECT_TRUE(DevEngineMeasure(index, 0, 20, 2));
    EXPECT_EQ(e->FailureCode, kEngFailNone);
}

// An instrument without its calibration files: the open reports the core
// files missing, and no dark sequence runs.
TEST_F(EngineApiTest, MissingCalibrationFilesFailTheDarkCalibration) {
    std::shared_ptr<SimSpectrometer> sim;
    const int index = plugWithPhysics("RX410N", 1, false, &sim);
    ASSERT_GE(index, 0);
    TDevice* d = device(index);
    EXPECT_FALSE(DevEngineDarkCalibrate(index));
    EXPECT_EQ(d->Engine.FailureCode, kEngFailCalibration);
    EXPECT_EQ(d->Engine.DarkDone, 0);
    EXPECT_EQ(d->Engine.Dark.Count, 0u);
}

// The device's settings reach the engine at the measurement; the exposure is
// raised to the by-index minimum.
TEST_F(EngineApiTest, SettingsReachTheEngineAtTheMeasurement) {
    std::shared_ptr<SimSpectrometer> sim;
    const int index = plugWithPhysics("RX410N", 1, true, &sim);
    ASSERT_GE(index, 0);
    TDevice* d = device(index);
    TMeasureEngine* e = &d->Engine;
    ASSERT_TRUE(DevEngineDarkCalibrate(index));
    EXPECT_EQ(e->AutoDark, 0);
    // This instrument's protocol level cannot report its limit: the device's.
    EXPECT_EQ(e->MaxExposure, static_cast<std::uint32_t>(d->MaxExposure));

    ASSERT_TRUE(DevSetSyncMode(index, 2, 50.0f));
    ASSERT_TRUE(DevSetSyncTiming(index, 0));
    ASSERT_TRUE(DevSetSyncCycles(index, 3));
    ASSERT_TRUE(DevSetPrescan(index, 2.0f, 0.3f));
    ASSERT_TRUE(DevSetAutoDark(index, 1));
    DevSetMaxExposure(index, 800);  // stored, though this level has no command for it
    {
        TSpcLockGuard guard(&d->Lock);
        d->SecondExposureLimit = 900;
        d->EngineOption1 = 5;
        d->TempCompensation = 1;
    }
    sim->clearLog();
    ASSERT_TRUE(DevEngineMeasure(index, 0, 3, 1)) << e->FailureCode;
    EXPECT_EQ(e->SyncMode, 2);
    EXPECT_EQ(e->SyncFrequency, 50.0f);
    EXPECT_EQ(e->SyncTiming, 0);
    EXPECT_EQ(e->SyncCycles, 3);
    EXPECT_EQ(e->PrescanTime, 2.0f);
    EXPECT_EQ(e->PrescanLevel, 0.3f);
    EXPECT_EQ(e->AutoDark, 1);
    EXPECT_EQ(e->MaxExposure, 800u);
    EXPECT_EQ(e->DarkTopExposure, 900u);
    EXPECT_EQ(e->EngineOption1, 5);
    EXPECT_EQ(e->TempCompensation, 1);
    EXPECT_EQ(e->Exposure, 6u);
    EXPECT_EQ(sim->lastExposure(), 6u);
}

// The record's raw counts are the measured frame, also where a shutter dark
// frame is read after it: a bright light at a fixed long exposure shows as
// saturated, while the auto-exposed measurement stays below saturation.
TEST_F(EngineApiTest, RawCountsOfTheRecordAreTheMeasuredFrame) {
    std::shared_ptr<SimSpectrometer> sim;
    const int index = plugWithPhysics("RX610T", 1, true, &sim);
    ASSERT_GE(index, 0);
    TDevice* d = device(index);
    ASSERT_EQ(d->HasShutter, 1);
    sim->setLight(publishedLightAtLux("cie_a_5nm.tsv", "A", 1000.0).values, 300.0f);
    ASSERT_TRUE(DevEngineDarkCalibrate(index));
    ASSERT_TRUE(DevSetAutoDark(index, 1));
    auto highest = [&] {
        std::uint16_t top = 0;
        for (int p = 0; p < 1024; ++p) top = std::max(top, d->Result->RawPixels[p]);
        return top;
    };
    ASSERT_TRUE(DevEngineMeasure(index, 0, 400000, 1));
    EXPECT_GT(highest(), 60535);
    EXPECT_EQ(d->Engine.ShutterDark.Count, 1u);  // a dark frame was read after the capture
    ASSERT_TRUE(DevEngineMeasure(index, 1, 0, 1));
    EXPECT_LE(highest(), 60535);
    // The search level of a fast instrument with automatic dark: the target
    // 20000 plus 15000, within its tolerance.
    EXPECT_NEAR(static_cast<double>(d->Engine.LastNetPeak), 35000.0, 2000.0);
}

// Only the models with temperature compensation read the instrument's
// temperature for the measurement.
TEST_F(EngineApiTest, TemperatureIsReadForTheCompensatedModelsOnly) {
    struct Case {
        const char* profile;
        int reads;
    } cases[] = {{"RX410N", 0}, {"RX410D", 1}, {"WN004", 1}};
    int number = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        std::shared_ptr<SimSpectrometer> sim;
        const int index = plugWithPhysics(c.profile, number++, true, &sim);
        ASSERT_GE(index, 0);
        const TDevice* d = device(index);
        ASSERT_TRUE(DevEngineDarkCalibrate(index));
        sim->clearLog();
        ASSERT_TRUE(DevEngineMeasure(index, 0, 20, 1));
        EXPECT_EQ(count(codes(*sim), DevCommandCode(d->ProtocolLevel, kRowReadTemperature)),
                  c.reads);
    }
}

// A compensated instrument whose temperature cannot be read measures as if it
// had no compensation, not as if it stood at the coldest row of its table.
TEST_F(EngineApiTest, UnreadableTemperatureLeavesTheFrameUncorrected) {
    std::shared_ptr<SimSpectrometer> sim;
    const int index = plugWithPhysics("WN004", 1, true, &sim);
    ASSERT_GE(index, 0);
    TDevice* d = device(index);
    sim->setTemperature(38.0f);
    sim->setLight(std::vector<float>(601, 0.0f), 300.0f);
    ASSERT_TRUE(DevEngineDarkCalibrate(index));
    sim->setLight(publishedLightAtLux("cie_a_5nm.tsv", "A", 1000.0).values, 300.0f);
    auto measure = [&] {
        EXPECT_TRUE(DevEngineMeasure(index, 0, 20, 1)) << d->Engine.FailureCode;
        const TSpectrum* s = d->Result->Spectrum;
        return std::vector<float>(s->Values, s->Values + s->Count);
    };
    sim->addFault({SimFaultKind::BadStatus, 0x8001, 1,
                   DevCommandCode(d->ProtocolLevel, kRowReadTemperature)});
    const std::vector<float> unreadable = measure();
    const std::vector<float> corrected = measure();
    {
        TSpcLockGuard guard(&d->Lock);
        d->TempCompensation = 0;
    }
    const std::vector<float> uncompensated = measure();
    ASSERT_FALSE(unreadable.empty());
    EXPECT_EQ(unreadable, uncompensated);
    EXPECT_NE(corrected, uncompensated);
}

// A dark calibration (which frees and reloads the engine's buffers) and
// measurements on the same instrument from two threads: the engine calls
// take turns, every measurement either succeeds or fails with a reason, and
// nothing is read after it was freed.
TEST_F(EngineApiTest, EngineCallsOnOneInstrumentFromTwoThreadsTakeTurns) {
    std::shared_ptr<SimSpectrometer> sim;
    const int index = plugWithPhysics("RX610T", 1, true, &sim);
    ASSERT_GE(index, 0);
    sim->setLight(publishedLightAtLux("cie_a_5nm.tsv", "A", 1000.0).values, 300.0f);
    sim->setLogging(false);
    ASSERT_TRUE(DevEngineDarkCalibrate(index));
    TDevice* d = DevGetByIndex(index);
    // The reason of a failed call, read while no engine call runs.
    auto reason = [d] {
        TSpcLockGuard guard(&d->EngineLock);
        return d->Engine.FailureCode;
    };
    std::atomic<int> measured{0};
    std::atomic<std::int32_t> measureCode{0};
    std::thread measurer([&] {
        for (int k = 0; k < 6; ++k) {
            if (DevEngineMeasure(index, 1, 0, 1))
                ++measured;
            else
                measureCode = reason();
        }
    });
    int darks = 0;
    std::int32_t darkCode = 0;
    for (int k = 0; k < 3; ++k) {
        if (DevEngineDarkCalibrate(index))
            ++darks;
        else
            darkCode = reason();
    }
    measurer.join();
    EXPECT_EQ(darks, 3) << "failure code " << darkCode << ", last error " << d->LastError;
    EXPECT_EQ(measured.load(), 6) << "failure code " << measureCode.load() << ", last error "
                                  << d->LastError;
    // The frames of a dark calibration pass through the device's record and
    // clear its values, so which thread ended last decides what the record
    // holds now: one more measurement shows the engine is still sound.
    ASSERT_TRUE(DevEngineMeasure(index, 1, 0, 1)) << reason();
    EXPECT_NEAR(DevGetByIndex(index)->Result->Yxy[1], 0.44757, 0.002);
}

// A stop that comes after the dark's last frame, while the sequence reads
// what follows it (the temperature, the shutter), but before the dark is
// committed: the stopper was told it does not count, so it does not (the
// dark table is whole, yet DarkDone stays clear).
TEST_F(EngineApiTest, AStopAfterTheLastFrameButBeforeTheCommitLeavesNoDark) {
    for (const char* profile : {"RX410N", "RX610T"}) {
        SCOPED_TRACE(profile);
        std::shared_ptr<SimSpectrometer> sim;
        const int index = plugWithPhysics(profile, profile[2] == '4' ? 1 : 2, true, &sim);
        ASSERT_GE(index, 0);
        TDevice* d = device(index);
        ASSERT_TRUE(DevEngineDarkCalibrate(index)) << d->Engine.FailureCode;
        // The commands of a dark after a dark, in order. Its last is the
        // temperature read after the commit; the engine's own temperature
        // read (the same command) follows the dark's last frame.
        std::mutex m;  // guards codes
        std::vector<std::uint16_t> codes;
        sim->setObserver([&](std::uint16_t code, int piece) {
            std::lock_guard<std::mutex> g(m);
            if (piece < 0) codes.push_back(code);
        });
        ASSERT_TRUE(DevEngineDarkCalibrate(index)) << d->Engine.FailureCode;
        sim->setObserver(nullptr);
        ASSERT_GE(codes.size(), 2u);
        std::size_t afterFrames = codes.size() - 1;
        while (afterFrames > 0 && codes[--afterFrames] != codes.back()) {
        }
        ASSERT_GT(afterFrames, 0u);
        ASSERT_EQ(codes[afterFrames], codes.back());
        const int stopAt = static_cast<int>(afterFrames) + 1;  // counted from 1

        TCaptureStop stop;
        std::atomic<int> commands{0};
        sim->setObserver([&](std::uint16_t, int piece) {
            if (piece < 0 && commands.fetch_add(1) + 1 == stopAt) stop.Request();
        });
        {
            const TCaptureStopScope scope(&stop);
            EXPECT_FALSE(DevEngineDarkCalibrate(index));
        }
        sim->setObserver(nullptr);
        EXPECT_TRUE(stop.Requested());
        EXPECT_EQ(d->Engine.DarkDone, 0);
        EXPECT_EQ(d->Engine.FailureCode, kEngFailRead);
        // The table was whole: only the stop keeps it from counting.
        EXPECT_GE(d->Engine.Dark.Count, 7u);
    }
}
