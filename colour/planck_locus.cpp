// Chromaticity of a Planckian radiator, summed with the four-decimal 5-nm
// CIE 1931 table (the locus point behind Duv).
#include <cmath>

#include "colour/colour_spaces.h"
#include "colour/illuminants.h"
#include "colour/kept_values.h"
#include "colour/std_tables.h"

namespace {

// The chromaticity in double arithmetic, when every coordinate is the float
// the long double sums below round to (see SpcFloatOfEveryNear); false
// otherwise.
bool planckXyDouble(float temperature, const TCmf5nmTable& cmf, float* x, float* y, float* z) {
    if (!(temperature > 1.0f)) return false;
    double sx = 0, sy = 0, sz = 0, worst = 0;
    int row = 0;
    for (float nm = 380.0f; nm < 780.1f && row < TCmf5nmTable::kRows; nm += 5.0f, ++row) {
        double m, bound;
        // The long double form takes nm x 1e-9 in long double: this
        // wavelength is within 2 units of it.
        if (!SpcPlanckExitanceDouble(static_cast<double>(nm) * 1e-9, temperature, 2.0, &m, &bound))
            return false;
        const float* c = cmf.Rows[row];
        if (!(c[0] >= 0.0f) || !(c[1] >= 0.0f) || !(c[2] >= 0.0f)) return false;
        if (bound > worst) worst = bound;
        sx += m * c[0];
        sy += m * c[1];
        sz += m * c[2];
    }
    const double s = sx + sy + sz;
    if (!(s > 0.0) || !std::isfinite(s)) return false;
    // Sums of positive terms: each term within worst + 1 units, the sums
    // within 81 more; the total two more, the quotient one: the quotient
    // within 2 (worst + 82) + 3 units of the long double one. 30 more for
    // the long double sums themselves and a margin.
    const double q = 2.0 * (worst + 82.0) + 33.0;
    return SpcFloatOfEveryNear(sx / s, q, x) && SpcFloatOfEveryNear(sy / s, q, y) &&
           SpcFloatOfEveryNear(sz / s, q, z);
}

// The locus point of a temperature, as SpcPlanckXy gives it.
void locusPoint(float temperature, float* x, float* y, float* z) {
    const TCmf5nmTable& cmf = SpcCie1931Cmf5nm();
    float fx, fy, fz;
    if (planckXyDouble(temperature, cmf, &fx, &fy, &fz)) {
        *x = fx;
        *y = fy;
        *z = fz;
        return;
    }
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

// The last locus points each thread computed: one compute-all asks for the
// point of the same temperature many times (each CCT's distance test, Duv);
// a point is a function of the temperature alone.
struct TLocusPoint {
    float Xyz[3];
};
thread_local TKeptValues<float, TLocusPoint, 8> tKeptLocus;

}  // namespace

void SpcPlanckXy(float temperature, float* x, float* y, float* z) {
    const TLocusPoint* kept = tKeptLocus.Find(temperature);
    if (kept == nullptr) {
        TLocusPoint computed;
        locusPoint(temperature, &computed.Xyz[0], &computed.Xyz[1], &computed.Xyz[2]);
        kept = &tKeptLocus.Keep(temperature, computed);
    }
    *x = kept->Xyz[0];
    *y = kept->Xyz[1];
    *z = kept->Xyz[2];
}
