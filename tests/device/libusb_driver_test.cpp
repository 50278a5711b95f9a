/*
 * Tests LibusbDriver through FakeLibusb, a LibusbCalls implementation over an in-memory bus of
 * FakeUsbDevice objects. Device pointers are the FakeUsbDevice addresses, and handles are heap
 * FakeHandle objects; both are cast back with reinterpret_cast. The opens, closes, releases and
 * listsOut counters let the tests check that every open is matched by a close and every device
 * list is freed. The tests cover filtering by vendor and product id, claiming the bulk interface,
 * read-ahead buffering, mapping libusb errors to driver status, and closing handles on destruction
 * or removal from the bus.
 */
#include "device/libusb_driver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

// One device on the fake bus.
struct FakeUsbDevice {
    // With default settings the driver lists the two devices keeping these ids and skips the one
    // whose vid is changed to 0x1234.
    std::uint16_t vid = 0x10C4, pid = 0xEA61;
    std::string serial;
    bool bulk = true;                  // has a bulk IN/OUT pair on interface 1
    std::deque<unsigned char> toHost;  // what the device sends
    std::vector<unsigned char> fromHost;
    int failNextIn = 0;  // libusb error of the next IN transfer (0: none)
    // With a negative value, max(partialIn, 0) makes the failing transfer deliver nothing.
    int partialIn = -1;  // with failNextIn: bytes delivered before the error
    int shortOut = -1;   // bytes the next OUT transfer takes (-1: all)

    // The descriptors live inside the device, so the pointer handed out by
    // getActiveConfigDescriptor stays valid. build must run again after bulk changes.
    libusb_endpoint_descriptor endpoints[3] = {};
    libusb_interface_descriptor alts[2] = {};
    libusb_interface interfaces[2] = {};
    libusb_config_descriptor config = {};

    // Interface 1 keeps its endpoint pointer even without the bulk pair; setting bNumEndpoints to
    // 0 hides both endpoints. Only the IN endpoint 0x81 gets a 64-byte max packet size.
    void build() {
        // Interface 0: an interrupt endpoint only; interface 1: the bulk pair.
        endpoints[0].bEndpointAddress = 0x83;
        endpoints[0].bmAttributes = LIBUSB_TRANSFER_TYPE_INTERRUPT;
        endpoints[1].bEndpointAddress = 0x81;
        endpoints[1].bmAttributes = LIBUSB_TRANSFER_TYPE_BULK;
        endpoints[1].wMaxPacketSize = 64;
        endpoints[2].bEndpointAddress = 0x01;
        endpoints[2].bmAttributes = LIBUSB_TRANSFER_TYPE_BULK;
        alts[0].bInterfaceNumber = 0;
        alts[0].bNumEndpoints = 1;
        alts[0].endpoint = &endpoints[0];
        alts[1].bInterfaceNumber = 1;
        alts[1].bNumEndpoints = bulk ? 2 : 0;
        alts[1].endpoint = &endpoints[1];
        interfaces[0].altsetting = &alts[0];
        interfaces[0].num_altsetting = 1;
        interfaces[1].altsetting = &alts[1];
        interfaces[1].num_altsetting = 1;
        config.bNumInterfaces = 2;
        config.interface = interfaces;
    }
};

struct FakeHandle {
    FakeUsbDevice* device;
    // The number of the last interface claimed on this handle; -1 until one is claimed.
    int claimed = -1;
};

class FakeLibusb : public LibusbCalls {
public:
    std::vector<FakeUsbDevice*> bus;
    int initResult = 0;
    int opens = 0, closes = 0, releases = 0, inTransfers = 0, listsOut = 0;
    std::vector<int> inLengths;
    std::vector<unsigned int> timeouts;

