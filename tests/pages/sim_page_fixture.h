// Pages that capture from simulated instruments: the device layer started
// over the simulator, every quantity computed on capture, the device API as
// the capture dispatch; at the end the capture tasks are awaited and all of
// it undone. A test makes its QApplication before SetUp and frees its page
// before TearDown. Used by the page tests of pages/ and binning/.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/capture/capture_tasks.h"
#include "app/capture/dispatch_devices.h"
#include "app/capture/engine_hooks.h"
#include "colour/compute_all.h"
#include "colour/result_ops.h"
#include "device/device_api.h"
#include "device/device_manager.h"
#include "sim/device_fixture.h"

class SimPageTest : public DeviceSimTest {
protected:
    void SetUp() override {
        DeviceSimTest::SetUp();
        DevInitialize(0, kHotPlugIntervalMs);
        DevListChanged();
        savedHooks = EngineHooks();
        SetEngineHooks({&SpcComputeAll, &SpcImportSpectrumText});
        SetDispatchDevices(&api);
    }
    void TearDown() override {
        EXPECT_TRUE(WaitCaptureTasksIdle(20000));
        SetDispatchDevices(nullptr);
        SetEngineHooks(savedHooks);
        DevShutdown();
        DeviceSimTest::TearDown();
    }

    // Plugs instrument `number` of the model and gives its opened device
    // (null when it did not open); `sim` receives the instrument.
    TDevice* openDevice(const std::string& name, int number = 1,
                        std::shared_ptr<SimSpectrometer>* sim = nullptr) {
        const SimModel m = model(name, number);
        auto s = plug(m);
        if (sim) *sim = s;
        DevScanHotPlug();
        return DevGetByIndex(DevIndexBySerial(m.serial.c_str()));
    }

    TDeviceApiDispatch api;
    TEngineHooks savedHooks;
};
