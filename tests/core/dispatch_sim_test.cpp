// The measurement dispatch on the instrument library's device API over
// simulated instruments opened by the device manager: the capture routine
// each instrument gets, seen in its transaction log; the hold on the device;
// several instruments captured at once; an instrument that never answers;
// dark calibration and continuous capture of real device objects.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/capture/capture_scheduler.h"
#include "app/capture/capture_tasks.h"
#include "app/capture/dispatch_devices.h"
#include "app/capture/engine_hooks.h"
#include "app/capture/measure_dispatch.h"
#include "colour/compute_all.h"
#include "colour/records.h"
#include "device/device_api.h"
#include "device/device_list.h"
#include "device/device_manager.h"
#include "device/engine_callbacks.h"
#include "device/protocol.h"
#include "sim/sim_calibration.h"
#include "support/capture_sim_fixture.h"
#include "support/engine_cache.h"

namespace {

using Clock = std::chrono::steady_clock;

struct ResultDeleter {
    void operator()(TMeasureResult* r) const { SpcFreeResult(r); }
};
using ResultPtr = std::unique_ptr<TMeasureResult, ResultDeleter>;
ResultPtr newResult() { return ResultPtr(SpcNewResult()); }

// A latch that simulated instruments wait on inside a command.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    // False when it was not opened within the limit.
    bool wait(std::chrono::milliseconds limit = std::chrono::milliseconds(20000)) {
        std::unique_lock<std::mutex> l(m);
        return cv.wait_for(l, limit, [this] { return open; });
    }
    void release() {
        {
            std::lock_guard<std::mutex> l(m);
            open = true;
        }
        cv.notify_all();
    }
};

// Everyone who arrives waits until n have arrived (bounded, so that captures
// that run one after the other fail the test instead of hanging it).
struct Barrier {
    explicit Barrier(int n) : need(n) {}
    bool arriveAndWait() {
        std::unique_lock<std::mutex> l(m);
        if (++arrived >= need) cv.notify_all();
        return cv.wait_for(l, std::chrono::seconds(10), [this] { return arrived >= need; });
    }
    std::mutex m;
    std::condition_variable cv;
    int need;
    int arrived = 0;
};

class DispatchSimTest : public CaptureSimTest {
protected:
    void TearDown() override {
        gate_.release();
        CaptureSimTest::TearDown();
        EXPECT_EQ(api_.HoldCount(), 0);
    }
    static int level(int index) {
        TDeviceGuard d = DevHoldByIndex(index);
        return d ? d->ProtocolLevel : -1;
    }
    static int countRow(const SimInstrument& s, int level, int row) {
        const std::uint16_t code = DevCommandCode(level, row);
        return code == kCodeUnsupported ? 0 : count(codes(s), code);
    }

    Gate gate_;  // released at the end of every test
};

// The routine a capture ran, read from what the instrument saw: the
// instrument's own measurement reads its computed values once; the averaged
// capture reads one spectrum per capture and no values; the PC-side engine
// works from raw frames and reads neither.
enum class Seen { DeviceMeasure, Averaged, Engine, Unclear };

Seen routeSeen(const SimInstrument& s, int level, int averaging) {
    const std::uint16_t valuesCode = DevCommandCode(level, kRowReadValues);
    const std::uint16_t spectrumCode = DevCommandCode(level, kRowReadSpectrum);
    int values = 0, spectra = 0;
    for (const auto& t : s.transactions()) {
        values += t.code == valuesCode;
        spectra += t.code == spectrumCode;
    }
    if (values == 1 && spectra == 1) return Seen::DeviceMeasure;
    if (values == 0 && spectra == averaging) return Seen::Averaged;
    if (values == 0 && spectra == 0) return Seen::Engine;
    return Seen::Unclear;
}

const char* seenName(Seen s) {
    switch (s) {
        case Seen::DeviceMeasure:
            return "instrument's own measurement";
        case Seen::Averaged:
            return "averaged captures";
        case Seen::Engine:
            return "engine";
        case Seen::Unclear:
            break;
    }
    return "unclear";
}

