// Sync mode over the simulator: every model whose capture goes through the
// PC-side engine, set up as the window sets it up, dark-calibrates and
// captures the simulated illuminant A with its right values, or the capture
// is refused with its reason (no calibration data, no whole dark): never
// another value. A dark sequence cut short does not count as a dark; one
// that fails says so.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/capture/capture_tasks.h"
#include "app/capture/measure_dispatch.h"
#include "colour/records.h"
#include "device/device_api.h"
#include "device/engine_callbacks.h"
#include "device/engine_measure.h"
#include "device/protocol.h"
#include "sim/sim_calibration.h"
#include "support/capture_sim_fixture.h"
#include "support/engine_cache.h"

namespace {

struct ResultDeleter {
    void operator()(TMeasureResult* r) const { SpcFreeResult(r); }
};
using ResultPtr = std::unique_ptr<TMeasureResult, ResultDeleter>;
ResultPtr newResult() { return ResultPtr(SpcNewResult()); }

// Illuminant A as the simulated instruments see it (SimDefaultLight: a
// Planckian radiator of 2856 K, 50 mW/(m^2 nm) at its peak): CIE A's
// chromaticity x 0.44757, y 0.40745; its illuminance as the instruments'
// own measurement gives it.
constexpr double kLightLv = 1269.0;
constexpr double kLightX = 0.44757;
constexpr double kLightY = 0.40745;
constexpr double kLightCct = 2856.0;

// The models whose capture goes through the engine in sync mode.
const char* const kEngineModels[] = {"RX410D", "RX410S PREMIUM", "HT500N",
                                     "WN004",  "RX610T",         "TS140N"};

class SyncModeSimTest : public CaptureSimTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(cache_.Made());
        CaptureSimTest::SetUp();
    }

    // Opens the model and sets it as the window's settings with sync mode
    // on set every connected instrument (automatic dark off, the maximum
    // time of 500 ms, the auto-exposure target 1 / 20000 once the engine is
    // open).
    int openInSyncMode(const char* name, float hz, std::shared_ptr<SimSpectrometer>* sim) {
        const int index = openIndex(name, 1, sim);
        if (index < 0) return index;
        (*sim)->setBusyPolls(0);
        DevSetAutoDark(index, 0);
        DevSetSyncMode(index, 1, hz);
        DevSetSyncTiming(index, 0);
        DevSetMaxExposure(index, 500000);
        DevSetSyncCycles(index, 0);
        DevSetPrescan(index, 0.0f, 0.0f);
        return index;
    }
    // The dark calibration as the window runs it; an instrument without a
    // shutter has its sensor covered meanwhile, as the window asks.
    static bool darkCalibrate(int index, SimSpectrometer& sim, std::uint8_t* outcome) {
        const bool shutter = hasShutter(index);
        if (!shutter) sim.setCovered(true);
        const bool ok = DarkCalibrateDevices(&index, 1, 60000, nullptr, outcome);
        if (!shutter) sim.setCovered(false);
        DevSetAutoExposureTarget(index, 1, 20000.0f);
        return ok;
    }
    static bool hasShutter(int index) {
        TDeviceGuard d = DevHoldByIndex(index);
        return d && d->HasShutter != 0;
    }
    // One capture with automatic exposure, as the view page takes it: its
    // result byte; the record receives the values when it is 1.
    static std::uint8_t capture(int index, TMeasureResult* record) {
        std::uint8_t byte = kCaptureNoAnswer;
        TMeasureResult* records[1] = {record};
        MeasureDevicesSync(&index, &byte, records, 1, 1, 0, 1, 60000);
        return byte;
    }
    static void expectIlluminantA(const TMeasureResult* r) {
        EXPECT_NEAR(r->Lux, kLightLv, 0.01 * kLightLv);
        EXPECT_NEAR(r->Yxy[1], kLightX, 0.002);
        EXPECT_NEAR(r->Yxy[2], kLightY, 0.002);
        EXPECT_NEAR(static_cast<double>(r->Cct), kLightCct, 20.0);
    }
    // A capture gives the light's values.
    static void expectTheLight(int index) {
        ResultPtr r = newResult();
        ASSERT_EQ(capture(index, r.get()), kCaptureDone) << engineState(index);
        expectIlluminantA(r.get());
    }
    // No dark counts: the capture is refused and leaves the record as it
    // was, until a whole dark brings the light's values back.
    static void expectRefusedUntilAWholeDark(int index, SimSpectrometer& sim) {
        ResultPtr r = untouched();
        EXPECT_EQ(capture(index, r.get()), kCaptureNeedsDark);
        EXPECT_EQ(r->Lux, -1.0f);
        std::uint8_t outcome = 0;
        ASSERT_TRUE(darkCalibrate(index, sim, &outcome)) << engineState(index);
        expectTheLight(index);
    }
    // The engine's reason and load states, for a failure's message.
    static std::string engineState(int index) {
        TDeviceGuard d = DevHoldByIndex(index);
        if (!d) return "gone";
        std::string text = "failure " + std::to_string(d->Engine.FailureCode) + ", loads";
        for (int slot = 0; slot < kCalibrationSlots; ++slot)
            text += " " + std::to_string(d->Engine.LoadStatus[slot]);
        return text;
    }
    static std::int32_t darkDone(int index) {
        TDeviceGuard d = DevHoldByIndex(index);
        return d ? d->Engine.DarkDone : -1;
    }
    // Takes the instrument off the bus and out of the device list.
    void pullOut(SimSpectrometer& sim) {
        driver_.detach(sim.usbSerial());
        DevScanHotPlug();
    }
    // A record no capture has touched: its values stay as they are.
    static ResultPtr untouched() {
        ResultPtr r = newResult();
        r->Lux = -1.0f;
        return r;
    }

    TEngineCacheFolder cache_;  // made before the library starts, removed after it ends
};

