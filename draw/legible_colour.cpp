/*
 * Measures colours for legibility. RelativeLuminance and ContrastRatio give the contrast of two
 * colours, and labOf and ColourDifference give how far apart they look. LegibleOn uses the
 * contrast to push a colour towards white or black by a binary search until it reaches a ratio
 * against its ground. EdgeAround picks white or black by the same contrast.
 */
#include "draw/legible_colour.h"

#include <algorithm>
#include <cmath>

double RelativeLuminance(const QColor& colour) {
    const auto channel = [](double v) {
        // Each 0..1 channel is linearised: a straight line at the dark end, a power curve above
        // it.
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const QColor c = colour.toRgb();
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

namespace {
struct TLab {
    double L, A, B;
};
// sRGB (D65) to CIE L*a*b*.
TLab labOf(const QColor& colour) {
    const auto linear = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const QColor c = colour.toRgb();
    const double r = linear(c.redF()), g = linear(c.greenF()), b = linear(c.blueF());
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    const auto f = [](double t) {
        // A cube root above the small threshold and a straight line below it, the two pieces
        // meeting at the threshold.
        return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116;
    };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}
}  // namespace

double ColourDifference(const QColor& a, const QColor& b) {
    const TLab p = labOf(a), q = labOf(b);
    return std::hypot(p.L - q.L, p.A - q.A, p.B - q.B);
}

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    // White on black gives (1 + 0.05) / (0 + 0.05) = 21; a colour on itself gives 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor LegibleOn(const QColor& colour, const QColor& ground, double ratio) {
    if (ContrastRatio(colour, ground) >= ratio) return colour;
    const QColor c = colour.toRgb();
    // Towards the end that stands out more from the ground.
    const bool lighten = ContrastRatio(Qt::white, ground) >= ContrastRatio(Qt::black, ground);
    const double target = lighten ? 1.0 : 0.0;
    const auto mixed = [&](double t) {
        QColor m = QColor::fromRgbF(static_cast<float>(c.redF() + (target - c.redF()) * t),
                                    static_cast<float>(c.greenF() + (target - c.greenF()) * t),
                                    static_cast<float>(c.blueF() + (target - c.blueF()) * t));
        m.setAlpha(c.alpha());
        return m.toRgb();
    };
    // The least mix that reaches the ratio, to the nearest 1/256 (the
    // contrast grows with the mix); with a little room so that the 8-bit
    // channels do not round it below.
    double lo = 0, hi = 1;
    for (int i = 0; i < 8; ++i) {
        const double mid = (lo + hi) / 2;
        (ContrastRatio(mixed(mid), ground) >= ratio + 0.05 ? hi : lo) = mid;
    }
    return mixed(hi);
}

QColor EdgeAround(const QColor& colour) {
    return ContrastRatio(Qt::white, colour) >= ContrastRatio(Qt::black, colour) ? QColor(Qt::white)
                                                                                : QColor(Qt::black);
}
