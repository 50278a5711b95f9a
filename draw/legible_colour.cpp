#include "draw/legible_colour.h"

#include <algorithm>
#include <cmath>

double RelativeLuminance(const QColor& colour) {
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const QColor c = colour.toRgb();
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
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
