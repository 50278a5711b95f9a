#include "device/device_api.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "colour/compute_all.h"
#include "device/capture_stop.h"
#include "device/device_list.h"
#include "device/engine_measure.h"
#include "device/engine_open.h"
#include "device/file_transfer.h"
#include "device/model_traits.h"

namespace {

// The device of a slot; the caller holds the list lock.
TDevice* deviceOfSlotLocked(int index) {
    if (index < 0 || index >= kDeviceSlots) return nullptr;
    const char* usbSerial = DevSlotSerial(index);
    if (!usbSerial || !usbSerial[0]) return nullptr;
    return DevFindByUsbSerial(usbSerial);
}

// The listed device at that address; the caller holds the list lock.
TDevice* listedLocked(const TDevice* device) {
    if (!device) return nullptr;
    for (TDevice* d = DevGetFirst(); d; d = d->Next)
        if (d == device) return d;
    return nullptr;
}

// The slot of the first listed device whose Serial equals the text, claimed;
// -1 when none has it or no slot is free. The caller holds the list lock.
int SlotBySerialLocked(const char* serial) {
    const TDevice* d = DevFindBySerial(serial);
    return d ? DevSlotOf(d->UsbSerial) : -1;
}

std::uint32_t indexExposure(int exposure) {
    return exposure < static_cast<int>(kMinIndexExposure) ? kMinIndexExposure
                                                          : static_cast<std::uint32_t>(exposure);
}

// A device limit as the engine keeps it: a value below 1 (never stored by
// the settings calls) becomes 1 instead of wrapping to 4 billion.
std::uint32_t engineLimit(std::int32_t value) {
    return value < 1 ? 1u : static_cast<std::uint32_t>(value);
}

// Why the engine cannot measure now (a TEngFailure), 0 when it can: never
// opened (the dark calibration opens it: kEngFailNoOperations, or
// kEngFailNoDark once bound) or no whole dark table that it would not take
// itself (kEngFailNoDark): a dark calibration is needed; a core calibration
// file that did not load (kEngFailCalibration): its calibration data could
// not be read.
std::int32_t engineRefusal(const TMeasureEngine* e) {
    // Before its first open the engine has no operations to measure with
    // (EngMeasure says so); after an open that stopped short, no dark.
    if (!e->Opened) return e->Ops.ReadFrames ? kEngFailNoDark : kEngFailNoOperations;
    if (!EngCoreCalibrationLoaded(e)) return kEngFailCalibration;
    if (!e->DarkDone && !(e->AutoDark && e->HasShutter)) return kEngFailNoDark;
    return 0;
}

void refuse(TDevice* d) {
    TSpcLockGuard guard(&d->Lock);
    d->LastError = kErrBadArgument;
    d->FailedCommand = 0;
}

}  // namespace

TDeviceGuard& TDeviceGuard::operator=(TDeviceGuard&& other) noexcept {
    if (this != &other) {
        release();
        device_ = other.device_;
        other.device_ = nullptr;
    }
    return *this;
}

void TDeviceGuard::release() {
    if (device_) device_->Busy.fetch_sub(1, std::memory_order_acq_rel);
    device_ = nullptr;
}

TDeviceGuard DevHoldByIndex(int index) {
    std::lock_guard<std::mutex> list(DevListMutex());
    TDevice* d = deviceOfSlotLocked(index);
    if (!d) return TDeviceGuard();
    d->Busy.fetch_add(1, std::memory_order_acq_rel);
    return TDeviceGuard(d);
}

TDeviceGuard DevHold(const TDevice* device) {
    std::lock_guard<std::mutex> list(DevListMutex());
    TDevice* d = listedLocked(device);
    if (!d) return TDeviceGuard();
    d->Busy.fetch_add(1, std::memory_order_acq_rel);
    return TDeviceGuard(d);
}

TDeviceGuard DevHoldBySerial(const char* serial) {
    if (!serial) return TDeviceGuard();
    std::lock_guard<std::mutex> list(DevListMutex());
    TDevice* d = DevFindBySerial(serial);
    if (!d) return TDeviceGuard();
    d->Busy.fetch_add(1, std::memory_order_acq_rel);
    return TDeviceGuard(d);
}

bool DevModelNameBySerial(const char* serial, char* name, std::size_t size) {
    if (!serial || !name || size == 0) return false;
    std::lock_guard<std::mutex> list(DevListMutex());
    const TDevice* d = DevFindBySerial(serial);
    if (!d) return false;
    std::snprintf(name, size, "%.*s", static_cast<int>(sizeof d->ModelName), d->ModelName);
    return true;
}

