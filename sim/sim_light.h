// Time course of the simulated light: a steady level modulated by a
// flicker waveform, and the mean level a detector sees over an exposure
// window.
#pragma once

enum class SimWaveform {
    Sine,      // 1 + depth sin(2 pi f t)
    Square,    // 1 + depth for the first half of each period, 1 - depth for the second
    Triangle,  // rises from 1 to 1 + depth at a quarter period, falls to 1 - depth at three
               // quarters
};

struct SimFlicker {
    double hz = 0.0;     // 0 or below: steady light
    double depth = 0.0;  // modulation depth (0..1 keeps the light non-negative)
    SimWaveform waveform = SimWaveform::Sine;
};

// Relative level of the light at time t (seconds).
double SimFlickerLevel(const SimFlicker& flicker, double t);
// Mean relative level over [t, t + duration] (seconds): what a detector
// integrating over that window collects; the level at t for a duration of 0
// or below.
double SimFlickerMean(const SimFlicker& flicker, double t, double duration);
