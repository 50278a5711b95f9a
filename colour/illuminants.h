// Illuminants by code (TIlluminantType, colour/std_tables.h): names, nominal
// colour temperatures and white points, and the spectra computed from a
// colour temperature (Planckian radiator, CIE daylight, the TM-30 blend).
#pragma once

#include <cstddef>

#include "colour/std_tables.h"

// What the standard-illuminant lookup knows of a code (0 .. 26).
struct TIlluminantInfo {
    const char* Name;    // name text; "Unknown" for 0, 1 and 2
    bool HasNominalCct;  // false for 1, 2 (none), 22 (keeps the caller's), 25, 26 (given)
    float NominalCct;    // K; 0 when HasNominalCct is false
    bool HasWhitePoint;  // false for 1, 2, 25, 26 (computed or none)
    float White[3];      // X, Y, Z with Y = 1, CIE 1931 2 degree observer
    float White100[3];   // the same with Y = 100
};
// Null for codes above 26.
const TIlluminantInfo* SpcIlluminantInfo(TIlluminantType code);

// The constant name text of a code: "Unknown" for 0, 1, 2 and above 26.
const char* SpcIlluminantNameText(TIlluminantType code);
// Copies the name text into buffer (size bytes, always terminated when size
// is at least 1; a name that does not fit is cut). Nothing for a null buffer
// or size 0.
void SpcIlluminantName(TIlluminantType code, char* buffer, std::size_t size);

// Spectral radiant exitance of a black body, c1 lambda^-5 / (exp(c2 / (lambda
// T)) - 1) with lambda = wavelength x 1e-9 m, c1 = 3.74183e-16 W m^2, c2 =
// 0.014388 m K, in W per square metre per metre of wavelength.
long double SpcPlanckRadiance(float wavelengthNm, float temperatureK);

// The same exitance for a wavelength in metres, in double: faster than the
// long double form, and exact enough to find the float the long double form
// rounds to. lambdaErr bounds the wavelength's relative error against the
// long double wavelength in units of u = 2^-53 (0 when both are the same
// float). Gives the value and a bound on its relative distance from the
// exact long double formula in units of u; false when the double form is
// not usable here (a value that is not finite and positive).
bool SpcPlanckExitanceDouble(double lambdaM, double temperatureK, double lambdaErr, double* value,
                             double* bound);

// The float that every number within bound units of 2^-53 (relative) of v
// rounds to, when they all round to one float; false when a rounding
// boundary lies that close (or v is not finite, or the float is not normal).
bool SpcFloatOfEveryNear(double v, double bound, float* out);

// The generated spectra: 107 values at 5 nm from 300 to 830 nm, scale 1, span
// 530 and step 5 written. Each returns 0, or 1 with the output untouched when
// it refuses the temperature (or the output is null).

// Planckian radiator normalised to 100 at 560 nm (sample 52). Refuses
// temperatures below 1 K, above 1000000 K and NaN, and temperatures so low
// (below about 95 K) that the values relative to 560 nm exceed the float
// range.
int SpcPlanckSpectrum(TSpectrum* out, float temperatureK);
// CIE daylight (CIE 015 method, M1 and M2 not rounded) from S0, S1, S2.
// Refuses temperatures below 1000 K, above 35000 K and NaN.
int SpcDaylightSpectrum(TSpectrum* out, float temperatureK);
// The same daylight as the reference of the rendering indices (CRI, CQS,
// TM-30 and TLCI above 5000 K): the formula is carried on past 35000 K, as
// far as a CCT reaches, so that every light with a CCT has its indices.
// Refuses temperatures below 1000 K and those that are not finite.
int SpcIndexDaylightSpectrum(TSpectrum* out, float temperatureK);
// TM-30 reference between 4000 and 5000 K: w x Planckian + (1 - w) x daylight
// with w = (5000 - T) / 1000 (all Planckian at 4000 K, all daylight at
// 5000 K). Refuses temperatures outside 4000 .. 5000 K (a mix outside that
// range would extrapolate).
int SpcTm30ReferenceBlend(TSpectrum* out, float temperatureK);
