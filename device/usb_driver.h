// The USB driver interface: the eight operations the transport uses.
// Backends: LibusbDriver (real instruments) and SimDriver (the simulator).
#pragma once

#include <cstdint>

// An open instrument as the driver knows it. 0 is never a valid handle.
using UsbHandleId = std::uint32_t;

// Status codes of the driver operations (0 is success).
enum UsbStatus : int {
    kUsbOk = 0,
    kUsbInvalidHandle = 1,   // unknown or already closed handle
    kUsbDeviceNotFound = 2,  // no instrument at that position, or it went away
    kUsbReadError = 3,
    kUsbWriteError = 4,
    kUsbTimeout = 5,  // the transfer did not complete within the time-out
    kUsbInvalidParameter = 6,
    kUsbDeviceBusy = 7,  // already open through another handle
    kUsbAccessDenied = 8,
    kUsbSystemError = 9,  // any other failure of the system's USB stack
};

constexpr int kUsbProductStringSize = 256;  // work buffer of productString
constexpr int kUsbSerialOption = 0;         // productString option: the serial number

class UsbDriver {
public:
    virtual ~UsbDriver() = default;

    // Number of attached instruments.
    virtual int deviceCount(std::uint32_t* count) = 0;
    // NUL-terminated text of the instrument at a position into a buffer of
    // kUsbProductStringSize bytes; option kUsbSerialOption gives the serial.
    virtual int productString(std::uint32_t position, char* buffer, int option) = 0;
    virtual int open(std::uint32_t position, UsbHandleId* handle) = 0;
    virtual int close(UsbHandleId handle) = 0;
    // Transfers take their time-out with the call, so transfers to several
    // instruments at once never use one another's setting.
    virtual int read(UsbHandleId handle, void* buffer, std::uint32_t count,
                     std::uint32_t* bytesRead, std::uint32_t timeoutMs) = 0;
    virtual int write(UsbHandleId handle, const void* buffer, std::uint32_t count,
                      std::uint32_t* bytesWritten, std::uint32_t timeoutMs) = 0;
    // The process-wide time-out setting (milliseconds).
    virtual int setTimeouts(std::uint32_t readMs, std::uint32_t writeMs) = 0;
    virtual int getTimeouts(std::uint32_t* readMs, std::uint32_t* writeMs) = 0;
};