TDevice* DevGetByIndex(int index) {
    std::lock_guard<std::mutex> list(DevListMutex());
    return deviceOfSlotLocked(index);
}

TDevice* DevFind(const TDevice* device) {
    std::lock_guard<std::mutex> list(DevListMutex());
    return listedLocked(device);
}

int DevIndexOfDevice(const TDevice* device) {
    std::lock_guard<std::mutex> list(DevListMutex());
    TDevice* d = listedLocked(device);
    return d ? DevSlotOf(d->UsbSerial) : -1;
}

int DevIndexBySerial(const char* serial) {
    if (!serial) return -1;
    std::lock_guard<std::mutex> list(DevListMutex());
    return SlotBySerialLocked(serial);
}

int DevIndexBySerialOf(const TDevice* device) {
    std::lock_guard<std::mutex> list(DevListMutex());
    const TDevice* d = listedLocked(device);
    return d ? SlotBySerialLocked(d->Serial) : -1;
}

int DevMarkAllDisconnected() {
    std::lock_guard<std::mutex> list(DevListMutex());
    for (TDevice* d = DevGetFirst(); d; d = d->Next) d->Connected = 0;
    return 1;
}

bool DevMeasure(TMeasureResult* result, int index, int autoExposure, int exposure) {
    TDeviceGuard d = DevHoldByIndex(index);
    if (!d) return false;
    return DevMeasureObj(d.get(), result ? result : d->Result, autoExposure ? 1u : 0u,
                         indexExposure(exposure));
}

bool DevMeasureAveraged(int index, int autoExposure, int exposure, int count) {
    TDeviceGuard d = DevHoldByIndex(index);
    if (!d) return false;
    if (count < 1) {
        refuse(d.get());
        return false;
    }
    float work[kAverageWorkSize] = {};
    TMeasureResult* r = d->Result;
    const std::uint32_t e = indexExposure(exposure);
    std::int32_t valueCount = 0;
    for (int k = 0; k < count; ++k) {
        // A failed capture fails the measurement: its stale spectrum is never averaged in.
        if (!DevCaptureFrame(d.get(), r, autoExposure ? 1u : 0u, e, d->FastMode ? 1u : 0u))
            return false;
        TSpcLockGuard guard(&d->Lock);
        const TSpectrum* s = r->Spectrum;
        if (s->Count < 1 || s->Count > kAverageWorkSize || s->Count > kSpectrumCapacity)
            return false;
        if (k > 0 && s->Count != valueCount) return false;
        valueCount = s->Count;
        for (int i = 0; i < s->Count; ++i) work[i] += s->Scale * s->Values[i];
    }
    {
        TSpcLockGuard guard(&d->Lock);
        TSpectrum* s = r->Spectrum;
        s->Scale = 1.0f;
        for (int i = 0; i < valueCount; ++i) s->Values[i] = work[i] / static_cast<float>(count);
        SpcNormalizeSpectrum(s);
    }
    DevCopyCorrections(d.get(), r);
    SpcComputeAll(r);
    return true;
}

