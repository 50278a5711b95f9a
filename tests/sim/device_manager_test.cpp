// The device manager over the simulator: plugging, unplugging and
// re-plugging, the index slots, the list-changed flag, the hot-plug thread
// and its shutdown, and the device holds against the scan.
#include "device/device_manager.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "device/device_api.h"
#include "support/device_fixture.h"

namespace {

// A latch the simulated instrument waits on inside a command.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    std::atomic<bool> entered{false};
    void wait() {
        entered = true;
        std::unique_lock<std::mutex> l(m);
        cv.wait(l, [this] { return open; });
    }
    void release() {
        {
            std::lock_guard<std::mutex> l(m);
            open = true;
        }
        cv.notify_all();
    }
};

// Waits (yielding) until the condition holds; gives up after a generous
// number of rounds so a broken build fails instead of hanging.
template <class F>
bool eventually(F condition) {
    for (int i = 0; i < 200000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return condition();
}

class DeviceManagerTest : public DeviceSimTest {
protected:
    // Two passes of the running thread without waiting for its interval; the
    // second one started after the call.
    static void wakeForTwoPasses() {
        const std::uint64_t passes = DevHotPlugPasses();
        DevWakeHotPlug();
        ASSERT_TRUE(eventually([&] { return DevHotPlugPasses() >= passes + 1; }));
        DevWakeHotPlug();
        ASSERT_TRUE(eventually([&] { return DevHotPlugPasses() >= passes + 2; }));
    }

    void SetUp() override {
        DeviceSimTest::SetUp();
        DevInitialize(0, kHotPlugIntervalMs);
        DevListChanged();
    }
    void TearDown() override {
        DevShutdown();
        DeviceSimTest::TearDown();
    }
};

}  // namespace

TEST_F(DeviceManagerTest, PlugUnplugAndReplugKeepTheIndexAndTheChangedFlag) {
    auto sim = plug("RX410N", 1);
    DevScanHotPlug();
    ASSERT_EQ(listLength(), 1);
    EXPECT_TRUE(DevListChanged());
    EXPECT_FALSE(DevListChanged());  // read once, then cleared

    const int index = DevIndexBySerial("SIM00001");
    EXPECT_EQ(index, 0);
    EXPECT_EQ(DevIndexBySerial("SIM00001"), index);  // stable
    EXPECT_EQ(DevIndexOfDevice(DevGetFirst()), index);
    EXPECT_EQ(DevGetByIndex(index), DevGetFirst());

    // A pass with nothing changed changes nothing.
    DevScanHotPlug();
    EXPECT_FALSE(DevListChanged());
    EXPECT_EQ(listLength(), 1);

    // Unplugged: closed on the next pass, its slot freed, the flag set.
    ASSERT_TRUE(driver_.detach("SIM00001"));
    DevScanHotPlug();
    EXPECT_EQ(listLength(), 0);
    EXPECT_STREQ(DevSlotSerial(index), "");
    EXPECT_EQ(DevGetByIndex(index), nullptr);
    EXPECT_TRUE(DevListChanged());

    // Plugged in again: a new device, the same index as the lone instrument.
    driver_.attach(sim);
    DevScanHotPlug();
    ASSERT_EQ(listLength(), 1);
    EXPECT_TRUE(DevListChanged());
    EXPECT_EQ(DevIndexBySerial("SIM00001"), index);
}

TEST_F(DeviceManagerTest, SixteenIndexesAndNoneForTheSeventeenth) {
    for (int n = 1; n <= 17; ++n) plug("RX410N", n);
    DevScanHotPlug();
    ASSERT_EQ(listLength(), 17);  // more than 16 can be open
    for (int n = 1; n <= 16; ++n)
        EXPECT_EQ(DevIndexBySerial(SimSerial(n).c_str()), n - 1) << SimSerial(n);
    EXPECT_EQ(DevIndexBySerial("SIM00017"), -1);
    EXPECT_EQ(DevIndexOfDevice(DevFindBySerial("SIM00017")), -1);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(DevSlotSerial(i), SimSerial(i + 1));  // nothing changed by the refusals
    // Two different devices, two different indexes, stable on repeated calls.
    EXPECT_EQ(DevIndexBySerial("SIM00005"), 4);
    EXPECT_EQ(DevIndexBySerial("SIM00002"), 1);
    // A freed slot goes to the next device that asks.
    ASSERT_TRUE(driver_.detach("SIM00003"));
    DevScanHotPlug();
    EXPECT_EQ(DevIndexBySerial("SIM00017"), 2);
    EXPECT_EQ(DevIndexBySerial("nobody"), -1);
}

