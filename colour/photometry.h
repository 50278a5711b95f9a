// Photometric, photon-flux and photobiological quantities of a measurement:
// foot-candles, irradiance, photopic and scotopic illuminance, dominant
// wavelength and purity, photon flux densities of the plant-light bands and
// of a user band, the alpha-opic equivalent illuminances and the blue-light
// shares.
//
// The measured spectrum (TMeasureResult::Spectrum) is read on a 1-nm grid
// from a whole wavelength: value i belongs to trunc(StartNm) + i nm, values
// in mW/(m^2 nm). Whole wavelengths come from the float range by truncation
// toward zero; the range is never read beyond the spectrum's valid count.
//
// Bad input never gives inf or NaN: a missing or empty spectrum, a range
// that is not finite, and energies, fluxes and illuminances that come out
// negative or not finite all give 0. A ratio whose denominator is 0 (or not
// finite), or whose quotient a float cannot hold, is no value: it holds
// kNotAvailable, the mark of a quantity that cannot be given.
#pragma once

#include "colour/records.h"

// Weighting kinds of SpcLuxWeighted.
constexpr int kLuxPhotopic = 0;
constexpr int kLuxScotopic = 1;

// TMeasureResult::FootCandles = Lux x 0.0929368029739777 (lux / 10.76).
void SpcComputeFootCandles(TMeasureResult* result);
// TMeasureResult::Irradiance in W/m^2: trapezoid rule over the spectrum's
// whole wavelengths (sum minus half of the first and last value) x 0.001.
void SpcComputeIrradiance(TMeasureResult* result);
// Illuminance weighted by V(lambda) over 360..800 nm x 0.683 (kind 0) or by
// V'(lambda) over 360..780 nm x 1.7 (kind 1); the spectrum is interpolated at
// each whole wavelength. Writes nothing; 0 for any other kind.
float SpcLuxWeighted(const TMeasureResult* result, int kind);
// Photopic and scotopic SpcLuxWeighted from one reading of the spectrum
// (the same values).
void SpcLuxWeightedBoth(const TMeasureResult* result, float* photopic, float* scotopic);
// TMeasureResult::Lux = 0.683 x sum over 380..780 nm of y-bar x Scale x
// spectrum (the spectrum may be normalised to its peak). No allocation.
void SpcComputeLuxFast(TMeasureResult* result);
// LuxScotopic / LuxPhotopic; no value (kNotAvailable) when Lux or
// LuxPhotopic is 0. Writes nothing.
float SpcComputeSpRatio(const TMeasureResult* result);
// Dominant wavelength in whole nm from the chromaticity in TMeasureResult::Yxy
// against the white x = y = 1/3, and TMeasureResult::Purity (excitation
// purity). The line from white through the sample meets the spectral locus
// (the result is the locus point nearest that crossing) or the purple line:
// then the result is the complementary wavelength (where the opposite ray
// meets the locus) as a negative number. Purity is the sample's distance
// from white over that of the crossing (on the locus segment or the purple
// line): at most 1 inside the locus, a little above 1 for a sample a hair
// outside it. The 1931 locus stands still from 699 nm on: that run reads
// 699. A crossing at an end of the purple line is that end of the locus, so a
// sample on a boundary line reads the same from either side.
// White itself: kNotAvailable (-999) with purity 0. A chromaticity that is no
// light.s (not finite, or purity beyond 1.2): kNotAvailable with purity
// kNotAvailable. 0 (purity unchanged) when the locus table is empty.
int SpcDominantWavelength(TMeasureResult* result);
// MelanopicLux, MelanopicRatio (MelanopicLux / Lux, no value when Lux is 0),
// MelDaylightLux (x 0.906) and MelIrradiance (uW/cm^2).
void SpcComputeMelanopic(TMeasureResult* result);
// Alpha-opic equivalent illuminances (lux): 0.683 x factor x the sum over
// 380..780 nm of the 1-nm action spectrum x spectrum. The factor makes an
// equal-energy spectrum read its photopic illuminance. Write nothing; 0 when
// the work spectrum cannot be allocated.
float SpcRhodopicLux(const TMeasureResult* result);
float SpcChloropicLux(const TMeasureResult* result);
float SpcErythropicLux(const TMeasureResult* result);
float SpcCyanopicLux(const TMeasureResult* result);
// The four above from one reading of the spectrum (the same values).
void SpcAlphaOpicLuxes(const TMeasureResult* result, float* rhodopic, float* chloropic,
                       float* erythropic, float* cyanopic);
// Energy of the whole wavelengths first..last that the spectrum covers, in
// W/m^2 (trapezoid rule); 0 when the band lies outside the spectrum or
// first > last.
float SpcBandEnergy(const TMeasureResult* result, int firstNm, int lastNm);
// SpcBandEnergy(401, 500) / SpcBandEnergy(380, 780); no value
// (kNotAvailable) when the second is 0.
// (TMeasureResult::BluePercent; compute-all stores it.)
float SpcBluePercent(const TMeasureResult* result);
// TMeasureResult::BlueRatio = sum of 415..455 nm / sum of 400..500 nm (the
// spectrum's last value not visited); no value (kNotAvailable) unless both
// sums are above 0 and the 400..500 nm sum is at least 0.1 % of the sum of
// the spectrum's positive values (less is the tails of lines elsewhere).
void SpcComputeBlueRatio(TMeasureResult* result);
// Photon flux density in umol/(m^2 s nm) of a spectral value in mW/(m^2 nm)
// at a wavelength: value x 0.008359347 x nm x 0.001 in single precision. 0
// for a value or wavelength that is not finite.
float SpcPhotonFluxAt(float value, int wavelengthNm);
// Photon flux density in umol/(m^2 s) of the whole wavelengths first..last
// that the spectrum covers (trapezoid rule); first = last gives the flux of
// that single value. 0 when the band lies outside the spectrum or
// first > last.
float SpcBandPhotonFlux(const TMeasureResult* result, int firstNm, int lastNm);
// Pfd (the whole spectrum), Ppfd (400-700), PfdB (400-500), PfdG (500-600),
// PfdR (600-700), PfdUv (start-400), PfdFr (700-end), PfdBgRatio (B / G) and
// PfdRfrRatio (R / FR); a ratio over a band below 0.1 % of Pfd (a band
// holding only the tails of lines elsewhere, or 0), or beyond a float, is no
// value (kNotAvailable).
void SpcComputePfdBands(TMeasureResult* result);
// TMeasureResult::PfdCustom = PeakValue x SpcBandPhotonFlux(first, last):
// called on the peak-normalised spectrum after compute-all.
void SpcComputeCustomPfd(TMeasureResult* result, int firstNm, int lastNm);
