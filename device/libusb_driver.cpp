/*
 * Implements the USB transport on libusb. Instruments are found by the vendor and product id pairs
 * in the settings and opened by their position in the matching list. After that they are addressed
 * by a numeric handle id mapped to a shared OpenDevice record. All libusb calls go through a
 * LibusbCalls interface; a null one means the real library. handlesMutex_ guards the map, and each
 * record's io mutex serialises the transfers and the close on one device. Every device listing
 * also closes handles whose device has left the system. libusb errors are folded into the driver's
 * kUsb status codes.
 */
#include "device/libusb_driver.h"

#include <algorithm>
#include <cstring>

namespace {

// Each method forwards to the matching libusb function with its arguments unchanged.
class RealLibusbCalls : public LibusbCalls {
public:
    int init(libusb_context** context) override { return libusb_init(context); }
    void exit(libusb_context* context) override { libusb_exit(context); }
    ssize_t getDeviceList(libusb_context* context, libusb_device*** list) override {
        return libusb_get_device_list(context, list);
    }
    void freeDeviceList(libusb_device** list, int unrefDevices) override {
        libusb_free_device_list(list, unrefDevices);
    }
    int getDeviceDescriptor(libusb_device* device, libusb_device_descriptor* d) override {
        return libusb_get_device_descriptor(device, d);
    }
    int open(libusb_device* device, libusb_device_handle** handle) override {
        return libusb_open(device, handle);
    }
    void close(libusb_device_handle* handle) override { libusb_close(handle); }
    libusb_device* getDevice(libusb_device_handle* handle) override {
        return libusb_get_device(handle);
    }
    int getStringDescriptorAscii(libusb_device_handle* handle, std::uint8_t index,
                                 unsigned char* data, int length) override {
        return libusb_get_string_descriptor_ascii(handle, index, data, length);
    }
    int getActiveConfigDescriptor(libusb_device* device,
                                  libusb_config_descriptor** config) override {
        return libusb_get_active_config_descriptor(device, config);
    }
    void freeConfigDescriptor(libusb_config_descriptor* config) override {
        libusb_free_config_descriptor(config);
    }
    int setAutoDetachKernelDriver(libusb_device_handle* handle, int enable) override {
        return libusb_set_auto_detach_kernel_driver(handle, enable);
    }
    int claimInterface(libusb_device_handle* handle, int n) override {
        return libusb_claim_interface(handle, n);
    }
    int releaseInterface(libusb_device_handle* handle, int n) override {
        return libusb_release_interface(handle, n);
    }
    int bulkTransfer(libusb_device_handle* handle, unsigned char endpoint, unsigned char* data,
                     int length, int* transferred, unsigned int timeoutMs) override {
        return libusb_bulk_transfer(handle, endpoint, data, length, transferred, timeoutMs);
    }
};

// Largest single bulk transfer of a read or write.
constexpr int kMaxTransfer = 1 << 20;

}  // namespace

// A single function-local static, built on first use and shared by every driver given no calls of
// its own.
LibusbCalls* realLibusbCalls() {
    static RealLibusbCalls calls;
    return &calls;
}

// reading only separates read from write errors for the transfer failures. For example,
// LIBUSB_ERROR_PIPE gives kUsbWriteError when writing. Unlisted codes give kUsbSystemError.
int libusbStatus(int e, bool reading) {
    switch (e) {
        case LIBUSB_SUCCESS:
            return kUsbOk;
        case LIBUSB_ERROR_TIMEOUT:
            return kUsbTimeout;
        case LIBUSB_ERROR_NO_DEVICE:
        case LIBUSB_ERROR_NOT_FOUND:
            return kUsbDeviceNotFound;
        case LIBUSB_ERROR_ACCESS:
            return kUsbAccessDenied;
        case LIBUSB_ERROR_BUSY:
            return kUsbDeviceBusy;
        case LIBUSB_ERROR_INVALID_PARAM:
            return kUsbInvalidParameter;
        case LIBUSB_ERROR_IO:
        case LIBUSB_ERROR_PIPE:
        case LIBUSB_ERROR_OVERFLOW:
        case LIBUSB_ERROR_INTERRUPTED:
            return reading ? kUsbReadError : kUsbWriteError;
        default:
            return kUsbSystemError;
    }
}

