/*
 * Wraps each instrument command in one transaction under the device's Lock, then builds the
 * measurement, capture, series and flicker sequences from those commands. In this file, rowCommand
 * and codeWord are the only callers of runCommand and runCode. The public calls combine them with
 * DevWaitReady, which reads the status until the instrument leaves kStateBusy or the read count
 * runs out. The lock is released between the commands of a sequence. Result reads take it again
 * only to copy device fields into the result. DevTiming holds process-wide settings that are
 * loaded at each use.
 */
#include <atomic>
#include <chrono>
#include <cstring>
#include <new>
#include <thread>

#include "device/device.h"
#include "device/model_traits.h"

// A function-local static, built on first use and shared by every device and thread. Its fields
// are loaded at each use, so a change applies from the next sleep or poll.
TDeviceTiming& DevTiming() {
    static TDeviceTiming timing;
    return timing;
}

// A zero pause yields instead of sleeping, so a zero setting still lets other threads run.
void DevSleepMs(unsigned ms) {
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    else
        std::this_thread::yield();
}

// Expects raw storage from SpcAlloc. The memset clears every byte, padding included, before
// placement new value-initialises the members. ObjectNumber comes from a process-wide atomic
// counter, so objects opened on different threads still get distinct numbers starting at 1.
void DevObjectInit(TDevice* device) {
    std::memset(static_cast<void*>(device), 0, sizeof *device);
    new (device) TDevice{};  // value-initialised: zero fields, atomics constructed
    static std::atomic<std::uint64_t> objects{0};
    device->ObjectNumber = ++objects;
    SpcInitLock(&device->Lock);
    SpcInitLock(&device->EngineLock);
}

// Undoes DevObjectInit in reverse order: the locks first, then the destructor. The memory stays
// for the caller, and DevCloseDetached and undoOpen then call SpcFree.
void DevObjectDone(TDevice* device) {
    SpcDeleteLock(&device->EngineLock);
    SpcDeleteLock(&device->Lock);
    device->~TDevice();
}

namespace {

// One transaction of a table row under the device lock.
bool rowCommand(TDevice* d, int row, std::initializer_list<std::uint32_t> params,
                std::uint32_t paramLength, void* data, std::uint32_t dataLength, int direction) {
    // The guard covers exactly one runCommand. Other threads' commands can therefore run between
    // the steps of a sequence such as start, status reads and data reads.
    TSpcLockGuard guard(&d->Lock);
    return runCommand(commandLinkOf(d), d->CommandArea, d->ReplyArea, d->ProtocolLevel, row,
                      params.begin(), static_cast<int>(params.size()), paramLength, data,
                      dataLength, direction);
}

// These rows carry data only, with no parameter words; direction chooses whether the block is
// filled from the device or sent to it.
bool rowIn(TDevice* d, int row, void* data, std::uint32_t length) {
    return rowCommand(d, row, {}, 0, data, length, kDataToHost);
}

bool rowOut(TDevice* d, int row, void* data, std::uint32_t length) {
    return rowCommand(d, row, {}, 0, data, length, kDataToDevice);
}

// The 8-byte answer (word at 4) of a fixed-code command.
bool codeWord(TDevice* d, std::uint16_t code, std::uint32_t* word) {
    // The answer word sits at byte offset 4 of the block. *word is left untouched when the command
    // fails.
    std::uint8_t block[kWordBlockSize] = {};
    TSpcLockGuard guard(&d->Lock);
    if (!runCode(commandLinkOf(d), d->CommandArea, d->ReplyArea, code, nullptr, 0, 0, block,
                 sizeof block, kDataToHost))
        return false;
    *word = DevGetU32(block, 4);
    return true;
}

}  // namespace

// Turns a poll budget into a number of status reads. For model codes 0xB0 to 0xBF the budget is
// divided by 30, so 3000 gives 100 reads. For any other model the budget is used as it is.
std::uint32_t DevPollCount(const TDevice* d, std::uint32_t budget) {
    const std::uint16_t code = d->Info.ModelCode;
    return code >= 0xB0 && code <= 0xBF ? budget / 30 : budget;
}