TEST_F(SyncModeSimTest, EveryEngineModelCapturesIlluminantAAtFiftyAndSixtyHertz) {
    for (const char* name : kEngineModels) {
        for (const float hz : {50.0f, 60.0f}) {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(static_cast<int>(hz)) + " Hz");
            std::shared_ptr<SimSpectrometer> sim;
            const int index = openInSyncMode(name, hz, &sim);
            ASSERT_GE(index, 0);
            std::uint8_t outcome = 0;
            ASSERT_TRUE(darkCalibrate(index, *sim, &outcome)) << engineState(index);
            EXPECT_EQ(outcome, kCaptureDone);
            EXPECT_EQ(darkDone(index), 1);
            expectTheLight(index);
            pullOut(*sim);
        }
    }
}

// Without a dark, or with a core calibration file that cannot be read, the
// engine gives no value: the capture is refused with its reason and the
// caller's record stays as it was. The dark calibration names the missing
// calibration data too.
TEST_F(SyncModeSimTest, ACaptureWithoutCalibrationDataOrDarkIsRefusedWithItsReason) {
    for (const char* name : kEngineModels) {
        SCOPED_TRACE(name);
        std::shared_ptr<SimSpectrometer> sim;
        const int index = openInSyncMode(name, 60.0f, &sim);
        ASSERT_GE(index, 0);
        // Sync mode on, no dark calibration yet.
        ResultPtr r = untouched();
        EXPECT_EQ(capture(index, r.get()), kCaptureNeedsDark);
        EXPECT_EQ(r->Lux, -1.0f);

        // A dark, then the wavelength coefficients made unreadable (one byte
        // short): the next dark calibration cannot load the set, and the
        // capture after it is refused although the earlier dark was whole.
        std::uint8_t outcome = 0;
        ASSERT_TRUE(darkCalibrate(index, *sim, &outcome)) << engineState(index);
        const SimSensorPhysics plain = SimPlainPhysics(sim->model());
        sim->putFile(SimCalPath(SimCalFile::Wavelength),
                     SimMalformedFile(plain, SimCalFile::Wavelength, SimMalform::ShortByOne));
        EXPECT_FALSE(darkCalibrate(index, *sim, &outcome));
        EXPECT_EQ(outcome, kCaptureNoCalibration);
        r = untouched();
        EXPECT_EQ(capture(index, r.get()), kCaptureNoCalibration);
        EXPECT_EQ(r->Lux, -1.0f);

        // The set readable again: the values come back.
        sim->putFile(SimCalPath(SimCalFile::Wavelength),
                     SimCalibrationFile(plain, SimCalFile::Wavelength));
        ASSERT_TRUE(darkCalibrate(index, *sim, &outcome)) << engineState(index);
        expectTheLight(index);
        pullOut(*sim);
    }
}

// Where the wait of a dark ends: while the calibration files are read
// (before any step), halfway through the dark's frames, or at the dark's
// last command, once every step has been read.
enum class TDarkCut { WhileTheFilesAreRead, HalfwayThroughTheSteps, AtTheLastCommand };

