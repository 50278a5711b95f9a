// The flickering light's level over an exposure window.
#include "sim/sim_light.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(SimLight, WindowMeansOfEachWaveform) {
    struct Case {
        SimWaveform waveform;
        double halfPeriodFromZero;  // mean over the first half period
    } cases[] = {{SimWaveform::Sine, 1.0 + 0.4 * 2.0 / M_PI},
                 {SimWaveform::Square, 1.4},
                 {SimWaveform::Triangle, 1.2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.waveform));
        const SimFlicker f{100.0, 0.4, c.waveform};
        EXPECT_NEAR(SimFlickerMean(f, 0.0, 0.005), c.halfPeriodFromZero, 1e-12);
        // Whole periods: the steady level, wherever the window starts.
        for (double t : {0.0, 0.00123, 7.3})
            for (int periods : {1, 3})
                EXPECT_NEAR(SimFlickerMean(f, t, periods * 0.01), 1.0, 1e-9) << t;
        // Any window: the mean of the instantaneous level.
        for (double t : {0.0007, 0.0042, 1.23456}) {
            for (double span : {0.0003, 0.0061, 0.0237}) {
                const int n = 20000;
                double sum = 0.0;
                for (int k = 0; k < n; ++k) sum += SimFlickerLevel(f, t + (k + 0.5) * span / n);
                // (the square wave's jumps cost the sum up to 4e-5)
                EXPECT_NEAR(SimFlickerMean(f, t, span), sum / n, 1e-4) << t << " " << span;
            }
        }
        EXPECT_EQ(SimFlickerMean(f, 0.0025, 0.0), SimFlickerLevel(f, 0.0025));
    }
    EXPECT_EQ(SimFlickerMean(SimFlicker{0.0, 0.4, SimWaveform::Sine}, 0.3, 0.01), 1.0);
    EXPECT_EQ(SimFlickerLevel(SimFlicker{-50.0, 0.4, SimWaveform::Square}, 0.3), 1.0);
}