// The pause after each status read, in microseconds. Sensor type 4 waits 20000 for model codes 180
// and 182 and 500 for other codes. Every other sensor type waits 2000.
unsigned DevPollPauseMicroseconds(const TDevice* d) {
    if (d->SensorType == 4) {
        const std::uint16_t code = d->Info.ModelCode;
        return code == 180 || code == 182 ? 20000 : 500;
    }
    return 2000;
}

// Each round reads the status, hands it to lastState, pauses when PollPause is set, and then
// checks the read count before the state. A failed status read returns false at once. After a
// timeout, lastState holds the last state read.
bool DevWaitReadyStatus(TDevice* d, std::uint32_t budget, std::uint32_t* lastState) {
    const std::uint32_t polls = DevPollCount(d, budget);
    std::uint32_t count = 0;
    for (;;) {
        std::uint32_t state = 0;
        if (!DevReadStatus(d, &state)) return false;
        if (lastState) *lastState = state;
        // The pause is a busy wait taken between reads, while the device lock is free:
        // DevReadStatus has already released it.
        if (DevTiming().PollPause.load()) SpcBusyWaitMicroseconds(DevPollPauseMicroseconds(d));
        if (++count >= polls) return false;
        if (state != kStateBusy) return true;
    }
}

bool DevWaitReady(TDevice* d, std::uint32_t budget) {
    return DevWaitReadyStatus(d, budget, nullptr);
}

// DevOpen calls this up to kProbeTries times. It counts as answered only when the transaction
// succeeds and the answer word is nonzero.
bool DevCmdProbe(TDevice* d) {
    std::uint32_t word = 0;
    return codeWord(d, kCodeProbe, &word) && word != 0;
}

bool DevCmdProtocolVersion(TDevice* d) {
    std::uint32_t word = 0;
    if (!codeWord(d, kCodeProtocolVersion, &word)) return false;
    // Only the low 16 bits of the answer word are kept as the protocol version.
    d->ProtocolVersion = static_cast<std::uint16_t>(word & 0xFFFF);
    return true;
}

bool DevReadInfo(TDevice* d) {
    std::uint8_t block[kInfoBlockSize] = {};
    if (!rowIn(d, kRowReadInfo, block, sizeof block)) return false;
    DevParseInfo(block, &d->Info);
    return true;
}

bool DevReadSensorConfig(TDevice* d) {
    std::uint8_t block[kSensorBlockSize] = {};
    if (!rowIn(d, kRowReadSensorConfig, block, sizeof block)) return false;
    DevParseSensorConfig(block, &d->SensorConfig);
    return true;
}

bool DevReadSpectrum(TDevice* d, std::uint8_t* block) {
    // Refuses a ValueCount outside 1..kMaxValueCount before sizing the read. The length is the
    // header plus 4 bytes per value, so 401 values read kSpectrumHeaderSize + 1604 bytes, and the
    // caller's block must hold that many.
    if (d->ValueCount < 1 || d->ValueCount > kMaxValueCount) return false;
    return rowIn(d, kRowReadSpectrum, block,
                 kSpectrumHeaderSize + 4 * std::uint32_t(d->ValueCount));
}

bool DevReadValues(TDevice* d, std::uint8_t* block) {
    return rowIn(d, kRowReadValues, block, kValuesBlockSize);
}

bool DevReadRawCounts(TDevice* d, std::uint8_t* block) {
    // The same pattern with 2 bytes per pixel: 1024 pixels read kRawHeaderSize + 2048 bytes.
    if (d->PixelCount < 1 || d->PixelCount > kMaxPixelCount) return false;
    return rowIn(d, kRowReadRawCounts, block, kRawHeaderSize + 2 * std::uint32_t(d->PixelCount));
}

bool DevGetTemperature(TDevice* d, float* temperature) {
    std::uint8_t block[kTemperatureBlockSize] = {};
    // The temperature is a 32-bit float at byte offset 4 of the block; *temperature is set only
    // when the read succeeds.
    if (!rowIn(d, kRowReadTemperature, block, sizeof block)) return false;
    *temperature = DevGetF32(block, 4);
    return true;
}

bool DevSetClock(TDevice* d, int second, int minute, int hour, int day, int month, int year) {
    std::uint8_t block[kClockBlockSize];
    DevBuildClockBlock(block, 0, second, minute, hour, day, month,
                       year);  // code word set on sending
    return rowOut(d, kRowSetClock, block, sizeof block);
}