TEST_F(DeviceManagerTest, FailedOpenIsRetriedEveryPassAndSetsTheFlagEachTime) {
    SimModel m = model("RX410N", 1);
    m.wire.probeAnswer = 0;  // "not me" to every probe
    auto sim = plug(m);
    for (int pass = 0; pass < 2; ++pass) {
        sim->clearLog();
        DevScanHotPlug();
        EXPECT_EQ(listLength(), 0);
        EXPECT_TRUE(DevListChanged());
        EXPECT_EQ(count(codes(*sim), 0x0101), kProbeTries);
    }
}

TEST_F(DeviceManagerTest, FailingDriverListClosesNothing) {
    plug("RX410N", 1);
    plug("RX410N", 2);
    DevScanHotPlug();
    ASSERT_EQ(listLength(), 2);
    DevListChanged();
    driver_.setEnumerationFails(true);
    DevScanHotPlug();
    EXPECT_EQ(listLength(), 2);
    EXPECT_FALSE(DevListChanged());
    EXPECT_FALSE(DevIsAttached("SIM00001"));
    driver_.setEnumerationFails(false);
    EXPECT_TRUE(DevIsAttached("SIM00001"));
    EXPECT_FALSE(DevIsNew("SIM00001"));
    EXPECT_TRUE(DevIsNew("SIM00009"));
}

TEST_F(DeviceManagerTest, IntervalIsClampedTo300Through2000) {
    EXPECT_EQ(DevClampInterval(100), 300);
    EXPECT_EQ(DevClampInterval(300), 300);
    EXPECT_EQ(DevClampInterval(700), 700);
    EXPECT_EQ(DevClampInterval(5000), 2000);
}

TEST_F(DeviceManagerTest, ThreadFollowsThePlugsAndShutdownJoinsIt) {
    DevInitialize(1, kHotPlugIntervalMs);
    ASSERT_TRUE(eventually([] { return DevHotPlugPasses() >= 1; }));
    EXPECT_TRUE(DevHotPlugRunning());

    plug("RX410N", 1);
    wakeForTwoPasses();
    EXPECT_EQ(listLength(), 1);
    EXPECT_TRUE(DevListChanged());

    ASSERT_TRUE(driver_.detach("SIM00001"));
    wakeForTwoPasses();
    EXPECT_EQ(listLength(), 0);

    plug("RX410N", 2);
    DevShutdown();
    EXPECT_FALSE(DevHotPlugRunning());
    EXPECT_EQ(listLength(), 0);  // every device closed
}

TEST_F(DeviceManagerTest, ShutdownInTheMiddleOfAPassWaitsForItAndOpensNoMore) {
    Gate gate;
    auto first = plug("RX410N", 1);
    auto second = plug("RX410N", 2);
    // The first instrument hangs in its first probe until released.
    SimHandler probe;
    probe.direction = SimDataDirection::ToHost;
    probe.run = [&gate](SimInstrument&, const SimCommand&,
                        std::vector<std::uint8_t>& d) -> std::uint16_t {
        gate.wait();
        DevPutU32(d.data(), 4, 1);
        return 0x8000;
    };
    first->setHandler(0x0101, probe);

    DevInitialize(1, kHotPlugIntervalMs);
    ASSERT_TRUE(eventually([&] { return gate.entered.load(); }));

    std::atomic<bool> done{false};
    std::thread closer([&] {
        DevShutdown();
        done = true;
    });
    // The pass is still inside the open: the shutdown waits for it.
    DevSleepMs(20);
    EXPECT_FALSE(done.load());
    gate.release();
    closer.join();
    EXPECT_TRUE(done.load());
    EXPECT_FALSE(DevHotPlugRunning());
    EXPECT_EQ(listLength(), 0);
    EXPECT_TRUE(second->transactions().empty());  // the pass stopped before the next open
}

