// Standard observers by code (TObserverType, colour/std_tables.h).
#pragma once

#include "colour/std_tables.h"

// Copies the three complete records (count, range, scale, span, step and all
// values) of an observer into the caller's buffers: 0. Codes 0 and 3 give the
// CIE 1931 2 degree observer, 4 the CIE 1964 10 degree observer, 6 Judd-Vos
// 1978; 5, 7 and 8 the least tables through the four rows known of each
// (SpcObserverTable). Refused with 1 and nothing copied: codes 1 (none) and
// 2 (custom), codes above 8 (9, the camera curves, is known to the converter
// only) and a null buffer.
int SpcGetObserver(TSpectrum* xbar, TSpectrum* ybar, TSpectrum* zbar, TObserverType code);

// The constant name text of an observer code; "Unknown observer" for codes
// above 8.
const char* SpcObserverName(TObserverType code);