bool DevCmdMeasure(TDevice* d, std::uint32_t exposure, std::uint32_t autoExposure) {
    // Only the low 16 bits of exposure go out with this plain command, while the QF and optioned
    // commands send it whole. It also returns without waiting for ready, so DevMeasureObj waits
    // after it.
    return rowCommand(d, kRowMeasure, {exposure & 0xFFFF, 0, autoExposure}, 0, nullptr, 0,
                      kDataToHost);
}

bool DevCmdDark(TDevice* d) {
    // Sends parameter 1, then waits within kWaitMeasure for the instrument to leave busy; a failed
    // send skips the wait.
    return rowCommand(d, kRowDark, {1}, 0, nullptr, 0, kDataToHost) &&
           DevWaitReady(d, kWaitMeasure);
}

// The state is the word at offset 4 of the status block. DevWaitReadyStatus compares it with
// kStateBusy.
bool DevReadStatus(TDevice* d, std::uint32_t* state) {
    std::uint8_t block[kStatusBlockSize] = {};
    if (!rowIn(d, kRowReadStatus, block, sizeof block)) return false;
    *state = DevGetU32(block, 4);
    return true;
}

bool DevCmdDarkFast(TDevice* d) {
    return rowCommand(d, kRowDarkFast, {1}, 0, nullptr, 0, kDataToHost) &&
           DevWaitReady(d, kWaitMeasure);
}

bool DevCmdMeasureQF(TDevice* d, std::uint32_t exposure, std::uint32_t autoExposure) {
    return rowCommand(d, kRowMeasureQF, {exposure, 0, autoExposure}, 0, nullptr, 0, kDataToHost) &&
           DevWaitReady(d, kWaitMeasure);
}

bool DevGetParamByte(TDevice* d, std::uint32_t parameter, std::uint8_t* value) {
    std::uint8_t block[kParamBlockSize] = {};
    // Sends the parameter number with a parameter length of 32. The value comes from byte 8 of the
    // reply block.
    if (!rowCommand(d, kRowParamByte, {parameter, 0}, 32, block, sizeof block, kDataToHost))
        return false;
    *value = block[8];
    return true;
}

bool DevCmdMeasureEx(TDevice* d, std::uint32_t exposure, std::uint32_t autoExposure,
                     std::uint32_t fast, std::uint32_t rawOnly) {
    // The shutter flag goes out as 1 only when the device has both a shutter and auto dark;
    // DevOpen sets both for the Rx610t family.
    const std::uint32_t darkWithShutter = d->HasShutter && d->AutoDark ? 1 : 0;
    return rowCommand(d, kRowMeasureEx,
                      {exposure, autoExposure, 1, 0, 0, darkWithShutter, fast, rawOnly}, 40,
                      nullptr, 0, kDataToHost) &&
           DevWaitReady(d, kWaitMeasure);
}

bool DevCmdFlickerStart(TDevice* d, std::uint32_t rate, std::uint32_t count,
                        std::uint32_t gainRange) {
    return rowCommand(d, kRowFlickerStart, {rate, count, gainRange}, 24, nullptr, 0, kDataToHost);
}

bool DevCmdFlickerRead(TDevice* d, std::uint32_t count, std::uint16_t* samples) {
    // count is a number of 16-bit samples. A count of 0, a count above kMaxSeriesBytes / 2, or a
    // null buffer is refused before any command. The bytes go into a temporary buffer and are
    // unpacked with DevGetU16, so samples stays untouched when the read fails.
    if (count == 0 || count > kMaxSeriesBytes / 2 || !samples) return false;
    std::uint8_t* bytes = static_cast<std::uint8_t*>(SpcAlloc(2 * count));
    if (!bytes) return false;
    const bool ok = rowCommand(d, kRowFlickerRead, {count}, 0, bytes, 2 * count, kDataToHost);
    if (ok)
        for (std::uint32_t i = 0; i < count; ++i) samples[i] = DevGetU16(bytes, 2 * i);
    SpcFree(bytes);
    return ok;
}

bool DevSetShutter(TDevice* d, std::uint32_t open) {
    return rowCommand(d, kRowShutter, {open}, 24, nullptr, 0, kDataToHost);
}

