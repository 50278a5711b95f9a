// Television lighting consistency index (TLCI-2012): the eighteen coloured
// patches of the chart are seen by the standard camera model under the test
// light and under a reference illuminant of the same colour temperature,
// passed through the standard display model and compared with CIEDE2000.
#pragma once

#include "colour/records.h"

// Index of the light in TMeasureResult::SpectrumTlci into
// TMeasureResult::Tlci and the value of each coloured patch into
// TMeasureResult::TlciPatch. Tlci and TlciPatch are cleared on entry, so a
// failure (no memory, no CCT, a refused temperature, no converter, an empty
// work spectrum) never leaves the values of an earlier capture. The work
// spectrum is left normalised to its peak with scale 1.
bool SpcComputeTlci(TMeasureResult* result);

// The reference illuminant of a colour temperature: Planckian below 3400 K,
// CIE daylight above 5000 K, and from 3400 K to 5000 K inclusive the mixture
// ((T - 3400) daylight(5000) + (5000 - T) Planckian(3400)) / 1600. 107 values
// at 5 nm from 300 to 830 nm (the mixture with scale 100). 0, or 1 with the
// output untouched when a generator refuses the temperature.
int SpcTlciReference(TSpectrum* out, float temperatureK);

// Display X, Y, Z of camera R, G, B normalised to the white: camera matrix,
// desaturation, clipping, BT.709 transfer, display gamma 2.4, BT.709 primaries.
void SpcTlciDisplayModel(const float rgb[3], float xyz[3]);

// 0.2126 R + 0.7152 G + 0.0722 B.
float SpcRec709Luma(float r, float g, float b);

// 100 / (1 + (dE / 3.16)^2.4): the index of a colour difference.
float SpcTlciIndexOfDeltaE(float deltaE);
