// The PC-side measurement engine of one instrument: its context (settings,
// the calibration set read from the instrument, dark tables, frame buffers
// and the operation table through which it reaches the instrument), its
// defaults, and the calibration files it loads with their checks.
//
// The context is plain C memory (zeroed by EngClear, no constructors) and
// lives inside the device object.
#pragma once

#include <cstdint>
#include <string>

#include "colour/records.h"

struct TMatrixBlocks;
struct TDevice;
struct TMeasureEngine;

constexpr int kEngMaxPixels = 1024;
constexpr int kEngMaxFrames = 296;        // most frames one read averages
constexpr int kEngLinearitySize = 65536;  // linearity entries (by net count)
constexpr int kEngDarkEntries = 32;
constexpr int kEngShiftPairs = 10;
constexpr int kEngBandGainRecords = 32;
constexpr int kEngTempGainRows = 30;  // whole degrees 15 .. 44
constexpr int kEngTempGainFirstDegree = 15;
constexpr int kEngTempGainRowLength = 1024;
constexpr int kEngTempGainValues = 257;  // temperature, then pixels 0 .. 255
constexpr int kEngBurstFrames = 512;     // frames of BurstBuffer
constexpr int kEngFolderChars = 128;     // wide characters incl. the terminator
constexpr int kCalibrationSlots = 16;
constexpr int kCalMatrixItems = 20;
constexpr int kCalMatrixNameChars = 64;

// Slots of the calibration load-status table (load order of EngOpen).
enum TCalibrationSlot : int {
    kSlotWavelength = 0,
    kSlotLinearity = 1,
    kSlotPixelGain = 2,
    kSlotShift = 3,
    kSlotStrayLight = 4,
    kSlotMatrix = 5,
    kSlotBandGain = 6,
    kSlotRatio = 9,
    kSlotWavelengthTable = 10,
    kSlotCalibrationMatrices = 12,
    kSlotTemperatureGain = 14,
};
constexpr std::int32_t kLoadOk = 0;
constexpr std::int32_t kLoadFailed = -1;

struct TShiftPair {
    float Nm;     // wavelength
    float Shift;  // shift to add there (nm)
};
struct TShiftTable {
    std::int32_t Count;
    TShiftPair Pairs[kEngShiftPairs];
};

struct TBandGainRecord {
    float LowNm;
    float HighNm;
    std::int32_t Unused;
    float Factor;
};
struct TBandGain {
    std::int32_t Count;
    TBandGainRecord Records[kEngBandGainRecords];
};

struct TCalibrationMatrix {
    std::int32_t Number;
    std::int32_t IsDefault;  // 1 = default, 0 = read from the file
    char Name[kCalMatrixNameChars];
    double Data[9];  // row by row
};
struct TCalibrationMatrixSet {
    std::int32_t Count;        // 20
    std::int32_t CurrentItem;  // 0
    TCalibrationMatrix Items[kCalMatrixItems];
};

struct TDarkTable {
    std::uint32_t Count;                      // entries used, at most 32
    std::uint32_t Exposure[kEngDarkEntries];  // ascending
    std::uint32_t Frames[kEngDarkEntries];    // frames averaged for the entry
    std::uint16_t Frame[kEngDarkEntries][kEngMaxPixels];
};

// The operation table. Every entry gets the engine first.
using TEngNoOpFn = int (*)(TMeasureEngine* engine);
// destination: PixelCount counts. 0 = done, -1 = failed.
using TEngReadFramesFn = int (*)(TMeasureEngine* engine, std::uint16_t* destination,
                                 std::uint32_t exposure, std::uint32_t frames);
using TEngReadFrameSeriesFn = int (*)(TMeasureEngine* engine, std::uint16_t* destination,
                                      std::uint32_t exposure, std::uint32_t frames,
                                      std::uint32_t frameRate);
// kind 1: shutter (*value 0 closes, 1 opens); kind 2: instrument temperature
// written into *value as the bits of a float. Always 0.
using TEngControlFn = int (*)(TMeasureEngine* engine, std::int32_t kind, std::int32_t* value,
                              std::int32_t flag);
using TEngNotifyFn = void (*)(TMeasureEngine* engine, std::uint16_t code);

constexpr std::int32_t kEngControlShutter = 1;
constexpr std::int32_t kEngControlTemperature = 2;

