// Wire blocks that the instrument sends or receives, the model table and the
// version rules. Pure functions over bytes: no transport, no device lock.
// Every multi-byte field is little-endian; the first word of a block is the
// code word and carries no value.
#pragma once

#include <cstddef>
#include <cstdint>

#include "colour/records.h"

constexpr int kInfoBlockSize = 80;
constexpr int kSensorBlockSize = 44;
constexpr int kValuesBlockSize = 164;
constexpr int kSpectrumHeaderSize = 16;
constexpr int kRawHeaderSize = 4;
constexpr int kStatusBlockSize = 12;
constexpr int kWordBlockSize = 8;
constexpr int kTemperatureBlockSize = 8;
constexpr int kGainsBlockSize = 52;
constexpr int kParamBlockSize = 32;
constexpr int kMatrixBlockSize = 168;
constexpr int kMatrixNameSize = 32;
constexpr int kClockBlockSize = 40;
constexpr int kFileInfoBlockSize = 12;
constexpr int kPathBlockSize = 132;
constexpr int kPathMaxChars = 63;

// Limits of what the records and the work blocks hold. An instrument that
// reports more is refused.
constexpr int kMaxValueCount = kSpectrumCapacity;                  // spectrum values (1001)
constexpr int kMaxPixelCount = 1024;                               // raw detector counts
constexpr int kSpectrumWorkSize = kSpectrumHeaderSize + 4 * 1024;  // 4112
constexpr int kRawWorkSize = kRawHeaderSize + 2 * kMaxPixelCount;  // 2052
constexpr std::uint32_t kMaxPieceSize = 1048576;                   // 1 MiB work buffer
constexpr int kMatrixCount = 20;                                   // matrices 0..19

// Status words of the instrument (status block, word at 4).
constexpr std::uint32_t kStateBusy = 1;
constexpr std::uint32_t kStateFinished = 0x8000;

// Little-endian field access.
std::uint16_t DevGetU16(const void* block, std::size_t offset);
std::uint32_t DevGetU32(const void* block, std::size_t offset);
std::int32_t DevGetI32(const void* block, std::size_t offset);
float DevGetF32(const void* block, std::size_t offset);
void DevPutU16(void* block, std::size_t offset, std::uint16_t v);
void DevPutU32(void* block, std::size_t offset, std::uint32_t v);
void DevPutF32(void* block, std::size_t offset, float v);

// Device information (80 bytes, read at open).
struct TDeviceInfo {
    float ValueCount;  // number of spectrum values
    float StartNm;
    float EndNm;
    float Fourth;  // a fourth figure, not used
    std::uint16_t ModelCode;
    std::uint8_t HwSecond;  // hardware version, second number
    std::uint8_t HwFirst;   // hardware version, first number
    std::uint8_t FwBuild;
    std::uint8_t FwPatch;
    std::uint8_t FwMinor;
    std::uint8_t FwMajor;
    std::uint16_t HwLetter1;  // 0 = letter A
    std::uint16_t HwLetter2;
    char Serial[21];  // 20 bytes of the block, always terminated
};

// Sensor configuration (44 bytes, read at open).
struct TSensorConfig {
    std::int32_t SensorType;
    std::int32_t PixelCount;
};

void DevParseInfo(const std::uint8_t* block, TDeviceInfo* info);
void DevParseSensorConfig(const std::uint8_t* block, TSensorConfig* config);

// Geometry of the device information, checked: value count 1..1001, start and
// end whole wavelengths with end >= start, and the spectrum of end - start + 1
// values no longer than the values the instrument sends. Floats truncate
// toward zero. False (outputs untouched) when any of it is out of range.
bool DevInfoGeometry(const TDeviceInfo& info, std::int32_t* startNm, std::int32_t* endNm,
                     std::int32_t* valueCount);
// Pixel count 1..1024.
bool DevSensorGeometry(const TSensorConfig& config);