TEST_F(DispatchSimTest, CaptureRouteByProtocolModelFirmwareAndSyncInTheTransactionLog) {
    struct Case {
        const char* profile;
        int sync;
        Seen route;
    };
    const Case cases[] = {
        {"RX410N", 1, Seen::DeviceMeasure},  // protocol 0x102: sync mode does not matter
        {"RX410N@0x103", 0, Seen::Averaged},    {"RX410N@0x103", 1, Seen::Engine},
        {"RX410D-OLD", 1, Seen::DeviceMeasure},  // old firmware: even in sync mode
        {"RX410D", 0, Seen::DeviceMeasure},     {"RX410D", 1, Seen::Engine},
        {"WN004", 0, Seen::DeviceMeasure},      {"HT500N", 0, Seen::Averaged},
        {"RX610T", 0, Seen::Averaged},
    };
    constexpr int kAveraging = 3;
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + " sync " + std::to_string(c.sync));
        std::shared_ptr<SimSpectrometer> sim;
        const int index = openIndex(c.profile, ++number, &sim);
        ASSERT_GE(index, 0);
        if (c.sync != 0) {
            ASSERT_TRUE(DevSetSyncMode(index, c.sync, 50.0f));
        }
        sim->clearLog();
        auto r = newResult();
        const bool ok = MeasureDevice(index, r.get(), 0, 50, kAveraging);
        EXPECT_STREQ(seenName(routeSeen(*sim, level(index), kAveraging)), seenName(c.route));
        if (c.route != Seen::Engine) {
            // The caller's exposure reaches the instrument; the record is computed.
            EXPECT_TRUE(ok);
            EXPECT_EQ(sim->lastExposure(), 50u);
            EXPECT_GT(r->Lux, 0.0f);
        }
    }
}

TEST_F(DispatchSimTest, CaptureStampsTheSubModelAndHoldsTheDeviceThroughout) {
    std::shared_ptr<SimSpectrometer> sim;
    const int index = openIndex("RX610T", 1, &sim);  // sub-model kind 3 at position 2, serial A123
    ASSERT_GE(index, 0);
    TDevice* device = DevGetByIndex(index);
    ASSERT_NE(device, nullptr);
    // Inside the capture the device is held twice: by the dispatch and by the
    // capture routine itself.
    std::atomic<int> busyInside{-1};
    const int lv = level(index);
    sim->setObserver([&](std::uint16_t code, int) {
        if (code == DevCommandCode(lv, kRowReadSpectrum)) busyInside = device->Busy.load();
    });
    auto r = newResult();
    ASSERT_TRUE(MeasureDevice(index, r.get(), 1, 13, 1));
    sim->setObserver(nullptr);
    EXPECT_GE(busyInside.load(), 2);
    EXPECT_EQ(device->Busy.load(), 0);
    EXPECT_EQ(api_.HoldCount(), 0);
    EXPECT_STREQ(r->IdText, "A1232_60\xA2\x58");
    EXPECT_EQ(r->Position, 2);
    EXPECT_EQ(r->TimeInMicroseconds, 1);  // a long-exposure instrument
    EXPECT_STREQ(device->ModelName, "KX-2773");

    // An index without a device: false, the record untouched.
    r->Lux = -5.0f;
    EXPECT_FALSE(MeasureDevice(index + 1, r.get(), 1, 13, 1));
    EXPECT_FALSE(MeasureDevice(-1, r.get(), 1, 13, 1));
    EXPECT_FLOAT_EQ(r->Lux, -5.0f);
}

