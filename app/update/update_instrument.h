// The update's instrument on the device layer: the instrument the download
// was made for is remembered by its USB serial and model code. Every
// transfer looks it up again in the device list (under the list lock), holds
// it for the whole transfer, and is refused when it is gone or now reports
// another model code. The model code is compared, not the model name: an
// edition shows some models under names of its own ("KIRU ONE" for the
// VK800N), and the download is named by that shown name.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "app/update/update_thread.h"

// Whether an instrument of that protocol version has the firmware image
// transfer in its command set (the level whose commands include it, and on).
bool ProtocolTakesFirmware(std::uint16_t protocolVersion);

class DeviceUpdateInstrument : public UpdateInstrument {
public:
    DeviceUpdateInstrument(std::string usbSerial, int modelCode);

    Result send(std::string_view model, UpdateFileKind kind, const std::uint8_t* data,
                std::size_t size, const std::string& devicePath) override;

    // The progress of the transfer in progress as the device layer writes
    // it; 0 between transfers.
    float sentShare() const override;

    // Status word of the last image transfer; read it after the update
    // thread has ended.
    int lastStatus() const { return status_; }

private:
    std::string usbSerial_;
    int modelCode_;
    // Written by the transfer (atomic stores) while the window reads it.
    alignas(std::atomic_ref<float>::required_alignment) mutable float progress_ = 0;
    int status_ = 0;
};
