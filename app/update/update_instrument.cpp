#include "app/update/update_instrument.h"

#include <cstring>
#include <mutex>

#include "device/device_api.h"
#include "device/device_list.h"
#include "device/file_transfer.h"
#include "device/protocol.h"

namespace {

// A narrow text field of the device, bounded by its array.
template <std::size_t N>
std::string_view field(const char (&text)[N]) {
    return std::string_view(text, strnlen(text, N));
}

// The index of the open device with that USB serial (claiming a slot when
// it has none yet); -1 when no open device has it.
int indexOfUsbSerial(const std::string& usbSerial) {
    std::lock_guard<std::mutex> list(DevListMutex());
    const TDevice* d = DevFindByUsbSerial(usbSerial.c_str());
    return d ? DevSlotOf(d->UsbSerial) : -1;
}

}  // namespace

bool ProtocolTakesFirmware(std::uint16_t protocolVersion) {
    return DevCommandCode(DevProtocolLevel(protocolVersion), kRowFirmwareImage) != kCodeUnsupported;
}

DeviceUpdateInstrument::DeviceUpdateInstrument(std::string usbSerial, int modelCode)
    : usbSerial_(std::move(usbSerial)), modelCode_(modelCode) {}

UpdateInstrument::Result DeviceUpdateInstrument::send(std::string_view, UpdateFileKind kind,
                                                      const std::uint8_t* data, std::size_t size,
                                                      const std::string& devicePath) {
    if (usbSerial_.empty() || usbSerial_.size() >= sizeof(TDevice::UsbSerial))
        return Result::Refused;
    const int index = indexOfUsbSerial(usbSerial_);
    if (index < 0) return Result::Refused;
    // Held until the transfer has ended: an unplug closes the device only
    // afterwards. The slot may have changed hands since the look-up, so the
    // held device is checked again; the transfer goes to that object, never
    // to whatever the index holds later.
    const TDeviceGuard held = DevHoldByIndex(index);
    if (!held || field(held->UsbSerial) != usbSerial_ || held->Info.ModelCode != modelCode_)
        return Result::Refused;
    if (size > 0xFFFFFFFFu) return Result::Failed;

    bool ok = false;
    std::atomic_ref<float>(progress_).store(0.0f, std::memory_order_relaxed);
    status_ = 0;
    if (kind == UpdateFileKind::DeviceFile) {
        std::u16string path;
        for (unsigned char c : devicePath) path += char16_t(c);
        ok = DevWriteDeviceFileObj(held.get(), data, std::uint32_t(size), path.c_str(), &progress_);
    } else {
        const int row = kind == UpdateFileKind::Firmware ? kRowFirmwareImage : kRowBootImage;
        ok = DevSendImage(held.get(), data, std::uint32_t(size), &progress_, &status_, row);
    }
    // The next file's share starts from nothing.
    std::atomic_ref<float>(progress_).store(0.0f, std::memory_order_relaxed);
    return ok ? Result::Sent : Result::Failed;
}

float DeviceUpdateInstrument::sentShare() const {
    return std::atomic_ref<float>(progress_).load(std::memory_order_relaxed);
}
