// Post-processing of a measurement result record as a whole: the raw point
// table (import of a two-line spectrum text, storing the measured spectrum
// as raw points, resampling the raw table onto the measured spectrum),
// normalisation to the peak, peak and half-width search, averaging of summed
// captures, clamping of a computed result and the quantity lookup by code.
#pragma once

#include <cstdint>

#include "colour/records.h"

// Peak of a spectrum normalised to its peak and the points nearest half of it.
struct TPeakWidth {
    float PeakWl;
    float LeftWl;
    float RightWl;
    std::int32_t PeakIndex;
    std::int32_t LeftIndex;
    std::int32_t RightIndex;
};

// Factor that turns a file's values into mW/(m^2 nm): 0 -> 0.001, 2 -> 1000,
// 3 -> 100, 4 -> 1e5, 5 -> 1e8, 1 and every other code -> 1.
float SpcRawUnitFactor(int unitCode);

// Imports a two-line spectrum text: line 1 the wavelengths ("380nm" cells,
// tab separated, the file's first character skipped), line 2 a label cell and
// the values (tab separated; a decimal point or a decimal comma), CR LF line
// ends. Values are multiplied by SpcRawUnitFactor(unitCode) into the raw
// point table, which is then resampled at 1 nm from the first to the last
// wavelength onto the measured spectrum (method 0 linear, other Lagrange).
// 0 on success; -1, with the record untouched, when the file cannot be
// opened or read whole, memory is short, or the text is malformed: a cell
// that is not a finite number (nan, inf, text), a cell longer than 255
// characters, no CR LF after the header, a wavelength outside
// kInstrumentFirstNm..kInstrumentLastNm,
// wavelengths that do not rise or span more than 1000 nm, fewer than two wavelengths, or a count of
// values other than the count of wavelengths. At most 4300 cells of each line are read; further
// cells are ignored.
std::int16_t SpcImportSpectrumText(const char16_t* path, TMeasureResult* result, int method,
                                   int unitCode);
// The parsing step of SpcImportSpectrumText on a buffer of size bytes (no
// terminator needed; nothing past size is read): the same result.
std::int16_t SpcImportSpectrumBuffer(const char* buffer, int size, TMeasureResult* result,
                                     int method, int unitCode);

// Raw point table = the measured spectrum's values at their wavelengths.
void SpcStoreSpectrumAsRaw(TMeasureResult* result);

// Resampling of the raw point table onto the measured spectrum at
// first, first + step, ... up to last (nm), then normalised to the peak
// (SpcNormalizeResultToPeak). Wavelengths outside the raw table read 0.
// True; false, with nothing written, when step is not above 0, last lies
// below first, a value is not finite, or the grid would need more than the
// 1001 values of a spectrum.
bool SpcResampleRaw(TMeasureResult* result, float firstNm, float lastNm, float stepNm);
// The same with the Lagrange polynomial through 10 consecutive raw points
// (fewer when the table holds fewer).
bool SpcResampleRawLagrange(TMeasureResult* result, float firstNm, float lastNm, float stepNm);
// The same, linear inside the raw table and extended beyond either end by a
// least-squares parabola through the nearest 3 x gap (whole nm) raw points
// (all the table has when it holds fewer; nothing is extrapolated with fewer
// than 3 points).
bool SpcResampleRawExtrapolated(TMeasureResult* result, float firstNm, float lastNm, float stepNm);

// Divides the measured spectrum by its peak (1 when below 1e-9), Scale =
// PeakValue = the peak, PeakWl = StartNm + index of its first occurrence.
void SpcNormalizeResultToPeak(TMeasureResult* result);

// Peak (first largest value) and the points nearest 0.5 left and right of it.
// An empty spectrum gives all zeros.
void SpcFindPeakAndHalfWidth(const TSpectrum* spectrum, TPeakWidth* out);

// n captures summed into one record: every slot of the measured spectrum
// divided by n, normalised to its peak (PeakWl, PeakValue), IntegrationTime
// divided by n (integer division; -999 stays -999). False, with nothing
// changed, when n is not above 0.
bool SpcAverageResult(TMeasureResult* result, int n);

// Y of Yxy, Lux, LuxPhotopic, LuxScotopic and X, Y, Z below 0 become 0; x
// into [0, 0.75], y into [0, 0.85]. Nothing else changes.
void SpcClampResult(TMeasureResult* result);

// Quantity codes of SpcGetQuantity: 0x8001 .. 0x804A.
constexpr std::uint32_t kQuantityFirst = 0x8001;
constexpr std::uint32_t kQuantityLast = 0x804A;
// The value of a quantity by its code; 0 for a code it does not know (and for
// 0x8028, 0x8040, 0x8041) or a null record.
float SpcGetQuantity(std::uint32_t code, const TMeasureResult* result);