// Every capture carries the unit of its own instrument: luminance for the
// sub-model family (RX610T, TS140N and its 197 variant), illuminance for
// the others, whether captured alone, averaged on the PC from the device
// object, or in a continuous run of a mixed set.
TEST_F(DispatchSimTest, EveryCaptureCarriesItsOwnInstrumentsUnit) {
    const struct {
        const char* profile;
        std::int16_t unit;
    } cases[] = {{"RX610T", 1}, {"TS140N", 1}, {"TS140N-197", 1},
                 {"RX410N", 0}, {"WN004", 0},  {"HT500N", 0}};
    std::vector<TDevice*> devices;
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        const int index = openIndex(c.profile, ++number);
        ASSERT_GE(index, 0);
        devices.push_back(DevGetByIndex(index));
        auto single = newResult();
        single->UnitFlag = static_cast<std::int16_t>(1 - c.unit);  // whatever it held
        ASSERT_TRUE(MeasureDevice(index, single.get(), 1, 13, 1));
        EXPECT_EQ(single->UnitFlag, c.unit);
        EXPECT_EQ(CaptureUnitFlag(devices.back()->SubModelFamily), c.unit);
        auto averaged = newResult();
        averaged->UnitFlag = static_cast<std::int16_t>(1 - c.unit);
        ASSERT_TRUE(MeasureAveraged(devices.back(), averaged.get(), 0, 20, 2));
        EXPECT_EQ(averaged->UnitFlag, c.unit);
    }

    TCaptureTiming timing;
    timing.BatchPauseMs = 0;
    timing.StopPollMs = 1;
    timing.StopPolls = 20000;
    TCaptureScheduler* s = CreateCaptureScheduler(&timing);
    const int count = static_cast<int>(devices.size());
    StartCapture(s, {.Mode = TCaptureRunMode::Continuous,
                     .Endless = true,
                     .Exposure = {TExposureMode::Auto, 13},
                     .Devices = devices.data(),
                     .Count = count,
                     .AllocateResults = true});
    std::vector<int> units(devices.size(), -1);
    TDrainResult drained = TDrainResult::Nothing;
    const Clock::time_point until = Clock::now() + std::chrono::seconds(20);
    while (drained != TDrainResult::Taken && drained != TDrainResult::Failed &&
           Clock::now() < until) {
        drained = DrainCaptureBatch(s->Worker, 100, [&](const TCaptureSlot& slot) {
            if (slot.Failed == 0 && slot.Device >= 0 && slot.Device < count)
                units[static_cast<std::size_t>(slot.Device)] = slot.Result->UnitFlag;
        });
        if (drained != TDrainResult::Taken)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(StopCapture(s));
    DestroyCaptureScheduler(s);
    ASSERT_EQ(drained, TDrainResult::Taken);
    for (std::size_t i = 0; i < devices.size(); ++i)
        EXPECT_EQ(units[i], cases[i].unit) << cases[i].profile;
}

// Three instruments under lights of 1, 1/2 and 1/4 of the default: the
// simulator's auto-exposure gives each a different exposure time.
class ThreeInstruments : public DispatchSimTest {
protected:
    void SetUp() override {
        DispatchSimTest::SetUp();
        float start = 0.0f;
        const std::vector<float> light = SimDefaultLight(&start);
        for (int i = 0; i < 3; ++i) {
            indexes[i] = openIndex("RX410N", i + 1, &sims[i]);
            ASSERT_GE(indexes[i], 0);
            std::vector<float> scaled = light;
            for (float& v : scaled) v /= static_cast<float>(1 << i);
            sims[i]->setLight(std::move(scaled), start);
        }
        // Each alone: the reference results and the simulator's exposures.
        for (int i = 0; i < 3; ++i) {
            references[i] = newResult();
            ASSERT_TRUE(MeasureDevice(indexes[i], references[i].get(), 1, 13, 1));
            exposures[i] = sims[i]->lastExposure();
        }
        ASSERT_LT(exposures[0], exposures[1]);
        ASSERT_LT(exposures[1], exposures[2]);
        measureCode = DevCommandCode(level(indexes[0]), kRowMeasure);
    }
    void expectReference(int i, const TMeasureResult* r) {
        EXPECT_FLOAT_EQ(r->Lux, references[i]->Lux) << "device " << i;
        EXPECT_EQ(r->Cct, references[i]->Cct) << "device " << i;
    }

    int indexes[3] = {};
    std::shared_ptr<SimSpectrometer> sims[3];
    ResultPtr references[3];
    std::uint32_t exposures[3] = {};
    std::uint16_t measureCode = 0;
};

