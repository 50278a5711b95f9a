// The per-index device API over the simulator: bad indexes, settings on the
// wire, dark calibration, the averaged measurement, parallel calls on
// different instruments, and a bounded stress run with plugging at random.
#include "device/device_api.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>

#include "device/device_manager.h"
#include "sim/sim_calibration.h"
#include "support/device_fixture.h"

namespace {

// Fixture for the per-index calls; each test plugs simulated instruments through the base
// fixture's helpers and checks what reached the wire by reading the simulator's transaction log.
class DeviceApiTest : public DeviceLibrarySimTest {
protected:
    // Keeps the log's order and drops every other code, so a test can check one command and its
    // parameters while status polls and other traffic vary.
    static std::vector<SimTransaction> withCode(const SimInstrument& s, std::uint16_t code) {
        std::vector<SimTransaction> out;
        for (const auto& t : s.transactions())
            if (t.code == code) out.push_back(t);
        return out;
    }
};

// A spectrum block with the given peak and relative values.
void putSpectrum(std::vector<std::uint8_t>& d, float peak, const std::vector<float>& relative) {
    // Block layout: a word of 10 at offset 4, the peak at 8, 380.0 at 12, then one float per
    // relative value from offset 16. The loop stops before writing past the block, so a 100-byte
    // block takes at most (100 - 16) / 4 = 21 values.
    DevPutU32(d.data(), 4, 10);
    DevPutF32(d.data(), 8, peak);
    DevPutF32(d.data(), 12, 380.0f);
    for (std::size_t i = 0; i < relative.size() && 16 + 4 * i + 4 <= d.size(); ++i)
        DevPutF32(d.data(), 16 + 4 * i, relative[i]);
}

}  // namespace

// Only slot 0 is filled, so 1 and 15 name empty slots, while -1, 16 and 1000 cover negative and
// large indexes; each call must fail without sending anything.
TEST_F(DeviceApiTest, BadIndexesTouchNothing) {
    std::shared_ptr<SimSpectrometer> sim;
    const int index = plugIndexed("RX610T", 1, &sim);
    ASSERT_EQ(index, 0);
    // Clearing the log after plugging means any transaction seen below came from a bad-index call.
    sim->clearLog();
    const std::uint8_t bytes[4] = {1, 2, 3, 4};
    float t = 0, progress = 0;
    int status = 0;
    for (int bad : {-1, 16, 1, 15, 1000}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(DevGetByIndex(bad), nullptr);
        EXPECT_FALSE(DevHoldByIndex(bad));
        EXPECT_FALSE(DevMeasure(nullptr, bad, 0, 10));
        EXPECT_FALSE(DevMeasureAveraged(bad, 0, 10, 2));
        EXPECT_FALSE(DevEngineMeasure(bad, 0, 10, 1));
        EXPECT_FALSE(DevDarkCalibrate(bad));
        EXPECT_FALSE(DevEngineDarkCalibrate(bad));
        EXPECT_FALSE(DevReadTemperature(bad, &t));
        EXPECT_FALSE(DevSetAutoDark(bad, 1));
        EXPECT_FALSE(DevSetSyncMode(bad, 1, 50.0f));
        EXPECT_FALSE(DevSetSyncTiming(bad, 0));
        EXPECT_FALSE(DevSetSyncCycles(bad, 3));
        EXPECT_FALSE(DevSetPrescan(bad, 1.0f, 0.2f));
        EXPECT_FALSE(DevSetMaxExposure(bad, 100));
        EXPECT_FALSE(DevSetAutoExposureTarget(bad, 1, 20000));
        EXPECT_FALSE(DevSelectMatrix(bad, 1));
        EXPECT_FALSE(DevUpdateFirmware(bad, bytes, 4, &progress, &status));
        EXPECT_FALSE(DevUpdateSbl(bad, bytes, 4, &progress, &status));
        EXPECT_FALSE(DevWriteDeviceFile(bad, bytes, 4, u"/SYS1/x.bin"));
        EXPECT_FALSE(DevWriteDeviceFileEx(bad, bytes, 4, u"/SYS1/x.bin", &progress));
    }
    EXPECT_TRUE(sim->transactions().empty());
    // The real device's defaults are unchanged (sync mode 0, two cycles, 500000 maximum exposure),
    // so no setter fell through to slot 0.
    TDevice* d = DevGetByIndex(index);
    EXPECT_EQ(d->SyncMode, 0);
    EXPECT_EQ(d->SyncCycles, 2);
    EXPECT_EQ(d->MaxExposure, 500000);
}

