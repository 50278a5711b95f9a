// A pausable stopwatch on the high-resolution counter (SpcCounterNow, which
// tests may replace through SpcSetCounterSource).
#pragma once

#include <cstdint>

class TStopwatch {
public:
    // Reads the counter frequency and the start count, then Reset.
    void Start();
    // Clears the paused total and the pause mark.
    void Reset();
    // Seconds since Start less the time spent paused; kept in LastElapsed.
    // 0 before Start.
    float Elapsed();
    // Marks the elapsed time; Resume adds the time since the mark to the
    // paused total. One level only: a second Pause moves the mark.
    void Pause();
    void Resume();

    float Frequency = 0;    // counter ticks per second
    float PauseMark = 0;    // elapsed seconds at the last pause
    float LastElapsed = 0;  // result of the last Elapsed
    float PausedTotal = 0;  // seconds spent paused
    std::int64_t StartCount = 0;
    std::int64_t CurrentCount = 0;
    std::int64_t FrequencyCount = 0;
};