bool DevEngineMeasure(int index, int autoExposure, int exposure, int count) {
    TDeviceGuard d = DevHoldByIndex(index);
    if (!d) return false;
    TSpcLockGuard engineGuard(&d->EngineLock);
    TMeasureEngine* e = &d->Engine;
    if (count < 1) {
        refuse(d.get());
        e->FailureCode = kEngFailBadCount;
        return false;
    }
    bool readTemperature = false;
    {
        TSpcLockGuard guard(&d->Lock);  // the settings calls store under it
        e->SyncMode = d->SyncMode;
        e->SyncFrequency = d->SyncFrequency;
        e->SyncTiming = d->SyncTiming;
        e->SyncCycles = d->SyncCycles;
        e->EngineOption1 = d->EngineOption1;
        e->EngineOption2 = d->EngineOption2;
        e->TempCompensation = d->TempCompensation;
        e->MaxExposure = engineLimit(d->MaxExposure);
        e->PrescanTime = d->PrescanTime;
        e->PrescanLevel = d->PrescanLevel;
        e->DarkTopExposure = engineLimit(d->SecondExposureLimit);
        EngSetAutoDark(e, d->AutoDark);
        // Every instrument whose frames the engine corrects for temperature
        // (RX410D and WN004) reports its temperature: passing 0 would clamp
        // the correction to the coldest row and bend the spectrum.
        readTemperature = d->TempCompensation != 0 || ModelTraitsOf(d->ModelName).ReadsTemperature;
    }
    // Read from the held device itself: by index, the slot may already belong
    // to another instrument once this one has been taken out of the list. A
    // failed read leaves the frame uncorrected (a negative temperature) rather
    // than corrected for a temperature nobody measured.
    float temperature = 0.0f;
    if (readTemperature &&
        (!DevGetTemperature(d.get(), &temperature) || !std::isfinite(temperature)))
        temperature = -1.0f;

    // Without its calibration set or a whole dark table the engine would
    // turn the frames into plausible but wrong values: refused, with the
    // reason. An engine that takes its own dark (shutter and automatic
    // dark) subtracts the shutter dark it reads with each frame, which a
    // failed read refuses in EngMeasure.
    if (const std::int32_t refusal = engineRefusal(e)) {
        e->FailureCode = refusal;
        return false;
    }
    TMeasureResult* r = d->Result;
    if (EngMeasure(e, r, autoExposure ? 1 : 0, indexExposure(exposure), temperature, count) != 0)
        return false;
    {
        // The saturation test of the application reads the raw counts of the
        // record: they are the measured frame, not the shutter dark frame
        // read after it. The word after the counts (temperature) stays.
        TSpcLockGuard guard(&d->Lock);
        const int pixels =
            std::clamp<int>(e->PixelCount, 0, std::min(kEngMaxPixels, kRawPixelCapacity));
        std::memcpy(r->RawPixels, e->FrameRaw,
                    sizeof(std::uint16_t) * static_cast<std::size_t>(pixels));
        if (r->RawPixelCount < pixels) r->RawPixelCount = static_cast<std::int16_t>(pixels);
    }
    DevCopyCorrections(d.get(), r);
    if (d->ComputeAll)
        SpcComputeAll(r);
    else
        SpcComputeBasic(r);
    return true;
}

bool DevEngineDarkCalibrate(int index) {
    TDeviceGuard d = DevHoldByIndex(index);
    if (!d) return false;
    TSpcLockGuard engineGuard(&d->EngineLock);
    TMeasureEngine* e = &d->Engine;

    // Every calibration file is read from the instrument into memory; the
    // engine's folders go under the user's cache location. An open that
    // did not load the core calibration set, or whose warm-up read failed,
    // ends the dark with its reason: no capture could use what followed.
    DevSetCalibrationSourceMode(2);
    if (EngOpen(e, nullptr, 1) != 0) {
        e->DarkDone = 0;
        e->FailureCode = EngCoreCalibrationLoaded(e) ? kEngFailRead : kEngFailCalibration;
        return false;
    }

    EngSetAutoDark(e, 0);
    std::uint32_t instrumentMax = 0;
    if (DevGetMaxExposure(d.get(), &instrumentMax) && instrumentMax > 0) {
        e->MaxExposure = instrumentMax;
    } else {
        // No answer, or a limit of 0 that would leave no exposure to search.
        TSpcLockGuard guard(&d->Lock);
        e->MaxExposure = engineLimit(d->MaxExposure);
    }
    // A sequence that did not read every step (a failed read, or its
    // capture stopped part-way) leaves DarkDone clear, and the dark's time
    // and temperature those of the last whole dark. So does a whole one
    // whose stop came before it was committed: whoever stopped it was told
    // that it does not count.
    if (EngDarkCalibrate(e, d->FastMode != 0 ? 1 : 0, 1, 1) != 0) return false;
    if (!DevCaptureCommit()) {
        e->DarkDone = 0;
        e->FailureCode = kEngFailRead;
        return false;
    }

    float temperature = 0.0f;
    const bool haveTemperature = DevGetTemperature(d.get(), &temperature);
    {
        TSpcLockGuard guard(&d->Lock);
        if (haveTemperature) d->DarkTemperature = temperature;
        if (d->DarkTime) SpcTimeNow(d->DarkTime);
    }
    e->DarkDone = 1;
    return true;
}

bool DevDarkCalibrate(int index) {
    TDeviceGuard d = DevHoldByIndex(index);
    if (!d) return false;
    if (d->HasShutter) DevSetShutter(d.get(), 0);
    const bool ok = d->FastMode ? DevCmdDarkFast(d.get()) : DevCmdDark(d.get());
    if (d->HasShutter) DevSetShutter(d.get(), 1);
    return ok && DevCaptureCommit();
}

bool DevReadTemperature(int index, float* temperature) {
    if (!temperature) return false;
    TDeviceGuard d = DevHoldByIndex(index);
    if (!d) return false;
    return DevGetTemperature(d.get(), temperature);
}

