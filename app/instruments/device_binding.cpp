#include "app/instruments/device_binding.h"

#include <QString>
#include <cstring>
#include <mutex>
#include <string>

#include "app/capture/capture_tasks.h"
#include "app/capture/update_claim.h"
#include "app/settings/app_log.h"
#include "base/shims.h"
#include "device/device.h"
#include "device/device_list.h"
#include "device/device_manager.h"
#include "device/transport.h"

namespace {
template <std::size_t N>
QByteArray fieldText(const char (&field)[N]) {
    return QByteArray(field, static_cast<qsizetype>(strnlen(field, N)));
}
}  // namespace

TDeviceFacts DeviceFactsOf(const TDevice* d) {
    TDeviceFacts f;
    if (!d) return f;
    f.Serial = fieldText(d->Serial);
    f.UsbSerial = fieldText(d->UsbSerial);
    f.ModelName = fieldText(d->ModelName);
    f.FirmwareVersion = fieldText(d->FirmwareVersion);
    f.StartNm = d->StartNm;
    f.EndNm = d->EndNm;
    f.ProtocolVersion = d->ProtocolVersion;
    f.SpdGain = d->SpdGain;
    f.Connected = d->Connected.load() != 0;
    f.ModelCode = d->Info.ModelCode;
    f.SubModelId = d->SubModel.ID;
    f.SubModelSerial = fieldText(d->SubModel.SN);
    f.SubModelFamily = d->SubModelFamily;
    f.ObjectNumber = d->ObjectNumber;
    return f;
}

int DeviceSubModelKind(TDevice* device) {
    std::uint8_t kind = 0;
    if (!device || !DevGetParamByte(device, 21, &kind)) return 0;
    return kind;
}

namespace {
// The fields of a listed device read under its lock when the lock is free.
// A capture renames the device under that lock, and an image transfer holds
// it for minutes: the window does not wait for either, it keeps what it read
// before.
bool tryFactsOf(TDevice* d, TDeviceFacts* facts) {
    if (!SpcTryLock(&d->Lock)) return false;
    *facts = DeviceFactsOf(d);
    SpcUnlock(&d->Lock);
    return true;
}

// The device at the index, unless an update owns it (InstrumentTakesUpdate):
// its transfer holds the instrument's lock for the whole image (minutes on a
// large one), so every call here that would take that lock is refused at
// once instead of waiting for it.
TDeviceGuard holdFree(int index) {
    TDeviceGuard d = DevHoldByIndex(index);
    if (d && InstrumentTakesUpdate(d->UsbSerial)) d.release();
    return d;
}
}  // namespace

// The library.

TDeviceManagerLibrary::TDeviceManagerLibrary(UsbDriver* driver) : driver_(driver) {}

TDeviceManagerLibrary::~TDeviceManagerLibrary() { Shutdown(); }

bool TDeviceManagerLibrary::Initialize(bool pollThread, int intervalMs) {
    if (running_) return true;
    UsbSetDriver(driver_);
    // Prepares the transport, starts the computation library with its
    // self-tests and the hot-plug thread, whose first pass opens what is
    // plugged in and sets the list-changed flag.
    running_ = DevInitialize(pollThread ? 1 : 0, intervalMs);
    if (!running_) {
        UsbSetDriver(nullptr);
        return false;
    }
    LogInfo("devices", QStringLiteral("instrument library started%1")
                           .arg(pollThread ? QStringLiteral(", hot-plug pass every %1 ms")
                                                 .arg(DevClampInterval(intervalMs))
                                           : QString()));
    return true;
}

void TDeviceManagerLibrary::Shutdown() {
    if (!running_) return;
    // The capture and dark tasks end first (a late one of a timed-out wait
    // still talks to its instrument); then the hot-plug thread is joined and
    // every device closed (each waits for the calls that hold it).
    JoinCaptureTasks();
    DevShutdown();
    UsbSetDriver(nullptr);
    running_ = false;
    std::lock_guard<std::mutex> g(mutex_);
    seen_.clear();
}

bool TDeviceManagerLibrary::TakeListChanged() { return running_ && DevListChanged(); }

