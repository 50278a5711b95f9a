// Colour rendering of a light source by the CIE 13.3 test-colour method
// (general index Ra, special indices R1..R15) and the gamut area index GAI of
// the first eight test colour samples.
#pragma once

#include "colour/records.h"

// The reference illuminant of the colour-rendering metrics at a correlated
// colour temperature: the Planckian radiator below 5000 K, CIE daylight from
// 5000 K on, rebuilt on a 1-nm grid (300-830 nm). False (out untouched) when
// the generator refuses the temperature or out is null.
bool renderingReferenceSpectrum(TSpectrum* out, float cctK);

// CRI of TMeasureResult::SpectrumCri into CriRa, CriR, CriSampleXyz (the
// samples under the test source, its white at Y = 1), CriSampleYupvp and Gai.
// Every one of these outputs is cleared first, so a failure leaves zeros and
// never the values of an earlier measurement. True when Ra is not 0; false
// on any failure (no CCT, a refused reference, no memory, a converter
// refused, a result that is not finite) and when Ra is clamped to 0. The
// work spectrum's scale is left multiplied by its Y. When dcExceeded is
// given it receives true when the chromaticity distance DC of test and
// reference exceeds 0.0054 (false on failure).
bool SpcComputeCri(bool* dcExceeded, TMeasureResult* result);

// Recomputes CriSampleYupvp from CriSampleXyz and writes Gai (100 for the
// polygon of samples 1-8 under the equal-energy spectrum).
void SpcComputeGai(TMeasureResult* result);