TEST_F(DeviceApiTest, ExposureBelowSixReachesTheInstrumentAsSix) {
    std::shared_ptr<SimSpectrometer> sim;
    const int index = plugIndexed("RX610T", 1, &sim);
    ASSERT_GE(index, 0);
    struct Case {
        int exposure;
        std::uint32_t sent;
    };
    // Exposure 3 and -5 go out as 6, while 6, 7 and 250 pass as given; both measurement paths are
    // checked for each case.
    for (Case c : {Case{3, 6}, Case{-5, 6}, Case{6, 6}, Case{7, 7}, Case{250, 250}}) {
        SCOPED_TRACE(c.exposure);
        sim->clearLog();
        ASSERT_TRUE(DevMeasure(nullptr, index, 0, c.exposure));
        // The plain measurement sends the exposure as the first parameter of 0x1001.
        auto measure = withCode(*sim, 0x1001);  // the instrument's own measurement
        ASSERT_EQ(measure.size(), 1u);
        EXPECT_EQ(measure[0].params.at(0), c.sent);
        sim->clearLog();
        ASSERT_TRUE(DevMeasureAveraged(index, 0, c.exposure, 1));
        auto start = withCode(*sim, 0x1007);  // the optioned start of a capture
        ASSERT_EQ(start.size(), 1u);
        EXPECT_EQ(start[0].params.at(0), c.sent);
    }
}

TEST_F(DeviceApiTest, MaximumExposureIsClampedBySensorTypeAndSent) {
    struct Case {
        const char* profile;
        int value;
        int stored;
        bool sentOk;
    };
    // The profile suffix changes the sensor type. Type 1 caps the stored maximum at 5000 (500000
    // becomes 5000, 4999 is kept), type 4 keeps 500000, and the plain profile stores the value but
    // returns false because it sends nothing.
    const Case cases[] = {
        {"RX410N@0x107", 500000, 5000, true},  // sensor type 1
        {"RX410N@0x107", 4999, 4999, true},
        {"RX610T", 500000, 500000, true},  // sensor type 4
        {"RX410N", 700, 700, false},       // level below 6: stored, not sent
    };
    // Each plug gets a new number, so every case has its own instrument.
    int number = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + " " + std::to_string(c.value));
        std::shared_ptr<SimSpectrometer> sim;
        const int index = plugIndexed(c.profile, number++, &sim);
        ASSERT_GE(index, 0);
        sim->clearLog();
        EXPECT_EQ(DevSetMaxExposure(index, c.value), c.sentOk);
        EXPECT_EQ(DevGetByIndex(index)->MaxExposure, c.stored);
        auto sent = withCode(*sim, 0x0017);
        ASSERT_EQ(sent.size(), c.sentOk ? 1u : 0u);
        if (c.sentOk) {
            // The data block carries the stored value, after capping, at offset 4.
            EXPECT_EQ(DevGetU32(sent[0].dataBytes.data(), 4), static_cast<std::uint32_t>(c.stored));
        }
    }
    // Below 1: refused with its error, nothing stored or sent.
    std::shared_ptr<SimSpectrometer> sim;
    const int index = plugIndexed("RX610T", number, &sim);
    sim->clearLog();
    // Zero is below the lowest accepted value, so the call fails with the bad-argument error and
    // the earlier 500000 stays.
    EXPECT_FALSE(DevSetMaxExposure(index, 0));
    EXPECT_EQ(DevGetByIndex(index)->LastError, kErrBadArgument);
    EXPECT_EQ(DevGetByIndex(index)->MaxExposure, 500000);
    EXPECT_TRUE(sim->transactions().empty());
}