std::vector<TDevice*> TDeviceManagerLibrary::OpenDevices() {
    std::vector<TDevice*> list;
    if (!running_) return list;
    std::map<TDevice*, TSeen> seen;
    std::map<TDevice*, TSeen> previous;
    {
        std::lock_guard<std::mutex> g(mutex_);
        previous = seen_;
    }
    {
        // A listed device is not freed while the list lock is held; only
        // its fields are read here (no command).
        std::lock_guard<std::mutex> l(DevListMutex());
        for (TDevice* d = DevGetFirst(); d; d = d->Next) {
            list.push_back(d);
            TSeen& entry = seen[d];
            const auto old = previous.find(d);
            // The USB serial and the object number are set at open and
            // never changed: they tell whether the address still holds the
            // device object seen before.
            const bool same = old != previous.end() &&
                              old->second.Facts.UsbSerial == fieldText(d->UsbSerial) &&
                              old->second.Facts.ObjectNumber == d->ObjectNumber;
            if (same) entry.Kind = old->second.Kind;
            if (tryFactsOf(d, &entry.Facts)) continue;
            // Busy: the facts read before. Only a connected instrument is
            // captured into, and the window listed it before it connected it.
            entry.Facts = same ? old->second.Facts : DeviceFactsOf(d);
        }
    }
    // A device that has gone keeps its last facts until the next walk, so a
    // window that still lists it from the last walk shows it as it was.
    for (auto& [device, entry] : previous) {
        if (entry.Gone || seen.count(device)) continue;
        TSeen& kept = seen[device];
        kept = entry;
        kept.Gone = true;
    }
    std::lock_guard<std::mutex> g(mutex_);
    seen_ = std::move(seen);
    return list;
}

TDeviceGuard TDeviceManagerLibrary::Hold(TDevice* device) {
    if (!device || !running_) return TDeviceGuard();
    QByteArray usbSerial;
    {
        std::lock_guard<std::mutex> g(mutex_);
        const auto it = seen_.find(device);
        if (it == seen_.end()) return TDeviceGuard();
        usbSerial = it->second.Facts.UsbSerial;
    }
    TDeviceGuard held = DevHold(device);
    if (held && fieldText(held->UsbSerial) != usbSerial) held.release();
    return held;
}

std::shared_ptr<void> TDeviceManagerLibrary::HoldListed(std::vector<TDevice*>* devices) {
    auto holds = std::make_shared<std::vector<TDeviceGuard>>();
    if (!devices) return holds;
    std::vector<TDevice*> kept;
    for (TDevice* d : *devices) {
        TDeviceGuard held = Hold(d);
        if (!held) continue;
        kept.push_back(d);
        holds->push_back(std::move(held));
    }
    *devices = std::move(kept);
    return holds;
}

void TDeviceManagerLibrary::CoverSensors(const std::vector<TDevice*>& devices, bool covered) {
    if (!cover_) return;
    for (TDevice* device : devices) cover_(Facts(device).UsbSerial, covered);
}

TDeviceFacts TDeviceManagerLibrary::Facts(TDevice* device) {
    const TDeviceGuard held = Hold(device);
    if (held) {
        TDeviceFacts facts;
        if (tryFactsOf(held.get(), &facts)) {
            std::lock_guard<std::mutex> g(mutex_);
            seen_[device].Facts = facts;
            return facts;
        }
    }
    std::lock_guard<std::mutex> g(mutex_);
    const auto it = seen_.find(device);
    if (it == seen_.end()) return {};
    TDeviceFacts facts = it->second.Facts;
    // A device that has gone is no longer connected.
    facts.Connected = held && held->Connected.load() != 0;
    return facts;
}

int TDeviceManagerLibrary::SubModelKind(TDevice* device) {
    {
        std::lock_guard<std::mutex> g(mutex_);
        const auto it = seen_.find(device);
        if (it == seen_.end()) return 0;
        if (it->second.Kind >= 0) return it->second.Kind;
    }
    const TDeviceGuard held = Hold(device);
    if (!held || InstrumentTakesUpdate(held->UsbSerial)) return 0;  // read again next time
    std::uint8_t kind = 0;
    if (!DevGetParamByte(held.get(), 21, &kind)) return 0;  // read again next time
    std::lock_guard<std::mutex> g(mutex_);
    seen_[device].Kind = kind;
    return kind;
}

// The control.

int TDeviceApiControl::IndexBySerial(const QByteArray& serial) {
    return DevIndexBySerial(serial.constData());
}

void TDeviceApiControl::SetConnected(TDevice* device, bool connected) {
    if (const TDeviceGuard d = library_.Hold(device)) d->Connected = connected ? 1 : 0;
}

void TDeviceApiControl::MarkAllDisconnected() { DevMarkAllDisconnected(); }

void TDeviceApiControl::SetFastMode(TDevice* device, std::int32_t exposureMode) {
    const TDeviceGuard d = library_.Hold(device);
    if (!d || InstrumentTakesUpdate(d->UsbSerial)) return;
    TSpcLockGuard lock(&d->Lock);
    d->FastMode = d->FastModeSwitch != 0 ? exposureMode : 0;
}

bool TDeviceApiControl::HasShutter(TDevice* device) {
    const TDeviceGuard d = library_.Hold(device);
    return d && d->HasShutter != 0;
}

bool TDeviceApiControl::SyncModeOn(TDevice* device) {
    const TDeviceGuard d = library_.Hold(device);
    if (!d || InstrumentTakesUpdate(d->UsbSerial)) return false;
    TSpcLockGuard lock(&d->Lock);
    return d->SyncMode != 0;
}

