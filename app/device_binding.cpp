/*
 * Copies device-object fields into facts and reads the sub-model byte. It also runs a library
 * that, once started, runs the computation self-test, installs the driver, starts USB and opens
 * each attached position. Shutdown closes each device by its USB serial and removes the driver.
 * Both steps set the changed flag, which TakeListChanged reports once. Initialize does nothing
 * while running.
 */
#include "app/device_binding.h"

#include <cstring>

#include <QString>

#include "app/app_log.h"
#include "colour/self_test.h"
#include "device/device.h"
#include "device/device_open.h"
#include "device/transport.h"

namespace {
template <std::size_t N>
QByteArray fieldText(const char (&field)[N]) {
    // strnlen stops at N, so a field with no NUL gives all N bytes.
    return QByteArray(field, static_cast<qsizetype>(strnlen(field, N)));
}
}  // namespace

TDeviceFacts DeviceFactsOf(const TDevice* d) {
    TDeviceFacts f;
    if (!d) return f;
    f.Serial = fieldText(d->Serial);
    f.UsbSerial = fieldText(d->UsbSerial);
    f.ModelName = fieldText(d->ModelName);
    f.FirmwareVersion = fieldText(d->FirmwareVersion);
    f.StartNm = d->StartNm;
    f.EndNm = d->EndNm;
    f.ProtocolVersion = d->ProtocolVersion;
    f.SpdGain = d->SpdGain;
    f.Connected = d->Connected.load() != 0;
    f.ModelCode = d->Info.ModelCode;
    f.SubModelId = d->SubModel.ID;
    f.SubModelSerial = fieldText(d->SubModel.SN);
    return f;
}

int DeviceSubModelKind(TDevice* device) {
    std::uint8_t kind = 0;
    // A null device, a failed read and a true 0 byte all return 0.
    if (!device || !DevGetParamByte(device, 21, &kind)) return 0;
    return kind;
}

TDeviceObjectLibrary::TDeviceObjectLibrary(UsbDriver* driver) : driver_(driver) {}

TDeviceObjectLibrary::~TDeviceObjectLibrary() { Shutdown(); }

bool TDeviceObjectLibrary::Initialize(bool, int) {
    if (running_) return true;
    // The computation library starts before any instrument is opened.
    if (const int failures = SpcInitLibrary())
        LogWarning("devices", QStringLiteral("computation self-test: %1 part(s) failed").arg(failures));
    UsbSetDriver(driver_);
    running_ = true;
    // running_ is already set, so a later Shutdown still removes the driver even though no device
    // was opened.
    if (!UsbInit()) {
        LogWarning("devices", QStringLiteral("the USB transport did not start"));
        return true;
    }
    const int count = UsbDeviceCount();
    for (int position = 0; position < count; ++position) {
        if (TDevice* device = DevOpen(position)) {
            devices_.push_back(device);
        } else {
            // Skipped positions leave gaps, so indexes in devices_ need not equal positions.
            LogWarning("devices", QStringLiteral("the instrument at position %1 did not open").arg(position));
        }
    }
    changed_ = true;
    return true;
}

void TDeviceObjectLibrary::Shutdown() {
    if (!running_) return;
    for (TDevice* device : devices_) {
        // DevClose receives a local copy of the serial rather than a pointer into the object it
        // closes.
        char usbSerial[sizeof device->UsbSerial];
        std::memcpy(usbSerial, device->UsbSerial, sizeof usbSerial);
        DevClose(usbSerial);
    }
    devices_.clear();
    UsbSetDriver(nullptr);
    running_ = false;
    changed_ = true;
}

bool TDeviceObjectLibrary::TakeListChanged() {
    const bool changed = changed_;
    // Read-and-clear: a change is reported to one caller only.
    changed_ = false;
    return changed;
}
