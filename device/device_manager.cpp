#include "device/device_manager.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>

#include "base/shims.h"
#include "colour/self_test.h"
#include "device/device_list.h"
#include "device/device_open.h"
#include "device/transport.h"

namespace {

// The device manager of the instrument layer: the hot-plug thread and what it
// shares with DevShutdown and DevWakeHotPlug. Not the main window's device
// tree TOmlexDevMgr (app/window/device_tree.h), which only shows the list.
struct TDeviceManager {
    TSpcThread* Thread = nullptr;  // joined by DevShutdown
    int IntervalMs = kHotPlugIntervalMs;
    std::atomic<int> Running{0};  // 1 while the thread is inside its loop
    std::mutex WakeMutex;         // guards WakeRequested (the stop flag is atomic)
    std::condition_variable Wake;
    bool WakeRequested = false;
};

std::mutex gManagerMutex;  // guards gManager (DevInitialize, DevShutdown, DevWakeHotPlug)
TDeviceManager* gManager = nullptr;
std::mutex gScanMutex;  // one pass at a time (lock order: before the list lock)
std::atomic<bool> gListChanged{false};
std::atomic<bool> gStop{
    false};  // read by the thread at every round and between the opens of a pass
std::atomic<std::uint64_t> gPasses{0};

// The attached instruments as one pass sees them.
struct TAttached {
    int Count = 0;
    bool Complete = false;  // count and every serial read
    char Serials[64][kUsbSerialBufferSize] = {};
    bool Readable[64] = {};
};
constexpr int kMaxPositions = 64;

void readAttached(TAttached* a) {
    a->Count = UsbDeviceCount();
    a->Complete = a->Count >= 0;
    if (a->Count < 0) return;
    if (a->Count > kMaxPositions) {
        a->Count = kMaxPositions;
        a->Complete = false;
    }
    for (int i = 0; i < a->Count; ++i) {
        a->Readable[i] = UsbGetSerial(i, a->Serials[i], kUsbSerialBufferSize);
        if (!a->Readable[i]) {
            a->Serials[i][0] = '\0';
            a->Complete = false;
        }
    }
}

bool attachedHas(const TAttached& a, const char* usbSerial) {
    for (int i = 0; i < a.Count; ++i)
        if (a.Readable[i] && std::strncmp(a.Serials[i], usbSerial, kUsbSerialBufferSize) == 0)
            return true;
    return false;
}

// The running manager's wait between passes; false when told to stop.
bool waitInterval(TDeviceManager* m, int intervalMs) {
    std::unique_lock<std::mutex> lock(m->WakeMutex);
    m->Wake.wait_for(lock, std::chrono::milliseconds(intervalMs),
                     [m] { return m->WakeRequested || gStop.load(); });
    m->WakeRequested = false;
    return !gStop.load();
}

// The polling loop of a manager: passes every interval until told to stop.
void hotPlugLoop(TDeviceManager* m, int intervalMs) {
    m->Running = 1;
    const int interval = DevClampInterval(intervalMs);
    while (!gStop.load()) {
        DevScanHotPlug();
        gPasses.fetch_add(1);
        if (!waitInterval(m, interval)) break;
    }
    m->Running = 0;
}

// The thread's routine: its parameter is the manager that started it (and
// joins it before it is freed).
unsigned hotPlugRoutine(void* param) {
    auto* m = static_cast<TDeviceManager*>(param);
    hotPlugLoop(m, m->IntervalMs);
    return 0;
}

}  // namespace

int DevClampInterval(int intervalMs) {
    return std::clamp(intervalMs, kHotPlugMinIntervalMs, kHotPlugMaxIntervalMs);
}

bool DevInitialize(int startThread, int intervalMs) {
    std::lock_guard<std::mutex> g(gManagerMutex);
    if (!gManager) {
        gManager = new (std::nothrow) TDeviceManager;
        if (!gManager) return true;  // the library then runs without the thread
        gStop = false;
        gPasses = 0;
        UsbInit();
        SpcInitLibrary();  // the computation library with its self-tests
    }
    if (startThread && !gManager->Thread) {
        gManager->IntervalMs = intervalMs;
        gStop = false;
        if (SpcStartThread(hotPlugRoutine, gManager, &gManager->Thread) != 0)
            gManager->Thread = nullptr;
    }
    return true;
}

