/*
 * Converts the instrument's little-endian wire blocks to and from the records the rest of the
 * program uses. Every parser and builder rests on the byte-wise Get and Put helpers, so host byte
 * order never matters. DevParseInfo and DevParseSensorConfig read the open-time blocks, and
 * DevInfoGeometry and DevSensorGeometry check their figures. DevMapResult then copies a
 * measurement's spectrum, values and raw blocks into a result. The block builders zero the whole
 * block, then write the code word and their fields; the only shared data is the constant model
 * table.
 */
#include "device/device_blocks.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/shims.h"

// Assembled low byte first: bytes 0x34 0x12 give 0x1234.
std::uint16_t DevGetU16(const void* block, std::size_t offset) {
    const auto* b = static_cast<const std::uint8_t*>(block) + offset;
    return static_cast<std::uint16_t>(b[0] | b[1] << 8);
}

std::uint32_t DevGetU32(const void* block, std::size_t offset) {
    const auto* b = static_cast<const std::uint8_t*>(block) + offset;
    // Each byte is widened to uint32 before shifting, so b[3] << 24 never shifts into the sign bit
    // of an int.
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
           std::uint32_t(b[3]) << 24;
}

// The same 32 bits read as signed: bytes FF FF FF FF give -1.
std::int32_t DevGetI32(const void* block, std::size_t offset) {
    return static_cast<std::int32_t>(DevGetU32(block, offset));
}