    int init(libusb_context** c) override {
        *c = nullptr;
        return initResult;
    }
    void exit(libusb_context*) override {}
    ssize_t getDeviceList(libusb_context*, libusb_device*** list) override {
        // The array is allocated with a null terminator. listsOut counts lists not yet freed, so 0
        // after a test means every list was freed.
        auto** l = new libusb_device*[bus.size() + 1];
        for (std::size_t i = 0; i < bus.size(); ++i)
            l[i] = reinterpret_cast<libusb_device*>(bus[i]);
        l[bus.size()] = nullptr;
        *list = l;
        ++listsOut;
        return static_cast<ssize_t>(bus.size());
    }
    void freeDeviceList(libusb_device** list, int) override {
        delete[] list;
        --listsOut;
    }
    int getDeviceDescriptor(libusb_device* d, libusb_device_descriptor* desc) override {
        auto* f = dev(d);
        *desc = {};
        desc->idVendor = f->vid;
        desc->idProduct = f->pid;
        // An empty serial gives index 0, so the driver has no serial string to ask for. String
        // index 3 returns the serial; any other index returns "Product".
        desc->iSerialNumber = f->serial.empty() ? 0 : 3;
        desc->iProduct = 2;
        return 0;
    }
    int open(libusb_device* d, libusb_device_handle** h) override {
        ++opens;
        *h = reinterpret_cast<libusb_device_handle*>(new FakeHandle{dev(d)});
        return 0;
    }
    void close(libusb_device_handle* h) override {
        ++closes;
        delete handle(h);
    }
    libusb_device* getDevice(libusb_device_handle* h) override {
        return reinterpret_cast<libusb_device*>(handle(h)->device);
    }
    int getStringDescriptorAscii(libusb_device_handle* h, std::uint8_t index, unsigned char* data,
                                 int length) override {
        std::string s = index == 3 ? handle(h)->device->serial : "Product";
        // At most length bytes are copied and no terminator is added. The return value is the byte
        // count, as the ASCII descriptor call reports it.
        int n = std::min<int>(static_cast<int>(s.size()), length);
        std::memcpy(data, s.data(), static_cast<std::size_t>(n));
        return n;
    }
    int getActiveConfigDescriptor(libusb_device* d, libusb_config_descriptor** c) override {
        *c = &dev(d)->config;
        return 0;
    }
    // The config belongs to the device, so freeing it does nothing.
    void freeConfigDescriptor(libusb_config_descriptor*) override {}
    int setAutoDetachKernelDriver(libusb_device_handle*, int) override {
        // Auto-detach is refused, yet the tests expect open to succeed.
        return LIBUSB_ERROR_NOT_SUPPORTED;
    }
    int claimInterface(libusb_device_handle* h, int n) override {
        handle(h)->claimed = n;
        return 0;
    }
    int releaseInterface(libusb_device_handle*, int) override {
        ++releases;
        return 0;
    }
    // IN transfers must use 0x81 and OUT transfers 0x01. One IN transfer moves up to length queued
    // bytes. failNextIn is one-shot: it caps the bytes at partialIn and returns its error. With no
    // error and nothing moved, the transfer reports a time-out.
    int bulkTransfer(libusb_device_handle* h, unsigned char ep, unsigned char* data, int length,
                     int* transferred, unsigned int timeoutMs) override {
        FakeUsbDevice* f = handle(h)->device;
        timeouts.push_back(timeoutMs);
        *transferred = 0;
        if (ep & LIBUSB_ENDPOINT_IN) {
            EXPECT_EQ(ep, 0x81);
            ++inTransfers;
            inLengths.push_back(length);
            int limit = length;
            int error = 0;
            if (f->failNextIn) {
                error = f->failNextIn;
                limit = std::max(f->partialIn, 0);
                f->failNextIn = 0;
            }
            while (*transferred < limit && !f->toHost.empty()) {
                data[(*transferred)++] = f->toHost.front();
                f->toHost.pop_front();
            }
            if (error) return error;
            return *transferred == 0 ? LIBUSB_ERROR_TIMEOUT : 0;
        }
        EXPECT_EQ(ep, 0x01);
        // shortOut is also one-shot, and limits what the device takes to min(shortOut, length).
        int take = f->shortOut >= 0 ? std::min(f->shortOut, length) : length;
        f->shortOut = -1;
        f->fromHost.insert(f->fromHost.end(), data, data + take);
        *transferred = take;
        return 0;
    }

private:
    static FakeUsbDevice* dev(libusb_device* d) { return reinterpret_cast<FakeUsbDevice*>(d); }
    static FakeHandle* handle(libusb_device_handle* h) { return reinterpret_cast<FakeHandle*>(h); }
};

// The bus order is a, other, b. Since other is filtered out, driver position 0 is INSTR-A and
// position 1 is INSTR-B.
struct LibusbFixture : ::testing::Test {
    FakeUsbDevice a, other, b;
    FakeLibusb fake;
    void SetUp() override {
        a.serial = "INSTR-A";
        other.vid = 0x1234;
        other.serial = "MOUSE";
        b.serial = "INSTR-B";
        for (auto* d : {&a, &other, &b}) d->build();
        fake.bus = {&a, &other, &b};
    }
};

}  // namespace

