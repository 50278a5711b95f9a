// The instrument library and the device control on the device manager and
// its per-index device API: the fields the windows show, the sub-model kind,
// and the calls that connecting, the settings, the dark calibration and the
// service panel make.
//
// The windows keep plain device pointers (the device list, the connected
// list, the tree). The hot-plug thread may close and free a device at any
// moment, so a pointer is never read as it stands: every call takes a hold
// on it through the device manager (which compares it by address with the
// open devices under the list lock) and checks that the held device is still
// the instrument the list showed (same USB serial), so a freed object whose
// address a newly opened device took is not mistaken for the old one.
#pragma once

#include <QStringList>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "app/instruments/device_control.h"
#include "app/instruments/instrument_library.h"
#include "device/device_api.h"

class UsbDriver;

// The fields of a device object (texts bounded by their fields).
TDeviceFacts DeviceFactsOf(const TDevice* device);
// Device parameter byte 21; 0 when it cannot be read.
int DeviceSubModelKind(TDevice* device);

// The library on the device manager: DevInitialize with the hot-plug thread,
// DevShutdown, DevListChanged and the open-device chain walked under the
// list lock.
class TDeviceManagerLibrary final : public TInstrumentLibrary {
public:
    // The driver is installed as the transport's driver at Initialize; the
    // caller keeps it alive until Shutdown.
    explicit TDeviceManagerLibrary(UsbDriver* driver);
    ~TDeviceManagerLibrary() override;
    bool Initialize(bool pollThread, int intervalMs) override;
    void Shutdown() override;
    bool TakeListChanged() override;
    // The chain from DevGetFirst through Next, read under the list lock.
    std::vector<TDevice*> OpenDevices() override;
    // The device's fields while it is open; once it has gone, the fields the
    // last OpenDevices saw, not connected. Empty facts for a pointer no list
    // ever held.
    TDeviceFacts Facts(TDevice* device) override;
    // Read once per open device (a command), then kept.
    int SubModelKind(TDevice* device) override;
    std::shared_ptr<void> HoldListed(std::vector<TDevice*>* devices) override;
    // Hands each device's USB serial to the cover (SetSensorCover); nothing
    // without one.
    void CoverSensors(const std::vector<TDevice*>& devices, bool covered) override;
    // What covers the sensor of the instrument with a USB serial: the
    // simulator's stand-in for the user's hand (none for real instruments).
    using TSensorCover = std::function<void(const QByteArray& usbSerial, bool covered)>;
    void SetSensorCover(TSensorCover cover) { cover_ = std::move(cover); }

    // A hold on the device while it is open and still the instrument that
    // OpenDevices listed under that address; empty otherwise.
    TDeviceGuard Hold(TDevice* device);
    bool Running() const { return running_; }

private:
    struct TSeen {
        TDeviceFacts Facts;  // as the last OpenDevices read them
        int Kind = -1;       // sub-model kind; -1 not read yet
        bool Gone = false;   // not in the last walk's list
    };
    UsbDriver* driver_;
    TSensorCover cover_;    // set before the window uses the library
    bool running_ = false;  // window thread only
    std::mutex mutex_;      // guards seen_
    std::map<TDevice*, TSeen> seen_;
};

// The device control on the per-index API. Calls by device pointer hold the
// device through the library first and fail (or do nothing) once it has
// gone.
class TDeviceApiControl final : public TDeviceControl {
public:
    explicit TDeviceApiControl(TDeviceManagerLibrary& library) : library_(library) {}
    int IndexBySerial(const QByteArray& serial) override;
    void SetConnected(TDevice* device, bool connected) override;
    void MarkAllDisconnected() override;
    void SetFastMode(TDevice* device, std::int32_t exposureMode) override;
    bool HasShutter(TDevice* device) override;
    bool SyncModeOn(TDevice* device) override;
    bool DarkDone(TDevice* device) override;
    bool SetClock(TDevice* device, const std::array<std::int32_t, 6>& clock) override;
    bool SetAutoDark(int index, int on) override;
    bool SetSyncMode(int index, int mode, float frequency) override;
    bool SetSyncTiming(int index, int timing) override;
    bool SetMaxExposure(int index, int microseconds) override;
    bool SetSyncCycles(int index, int cycles) override;
    bool SetPrescan(int index, float time, float level) override;
    bool SetAutoExposureTarget(int index, int mode, int level) override;
    // Through the measurement dispatch when its device API is installed;
    // otherwise each index in turn, the engine's dark sequence for an
    // instrument in sync mode and the instrument's own dark command else.
    bool DarkCalibrateDevices(const std::vector<int>& indexes,
                              std::vector<std::uint8_t>* outcomes = nullptr) override;
    bool GetSpdGains(TDevice* device, std::array<float, 4>& gains) override;
    bool SetSpdGains(TDevice* device, const std::array<float, 4>& gains) override;
    void StoreSpdGain(TDevice* device, float gain) override;
    bool SelectMatrix(int index, int matrix) override;

private:
    TDeviceManagerLibrary& library_;
};