// A dark whose wait ends while its sequence runs (here: the instrument held
// at a command until the wait has ended) stops at its next frame with its
// table part-built: it does not count, the dark's time stays that of the
// last whole dark, and the next capture is refused until a whole dark has
// been taken; then it gives the light's values. A dark already whole when
// its wait ends counts, and says so: the outcome of each instrument and the
// dark's own state never disagree.
TEST_F(SyncModeSimTest, ADarkCutShortDoesNotCountAndTheNextCaptureIsRefusedUntilAWholeDark) {
    for (const char* name : {"HT500N", "RX410D", "WN004", "RX610T"}) {
        for (const TDarkCut cut : {TDarkCut::WhileTheFilesAreRead, TDarkCut::HalfwayThroughTheSteps,
                                   TDarkCut::AtTheLastCommand}) {
            SCOPED_TRACE(std::string(name) + ", cut " + std::to_string(static_cast<int>(cut)));
            std::shared_ptr<SimSpectrometer> sim;
            const int index = openInSyncMode(name, 60.0f, &sim);
            ASSERT_GE(index, 0);
            std::uint16_t frameReads[2] = {};
            if (TDeviceGuard d = DevHoldByIndex(index)) {
                frameReads[0] = DevCommandCode(d->ProtocolLevel, kRowReadRawCounts);
                frameReads[1] = DevCommandCode(d->ProtocolLevel, kRowSeries2Read);
            }
            // A whole dark, its commands and frame reads counted.
            std::atomic<int> commands{0}, frames{0};
            sim->setObserver([&](std::uint16_t code, int) {
                ++commands;
                if (code == frameReads[0] || code == frameReads[1]) ++frames;
            });
            std::uint8_t outcome = 0;
            ASSERT_TRUE(darkCalibrate(index, *sim, &outcome)) << engineState(index);
            ASSERT_EQ(darkDone(index), 1);
            const int wholeCommands = commands.load(), wholeFrames = frames.load();
            ASSERT_GT(wholeFrames, 2);
            // The dark's time as the whole dark left it (a second ago, so
            // that a new time would show).
            std::time_t darkTime = 0;
            if (TDeviceGuard d = DevHoldByIndex(index)) {
                ASSERT_NE(d->DarkTime, nullptr);
                d->DarkTime->Seconds -= 1;
                darkTime = d->DarkTime->Seconds;
            }

            // The dark's wait ends (as one that runs out) while the
            // instrument answers the command of the cut, which it finishes
            // only once the wait is over.
            commands.store(0);
            frames.store(0);
            std::atomic<bool> waitEnds{false}, waitOver{false};
            sim->setObserver([&](std::uint16_t code, int) {
                const int command = ++commands;
                const int frame =
                    code == frameReads[0] || code == frameReads[1] ? ++frames : frames.load();
                const bool atCut = cut == TDarkCut::WhileTheFilesAreRead ? command == 3
                                   : cut == TDarkCut::HalfwayThroughTheSteps
                                       ? frame == wholeFrames / 2 &&
                                             (code == frameReads[0] || code == frameReads[1])
                                       : command == wholeCommands;
                if (!atCut) return;
                waitEnds.store(true);
                while (!waitOver.load()) std::this_thread::yield();
            });
            // The sensor is covered until the sequence has ended (the
            // instrument is held meanwhile: nothing else touches it).
            const bool counts = cut == TDarkCut::AtTheLastCommand;
            if (!hasShutter(index)) sim->setCovered(true);
            EXPECT_EQ(DarkCalibrateDevices(&index, 1, 60000, &waitEnds, &outcome), counts);
            waitOver.store(true);
            EXPECT_EQ(outcome, counts ? kCaptureDone : kCaptureNoAnswer);
            ASSERT_TRUE(WaitCaptureTasksIdle(20000));
            sim->setObserver({});
            sim->setCovered(false);
            DevSetAutoExposureTarget(index, 1, 20000.0f);
            EXPECT_EQ(darkDone(index), counts ? 1 : 0);
            if (TDeviceGuard d = DevHoldByIndex(index)) {
                EXPECT_EQ(d->DarkTime->Seconds != darkTime, counts);
            }

            if (counts)
                expectTheLight(index);
            else
                expectRefusedUntilAWholeDark(index, *sim);
            pullOut(*sim);
        }
    }
}

// A dark whose engine cannot read its warm-up frames (the first frame read
// of the dark answers with a failure) fails with the instrument named as
// failed: no dark counts, and the capture asks for one rather than
// measuring; the next whole dark gives the light's values again.
TEST_F(SyncModeSimTest, ADarkWhoseWarmUpReadFailsFailsAndTheCaptureAsksForADark) {
    for (const char* name : {"RX410D", "HT500N"}) {
        SCOPED_TRACE(name);
        std::shared_ptr<SimSpectrometer> sim;
        const int index = openInSyncMode(name, 60.0f, &sim);
        ASSERT_GE(index, 0);
        std::uint16_t frameRead = 0;
        if (TDeviceGuard d = DevHoldByIndex(index))
            frameRead = DevCommandCode(d->ProtocolLevel, kRowReadRawCounts);
        sim->addFault({SimFaultKind::BadStatus, 0x8003, 1, frameRead});
        std::uint8_t outcome = kCaptureDone;
        EXPECT_FALSE(darkCalibrate(index, *sim, &outcome));
        EXPECT_EQ(outcome, 0);
        EXPECT_EQ(darkDone(index), 0);
        sim->clearFaults();
        expectRefusedUntilAWholeDark(index, *sim);
        pullOut(*sim);
    }
}