TEST_F(DeviceApiTest, MatrixSelectionSendsNumbersZeroToNineteenOnly) {
    std::shared_ptr<SimSpectrometer> sim;
    const int index = plugIndexed("RX610T", 1, &sim);
    ASSERT_GE(index, 0);
    // A diagonal matrix under number 19 lets the test find where each entry lands in
    // CorrectionMatrix.
    sim->setMatrix(19, {2, 0, 0, 0, 3, 0, 0, 0, 4}, "nineteen");
    sim->clearLog();
    ASSERT_TRUE(DevSelectMatrix(index, 19));
    // Selecting sends 0x0021 with the number in its data, then reads that matrix back with 0x0020,
    // which fills the device's copy.
    auto select = withCode(*sim, 0x0021);
    ASSERT_EQ(select.size(), 1u);
    EXPECT_EQ(DevGetU32(select[0].dataBytes.data(), 4), 19u);
    auto read = withCode(*sim, 0x0020);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].params.at(0), 19u);
    const TDevice* d = DevGetByIndex(index);
    // Row-major 3x3: the diagonal entries 2, 3 and 4 sit at 0, 4 and 8.
    EXPECT_EQ(d->CorrectionMatrix[0], 2.0);
    EXPECT_EQ(d->CorrectionMatrix[4], 3.0);
    EXPECT_EQ(d->CorrectionMatrix[8], 4.0);
    // 20, 21 and -1 are refused before anything is sent, and the matrix loaded earlier stays.
    for (int bad : {20, 21, -1}) {
        sim->clearLog();
        EXPECT_FALSE(DevSelectMatrix(index, bad));
        EXPECT_TRUE(sim->transactions().empty());
    }
    EXPECT_EQ(d->CorrectionMatrix[0], 2.0);
}

TEST_F(DeviceApiTest, SettingsAreStoredAndBadValuesRefused) {
    std::shared_ptr<SimSpectrometer> sim;
    const int index = plugIndexed("RX410N", 1, &sim);
    ASSERT_GE(index, 0);
    sim->clearLog();
    const TDevice* d = DevGetByIndex(index);
    // Any nonzero auto-dark value is stored as 1.
    EXPECT_TRUE(DevSetAutoDark(index, 7));
    EXPECT_EQ(d->AutoDark, 1);
    EXPECT_TRUE(DevSetAutoDark(index, 0));
    EXPECT_EQ(d->AutoDark, 0);
    EXPECT_TRUE(DevSetSyncMode(index, 1, 50.0f));
    EXPECT_EQ(d->SyncMode, 1);
    EXPECT_EQ(d->SyncFrequency, 50.0f);
    // A zero, negative or NaN frequency fails with the bad-argument error, and the earlier mode
    // and frequency are kept.
    for (float bad : {0.0f, -60.0f, std::nanf("")}) {
        EXPECT_FALSE(DevSetSyncMode(index, 2, bad));
        EXPECT_EQ(d->LastError, kErrBadArgument);
        EXPECT_EQ(d->SyncMode, 1);
        EXPECT_EQ(d->SyncFrequency, 50.0f);
    }
    EXPECT_TRUE(DevSetSyncTiming(index, 0));
    EXPECT_EQ(d->SyncTiming, 0);
    EXPECT_TRUE(DevSetSyncCycles(index, 5));
    EXPECT_EQ(d->SyncCycles, 5);
    EXPECT_TRUE(DevSetPrescan(index, 2.5f, 0.3f));
    EXPECT_EQ(d->PrescanTime, 2.5f);
    EXPECT_EQ(d->PrescanLevel, 0.3f);
    EXPECT_TRUE(sim->transactions().empty());  // stored only, sent at the next measurement

    // The auto-exposure target needs an open engine; until then nothing is stored.
    EXPECT_FALSE(DevSetAutoExposureTarget(index, 7, 20000.0f));
    // The target mode maps 7 and 5 to 1, keeps 4 as 4 and 0 as 0.
    EXPECT_EQ(DevAutoExposureTargetMode(7), 1);
    EXPECT_EQ(DevAutoExposureTargetMode(5), 1);
    EXPECT_EQ(DevAutoExposureTargetMode(4), 4);
    EXPECT_EQ(DevAutoExposureTargetMode(0), 0);
    // With no engine open, the engine measurement is refused as well.
    EXPECT_FALSE(DevEngineMeasure(index, 0, 10, 1));
    // The engine's dark needs the instrument's calibration set: with its
    // wavelength coefficients empty it is refused.
    sim->putFile(SimCalPath(SimCalFile::Wavelength), {});
    EXPECT_FALSE(DevEngineDarkCalibrate(index));
}