TEST_F(LibusbFixture, ListsOnlyTheConfiguredIds) {
    LibusbDriver driver({}, &fake);
    std::uint32_t n = 0;
    ASSERT_EQ(driver.deviceCount(&n), kUsbOk);
    EXPECT_EQ(n, 2u);
    char text[kUsbProductStringSize];
    ASSERT_EQ(driver.productString(1, text, kUsbSerialOption), kUsbOk);
    EXPECT_STREQ(text, "INSTR-B");
    EXPECT_EQ(driver.productString(2, text, kUsbSerialOption), kUsbDeviceNotFound);
    // Reading the serial opens the device and closes it again, so the counts stay equal.
    EXPECT_EQ(fake.opens, fake.closes);  // the serial read opened and closed again
    EXPECT_EQ(fake.listsOut, 0);

    LibusbSettings onlyOther;
    // A custom id list replaces the default one, so only the device with vid 0x1234 matches.
    onlyOther.ids = {{0x1234, 0xEA61}};
    LibusbDriver otherDriver(onlyOther, &fake);
    ASSERT_EQ(otherDriver.deviceCount(&n), kUsbOk);
    EXPECT_EQ(n, 1u);
}

TEST_F(LibusbFixture, OpenClaimsTheBulkInterfaceAndReadsAhead) {
    LibusbDriver driver({}, &fake);
    UsbHandleId h = 0;
    ASSERT_EQ(driver.open(0, &h), kUsbOk);
    EXPECT_NE(h, 0u);
    UsbHandleId again = 0;
    // A second open of the same position reports the device as busy.
    EXPECT_EQ(driver.open(0, &again), kUsbDeviceBusy);

    // The instrument answers a command with 24 data bytes and a 16-byte reply.
    for (int i = 0; i < 40; ++i) a.toHost.push_back(static_cast<unsigned char>(i));
    unsigned char buf[64] = {};
    std::uint32_t got = 0;
    ASSERT_EQ(driver.read(h, buf, 24, &got, 5000), kUsbOk);
    EXPECT_EQ(got, 24u);
    // The 24-byte read asks for a whole 64-byte packet, and the 16 bytes left over stay buffered
    // in the driver.
    EXPECT_EQ(fake.inLengths, std::vector<int>{64});  // whole packets asked for
    ASSERT_EQ(driver.read(h, buf, 16, &got, 5000), kUsbOk);
    EXPECT_EQ(got, 16u);
    // buf[0] is 24 and buf[15] is 39, which shows the buffered bytes come out in order right after
    // the first 24.
    EXPECT_EQ(buf[0], 24);
    EXPECT_EQ(buf[15], 39);
    EXPECT_EQ(fake.inTransfers, 1);  // served from what was read ahead
    EXPECT_EQ(fake.timeouts.back(), 5000u);

    unsigned char msg[26] = {1, 2, 3};
    std::uint32_t sent = 0;
    ASSERT_EQ(driver.write(h, msg, 26, &sent, 700), kUsbOk);
    EXPECT_EQ(sent, 26u);
    EXPECT_EQ(a.fromHost.size(), 26u);
    // The time-out given to write is passed straight to the bulk transfer.
    EXPECT_EQ(fake.timeouts.back(), 700u);

    EXPECT_EQ(driver.close(h), kUsbOk);
    EXPECT_EQ(fake.releases, 1);
    // After close, the handle is unknown to the driver, so a second close and any read report an
    // invalid handle.
    EXPECT_EQ(driver.close(h), kUsbInvalidHandle);
    EXPECT_EQ(driver.read(h, buf, 1, &got, 5000), kUsbInvalidHandle);
    EXPECT_EQ(fake.opens, fake.closes);
}