bool DevSetAutoDark(int index, int flag) {
    TDeviceGuard d = DevHoldByIndex(index);
    if (!d) return false;
    TSpcLockGuard guard(&d->Lock);
    d->AutoDark = flag != 0 ? 1 : 0;
    return true;
}

bool DevSetSyncMode(int index, int mode, float frequency) {
    TDeviceGuard d = DevHoldByIndex(index);
    if (!d) return false;
    // The engine snaps exposures to whole periods of this frequency: 0 or
    // less would never end.
    if (!(frequency > 0.0f) || !std::isfinite(frequency)) {
        refuse(d.get());
        return false;
    }
    TSpcLockGuard guard(&d->Lock);
    d->SyncMode = mode;
    d->SyncFrequency = frequency;
    return true;
}

bool DevSetSyncTiming(int index, int value) {
    TDeviceGuard d = DevHoldByIndex(index);
    if (!d) return false;
    TSpcLockGuard guard(&d->Lock);
    d->SyncTiming = value;
    return true;
}

bool DevSetSyncCycles(int index, int value) {
    TDeviceGuard d = DevHoldByIndex(index);
    if (!d) return false;
    TSpcLockGuard guard(&d->Lock);
    d->SyncCycles = value;
    return true;
}

bool DevSetPrescan(int index, float time, float level) {
    TDeviceGuard d = DevHoldByIndex(index);
    if (!d) return false;
    TSpcLockGuard guard(&d->Lock);
    d->PrescanTime = time;
    d->PrescanLevel = level;
    return true;
}

bool DevSetMaxExposure(int index, int value) {
    TDeviceGuard d = DevHoldByIndex(index);
    if (!d) return false;
    if (value < 1) {
        refuse(d.get());
        return false;
    }
    if (d->SensorType != 4 && d->SensorType != 5 && value >= 5000) value = 5000;
    {
        TSpcLockGuard guard(&d->Lock);
        d->MaxExposure = value;
    }
    return DevSetMaxExposureCmd(d.get(), static_cast<std::uint32_t>(value));
}

int DevAutoExposureTargetMode(int mode) { return mode > 4 ? 1 : mode; }

bool DevSetAutoExposureTarget(int index, int mode, float level) {
    TDeviceGuard d = DevHoldByIndex(index);
    if (!d) return false;
    TSpcLockGuard engineGuard(&d->EngineLock);
    if (!d->Engine.Opened) return false;
    // A level that is not a count (negative, not a number) is refused.
    if (!(level >= 0.0f) || !std::isfinite(level)) {
        refuse(d.get());
        return false;
    }
    d->Engine.TargetMode = DevAutoExposureTargetMode(mode);
    d->Engine.TargetLevelSetting =
        level >= 4294967295.0f ? 0xFFFFFFFFu : static_cast<std::uint32_t>(level);
    return true;
}

bool DevSelectMatrix(int index, int number) {
    TDeviceGuard d = DevHoldByIndex(index);
    if (!d) return false;
    if (number < 0 || number >= kSelectableMatrices) return false;
    const bool selected = DevSetMatrixNumber(d.get(), static_cast<std::uint32_t>(number));
    if (selected) {
        double m[9];
        if (DevReadMatrix(d.get(), static_cast<std::uint32_t>(number), m)) {
            TSpcLockGuard guard(&d->Lock);
            for (int i = 0; i < 9; ++i) d->CorrectionMatrix[i] = m[i];
        }
    }
    return selected;
}

bool DevUpdateFirmware(int index, const std::uint8_t* image, std::uint32_t length, float* progress,
                       int* status) {
    TDeviceGuard d = DevHoldByIndex(index);
    if (!d) return false;
    return DevSendImage(d.get(), image, length, progress, status, kRowFirmwareImage);
}

bool DevUpdateSbl(int index, const std::uint8_t* image, std::uint32_t length, float* progress,
                  int* status) {
    TDeviceGuard d = DevHoldByIndex(index);
    if (!d) return false;
    return DevSendImage(d.get(), image, length, progress, status, kRowBootImage);
}

bool DevWriteDeviceFile(int index, const std::uint8_t* data, std::uint32_t length,
                        const char16_t* devicePath) {
    return DevWriteDeviceFileEx(index, data, length, devicePath, nullptr);
}

bool DevWriteDeviceFileEx(int index, const std::uint8_t* data, std::uint32_t length,
                          const char16_t* devicePath, float* progress) {
    TDeviceGuard d = DevHoldByIndex(index);
    if (!d) return false;
    return DevWriteDeviceFileObj(d.get(), data, length, devicePath, progress);
}