bool DevSetSpdGains(TDevice* d, const float gains[3], float spdGain) {
    std::uint8_t block[kGainsBlockSize];
    DevBuildGainsBlock(block, 0, gains, spdGain);
    return rowOut(d, kRowWriteGains, block, sizeof block);
}

bool DevGetSpdGains(TDevice* d, float gains[3], float* spdGain) {
    std::uint8_t block[kGainsBlockSize] = {};
    if (!rowIn(d, kRowReadGains, block, sizeof block)) return false;
    // Success also needs DevParseGainsBlock to accept the block, so a transfer that works can
    // still return false.
    return DevParseGainsBlock(block, gains, spdGain);
}

bool DevSetBlock(TDevice* d, int row, std::uint8_t* block, std::uint32_t length) {
    return rowOut(d, row, block, length);
}

bool DevGetBlock(TDevice* d, int row, std::uint8_t* block, std::uint32_t length) {
    return rowIn(d, row, block, length);
}

bool DevSetWord(TDevice* d, int row, std::uint32_t value) {
    std::uint8_t block[kWordBlockSize] = {};
    // Single-word writes and reads use the same 8-byte layout as codeWord: the value at offset 4
    // and the rest zero.
    DevPutU32(block, 4, value);
    return DevSetBlock(d, row, block, sizeof block);
}

bool DevGetWord(TDevice* d, int row, std::uint32_t* value) {
    std::uint8_t block[kWordBlockSize] = {};
    if (!DevGetBlock(d, row, block, sizeof block)) return false;
    *value = DevGetU32(block, 4);
    return true;
}

bool DevSetMaxExposureCmd(TDevice* d, std::uint32_t value) {
    return DevSetWord(d, kRowWriteMaxExposure, value);
}

bool DevGetMaxExposure(TDevice* d, std::uint32_t* value) {
    return DevGetWord(d, kRowReadMaxExposure, value);
}

bool DevReadMatrix(TDevice* d, std::uint32_t number, double matrix[9]) {
    // Matrix numbers at or above kMatrixCount are refused without sending a command.
    if (number >= kMatrixCount) return false;
    std::uint8_t block[kMatrixBlockSize] = {};
    if (!rowCommand(d, kRowReadMatrix, {number}, 12, block, sizeof block, kDataToHost))
        return false;
    return DevParseMatrixBlock(block, matrix, nullptr, 0);
}

bool DevSetMatrixNumber(TDevice* d, std::uint32_t number) {
    return DevSetWord(d, kRowSelectMatrix, number);
}

bool DevGetMatrixNumber(TDevice* d, std::uint32_t* number) {
    return DevGetWord(d, kRowReadMatrixNumber, number);
}

bool DevGetFastMode(TDevice* d, std::uint32_t* flag) {
    return DevGetWord(d, kRowReadFastMode, flag);
}

bool DevCmdSeriesStart(TDevice* d, std::uint32_t frameRate, std::uint32_t frames,
                       std::uint32_t exposure) {
    return rowCommand(d, kRowSeriesStart, {frameRate, frames, exposure}, 24, nullptr, 0,
                      kDataToHost) &&
           DevWaitReady(d, kWaitMeasure);
}

namespace {

// A read of 16-bit counts of the given number through a byte buffer.
bool readCounts(TDevice* d, int row, std::uint32_t param, std::uint64_t values,
                std::uint16_t* buffer) {
    // values counts 16-bit words, so 1000 values mean a 2000-byte transfer. The kMaxSeriesBytes /
    // 2 limit keeps the byte count within kMaxSeriesBytes before it is narrowed to 32 bits.
    if (values == 0 || values > kMaxSeriesBytes / 2 || !buffer) return false;
    const auto bytes = static_cast<std::uint32_t>(2 * values);
    auto* raw = static_cast<std::uint8_t*>(SpcAlloc(bytes));
    if (!raw) return false;
    const bool ok = rowCommand(d, row, {param}, 0, raw, bytes, kDataToHost);
    if (ok)
        for (std::uint64_t i = 0; i < values; ++i) buffer[i] = DevGetU16(raw, 2 * i);
    SpcFree(raw);
    return ok;
}

}  // namespace

