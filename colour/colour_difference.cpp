// Colour-difference formulas: Euclidean, CIE 1976, CIE 1994 and CIEDE2000.
#include <cmath>

#include "colour/colour_spaces.h"

namespace {

// Degree and radian factors for the hue angles and for the cosine and sine terms of CIEDE2000.
constexpr double kDegPerRad = 57.29577951308238;
constexpr double kRadPerDeg = 0.017453292519943278;

// Hue differences of exactly 180 degrees decide between the two branches of
// the CIEDE2000 hue rules; rounding in the hue angles must not push an exact
// tie into the wrong branch, so a tie is anything within this margin.
constexpr double kHueTie = 1e-9;

// atan2 gives -180..180 degrees; adding 360 to negative values maps every hue into 0..360.
double hueDeg(double b, double a) {
    double h = std::atan2(b, a) * kDegPerRad;
    if (h < 0) h += 360.0;
    return h;
}

}  // namespace

// Squared Euclidean distance, summed in double and rounded once.
float SpcDeltaESq(const float a[3], const float b[3]) {
    double s = 0;
    for (int i = 0; i < 3; ++i) {
        const double d = static_cast<double>(a[i]) - b[i];
        s += d * d;
    }
    return static_cast<float>(s);
}

float SpcDeltaE(const float a[3], const float b[3]) {
    double s = 0;
    for (int i = 0; i < 3; ++i) {
        const double d = static_cast<double>(a[i]) - b[i];
        s += d * d;
    }
    return static_cast<float>(std::sqrt(s));
}

// Same result as SpcDeltaE.
float SpcDeltaE3(const float a[3], const float b[3]) { return SpcDeltaE(a, b); }

float SpcXyzDeltaEab(const float white[3], const float xyz1[3], const float xyz2[3]) {
    float lab1[3], lab2[3];
    SpcXyzToLab(white, lab1, xyz1);
    SpcXyzToLab(white, lab2, xyz2);
    return SpcDeltaE(lab1, lab2);
}

// CIE 1994 with all parametric weights 1 and SL = 1; the chroma and hue weights use the geometric
// mean of the two chromas.
float SpcCie94Sq(const float lab1[3], const float lab2[3]) {
    const double dl = static_cast<double>(lab1[0]) - lab2[0];
    const double da = static_cast<double>(lab1[1]) - lab2[1];
    const double db = static_cast<double>(lab1[2]) - lab2[2];
    const double de2 = dl * dl + da * da + db * db;
    const double c1 = std::hypot(static_cast<double>(lab1[1]), static_cast<double>(lab1[2]));
    const double c2 = std::hypot(static_cast<double>(lab2[1]), static_cast<double>(lab2[2]));
    const double c12 = std::sqrt(c1 * c2);
    const double dc = c2 - c1;
    // ΔH squared is what remains of ΔE squared after ΔL and ΔC; rounding can push it slightly
    // below zero, so it is floored at 0.
    double dh2 = de2 - dl * dl - dc * dc;
    if (dh2 < 0) dh2 = 0;
    const double sc = 1.0 + 0.048 * c12;
    const double sh = 1.0 + 0.014 * c12;
    return static_cast<float>(dl * dl + dc * dc / (sc * sc) + dh2 / (sh * sh));
}

