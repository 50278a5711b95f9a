#include "base/stopwatch.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "base/shims.h"

namespace {

std::int64_t gNow = 0;
std::int64_t fakeCounter() { return gNow; }

// Drives the counter by hand; restores the real clock afterwards.
class StopwatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        gNow = 123456789;
        SpcSetCounterSource(fakeCounter);
    }
    void TearDown() override { SpcSetCounterSource(nullptr); }
    static void advanceSeconds(double s) {
        gNow += static_cast<std::int64_t>(s * static_cast<double>(SpcCounterFrequency()));
    }
};

}  // namespace

TEST_F(StopwatchTest, PauseAndResume) {
    TStopwatch w;
    w.Start();
    EXPECT_EQ(w.FrequencyCount, SpcCounterFrequency());
    advanceSeconds(2);
    w.Pause();
    EXPECT_FLOAT_EQ(w.PauseMark, 2);
    advanceSeconds(3);
    w.Resume();
    EXPECT_FLOAT_EQ(w.PausedTotal, 3);
    advanceSeconds(1);
    EXPECT_FLOAT_EQ(w.Elapsed(), 3);
    EXPECT_FLOAT_EQ(w.LastElapsed, 3);

    // A second Pause moves the mark: only the time since it counts as paused.
    w.Pause();
    advanceSeconds(1);
    w.Pause();
    advanceSeconds(2);
    w.Resume();
    EXPECT_FLOAT_EQ(w.Elapsed(), 4);

    // Reset clears the paused time; Start begins again.
    w.Reset();
    EXPECT_FLOAT_EQ(w.Elapsed(), 9);
    w.Start();
    EXPECT_FLOAT_EQ(w.Elapsed(), 0);
}

TEST_F(StopwatchTest, ResumeWithoutPauseAddsTimeSinceStart) {
    TStopwatch w;
    w.Start();
    advanceSeconds(5);
    w.Resume();
    EXPECT_NEAR(w.Elapsed(), 0, 1e-6);
    advanceSeconds(1);
    EXPECT_NEAR(w.Elapsed(), 1, 1e-6);
}

TEST_F(StopwatchTest, ReadBeforeStartIsZero) {
    TStopwatch w;
    EXPECT_EQ(w.Elapsed(), 0);
}
