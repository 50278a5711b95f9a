/*
 * A device control with no instruments behind it. Every call that reports success returns false,
 * and the others do nothing. NoDeviceControl hands out one shared instance, which
 * ProgramDeviceControl returns while no library has been recorded.
 */
#include "app/instruments/device_control.h"

namespace {
class TNoDeviceControl final : public TDeviceControl {
public:
    // -1 stands for no instrument with this serial, whatever serial is asked.
    int IndexBySerial(const QByteArray&) override { return -1; }
    void SetConnected(TDevice*, bool) override {}
    void MarkAllDisconnected() override {}
    void SetFastMode(TDevice*, std::int32_t) override {}
    bool HasShutter(TDevice*) override { return false; }
    bool SyncModeOn(TDevice*) override { return false; }
    bool DarkDone(TDevice*) override { return false; }
    bool SetClock(TDevice*, const std::array<std::int32_t, 6>&) override { return false; }
    bool SetAutoDark(int, int) override { return false; }
    bool SetSyncMode(int, int, float) override { return false; }
    bool SetSyncTiming(int, int) override { return false; }
    bool SetMaxExposure(int, int) override { return false; }
    bool SetSyncCycles(int, int) override { return false; }
    bool SetPrescan(int, float, float) override { return false; }
    bool SetAutoExposureTarget(int, int, int) override { return false; }
    bool DarkCalibrateDevices(const std::vector<int>&, std::vector<std::uint8_t>*) override {
        return false;
    }
    bool GetSpdGains(TDevice*, std::array<float, 4>&) override { return false; }
    bool SetSpdGains(TDevice*, const std::array<float, 4>&) override { return false; }
    void StoreSpdGain(TDevice*, float) override {}
    bool SelectMatrix(int, int) override { return false; }
};
}  // namespace

// A function-local static is built on the first call without a race, and it is the same object for
// every caller for the rest of the run.
TDeviceControl& NoDeviceControl() {
    static TNoDeviceControl control;
    return control;
}
