// A simulated instrument captured through the measurement dispatch, as the
// view page captures, for the report tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/capture/capture_tasks.h"
#include "app/capture/dispatch_devices.h"
#include "app/capture/engine_hooks.h"
#include "app/capture/measure_dispatch.h"
#include "app/store/sp_tank_q.h"
#include "colour/compute_all.h"
#include "colour/records.h"
#include "device/device_list.h"
#include "device/device_manager.h"
#include "sim/device_fixture.h"

using TankItemPtr = std::unique_ptr<TSPTankItem>;

class ReportCaptureTest : public DeviceSimTest {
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

    // Plugs the simulated model, captures once and returns a live item of that
    // model with the given time text; null when the capture failed.
    TankItemPtr Capture(const std::string& simModel, const char16_t* modelText,
                        const char16_t* time) {
        SimModel m = model(simModel, 1);
        plug(m);
        DevScanHotPlug();
        const int index = DevIndexBySerial(m.serial.c_str());
        TankItemPtr item(NewTankItem());
        if (index < 0 || !MeasureDevice(index, item->Result, 1, 13, 1)) return nullptr;
        CopyToField(item->Model, modelText);
        CopyToField(item->Time, time);
        item->Live = 1;
        return item;
    }

    TDeviceApiDispatch api_;
    TEngineHooks saved_;
};