float DevGetF32(const void* block, std::size_t offset) {
    std::uint32_t bits = DevGetU32(block, offset);
    float f;
    // memcpy moves the bit pattern without reading a uint32 as a float; NaN and infinities come
    // through unchanged, so callers test isfinite themselves.
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

void DevPutU16(void* block, std::size_t offset, std::uint16_t v) {
    auto* b = static_cast<std::uint8_t*>(block) + offset;
    b[0] = static_cast<std::uint8_t>(v);
    b[1] = static_cast<std::uint8_t>(v >> 8);
}

void DevPutU32(void* block, std::size_t offset, std::uint32_t v) {
    auto* b = static_cast<std::uint8_t*>(block) + offset;
    for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void DevPutF32(void* block, std::size_t offset, float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    // Written through DevPutU32, so DevGetF32 at the same offset reads back the identical bits.
    DevPutU32(block, offset, bits);
}

// The hardware bytes come second-number first at 22 and 23, and the firmware bytes in build,
// patch, minor, major order at 28..31. The serial field need not be terminated, so byte 20 is set.
void DevParseInfo(const std::uint8_t* block, TDeviceInfo* info) {
    info->ValueCount = DevGetF32(block, 4);
    info->StartNm = DevGetF32(block, 8);
    info->EndNm = DevGetF32(block, 12);
    info->Fourth = DevGetF32(block, 16);
    info->ModelCode = DevGetU16(block, 20);
    info->HwSecond = block[22];
    info->HwFirst = block[23];
    info->FwBuild = block[28];
    info->FwPatch = block[29];
    info->FwMinor = block[30];
    info->FwMajor = block[31];
    info->HwLetter1 = DevGetU16(block, 36);
    info->HwLetter2 = DevGetU16(block, 38);
    std::memcpy(info->Serial, block + 40, 20);
    info->Serial[20] = '\0';
}

void DevParseSensorConfig(const std::uint8_t* block, TSensorConfig* config) {
    // Only the sensor type at 4 and the pixel count at 32 are used; the count is checked later by
    // DevSensorGeometry.
    config->SensorType = DevGetI32(block, 4);
    config->PixelCount = DevGetI32(block, 32);
}

namespace {

// A float from the instrument that is to become a whole number in lo..hi.
bool wholeInRange(float v, float lo, float hi) {
    // The bound is hi + 1, exclusive, so that the later truncation lands at most on hi: 1001.9
    // passes for hi 1001 and becomes 1001, while 1002.0 fails. NaN fails isfinite, and -0.5 fails
    // v >= lo.
    return std::isfinite(v) && v >= lo && v < hi + 1.0f;
}

// Wavelengths the spectrum grid may start and end at.
constexpr float kMinWavelength = 0.0f;
constexpr float kMaxWavelength = 100000.0f;

}  // namespace

bool DevInfoGeometry(const TDeviceInfo& info, std::int32_t* startNm, std::int32_t* endNm,
                     std::int32_t* valueCount) {
    if (!wholeInRange(info.ValueCount, 1.0f, float(kMaxValueCount))) return false;
    if (!wholeInRange(info.StartNm, kMinWavelength, kMaxWavelength)) return false;
    if (!wholeInRange(info.EndNm, kMinWavelength, kMaxWavelength)) return false;
    // The range checks above keep these casts within int32.
    auto count = static_cast<std::int32_t>(info.ValueCount);
    auto start = static_cast<std::int32_t>(info.StartNm);
    auto end = static_cast<std::int32_t>(info.EndNm);
    // Start 380 and end 780 need 401 values, so a ValueCount of 400 is refused here.
    if (count < 1 || end < start || end - start + 1 > count) return false;
    *startNm = start;
    *endNm = end;
    *valueCount = count;
    return true;
}

bool DevSensorGeometry(const TSensorConfig& config) {
    return config.PixelCount >= 1 && config.PixelCount <= kMaxPixelCount;
}

void DevHardwareVersionText(const TDeviceInfo& info, char* text, std::size_t size) {
    // The letters are offsets from 'A': HwFirst 3, HwSecond 5, letters 0 and 2 give
    // "HWVer:1.3.5AC". snprintf cuts the text to size.
    std::snprintf(text, size, "HWVer:1.%d.%d%c%c", info.HwFirst, info.HwSecond,
                  static_cast<char>('A' + info.HwLetter1), static_cast<char>('A' + info.HwLetter2));
}

void DevFirmwareVersionText(const TDeviceInfo& info, char* text, std::size_t size) {
    // The ".B" build suffix appears only for a nonzero build.
    if (info.FwBuild != 0)
        std::snprintf(text, size, "FWVer:%d.%d.%d.B%d", info.FwMajor, info.FwMinor, info.FwPatch,
                      info.FwBuild);
    else
        std::snprintf(text, size, "FWVer:%d.%d.%d", info.FwMajor, info.FwMinor, info.FwPatch);
}

bool DevIsOldFirmwareVersion(const TDeviceInfo& info) {
    // 1.1.6 gives 10106 and counts as old; 1.1.7 gives 10107 and does not.
    return info.FwMajor * 10000 + info.FwMinor * 100 + info.FwPatch < 10107;
}

namespace {

// Columns follow TModelEntry: code, name, temperature compensation, shutter, automatic dark,
// RX610T family.
const TModelEntry kModels[] = {
    {162, "RX410N", false, false, false, false},
    {163, "RX410S", false, false, false, false},
    {164, "KD-580", false, false, false, false},
    {165, "RX410D", true, false, false, false},
    {167, "RX410NPLUS", false, false, false, false},
    {168, "PB-306", false, false, false, false},
    {169, "ZB900", false, false, false, false},
    {170, "HT300N", false, false, false, false},
    {171, "LQM800", false, false, false, false},
    {172, "RX410N PREMIUM", false, false, false, false},
    {173, "RX410S PREMIUM", false, true, true, false},
    {174, "ZB901", false, false, false, false},
    {175, "VK800N", false, false, false, false},
    {176, "VS900N", false, false, false, false},
    {177, "WR5008", false, false, false, false},
    {178, "QF730N", false, false, false, false},
    {179, "KD-680", false, false, false, false},
    {180, "HT500N", false, true, false, false},
    {181, "WN004", true, false, false, false},
    {193, "RX610T", false, true, true, true},
    {194, "TS140N", false, true, true, true},
    {197, "TS140N", false, true, true, true},
};

}  // namespace

TModelEntry DevModelLookup(std::uint16_t code) {
    for (const auto& m : kModels)
        if (m.Code == code) return m;
    // An unknown code keeps the code asked for, with all capabilities false.
    return TModelEntry{code, "RX410X", false, false, false, false};
}

bool DevReadsGainsAtOpen(std::uint16_t protocolVersion, std::uint16_t modelCode) {
    // Code 197 is not among the exceptions, so it follows the protocol version like any other
    // model.
    return protocolVersion >= 0x106 || modelCode == 193 || modelCode == 194;
}

bool DevReadsMatrixAtOpen(std::uint16_t protocolVersion, std::uint16_t modelCode) {
    return protocolVersion >= 0x107 || modelCode == 193 || modelCode == 194;
}

void DevParseValues(const std::uint8_t* block, TDeviceValues* v) {
    v->X = DevGetF32(block, 4);
    v->Y = DevGetF32(block, 8);
    v->Up = DevGetF32(block, 12);
    v->Vp = DevGetF32(block, 16);
    // Cct and Lux are unsigned integers on the wire; the others are floats.
    v->Cct = DevGetU32(block, 20);
    v->CriRa = DevGetF32(block, 24);
    for (int i = 0; i < 15; ++i) v->CriR[i] = DevGetF32(block, 28 + 4 * i);
    v->Lux = DevGetU32(block, 88);
    v->DeltaX = DevGetF32(block, 96);
    v->DeltaY = DevGetF32(block, 100);
    v->DeltaUp = DevGetF32(block, 104);
    v->DeltaVp = DevGetF32(block, 108);
    v->FootCandles = DevGetF32(block, 112);
    v->Purity = DevGetF32(block, 116);
    v->DominantWl = DevGetF32(block, 120);
    v->Ppfd = DevGetF32(block, 132);
    v->PfdR = DevGetF32(block, 136);
    v->PfdG = DevGetF32(block, 140);
    v->PfdB = DevGetF32(block, 144);
    v->PctFlicker = DevGetF32(block, 156);
}

void DevApplyValues(TMeasureResult* r, const TDeviceValues* values) {
    TDeviceValues zero{};
    // A null block applies a zeroed record, so every field listed here is reset. Index 0 of Yxy
    // and Yupvp is left as it was.
    const TDeviceValues& v = values ? *values : zero;
    r->Yxy[1] = v.X;
    r->Yxy[2] = v.Y;
    r->Yupvp[1] = v.Up;
    r->Yupvp[2] = v.Vp;
    r->Cct = v.Cct;
    r->CriRa = v.CriRa;
    for (int i = 0; i < 15; ++i) r->CriR[i] = v.CriR[i];
    r->Lux = static_cast<float>(v.Lux);
    r->DeltaX = v.DeltaX;
    r->DeltaY = v.DeltaY;
    r->DeltaUp = v.DeltaUp;
    r->DeltaVp = v.DeltaVp;
    r->FootCandles = v.FootCandles;
    r->Purity = v.Purity;
    r->DominantWl = v.DominantWl;
    r->Ppfd = v.Ppfd;
    r->PfdR = v.PfdR;
    r->PfdG = v.PfdG;
    r->PfdB = v.PfdB;
    r->PctFlicker = v.PctFlicker;
}

bool DevMapResult(TMeasureResult* result, const std::uint8_t* spectrumBlock,
                  std::int32_t valueCount, std::int32_t startNm, std::int32_t endNm,
                  const std::uint8_t* valuesBlock, const std::uint8_t* rawBlock,
                  std::int32_t pixelCount) {
    // Every check runs before any write, so a refusal leaves the result untouched.
    if (valueCount < 1 || valueCount > kMaxValueCount) return false;
    if (endNm < startNm || endNm - startNm + 1 > valueCount) return false;
    if (pixelCount < 1 || pixelCount > kMaxPixelCount || pixelCount > kRawPixelCapacity)
        return false;
    // The float at 8 is both the spectrum's Scale and PeakValue.
    const float peak = DevGetF32(spectrumBlock, 8);
    if (!std::isfinite(peak)) return false;
    if (!result->Spectrum) return false;

    TDeviceValues values;
    // values stays unset without a block; DevApplyValues then gets null and writes zeros.
    if (valuesBlock) DevParseValues(valuesBlock, &values);
    DevApplyValues(result, valuesBlock ? &values : nullptr);

    TSpectrum* s = result->Spectrum;
    // Only end - start + 1 values are copied. With ValueCount 450 and 380..780, 401 values are
    // taken from the front of the block.
    const int count = endNm - startNm + 1;
    s->Count = count;
    s->StartNm = static_cast<float>(startNm);
    s->EndNm = static_cast<float>(endNm);
    s->Scale = peak;
    for (int i = 0; i < count; ++i)
        s->Values[i] = DevGetF32(spectrumBlock, kSpectrumHeaderSize + 4 * i);
    s->Span = 0.0f;
    s->Step = 0.0f;
    result->PeakWl = DevGetF32(spectrumBlock, 12);
    result->PeakValue = peak;
    result->IntegrationTime = DevGetI32(spectrumBlock, 4);
    // The cast cannot overflow, since pixelCount is at most 1024.
    result->RawPixelCount = static_cast<std::int16_t>(pixelCount);
    for (int i = 0; i < pixelCount; ++i)
        result->RawPixels[i] = DevGetU16(rawBlock, kRawHeaderSize + 2 * i);
    return true;
}

void DevBuildGainsBlock(std::uint8_t* block, std::uint16_t code, const float gains[3],
                        float spdGain) {
    // The 16-bit code is written as a 32-bit word, so its upper half is zero. Bytes 20..51 stay
    // zero.
    std::memset(block, 0, kGainsBlockSize);
    DevPutU32(block, 0, code);
    for (int i = 0; i < 3; ++i) DevPutF32(block, 4 + 4 * i, gains[i]);
    DevPutF32(block, 16, spdGain);
}

bool DevParseGainsBlock(const std::uint8_t* block, float gains[3], float* spdGain) {
    float g[4];
    for (int i = 0; i < 4; ++i) {
        // All four gains are checked before any output is written, so a failure leaves gains and
        // spdGain untouched.
        g[i] = DevGetF32(block, 4 + 4 * i);
        if (!std::isfinite(g[i])) return false;
    }
    for (int i = 0; i < 3; ++i) gains[i] = g[i];
    *spdGain = g[3];
    return true;
}

bool DevParseMatrixBlock(const std::uint8_t* block, double matrix[9], char* name,
                         std::size_t nameSize) {
    double m[9];
    for (int i = 0; i < 9; ++i) {
        m[i] = SpcReadSwappedDouble(block + 40 + 8 * i);
        if (!std::isfinite(m[i])) return false;
    }
    // The matrix is copied only after all nine values were found finite.
    for (int i = 0; i < 9; ++i) matrix[i] = m[i];
    if (name && nameSize > 0) {
        // The name field is 32 bytes and need not be terminated.
        std::size_t n = 0;
        // Copying stops at the first zero byte, after 32 bytes, or when one byte remains for the
        // terminator. A nameSize of 10 copies at most 9 characters.
        while (n < kMatrixNameSize && n + 1 < nameSize && block[8 + n] != 0) {
            name[n] = static_cast<char>(block[8 + n]);
            ++n;
        }
        name[n] = '\0';
    }
    return true;
}

void DevBuildClockBlock(std::uint8_t* block, std::uint16_t code, int second, int minute, int hour,
                        int day, int month, int year) {
    std::memset(block, 0, kClockBlockSize);
    DevPutU32(block, 0, code);
    const int v[6] = {second, minute, hour, day, month, year};
    // Written as 32-bit words at 4..24 in second, minute, hour, day, month, year order. A negative
    // int is stored as its two's-complement bits.
    for (int i = 0; i < 6; ++i) DevPutU32(block, 4 + 4 * i, static_cast<std::uint32_t>(v[i]));
}

bool DevBuildPathBlock(std::uint8_t* block, std::uint16_t code, const char16_t* path) {
    if (!path) return false;
    std::size_t n = 0;
    while (path[n] != 0) {
        // The 64th character fails the path before the block is touched. At 63 characters the text
        // ends at byte 130, and the memset leaves the terminator at 130..131.
        if (++n > kPathMaxChars) return false;
    }
    if (n == 0) return false;
    std::memset(block, 0, kPathBlockSize);
    // Unlike the gains and clock blocks, the code goes in as a 16-bit word.
    DevPutU16(block, 0, code);
    for (std::size_t i = 0; i < n; ++i) DevPutU16(block, 4 + 2 * i, path[i]);
    return true;
}

namespace {

// Matches the value buffer of 140 bytes in DevParseSubModelInfo, terminator included.
constexpr std::size_t kMaxInfoLine = 139;

// The next line of [pos, size): its text up to the first CR LF. False when
// there is no CR LF or the line is too long.
bool nextLine(const char* text, std::size_t size, std::size_t* pos, const char** line,
              std::size_t* len) {
    // i + 1 < size keeps text[i + 1] inside the buffer. A lone CR or LF does not end a line, and a
    // zero byte gets no special treatment.
    for (std::size_t i = *pos; i + 1 < size; ++i) {
        if (text[i] == '\r' && text[i + 1] == '\n') {
            *line = text + *pos;
            *len = i - *pos;
            *pos = i + 2;
            // The position advances even past an over-long line, but the caller fails on the false
            // result.
            return *len <= kMaxInfoLine;
        }
    }
    return false;
}

// The value of a line: what follows its first colon (empty without one).
void lineValue(const char* line, std::size_t len, char* out, std::size_t outSize) {
    std::size_t i = 0;
    while (i < len && line[i] != ':') ++i;
    // Without a colon, i becomes len and the value is empty. With "Ver: 12" the value is " 12",
    // whose leading space strtoll skips.
    i = i < len ? i + 1 : len;
    std::size_t n = 0;
    while (i < len && n + 1 < outSize) out[n++] = line[i++];
    out[n] = '\0';
}

// Leading decimal digits as the C library reads them, clamped to int32.
std::int32_t leadingInt(const char* s) {
    errno = 0;
    // strtoll gives 0 when there are no digits ("abc" gives 0). "99999999999" is clamped to
    // INT32_MAX.
    long long v = std::strtoll(s, nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

}  // namespace

bool DevParseSubModelInfo(const char* text, std::size_t size, TSubModelInfo* info) {
    if (!text) return false;
    std::size_t pos = 0;
    const char* line[3];
    std::size_t len[3];
    // The three lines must come first and in order; text after the third CR LF is ignored.
    for (int i = 0; i < 3; ++i)
        if (!nextLine(text, size, &pos, &line[i], &len[i])) return false;
    char value[kMaxInfoLine + 1];
    lineValue(line[0], len[0], value, sizeof value);
    const std::int32_t ver = leadingInt(value);
    lineValue(line[1], len[1], value, sizeof value);
    const std::int32_t id = leadingInt(value);
    // info is written only after all three lines were found. SN keeps at most 31 characters and
    // its terminator.
    info->Ver = ver;
    info->ID = id;
    lineValue(line[2], len[2], info->SN, sizeof info->SN);
    return true;
}
