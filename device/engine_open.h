// Opening the measurement engine with the instrument's calibration files.
#pragma once

#include "device/measure_engine.h"

// Frees and reloads everything: EngFreeBuffers, EngSetDefaults, the cache
// folder from the base folder (null: EngDefaultBaseFolder()), every
// calibration file with its load status, the burst buffer, then (warmUp not
// 0) 5 frames at MinExposure through ReadFrames. 0 when the core
// calibration set loaded (EngCoreCalibrationLoaded); -1 when it did not or
// the warm-up read failed (then Opened stays 0).
int EngOpen(TMeasureEngine* engine, const char16_t* baseFolder, int warmUp);
// True when every core calibration file of the engine's last open loaded:
// the wavelength coefficients, linearity, pixel gains, wavelength shift and
// stray light (slots 0 to 4) and, for the matrix sensors (sensor types 4
// and 5), the crosstalk matrix and the band gain (slots 5 and 6). The one
// definition the open, the dark calibration and the capture go by.
bool EngCoreCalibrationLoaded(const TMeasureEngine* engine);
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
