// Colour fidelity and gamut of a light source by IES TM-30-18 / CIE 224:2017:
// the 99 colour evaluation samples under the test light and under a reference
// illuminant of the same CCT, compared in CAM02-UCS.
#pragma once

#include "colour/records.h"

// Fills the TM-30 block of the record from TMeasureResult::Tm30Test (the
// reference goes into TMeasureResult::Tm30Reference). On entry Tm30Cct, Rf,
// Rg and every per-sample, per-bin and vector-graphic value are cleared, so
// a failure (no CCT, a refused temperature, no converter, an empty test
// spectrum) never leaves an earlier capture's values. The test spectrum's scale is left multiplied
// by its Y / 100 (10 degree observer). Tm30Cct is -1 when the CCT cannot be found.
bool SpcComputeTm30(TMeasureResult* result);
// The TM-30 values of a light the method cannot rate: no value (-999), its
// working values cleared.
void SpcTm30NotAvailable(TMeasureResult* result);

// The reference of a CCT: Planckian at or below 4000 K, the TM-30 blend
// between 4000 K and 5000 K, CIE daylight at or above 5000 K, 107 values at
// 5 nm from 300 to 830 nm. 0, or 1 when the temperature is refused.
int SpcTm30Reference(TSpectrum* out, float temperatureK);

// The 16 hue bins of the samples (J', a', b', h per side from
// Tm30RefJab / Tm30TestJab, dE from Tm30DeltaE), the per-bin fidelity, the
// gamut areas and Rg. A sample belongs to bin j when 22.5 j < h <= 22.5 (j+1)
// with h its reference hue. A bin without samples keeps zero means and a
// zero fidelity. Rg is 0 when the reference area is 0.
void SpcTm30HueBins(TMeasureResult* result);
// Points of the colour vector graphic and the chroma and hue shift per bin.
// A bin whose reference mean a' or b' is 0 has no test point: the reference
// point is used for it (shifts 0).
void SpcTm30VectorGraphic(TMeasureResult* result);

// R' = 10 ln(exp(R / 10) + 1).
float SpcTm30Rescale(float r);
