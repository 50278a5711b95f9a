// The bin editor's checks on the texts of its edits and on its two lists,
// without widgets: number and range tests, the overlap of two quadrangles,
// the repair of a crossed corner order, and the name tests. None of them
// changes a list.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "bins/bin_records.h"

// Texts of the corner edits in edit order: P1 x, P1 y, P2 x ... P4 y.
using BinCornerTexts = std::array<std::u16string, 8>;

// Texts of the ellipse edits.
struct BinEllipseTexts {
    std::u16string Name, X, Y, A, B, Angle;
};

// Results of CheckBinEdits.
enum BinEditsResult : int {
    kBinEditsGood = 0,
    kBinEditsOverlap = 1,
    kBinEditsBadNumber = 2,
    // The corners, in their uncrossed order, bound no convex area.
    kBinEditsNotConvex = 3,
};

// Results of CheckEllipseEdits.
enum EllipseEditsResult : int {
    kEllipseEditsGood = 0,
    kEllipseEditsSameCentre = 1,
    kEllipseEditsBadNumber = 2,
    kEllipseEditsCentreRange = 3,
    kEllipseEditsAxisRange = 4,
    kEllipseEditsAngleRange = 5,
};

// Modes of CheckBinEdits.
constexpr int kCheckAdd = 1;
constexpr int kCheckModify = 2;

// A number text of an edit: its 8-bit form (characters from 128 on become
// '?') must pass IsFloatTextA and hold a digit; the value is SpcTextToFloatW
// of the text.
bool EditNumber(std::u16string_view text, float& value);

// Checks the corner texts of a new (mode kCheckAdd) or changed (kCheckModify,
// the bin called name) quadrangle: every corner a number not above 1 that
// the bin file can hold (BinCornerFits), else kBinEditsBadNumber; in the order NormalizeCornerOrder
// gives them, a convex quadrangle with area, else kBinEditsNotConvex; unless overlap is allowed, no
// overlap with a bin of the list (in mode kCheckModify the bins called name
// are skipped), else kBinEditsOverlap.
int CheckBinEdits(const BinCornerTexts& corners, int mode, std::u16string_view name,
                  std::span<const TBinQuad> bins, bool overlapAllowed);

// Coordinate of a corner for the clipping library: value * 10000 in double,
// truncated toward zero (0.7 held as a float becomes 6999), held within
// +-1e15.
long long ClipperCoordinate(float value);

// Whether the intersection of the two quadrangles (non-zero fill rule, integer
// corners of ClipperCoordinate) has a positive area. Either corner order.
bool QuadsOverlap(const TBinPoint (&a)[4], const TBinPoint (&b)[4]);

// (previous.x - corner.x) * (next.y - corner.y)
//   - (previous.y - corner.y) * (next.x - corner.x)
float CornerCross(TBinPoint next, TBinPoint previous, TBinPoint corner);

// When two opposite edges of the quadrangle cross, puts the corners into an
// uncrossed order and returns true; otherwise leaves them and returns false.
bool ReorderCrossedCorners(std::array<TBinPoint, 4>& corners);

// Whether the four corners in this order bound a convex area (three corners
// on one line are allowed, no area is not).
bool IsConvexQuad(const std::array<TBinPoint, 4>& corners);

// Reads the corner texts (already checked) and, when their order is crossed,
// rewrites all eight in the uncrossed order, each as the shortest text of its
// value with decimalSeparator. True when the texts were rewritten.
bool NormalizeCornerOrder(BinCornerTexts& corners, char decimalSeparator);

// Checks the ellipse texts: numbers, centre within [0, 1], semi-axes within
// (0, 1], angle within [0, 360], and no other ellipse (one whose name differs
// from texts.Name) with exactly this centre as it is stored (rounded to the
// bin file's three decimals, BinCentreAsWritten).
int CheckEllipseEdits(const BinEllipseTexts& texts, std::span<const TBinEllipse> ellipses);

bool IsEmptyName(std::u16string_view text);
bool IsEmptyEllipseName(std::u16string_view text);
// True when no record of the list has exactly this name.
bool IsNewBinName(std::u16string_view text, std::span<const TBinQuad> bins);
bool IsNewEllipseName(std::u16string_view text, std::span<const TBinEllipse> ellipses);
// Every code unit below 128 (the empty text passes).
bool IsAsciiText(std::u16string_view text);
// Some character other than a space or TAB.
bool HasVisibleText(std::string_view text);
