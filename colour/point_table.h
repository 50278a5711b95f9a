// Point tables (ascending wavelength and value pairs), peak normalisation of
// a result's measured spectrum and the narrow-band (single-peak) test. These
// belong to the instrument side but the engine calls them as well.
#pragma once

#include <cstdint>

#include "colour/records.h"

// A read-only view of a point table: Count wavelengths in ascending order
// and as many values.
struct TPointTable {
    std::int32_t Count;
    const float* Wavelength;
    const float* Value;
};

// The raw point table of a result (count clamped to the record's capacity).
TPointTable rawPointTable(const TMeasureResult* result);

// The first index from start on whose wavelength is not below nm; -1 when
// none follows. A negative start is read as 0.
int DevTableFindIndex(const TPointTable& table, float nm, int start);
// The value at nm from points i - 1 and i: a point's value when its
// wavelength equals nm, the linear interpolation between them when nm lies
// strictly between, else 0 (also outside the table). At i = 0 only point 0
// is looked at.
float DevTableInterpolate(const TPointTable& table, float nm, int i);

// Resamples a table: out[k] is the table at w = a + k x step (w accumulated
// in single precision, while w <= b) for k = 0 .. count - 1, found with
// DevTableFindIndex (the index carried from point to point) and read with
// DevTableInterpolate; with lagrange, a point between two table wavelengths
// takes the Lagrange polynomial through the 10 table points around it
// instead. Below the first or past the last wavelength, and where the walk
// ends before count, the value is 0.
void DevResampleTable(const TPointTable& table, float a, float b, float step, int count, float* out,
                      bool lagrange = false);

// Divides the measured spectrum by its peak (1 when the peak is below 1e-9
// in magnitude) and records the peak as the scale, PeakValue and PeakWl.
// Returns the measured spectrum (null when the result has none).
TSpectrum* DevNormalizeToPeak(TMeasureResult* result);

// out = 1 when the raw point table shows one dominant peak (no other local
// maximum above a tenth of the highest value, after smoothing), else 0.
// out stays 1 when the work buffer cannot be had.
void DevIsSinglePeak(const TMeasureResult* result, std::int32_t* out);