LibusbDriver::LibusbDriver(LibusbSettings settings, LibusbCalls* calls)
    : settings_(std::move(settings)), calls_(calls ? calls : realLibusbCalls()) {
    // A failed init leaves contextReady_ false. Every listing then returns kUsbSystemError, and
    // the destructor skips exit.
    contextReady_ = calls_->init(&context_) == LIBUSB_SUCCESS;
}

LibusbDriver::~LibusbDriver() {
    // The map is swapped out under the lock, so the releases and closes run without it. Each
    // device's io lock first waits for a running transfer.
    std::unordered_map<UsbHandleId, std::shared_ptr<OpenDevice>> handles;
    {
        std::lock_guard<std::mutex> g(handlesMutex_);
        handles.swap(handles_);
    }
    for (auto& [id, open] : handles) {
        std::lock_guard<std::mutex> io(open->io);
        calls_->releaseInterface(open->handle, open->interfaceNumber);
        calls_->close(open->handle);
    }
    if (contextReady_) calls_->exit(context_);
}

bool LibusbDriver::matches(libusb_device* device) {
    libusb_device_descriptor d{};
    if (calls_->getDeviceDescriptor(device, &d) != LIBUSB_SUCCESS) return false;
    // Any listed pair matches. A descriptor that cannot be read means no match.
    for (const auto& [vid, pid] : settings_.ids) {
        if (d.idVendor == vid && d.idProduct == pid) return true;
    }
    return false;
}

// On success, *list must be freed by the caller even when nothing matches. On failure, *list is
// null.
int LibusbDriver::listMatching(libusb_device*** list, std::vector<libusb_device*>* matching) {
    *list = nullptr;
    if (!contextReady_) return kUsbSystemError;
    ssize_t n = calls_->getDeviceList(context_, list);
    if (n < 0) {
        *list = nullptr;
        // A negative count is a libusb error code.
        return libusbStatus(static_cast<int>(n), true);
    }
    for (ssize_t i = 0; i < n; ++i) {
        if ((*list)[i] && matches((*list)[i])) matching->push_back((*list)[i]);
    }
    // Reaping runs while the list is still held, so its device pointers stay valid for the
    // comparison.
    reapVanished(*list, n);
    return kUsbOk;
}

void LibusbDriver::reapVanished(libusb_device** list, ssize_t n) {
    // A handle whose instrument was pulled out may never be closed by its
    // owner (a close is not attempted when nothing is attached): it is
    // closed here once its device has left the system's list.
    std::vector<std::shared_ptr<OpenDevice>> gone;
    {
        std::lock_guard<std::mutex> g(handlesMutex_);
        for (auto it = handles_.begin(); it != handles_.end();) {
            bool present = false;
            // Devices are identified by their libusb_device pointer.
            for (ssize_t i = 0; i < n && !present; ++i) present = list[i] == it->second->device;
            if (present) {
                ++it;
            } else {
                gone.push_back(it->second);
                it = handles_.erase(it);
            }
        }
    }
    for (auto& open : gone) {
        std::lock_guard<std::mutex> io(open->io);  // a transfer still running ends first
        calls_->releaseInterface(open->handle, open->interfaceNumber);
        calls_->close(open->handle);
        // The handle is nulled so a reader or writer that fetched the record before the erase sees
        // it as closed.
        open->handle = nullptr;
    }
}

// The shared_ptr keeps the record alive for the caller even after a close or a reap removes it
// from the map.
std::shared_ptr<LibusbDriver::OpenDevice> LibusbDriver::find(UsbHandleId handle) {
    std::lock_guard<std::mutex> g(handlesMutex_);
    auto it = handles_.find(handle);
    return it == handles_.end() ? nullptr : it->second;
}

