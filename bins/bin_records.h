// The records of a bin table: quadrangle bins and ellipses in chromaticity
// coordinates, and a whole table as the editor and the bin file hold it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TBinPoint {
    float X = 0.0f;
    float Y = 0.0f;
};

// Names are 8-bit texts, NUL-terminated; at most kBinNameLength bytes.
constexpr int kBinNameLength = 35;

// One quadrangle bin: its name and the four corners P1..P4 in order.
struct TBinQuad {
    char Name[kBinNameLength + 1] = {};
    TBinPoint P[4] = {};
    std::uint8_t DeleteMark = 0;  // ticked in the editor; never stored in a file
};

// One ellipse: its name (the nominal CCT as digits), centre, semi-axes (a
// along the direction of the angle, b across it) and the rotation of the a
// axis from the x axis in degrees, counter-clockwise.
struct TBinEllipse {
    char Name[kBinNameLength + 1] = {};
    float Cx = 0.0f;
    float Cy = 0.0f;
    float A = 0.0f;
    float B = 0.0f;
    float Angle = 0.0f;
    std::uint8_t DeleteMark = 0;
};

// A whole table in table order.
struct BinTable {
    std::string Title;
    std::vector<TBinQuad> Bins;
    std::vector<TBinEllipse> Ellipses;
};

// Copies name into a record's name field, cut to kBinNameLength bytes (never
// inside a UTF-8 sequence), NUL-terminated.
void SetBinName(char (&field)[kBinNameLength + 1], std::string_view name);
// The name of a record as a view (up to its NUL).
std::string_view BinName(const char (&field)[kBinNameLength + 1]);
