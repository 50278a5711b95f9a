// Flicker analysis of a block of light-level samples (dominant frequency,
// percent flicker, flicker index, modulation, the stroboscopic visibility
// measure and a perception-weighted level), the per-instrument flicker
// sampler that fills the block through device callbacks, and the analysis
// self-test run at library start-up.
#pragma once

#include <cstdint>

#include "colour/records.h"

struct TFftAnalyser;
struct TFirFilter;
struct TDevice;  // the instrument object of the device layer

// SVM threshold table: a point table of frequencies (Hz) and thresholds.
struct TSvmThresholdTable {
    std::int32_t Count;
    float X[kRawPointCapacity];
    float Y[kRawPointCapacity];
};

// Perception weights of the bins from 0 to 60 Hz.
struct TFlickerWeighting {
    std::int32_t Count;  // bins from 0 to 60 Hz: 60 / bin width + 1, truncated
    float* Weight;       // weight of each bin's frequency
    float* Spare;        // allocated with the others, never written
    float* LevelDb;
    float* LevelDbPlus3;
    std::int32_t PeakBin;  // bin of the largest level
};

struct TFlickerEngine {
    std::uint32_t SampleCount;   // n, samples analysed per block (the FFT size)
    std::uint32_t SampleRate;    // samples per second
    std::uint32_t BufferLength;  // length of the three sample buffers
    std::uint16_t* RawSamples;   // samples as read from the instrument
    float* Samples;              // scaled samples (the block analysed)
    float* Filtered;             // output of the FIR filter
    std::int32_t FilterApplied;  // the last analysis used the filter
    std::int32_t Cycles;         // whole flicker cycles in the block
    float DominantHz;            // -1 when none
    float DominantBin;           // -1 when none
    std::int32_t WholeCycleSamples;
    TFftAnalyser* Fft;
    TFirFilter* Fir;
    TSvmThresholdTable* SvmTable;
    float PeakToPeakRatio;  // (max - min) / mean
    float PeakToPeakDb;
    float RmsRatio;  // r.m.s. deviation / mean
    float RmsDb;
    float WeightedLevelDb;  // largest perception-weighted component
    float WeightedRatio;
    float WeightedLevelDbPlus3;
    float WeightedAmplitude;
    float Min;
    float Max;
    float Mean;
    float PercentFlicker;  // (max - min) / (max + min), a fraction
    float FlickerIndex;    // area above the mean / total area
    float Svm;             // stroboscopic visibility measure
    float Modulation;      // (max - min) / ((max + min) / 2)
    float PeakToDc;        // amplitude of the dominant line / DC
    TFlickerWeighting* Weighting;
};

// Device callbacks of the sampler, bound by the device layer.
struct TFlickerSampler;
// Reads count 16-bit samples of the gain range at rate samples per second;
// 0 on success.
using TFlickerReadSamplesFn = int (*)(TFlickerSampler* sampler, std::uint32_t range,
                                      std::uint32_t rate, std::uint32_t count,
                                      std::uint16_t* buffer);
// Device control: type 1 is the shutter, value 0 closes and 1 opens it.
using TFlickerControlFn = int (*)(TFlickerSampler* sampler, std::int32_t type, std::int32_t value);
// Fills the callbacks and the device-dependent fields (range count, dark
// offsets, HasShutter, SubtractDark).
using TFlickerSamplerBinder = void (*)(TFlickerSampler* sampler);

constexpr std::int32_t kFlickerMaxRanges = 32;
constexpr std::int32_t kFlickerControlShutter = 1;

struct TFlickerSampler {
    std::int32_t RangeCount = 0;    // gain ranges (4 once bound)
    std::uint32_t Range = 0;        // current gain range
    std::int32_t DarkDone = 0;      // dark offsets have been measured
    std::int32_t HasShutter = 0;    // copied from the device
    std::int32_t SubtractDark = 0;  // subtract the dark offset (1 once bound)
    float DarkOffset[kFlickerMaxRanges] = {};
    TFlickerEngine* Engine = nullptr;  // owned
    TDevice* Device = nullptr;
    TFlickerReadSamplesFn ReadSamples = nullptr;
    TFlickerControlFn Shutter = nullptr;
};

// Self-test table: rows are the two test signals, columns the eleven values
// of SpcFlickerResults.
constexpr int kFlickerSelfTestValues = 11;
struct TFlickerSelfTestTable {
    float Expected[2][kFlickerSelfTestValues];
    float Results[2][kFlickerSelfTestValues];
    std::int32_t Failed[2][kFlickerSelfTestValues];
    float RelDiff[2][kFlickerSelfTestValues];
};

// ---- Engine ----

// Engine of n samples (a power of two) at rate samples per second, with a
// low-pass Hanning FIR of taps taps at cutoffHz. Null when memory is short
// or an argument is unusable.
TFlickerEngine* SpcFlickerCreate(std::uint32_t n, std::uint32_t rate, std::uint32_t taps,
                                 double cutoffHz, bool enlarge);