int LibusbDriver::deviceCount(std::uint32_t* count) {
    if (!count) return kUsbInvalidParameter;
    libusb_device** list = nullptr;
    std::vector<libusb_device*> matching;
    int status = listMatching(&list, &matching);
    // The list is freed with unref whether or not the listing succeeded.
    if (list) calls_->freeDeviceList(list, 1);
    if (status != kUsbOk) return status;
    *count = static_cast<std::uint32_t>(matching.size());
    return kUsbOk;
}

int LibusbDriver::productString(std::uint32_t position, char* buffer, int option) {
    // kUsbSerialOption selects the serial number. Option 1 selects the product text, through the
    // index choice below.
    if (!buffer || (option != kUsbSerialOption && option != 1)) return kUsbInvalidParameter;
    buffer[0] = '\0';
    libusb_device** list = nullptr;
    std::vector<libusb_device*> matching;
    int status = listMatching(&list, &matching);
    if (status == kUsbOk && position >= matching.size()) status = kUsbDeviceNotFound;
    if (status == kUsbOk) {
        libusb_device* device = matching[position];
        libusb_device_descriptor d{};
        status = libusbStatus(calls_->getDeviceDescriptor(device, &d), true);
        std::uint8_t index = option == kUsbSerialOption ? d.iSerialNumber : d.iProduct;
        // An index of 0 means the device declares no such text.
        if (status == kUsbOk && index == 0) status = kUsbReadError;  // no such text
        // An instrument we hold open is asked through its handle.
        std::shared_ptr<OpenDevice> held;
        if (status == kUsbOk) {
            std::lock_guard<std::mutex> g(handlesMutex_);
            for (auto& [id, open] : handles_) {
                // An open device is asked through its claimed handle rather than opened a second
                // time. held keeps its record alive meanwhile.
                if (open->device == device) held = open;
            }
        }
        libusb_device_handle* h = held ? held->handle : nullptr;
        if (status == kUsbOk && !h) status = libusbStatus(calls_->open(device, &h), true);
        if (status == kUsbOk) {
            unsigned char text[kUsbProductStringSize] = {};
            // The length leaves room for the terminator, and n is capped again before the copy.
            int n = calls_->getStringDescriptorAscii(h, index, text, kUsbProductStringSize - 1);
            if (n < 0) {
                status = libusbStatus(n, true);
            } else {
                n = std::min(n, kUsbProductStringSize - 1);
                std::memcpy(buffer, text, static_cast<std::size_t>(n));
                buffer[n] = '\0';
            }
            // Only a handle opened here is closed here.
            if (!held) calls_->close(h);
        }
    }
    if (list) calls_->freeDeviceList(list, 1);
    return status;
}

// Takes the first interface whose alternate setting 0 has both a bulk IN and a bulk OUT endpoint.
// The first endpoint of each direction is kept.
bool LibusbDriver::findEndpoints(libusb_device* device, OpenDevice* open) {
    libusb_config_descriptor* config = nullptr;
    if (calls_->getActiveConfigDescriptor(device, &config) != LIBUSB_SUCCESS || !config) {
        return false;
    }
    bool found = false;
    for (int i = 0; i < config->bNumInterfaces && !found; ++i) {
        const libusb_interface& itf = config->interface[i];
        if (itf.num_altsetting < 1 || !itf.altsetting) continue;
        const libusb_interface_descriptor& alt = itf.altsetting[0];
        unsigned char in = 0, out = 0;
        int packetIn = 0;
        for (int e = 0; e < alt.bNumEndpoints && alt.endpoint; ++e) {
            const libusb_endpoint_descriptor& ep = alt.endpoint[e];
            if ((ep.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) != LIBUSB_TRANSFER_TYPE_BULK) {
                continue;
            }
            if ((ep.bEndpointAddress & LIBUSB_ENDPOINT_DIR_MASK) == LIBUSB_ENDPOINT_IN) {
                if (!in) {
                    in = ep.bEndpointAddress;
                    // The low 11 bits of wMaxPacketSize hold the packet size, for example 0x0200
                    // gives 512.
                    packetIn = ep.wMaxPacketSize & 0x7FF;
                }
            } else if (!out) {
                out = ep.bEndpointAddress;
            }
        }
        if (in && out) {
            open->interfaceNumber = alt.bInterfaceNumber;
            open->endpointIn = in;
            open->endpointOut = out;
            // A descriptor size of 0 falls back to 64, so the packet rounding in read never
            // divides by zero.
            open->packetSizeIn = packetIn > 0 ? packetIn : 64;
            found = true;
        }
    }
    calls_->freeConfigDescriptor(config);
    return found;
}

