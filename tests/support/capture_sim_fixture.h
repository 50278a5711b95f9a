// Captures through the measurement dispatch from simulated instruments that
// the device manager opens: the device layer started over the simulator, the
// engine's compute hook set, the device API as the capture dispatch; at the
// end the capture tasks are awaited and all of it undone.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/capture/capture_tasks.h"
#include "app/capture/dispatch_devices.h"
#include "app/capture/engine_hooks.h"
#include "colour/compute_all.h"
#include "device/device_api.h"
#include "device/device_manager.h"
#include "support/device_fixture.h"

class CaptureSimTest : public DeviceSimTest {
protected:
    void SetUp() override {
        DeviceSimTest::SetUp();
        DevInitialize(0, kHotPlugIntervalMs);
        DevListChanged();
        saved_ = EngineHooks();
        TEngineHooks hooks = saved_;
        hooks.ComputeAll = &SpcComputeAll;
        SetEngineHooks(hooks);
        SetDispatchDevices(&api_);
    }
    void TearDown() override {
        EXPECT_TRUE(WaitCaptureTasksIdle(20000));
        SetDispatchDevices(nullptr);
        SetEngineHooks(saved_);
        DevShutdown();
        DeviceSimTest::TearDown();
    }

    // Plugs instrument `number` of the model and lets the manager open it;
    // its library index (-1 when it did not open). `sim` receives the
    // instrument.
    int openIndex(const std::string& name, int number = 1,
                  std::shared_ptr<SimSpectrometer>* sim = nullptr) {
        const SimModel m = model(name, number);
        auto s = plug(m);
        if (sim != nullptr) *sim = s;
        DevScanHotPlug();
        return DevIndexBySerial(m.serial.c_str());
    }

    TDeviceApiDispatch api_;
    TEngineHooks saved_;  // the hooks before the test
};
