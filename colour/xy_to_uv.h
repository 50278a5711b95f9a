// CIE 1931 (x, y) chromaticity to CIE 1976 (u', v'), as the chromaticity
// diagrams and reports draw it.
#pragma once

// u' = 4x / (-2x + 12y + 3), v' = 9y / (-2x + 12y + 3), in doubles. Where the
// denominator is 0 the results are not finite; drawings skip such points.
void XyToUv(double x, double y, double& u, double& v);
