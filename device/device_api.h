// The per-index device API: what the application calls, addressing
// instruments by their device index (0..15), and the hold that keeps a
// device from being freed while a call works on it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "device/device.h"

// Error kept in LastError when a call refuses an argument (an averaging
// count below 1, a sync frequency of 0 or less, a maximum exposure below 1);
// nothing is stored or sent then.
constexpr std::uint32_t kErrBadArgument = 0x5008;

// The by-index measurement calls raise a shorter exposure time to this.
constexpr std::uint32_t kMinIndexExposure = 6;
// Correction matrices 0..19 can be selected.
constexpr int kSelectableMatrices = 20;
// Work array of the averaged measurement.
constexpr int kAverageWorkSize = 2048;

// A hold on an open device: while it lives, the device is counted in Busy and
// DevClose (the hot-plug scan, DevShutdown) waits before freeing it. Every
// per-index call holds its device for its whole length; a caller that works
// on a device object (DevCaptureFrame, DevSetClock ...) or runs several calls
// in a row on one device holds it the same way. Holds nest (a count). Taken
// only under the list lock from a device that is still listed, so a held
// device never goes away; a device taken out of the list gets no new holds.
class TDeviceGuard {
public:
    TDeviceGuard() = default;
    ~TDeviceGuard() { release(); }
    TDeviceGuard(TDeviceGuard&& other) noexcept : device_(other.device_) {
        other.device_ = nullptr;
    }
    TDeviceGuard& operator=(TDeviceGuard&& other) noexcept;
    TDeviceGuard(const TDeviceGuard&) = delete;
    TDeviceGuard& operator=(const TDeviceGuard&) = delete;

    TDevice* get() const { return device_; }
    TDevice* operator->() const { return device_; }
    explicit operator bool() const { return device_ != nullptr; }
    void release();

private:
    friend TDeviceGuard DevHoldByIndex(int index);
    friend TDeviceGuard DevHold(const TDevice* device);
    friend TDeviceGuard DevHoldBySerial(const char* serial);
    explicit TDeviceGuard(TDevice* heldDevice) : device_(heldDevice) {}
    TDevice* device_ = nullptr;
};

// The device of an index (empty guard for an index outside 0..15, an empty
// slot or a device that has gone).
TDeviceGuard DevHoldByIndex(int index);
// The device while it is still open (compared by address with the open
// devices; the object is not read unless it is listed).
TDeviceGuard DevHold(const TDevice* device);

// The open device whose Serial equals the text (empty guard when none has
// it): what a caller that keeps an instrument's serial instead of its device
// object holds for one call.
TDeviceGuard DevHoldBySerial(const char* serial);
// Copies the model name of the open device whose Serial equals the text,
// under the list lock alone (a rename takes it too): no wait for the device's
// commands. False when no open device has it.
bool DevModelNameBySerial(const char* serial, char* name, std::size_t size);

// Lookup and list. The returned objects stay valid only while the caller
// holds them (DevHold) or nothing can close them.
TDevice* DevGetByIndex(int index);
// The given device when it is still open, none otherwise (compared by
// address: a device pointer kept by the caller may already be freed, so its
// fields are never read unless it is listed).
TDevice* DevFind(const TDevice* device);
// Index of an open device, claiming a slot; -1 when it is not open or no slot is free.
int DevIndexOfDevice(const TDevice* device);
// Index of the open device whose Serial equals the text, claiming a slot;
// -1 when none has it or no slot is free.
int DevIndexBySerial(const char* serial);
// DevIndexBySerial of an open device's Serial; -1 when the device is not
// open. The serial is set before the device is listed and never changed, so
// it is read under the list lock alone: the device's lock, which a transfer
// holds, is never waited for.
int DevIndexBySerialOf(const TDevice* device);
// Clears Connected of every open device; returns 1.
int DevMarkAllDisconnected();

// Measurements and dark calibration (false when the index holds no device).
bool DevMeasure(TMeasureResult* result, int index, int autoExposure, int exposure);
// count captures averaged on the PC (count at least 1), then every quantity
// computed on the PC. Any failed capture fails the measurement.
bool DevMeasureAveraged(int index, int autoExposure, int exposure, int count);
// Measurement through the PC-side engine: the device's settings copied into
// its engine, the engine's measurement sequence into the device's Result
// (raw counts: the measured frame), the corrections, then SpcComputeAll
// (ComputeAll set) or SpcComputeBasic. False for a count below 1 (refused),
// a failed search or a failed read; the reason stays in Engine.FailureCode
// (TEngFailure) and Result holds what the steps wrote. Refused before any
// frame (Result untouched): an engine whose last open did not load a core
// calibration file (kEngFailCalibration), and one never opened or without a
// whole dark table that it does not take itself (kEngFailNoDark).
bool DevEngineMeasure(int index, int autoExposure, int exposure, int count);
// Opens the engine (every calibration file read from the instrument, warm-up
// read), then its dark sequence with the shutter closed where there is one;
// the engine's automatic dark goes off, its maximum exposure is the
// instrument's (the device's when it cannot be read). DarkTemperature,
// DarkTime and the engine's DarkDone are set only when the open succeeded
// and every step of the sequence was read before the capture's stop
// (DevCaptureCommit). False, with DarkDone 0, when the core calibration set
// did not load (FailureCode kEngFailCalibration), the warm-up read failed,
// or the dark sequence failed or was stopped (kEngFailRead). Engine calls
// on one device are serialised (EngineLock).
bool DevEngineDarkCalibrate(int index);
// The instrument's own dark command (the shutter closed around it where
// there is one); false when it failed or its capture was stopped before it
// ended (DevCaptureCommit).
bool DevDarkCalibrate(int index);
bool DevReadTemperature(int index, float* temperature);

// Settings (true when the device exists and the value was taken).
bool DevSetAutoDark(int index, int flag);
// A frequency of 0 or less (or not a number) is refused.
bool DevSetSyncMode(int index, int mode, float frequency);
bool DevSetSyncTiming(int index, int value);
bool DevSetSyncCycles(int index, int value);
bool DevSetPrescan(int index, float time, float level);
// Below sensor types 4 and 5 a value of 5000 or more becomes 5000; stored,
// then sent (stored also when the instrument refuses). Values below 1 are refused.
bool DevSetMaxExposure(int index, int value);
// Only with the device's engine open (after DevEngineDarkCalibrate); false
// (nothing stored) until then. Stores DevAutoExposureTargetMode(mode) and the
// level truncated; a negative or non-finite level is refused.
bool DevSetAutoExposureTarget(int index, int mode, float level);
// The target mode the engine keeps: a mode above 4 becomes 1.
int DevAutoExposureTargetMode(int mode);
// Matrix numbers 0..19: selects it and, when that worked, reads it into
// CorrectionMatrix; the result is the selection's. Others: false, nothing sent.
bool DevSelectMatrix(int index, int number);

// Transfers.
bool DevUpdateFirmware(int index, const std::uint8_t* image, std::uint32_t length, float* progress,
                       int* status);
bool DevUpdateSbl(int index, const std::uint8_t* image, std::uint32_t length, float* progress,
                  int* status);
bool DevWriteDeviceFile(int index, const std::uint8_t* data, std::uint32_t length,
                        const char16_t* devicePath);
bool DevWriteDeviceFileEx(int index, const std::uint8_t* data, std::uint32_t length,
                          const char16_t* devicePath, float* progress);
