// Reader of plain spectrum texts: one line per point, wavelength and value
// separated by a tab.
#pragma once

#include <QString>

struct TMeasureResult;

// Reads the points into the record's raw point table, resamples them at
// 1 nm over the file's first to last wavelength onto the measured spectrum
// (normalised to its peak) and computes all quantities through the engine
// hook. Unit 0 microwatt (values x 0.001), 1 milliwatt, 2 watt (x 1000).
// False, with the record untouched, when the compute hook is not installed,
// the file cannot be read, a line is not a pair of finite numbers (a decimal
// point or comma; blank lines are skipped), a value is beyond the float
// range after the unit factor, the first wavelength is not above 0 nm or the
// wavelengths do not ascend,
// there are fewer than 2 or more than the raw table's points, the range
// exceeds a spectrum, or the largest value is exactly 1, 0.001 or 1000
// (a normalised spectrum, not a measured one).
bool ReadSpectrumTextFile(const QString& path, TMeasureResult* result, int option, int unit);
