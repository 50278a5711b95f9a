// Opening the measurement engine with the instrument's calibration files.
#pragma once

#include "device/measure_engine.h"

// Frees and reloads everything: EngFreeBuffers, EngSetDefaults, the cache
// folder from the base folder (null: EngDefaultBaseFolder()), every
// calibration file with its load status, the burst buffer, then (warmUp not
// 0) 5 frames at MinExposure through ReadFrames. 0 when every core file
// (slots 0 to 6) loaded; -1 when one failed or the warm-up read failed
// (then Opened stays 0).
int EngOpen(TMeasureEngine* engine, const char16_t* baseFolder, int warmUp);
// EngBuildCacheFolder with the device's serial.
void EngSetCacheFolder(TMeasureEngine* engine, const char16_t* base);

// Each load reads its file from the instrument through the engine's device
// and parses it; true when it loaded (the table holds what a failed load
// leaves otherwise).
bool EngLoadWavelengthCoefficients(TMeasureEngine* engine);
bool EngLoadLinearity(TMeasureEngine* engine);
bool EngLoadPixelGains(TMeasureEngine* engine);
bool EngLoadWavelengthShift(TMeasureEngine* engine);
bool EngLoadStrayLight(TMeasureEngine* engine);
bool EngLoadMatrix(TMeasureEngine* engine);
bool EngLoadBandGain(TMeasureEngine* engine);
bool EngLoadRatioSpectrum(TMeasureEngine* engine);
bool EngLoadWavelengthTable(TMeasureEngine* engine);
bool EngLoadCalibrationMatrices(TMeasureEngine* engine);  // both CM files
bool EngLoadTemperatureGains(TMeasureEngine* engine);