struct TEngineOps {
    TEngNoOpFn Reserved1;
    TEngNoOpFn Reserved2;
    TEngReadFramesFn ReadFrames;
    TEngReadFramesFn ReadFramesLong;
    TEngReadFrameSeriesFn ReadFrameSeries;
    TEngControlFn Control;
    TEngNotifyFn Notify;
};

struct TMeasureEngine {
    // 1. Geometry.
    std::int16_t PixelCount;
    std::int16_t FirstPixel;
    std::int16_t LastPixel;
    std::int32_t StartNm;
    std::int32_t EndNm;
    std::int32_t SensorType;
    // 2. Search levels (counts).
    std::uint16_t SaturationLevel;
    std::uint16_t Tolerance;
    std::uint16_t TargetLevel;
    // 3. State.
    std::int32_t Opened;
    std::int32_t DarkDone;
    std::int32_t DarkFastMode;
    std::uint32_t Exposure;  // microseconds for sensor types 4 and 5, else milliseconds
    // 4. Settings.
    std::int32_t FastMode;
    std::int32_t SyncMode;
    float SyncFrequency;
    std::int32_t SyncCycles;
    std::int32_t SyncTiming;
    std::int32_t EngineOption1;
    std::int32_t EngineOption2;
    float PrescanTime;
    float PrescanLevel;
    std::int32_t MaxFrames;
    std::uint32_t ExtendedMaxExposure;
    std::uint32_t MaxExposure;
    std::uint32_t DarkTopExposure;
    std::uint32_t MinExposure;
    // 5. Capabilities and switches.
    std::int32_t LongExposure;
    std::int32_t HasShutter;
    std::int32_t AutoDark;
    std::int32_t TempCompensation;
    std::int32_t TargetMode;
    std::uint32_t TargetLevelSetting;
    std::uint32_t SyncStartExposure;
    std::int32_t MatrixSensor;
    float DarkTableTemperature;
    // 6. Wavelength calibration.
    std::int32_t CoefficientCount;
    float WavelengthCoefficients[6];
    float PixelWavelength[kEngMaxPixels];
    // 7. Shift tables.
    TShiftTable ShiftTable;
    TShiftTable TemperatureShiftTable;  // no file fills it
    // 8.
    float Linearity[kEngLinearitySize];
    float PixelGain[kEngMaxPixels];
    std::int32_t StrayAmount[kEngMaxPixels];
    // 9. Crosstalk matrix (sensor types 4 and 5), owned, and the blocks of
    // its rows that hold entries (owned, found when the matrix is loaded;
    // null for a matrix set otherwise, which is then read whole). A loaded
    // matrix is replaced, never written in place.
    float* Matrix;
    std::uint32_t MatrixSize;
    TMatrixBlocks* MatrixBlocks;
    // 10.
    TBandGain BandGain;
    // 11. Owned copies of two calibration files.
    std::uint8_t* WavelengthTableFile;
    std::uint32_t WavelengthTableFileSize;
    std::uint8_t* RatioFile;
    std::uint32_t RatioFileSize;
    // 12. Dark tables.
    TDarkTable ShutterDark;
    TDarkTable Dark;
    // 13. Frame buffers.
    std::uint16_t FrameStore[kEngMaxFrames][kEngMaxPixels];
    std::uint32_t Sum[kEngMaxPixels];
    std::uint16_t Frame[kEngMaxPixels];
    float NetFloat[kEngMaxPixels];
    std::uint16_t DarkUsed[kEngMaxPixels];
    std::uint16_t Corrected[kEngMaxPixels];
    std::uint16_t FrameRaw[kEngMaxPixels];
    std::uint16_t* BurstBuffer;  // owned, PixelCount x 512 counts
    // 14.
    TMeasureResult* RatioResult;  // owned; its measured spectrum is the ratio spectrum
    TShiftTable WavelengthTable;
    TCalibrationMatrixSet* CalibrationMatrices[2];  // owned
    // 15.
    float StrayFactor;
    float StrayCutoffNm;
    // 16. Folders (wide text, terminated).
    char16_t CacheFolder[kEngFolderChars];
    char16_t BaseFolder[kEngFolderChars];
    // 17.
    TDevice* Device;
    // 18.
    TEngineOps Ops;
    // 19. Row t: temperature 15 + t; [0] the temperature, [1 + p] the gain of pixel p.
    float TemperatureGain[kEngTempGainRows][kEngTempGainRowLength];
    // 20. Capture memory of the exposure search.
    std::uint32_t LastNetPeak;
    std::uint32_t LastExposure;
    // 21. Calibration load status of this instrument's files (0 loaded, -1
    // failed), one entry per slot. Kept per instrument so that one
    // instrument's failed load never blocks another's dark calibration.
    std::int32_t LoadStatus[kCalibrationSlots];
    // 22. Why the last sequence failed (TEngFailure, engine_measure.h); 0
    // after a sequence that succeeded.
    std::int32_t FailureCode;
};