bool DevCmdSeriesRead(TDevice* d, std::uint32_t values, std::uint16_t* buffer) {
    // The parameter sent with this row is the value count itself.
    return readCounts(d, kRowSeriesRead, values, values, buffer);
}

bool DevCmdSetup81(TDevice* d, std::uint32_t p1, std::uint32_t p2) {
    return rowCommand(d, kRowSetup81, {p1, p2}, 0, nullptr, 0, kDataToHost);
}

bool DevCmdSeries2Start(TDevice* d, std::uint32_t exposure, std::uint32_t frames) {
    return rowCommand(d, kRowSeries2Start, {exposure, frames}, 0, nullptr, 0, kDataToHost) &&
           DevWaitReady(d, kWaitMeasure);
}

bool DevCmdSeries2Read(TDevice* d, std::uint32_t frames, std::uint16_t* buffer) {
    // Here the parameter is the frame count, while the buffer size is frames times PixelCount,
    // worked out in 64 bits. For example, 100 frames of 1024 pixels give 102400 values, or 204800
    // bytes.
    if (d->PixelCount < 1 || d->PixelCount > kMaxPixelCount) return false;
    return readCounts(d, kRowSeries2Read, frames,
                      std::uint64_t(frames) * std::uint64_t(d->PixelCount), buffer);
}

bool DevIsOldFirmware(const TDevice* d) { return DevIsOldFirmwareVersion(d->Info); }

bool DevStartCapture(TDevice* d, std::uint32_t autoExposure, std::uint32_t exposure,
                     std::uint32_t fast, std::uint32_t rawOnly) {
    // The optioned start exists from protocol level 3 on; instruments below it
    // (0x101 to 0x103) and old RX410D firmware start with the plain command.
    const TModelTraits& traits = ModelTraitsOf(d->ModelName);
    // Traits are looked up by the ModelName that DevOpen set from the model table. The QF and
    // optioned starts wait for ready; the plain start does not.
    const bool plain = d->ProtocolVersion <= 0x102 ||
                       DevCommandCode(d->ProtocolLevel, kRowMeasureEx) == kCodeUnsupported ||
                       (traits.PlainCaptureOnOldFirmware && DevIsOldFirmware(d));
    if (plain) return DevCmdMeasure(d, exposure, autoExposure);
    if (traits.QfMeasure) return DevCmdMeasureQF(d, exposure, autoExposure);
    return DevCmdMeasureEx(d, exposure, autoExposure, fast, rawOnly);
}

bool DevReadResult(TDevice* d, TMeasureResult* result, bool withValues) {
    // Three zeroed work buffers on the stack. The spectrum, the optional values and the raw counts
    // are read as separate transactions, and any failed read returns false before the result is
    // touched.
    std::uint8_t spectrum[kSpectrumWorkSize] = {};
    std::uint8_t values[kValuesBlockSize] = {};
    std::uint8_t raw[kRawWorkSize] = {};
    if (!DevReadSpectrum(d, spectrum)) return false;
    if (withValues && !DevReadValues(d, values)) return false;
    if (!DevReadRawCounts(d, raw)) return false;
    // The lock is held only while mapping, so ValueCount, StartNm, EndNm and PixelCount are read
    // together under it.
    TSpcLockGuard guard(&d->Lock);
    return DevMapResult(result, spectrum, d->ValueCount, d->StartNm, d->EndNm,
                        withValues ? values : nullptr, raw, d->PixelCount);
}

// The gains, spectrum factor and matrix are copied as one set under the lock, so a result does not
// mix corrections from before and after a settings change.
void DevCopyCorrections(TDevice* d, TMeasureResult* result) {
    TSpcLockGuard guard(&d->Lock);  // the settings calls change the corrections under it
    const double* m = d->CorrectionMatrix;
    SpcSetXyzFactors(result, d->Gains[0], d->Gains[1], d->Gains[2]);
    SpcSetSpectrumFactor(result, d->SpdGain);
    SpcSetCorrectionMatrix(result, m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]);
}

