// The device object of one open instrument and its command operations: one
// operation per command of the protocol (each a single transaction under the
// device lock) and the composite captures built on them.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/shims.h"
#include "colour/flicker.h"
#include "colour/records.h"
#include "device/capture_stop.h"
#include "device/device_blocks.h"
#include "device/engine_callbacks.h"
#include "device/measure_engine.h"
#include "device/protocol.h"

struct TDevice {
    // 1. Identity.
    char UsbSerial[32];  // the driver's serial text; key of the open-device list
    char Serial[32];     // serial text of the device information (what the user sees)
    std::uint16_t ProtocolVersion;
    std::uint16_t ProtocolLevel;  // 0..6
    char ModelName[32];           // from the model table; the application may rename it
    char HardwareVersion[32];
    char FirmwareVersion[32];
    // Which device object of the program this is (1 for the first, set by
    // DevObjectInit, never changed): an instrument closed and opened again,
    // as after its restart, is a new object even when it lands at the old
    // one's address.
    std::uint64_t ObjectNumber;

    // 2. Transport and lock.
    UsbHandleId UsbHandle;
    TSpcLock Lock;  // re-entrant; guards CommandArea, ReplyArea, the error fields and
                    // the result record while a capture fills it
    std::atomic<std::uint16_t>
        Busy;             // number of calls holding the device (TDeviceGuard); DevClose waits for 0
    TSpcLock EngineLock;  // re-entrant; guards Engine for a whole engine call (open, dark
                          // sequence, measurement, target setting): the engine has no lock
                          // of its own and one device's calls may come from two threads
    TCaptureClaim CaptureClaim;  // one capture at a time, from its first command to the copy
                                 // of its result (the dispatch's THeldDevice takes it)

    // 3. Geometry.
    std::int32_t StartNm;
    std::int32_t EndNm;
    std::int32_t ValueCount;  // spectrum values the instrument sends (1..1001)
    std::int32_t PixelCount;  // 1..1024
    std::int32_t FirstPixel;
    std::int32_t LastPixel;
    std::int32_t SensorType;

    // 4. Protocol areas and the blocks read at open.
    std::uint8_t CommandArea[kCommandAreaSize];
    std::uint8_t ReplyArea[kReplySize];
    TDeviceInfo Info;
    TSensorConfig SensorConfig;

    // 5. Errors and transfers.
    std::uint32_t LastError;      // 0x5001..0x5006 of the last failed transaction
    std::uint32_t FailedCommand;  // its command code
    std::uint32_t PieceSize;      // file piece size announced by the instrument

    // 6. Links.
    std::atomic<std::uint32_t>
        Connected;           // set by the application, cleared by DevMarkAllDisconnected
    TMeasureResult* Result;  // the device's own result record (owned)
    TDevice* Next;           // open-device list

    // 7. The measurement engine, the flicker sampler context and the
    // frame-series context, bound to this device at open.
    TMeasureEngine Engine;
    TFlickerSampler Flicker;
    TFrameSeries FrameSeries;

    // 8. Capabilities.
    std::int32_t LongExposure;  // 1 for sensor types 4 and 5
    std::int32_t HasShutter;
    std::int32_t AutoDark;
    std::int32_t FastMode;

    // 9. Engine settings (defaults set at open).
    std::int32_t SyncMode;
    float SyncFrequency;
    std::int32_t SyncTiming;
    std::int32_t SyncCycles;
    std::int32_t EngineOption1;
    std::int32_t EngineOption2;
    float PrescanTime;
    float PrescanLevel;
    std::int32_t MaxExposure;
    std::int32_t SecondExposureLimit;  // copied into the engine's dark top exposure
    std::int32_t TempCompensation;     // RX410D and WN004

    // 10. Family.
    std::int32_t SubModelFamily;  // 1 for model codes 193, 194, 197
    std::int32_t FastModeSwitch;  // never set by this layer (stays 0)