TEST_F(DeviceManagerTest, ScanWaitsForAHeldDeviceWhileTheHolderLooksItUpAgain) {
    plug("RX410N", 1);
    DevScanHotPlug();
    const int index = DevIndexBySerial("SIM00001");
    ASSERT_EQ(index, 0);

    TDeviceGuard outer = DevHoldByIndex(index);
    ASSERT_TRUE(outer);
    TDevice* held = outer.get();
    {
        TDeviceGuard nested = DevHoldByIndex(index);  // a nested call ends first ...
        EXPECT_EQ(nested.get(), held);
    }
    EXPECT_EQ(held->Busy.load(), 1);  // ... and leaves the device held by the outer one

    ASSERT_TRUE(driver_.detach("SIM00001"));
    std::atomic<bool> scanned{false};
    std::thread scanner([&] {
        DevScanHotPlug();
        scanned = true;
    });
    // The scan takes the device out of the list, then waits for the hold;
    // the holder can still use the list (no deadlock) and finds the device gone.
    ASSERT_TRUE(eventually([&] { return DevGetByIndex(index) == nullptr; }));
    EXPECT_FALSE(DevHoldByIndex(index));
    EXPECT_FALSE(DevReadTemperature(index, nullptr));
    float t = 0;
    EXPECT_FALSE(DevReadTemperature(index, &t));
    EXPECT_FALSE(scanned.load());
    EXPECT_STREQ(held->UsbSerial, "SIM00001");  // still a live object
    outer.release();
    scanner.join();
    EXPECT_TRUE(scanned.load());
    EXPECT_EQ(listLength(), 0);
}

TEST_F(DeviceManagerTest, HoldByDeviceOnlyWhileItIsOpen) {
    plug("RX410N", 1);
    DevScanHotPlug();
    TDevice* d = DevGetFirst();
    ASSERT_NE(d, nullptr);
    {
        TDeviceGuard g = DevHold(d);
        ASSERT_TRUE(g);
        TDeviceGuard moved = std::move(g);
        EXPECT_FALSE(g);
        EXPECT_EQ(d->Busy.load(), 1);
    }
    EXPECT_EQ(d->Busy.load(), 0);
    EXPECT_EQ(DevFind(d), d);
    int local = 0;
    EXPECT_FALSE(DevHold(reinterpret_cast<TDevice*>(&local)));  // never read: not listed
    EXPECT_EQ(DevFind(nullptr), nullptr);
    d->Connected = 1;
    EXPECT_EQ(DevMarkAllDisconnected(), 1);
    EXPECT_EQ(d->Connected.load(), 0u);
}

// Unplugged and plugged back between two passes (a replug of 20 or 100 ms
// against the 300 ms pass): the open device's handle is gone although its
// serial is attached. The first transfer finds it gone, the next pass opens
// the instrument afresh, and it captures again.
TEST_F(DeviceManagerTest, QuickReplugWithinOnePassIsOpenedAgainAndCaptures) {
    auto sim = plug("RX410N", 1);
    DevScanHotPlug();
    ASSERT_EQ(listLength(), 1);
    const int index = DevIndexBySerial("SIM00001");
    ASSERT_GE(index, 0);
    ASSERT_TRUE(DevMeasure(nullptr, index, 0, 10));
    DevListChanged();

    ASSERT_TRUE(driver_.detach("SIM00001"));
    driver_.attach(sim);
    EXPECT_FALSE(DevMeasure(nullptr, index, 0, 10));  // the old handle is gone
    DevScanHotPlug();
    ASSERT_EQ(listLength(), 1);
    EXPECT_TRUE(DevListChanged());
    EXPECT_EQ(DevIndexBySerial("SIM00001"), index);
    EXPECT_TRUE(DevMeasure(nullptr, index, 0, 10));
    // Later passes leave the fresh device alone.
    DevScanHotPlug();
    EXPECT_FALSE(DevListChanged());
    EXPECT_TRUE(DevMeasure(nullptr, index, 0, 10));
}
