// Library start-up: the shared spectral data are prepared and the engine
// checks its own computations (four reference spectra through compute-all,
// and the flicker analysis).
#pragma once

#include <cstdint>

#include "colour/records.h"

constexpr int kSelfTestValues = 16;
constexpr int kSelfTestCases = 4;

// One reference spectrum and what the self-test made of it. The sixteen
// values, in order: Lux, CCT, x, y, u', v', x10, y10, u'10, v'10, a slot that
// is always 0, Ra, CQS Qa, Rf, Rg, TLCI.
struct TSelfTestCase {
    const TSpectrum* Reference;
    float Computed[kSelfTestValues];
    float Difference[kSelfTestValues];
    std::int32_t Failed[kSelfTestValues];
};

// Compares the computed values of a case with the expected ones and stores
// each difference and failure flag: values 0..9 by the relative difference
// (computed - expected) / |expected| (the plain difference when |expected|
// is at most 0.0001), failing above 0.001; values 10..15 by the plain
// difference, failing above 0.05. A value that is not finite fails.
// 0 when all sixteen pass, -1 otherwise.
int SpcSelfTestCompare(TSelfTestCase* testCase, const float expected[kSelfTestValues]);

// The reference spectra (CIE A, F2, F11 and LED-B4 at 1 nm, 380-780 nm,
// Scale 1) and their expected values.
const TSpectrum* SpcSelfTestSpectrum(int index);
const float* SpcSelfTestExpected(int index);

// Runs the four cases through SpcComputeAll on one record. 0 when every case
// passes, -1 otherwise or when the record cannot be made. With cases not
// null, the four cases are filled for inspection.
int SpcSelfTest(TSelfTestCase* cases = nullptr);

// Start-up: builds the sample sets and the shared tables, runs SpcSelfTest
// and the flicker self-test, once per process (a later call repeats nothing).
// Returns the failure count of that run (0, 1 or 2), which
// SpcSelfTestFailureCount() reads afterwards.
int SpcInitLibrary();
int SpcSelfTestFailureCount();