    // 11. Corrections.
    float Gains[3];              // XYZ factors
    double CorrectionMatrix[9];  // row by row
    float SpdGain;

    // 12. Dark bookkeeping of the engine.
    float DarkTemperature;
    TSpcTimestamp* DarkTime;  // owned

    // 13.
    std::int32_t FrameSeriesSupported;
    std::int32_t ComputeAll;  // 1: engine results get the full computation

    // 14. Sub-model information of the device information file.
    TSubModelInfo SubModel;
};

// Time limits and fixed pauses of the device layer. The defaults are those
// the instruments need; tests and benchmarks shorten them.
struct TDeviceTiming {
    std::atomic<unsigned> ProbeSleepMs{100};     // between probe tries at open
    std::atomic<unsigned> ImageStartSleepMs{1};  // after an image command
    std::atomic<unsigned> ImagePieceSleepMs{3};  // before each image piece
    std::atomic<unsigned> BusyPollSleepMs{10};   // DevClose waiting for Busy
    std::atomic<bool> PollPause{true};           // the pause between status polls
};
TDeviceTiming& DevTiming();
// Sleeps the given milliseconds (0: yields once).
void DevSleepMs(unsigned ms);

// Object life (DevOpen and DevClose use these): DevObjectInit clears the whole
// object and initialises Lock; DevObjectDone deletes Lock.
void DevObjectInit(TDevice* device);
void DevObjectDone(TDevice* device);

// Budgets of the status wait (polls before the model rule).
constexpr std::uint32_t kWaitMeasure = 100000;
constexpr std::uint32_t kWaitFilePiece = 30000;
constexpr std::uint32_t kWaitDeviceFileWrite = 3000000;

// Status wait: polls the status until the state word is no longer busy.
// False when a status read fails or the polls run out.
bool DevWaitReady(TDevice* device, std::uint32_t budget);
bool DevWaitReadyStatus(TDevice* device, std::uint32_t budget, std::uint32_t* lastState);
// Number of polls for a budget: budget / 30 for model codes 176..191.
std::uint32_t DevPollCount(const TDevice* device, std::uint32_t budget);
// Pause between polls in microseconds by sensor type and model code.
unsigned DevPollPauseMicroseconds(const TDevice* device);

// Command operations. Each takes Lock for one transaction and returns true on
// success; a row the device's level does not support fails without sending.
bool DevCmdProbe(TDevice* device);
bool DevCmdProtocolVersion(TDevice* device);
bool DevReadInfo(TDevice* device);          // fills Info
bool DevReadSensorConfig(TDevice* device);  // fills SensorConfig
// Spectrum block (16 + 4 x ValueCount bytes) into a buffer of kSpectrumWorkSize.
bool DevReadSpectrum(TDevice* device, std::uint8_t* block);
bool DevReadValues(TDevice* device, std::uint8_t* block);  // 164 bytes
// Raw block (4 + 2 x PixelCount bytes) into a buffer of kRawWorkSize.
bool DevReadRawCounts(TDevice* device, std::uint8_t* block);
bool DevGetTemperature(TDevice* device, float* temperature);
bool DevSetClock(TDevice* device, int second, int minute, int hour, int day, int month, int year);
bool DevCmdMeasure(TDevice* device, std::uint32_t exposure, std::uint32_t autoExposure);
bool DevCmdDark(TDevice* device);  // with its wait
bool DevReadStatus(TDevice* device, std::uint32_t* state);
bool DevCmdDarkFast(TDevice* device);  // with its wait
bool DevCmdMeasureQF(TDevice* device, std::uint32_t exposure,
                     std::uint32_t autoExposure);  // with its wait
bool DevGetParamByte(TDevice* device, std::uint32_t parameter, std::uint8_t* value);
bool DevCmdMeasureEx(TDevice* device, std::uint32_t exposure, std::uint32_t autoExposure,
                     std::uint32_t fast, std::uint32_t rawOnly);  // with its wait
