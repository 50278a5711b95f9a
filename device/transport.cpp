#include "device/transport.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <set>

#include "base/bounded_mutex.h"

namespace {

std::atomic<UsbDriver*> gDriver{nullptr};
std::atomic<int> gLockWaitMs{kUsbLockWaitMs};

// The transport lock: serialises enumeration, open and close. Like the
// mutex it stands in for, the owning thread may take it again.
TBoundedMutex gTransportLock;

// The driver's time-outs are one process-wide setting, while transfers to
// several instruments run at once. Each transfer passes its own time-out to
// the driver, so none runs with another's setting. The setting itself is
// saved when the first of the transfers in flight starts and restored when
// the last one ends, so after the transfers it is the one before them. The
// mutex is taken only on those two transitions, never during a transfer, so
// transfers to different instruments do not queue behind each other.
struct TimeoutKeeper {
    std::atomic<int> inFlight{0};  // transfers between their start and their end
    std::mutex mutex;              // guards pending, savedRead and savedWrite
    bool pending = false;          // saved values wait to be restored
    std::uint32_t savedRead = 0;
    std::uint32_t savedWrite = 0;
};
TimeoutKeeper gTimeouts;

class TimeoutScope {
public:
    TimeoutScope(UsbDriver* driver, std::uint32_t readMs, std::uint32_t writeMs) : driver_(driver) {
        if (gTimeouts.inFlight.fetch_add(1) != 0) return;
        std::lock_guard<std::mutex> g(gTimeouts.mutex);
        if (!gTimeouts.pending) {
            std::uint32_t r = kUsbTimeoutMs, w = kUsbTimeoutMs;
            if (driver_->getTimeouts(&r, &w) != kUsbOk) r = w = kUsbTimeoutMs;
            gTimeouts.savedRead = r;
            gTimeouts.savedWrite = w;
            gTimeouts.pending = true;
        }
        driver_->setTimeouts(readMs, writeMs);
    }
    ~TimeoutScope() {
        if (gTimeouts.inFlight.fetch_sub(1) != 1) return;
        std::lock_guard<std::mutex> g(gTimeouts.mutex);
        // A transfer that started meanwhile restores when it ends.
        if (gTimeouts.inFlight.load() != 0 || !gTimeouts.pending) return;
        driver_->setTimeouts(gTimeouts.savedRead, gTimeouts.savedWrite);
        gTimeouts.pending = false;
    }
    TimeoutScope(const TimeoutScope&) = delete;
    TimeoutScope& operator=(const TimeoutScope&) = delete;

private:
    UsbDriver* driver_;
};

// What transfers found out about handles (UsbHandleLost, UsbLostStep).
std::mutex gLostMutex;
std::set<UsbHandleId> gLostHandles;      // guarded by gLostMutex
std::set<UsbHandleId> gLostStepHandles;  // guarded by gLostMutex

void forgetAllHandles() {
    std::lock_guard<std::mutex> g(gLostMutex);
    gLostHandles.clear();
    gLostStepHandles.clear();
}

// Holds the transport lock for a scope when it was obtained.
class LockScope {
public:
    LockScope() : held_(UsbLock()) {}
    ~LockScope() {
        if (held_) UsbUnlock();
    }
    bool held() const { return held_; }
    LockScope(const LockScope&) = delete;
    LockScope& operator=(const LockScope&) = delete;

private:
    bool held_;
};

}  // namespace

UsbDriver* UsbSetDriver(UsbDriver* driver) {
    UsbDriver* previous = gDriver.exchange(driver);
    // What was known of the previous driver's handles means nothing to another.
    if (previous != driver) forgetAllHandles();
    return previous;
}
UsbDriver* UsbGetDriver() { return gDriver.load(); }

void UsbSetLockWait(int milliseconds) { gLockWaitMs = milliseconds < 0 ? 0 : milliseconds; }

bool UsbLock() { return gTransportLock.lockFor(gLockWaitMs.load()); }

void UsbUnlock() { gTransportLock.unlock(); }

bool UsbInit() {
    // The lock is a static object, so it exists from here on.
    if (UsbDriver* d = gDriver.load()) d->setTimeouts(kUsbTimeoutMs, kUsbTimeoutMs);
    return true;
}

int UsbDeviceCount() {
    UsbDriver* d = gDriver.load();
    if (!d) return -1;
    LockScope lock;
    if (!lock.held()) return -1;
    std::uint32_t count = 0;
    if (d->deviceCount(&count) != kUsbOk) return -1;
    // A count that does not fit the result is a failure, not a wrong number.
    if (count > 0x7FFFFFFFu) return -1;
    return static_cast<int>(count);
}

bool UsbGetSerial(int position, char* buffer, int size) {
    UsbDriver* d = gDriver.load();
    if (!d || !buffer || size <= 0 || position < 0) return false;
    char work[kUsbProductStringSize];
    std::memset(work, 0, sizeof work);
    int status;
    {
        LockScope lock;
        if (!lock.held()) return false;
        status = d->productString(static_cast<std::uint32_t>(position), work, kUsbSerialOption);
    }
    if (status != kUsbOk) return false;
    work[kUsbProductStringSize - 1] = '\0';  // a driver that forgot the terminator
    std::size_t len = std::strlen(work);
    if (len >= static_cast<std::size_t>(size)) return false;
    std::memcpy(buffer, work, len + 1);
    return true;
}