namespace {

// A frame of a capture that has been stopped is not begun (capture_stop.h).
bool frameRefused(TDevice* d) {
    // When a stop is requested, the device records kErrCaptureStopped with no failed command,
    // under the lock, and the caller returns false before sending anything.
    if (!DevCaptureStopRequested()) return false;
    TSpcLockGuard guard(&d->Lock);
    d->LastError = kErrCaptureStopped;
    d->FailedCommand = 0;
    return true;
}

}  // namespace

bool DevMeasureObj(TDevice* d, TMeasureResult* result, std::uint32_t autoExposure,
                   std::uint32_t exposure) {
    if (frameRefused(d)) return false;
    if (!DevCmdMeasure(d, exposure, autoExposure) || !DevWaitReady(d, kWaitMeasure)) return false;
    const bool ok = DevReadResult(d, result, true);
    // Corrections are copied even when the read failed; the return value still reports the read.
    DevCopyCorrections(d, result);
    return ok;
}

bool DevCaptureFrame(TDevice* d, TMeasureResult* result, std::uint32_t autoExposure,
                     std::uint32_t exposure, std::uint32_t fast) {
    if (frameRefused(d)) return false;
    if (!DevStartCapture(d, autoExposure, exposure, fast, 0)) return false;
    const bool ok = DevReadResult(d, result, false);
    DevCopyCorrections(d, result);
    return ok;
}

bool DevCaptureRawFrame(TDevice* d, TMeasureResult* result, std::uint32_t exposure) {
    if (frameRefused(d)) return false;
    // A raw-only start with fast 0 and auto exposure 0. Only the raw counts are read, and the
    // result is left as it was when that read fails.
    if (!DevStartCapture(d, 0, exposure, 0, 1)) return false;
    std::uint8_t raw[kRawWorkSize] = {};
    const bool ok = DevReadRawCounts(d, raw);
    if (!ok) return false;
    DevCopyCorrections(d, result);
    TSpcLockGuard guard(&d->Lock);
    // Under the lock: DevApplyValues with no values, then PixelCount counts are unpacked from just
    // after the raw header.
    DevApplyValues(result, nullptr);
    result->RawPixelCount = static_cast<std::int16_t>(d->PixelCount);
    for (int i = 0; i < d->PixelCount; ++i)
        result->RawPixels[i] = DevGetU16(raw, kRawHeaderSize + 2 * i);
    return true;
}

bool DevReadFrameSeries(TDevice* d, std::uint32_t exposure, std::uint32_t frameRate,
                        std::uint32_t frames, std::uint16_t* buffer, std::uint32_t pixelsPerFrame) {
    const std::uint64_t values = std::uint64_t(frames) * pixelsPerFrame;
    // The size is checked in 64 bits before the stop check, so an oversized request is refused
    // with nothing sent. For example, 50 frames of 2048 pixels give 102400 values.
    if (values == 0 || values > kMaxSeriesBytes / 2 || frameRefused(d)) return false;
    if (!DevCmdSeriesStart(d, frameRate, frames, exposure)) return false;
    return DevCmdSeriesRead(d, static_cast<std::uint32_t>(values), buffer);
}

bool DevReadFrameSeries2(TDevice* d, std::uint32_t exposure, std::uint32_t frames,
                         std::uint16_t* buffer, std::uint32_t pixelsPerFrame) {
    const std::uint64_t values = std::uint64_t(frames) * pixelsPerFrame;
    if (values == 0 || values > kMaxSeriesBytes / 2) return false;
    // Unlike DevReadFrameSeries, the pixels per frame must equal the device's PixelCount, because
    // DevCmdSeries2Read sizes its read from PixelCount.
    if (pixelsPerFrame != static_cast<std::uint32_t>(d->PixelCount) || frameRefused(d))
        return false;
    if (!DevCmdSeries2Start(d, exposure, frames)) return false;
    return DevCmdSeries2Read(d, frames, buffer);
}

bool DevReadFlickerSamples(TDevice* d, std::uint32_t gainRange, std::uint32_t rate,
                           std::uint32_t count, std::uint16_t* buffer) {
    if (frameRefused(d)) return false;
    if (!DevCmdFlickerStart(d, rate, count, gainRange)) return false;
    // The flicker start does not wait by itself, so the wait comes between the start and the read.
    if (!DevWaitReady(d, kWaitMeasure)) return false;
    return DevCmdFlickerRead(d, count, buffer);
}