bool DevCmdFlickerStart(TDevice* device, std::uint32_t rate, std::uint32_t count,
                        std::uint32_t gainRange);
// count 16-bit samples into the buffer.
bool DevCmdFlickerRead(TDevice* device, std::uint32_t count, std::uint16_t* samples);
bool DevSetShutter(TDevice* device, std::uint32_t open);
bool DevSetSpdGains(TDevice* device, const float gains[3], float spdGain);
// The values are handed over only when the command succeeded.
bool DevGetSpdGains(TDevice* device, float gains[3], float* spdGain);
bool DevSetMaxExposureCmd(TDevice* device, std::uint32_t value);
bool DevGetMaxExposure(TDevice* device, std::uint32_t* value);
// Nine values into the caller's matrix (untouched on failure); numbers 0..19.
bool DevReadMatrix(TDevice* device, std::uint32_t number, double matrix[9]);
bool DevSetMatrixNumber(TDevice* device, std::uint32_t number);
bool DevGetMatrixNumber(TDevice* device, std::uint32_t* number);
bool DevGetFastMode(TDevice* device, std::uint32_t* flag);
bool DevCmdSeriesStart(TDevice* device, std::uint32_t frameRate, std::uint32_t frames,
                       std::uint32_t exposure);
// frames x pixels counts, read into a buffer of that many values.
bool DevCmdSeriesRead(TDevice* device, std::uint32_t values, std::uint16_t* buffer);
bool DevCmdSetup81(TDevice* device, std::uint32_t p1, std::uint32_t p2);
bool DevCmdSeries2Start(TDevice* device, std::uint32_t exposure, std::uint32_t frames);
bool DevCmdSeries2Read(TDevice* device, std::uint32_t frames, std::uint16_t* buffer);

// Generic 8-byte value commands (value at 4); DevGetWord hands the value
// back only on success.
bool DevSetBlock(TDevice* device, int row, std::uint8_t* block, std::uint32_t length);
bool DevGetBlock(TDevice* device, int row, std::uint8_t* block, std::uint32_t length);
bool DevSetWord(TDevice* device, int row, std::uint32_t value);
bool DevGetWord(TDevice* device, int row, std::uint32_t* value);

// Composite operations.
bool DevIsOldFirmware(const TDevice* device);
bool DevStartCapture(TDevice* device, std::uint32_t autoExposure, std::uint32_t exposure,
                     std::uint32_t fast, std::uint32_t rawOnly);
bool DevReadResult(TDevice* device, TMeasureResult* result, bool withValues);
void DevCopyCorrections(TDevice* device, TMeasureResult* result);
bool DevMeasureObj(TDevice* device, TMeasureResult* result, std::uint32_t autoExposure,
                   std::uint32_t exposure);
bool DevCaptureFrame(TDevice* device, TMeasureResult* result, std::uint32_t autoExposure,
                     std::uint32_t exposure, std::uint32_t fast);
bool DevCaptureRawFrame(TDevice* device, TMeasureResult* result, std::uint32_t exposure);
// Series: frames x pixelsPerFrame counts into the buffer, which must hold them.
bool DevReadFrameSeries(TDevice* device, std::uint32_t exposure, std::uint32_t frameRate,
                        std::uint32_t frames, std::uint16_t* buffer, std::uint32_t pixelsPerFrame);
bool DevReadFrameSeries2(TDevice* device, std::uint32_t exposure, std::uint32_t frames,
                         std::uint16_t* buffer, std::uint32_t pixelsPerFrame);
bool DevReadFlickerSamples(TDevice* device, std::uint32_t gainRange, std::uint32_t rate,
                           std::uint32_t count, std::uint16_t* buffer);

// Largest data phase of the series and flicker reads (bytes).
constexpr std::uint32_t kMaxSeriesBytes = 2u * 512u * 1024u;
