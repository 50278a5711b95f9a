/*
 * Tests the USB transport layer over FakeDriver: serial copies bounded by the buffer, counting and
 * opening instruments, behaviour with no driver, reads and writes split into 1024-byte pieces with
 * injected failures, and the per-direction time-outs saved, set and restored around each transfer.
 * Concurrent transfers from several threads must leave the time-outs as they were. A transport
 * lock held by another thread makes listing, serial, open and close fail after the lock wait
 * without calling the driver, while reads and writes go on. DriverScope installs a driver for one
 * test and restores the previous driver and the default lock wait.
 */
#include "device/transport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "base/shims.h"
#include "device/fake_driver.h"

// UsbInit runs after the new driver is in place, so its time-out setup reaches that driver;
// SetsTheDirectionTimeout expects the read time-out of 5000 it leaves.
DriverScope::DriverScope(UsbDriver* d) : previous_(UsbSetDriver(d)) { UsbInit(); }
DriverScope::~DriverScope() {
    UsbSetDriver(previous_);
    // Undoes the shorter lock wait that HeldLockMakesListingFailAfterTheWait sets.
    UsbSetLockWait(kUsbLockWaitMs);
}

// A 31-character serial plus its terminator fits 32 bytes; 32 characters do not, and the buffer is
// left as it was.
TEST(Transport, SerialMustFitTheBufferWithItsTerminator) {
    FakeDriver d;
    d.serials = {std::string(31, 'A'), std::string(32, 'B'), std::string(300, 'C')};
    DriverScope scope(&d);
    char buf[32];
    std::memset(buf, 'x', sizeof buf);
    ASSERT_TRUE(UsbGetSerial(0, buf, 32));
    EXPECT_EQ(std::string(buf), std::string(31, 'A'));
    std::memset(buf, 'x', sizeof buf);
    EXPECT_FALSE(UsbGetSerial(1, buf, 32));
    EXPECT_EQ(buf[0], 'x');  // nothing copied, nothing truncated
    EXPECT_FALSE(UsbGetSerial(2, buf, 32));
    EXPECT_FALSE(UsbGetSerial(3, buf, 32));  // no such position
    EXPECT_FALSE(UsbGetSerial(-1, buf, 32));
}

TEST(Transport, NoInstrumentAttached) {
    FakeDriver d;
    DriverScope scope(&d);
    EXPECT_EQ(UsbDeviceCount(), 0);
    UsbHandleId h = 7;
    EXPECT_FALSE(UsbOpen(&h, 0));
    EXPECT_FALSE(UsbClose(&h));
    EXPECT_EQ(d.countOf("open"), 0);
    EXPECT_EQ(d.countOf("close"), 0);
}

TEST(Transport, OpenAndCloseWithAnInstrument) {
    FakeDriver d;
    d.serials = {"S1", "S2"};
    DriverScope scope(&d);
    EXPECT_EQ(UsbDeviceCount(), 2);
    UsbHandleId h = 0;
    ASSERT_TRUE(UsbOpen(&h, 1));
    // The handle is the one the fake driver gives for position 1.
    EXPECT_EQ(h, 101u);
    EXPECT_TRUE(UsbClose(&h));
    EXPECT_EQ(d.countOf("close"), 1);
}

TEST(Transport, NoDriverFailsEverything) {
    DriverScope scope(nullptr);
    EXPECT_EQ(UsbDeviceCount(), -1);
    UsbHandleId h = 0;
    char buf[32];
    std::uint8_t data[4] = {};
    std::uint32_t n = 99;
    EXPECT_FALSE(UsbGetSerial(0, buf, 32));
    EXPECT_FALSE(UsbOpen(&h, 0));
    EXPECT_FALSE(UsbRead(&h, data, 4, &n, 5000));
    // A failed read still sets the count to zero.
    EXPECT_EQ(n, 0u);
}

// Read and write move blocks in pieces of at most 1024 bytes; a failed
// piece ends the transfer and the count holds what went through.
TEST(Transport, PiecesAndFailures) {
    struct Case {
        bool read;
        std::uint32_t length;
        std::uint32_t failAt;  // 0: none
        bool ok;
        std::uint32_t counted;
        std::vector<std::uint32_t> pieces;
    };
    // 2500 bytes move as 1024 + 1024 + 452; failing the third piece leaves 2048 counted, failing
    // the first leaves 0, and length 0 makes no driver call.
    const Case cases[] = {
        {true, 2500, 0, true, 2500, {1024, 1024, 452}},
        {true, 2500, 3, false, 2048, {1024, 1024, 452}},
        {true, 2500, 1, false, 0, {1024}},
        {true, 1024, 0, true, 1024, {1024}},
        {true, 0, 0, true, 0, {}},
        {false, 2500, 0, true, 2500, {1024, 1024, 452}},
        {false, 2500, 2, false, 1024, {1024, 1024}},
        {false, 2048, 0, true, 2048, {1024, 1024}},
        {false, 0, 0, true, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << (c.read ? "read " : "write ") << c.length << " fail at " << c.failAt);
        FakeDriver d;
        d.pieceToFail = c.failAt;
        DriverScope scope(&d);
        // Set after DriverScope so they replace UsbInit's values; the checks below expect these
        // back.
        d.readMs = 1111;
        d.writeMs = 2222;
        d.clearCalls();
        std::vector<std::uint8_t> buf(c.length + 1);
        std::uint32_t n = 12345;
        UsbHandleId h = 1;
        bool ok = c.read ? UsbRead(&h, buf.data(), c.length, &n, 5000)
                         : UsbWrite(&h, buf.data(), c.length, &n, 5000);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(n, c.counted);
        std::vector<std::uint32_t> pieces;
        for (auto& call : d.calls()) {
            if (call.op == (c.read ? "read" : "write")) {
                pieces.push_back(call.count);
                EXPECT_EQ(call.timeoutMs, 5000u);  // the caller's time-out reaches the driver
            }
        }
        EXPECT_EQ(pieces, c.pieces);
        // The time-outs in force before are restored, success or not; in
        // between, the transfer's direction had the caller's value, the other 0.
        EXPECT_EQ(d.readMs, 1111u);
        EXPECT_EQ(d.writeMs, 2222u);
        // One read of the old time-outs and two writes: the transfer's values, then the old ones.
        EXPECT_EQ(d.countOf("get"), 1);
        EXPECT_EQ(d.countOf("set"), 2);
    }
}