bool UsbOpen(UsbHandleId* handle, int position) {
    UsbDriver* d = gDriver.load();
    if (!d || !handle || position < 0) return false;
    LockScope lock;
    if (!lock.held()) return false;
    std::uint32_t count = 0;
    if (d->deviceCount(&count) != kUsbOk || count == 0) return false;
    if (d->open(static_cast<std::uint32_t>(position), handle) != kUsbOk) return false;
    UsbForgetHandle(*handle);  // a number the driver gives again starts clean
    return true;
}

bool UsbClose(UsbHandleId* handle) {
    UsbDriver* d = gDriver.load();
    if (!d || !handle) return false;
    UsbForgetHandle(*handle);
    LockScope lock;
    if (!lock.held()) return false;
    std::uint32_t count = 0;
    if (d->deviceCount(&count) != kUsbOk || count == 0) return false;
    return d->close(*handle) == kUsbOk;
}

namespace {

void noteTransferStatus(UsbHandleId handle, int status) {
    if (status != kUsbInvalidHandle && status != kUsbDeviceNotFound) return;
    std::lock_guard<std::mutex> g(gLostMutex);
    gLostHandles.insert(handle);
}

}  // namespace

bool UsbHandleLost(UsbHandleId handle) {
    std::lock_guard<std::mutex> g(gLostMutex);
    return gLostHandles.count(handle) != 0;
}

void UsbForgetHandle(UsbHandleId handle) {
    std::lock_guard<std::mutex> g(gLostMutex);
    gLostHandles.erase(handle);
    gLostStepHandles.erase(handle);
}

bool UsbLostStep(UsbHandleId handle) {
    std::lock_guard<std::mutex> g(gLostMutex);
    return gLostStepHandles.count(handle) != 0;
}

void UsbMarkLostStep(UsbHandleId handle) {
    std::lock_guard<std::mutex> g(gLostMutex);
    gLostStepHandles.insert(handle);
}

std::uint32_t UsbResync(UsbHandleId* handle) {
    UsbDriver* d = gDriver.load();
    if (!d || !handle || !UsbLostStep(*handle)) return 0;
    TimeoutScope timeouts(d, kUsbDrainTimeoutMs, 0);
    std::uint8_t piece[kUsbPieceSize];
    std::uint32_t dropped = 0;
    while (dropped < kUsbDrainLimit) {
        std::uint32_t n = 0;
        const int status = d->read(*handle, piece, kUsbPieceSize, &n, kUsbDrainTimeoutMs);
        noteTransferStatus(*handle, status);
        if (n > kUsbPieceSize) n = kUsbPieceSize;
        dropped += n;
        if (status == kUsbOk && n == kUsbPieceSize) continue;
        // A read that found less than a piece waiting found the pipe empty;
        // a failed one tells nothing, and the next command drains again.
        if (status == kUsbOk || status == kUsbTimeout) {
            std::lock_guard<std::mutex> g(gLostMutex);
            gLostStepHandles.erase(*handle);
        }
        break;
    }
    return dropped;
}

namespace {

// Moves `length` bytes in pieces of at most kUsbPieceSize through `move`
// (offset, size, bytes moved) -> driver status. A piece counts only when the
// driver moved all of it: a short piece would leave stale bytes behind.
template <class Move>
bool transferInPieces(std::uint32_t length, std::uint32_t* moved, Move move) {
    std::uint32_t done = 0;
    bool ok = true;
    while (done < length) {
        const std::uint32_t piece = length - done < kUsbPieceSize ? length - done : kUsbPieceSize;
        std::uint32_t n = 0;
        const int status = move(done, piece, &n);
        if (n > piece) n = piece;
        if (status != kUsbOk || n != piece) {
            done += status == kUsbOk ? n : 0;
            ok = false;
            break;
        }
        done += piece;
    }
    if (moved) *moved = done;
    return ok;
}

}  // namespace

bool UsbWrite(UsbHandleId* handle, const void* data, std::uint32_t length,
              std::uint32_t* bytesWritten, std::uint32_t timeoutMs) {
    UsbDriver* d = gDriver.load();
    if (bytesWritten) *bytesWritten = 0;
    if (!d || !handle || (length > 0 && !data)) return false;
    TimeoutScope timeouts(d, 0, timeoutMs);
    const auto* p = static_cast<const std::uint8_t*>(data);
    const bool ok = transferInPieces(
        length, bytesWritten, [&](std::uint32_t at, std::uint32_t size, std::uint32_t* n) {
            const int status = d->write(*handle, p + at, size, n, timeoutMs);
            noteTransferStatus(*handle, status);
            return status;
        });
    if (!ok) UsbMarkLostStep(*handle);
    return ok;
}

bool UsbRead(UsbHandleId* handle, void* buffer, std::uint32_t length, std::uint32_t* bytesRead,
             std::uint32_t timeoutMs) {
    UsbDriver* d = gDriver.load();
    if (bytesRead) *bytesRead = 0;
    if (!d || !handle || (length > 0 && !buffer)) return false;
    TimeoutScope timeouts(d, timeoutMs, 0);
    auto* p = static_cast<std::uint8_t*>(buffer);
    const bool ok = transferInPieces(
        length, bytesRead, [&](std::uint32_t at, std::uint32_t size, std::uint32_t* n) {
            const int status = d->read(*handle, p + at, size, n, timeoutMs);
            noteTransferStatus(*handle, status);
            return status;
        });
    if (!ok) UsbMarkLostStep(*handle);
    return ok;
}
