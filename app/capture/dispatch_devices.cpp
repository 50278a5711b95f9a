#include "app/capture/dispatch_devices.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "colour/records.h"
#include "device/device.h"
#include "device/device_list.h"
#include "device/device_manager.h"

namespace {

template <std::size_t N, std::size_t M>
void copyText(char (&target)[N], const char (&source)[M]) {
    static_assert(N >= M);
    std::memcpy(target, source, M);
    target[M - 1] = '\0';
}

}  // namespace

bool TDeviceApiDispatch::Hold(int index, TDispatchDeviceFields* fields) {
    if (fields == nullptr) return false;
    TDeviceGuard guard = DevHoldByIndex(index);
    if (!guard) return false;
    TDevice* d = guard.get();
    {
        // The settings calls change these under the device's lock.
        TSpcLockGuard lock(&d->Lock);
        fields->ProtocolVersion = d->ProtocolVersion;
        copyText(fields->ModelName, d->ModelName);
        fields->OldFirmware = DevIsOldFirmware(d);
        fields->SyncMode = d->SyncMode;
        fields->FastMode = d->FastMode;
        fields->LongExposure = d->LongExposure;
        for (int i = 0; i < 3; ++i) fields->Gains[i] = d->Gains[i];
        fields->SpdGain = d->SpdGain;
        for (int i = 0; i < 9; ++i) fields->CorrectionMatrix[i] = d->CorrectionMatrix[i];
        fields->SubModelFamily = d->SubModelFamily;
        fields->SubModelId = d->SubModel.ID;
        copyText(fields->SubModelSn, d->SubModel.SN);
    }
    std::lock_guard<std::mutex> g(mutex_);
    holds_.push_back({std::this_thread::get_id(), index, std::move(guard)});
    return true;
}

std::string TDeviceApiDispatch::UsbSerialOf(int index) {
    const TDeviceGuard guard = DevHoldByIndex(index);
    if (!guard) return {};
    // The key of the open-device list: set at the open, never changed.
    return std::string(guard->UsbSerial, strnlen(guard->UsbSerial, sizeof guard->UsbSerial));
}

void TDeviceApiDispatch::Release(int index) {
    TDeviceGuard ended;
    {
        std::lock_guard<std::mutex> g(mutex_);
        const std::thread::id self = std::this_thread::get_id();
        for (auto it = holds_.rbegin(); it != holds_.rend(); ++it) {
            if (it->Thread == self && it->Index == index) {
                ended = std::move(it->Guard);
                holds_.erase(std::next(it).base());
                break;
            }
        }
    }
    // The hold ends here, outside the list of holds.
}

bool TDeviceApiDispatch::ClaimCapture(int index) {
    // The held device cannot be freed while the claim is waited for or held.
    TDevice* held = heldByThisThread(index);
    return held != nullptr && held->CaptureClaim.Acquire();
}

void TDeviceApiDispatch::EndCapture(int index) {
    if (TDevice* held = heldByThisThread(index)) held->CaptureClaim.Release();
}

int TDeviceApiDispatch::HoldCount() {
    std::lock_guard<std::mutex> g(mutex_);
    return static_cast<int>(holds_.size());
}

TDevice* TDeviceApiDispatch::heldByThisThread(int index) {
    std::lock_guard<std::mutex> g(mutex_);
    const std::thread::id self = std::this_thread::get_id();
    for (auto it = holds_.rbegin(); it != holds_.rend(); ++it)
        if (it->Thread == self && it->Index == index) return it->Guard.get();
    return nullptr;
}

TDeviceGuard TDeviceApiDispatch::deviceFor(int index) {
    TDevice* held = heldByThisThread(index);
    TDeviceGuard now = DevHoldByIndex(index);
    if (held != nullptr && now.get() != held) return TDeviceGuard();
    return now;
}

bool TDeviceApiDispatch::indexStillNames(int index) {
    TDevice* held = heldByThisThread(index);
    return held == nullptr || DevGetByIndex(index) == held;
}

