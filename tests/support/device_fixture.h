// Device objects over simulated spectrometers: the rig's driver with
// instruments, quick pauses, and every open device closed at the end.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "device/device.h"
#include "device/device_api.h"
#include "device/device_list.h"
#include "device/device_manager.h"
#include "device/device_open.h"
#include "device/transport.h"
#include "sim/sim_driver.h"
#include "sim/sim_spectrometer.h"
#include "support/sim_rig.h"

class DeviceSimTest : public ::testing::Test {
protected:
    void SetUp() override {
        rig_.Install();
        UsbInit();
    }

    void TearDown() override {
        while (TDevice* d = DevGetFirst()) DevClose(d->UsbSerial);
        rig_.Uninstall();
    }

    static SimModel model(const std::string& name, int number = 1) {
        SimModel m;
        EXPECT_TRUE(SimModelFor(name, number, &m)) << name;
        return m;
    }

    std::shared_ptr<SimSpectrometer> plug(const SimModel& m) {
        return SimAttachSpectrometer(driver_, m);
    }
    std::shared_ptr<SimSpectrometer> plug(const std::string& name, int number = 1) {
        return plug(model(name, number));
    }

    // Plugs and opens one instrument; the device at the last position.
    TDevice* plugAndOpen(const SimModel& m, std::shared_ptr<SimSpectrometer>* sim = nullptr) {
        auto s = plug(m);
        if (sim) *sim = s;
        return DevOpen(static_cast<int>(driver_.instruments().size()) - 1);
    }

    static std::vector<std::uint16_t> codes(const SimInstrument& s) {
        std::vector<std::uint16_t> out;
        for (const auto& t : s.transactions()) out.push_back(t.code);
        return out;
    }
    static int count(const std::vector<std::uint16_t>& v, std::uint16_t code) {
        return static_cast<int>(std::count(v.begin(), v.end(), code));
    }
    static bool sent(const SimInstrument& s, std::uint16_t code) {
        return count(codes(s), code) > 0;
    }

    static int listLength() {
        int n = 0;
        for (TDevice* d = DevGetFirst(); d; d = d->Next) ++n;
        return n;
    }

    TSimRig rig_;
    SimDriver& driver_ = rig_.driver;
};

// The device library started without its hot-plug thread: the test runs the
// passes (DevScanHotPlug) and reaches the instruments by index.
class DeviceLibrarySimTest : public DeviceSimTest {
protected:
    void SetUp() override {
        DeviceSimTest::SetUp();
        DevInitialize(0, kHotPlugIntervalMs);
    }
    void TearDown() override {
        DevShutdown();
        DeviceSimTest::TearDown();
    }
    // Plugs the instrument, opens it by a pass and returns its index.
    int plugIndexed(const std::string& name, int number,
                    std::shared_ptr<SimSpectrometer>* sim = nullptr) {
        auto s = plug(name, number);
        s->setBusyPolls(0);
        if (sim) *sim = s;
        DevScanHotPlug();
        return DevIndexBySerial(SimSerial(number).c_str());
    }
};
