// Binding of the measurement engine, the flicker sampler and the frame-series
// context to their device: the operations through which they reach the
// instrument, the calibration source mode and the per-instrument load status.
#pragma once

#include <atomic>
#include <cstdint>

#include "device/measure_engine.h"

struct TDevice;
struct TFlickerSampler;
struct TFrameSeries;

// Series read: frames x PixelCount counts at a rate into the buffer. 0 or -1.
using TFrameSeriesReadFn = int (*)(TFrameSeries* series, std::uint32_t exposure,
                                   std::uint32_t frameRate, std::uint32_t frames,
                                   std::uint16_t* buffer);
// Device control: type 1 is the shutter (value 0 closes, 1 opens). Always 0.
using TFrameSeriesControlFn = int (*)(TFrameSeries* series, std::int32_t type, std::int32_t value);

constexpr std::int32_t kFrameSeriesCapacity = 1024;

// Frame-series context of the capture sequences (one per device).
struct TFrameSeries {
    std::int32_t PixelCount;
    std::int32_t Capacity;    // frames of Frames
    std::uint16_t* OneFrame;  // owned, PixelCount counts
    std::uint16_t* Frames;    // owned, Capacity x PixelCount counts
    TFrameSeriesReadFn SeriesRead;
    TFrameSeriesControlFn Control;
    std::int32_t HasShutter;
    std::int32_t UseShutter;
    std::int32_t Ready;
    TDevice* Device;
    TMeasureEngine* Engine;
};

// Pauses of the binding; tests shorten them.
struct TEngineTiming {
    std::atomic<unsigned> ControlSleepMs{300};  // after each sampler or frame-series control call
};
TEngineTiming& EngTiming();

// The engine's table, device values and defaults: StartNm,
// EndNm, SensorType, HasShutter (also AutoDark), LongExposure, MaxFrames,
// MatrixSensor, exposure limits; FastMode 0.
void DevBindEngine(TMeasureEngine* engine);
// RangeCount 4, dark offsets 0, the sample-read and shutter slots,
// HasShutter, SubtractDark 1 (the binder of SpcInitFlickerSampler).
void DevBindFlickerSampler(TFlickerSampler* sampler);
// PixelCount, the series-read and control slots, HasShutter, UseShutter 1.
void DevBindFrameSeries(TFrameSeries* series);
// Binds the context and allocates its buffers when the pixel count is not
// 0; Ready 1 (even when memory was short: then the buffers are null).
void EngInitFrameSeries(TFrameSeries* series);
void EngFreeFrameSeries(TFrameSeries* series);

// Calibration source mode: one value for the process (2: read each file from
// the instrument into memory, the only mode of this system).
void DevSetCalibrationSourceMode(std::int32_t mode);
std::int32_t DevGetCalibrationSourceMode();
// The load-status table of one instrument (kCalibrationSlots entries).
std::int32_t* DevGetCalibrationLoadStatus(TDevice* device);
void DevSetCalibrationLoadStatus(TDevice* device, int entry, std::int32_t value);

// The engine's operations (also reachable through Ops).
int EngOpReadFrames(TMeasureEngine* engine, std::uint16_t* destination, std::uint32_t exposure,
                    std::uint32_t frames);
int EngOpReadFramesLong(TMeasureEngine* engine, std::uint16_t* destination, std::uint32_t exposure,
                        std::uint32_t frames);
int EngOpReadFrameSeries(TMeasureEngine* engine, std::uint16_t* destination, std::uint32_t exposure,
                         std::uint32_t frames, std::uint32_t frameRate);
int EngOpControl(TMeasureEngine* engine, std::int32_t kind, std::int32_t* value, std::int32_t flag);
