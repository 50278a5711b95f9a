// USB driver backend over libusb-1.0: the instruments are the devices with
// the vendor and product ids of the settings; transfers use the bulk
// endpoints of the active configuration.
#pragma once

#include <libusb.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "device/usb_driver.h"

// The few libusb calls the backend makes; tests put a fake in their place.
class LibusbCalls {
public:
    virtual ~LibusbCalls() = default;
    virtual int init(libusb_context** context) = 0;
    virtual void exit(libusb_context* context) = 0;
    virtual ssize_t getDeviceList(libusb_context* context, libusb_device*** list) = 0;
    virtual void freeDeviceList(libusb_device** list, int unrefDevices) = 0;
    virtual int getDeviceDescriptor(libusb_device* device,
                                    libusb_device_descriptor* descriptor) = 0;
    virtual int open(libusb_device* device, libusb_device_handle** handle) = 0;
    virtual void close(libusb_device_handle* handle) = 0;
    virtual libusb_device* getDevice(libusb_device_handle* handle) = 0;
    virtual int getStringDescriptorAscii(libusb_device_handle* handle, std::uint8_t index,
                                         unsigned char* data, int length) = 0;
    virtual int getActiveConfigDescriptor(libusb_device* device,
                                          libusb_config_descriptor** config) = 0;
    virtual void freeConfigDescriptor(libusb_config_descriptor* config) = 0;
    virtual int setAutoDetachKernelDriver(libusb_device_handle* handle, int enable) = 0;
    virtual int claimInterface(libusb_device_handle* handle, int interfaceNumber) = 0;
    virtual int releaseInterface(libusb_device_handle* handle, int interfaceNumber) = 0;
    virtual int bulkTransfer(libusb_device_handle* handle, unsigned char endpoint,
                             unsigned char* data, int length, int* transferred,
                             unsigned int timeoutMs) = 0;
};

// The calls of the real library.
LibusbCalls* realLibusbCalls();

struct LibusbSettings {
    // (vendor id, product id) of the instruments; by default the ids of
    // the instruments' USB bridge as it leaves the factory.
    std::vector<std::pair<std::uint16_t, std::uint16_t>> ids{{0x10C4, 0xEA61}};
};

// libusb error code to the driver's status.
int libusbStatus(int libusbError, bool reading);

class LibusbDriver : public UsbDriver {
public:
    // calls: null for the real libusb.
    explicit LibusbDriver(LibusbSettings settings = {}, LibusbCalls* calls = nullptr);
    ~LibusbDriver() override;
    LibusbDriver(const LibusbDriver&) = delete;
    LibusbDriver& operator=(const LibusbDriver&) = delete;

    // False when libusb could not be started (every call then fails).
    bool ready() const { return contextReady_; }

    int deviceCount(std::uint32_t* count) override;
    int productString(std::uint32_t position, char* buffer, int option) override;
    int open(std::uint32_t position, UsbHandleId* handle) override;
    int close(UsbHandleId handle) override;
    int read(UsbHandleId handle, void* buffer, std::uint32_t count, std::uint32_t* bytesRead,
             std::uint32_t timeoutMs) override;
    int write(UsbHandleId handle, const void* buffer, std::uint32_t count,
              std::uint32_t* bytesWritten, std::uint32_t timeoutMs) override;
    int setTimeouts(std::uint32_t readMs, std::uint32_t writeMs) override;
    int getTimeouts(std::uint32_t* readMs, std::uint32_t* writeMs) override;

private:
    struct OpenDevice {
        libusb_device_handle* handle = nullptr;
        libusb_device* device = nullptr;
        int interfaceNumber = 0;
        unsigned char endpointIn = 0;
        unsigned char endpointOut = 0;
        int packetSizeIn = 64;
        std::mutex io;                         // guards readAhead and the transfers of this handle
        std::vector<unsigned char> readAhead;  // bytes received beyond what a read asked for
    };

    bool matches(libusb_device* device);
    // The matching devices in the library's order; the list must be freed
    // with freeDeviceList(list, 1).
    int listMatching(libusb_device*** list, std::vector<libusb_device*>* matching);
    std::shared_ptr<OpenDevice> find(UsbHandleId handle);
    // Closes the handles whose device is not in the system's list any more.
    void reapVanished(libusb_device** list, ssize_t n);
    bool findEndpoints(libusb_device* device, OpenDevice* open);

    LibusbSettings settings_;
    LibusbCalls* calls_;
    libusb_context* context_ = nullptr;
    bool contextReady_ = false;  // init succeeded (a fake may hand back a null context)
    std::atomic<std::uint32_t> readTimeoutMs_{5000};
    std::atomic<std::uint32_t> writeTimeoutMs_{5000};
    std::mutex handlesMutex_;  // guards handles_ and nextHandle_
    std::unordered_map<UsbHandleId, std::shared_ptr<OpenDevice>> handles_;
    UsbHandleId nextHandle_ = 1;
};