TEST(Transport, ShortPieceFailsTheRead) {
    FakeDriver d;
    // The second piece comes back one byte short, so the read fails with 1024 + 1023 counted.
    d.shortPiece = 2;
    DriverScope scope(&d);
    std::vector<std::uint8_t> buf(2500);
    std::uint32_t n = 0;
    UsbHandleId h = 1;
    EXPECT_FALSE(UsbRead(&h, buf.data(), 2500, &n, 5000));
    EXPECT_EQ(n, 1024u + 1023u);
}

TEST(Transport, SetsTheDirectionTimeoutDuringTheTransfer) {
    // A driver that notes the setting while the piece moves.
    struct Probe : FakeDriver {
        std::uint32_t seenRead = 0, seenWrite = 0;
        int read(UsbHandleId h, void* b, std::uint32_t c, std::uint32_t* n,
                 std::uint32_t t) override {
            seenRead = readMs;
            seenWrite = writeMs;
            return FakeDriver::read(h, b, c, n, t);
        }
    } d;
    DriverScope scope(&d);
    std::uint8_t buf[16];
    std::uint32_t n = 0;
    UsbHandleId h = 1;
    ASSERT_TRUE(UsbRead(&h, buf, 16, &n, 700));
    EXPECT_EQ(d.seenRead, 700u);
    EXPECT_EQ(d.seenWrite, 0u);
    EXPECT_EQ(d.readMs, 5000u);  // set by UsbInit, restored
}

TEST(Transport, ParallelTransfersLeaveTheTimeoutsAsBefore) {
    FakeDriver d;
    DriverScope scope(&d);
    d.readMs = 4321;
    d.writeMs = 1234;
    std::vector<std::thread> threads;
    // Eight threads alternate 200 reads and writes, each with its own time-out from 100 to 107.
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t] {
            std::uint8_t buf[64];
            std::uint32_t n;
            UsbHandleId h = static_cast<UsbHandleId>(t + 1);
            for (int i = 0; i < 200; ++i) {
                if (i % 2) {
                    UsbRead(&h, buf, sizeof buf, &n, 100 + t);
                } else {
                    UsbWrite(&h, buf, sizeof buf, &n, 100 + t);
                }
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(d.readMs, 4321u);
    EXPECT_EQ(d.writeMs, 1234u);
    // Every transfer ran with its own time-out, whatever the others set.
    for (auto& c : d.calls()) {
        if (c.op == "read" || c.op == "write") {
            EXPECT_GE(c.timeoutMs, 100u);
            EXPECT_LT(c.timeoutMs, 108u);
        }
    }
}

TEST(Transport, HeldLockMakesListingFailAfterTheWait) {
    FakeDriver d;
    d.serials = {"S1"};
    DriverScope scope(&d);
    // Shortens the lock wait to 20 ms so the listing calls fail soon while the holder keeps the
    // lock.
    UsbSetLockWait(20);
    TSpcEvent* taken = SpcNewEvent();
    TSpcEvent* release = SpcNewEvent();
    // The holder takes the lock, signals taken, and unlocks only after release is set, so the
    // calls below run while the lock is held.
    std::thread holder([&] {
        ASSERT_TRUE(UsbLock());
        SpcSetEvent(taken);
        SpcWaitEvent(release, -1);
        UsbUnlock();
    });
    ASSERT_TRUE(SpcWaitEvent(taken, 10000));
    d.clearCalls();
    EXPECT_EQ(UsbDeviceCount(), -1);
    char buf[32];
    UsbHandleId h = 0;
    EXPECT_FALSE(UsbGetSerial(0, buf, 32));
    EXPECT_FALSE(UsbOpen(&h, 0));
    EXPECT_FALSE(UsbClose(&h));
    EXPECT_TRUE(d.calls().empty());  // the driver was never called
    // Reads and writes take no transport lock.
    std::uint8_t data[8];
    std::uint32_t n = 0;
    EXPECT_TRUE(UsbRead(&h, data, 8, &n, 5000));
    SpcSetEvent(release);
    holder.join();
    // Once the holder has unlocked, listing works again.
    EXPECT_EQ(UsbDeviceCount(), 1);
    SpcCloseHandle(taken);
    SpcCloseHandle(release);
}