TEST_F(ThreeInstruments, CapturedTogetherTheyExposeAtTheSameTime) {
    // Each instrument takes its exposure time (in ms of real time) once its
    // measurement command has arrived, but only after all three have
    // arrived: the captures run at once or the barrier is never met.
    Barrier allThree(3);
    std::atomic<bool> barrierMet[3] = {false, false, false};
    Clock::time_point begin[3], end[3];
    for (int i = 0; i < 3; ++i) {
        sims[i]->setObserver([&, i](std::uint16_t code, int) {
            if (code != measureCode) return;
            begin[i] = Clock::now();
            barrierMet[i] = allThree.arriveAndWait();
            std::this_thread::sleep_for(std::chrono::milliseconds(exposures[i]));
            end[i] = Clock::now();
        });
    }
    std::uint8_t bytes[3] = {};
    ResultPtr records[3] = {newResult(), newResult(), newResult()};
    TMeasureResult* r[3] = {records[0].get(), records[1].get(), records[2].get()};
    ASSERT_TRUE(MeasureDevicesSync(indexes, bytes, r, 3, 1, 13, 1, 20000));
    for (auto& s : sims) s->setObserver(nullptr);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(barrierMet[i]) << "device " << i << " exposed alone";
        EXPECT_EQ(bytes[i], 1);
        EXPECT_EQ(sims[i]->lastExposure(), exposures[i]);
        expectReference(i, r[i]);
    }
    // Every exposure began before the shortest one ended: the batch lasts
    // the slowest instrument's exposure, not the sum of all three.
    const Clock::time_point lastBegin = std::max({begin[0], begin[1], begin[2]});
    const Clock::time_point firstEnd = std::min({end[0], end[1], end[2]});
    EXPECT_LE(lastBegin, firstEnd);
}

TEST_F(ThreeInstruments, OneThatNeverAnswersFailsTheCallAfterTheLimit) {
    // The second instrument takes its measurement command and then says
    // nothing until the end of the test.
    sims[1]->setObserver([&](std::uint16_t code, int) {
        if (code == measureCode) gate_.wait();
    });
    std::uint8_t bytes[3] = {7, 7, 7};
    ResultPtr records[3] = {newResult(), newResult(), newResult()};
    TMeasureResult* r[3] = {records[0].get(), records[1].get(), records[2].get()};
    r[1]->Lux = -1.0f;
    constexpr int kLimitMs = 1000;
    const Clock::time_point start = Clock::now();
    EXPECT_FALSE(MeasureDevicesSync(indexes, bytes, r, 3, 1, 13, 1, kLimitMs));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(kLimitMs));
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1], 7);  // not finished: as the caller set it
    EXPECT_EQ(bytes[2], 1);
    expectReference(0, r[0]);
    expectReference(2, r[2]);
    EXPECT_FLOAT_EQ(r[1]->Lux, -1.0f);
    // The caller frees its records while the silent instrument's worker still
    // waits; once it answers, the worker ends without touching them.
    for (auto& record : records) record.reset();
    EXPECT_EQ(CaptureTasksRunning(), 1);
    gate_.release();
    EXPECT_TRUE(WaitCaptureTasksIdle(20000));
    sims[1]->setObserver(nullptr);
    for (int index : indexes) {
        TDevice* d = DevGetByIndex(index);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->Busy.load(), 0);
    }
}

TEST_F(ThreeInstruments, ContinuousCaptureOfTheDeviceObjects) {
    TCaptureTiming timing;
    timing.BatchPauseMs = 0;
    timing.StopPollMs = 1;
    timing.StopPolls = 20000;
    TCaptureScheduler* s = CreateCaptureScheduler(&timing);
    // In the page's order, not the index order.
    TDevice* devices[3] = {DevGetByIndex(indexes[2]), DevGetByIndex(indexes[0]),
                           DevGetByIndex(indexes[1])};
    StartCapture(s, {.Mode = TCaptureRunMode::Continuous,
                     .Endless = true,
                     .Exposure = {TExposureMode::Auto, 13},
                     .Devices = devices,
                     .Count = 3,
                     .AllocateResults = true});
    float lux[3] = {};
    TDrainResult drained = TDrainResult::Nothing;
    const Clock::time_point until = Clock::now() + std::chrono::seconds(20);
    while (drained != TDrainResult::Taken && drained != TDrainResult::Failed &&
           Clock::now() < until) {
        drained = DrainCaptureBatch(s->Worker, 100, [&](const TCaptureSlot& slot) {
            if (slot.Failed == 0 && slot.Device >= 0 && slot.Device < 3)
                lux[slot.Device] = slot.Result->Lux;
        });
        if (drained != TDrainResult::Taken)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(StopCapture(s));
    DestroyCaptureScheduler(s);
    ASSERT_EQ(drained, TDrainResult::Taken);
    EXPECT_FLOAT_EQ(lux[0], references[2]->Lux);
    EXPECT_FLOAT_EQ(lux[1], references[0]->Lux);
    EXPECT_FLOAT_EQ(lux[2], references[1]->Lux);
}

// The engine route end to end: an instrument with its detector model and
// calibration files in sync mode, dark-calibrated through the dark workers
// and captured through the dispatch.
class EngineRoute : public DispatchSimTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(cache_.Made());
        DispatchSimTest::SetUp();
    }
    TEngineCacheFolder cache_;  // made before the library starts, removed after it ends
};

