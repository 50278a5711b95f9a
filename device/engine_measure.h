// Exposure search, frame capture with dark frames, and the conversion of a
// raw detector frame into a calibrated spectrum, all over the measurement
// engine context. The engine reaches the instrument only through the
// context's operation table.
#pragma once

#include <cstdint>

#include "base/stopwatch.h"
#include "colour/records.h"
#include "device/measure_engine.h"

// Reasons left in TMeasureEngine::FailureCode when a sequence returns -1.
enum TEngFailure : std::int32_t {
    kEngFailNone = 0,
    kEngFailRead = 1,          // a frame read failed
    kEngFailNoResult = 2,      // the synchronised search ran out of passes
    kEngFailBadFrequency = 3,  // sync mode with a frequency that is not a positive number
    kEngFailBadCount = 4,      // a frame count of 0 or below
    kEngFailNoSignal = 5,      // no count above the dark even at the longest exposure
    kEngFailSaturated = 6,     // saturated even at the shortest exposure
    kEngFailDarkTooHigh = 7,   // the dark leaves no room below saturation for any aim
    kEngFailNoOperations = 8,  // the operation table is not bound
    kEngFailCalibration = 9,   // a core calibration file did not load at the engine open
    kEngFailNoDark = 10,       // no whole dark table (never taken, or its sequence cut short)
};

// Lowest and highest sync frequency (Hz) the engine accepts.
constexpr float kEngMinSyncFrequency = 1.0f;
constexpr float kEngMaxSyncFrequency = 10000.0f;

// ---- Exposure search ----

// The target count of TargetMode (0: 10000, 1: 20000, 2: 30000, 3:
// TargetLevelSetting, any other: 20000).
std::uint32_t EngTargetCount(const TMeasureEngine* engine);
// Chooses Exposure: 0, or -1 with FailureCode set.
int EngAutoExpose(TMeasureEngine* engine);
int EngExposureSearch(TMeasureEngine* engine, std::uint16_t level, std::uint16_t tolerance);
int EngSyncExposureSearch(TMeasureEngine* engine, std::uint16_t level);
std::uint32_t EngRoundExposure(const TMeasureEngine* engine, std::uint32_t exposure);
// exposure x level / signal, truncated (saturating at 2^32 - 1); 100000000
// when the signal is 0.
std::uint32_t EngScaleExposure(std::uint32_t exposure, std::uint32_t level, std::uint32_t signal);
struct TFrameExtremes {
    std::uint16_t High;
    int HighPixel;
    std::uint16_t Low;
    int LowPixel;
};
// Over FirstPixel .. LastPixel - 1.
TFrameExtremes EngFindExtremes(const TMeasureEngine* engine, const std::uint16_t* frame);
struct TPeakAboveDark {
    std::uint32_t Net;  // highest count minus the dark at Exposure
    std::uint16_t Raw;  // the raw count at that place
};
// Over frames 0 .. min(frames, 200) - 1 of FrameStore, or Frame when frames
// is 1 or less.
TPeakAboveDark EngPeakAboveDark(const TMeasureEngine* engine, std::uint32_t frames);
TPeakAboveDark EngPeakAboveDarkIn(const TMeasureEngine* engine, const std::uint16_t* frame);
// Snaps Exposure to a fraction or whole multiple of the flicker period.
std::uint32_t EngSnapToPeriod(TMeasureEngine* engine, float slope, float headroom);

// ---- Frames and darks ----

// The dark sequence: DarkDone is 1 only when every step of the table was
// read (0 after a sequence that failed or was stopped part-way).
int EngDarkCalibrate(TMeasureEngine* engine, std::int32_t fastMode, std::int32_t multiplier,
                     std::int32_t useShutter);
// -1 when any step's read failed, not only the last.
int EngBuildDarkTable(TMeasureEngine* engine, std::int32_t multiplier, std::int32_t extended);
// One dark frame with the shutter closed into ShutterDark; -1 with
// kEngFailRead when the read failed (the entry holds what it left).
int EngShutterDark(TMeasureEngine* engine, std::uint32_t exposure);
std::uint16_t EngDarkAt(int pixel, std::uint32_t exposure, const TDarkTable* table);
std::uint16_t EngDark(const TMeasureEngine* engine, int pixel, std::uint32_t exposure);
// Frames read by EngCaptureFrames at Exposure for count (before the read
// operation's own cap), and whether they go as a timed series (rate > 0).
struct TCapturePlan {
    std::uint32_t Frames;
    std::uint32_t Rate;  // frames per second of a series read, 0 for plain reads
    bool Average;        // single reads averaged on the PC (plain sensors)
};
TCapturePlan EngCapturePlan(const TMeasureEngine* engine, std::int32_t count);
// 0; -1 (nothing read) for a count of 0 or below or a bad sync frequency;
// -1 with kEngFailRead when a read failed (Frame then holds what the reads
// left, and the capture memory is updated as after a good capture).
int EngCaptureFrames(TMeasureEngine* engine, std::int32_t count);
// count single reads averaged into Frame; -1 with kEngFailRead when one failed.
int EngAverageFrames(TMeasureEngine* engine, std::uint32_t exposure, std::int32_t count);
void EngTempCorrect(TMeasureEngine* engine, float temperature);

// The engine's stopwatch on the high-resolution counter: EngTimerStart
// stores the counter frequency (as a float) and the start count;
// EngTimerElapsed returns the seconds since the start and keeps them in
// LastElapsed (0 before a start).
using TEngTimer = TStopwatch;
void EngTimerStart(TEngTimer* timer);
float EngTimerElapsed(TEngTimer* timer);

// ---- Conversion ----

int EngRawToPoints(TMeasureEngine* engine, TMeasureResult* result, float strayWeight);
int EngRawToPointsMatrix(TMeasureEngine* engine, TMeasureResult* result);
float EngShiftAt(const TShiftTable* table, float nm, const TShiftTable* temperatureTable,
                 float temperature);
int EngPixelAt(const TMeasureEngine* engine, float nm);
float EngTentGain(float lowNm, float highNm, float factor, float one, float nm);
bool DevResampleRawPoints(TMeasureResult* result, float startNm, float endNm, float stepNm);
void EngApplyWavelengthTable(TMeasureResult* result, const TShiftTable* table);
TSpectrum* EngApplyRatioSpectrum(TMeasureResult* result, const TSpectrum* ratio);
void EngFlattenEdges(TMeasureResult* result);
TSpectrum* DevSmoothSpectrum(TMeasureResult* result, int width);
// The measurement sequence: 0, or -1 with FailureCode set and the result
// untouched (a failed search, a bad count or frequency, or a failed read of
// the capture or of its shutter dark: no spectrum is made from a frame the
// instrument did not deliver).
int EngMeasure(TMeasureEngine* engine, TMeasureResult* result, std::uint16_t automatic,
               std::uint32_t exposure, float temperature, std::int32_t count);