// Version texts ("HWVer:1.3.5AC", "FWVer:2.3.4" or "FWVer:2.3.4.B7") into
// 32-byte buffers.
void DevHardwareVersionText(const TDeviceInfo& info, char* text, std::size_t size);
void DevFirmwareVersionText(const TDeviceInfo& info, char* text, std::size_t size);
// True when major x 10000 + minor x 100 + patch is below 10107 (1.1.7).
bool DevIsOldFirmwareVersion(const TDeviceInfo& info);

// Model table.
struct TModelEntry {
    std::uint16_t Code;
    const char* Name;
    bool TempCompensation;
    bool HasShutter;
    bool AutoDark;
    bool Rx610tFamily;  // codes 193, 194, 197
};
// The entry of the code; unknown codes give "RX410X" with no capabilities.
TModelEntry DevModelLookup(std::uint16_t code);
// The gains are read at open from protocol 0x106, the matrix and fast mode
// from 0x107; model codes 193 and 194 read both at any version.
bool DevReadsGainsAtOpen(std::uint16_t protocolVersion, std::uint16_t modelCode);
bool DevReadsMatrixAtOpen(std::uint16_t protocolVersion, std::uint16_t modelCode);

// Device-computed values (164 bytes).
struct TDeviceValues {
    float X, Y;    // chromaticity x, y
    float Up, Vp;  // u', v'
    std::uint32_t Cct;
    float CriRa;
    float CriR[15];
    std::uint32_t Lux;
    float DeltaX, DeltaY, DeltaUp, DeltaVp;
    float FootCandles;
    float Purity;
    float DominantWl;
    float Ppfd;
    float PfdR, PfdG, PfdB;
    float PctFlicker;
};
void DevParseValues(const std::uint8_t* block, TDeviceValues* values);
// Writes the fields of the values block into the result (null: zeros).
void DevApplyValues(TMeasureResult* result, const TDeviceValues* values);

// Fills a result from the spectrum block (16 + 4 x valueCount bytes), the
// values block (null: zeros) and the raw block (4 + 2 x pixelCount bytes):
// the values, the measured spectrum (startNm..endNm, scale = peak value, step
// 0), peak wavelength, peak value, integration time and the raw counts.
// False, with the result untouched, when the geometry is out of range (see
// DevInfoGeometry and DevSensorGeometry) or the peak value is not finite.
bool DevMapResult(TMeasureResult* result, const std::uint8_t* spectrumBlock,
                  std::int32_t valueCount, std::int32_t startNm, std::int32_t endNm,
                  const std::uint8_t* valuesBlock, const std::uint8_t* rawBlock,
                  std::int32_t pixelCount);

// Gains block (52 bytes): Gains[0..2] at 4, 8, 12 and the spectrum gain at 16.
void DevBuildGainsBlock(std::uint8_t* block, std::uint16_t code, const float gains[3],
                        float spdGain);
// False when any value is not finite (outputs untouched).
bool DevParseGainsBlock(const std::uint8_t* block, float gains[3], float* spdGain);

// Correction matrix record (168 bytes): name (32 bytes) at 8, nine doubles
// at 40 with the high half first. False when a value is not finite.
bool DevParseMatrixBlock(const std::uint8_t* block, double matrix[9], char* name,
                         std::size_t nameSize);

// Clock block (40 bytes).
void DevBuildClockBlock(std::uint8_t* block, std::uint16_t code, int second, int minute, int hour,
                        int day, int month, int year);

// Path block (132 bytes): the path as UTF-16 with its terminator at 4. False
// when the path is empty or longer than 63 characters.
bool DevBuildPathBlock(std::uint8_t* block, std::uint16_t code, const char16_t* path);

// Sub-model information of the device information file.
struct TSubModelInfo {
    std::int32_t Ver;
    std::int32_t ID;
    char SN[32];
};
// Parses "Ver:..\r\nID:..\r\nSN:..\r\n"; lines longer than 139 characters or
// without their CR LF fail. False leaves the info untouched.
bool DevParseSubModelInfo(const char* text, std::size_t size, TSubModelInfo* info);
