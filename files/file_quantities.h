// The order in which the measurement file, the measurement table and the log
// table write their quantities: each writes the lead, then the integration
// time, then the colour run and the rendering run (the log table puts the
// temporary file's melanopic columns between them), then its own tail (the
// file its blue light lines, the tables their photon flux columns). The table
// of quantities gives every name its header and its record field.
#pragma once

inline constexpr const char* kFileLeadQuantities[] = {"LUX", "fc", "CCT", "Duv"};

inline constexpr const char* kFileColourQuantities[] = {
    "x",      "y",       "x10",     "y10",     "u'",       "v'",      "u'10", "v'10", "deltax",
    "deltay", "deltau'", "deltav'", "LambdaP", "LambdaPV", "LambdaD", "X",    "Y",    "Z"};

inline constexpr const char* kFileRenderingQuantities[] = {
    "S/P", "Purity", "CRI", "R1",  "R2",  "R3",  "R4",  "R5",  "R6",   "R7", "R8", "R9",
    "R10", "R11",    "R12", "R13", "R14", "R15", "CQS", "GAI", "TLCI", "Rf", "Rg", "IRR"};

// The photon flux bands, and the ratios a plant light instrument adds to them.
inline constexpr const char* kFilePfdBands[] = {"PFD",   "PPFD",  "PFD-UV", "PFD-B",
                                                "PFD-G", "PFD-R", "PFD-FR"};
inline constexpr const char* kFilePfdRatios[] = {"PFD-B:G ratio", "PFD-R:FR ratio", "PFD-custom"};
