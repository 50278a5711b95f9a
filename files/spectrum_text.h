// Bare spectrum texts: one wavelength and one value per line, in a power unit
// chosen by the user; every other line (titles, blank lines) is skipped. A
// text with the measurement file's key lines is no bare spectrum: it is
// read by the measurement file's reader or refused by it.
#pragma once

#include <QString>
#include <cstdint>
#include <string_view>

struct TMeasureResult;

// Factor that turns the file's values into mW/(m^2 nm): unit 0 microwatt
// (0.001), 1 milliwatt (1), 2 watt (1000); any other code 1.
float SpectrumUnitFactor(std::int32_t unit);

// Reads the rows into the result's raw point table (values times the unit's
// factor), resamples them at 1 nm from the first to the last wavelength
// (both truncated; mode as in FinishRawSpectrum), keeps the spectrum's peak
// value and computes every quantity. False when the file cannot be read
// whole, a line is longer than 128 characters, text follows the last line
// end, a row is malformed, a wavelength is not above 0 or not above the one
// before, a value overflows after the factor, there is no row or more rows
// than a raw table holds, the range does not fit a spectrum, or the largest
// value is exactly 1, 0.001 or 1000 (a normalised spectrum, not a measured
// one). On false the result may hold a partly filled raw table; the caller
// discards it. A refused row, and a long line or a last line without its
// line end after the rows, is recorded with its line (RefuseRead).
bool ReadSpectrumTextFile(const QString& path, TMeasureResult* result, std::int32_t mode,
                          std::int32_t unit);
// The reading steps on a text already in memory.
bool ReadSpectrumText(std::string_view text, TMeasureResult* result, std::int32_t mode,
                      std::int32_t unit);