TEST_F(LibusbFixture, ErrorsMapToDriverStatus) {
    LibusbDriver driver({}, &fake);
    UsbHandleId h = 0;
    ASSERT_EQ(driver.open(1, &h), kUsbOk);
    unsigned char buf[32];
    // got starts at 99 so the test can see that a failed read resets it to 0.
    std::uint32_t got = 99;
    // Nothing comes: a time-out.
    EXPECT_EQ(driver.read(h, buf, 16, &got, 5000), kUsbTimeout);
    EXPECT_EQ(got, 0u);
    // Part of a block, then a time-out: the part is handed over, the status says failure.
    for (int i = 0; i < 10; ++i) b.toHost.push_back(7);
    b.failNextIn = LIBUSB_ERROR_TIMEOUT;
    b.partialIn = 10;
    EXPECT_EQ(driver.read(h, buf, 16, &got, 5000), kUsbTimeout);
    EXPECT_EQ(got, 10u);
    b.failNextIn = LIBUSB_ERROR_NO_DEVICE;
    EXPECT_EQ(driver.read(h, buf, 16, &got, 5000), kUsbDeviceNotFound);
    b.failNextIn = LIBUSB_ERROR_PIPE;
    // NO_DEVICE maps to device-not-found and PIPE to read error; the queue is already empty for
    // both.
    EXPECT_EQ(driver.read(h, buf, 16, &got, 5000), kUsbReadError);
    // A write the device takes only partly.
    b.shortOut = 5;
    std::uint32_t sent = 0;
    // The device takes 5 of 16 bytes, so the write fails but still reports the 5 bytes sent.
    EXPECT_EQ(driver.write(h, buf, 16, &sent, 5000), kUsbWriteError);
    EXPECT_EQ(sent, 5u);
    EXPECT_EQ(libusbStatus(LIBUSB_ERROR_ACCESS, true), kUsbAccessDenied);
    // With false as the second argument, an IO error maps to a write error.
    EXPECT_EQ(libusbStatus(LIBUSB_ERROR_IO, false), kUsbWriteError);
    EXPECT_EQ(libusbStatus(LIBUSB_ERROR_NO_MEM, true), kUsbSystemError);
    EXPECT_EQ(driver.close(h), kUsbOk);
}

TEST_F(LibusbFixture, DevicesWithoutBulkPairOrSerialAndAFailedStart) {
    b.bulk = false;
    b.build();
    a.serial.clear();
    LibusbDriver driver({}, &fake);
    UsbHandleId h = 0;
    // Without a bulk pair on interface 1, open fails with a system error.
    EXPECT_EQ(driver.open(1, &h), kUsbSystemError);
    char text[kUsbProductStringSize];
    // With no serial index, the serial option gives a read error. Option 1 returns the product
    // string, and option 5 is rejected as an invalid parameter.
    EXPECT_EQ(driver.productString(0, text, kUsbSerialOption), kUsbReadError);
    EXPECT_EQ(driver.productString(0, text, 1), kUsbOk);
    EXPECT_STREQ(text, "Product");
    EXPECT_EQ(driver.productString(0, text, 5), kUsbInvalidParameter);
    EXPECT_EQ(fake.opens, fake.closes);

    // A failing init leaves the driver not ready, and enumeration on it fails.
    fake.initResult = LIBUSB_ERROR_OTHER;
    LibusbDriver broken({}, &fake);
    EXPECT_FALSE(broken.ready());
    std::uint32_t n = 0;
    EXPECT_NE(broken.deviceCount(&n), kUsbOk);
}

TEST_F(LibusbFixture, DestructorClosesOpenHandles) {
    {
        LibusbDriver driver({}, &fake);
        UsbHandleId h1 = 0, h2 = 0;
        ASSERT_EQ(driver.open(0, &h1), kUsbOk);
        ASSERT_EQ(driver.open(1, &h2), kUsbOk);
    }
    EXPECT_EQ(fake.opens, 2);
    // Handles still open when the driver goes out of scope are closed by its destructor.
    EXPECT_EQ(fake.closes, 2);
}

TEST_F(LibusbFixture, HandlesOfVanishedInstrumentsAreClosed) {
    LibusbDriver driver({}, &fake);
    UsbHandleId h = 0;
    ASSERT_EQ(driver.open(0, &h), kUsbOk);
    fake.bus = {&other, &b};  // instrument A pulled out
    std::uint32_t n = 0;
    // Enumerating again after instrument A leaves the bus closes its open handle. The old handle
    // id then counts as invalid for both read and close.
    ASSERT_EQ(driver.deviceCount(&n), kUsbOk);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(fake.opens, 1);
    EXPECT_EQ(fake.closes, 1);
    unsigned char buf[4];
    std::uint32_t got = 0;
    EXPECT_EQ(driver.read(h, buf, 4, &got, 5000), kUsbInvalidHandle);
    EXPECT_EQ(driver.close(h), kUsbInvalidHandle);
}
