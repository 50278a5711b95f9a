/*
 * Sends update files to the instrument through the device layer. Each send looks up the open
 * device by its USB serial, requires the model name the download was made for, and marks the
 * device busy during the transfer. Device files are written by path; images go to the firmware or
 * boot row. The transfer's progress and status land in members that the accessors read.
 */
#include "app/update_instrument.h"

#include <cstring>

#include "device/device.h"
#include "device/file_transfer.h"
#include "device/protocol.h"

namespace {

// A narrow text field of the device, bounded by its array.
std::string_view field(const char* text, std::size_t capacity) {
    // strnlen keeps the read inside the array even when the field has no terminating zero.
    return std::string_view(text, strnlen(text, capacity));
}

}  // namespace

DeviceUpdateInstrument::DeviceUpdateInstrument(std::function<std::vector<TDevice*>()> openDevices, std::string usbSerial)
    : openDevices_(std::move(openDevices)), usbSerial_(std::move(usbSerial)) {}

UpdateInstrument::Result DeviceUpdateInstrument::send(std::string_view model, UpdateFileKind kind,
                                                      const std::uint8_t* data, std::size_t size,
                                                      const std::string& devicePath) {
    TDevice* device = nullptr;
    if (openDevices_) {
        for (TDevice* d : openDevices_()) {
            if (d && field(d->UsbSerial, sizeof d->UsbSerial) == usbSerial_) {
                device = d;
                break;
            }
        }
    }
    // An empty remembered serial is always refused, even if a device with an empty serial matched.
    if (!device || usbSerial_.empty() || field(device->ModelName, sizeof device->ModelName) != model)
        return Result::Refused;
    // The device calls take a 32-bit size.
    if (size > 0xFFFFFFFFu) return Result::Failed;

    // The device stays open while it is marked busy (closing waits for it).
    device->Busy = 1;
    bool ok = false;
    // Reset so the accessors never show the last transfer's values.
    progress_ = 0;
    status_ = 0;
    if (kind == UpdateFileKind::DeviceFile) {
        std::u16string path;
        // Each byte becomes one UTF-16 code unit, so only ASCII paths keep their meaning.
        for (unsigned char c : devicePath) path += char16_t(c);
        ok = DevWriteDeviceFileObj(device, data, std::uint32_t(size), path.c_str(), &progress_);
    } else {
        const int row = kind == UpdateFileKind::Firmware ? kRowFirmwareImage : kRowBootImage;
        ok = DevSendImage(device, data, std::uint32_t(size), &progress_, &status_, row);
    }
    device->Busy = 0;
    return ok ? Result::Sent : Result::Failed;
}
