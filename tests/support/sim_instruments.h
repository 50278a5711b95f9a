// Simulated instruments under the device manager, bound as the program binds
// them: the rig's driver and quick device pauses, the manager library with its
// control, and hot-plug passes run on demand.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <memory>
#include <thread>

#include "app/instruments/device_binding.h"
#include "app/instruments/instrument_binding.h"
#include "device/device.h"
#include "device/device_manager.h"
#include "device/engine_callbacks.h"
#include "sim/sim_calibration.h"
#include "sim/sim_driver.h"
#include "sim/sim_spectrometer.h"
#include "support/sim_rig.h"

class TSimInstruments {
public:
    TSimInstruments() {
        // The simulator stands in for the user's hand, as in the program.
        LendSimulatedHand(library, driver);
        EngTiming().ControlSleepMs = 0;
        // The engine keeps its per-instrument folders under the user's cache.
        hadCache_ = qEnvironmentVariableIsSet("XDG_CACHE_HOME");
        oldCache_ = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache_.path()));
    }
    ~TSimInstruments() {
        library.Shutdown();
        if (hadCache_)
            qputenv("XDG_CACHE_HOME", oldCache_);
        else
            qunsetenv("XDG_CACHE_HOME");
        EngTiming().ControlSleepMs = 300;
    }
    // How long an updated instrument's update stays idle before it restarts
    // by itself: short, so that a test sees the restart soon after the end.
    static constexpr std::uint32_t kRestartIdleMs = 200;
    std::shared_ptr<SimSpectrometer> Attach(const char* name, int number) {
        SimModel model;
        EXPECT_TRUE(SimModelFor(name, number, &model)) << name;
        model.restartIdleMs = kRestartIdleMs;
        return SimAttachSpectrometer(driver, std::move(model));
    }
    // An instrument with the detector model and its calibration files, so
    // the engine opens on it.
    std::shared_ptr<SimSpectrometer> AttachWithPhysics(const char* name, int number) {
        SimModel model;
        EXPECT_TRUE(SimModelFor(name, number, &model)) << name;
        model.restartIdleMs = kRestartIdleMs;
        SimInstallPhysics(
            &model, SimDefaultPhysics(model.sensorType, model.pixelCount, 340.0f, 820.0f), true);
        auto instrument = SimAttachSpectrometer(driver, std::move(model));
        instrument->setBusyPolls(0);
        return instrument;
    }
    // Two passes of the running hot-plug thread, the second one started after
    // this call: whatever was plugged or pulled before is in the list then.
    static bool TwoPasses() {
        for (int round = 0; round < 2; ++round) {
            const std::uint64_t passes = DevHotPlugPasses();
            DevWakeHotPlug();
            bool passed = false;
            for (int i = 0; i < 100000 && !passed; ++i) {
                passed = DevHotPlugPasses() > passes;
                if (!passed) std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
            if (!passed) return false;
        }
        return true;
    }

private:
    TSimRig rig_;

public:
    SimDriver& driver = rig_.driver;
    TDeviceManagerLibrary library{&driver};
    TDeviceApiControl control{library};

private:
    QTemporaryDir cache_;
    bool hadCache_ = false;
    QByteArray oldCache_;
};