TEST_F(EngineRoute, SyncModeCaptureOfAPlanckianSourceAtTwoThousandEightHundredFiftySixKelvin) {
    SimModel m = model("RX610T", 1);
    const SimSensorPhysics physics = SimDefaultPhysics(m.sensorType, m.pixelCount, 340.0f, 820.0f);
    SimInstallPhysics(&m, physics, true);
    auto sim = plug(m);
    sim->setBusyPolls(0);
    DevScanHotPlug();
    const int index = DevIndexBySerial(m.serial.c_str());
    ASSERT_GE(index, 0);
    TDevice* d = DevGetByIndex(index);
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(DevSetSyncMode(index, 1, 50.0f));
    {
        // The instrument's absolute factor, far from 1 so that a second
        // application would show.
        TSpcLockGuard guard(&d->Lock);
        d->SpdGain = 1.0f / physics.sensitivity;
    }
    // The light of the profiles: a Planckian radiator of 2856 K (CIE A).
    float start = 0.0f;
    const std::vector<float> light = SimDefaultLight(&start);
    if (d->HasShutter == 0)
        sim->setLight(std::vector<float>(light.size(), 0.0f), start);  // covered for the dark
    ASSERT_TRUE(DarkCalibrateDevices(&index, 1, 20000)) << d->Engine.FailureCode;
    EXPECT_EQ(d->Engine.DarkDone, 1);
    sim->setLight(light, start);

    sim->clearLog();
    auto r = newResult();
    ASSERT_TRUE(MeasureDevice(index, r.get(), 1, 13, 1)) << d->Engine.FailureCode;
    const int lv = level(index);
    EXPECT_STREQ(seenName(routeSeen(*sim, lv, 1)), seenName(Seen::Engine));
    EXPECT_GT(countRow(*sim, lv, kRowReadRawCounts), 0);  // the engine works from raw frames
    // CIE A: x 0.44757, y 0.40745.
    EXPECT_NEAR(r->Yxy[1], 0.44757, 0.002);
    EXPECT_NEAR(r->Yxy[2], 0.40745, 0.002);
    EXPECT_NEAR(static_cast<double>(r->Cct), 2856.0, 20.0);
    // The engine's record carries the SPD gain; the dispatch does not apply it again.
    EXPECT_GT(r->Lux, 0.0f);
    EXPECT_NEAR(r->Lux, d->Result->Lux, 1e-3 * d->Result->Lux);
}

TEST_F(DispatchSimTest, DarkCalibrationRunsEachInstrumentsOwnDarkCommand) {
    std::shared_ptr<SimSpectrometer> plain, fast;
    const int indexes[2] = {openIndex("RX410N", 1, &plain), openIndex("RX610T", 2, &fast)};
    ASSERT_GE(indexes[0], 0);
    ASSERT_GE(indexes[1], 0);
    plain->clearLog();
    fast->clearLog();
    EXPECT_TRUE(DarkCalibrateDevices(indexes, 2, 20000));
    EXPECT_EQ(countRow(*plain, level(indexes[0]), kRowDark), 1);
    EXPECT_EQ(countRow(*fast, level(indexes[1]), kRowDarkFast), 1);  // an instrument in fast mode

    // In sync mode the PC-side engine's dark sequence runs instead of the
    // instrument's command.
    ASSERT_TRUE(DevSetSyncMode(indexes[1], 1, 50.0f));
    plain->clearLog();
    fast->clearLog();
    DarkCalibrateDevices(indexes, 2, 20000);
    EXPECT_EQ(countRow(*plain, level(indexes[0]), kRowDark), 1);
    EXPECT_EQ(countRow(*fast, level(indexes[1]), kRowDark) +
                  countRow(*fast, level(indexes[1]), kRowDarkFast),
              0);
}

}  // namespace
