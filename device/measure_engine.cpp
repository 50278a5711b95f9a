// Measurement engine context: clearing, defaults and release.
#include "device/measure_engine.h"

#include <cstring>

#include "base/shims.h"
#include "colour/matrix.h"
#include "device/engine_support.h"

// Coefficients of the pixel-to-wavelength polynomial, constant term first; with these, pixel 0
// maps to 324.53894 and each later pixel adds roughly 1.88 plus the higher terms.
const float kEngDefaultCoefficients[6] = {324.53894f,      1.8795434f,     8.4859108e-05f,
                                          -4.2173328e-06f, 7.6687581e-09f, -7.3130578e-12f};

// The context has no constructors, so this memset is its only initialisation; owned buffers are
// not freed here.
void EngClear(TMeasureEngine* engine) { std::memset(engine, 0, sizeof(TMeasureEngine)); }

// LongExposure, HasShutter and SensorType must already be set, since the exposure limits and the
// matrix-sensor choice read them.
void EngApplyDefaults(TMeasureEngine* e) {
    const bool matrixSensor = engine_detail::isMatrixSensor(e);
    e->FastMode = 0;
    e->MaxFrames = kEngMaxFrames;
    e->MatrixSensor = matrixSensor ? 1 : 0;
    if (e->LongExposure) {
        e->MinExposure = 60;
        e->MaxExposure = 500000;
        e->ExtendedMaxExposure = 5000000;
    } else {
        e->MinExposure = 6;
        e->MaxExposure = 1000;
        e->ExtendedMaxExposure = 20000;
    }
    e->DarkTopExposure = matrixSensor ? 500000 : 1000;
    e->SaturationLevel = 60535;
    e->Tolerance = 7000;
    e->TargetLevel = 40000;
    e->Exposure = 100;
    for (float& v : e->Linearity) v = 1.0f;
    for (float& v : e->PixelGain) v = 1.0f;
    std::memset(e->StrayAmount, 0, sizeof(e->StrayAmount));
    e->SyncMode = 0;
    e->SyncFrequency = 30.0f;
    e->SyncCycles = 1;
    e->SyncTiming = 1;
    e->EngineOption1 = 0;
    e->EngineOption2 = 1;
    e->PrescanTime = 1.2f;
    e->TargetMode = 1;
    e->TargetLevelSetting = 20000;
    // Must follow the MinExposure assignment above, e.g. 6 without LongExposure, 60 with it.
    e->SyncStartExposure = matrixSensor ? 600 : e->MinExposure;
    e->TempCompensation = 0;
}

// Every pointer is nulled after its free, so a second call finds nothing left to release.
void EngFreeBuffers(TMeasureEngine* e) {
    e->Opened = 0;
    SpcFree(e->BurstBuffer);
    e->BurstBuffer = nullptr;
    SpcFree(e->WavelengthTableFile);
    e->WavelengthTableFile = nullptr;
    e->WavelengthTableFileSize = 0;
    SpcFree(e->RatioFile);
    e->RatioFile = nullptr;
    e->RatioFileSize = 0;
    if (e->RatioResult) SpcFreeResult(e->RatioResult);
    e->RatioResult = nullptr;
    SpcFree(e->Matrix);
    e->Matrix = nullptr;
    e->MatrixSize = 0;
    SpcFreeMatrixBlocks(e->MatrixBlocks);
    e->MatrixBlocks = nullptr;
    for (auto*& set : e->CalibrationMatrices) {
        SpcFree(set);
        set = nullptr;
    }
}

void EngSetAutoDark(TMeasureEngine* engine, std::int32_t autoDark) { engine->AutoDark = autoDark; }

// PixelCount is clamped to 0..1024 so a negative or oversized value never indexes past
// PixelWavelength.
void EngComputePixelWavelengths(TMeasureEngine* e) {
    int n = e->PixelCount;
    if (n < 0) n = 0;
    if (n > kEngMaxPixels) n = kEngMaxPixels;
    const float* c = e->WavelengthCoefficients;
    // Each pixel sums c[k]·p^k for k 0..5, with p^k built by repeated multiplication; e.g. p = 2
    // gives c0 + 2c1 + 4c2 + 8c3 + 16c4 + 32c5.
    for (int p = 0; p < n; ++p) {
        const float x = static_cast<float>(p);
        float power = 1.0f;
        float sum = c[0];
        for (int k = 1; k < 6; ++k) {
            power *= x;
            sum += c[k] * power;
        }
        e->PixelWavelength[p] = sum;
    }
}
