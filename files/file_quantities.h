// The order in which the measurement file and the measurement table write
// their quantities: each writes the lead, then the integration time, then
// the common run, then its own tail (the file its blue light lines, the
// table its photon flux columns). The table of quantities gives every name
// its header and its record field.
#pragma once

inline constexpr const char* kFileLeadQuantities[] = {"LUX", "fc", "CCT", "Duv"};

inline constexpr const char* kFileQuantities[] = {
    "x",      "y",       "x10",     "y10",     "u'",       "v'",      "u'10", "v'10", "deltax",
    "deltay", "deltau'", "deltav'", "LambdaP", "LambdaPV", "LambdaD", "X",    "Y",    "Z",
    "S/P",    "Purity",  "CRI",     "R1",      "R2",       "R3",      "R4",   "R5",   "R6",
    "R7",     "R8",      "R9",      "R10",     "R11",      "R12",     "R13",  "R14",  "R15",
    "CQS",    "GAI",     "TLCI",    "Rf",      "Rg",       "IRR"};
