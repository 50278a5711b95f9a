// Who uses an instrument: a firmware update owns it from the user's OK to
// its end box, and a capture of it is refused meanwhile (never interleaving
// its commands with the transfer's); the update's offer waits while a
// capture of it is in progress. Instruments are named by their USB serial
// (the driver's serial text). Both sides ask and take under one lock, so an
// update and a capture never both begin on one instrument.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

// The update's claim of an instrument, for its life.
class TUpdateClaim {
public:
    // Taken unless a capture of the instrument is in progress (Taken() false).
    explicit TUpdateClaim(std::string usbSerial);
    ~TUpdateClaim();
    TUpdateClaim(const TUpdateClaim&) = delete;
    TUpdateClaim& operator=(const TUpdateClaim&) = delete;
    bool Taken() const { return taken_; }
    const std::string& UsbSerial() const { return usbSerial_; }

private:
    std::string usbSerial_;
    bool taken_ = false;
};

// A capture of an instrument in progress, for its life.
class TCaptureUse {
public:
    // Begun unless an update owns the instrument (Begun() false: refuse the
    // capture).
    explicit TCaptureUse(std::string usbSerial);
    ~TCaptureUse();
    TCaptureUse(const TCaptureUse&) = delete;
    TCaptureUse& operator=(const TCaptureUse&) = delete;
    bool Begun() const { return begun_; }

private:
    std::string usbSerial_;
    bool begun_ = false;
};

// An update owns the instrument.
bool InstrumentTakesUpdate(std::string_view usbSerial);
// The same for a device object's USB serial field (its text up to the first
// NUL), which is set at the open and never changed: read without the
// device's lock.
template <std::size_t N>
bool InstrumentTakesUpdate(const char (&usbSerialField)[N]) {
    return InstrumentTakesUpdate(std::string_view(usbSerialField, strnlen(usbSerialField, N)));
}
// A capture of the instrument is in progress.
bool InstrumentCaptures(std::string_view usbSerial);
