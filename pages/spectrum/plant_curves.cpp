// Plant pigment reference curves of the spectrum chart. These are our own
// smooth curves, not measured pigment spectra: each is a monotone cubic
// (Fritsch-Carlson) through a few knots of our choosing that hold the
// pigment's telling values (its maximum 1 at the absorption peak, its values
// at 400, 450, 550, 650, 700 and 750 nm, and a second band's peak where it
// has one). Between two knots the curve stays within their values and a knot
// that is higher or lower than both neighbours is a flat extremum, so the
// maximum 1 is reached at the stated wavelength and nowhere exceeded.
#include <cmath>
#include <cstddef>

#include "pages/spectrum/spectrum_chart.h"

namespace {

struct TKnot {
    double Nm;
    double Value;
};

// Knots in rising wavelength, 350 and 750 nm included.
const std::vector<TKnot>& Knots(int index) {
    static const std::vector<TKnot> table[kPlantCurveCount] = {
        // chlorophyll A: maximum at 418 nm, red band peak 0.2930 at 660 nm
        {{350, 0.30},
         {380, 0.42},
         {400, 0.6736},
         {418, 1.0},
         {435, 0.55},
         {450, 0.0500},
         {480, 0.030},
         {550, 0.0484},
         {600, 0.090},
         {620, 0.120},
         {650, 0.2101},
         {660, 0.2930},
         {680, 0.100},
         {700, 0.0066},
         {750, 0.0072}},
        // chlorophyll B: maximum at 454 nm, red band peak 0.3594 at 643 nm
        {{350, 0.050},
         {380, 0.060},
         {400, 0.0912},
         {420, 0.300},
         {440, 0.700},
         {450, 0.9144},
         {454, 1.0},
         {470, 0.650},
         {490, 0.150},
         {520, 0.040},
         {550, 0.0449},
         {600, 0.100},
         {630, 0.250},
         {643, 0.3594},
         {650, 0.2042},
         {680, 0.020},
         {700, 0.0029},
         {750, 0.0018}},
        // beta carotene: maximum at 451 nm with shoulders either side
        {{350, 0.100},
         {380, 0.150},
         {400, 0.4249},
         {425, 0.720},
         {435, 0.700},
         {450, 0.9987},
         {451, 1.0},
         {465, 0.800},
         {478, 0.880},
         {500, 0.300},
         {520, 0.050},
         {550, 0.0086},
         {600, 0.007},
         {650, 0.0059},
         {700, 0.0028},
         {750, 0.0}},
        // phytochrome A, red-absorbing form: maximum at 673 nm
        {{350, 0.150},
         {380, 0.220},
         {400, 0.1941},
         {420, 0.120},
         {450, 0.0564},
         {500, 0.040},
         {550, 0.0761},
         {600, 0.250},
         {620, 0.400},
         {650, 0.6536},
         {673, 1.0},
         {690, 0.450},
         {700, 0.1520},
         {720, 0.050},
         {750, 0.0204}},
        // phytochrome A, far-red-absorbing form: maximum at 732 nm
        {{350, 0.300},
         {380, 0.380},
         {400, 0.4179},
         {420, 0.330},
         {450, 0.1764},
         {500, 0.080},
         {550, 0.0782},
         {600, 0.180},
         {650, 0.3696},
         {680, 0.500},
         {700, 0.7004},
         {720, 0.920},
         {732, 1.0},
         {740, 0.950},
         {750, 0.7793}},
    };
    return table[index];
}

// Fritsch-Carlson slopes: zero at a local extremum, otherwise a weighted
// harmonic mean of the two secants, which keeps every piece monotone.
std::vector<double> Slopes(const std::vector<TKnot>& k) {
    const std::size_t n = k.size();
    std::vector<double> h(n - 1), d(n - 1), m(n, 0.0);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        h[i] = k[i + 1].Nm - k[i].Nm;
        d[i] = (k[i + 1].Value - k[i].Value) / h[i];
    }
    m[0] = d[0];
    m[n - 1] = d[n - 2];
    for (std::size_t i = 1; i + 1 < n; ++i) {
        if (d[i - 1] * d[i] <= 0) continue;
        const double w1 = 2 * h[i] + h[i - 1];
        const double w2 = h[i] + 2 * h[i - 1];
        m[i] = (w1 + w2) / (w1 / d[i - 1] + w2 / d[i]);
    }
    // The end slopes must not turn the first or last piece back.
    for (std::size_t e : {std::size_t{0}, n - 1}) {
        const double secant = e == 0 ? d[0] : d[n - 2];
        if (m[e] * secant <= 0) m[e] = 0;
        if (std::abs(m[e]) > 3 * std::abs(secant)) m[e] = 3 * secant;
    }
    return m;
}

std::array<float, kPlantCurvePoints> Build(int index) {
    const std::vector<TKnot>& k = Knots(index);
    const std::vector<double> m = Slopes(k);
    std::array<float, kPlantCurvePoints> out{};
    std::size_t piece = 0;
    for (int i = 0; i < kPlantCurvePoints; ++i) {
        const double x = kPlantCurveFirstNm + i;
        while (piece + 2 < k.size() && x > k[piece + 1].Nm) ++piece;
        const TKnot& a = k[piece];
        const TKnot& b = k[piece + 1];
        const double h = b.Nm - a.Nm;
        const double t = (x - a.Nm) / h;
        const double t2 = t * t, t3 = t2 * t;
        const double v = (2 * t3 - 3 * t2 + 1) * a.Value + (t3 - 2 * t2 + t) * h * m[piece] +
                         (-2 * t3 + 3 * t2) * b.Value + (t3 - t2) * h * m[piece + 1];
        out[static_cast<std::size_t>(i)] = static_cast<float>(v < 0 ? 0 : v);
    }
    return out;
}

}  // namespace

const std::array<float, kPlantCurvePoints>* PlantCurve(int index) {
    if (index < 0 || index >= kPlantCurveCount) return nullptr;
    static const std::array<std::array<float, kPlantCurvePoints>, kPlantCurveCount> curves = [] {
        std::array<std::array<float, kPlantCurvePoints>, kPlantCurveCount> all{};
        for (int i = 0; i < kPlantCurveCount; ++i) all[static_cast<std::size_t>(i)] = Build(i);
        return all;
    }();
    return &curves[static_cast<std::size_t>(index)];
}