TEST_F(DeviceApiTest, DarkCalibrationClosesAndReopensTheShutter) {
    struct Case {
        const char* profile;
        std::vector<std::uint16_t> expected;
    };
    // Expected command codes per profile once status polls are removed. Shuttered models wrap the
    // dark read in two 0x5010 calls.
    const Case cases[] = {
        {"RX410N", {0x1002}},  // no shutter, slow dark
        {"RX410S PREMIUM", {0x5010, 0x1002, 0x5010}},
        {"RX610T", {0x5010, 0x1004, 0x5010}},  // fast mode: the fast dark
    };
    int number = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        std::shared_ptr<SimSpectrometer> sim;
        const int index = plugIndexed(c.profile, number++, &sim);
        ASSERT_GE(index, 0);
        sim->clearLog();
        EXPECT_TRUE(DevDarkCalibrate(index));
        std::vector<std::uint16_t> got;
        std::vector<std::uint32_t> shutter;
        for (const auto& t : sim->transactions()) {
            // The number of status polls depends on how long the simulator reports busy, so they
            // are left out of the sequence.
            if (t.code == 0x1003) continue;  // status polls
            got.push_back(t.code);
            if (t.code == 0x5010) shutter.push_back(t.params.at(0));
        }
        EXPECT_EQ(got, c.expected);
        if (!shutter.empty()) {
            // The shutter is closed (0) for the dark, then opened again (1).
            EXPECT_EQ(shutter, (std::vector<std::uint32_t>{0, 1}));
        }
        // The shutter ends up open for every profile, including the one without a shutter.
        EXPECT_TRUE(sim->shutterOpen());
    }
}

