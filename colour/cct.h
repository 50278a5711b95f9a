// Correlated colour temperature (Robertson's method), Duv and the colour
// values of a measurement result, with the small uv-plane helpers of the
// colour-rendering metrics.
#pragma once

#include <cstdint>

#include "colour/converter.h"
#include "colour/records.h"

// Reference kinds of SpcSourceCct.
constexpr std::uint32_t kCctReferenceDaylight = 25;
constexpr std::uint32_t kCctReferencePlanckian = 26;
constexpr std::uint32_t kCctReferenceBlend =
    27;  // Planckian below 3400 K, daylight above 5000 K, mixed between

// CCT of X, Y, Z by Robertson's 31 isotemperature lines, truncated to whole
// kelvin: 0, or -1 with cct 0 when it cannot be determined (all values below
// 1e-20, a negative or non-finite value, a light beyond the table, below
// about 1667 K, or farther than |Duv| 0.05 from the Planckian locus, where
// a CCT means nothing).
int SpcCctRobertson(std::uint32_t* cct, float x, float y, float z);

// CCT of a source (the caller's X, Y, Z when given, else its spectrum,
// through an emissive converter of the observer) as a float, or -1 (unknown
// kind, no converter, nothing to convert, no CCT). With white not null, also
// the X, Y, Z (Y = 1) of the reference spectrum of the kind at that CCT;
// (-1, -1, -1) and result -1 when the generator refuses the temperature.
float SpcSourceCct(float white[3], std::uint32_t kind, TObserverType observer,
                   const TCustomObserver* customObserver, const float* xyz,
                   const TSpectrum* spectrum, float unused, std::uint32_t mode);

// Duv (into *duv) and TMeasureResult::DeltaX, DeltaY, DeltaUp, DeltaVp of a
// record whose CCT, Yxy and Yuv are computed: 0. When the record has no CCT
// (0) or non-finite chromaticities there is no locus point to measure from:
// Duv and the four differences are no value (kNotAvailable) and the result
// is -1.
int SpcComputeDuv(TMeasureResult* result, float* duv);

// CIE 13.3 coefficients: out = (Y, c, d) of in = (Y, u, v); c = d = 0 and
// out[0] untouched when v < 1e-9.
void SpcUvToCd(float out[3], const float in[3]);
// a d - c b
float SpcCross2d(float a, float b, float c, float d);

struct TUvVertex {
    float X;
    float Y;
};
// Sets vertex[closing] = vertex[0] and returns half the absolute sum of
// SpcCross2d over the ten edges 0-1 .. 9-10. 0 (nothing written) for a
// closing index outside 0..10.
float SpcPolygonArea(TUvVertex vertices[11], int closing);

// Colour block of a result: X, Y, Z of the measured spectrum (the record's
// illuminant code and the observer), times the XYZ factors, through the
// correction matrix; Yxy, Yuv, Yu'v' and the CCT; with a reference record
// also L*a*b*, L*u*v*, LCh, U*V*W* and Hunter Lab against its X, Y, Z.
// False, with nothing written, for a spectrum of scale below 1e-9 (or not
// finite), a refused conversion, non-finite values, a reference white with a
// component that is not positive; false after writing X, Y, Z when X + Y + Z
// is below 1e-9 or Y is negative. A CCT that cannot be found is stored as 0
// and does not make the operation fail.
bool SpcComputeResultXyz(const TMeasureResult* reference, TMeasureResult* result,
                         TObserverType observer);

// Yxy, Yuv and Yu'v' of the record from its X, Y, Z (0 when they are not finite).
void SpcResultChromaticities(TMeasureResult* result);
