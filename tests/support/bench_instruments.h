// Simulated instruments for the benchmarks: RX610T instruments 1..count
// attached to the rig's driver and opened by the program's device layer
// (no probe pauses, no busy polls, no wire log unless asked); the destructor
// shuts the device layer down and puts the real driver and pauses back.
#pragma once

#include <cstdio>
#include <memory>
#include <vector>

#include "device/device_api.h"
#include "device/device_manager.h"
#include "device/transport.h"
#include "sim/sim_driver.h"
#include "sim/sim_spectrometer.h"
#include "support/sim_rig.h"

class TBenchInstruments {
public:
    explicit TBenchInstruments(int count, bool simLogging = false) {
        rig_.Install();
        DevInitialize(0, kHotPlugIntervalMs);
        for (int n = 1; n <= count; ++n) {
            SimModel m;
            SimModelFor("RX610T", n, &m);
            m.busyPolls = 0;
            Sims.push_back(SimAttachSpectrometer(rig_.driver, m));
            Sims.back()->setLogging(simLogging);
        }
        DevScanHotPlug();
        for (int n = 1; n <= count; ++n) {
            Indexes.push_back(DevIndexBySerial(SimSerial(n).c_str()));
            Devices.push_back(DevGetByIndex(Indexes.back()));
        }
        DevListChanged();  // the opens above
    }
    ~TBenchInstruments() {
        DevShutdown();
        rig_.Uninstall();
    }
    TBenchInstruments(const TBenchInstruments&) = delete;
    TBenchInstruments& operator=(const TBenchInstruments&) = delete;

    std::vector<int> Indexes;                            // library index of each instrument
    std::vector<TDevice*> Devices;                       // null for one that did not open
    std::vector<std::shared_ptr<SimSpectrometer>> Sims;  // instrument n at n - 1
    SimDriver& Driver() { return rig_.driver; }

private:
    TSimRig rig_{TSimRig::Pauses::ProbeOnly};
};