// The record with its buffers, SVM table and weighting around an analyser
// and a filter (which the caller still frees on failure).
TFlickerEngine* SpcFlickerAllocEngine(std::uint32_t n, TFftAnalyser* analyser, TFirFilter* filter,
                                      bool enlarge);
void SpcFlickerFree(TFlickerEngine* engine);
void SpcFlickerReleaseEngine(TFlickerEngine* engine);

// Analyses Samples (optionally replaced by the 30 Hz test sine, optionally
// low-pass filtered first). Returns 0.
int SpcFlickerAnalyse(TFlickerEngine* engine, bool useTestSine, bool applyFilter);

// Bin 1 .. n/2-1 of the largest magnitude (the later one when equal); -1
// when n/2 <= 1.
std::int32_t SpcFlickerPeakBin(const TFlickerEngine* engine);
void SpcFlickerDominant(TFlickerEngine* engine);
// Statistics over the first count samples. 0, or -1 when count is 0 or
// larger than the buffers.
int SpcFlickerStats(TFlickerEngine* engine, std::uint32_t count);
void SpcFlickerSvm(TFlickerEngine* engine);
void SpcFlickerWeighted(TFlickerEngine* engine);
void SpcFlickerWeightedLevels(TFlickerEngine* engine, TFlickerWeighting* weighting);

TFlickerWeighting* SpcFlickerNewWeighting(float binWidth);
void SpcFlickerFreeWeighting(TFlickerWeighting* weighting);
float SpcFlickerWeight(float hz);
// The SVM sensitivity function T(f) of CIE TN 006:2016.
double SpcSvmThreshold(double hz);
void SpcFlickerFillSvmTable(TSvmThresholdTable* table);

// The bins (below n/2) of the N largest magnitudes in ascending order of
// magnitude, -1 where fewer exist.
void SpcFlickerTopPeaks(const TFlickerEngine* engine, std::int32_t count, std::int32_t* list);
void SpcFlickerInsertPeak(const float* magnitude, std::int32_t count, std::int32_t* list,
                          std::int32_t bin);
void SpcFlickerShiftInsert(std::int32_t* list, std::int32_t place, std::int32_t bin);

// out[j] = 1 + 0.5 sin(2 pi f j / rate).
void SpcFlickerTestSine(std::uint32_t count, std::uint32_t rate, float f, float* out);

// ---- Sampler ----

// Engine none, Range 0, DarkDone 0, then the device layer's binder (none
// leaves the sampler unbound: no ranges, no callbacks). Any engine the
// sampler held must have been freed first.
void SpcInitFlickerSampler(TFlickerSampler* sampler, TFlickerSamplerBinder bind);
void SpcFlickerSetEngine(TFlickerSampler* sampler, TFlickerEngine* engine);
// Replaces the sampler's engine by a new enlarged one; 0, or -1.
int SpcFlickerSamplerCreateEngine(TFlickerSampler* sampler, std::uint32_t n, std::uint32_t rate,
                                  std::uint32_t taps, double cutoffHz);
void SpcFlickerSamplerFreeEngine(TFlickerSampler* sampler);

// Reads count samples into raw and scales them to volts (5 V full scale)
// less the range's dark offset, never below 0. 0, or -1.
int SpcFlickerReadSamples(TFlickerSampler* sampler, std::uint32_t range, std::uint32_t rate,
                          std::uint32_t count, std::uint16_t* raw, float* out);
// Dark offset of every gain range (shutter closed by the caller). 0, or -1
// when the engine cannot be had or any range's read failed (that range's
// offset stays 0).
int SpcFlickerDarkOffsets(TFlickerSampler* sampler);
// Chooses the gain range and stores it in Range.
std::uint32_t SpcFlickerAutoRange(TFlickerSampler* sampler);
// Dark offsets on first use (instruments with a shutter), the gain range,
// then one block of BufferLength samples into the engine. 0, or -1.
int SpcFlickerMeasure(TFlickerSampler* sampler, bool autoRange, std::uint32_t range);

// ---- Self-test ----

// 0 when every check of the analysis on the two test signals passes, -1
// otherwise. With a table, the table is left filled for inspection.
int SpcFlickerSelfTest(TFlickerSelfTestTable* table = nullptr);
// Test signal 0: 1 + 0.2 sin(2 pi 30 t); 1: 10 + 2 sin(2 pi 30 t) + 2 sin(2 pi 45 t).
void SpcFlickerSelfTestSignal(int test, std::uint32_t count, std::uint32_t rate, float* out);
void SpcFlickerResults(const TFlickerEngine* engine, TFlickerSelfTestTable* table, int row);
void SpcFlickerLoadExpected(TFlickerSelfTestTable* table);
int SpcFlickerCheckResults(TFlickerSelfTestTable* table);