void DevHotPlugThread(int intervalMs) {
    // On the calling thread, for the running library's manager; the library
    // is not shut down while the loop runs here.
    TDeviceManager* m = nullptr;
    {
        std::lock_guard<std::mutex> g(gManagerMutex);
        m = gManager;
    }
    if (m) hotPlugLoop(m, intervalMs);
}

void DevWakeHotPlug() {
    std::lock_guard<std::mutex> g(gManagerMutex);
    if (!gManager) return;
    {
        std::lock_guard<std::mutex> w(gManager->WakeMutex);
        gManager->WakeRequested = true;
    }
    gManager->Wake.notify_all();
}

std::uint64_t DevHotPlugPasses() { return gPasses.load(); }

bool DevHotPlugRunning() {
    std::lock_guard<std::mutex> g(gManagerMutex);
    return gManager && gManager->Running.load() == 1;
}

void DevShutdown() {
    std::lock_guard<std::mutex> g(gManagerMutex);
    if (!gManager) return;
    // Stop and join the thread: a pass that is running (an open of a silent
    // instrument takes seconds) ends before anything is freed. The pass
    // checks the stop flag between its opens, so it ends after the current one.
    {
        std::lock_guard<std::mutex> w(gManager->WakeMutex);
        gStop = true;
    }
    gManager->Wake.notify_all();
    if (gManager->Thread) SpcJoinThread(gManager->Thread);
    gManager->Thread = nullptr;
    // A pass run by another thread (DevScanHotPlug called directly) ends too.
    { std::lock_guard<std::mutex> scan(gScanMutex); }

    // Close every device, always the current head.
    for (;;) {
        char usbSerial[sizeof(TDevice::UsbSerial)];
        {
            std::lock_guard<std::mutex> list(DevListMutex());
            TDevice* head = DevGetFirst();
            if (!head) break;
            std::memcpy(usbSerial, head->UsbSerial, sizeof usbSerial);
        }
        DevClose(usbSerial);
    }
    delete gManager;
    gManager = nullptr;
}

bool DevListChanged() { return gListChanged.exchange(false); }

void DevNoteListChanged() { gListChanged = true; }

bool DevIsAttached(const char* usbSerial) {
    if (!usbSerial) return false;
    TAttached a;
    readAttached(&a);
    return attachedHas(a, usbSerial);
}

bool DevIsNew(const char* usbSerial) {
    if (!usbSerial) return false;
    std::lock_guard<std::mutex> list(DevListMutex());
    return DevFindByUsbSerial(usbSerial) == nullptr;
}

void DevScanHotPlug() {
    std::lock_guard<std::mutex> scan(gScanMutex);
    // The driver's list is read once per pass, outside the list lock.
    auto* attached = new (std::nothrow) TAttached;
    if (!attached) return;
    readAttached(attached);

    // Closing half. A pass that could not read the whole driver list closes
    // nothing: a driver that fails for a moment does not take every
    // instrument away.
    if (attached->Complete) {
        for (;;) {
            TDevice* gone = nullptr;
            {
                std::lock_guard<std::mutex> list(DevListMutex());
                for (TDevice* d = DevGetFirst(); d; d = d->Next) {
                    // A device whose handle was found gone is closed even
                    // when an instrument of its serial is attached again:
                    // the opening half below opens it afresh.
                    if (!attachedHas(*attached, d->UsbSerial) || UsbHandleLost(d->UsbHandle)) {
                        gone = d;
                        DevFreeSlot(d->UsbSerial);
                        DevListRemove(d);
                        break;
                    }
                }
            }
            if (!gone) break;
            gListChanged = true;
            DevCloseDetached(gone);  // waits for its holds without the list lock
        }
    }

    // Opening half: every readable position that no open device has.
    for (int i = 0; i < attached->Count && !gStop.load(); ++i) {
        if (!attached->Readable[i] || !DevIsNew(attached->Serials[i])) continue;
        DevOpen(i);  // probes and reads without the list lock; inserts under it
        gListChanged = true;
    }
    delete attached;
}
