/*
 * Converts a CIE 1931 (x, y) chromaticity into CIE 1976 (u', v').
 */
#include "colour/xy_to_uv.h"

void XyToUv(double x, double y, double& u, double& v) {
    const double d = -2.0 * x + 12.0 * y + 3.0;
    u = 4.0 * x / d;
    v = 9.0 * y / d;
}
