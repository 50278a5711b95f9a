// Chromaticity of a Planckian radiator, summed with the four-decimal 5-nm
// CIE 1931 table (the locus point behind Duv).
#include <cmath>

#include "colour/colour_spaces.h"
#include "colour/illuminants.h"
#include "colour/std_tables.h"

void SpcPlanckXy(float temperature, float* x, float* y, float* z) {
    const TCmf5nmTable& cmf = SpcCie1931Cmf5nm();
    long double sx = 0, sy = 0, sz = 0;
    int row = 0;
    for (float nm = 380.0f; nm < 780.1f && row < TCmf5nmTable::kRows; nm += 5.0f, ++row) {
        const long double m = temperature > 1.0f ? SpcPlanckRadiance(nm, temperature) : 0.0L;
        sx += m * cmf.Rows[row][0];
        sy += m * cmf.Rows[row][1];
        sz += m * cmf.Rows[row][2];
    }
    const long double s = sx + sy + sz;
    if (!(temperature > 1.0f) || !(s > 0) || !std::isfinite(static_cast<double>(s))) {
        *x = *y = *z = 0;
        return;
    }
    *x = static_cast<float>(sx / s);
    *y = static_cast<float>(sy / s);
    *z = static_cast<float>(sz / s);
}
