// The update's instrument on the device layer: the instrument the download
// was made for is remembered by its USB serial and model; every transfer
// looks it up again among the open devices and is refused when it is gone
// or now reports another model.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/update_thread.h"

struct TDevice;

class DeviceUpdateInstrument : public UpdateInstrument {
public:
    // openDevices: the open devices at the time of a transfer (the
    // application binds the instrument library's list).
    DeviceUpdateInstrument(std::function<std::vector<TDevice*>()> openDevices, std::string usbSerial);

    Result send(std::string_view model, UpdateFileKind kind, const std::uint8_t* data, std::size_t size,
                const std::string& devicePath) override;

    // Progress (0..1) and status word of the last image transfer.
    float lastProgress() const { return progress_; }
    int lastStatus() const { return status_; }

private:
    std::function<std::vector<TDevice*>()> openDevices_;
    std::string usbSerial_;
    float progress_ = 0;
    int status_ = 0;
};
