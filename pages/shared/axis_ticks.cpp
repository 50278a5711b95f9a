#include "pages/shared/axis_ticks.h"

#include <algorithm>
#include <cmath>

namespace {
// A step read as a whole number of some decimal place within this relative
// difference counts as exact (0.1 × 10 is 1 though not in binary).
constexpr double kWholeTolerance = 1e-6;
constexpr int kMaxDecimals = 9;

bool whole(double v) {
    return std::fabs(v - std::round(v)) <= kWholeTolerance * std::max(1.0, std::fabs(v));
}
}  // namespace

int DecimalsForStep(double step) {
    if (!(step > 0) || !std::isfinite(step)) return 0;
    // The fewest decimals that show the step exactly, but never more than two
    // significant digits of it (nor fewer than one decimal for a step that
    // is not whole).
    const int most =
        std::clamp(1 - static_cast<int>(std::floor(std::log10(step) + 1e-9)), 1, kMaxDecimals);
    for (int decimals = 0; decimals < most; ++decimals)
        if (whole(step * std::pow(10.0, decimals))) return decimals;
    return most;
}

TAxisTicks AxisTicksFor(double interval, double max, double axisPixels, double labelPixels) {
    TAxisTicks ticks;
    ticks.Interval = interval;
    if (interval > 0 && std::isfinite(interval) && max > 0 && std::isfinite(max) &&
        axisPixels > 0 && labelPixels > 0) {
        const double pixelsPerUnit = axisPixels / max;
        static constexpr double kFactors[] = {1, 2, 5};
        for (double decade = 1; decade < 1e9; decade *= 10) {
            bool found = false;
            for (double f : kFactors) {
                const double candidate = interval * f * decade;
                ticks.Interval = candidate;
                if (candidate * pixelsPerUnit >= labelPixels) {
                    found = true;
                    break;
                }
            }
            if (found) break;
        }
    }
    ticks.Decimals = DecimalsForStep(ticks.Interval);
    return ticks;
}

QString AxisLabelFormat(int decimals) {
    return QStringLiteral("%.") + QString::number(std::clamp(decimals, 0, kMaxDecimals)) +
           QStringLiteral("f");
}

double RoundStep(double rough) {
    if (!(rough > 0) || !std::isfinite(rough)) return 1;
    const double decade = std::pow(10.0, std::floor(std::log10(rough)));
    for (double f : {1.0, 2.0, 5.0})
        if (f * decade >= rough * (1 - 1e-9)) return f * decade;
    return 10 * decade;
}