int LibusbDriver::open(std::uint32_t position, UsbHandleId* handle) {
    if (!handle) return kUsbInvalidParameter;
    libusb_device** list = nullptr;
    std::vector<libusb_device*> matching;
    int status = listMatching(&list, &matching);
    if (status == kUsbOk && position >= matching.size()) status = kUsbDeviceNotFound;
    auto open = std::make_shared<OpenDevice>();
    if (status == kUsbOk) {
        open->device = matching[position];
        std::lock_guard<std::mutex> g(handlesMutex_);
        for (auto& [id, other] : handles_) {
            // Only one open per device is allowed; a second one is refused as busy.
            if (other->device == open->device) status = kUsbDeviceBusy;
        }
    }
    // Endpoints are found before libusb opens the device, so a device without them is never
    // opened.
    if (status == kUsbOk && !findEndpoints(open->device, open.get())) status = kUsbSystemError;
    if (status == kUsbOk) status = libusbStatus(calls_->open(open->device, &open->handle), true);
    if (status == kUsbOk) {
        // The result is ignored.
        calls_->setAutoDetachKernelDriver(open->handle, 1);  // not every platform has it
        status = libusbStatus(calls_->claimInterface(open->handle, open->interfaceNumber), true);
        // On a failed claim, the handle opened just above is closed again.
        if (status != kUsbOk) calls_->close(open->handle);
    }
    if (status == kUsbOk) {
        // The handle keeps the device alive; the pointer only identifies it.
        std::lock_guard<std::mutex> g(handlesMutex_);
        *handle = nextHandle_++;
        // After wrap-around, 0 is skipped, so it is never handed out.
        if (nextHandle_ == 0) nextHandle_ = 1;
        handles_[*handle] = open;
    }
    if (list) calls_->freeDeviceList(list, 1);
    return status;
}

int LibusbDriver::close(UsbHandleId handle) {
    std::shared_ptr<OpenDevice> open;
    {
        std::lock_guard<std::mutex> g(handlesMutex_);
        auto it = handles_.find(handle);
        if (it == handles_.end()) return kUsbInvalidHandle;
        open = it->second;
        handles_.erase(it);
    }
    std::lock_guard<std::mutex> io(open->io);  // a transfer still running ends first
    calls_->releaseInterface(open->handle, open->interfaceNumber);
    calls_->close(open->handle);
    open->handle = nullptr;
    return kUsbOk;
}