// ---- Context ----

// Zeroes the whole context.
void EngClear(TMeasureEngine* engine);
// Binds the operation table and the device values (DevBindEngine), then the
// defaults (EngApplyDefaults).
void EngSetDefaults(TMeasureEngine* engine);
// The defaults that do not come from the device; StartNm .. LongExposure,
// HasShutter and SensorType must already be in the context.
void EngApplyDefaults(TMeasureEngine* engine);
// Clears Opened, frees everything the context owns; pointers become null.
void EngFreeBuffers(TMeasureEngine* engine);
// Sets AutoDark.
void EngSetAutoDark(TMeasureEngine* engine, std::int32_t autoDark);

// The six coefficients used when the instrument has none.
extern const float kEngDefaultCoefficients[6];
// PixelWavelength[p] for p < PixelCount from WavelengthCoefficients
// (single precision, powers by repeated multiplication).
void EngComputePixelWavelengths(TMeasureEngine* engine);

// ---- Calibration files parsed from their bytes ----
// Each returns true when the file loaded; on false the engine holds what a
// failed load leaves (see each). None reads outside [data, data + size).

// "/SYS1/CALWAV.CFG": exactly 24 bytes of six float32. PixelWavelength is
// computed either way; a refused file gives the default coefficients and
// CoefficientCount 6.
bool EngParseWavelengthCoefficients(TMeasureEngine* engine, const std::uint8_t* data,
                                    std::uint32_t size);
// "/SYS1/LINEAR.CFG": float32[n], n <= 65536; the rest 1.0. Refused: 1.0 everywhere.
bool EngParseLinearity(TMeasureEngine* engine, const std::uint8_t* data, std::uint32_t size);
// "/SYS1/CALPOINT.CFG": float32[n], n <= 1024; the rest 1.0. Refused: 1.0 for every pixel.
bool EngParsePixelGains(TMeasureEngine* engine, const std::uint8_t* data, std::uint32_t size);
// "/SYS1/WaveLengthShift.CFG": at most 8 lines "wavelength TAB shift"; the
// table gets n + 2 pairs. Refused: ShiftTable unchanged.
bool EngParseWavelengthShift(TMeasureEngine* engine, const std::uint8_t* data, std::uint32_t size);
// "/SYS1/StrayLight.CFG": line 1 StrayFactor, line 2 (and any later line)
// StrayCutoffNm. Refused: both unchanged.
bool EngParseStrayLight(TMeasureEngine* engine, const std::uint8_t* data, std::uint32_t size);
// "/SYS1/matrixC.txt": n rows of n TAB-terminated values, n = the TABs of
// row 1, 1 <= n <= PixelCount. Refused: Matrix unchanged.
bool EngParseMatrix(TMeasureEngine* engine, const std::uint8_t* data, std::uint32_t size);
// "/SYS1/mgain.txt": at most 32 lines "low TAB high TAB n TAB factor".
// Refused: the one default record {400, 500, 0, 1}.
bool EngParseBandGain(TMeasureEngine* engine, const std::uint8_t* data, std::uint32_t size);
// "/SYS1/spdwls.txt": tagged header and 88-byte records. Keeps a copy of the
// file. Refused: no copy, WavelengthTable count 0.
bool EngParseWavelengthTable(TMeasureEngine* engine, const std::uint8_t* data, std::uint32_t size);
// "/SYS1/spdratio.txt": tagged header and 20 records of 4116 bytes, exactly
// 82352 bytes. Creates RatioResult afresh and keeps a copy of the file.
// Refused: no copy, RatioResult flat 1.0 from 380 to 780 nm.
bool EngParseRatioSpectrum(TMeasureEngine* engine, const std::uint8_t* data, std::uint32_t size);
// "/SYS1/CM01.txt" (which 0) or "/SYS1/CM02.txt" (which 1): replaces that
// set by a fresh one with 20 default items, then the file's items. Refused:
// every item at its default.
bool EngParseCalibrationMatrixSet(TMeasureEngine* engine, int which, const std::uint8_t* data,
                                  std::uint32_t size);
