// The instrument library on the device objects of the device layer: the
// fields the windows show, the sub-model kind, and a library that opens the
// attached instruments of a USB driver (the simulator or libusb).
#pragma once

#include <memory>
#include <vector>

#include <QStringList>

#include "app/instrument_library.h"

class UsbDriver;

// The fields of a device object (texts bounded by their fields).
TDeviceFacts DeviceFactsOf(const TDevice* device);
// Device parameter byte 21; 0 when it cannot be read.
int DeviceSubModelKind(TDevice* device);

// Starts the computation library (with its self-test), opens every
// instrument attached to the driver when it starts and closes
// them all at shut-down. It watches no plugging: the device manager's
// hot-plug thread takes this library's place once it is part of the build.
class TDeviceObjectLibrary final : public TInstrumentLibrary {
public:
    // The driver is installed as the transport's driver at Initialize; the
    // caller keeps it alive until Shutdown.
    explicit TDeviceObjectLibrary(UsbDriver* driver);
    ~TDeviceObjectLibrary() override;
    bool Initialize(bool pollThread, int intervalMs) override;
    void Shutdown() override;
    bool TakeListChanged() override;
    std::vector<TDevice*> OpenDevices() override { return devices_; }
    TDeviceFacts Facts(TDevice* device) override { return DeviceFactsOf(device); }
    int SubModelKind(TDevice* device) override { return DeviceSubModelKind(device); }

private:
    UsbDriver* driver_;
    std::vector<TDevice*> devices_;  // window thread only
    bool changed_ = false;
    bool running_ = false;
};