// The by-index calls look the device up again; while the dispatch holds its
// device it cannot be freed, but a closing scan may already have given the
// index to a newly opened instrument: such a call fails instead of capturing
// another instrument than the one whose fields the dispatch read.
bool TDeviceApiDispatch::Measure(int index, int autoExposure, int exposureTime) {
    return indexStillNames(index) && DevMeasure(nullptr, index, autoExposure, exposureTime);
}

bool TDeviceApiDispatch::EngineMeasure(int index, int autoExposure, int exposureTime, int count) {
    return indexStillNames(index) && DevEngineMeasure(index, autoExposure, exposureTime, count);
}

bool TDeviceApiDispatch::MeasureAveraged(int index, int autoExposure, int exposureTime, int count) {
    return indexStillNames(index) && DevMeasureAveraged(index, autoExposure, exposureTime, count);
}

bool TDeviceApiDispatch::DarkCalibrate(int index) {
    return indexStillNames(index) && DevDarkCalibrate(index);
}

bool TDeviceApiDispatch::EngineDarkCalibrate(int index) {
    return indexStillNames(index) && DevEngineDarkCalibrate(index);
}

std::int32_t TDeviceApiDispatch::EngineFailure(int index) {
    TDeviceGuard d = deviceFor(index);
    if (!d) return 0;
    TSpcLockGuard lock(&d->EngineLock);  // the engine calls write it under it
    return d->Engine.FailureCode;
}

bool TDeviceApiDispatch::CopyResult(int index, TMeasureResult* target) {
    if (target == nullptr) return false;
    TDeviceGuard d = deviceFor(index);
    if (!d || d->Result == nullptr) return false;
    TSpcLockGuard lock(&d->Lock);  // a capture fills the record under it
    SpcCopyResult(target, d->Result);
    return true;
}

bool TDeviceApiDispatch::GetParamByte(int index, std::uint32_t parameter, std::uint8_t* value) {
    if (value == nullptr) return false;
    TDeviceGuard d = deviceFor(index);
    return d && DevGetParamByte(d.get(), parameter, value);
}

void TDeviceApiDispatch::SetModelName(int index, const char* name) {
    if (name == nullptr) return;
    TDeviceGuard d = deviceFor(index);
    if (!d) return;
    {
        TSpcLockGuard lock(&d->Lock);
        if (std::strncmp(d->ModelName, name, sizeof d->ModelName) == 0) return;
        // Under the list lock as well, so that DevModelNameBySerial can read
        // the name without waiting for the device's commands.
        std::lock_guard<std::mutex> list(DevListMutex());
        std::snprintf(d->ModelName, sizeof d->ModelName, "%s", name);
    }
    // The device tree shows the new name from its next rebuild: now.
    DevNoteListChanged();
}

int TDeviceApiDispatch::IndexOf(TDevice* device) {
    // The object may already be closed: it is read only while it is listed,
    // and without its lock, so a transfer in progress never holds this up.
    return DevIndexBySerialOf(device);
}

int TDeviceApiDispatch::IndexBySerial(const char* serial) { return DevIndexBySerial(serial); }

bool TDeviceApiDispatch::CaptureFrame(TDevice* device, TMeasureResult* result, int autoExposure,
                                      int exposureTime) {
    if (result == nullptr || exposureTime < 0) return false;
    TDeviceGuard d = DevHold(device);
    if (!d) return false;
    std::uint32_t fast = 0;
    {
        TSpcLockGuard lock(&d->Lock);
        fast = d->FastMode != 0 ? 1u : 0u;
    }
    return DevCaptureFrame(d.get(), result, autoExposure != 0 ? 1u : 0u,
                           static_cast<std::uint32_t>(exposureTime), fast);
}

TDeviceApiDispatch& ProgramDispatchDevices() {
    // Never destroyed: a capture worker that outlived its caller's wait may
    // still call it while the program ends.
    static TDeviceApiDispatch* devices = new TDeviceApiDispatch;
    return *devices;
}
