// The measurement engine of a device opened over a simulated instrument:
// quick pauses, a temporary base folder for the engine's cache, and the
// instrument's detector model with its calibration files.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "device/engine_callbacks.h"
#include "device/engine_open.h"
#include "sim/sim_calibration.h"
#include "support/device_fixture.h"

class EngineSimTest : public DeviceSimTest {
protected:
    void SetUp() override {
        DeviceSimTest::SetUp();
        EngTiming().ControlSleepMs = 0;
        char tmpl[] = "/tmp/lumora_engine_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        for (char c : root_ + "/") base_ += static_cast<char16_t>(c);
    }
    void TearDown() override {
        DeviceSimTest::TearDown();
        EngTiming().ControlSleepMs = 300;
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    TDevice* openWithPhysics(const std::string& profile, bool files,
                             std::shared_ptr<SimSpectrometer>* sim) {
        SimModel m = model(profile);
        SimInstallPhysics(&m, SimDefaultPhysics(m.sensorType, m.pixelCount, 340.0f, 820.0f), files);
        return plugAndOpen(m, sim);
    }
    std::string root_;
    std::u16string base_;
};
