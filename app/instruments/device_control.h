// What connecting, the settings, the dark calibration and the service
// panel call of the instrument library's per-index device API. The program
// binds it to the device manager; tests bind a recording fake. Every call
// reports whether it succeeded.
#pragma once

#include <QByteArray>
#include <array>
#include <cstdint>
#include <vector>

struct TDevice;

class TDeviceControl {
public:
    virtual ~TDeviceControl() = default;
    virtual int IndexBySerial(const QByteArray& serial) = 0;
    virtual void SetConnected(TDevice* device, bool connected) = 0;
    virtual void MarkAllDisconnected() = 0;
    // Fast mode is only kept by instruments with the fast-mode capability.
    virtual void SetFastMode(TDevice* device, std::int32_t exposureMode) = 0;
    virtual bool HasShutter(TDevice* device) = 0;
    virtual bool SyncModeOn(TDevice* device) = 0;
    virtual bool DarkDone(TDevice* device) = 0;
    virtual bool SetClock(TDevice* device, const std::array<std::int32_t, 6>& clock) = 0;
    virtual bool SetAutoDark(int index, int on) = 0;
    virtual bool SetSyncMode(int index, int mode, float frequency) = 0;
    virtual bool SetSyncTiming(int index, int timing) = 0;
    virtual bool SetMaxExposure(int index, int microseconds) = 0;
    virtual bool SetSyncCycles(int index, int cycles) = 0;
    virtual bool SetPrescan(int index, float time, float level) = 0;
    virtual bool SetAutoExposureTarget(int index, int mode, int level) = 0;
    // One worker per instrument; false on a failed calibration or time-out.
    // With outcomes: one byte per index, how its calibration ended
    // (DarkCalibrateDevices of capture_tasks.h).
    virtual bool DarkCalibrateDevices(const std::vector<int>& indexes,
                                      std::vector<std::uint8_t>* outcomes = nullptr) = 0;
    virtual bool GetSpdGains(TDevice* device, std::array<float, 4>& gains) = 0;
    virtual bool SetSpdGains(TDevice* device, const std::array<float, 4>& gains) = 0;
    virtual void StoreSpdGain(TDevice* device, float gain) = 0;
    virtual bool SelectMatrix(int index, int matrix) = 0;
};

// A control with no instruments behind it: every call fails.
TDeviceControl& NoDeviceControl();