namespace {

// One pair on its way through CIEDE2000: what the first stage hands the
// second.
struct TDe2000Stage {
    double L1, L2, Cp1, Cp2, Hp1, Hp2;
    bool Neutral;
};

// Stage 1: mean chroma, the a' scaling, C' and h' of both colours.
inline void de2000Chroma(TDe2000Stage& st, const float lab1[3], const float lab2[3]) {
    const double l1 = lab1[0], a1 = lab1[1], b1 = lab1[2];
    const double l2 = lab2[0], a2 = lab2[1], b2 = lab2[2];
    // 25 to the seventh power, the constant of the chroma factor.
    constexpr double k25Pow7 = 6103515625.0;

    const double cm = (std::hypot(a1, b1) + std::hypot(a2, b2)) / 2.0;
    const double cm7 = std::pow(cm, 7);
    // At a mean chroma of 25, cm7 / (cm7 + 25^7) is 0.5 and its root 0.7071, so g = 0.1464 and a'
    // grows by 14.6 percent; g falls toward 0 as chroma rises.
    const double g = 0.5 * (1.0 - std::sqrt(cm7 / (cm7 + k25Pow7)));

    const double ap1 = (1.0 + g) * a1, ap2 = (1.0 + g) * a2;
    const double cp1 = std::hypot(ap1, b1), cp2 = std::hypot(ap2, b2);
    st.L1 = l1;
    st.L2 = l2;
    st.Cp1 = cp1;
    st.Cp2 = cp2;
    // With either chroma near 0 the hue is undefined: it is set to 0 and the pair is marked
    // neutral, which zeroes the hue difference and sums the hues for the mean.
    st.Neutral = cp1 < 1e-9 || cp2 < 1e-9;
    st.Hp1 = cp1 < 1e-9 ? 0.0 : hueDeg(b1, ap1);
    st.Hp2 = cp2 < 1e-9 ? 0.0 : hueDeg(b2, ap2);
}

// Stage 2: the differences, weights and rotation term.
inline float de2000Sq(const TDe2000Stage& st) {
    constexpr double k25Pow7 = 6103515625.0;
    const double l1 = st.L1, l2 = st.L2, cp1 = st.Cp1, cp2 = st.Cp2, hp1 = st.Hp1, hp2 = st.Hp2;
    const bool neutral = st.Neutral;

    const double dl = l2 - l1;
    const double dc = cp2 - cp1;
    double dh = 0;
    if (!neutral) {
        dh = hp2 - hp1;
        // Brings the hue difference into -180..180 by adding or subtracting 360.
        if (dh > 180.0 + kHueTie)
            dh -= 360.0;
        else if (dh < -180.0 - kHueTie)
            dh += 360.0;
    }
    // ΔH scales the hue angle difference by the geometric mean chroma.
    const double dbigH = 2.0 * std::sqrt(cp1 * cp2) * std::sin(dh / 2.0 * kRadPerDeg);

    const double lm = (l1 + l2) / 2.0;
    const double cpm = (cp1 + cp2) / 2.0;
    double hm;
    if (neutral) {
        hm = hp1 + hp2;
    } else if (std::fabs(hp1 - hp2) > 180.0 + kHueTie) {
        // Mean hue across the 0/360 seam: hues 350 and 10 differ by 340, and their sum 360 is not
        // below 360, so hm = (360 - 360) / 2 = 0, not 180.
        hm = (hp1 + hp2 < 360.0) ? (hp1 + hp2 + 360.0) / 2.0 : (hp1 + hp2 - 360.0) / 2.0;
    } else {
        hm = (hp1 + hp2) / 2.0;
    }

    const double t = 1.0 - 0.17 * std::cos((hm - 30.0) * kRadPerDeg) +
                     0.24 * std::cos(2.0 * hm * kRadPerDeg) +
                     0.32 * std::cos((3.0 * hm + 6.0) * kRadPerDeg) -
                     0.20 * std::cos((4.0 * hm - 63.0) * kRadPerDeg);
    const double e = (hm - 275.0) / 25.0;
    double dtheta = 30.0 * std::exp(-e * e);
    // Very small values from exp are flushed to 0.
    if (dtheta < 1e-20) dtheta = 0;
    const double cpm7 = std::pow(cpm, 7);
    const double rc = 2.0 * std::sqrt(cpm7 / (cpm7 + k25Pow7));
    // The rotation term couples the chroma and hue differences; dtheta peaks at 30 degrees at a
    // mean hue of 275 and falls off on either side.
    const double rt = -std::sin(2.0 * dtheta * kRadPerDeg) * rc;

    const double lm50 = (lm - 50.0) * (lm - 50.0);
    const double sl = 1.0 + 0.015 * lm50 / std::sqrt(20.0 + lm50);
    const double sc = 1.0 + 0.045 * cpm;
    const double sh = 1.0 + 0.015 * cpm * t;

    const double tl = dl / sl, tc = dc / sc, th = dbigH / sh;
    // The squared ΔE00; callers take the root.
    return static_cast<float>(tl * tl + tc * tc + th * th + rt * tc * th);
}

}  // namespace

float SpcCiede2000Sq(const float lab1[3], const float lab2[3]) {
    TDe2000Stage st;
    de2000Chroma(st, lab1, lab2);
    return de2000Sq(st);
}

float SpcXyzDeltaE2000(const float white[3], const float xyz1[3], const float xyz2[3]) {
    float lab1[3], lab2[3];
    SpcXyzToLab(white, lab1, xyz1);
    SpcXyzToLab(white, lab2, xyz2);
    const float sq = SpcCiede2000Sq(lab1, lab2);
    // The formula is non-negative; rounding must not turn 0 into NaN.
    return sq > 0.0f ? std::sqrt(sq) : 0.0f;
}

void SpcXyzDeltaE2000Many(const float white[3], int count, float* de, const float (*xyz1)[3],
                          const float (*xyz2)[3]) {
    // Stage by stage over a group of pairs, so that the pairs' steps overlap;
    // each pair gets exactly the steps of SpcXyzDeltaE2000.
    constexpr int kGroup = 32;
    float lab1[kGroup][3], lab2[kGroup][3];
    TDe2000Stage st[kGroup];
    // Pairs are handled 32 at a time; the last group takes the remainder, and a count of 0 or less
    // writes nothing.
    for (int g = 0; g < count; g += kGroup) {
        const int n = count - g < kGroup ? count - g : kGroup;
        for (int k = 0; k < n; ++k) {
            SpcXyzToLab(white, lab1[k], xyz1[g + k]);
            SpcXyzToLab(white, lab2[k], xyz2[g + k]);
        }
        for (int k = 0; k < n; ++k) de2000Chroma(st[k], lab1[k], lab2[k]);
        for (int k = 0; k < n; ++k) {
            const float sq = de2000Sq(st[k]);
            // The same guard against a root of a negative rounding result as the single-pair
            // version.
            de[g + k] = sq > 0.0f ? std::sqrt(sq) : 0.0f;
        }
    }
}