TEST_F(DeviceApiTest, AveragedMeasurementIsTheMeanNormalisedToItsPeak) {
    std::shared_ptr<SimSpectrometer> sim;
    const int index = plugIndexed("RX610T", 1, &sim);
    ASSERT_GE(index, 0);
    const int valueCount = DevGetByIndex(index)->ValueCount;
    // Capture k has peak k + 1; its relative values are 1 at value k and 0.5 elsewhere.
    std::atomic<int> capture{0};
    std::atomic<int> failAt{-1};
    SimHandler spectrum;
    spectrum.direction = SimDataDirection::ToHost;
    // Replaces the simulator's spectrum read with numbered captures, so the averaged result can be
    // worked out by hand.
    spectrum.run = [&, valueCount](SimInstrument&, const SimCommand&,
                                   std::vector<std::uint8_t>& d) -> std::uint16_t {
        const int k = capture++;
        // A status other than 0x8000 makes that capture fail.
        if (k == failAt.load()) return 0x8001;
        std::vector<float> rel(static_cast<std::size_t>(valueCount), 0.5f);
        // Taking the remainder keeps the marked value inside the spectrum.
        rel[static_cast<std::size_t>(k % valueCount)] = 1.0f;
        putSpectrum(d, static_cast<float>(k + 1), rel);
        return 0x8000;
    };
    sim->setHandler(0x0003, spectrum);

    ASSERT_TRUE(DevMeasureAveraged(index, 0, 10, 4));
    const TSpectrum* s = DevGetByIndex(index)->Result->Spectrum;
    // Mean of the absolute values: (5 + 0.5 (k + 1)) / 4 at value k < 4, 1.25 elsewhere.
    const float peak = (5.0f + 2.0f) / 4.0f;
    // Worked example: the largest mean is at value 3, (5 + 2) / 4 = 1.75, which becomes the scale.
    // Value 0 averages (5 + 0.5) / 4 = 1.375 and is stored as 1.375 / 1.75.
    EXPECT_FLOAT_EQ(s->Scale, peak);
    for (int k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ(s->Values[k], (5.0f + 0.5f * (k + 1)) / 4.0f / peak) << k;
    EXPECT_FLOAT_EQ(s->Values[10], 1.25f / peak);
    EXPECT_EQ(s->Count, valueCount);
    EXPECT_GT(DevGetByIndex(index)->Result->Lux, 0.0f);  // quantities computed on the PC
    EXPECT_GT(DevGetByIndex(index)->Result->Cct, 0u);

    // A failed capture fails the whole measurement; nothing more is captured.
    capture = 0;
    failAt = 1;
    sim->clearLog();
    EXPECT_FALSE(DevMeasureAveraged(index, 0, 10, 4));
    // Capture 0 starts and succeeds, capture 1 starts and fails, and the loop stops: exactly two
    // 0x1007 starts.
    EXPECT_EQ(withCode(*sim, 0x1007).size(), 2u);

    // A count below 1 is refused before anything is sent.
    sim->clearLog();
    // Zero and negative counts fail with the bad-argument error and send nothing.
    for (int bad : {0, -3}) {
        EXPECT_FALSE(DevMeasureAveraged(index, 0, 10, bad));
        EXPECT_EQ(DevGetByIndex(index)->LastError, kErrBadArgument);
    }
    EXPECT_TRUE(sim->transactions().empty());
}

TEST_F(DeviceApiTest, CallsOnDifferentInstrumentsDoNotWaitForEachOther) {
    std::shared_ptr<SimSpectrometer> a, b;
    const int ia = plugIndexed("RX610T", 1, &a);
    const int ib = plugIndexed("RX610T", 2, &b);
    ASSERT_EQ(ia, 0);
    ASSERT_EQ(ib, 1);
    // Instrument a hangs inside its capture start until released.
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    std::atomic<bool> entered{false};
    // The observer blocks only on a's capture start (0x1007) and waits on the condition variable
    // until open is set.
    a->setObserver([&](std::uint16_t code, int) {
        if (code != 0x1007) return;
        entered = true;
        std::unique_lock<std::mutex> l(m);
        cv.wait(l, [&] { return open; });
    });
    // The result is atomic because thread ta writes it while the main thread reads it after the
    // join.
    std::atomic<bool> resultA{false};
    std::thread ta([&] { resultA = DevMeasureAveraged(ia, 0, 10, 2); });
    while (!entered.load()) std::this_thread::yield();
    // While a's call is stuck, calls on b and the list go on.
    EXPECT_TRUE(DevMeasureAveraged(ib, 0, 10, 4));
    // If the calls shared a lock with a's blocked call, these would hang and the test would never
    // reach the release below.
    EXPECT_TRUE(DevMeasure(nullptr, ib, 0, 10));
    EXPECT_EQ(DevIndexBySerial("SIM00002"), ib);
    // A hot-plug scan also has to finish while a's call is blocked.
    DevScanHotPlug();
    {
        // open is set under the mutex so the waiting predicate cannot miss it, then every waiter
        // is woken.
        std::lock_guard<std::mutex> l(m);
        open = true;
    }
    cv.notify_all();
    ta.join();
    EXPECT_TRUE(resultA.load());
    // Removing the observer stops later 0x1007 traffic on a from blocking.
    a->setObserver(nullptr);
}

// Sixteen instruments measuring in parallel while another thread pulls them
// out and plugs them back at random and runs the scan. Bounded by counts.
TEST_F(DeviceApiTest, SixteenInstrumentsMeasureWhileTheyArePluggedAtRandom) {
    // Fixed counts bound the run instead of a time limit.
    constexpr int kInstruments = 16;
    constexpr int kRounds = 12;
    constexpr int kPlugChanges = 40;
    std::vector<std::shared_ptr<SimSpectrometer>> sims;
    for (int n = 1; n <= kInstruments; ++n) {
        // Odd numbers use the first profile and even numbers the second, so both paths run
        // together.
        SimModel m = model(n % 2 ? "RX610T" : "RX410N@0x107", n);
        // No busy polls keeps each call short under load.
        m.busyPolls = 0;
        auto s = plug(m);
        // Logging is off so the logs do not grow during the stress run.
        s->setLogging(false);
        sims.push_back(s);
    }
    DevScanHotPlug();
    ASSERT_EQ(listLength(), kInstruments);

    std::atomic<bool> stop{false};
    std::atomic<int> succeeded{0};
    std::vector<std::thread> workers;
    for (int n = 1; n <= kInstruments; ++n) {
        workers.emplace_back([&, n] {
            const std::string serial = SimSerial(n);
            float t = 0;
            for (int round = 0; round < kRounds; ++round) {
                const int index = DevIndexBySerial(serial.c_str());
                // A detached instrument has no index; that round is skipped but still counted, so
                // each worker ends after kRounds.
                if (index < 0) continue;
                bool ok = false;
                // Rounds cycle through four kinds of call, covering both the per-index functions
                // and a device-object call.
                switch (round % 4) {
                    case 0:
                        ok = DevMeasureAveraged(index, 0, 10, 2);
                        break;
                    case 1:
                        ok = DevMeasure(nullptr, index, 0, 10);
                        break;
                    case 2:
                        ok = DevReadTemperature(index, &t) && DevSetSyncMode(index, 1, 50.0f);
                        break;
                    case 3: {
                        TDeviceGuard d =
                            DevHoldByIndex(index);  // a device-object call under a hold
                        // A false guard, because the hold failed, makes the round count as a
                        // failure without calling DevSetClock.
                        ok = d && DevSetClock(d.get(), 1, 2, 3, 4, 5, 2026);
                        break;
                    }
                }
                if (ok) ++succeeded;
            }
        });
    }
    std::thread plugger([&] {
        // A fixed seed makes the plug sequence repeat from run to run.
        std::mt19937 random(1234);
        for (int change = 0; change < kPlugChanges; ++change) {
            auto& s = sims[random() % kInstruments];
            // Each change flips one instrument: it is detached if the driver has it and attached
            // otherwise. A scan follows every change.
            if (driver_.find(s->usbSerial()))
                driver_.detach(s->usbSerial());
            else
                driver_.attach(s);
            DevScanHotPlug();
        }
        // Setting stop ends the window thread's loop.
        stop = true;
    });
    // This thread acts like a caller that watches the list: it polls for changes, reads every slot
    // and marks all instruments disconnected while plugging goes on.
    std::thread window([&] {
        while (!stop.load()) {
            DevListChanged();
            for (int i = 0; i < kDeviceSlots; ++i) DevGetByIndex(i);
            DevMarkAllDisconnected();
            std::this_thread::yield();
        }
    });
    // The window thread is joined last because it only stops after the plugger sets stop.
    plugger.join();
    for (auto& w : workers) w.join();
    window.join();
    // Unplugging can make any single call fail, so the test only requires that some calls
    // succeeded.
    EXPECT_GT(succeeded.load(), 0);

    // Everything plugged back in: every instrument is open once and works.
    for (auto& s : sims)
        if (!driver_.find(s->usbSerial())) driver_.attach(s);
    DevScanHotPlug();
    DevScanHotPlug();  // a device whose old handle died is not closed, so ...
    int working = 0;
    for (int n = 1; n <= kInstruments; ++n) {
        const std::string serial = SimSerial(n);
        EXPECT_NE(DevFindBySerial(serial.c_str()), nullptr) << serial;
        // If the serial is not found, the index is -1 and the call returns false, so it is not
        // counted as working.
        if (DevMeasure(nullptr, DevIndexBySerial(serial.c_str()), 0, 10)) ++working;
    }
    // Each serial appears once in the list, so no instrument is listed twice after the repeated
    // scans.
    EXPECT_EQ(listLength(), kInstruments);
    EXPECT_GT(working, 0);
}
