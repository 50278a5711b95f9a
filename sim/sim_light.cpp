/*
 * Gives the level of flickering light, and its mean over a window, from the closed-form integral
 * of the waveform, so a window's mean costs the same whatever its length.
 */
#include "sim/sim_light.h"

#include <cmath>

namespace {

constexpr double kTwoPi = 6.283185307179586476925;

// A frequency that is zero, negative, NaN or infinite, or a depth of zero, means constant level 1.
bool steady(const SimFlicker& f) { return !(f.hz > 0.0) || f.depth == 0.0 || !std::isfinite(f.hz); }

// Waveform at phase x (cycles, 0 <= x < 1), mean 0 over a period.
double wave(SimWaveform w, double x) {
    switch (w) {
        case SimWaveform::Square:
            return x < 0.5 ? 1.0 : -1.0;
        case SimWaveform::Triangle:
            return x < 0.25 ? 4.0 * x : x < 0.75 ? 2.0 - 4.0 * x : 4.0 * x - 4.0;
        case SimWaveform::Sine:
            break;
    }
    return std::sin(kTwoPi * x);
}

// Integral of the waveform from phase 0 to x (0 <= x < 1); 0 again at a
// whole period, so whole periods drop out.
double waveIntegral(SimWaveform w, double x) {
    switch (w) {
        case SimWaveform::Square:
            return x < 0.5 ? x : 1.0 - x;
        case SimWaveform::Triangle:
            return x < 0.25   ? 2.0 * x * x
                   : x < 0.75 ? 2.0 * x - 2.0 * x * x - 0.25
                              : 2.0 * (1.0 - x) * (1.0 - x);
        case SimWaveform::Sine:
            break;
    }
    return (1.0 - std::cos(kTwoPi * x)) / kTwoPi;
}

// Fractional part of the cycle count; floor keeps it in [0, 1) for negative times too.
double phase(double cycles) { return cycles - std::floor(cycles); }

}  // namespace

double SimFlickerLevel(const SimFlicker& f, double t) {
    if (steady(f)) return 1.0;
    return 1.0 + f.depth * wave(f.waveform, phase(f.hz * t));
}

double SimFlickerMean(const SimFlicker& f, double t, double duration) {
    if (steady(f)) return 1.0;
    // A zero, negative or NaN duration gives the level at the instant t.
    if (!(duration > 0.0)) return SimFlickerLevel(f, t);
    const double a = f.hz * t, b = f.hz * (t + duration);
    // Whole periods add nothing, since the integral is 0 at every whole period. E.g. square wave,
    // 100 Hz, t 0, duration 0.005 s: a 0, b 0.5, area 0.5, mean 1 + depth · 0.5 / 0.5 = 1 + depth.
    const double area = waveIntegral(f.waveform, phase(b)) - waveIntegral(f.waveform, phase(a));
    return 1.0 + f.depth * area / (b - a);
}
