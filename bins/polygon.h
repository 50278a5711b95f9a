// Plain polygon routines on float chromaticity points.
#pragma once

#include "bins/bin_records.h"

// Signed area of the polygon of n vertices by the shoelace formula, summed
// in double: positive for counter-clockwise order (y up), negative for
// clockwise, 0 for n < 3.
double SignedArea(int n, const TBinPoint* vertices);

// Whether point lies inside or on the convex polygon of n vertices, in either
// order: every triangle (edge, point) has an area of one sign or zero. A
// polygon that is not convex is tested by the same sign rule; one without
// area contains only the points on it. False for n < 3 and for a point or
// vertices that give no number (NaN).
bool PointInConvexPolygon(TBinPoint point, int n, const TBinPoint* vertices);