bool TDeviceApiControl::DarkDone(TDevice* device) {
    const TDeviceGuard d = library_.Hold(device);
    if (!d || InstrumentTakesUpdate(d->UsbSerial)) return false;
    TSpcLockGuard lock(&d->Lock);
    return d->Engine.DarkDone != 0;
}

bool TDeviceApiControl::SetClock(TDevice* device, const std::array<std::int32_t, 6>& c) {
    const TDeviceGuard d = library_.Hold(device);
    return d && !InstrumentTakesUpdate(d->UsbSerial) &&
           DevSetClock(d.get(), c[0], c[1], c[2], c[3], c[4], c[5]);
}

// The by-index settings calls hold the device for the call, so that the
// index names the instrument whose update claim was asked.
bool TDeviceApiControl::SetAutoDark(int index, int on) {
    return holdFree(index) && DevSetAutoDark(index, on);
}

bool TDeviceApiControl::SetSyncMode(int index, int mode, float frequency) {
    return holdFree(index) && DevSetSyncMode(index, mode, frequency);
}

bool TDeviceApiControl::SetSyncTiming(int index, int timing) {
    return holdFree(index) && DevSetSyncTiming(index, timing);
}

bool TDeviceApiControl::SetMaxExposure(int index, int microseconds) {
    return holdFree(index) && DevSetMaxExposure(index, microseconds);
}

bool TDeviceApiControl::SetSyncCycles(int index, int cycles) {
    return holdFree(index) && DevSetSyncCycles(index, cycles);
}

bool TDeviceApiControl::SetPrescan(int index, float time, float level) {
    return holdFree(index) && DevSetPrescan(index, time, level);
}

bool TDeviceApiControl::SetAutoExposureTarget(int index, int mode, int level) {
    return holdFree(index) && DevSetAutoExposureTarget(index, mode, static_cast<float>(level));
}

bool TDeviceApiControl::DarkCalibrateDevices(const std::vector<int>& indexes,
                                             std::vector<std::uint8_t>* outcomes) {
    std::vector<std::uint8_t> ends(indexes.size(), 0);
    bool ok = true;
    if (DispatchDevices()) {
        ok = ::DarkCalibrateDevices(indexes.data(), static_cast<int>(indexes.size()),
                                    kCaptureWaitMs, &ProgramEnding(), ends.data());
    } else {
        for (std::size_t i = 0; i < indexes.size(); ++i) {
            const int index = indexes[i];
            const TDeviceGuard d = DevHoldByIndex(index);
            if (!d) {
                ok = false;
                continue;
            }
            // A dark is a capture: refused while an update owns the
            // instrument, before its lock (which the transfer holds) is
            // waited for. The USB serial is set at the open, never changed.
            const TCaptureUse use(
                std::string(d->UsbSerial, strnlen(d->UsbSerial, sizeof d->UsbSerial)));
            if (!use.Begun()) {
                ends[i] = kCaptureUpdating;
                ok = false;
                continue;
            }
            bool sync = false;
            {
                TSpcLockGuard lock(&d->Lock);
                sync = d->SyncMode != 0;
            }
            const bool done = sync ? DevEngineDarkCalibrate(index) : DevDarkCalibrate(index);
            std::int32_t failure = 0;
            if (!done && sync) {
                TSpcLockGuard lock(&d->EngineLock);
                failure = d->Engine.FailureCode;
            }
            ends[i] = DarkOutcomeByte(done, sync, failure);
            ok = ok && done;
        }
    }
    if (outcomes != nullptr) *outcomes = std::move(ends);
    return ok;
}

bool TDeviceApiControl::GetSpdGains(TDevice* device, std::array<float, 4>& gains) {
    const TDeviceGuard d = library_.Hold(device);
    if (!d || InstrumentTakesUpdate(d->UsbSerial)) return false;
    float xyz[3];
    float spd = 0;
    if (!DevGetSpdGains(d.get(), xyz, &spd)) return false;
    gains = {xyz[0], xyz[1], xyz[2], spd};
    return true;
}

bool TDeviceApiControl::SetSpdGains(TDevice* device, const std::array<float, 4>& gains) {
    const TDeviceGuard d = library_.Hold(device);
    return d && !InstrumentTakesUpdate(d->UsbSerial) &&
           DevSetSpdGains(d.get(), gains.data(), gains[3]);
}

void TDeviceApiControl::StoreSpdGain(TDevice* device, float gain) {
    const TDeviceGuard d = library_.Hold(device);
    if (!d || InstrumentTakesUpdate(d->UsbSerial)) return;
    TSpcLockGuard lock(&d->Lock);
    d->SpdGain = gain;
}

bool TDeviceApiControl::SelectMatrix(int index, int matrix) {
    return holdFree(index) && DevSelectMatrix(index, matrix);
}