int LibusbDriver::read(UsbHandleId handle, void* buffer, std::uint32_t count,
                       std::uint32_t* bytesRead, std::uint32_t timeoutMs) {
    if (bytesRead) *bytesRead = 0;
    // A null buffer is accepted only with a count of 0.
    if (!buffer && count > 0) return kUsbInvalidParameter;
    std::shared_ptr<OpenDevice> open = find(handle);
    if (!open) return kUsbInvalidHandle;
    std::lock_guard<std::mutex> io(open->io);
    // Checked again under the io lock, because a close or a reap may have closed the record
    // between find and lock.
    if (!open->handle) return kUsbInvalidHandle;
    auto* out = static_cast<unsigned char*>(buffer);
    std::uint32_t done = 0;
    // First what an earlier transfer brought beyond its read.
    std::uint32_t take = std::min<std::uint32_t>(count, open->readAhead.size());
    // Bytes left over from an earlier read are served first. For example, a 10-byte read that got
    // a 64-byte packet leaves 54 bytes for the next read.
    if (take > 0) {
        std::memcpy(out, open->readAhead.data(), take);
        open->readAhead.erase(open->readAhead.begin(), open->readAhead.begin() + take);
        done = take;
    }
    int status = kUsbOk;
    int emptyTransfers = 0;
    while (done < count) {
        // Bulk reads ask for whole packets: the instrument may send more than
        // this read wants, and the rest waits for the next read.
        std::uint32_t need = count - done;
        std::uint32_t packet = static_cast<std::uint32_t>(open->packetSizeIn);
        // The request is rounded up to whole packets and capped at 1 MiB. For example, 100 bytes
        // with 64-byte packets asks for 128.
        std::uint32_t ask =
            std::min<std::uint32_t>((need + packet - 1) / packet * packet, kMaxTransfer);
        std::vector<unsigned char> work(ask);
        int got = 0;
        int e = calls_->bulkTransfer(open->handle, open->endpointIn, work.data(),
                                     static_cast<int>(ask), &got, timeoutMs);
        // got is clamped into [0, ask] before any copy.
        if (got < 0) got = 0;
        if (static_cast<std::uint32_t>(got) > ask) got = static_cast<int>(ask);
        std::uint32_t use = std::min<std::uint32_t>(static_cast<std::uint32_t>(got), need);
        std::memcpy(out + done, work.data(), use);
        done += use;
        // Bytes beyond the need are kept for the next read, even when the transfer reports an
        // error.
        open->readAhead.insert(open->readAhead.end(), work.begin() + use, work.begin() + got);
        if (e != LIBUSB_SUCCESS) {
            status = libusbStatus(e, true);
            break;
        }
        // Counts zero-byte transfers in total during one read, not only consecutive ones.
        if (got == 0 && ++emptyTransfers >= 3) {  // only empty packets: nothing is coming
            status = kUsbTimeout;
            break;
        }
    }
    // The count includes the bytes served from readAhead, and it is partial on an error.
    if (bytesRead) *bytesRead = done;
    return status;
}

int LibusbDriver::write(UsbHandleId handle, const void* buffer, std::uint32_t count,
                        std::uint32_t* bytesWritten, std::uint32_t timeoutMs) {
    if (bytesWritten) *bytesWritten = 0;
    if (!buffer && count > 0) return kUsbInvalidParameter;
    // A write is one bulk transfer, so anything above 1 MiB is refused.
    if (count > static_cast<std::uint32_t>(kMaxTransfer)) return kUsbInvalidParameter;
    std::shared_ptr<OpenDevice> open = find(handle);
    if (!open) return kUsbInvalidHandle;
    std::lock_guard<std::mutex> io(open->io);
    if (!open->handle) return kUsbInvalidHandle;
    if (count == 0) return kUsbOk;
    // The copy gives bulkTransfer the non-const buffer it takes.
    std::vector<unsigned char> work(static_cast<const unsigned char*>(buffer),
                                    static_cast<const unsigned char*>(buffer) + count);
    int sent = 0;
    int e = calls_->bulkTransfer(open->handle, open->endpointOut, work.data(),
                                 static_cast<int>(count), &sent, timeoutMs);
    if (sent < 0) sent = 0;
    if (static_cast<std::uint32_t>(sent) > count) sent = static_cast<int>(count);
    if (bytesWritten) *bytesWritten = static_cast<std::uint32_t>(sent);
    if (e != LIBUSB_SUCCESS) return libusbStatus(e, false);
    // A short transfer that reports success still gives kUsbWriteError.
    return static_cast<std::uint32_t>(sent) == count ? kUsbOk : kUsbWriteError;
}

// The values are only stored. read and write here take their timeout from the caller.
int LibusbDriver::setTimeouts(std::uint32_t readMs, std::uint32_t writeMs) {
    readTimeoutMs_ = readMs;
    writeTimeoutMs_ = writeMs;
    return kUsbOk;
}

int LibusbDriver::getTimeouts(std::uint32_t* readMs, std::uint32_t* writeMs) {
    if (!readMs || !writeMs) return kUsbInvalidParameter;
    *readMs = readTimeoutMs_;
    *writeMs = writeTimeoutMs_;
    return kUsbOk;
}
