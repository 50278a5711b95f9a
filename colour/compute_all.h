// Compute-all: every quantity of a measurement result from its measured
// spectrum, in one fixed order, and the 2- and 10-degree colour steps with the
// record's correction factors and matrices.
#pragma once

#include "colour/records.h"
#include "colour/std_tables.h"

// Every quantity of the record. The measured spectrum (normalised, or
// absolute with Scale 1) is made absolute and multiplied by SpectrumFactor,
// copied into the four metric work spectra, and the colour values,
// photometric, photon-flux and photobiological quantities and the colour
// rendering metrics are computed. Every quantity the operation computes is
// first made no value (kNotAvailable; CCT 0), so that each capture's record
// holds its own light's values only, whatever the record held before. What
// needs only the spectrum (photopic and scotopic illuminance, PFD bands,
// irradiance, melanopic and alpha-opic values, blue share) is computed from
// any readable spectrum (a dark reads 0); what needs the colour step (Lux,
// the chromaticities, CCT, Duv, dominant wavelength, purity, the rendering
// indices) stays no value when that step fails (an empty spectrum, X + Y + Z
// at or below 0). The spectrum is left normalised to its peak (PeakValue =
// Scale), and the blue ratio is computed on it. A second call on the same
// record applies SpectrumFactor again.
// Safe on different records from any number of threads at once.
void SpcComputeAll(TMeasureResult* result);
// Colour coordinates and illuminance quantities only: the metrics, PFD,
// alpha-opic and blue-light values are no value. A light whose colour step
// fails: as in SpcComputeAll.
void SpcComputeBasic(TMeasureResult* result);
// SpcComputeBasic with the correction matrix chosen by the narrow-band test
// of the raw point table: m2 for a single peak, else m1 (3 x 3, row-major).
void SpcComputeBasicDualMatrix(TMeasureResult* result, const double m1[9], const double m2[9]);

// X, Y, Z (10 degree), with the XYZ factors and the correction matrix, and
// Yxy10, Yupvp10. False when the spectrum is empty, the conversion fails or
// X + Y + Z is near 0.
bool SpcComputeResultXyz10(TMeasureResult* result);
// X, Y, Z by the fast 1-nm sum, the XYZ factors, m2 (single peak) or m1, and
// Yxy, Yuv, Yupvp and the CCT. False when the spectrum is empty, the scratch
// record of the narrow-band test cannot be made, the sum is refused or
// X + Y + Z is near 0.
bool SpcComputeResultXyzDual(TMeasureResult* result, TObserverType observer, const double m1[9],
                             const double m2[9]);
// SpcComputeResultXyz10 with m2 (single peak) or m1 in place of the record's
// correction matrix.
bool SpcComputeResultXyz10Dual(TMeasureResult* result, const double m1[9], const double m2[9]);
