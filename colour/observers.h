// Standard observers by code (TObserverType, colour/std_tables.h).
#pragma once

#include "colour/std_tables.h"

// Copies the three complete records (count, range, scale, span, step and all
// values) of an observer into the caller's buffers: 0. Codes 0 and 3 give the
// CIE 1931 2 degree observer, 4 the CIE 1964 10 degree observer, 6 Judd-Vos
// 1978. Refused with 1 and nothing copied: codes 1 (none) and 2 (custom),
// codes above 8 (9, the camera curves, is known to the converter only), a
// null buffer, and codes 5, 7 and 8, whose published tables this library does
// not hold (no computation of the engine selects them; a table made up from
// the few known rows would give silently wrong colours).
int SpcGetObserver(TSpectrum* xbar, TSpectrum* ybar, TSpectrum* zbar, TObserverType code);

// The constant name text of an observer code; "Unknown observer" for codes
// above 8.
const char* SpcObserverName(TObserverType code);
