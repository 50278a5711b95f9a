// Opening the measurement engine: every calibration file read from the
// instrument's file system into the context, the load status of each, the
// cache folder and the warm-up read.
#include "device/engine_open.h"

#include "base/shims.h"
#include "device/device.h"
#include "device/engine_callbacks.h"
#include "device/engine_support.h"
#include "device/file_transfer.h"

namespace {

using TParser = bool (*)(TMeasureEngine*, const std::uint8_t*, std::uint32_t);

// Largest file that is downloaded at all: the exact limit of the binary
// tables, generous ones for the texts. An instrument claiming more is
// refused before anything is allocated.
constexpr std::uint32_t kTextFileMax = 1u << 20;
constexpr std::uint32_t kMatrixFileMax = 16u << 20;

// The file into memory (size query, buffer, download) and through its
// parser; a file that cannot be had goes through the parser as nothing, so
// that the table gets what a failed load leaves.
bool loadFile(TMeasureEngine* e, const char16_t* path, std::uint32_t maxSize, TParser parse) {
    TDevice* d = e->Device;
    const std::uint32_t size = d ? DevDeviceFileSize(d, path) : 0;
    std::uint8_t* buffer =
        size > 0 && size <= maxSize ? static_cast<std::uint8_t*>(SpcAlloc(size)) : nullptr;
    std::uint32_t received = 0;
    const bool have =
        buffer && DevReadDeviceFile(d, buffer, size, &received, path) && received <= size;
    const bool loaded = have ? parse(e, buffer, received) : (parse(e, nullptr, 0), false);
    SpcFree(buffer);
    return loaded;
}

bool parseCm01(TMeasureEngine* e, const std::uint8_t* data, std::uint32_t size) {
    return EngParseCalibrationMatrixSet(e, 0, data, size);
}
bool parseCm02(TMeasureEngine* e, const std::uint8_t* data, std::uint32_t size) {
    return EngParseCalibrationMatrixSet(e, 1, data, size);
}

}  // namespace

void EngSetCacheFolder(TMeasureEngine* e, const char16_t* base) {
    EngBuildCacheFolder(e, base, e->Device ? e->Device->Serial : "");
}

bool EngLoadWavelengthCoefficients(TMeasureEngine* e) {
    return loadFile(e, kCalPathWavelength, 24, EngParseWavelengthCoefficients);
}
bool EngLoadLinearity(TMeasureEngine* e) {
    return loadFile(e, kCalPathLinearity, kLinearityFileMax, EngParseLinearity);
}
bool EngLoadPixelGains(TMeasureEngine* e) {
    return loadFile(e, kCalPathPixelGain, kPixelGainFileMax, EngParsePixelGains);
}
bool EngLoadWavelengthShift(TMeasureEngine* e) {
    return loadFile(e, kCalPathShift, kTextFileMax, EngParseWavelengthShift);
}
bool EngLoadStrayLight(TMeasureEngine* e) {
    return loadFile(e, kCalPathStrayLight, kTextFileMax, EngParseStrayLight);
}
bool EngLoadMatrix(TMeasureEngine* e) {
    return loadFile(e, kCalPathMatrix, kMatrixFileMax, EngParseMatrix);
}
bool EngLoadBandGain(TMeasureEngine* e) {
    return loadFile(e, kCalPathBandGain, kTextFileMax, EngParseBandGain);
}
bool EngLoadRatioSpectrum(TMeasureEngine* e) {
    return loadFile(e, kCalPathRatio, kRatioFileSize, EngParseRatioSpectrum);
}
bool EngLoadWavelengthTable(TMeasureEngine* e) {
    return loadFile(e, kCalPathWavelengthTable, kTextFileMax, EngParseWavelengthTable);
}
bool EngLoadCalibrationMatrices(TMeasureEngine* e) {
    const bool first = loadFile(e, kCalPathCm01, kTextFileMax, parseCm01);
    const bool second = loadFile(e, kCalPathCm02, kTextFileMax, parseCm02);
    return first && second;
}
bool EngLoadTemperatureGains(TMeasureEngine* e) {
    return loadFile(e, kCalPathTemperatureGain, kTempGainSizeCrLf, EngParseTemperatureGains);
}

bool EngCoreCalibrationLoaded(const TMeasureEngine* e) {
    const int last = engine_detail::isMatrixSensor(e) ? kSlotBandGain : kSlotStrayLight;
    for (int slot = kSlotWavelength; slot <= last; ++slot)
        if (e->LoadStatus[slot] == kLoadFailed) return false;
    return true;
}

int EngOpen(TMeasureEngine* e, const char16_t* baseFolder, int warmUp) {
    EngFreeBuffers(e);
    EngSetDefaults(e);
    const std::u16string fallback = baseFolder ? std::u16string() : EngDefaultBaseFolder();
    EngSetCacheFolder(e, baseFolder ? baseFolder : fallback.c_str());

    auto record = [e](int slot, bool loaded) {
        e->LoadStatus[slot] = loaded ? kLoadOk : kLoadFailed;
    };
    record(kSlotWavelength, EngLoadWavelengthCoefficients(e));
    record(kSlotLinearity, EngLoadLinearity(e));
    record(kSlotPixelGain, EngLoadPixelGains(e));
    record(kSlotShift, EngLoadWavelengthShift(e));
    record(kSlotStrayLight, EngLoadStrayLight(e));
    if (engine_detail::isMatrixSensor(e)) {
        record(kSlotMatrix, EngLoadMatrix(e));
        record(kSlotBandGain, EngLoadBandGain(e));
    }
    record(kSlotRatio, EngLoadRatioSpectrum(e));
    record(kSlotWavelengthTable, EngLoadWavelengthTable(e));
    record(kSlotCalibrationMatrices, EngLoadCalibrationMatrices(e));
    record(kSlotTemperatureGain, EngLoadTemperatureGains(e));

    if (!e->BurstBuffer && e->PixelCount > 0)
        e->BurstBuffer = static_cast<std::uint16_t*>(SpcAlloc(std::size_t(e->PixelCount) * 1024));
    if (warmUp && e->Ops.ReadFrames(e, e->Frame, e->MinExposure, 5) != 0) return -1;
    e->Opened = 1;
    return EngCoreCalibrationLoaded(e) ? 0 : -1;
}