// "/SYS1/_TEMPGAIN.CFG": exactly 69480 or 69450 bytes, 30 lines of 257
// TAB-separated values. Refused: TemperatureGain unchanged.
bool EngParseTemperatureGains(TMeasureEngine* engine, const std::uint8_t* data, std::uint32_t size);

// Sizes and layout of the tagged table files.
constexpr std::uint32_t kTableHeaderSize = 32;
constexpr std::uint32_t kTableRecords = 20;
constexpr std::uint32_t kWavelengthRecordSize = 88;
constexpr std::uint32_t kWavelengthTableFileSize =
    kTableHeaderSize + kTableRecords * kWavelengthRecordSize;  // 1792
constexpr std::uint32_t kRatioRecordSize = 4116;
constexpr std::uint32_t kRatioFileSize =
    kTableHeaderSize + kTableRecords * kRatioRecordSize;  // 82352
constexpr std::uint32_t kRatioRecordValues = 1024;
constexpr std::uint32_t kRatioMaxCopied = 1000;
constexpr std::uint32_t kTempGainSizeCrLf = 69480;
constexpr std::uint32_t kTempGainSizeLf = 69450;
constexpr std::uint32_t kLinearityFileMax = kEngLinearitySize * 4;  // 262144
constexpr std::uint32_t kPixelGainFileMax = kEngMaxPixels * 4;      // 4096

// The default wavelength-table file (version 0x01000000, 20 records, record
// 0 selected, 10 pairs each; every record its number, 0 pairs in use, ten
// pairs (380, 0)) into a buffer of 1792 bytes.
void DevDefaultWavelengthTableFile(std::uint8_t* buffer);
// Count and pairs of one record of a wavelength-table file of size bytes:
// 1, or 0 with count 0 when the record lies outside the file, its number
// does not match, or its pair count is beyond 10.
int DevWavelengthTableRecord(const std::uint8_t* file, std::uint32_t size, std::uint32_t record,
                             TShiftTable* destination);

// The flat ratio spectrum of a refused or missing ratio file.
void EngFlatRatioSpectrum(TSpectrum* spectrum);
// A fresh set with the 20 default items (Number = position, IsDefault 1,
// "NoName", identity); null when memory is short.
TCalibrationMatrixSet* EngNewCalibrationMatrixSet();
void EngResetCalibrationMatrixSet(TCalibrationMatrixSet* set);

// ---- Cache folder ----

// The base folder of the engine's per-instrument folders: the user's cache
// location ($XDG_CACHE_HOME, else $HOME/.cache) and "lumora/calc/"; empty
// when neither is known or the text does not fit the context.
std::u16string EngDefaultBaseFolder();
// A serial made safe as one folder name: every character other than a
// letter, a digit, '-', '_' or '.' becomes '_', a name of dots only has
// them replaced, an empty name becomes "_".
std::string EngSafeFolderName(const std::string& text);
// BaseFolder = base; CacheFolder = base, the first three characters of the
// serial, '/', the serial, '/', "Device", '/' (serial made safe). A text
// that does not fit leaves CacheFolder empty. Creates the folder with its
// parents when it is not empty; a folder that cannot be created is ignored.
void EngBuildCacheFolder(TMeasureEngine* engine, const char16_t* base, const char* serial);

// Paths of the calibration files in the instrument's file system.
constexpr char16_t kCalPathWavelength[] = u"/SYS1/CALWAV.CFG";
constexpr char16_t kCalPathLinearity[] = u"/SYS1/LINEAR.CFG";
constexpr char16_t kCalPathPixelGain[] = u"/SYS1/CALPOINT.CFG";
constexpr char16_t kCalPathShift[] = u"/SYS1/WaveLengthShift.CFG";
constexpr char16_t kCalPathStrayLight[] = u"/SYS1/StrayLight.CFG";
constexpr char16_t kCalPathMatrix[] = u"/SYS1/matrixC.txt";
constexpr char16_t kCalPathBandGain[] = u"/SYS1/mgain.txt";
constexpr char16_t kCalPathRatio[] = u"/SYS1/spdratio.txt";
constexpr char16_t kCalPathWavelengthTable[] = u"/SYS1/spdwls.txt";
constexpr char16_t kCalPathCm01[] = u"/SYS1/CM01.txt";
constexpr char16_t kCalPathCm02[] = u"/SYS1/CM02.txt";
constexpr char16_t kCalPathTemperatureGain[] = u"/SYS1/_TEMPGAIN.CFG";