// The band gain of a matrix sensor belongs to its calibration set: its
// factor reaches the values of a narrow blue light (the engine applies it
// to peaked sources), and without a readable band-gain file the dark and
// the capture are refused with the calibration reason, never measured with
// the built-in band gain in its place.
TEST_F(SyncModeSimTest, AMatrixSensorsBandGainFileIsPartOfItsCalibrationSet) {
    // A blue LED: a Gaussian at 450 nm, 25 nm wide, on 300..1100 nm.
    std::vector<float> blue(801);
    for (std::size_t i = 0; i < blue.size(); ++i) {
        const double d = (300.0 + static_cast<double>(i) - 450.0) / 25.0;
        blue[i] = static_cast<float>(50.0 * std::exp(-0.5 * d * d));
    }
    // The absolute value of a record's spectrum at a wavelength.
    const auto at = [](const TMeasureResult* r, int nm) {
        const TSpectrum* s = r->Spectrum;
        return s->Values[nm - static_cast<int>(s->StartNm)] * s->Scale;
    };
    const std::u16string bandGainPath = SimCalPath(SimCalFile::BandGain);
    for (const char* name : {"HT500N", "RX610T", "TS140N"}) {
        SCOPED_TRACE(name);
        std::shared_ptr<SimSpectrometer> sim;
        const int index = openInSyncMode(name, 60.0f, &sim);
        ASSERT_GE(index, 0);
        sim->setLight(blue, 300.0f);
        const std::vector<std::uint8_t> ownFile = sim->file(bandGainPath);
        ASSERT_FALSE(ownFile.empty());
        std::uint8_t outcome = 0;
        ASSERT_TRUE(darkCalibrate(index, *sim, &outcome)) << engineState(index);
        ResultPtr plain = newResult();
        ASSERT_EQ(capture(index, plain.get()), kCaptureDone) << engineState(index);

        // A band gain of 0.8 over 420..480 nm: 0.8 at 450 nm, nothing
        // outside the band.
        const std::string gain = "420.000000\t480.000000\t0\t0.800000\r\n";
        sim->putFile(bandGainPath, std::vector<std::uint8_t>(gain.begin(), gain.end()));
        ASSERT_TRUE(darkCalibrate(index, *sim, &outcome)) << engineState(index);
        ResultPtr gained = newResult();
        ASSERT_EQ(capture(index, gained.get()), kCaptureDone) << engineState(index);
        EXPECT_NEAR(at(gained.get(), 450) / at(plain.get(), 450), 0.8, 0.01);
        EXPECT_NEAR(at(gained.get(), 500) / at(plain.get(), 500), 1.0, 0.01);
        EXPECT_NEAR(at(gained.get(), 400) / at(plain.get(), 400), 1.0, 0.01);

        // Without the file, and with one that cannot be read.
        const SimSensorPhysics physics = SimPlainPhysics(sim->model());
        for (const std::vector<std::uint8_t>& file :
             {std::vector<std::uint8_t>(),
              SimMalformedFile(physics, SimCalFile::BandGain, SimMalform::NotANumber)}) {
            SCOPED_TRACE(file.empty() ? "no file" : "unreadable file");
            sim->putFile(bandGainPath, file);
            EXPECT_FALSE(darkCalibrate(index, *sim, &outcome));
            EXPECT_EQ(outcome, kCaptureNoCalibration);
            ResultPtr r = untouched();
            EXPECT_EQ(capture(index, r.get()), kCaptureNoCalibration) << engineState(index);
            EXPECT_EQ(r->Lux, -1.0f);
        }
        sim->putFile(bandGainPath, ownFile);
        ASSERT_TRUE(darkCalibrate(index, *sim, &outcome)) << engineState(index);
        ResultPtr again = newResult();
        ASSERT_EQ(capture(index, again.get()), kCaptureDone) << engineState(index);
        EXPECT_NEAR(at(again.get(), 450) / at(plain.get(), 450), 1.0, 0.01);
        pullOut(*sim);
    }
}

}  // namespace
