/*
 * Measures seconds since Start on SpcCounterNow less paused time; Pause marks the elapsed value
 * and Resume adds the time since the mark to PausedTotal.
 */
#include "base/stopwatch.h"

#include "base/shims.h"

void TStopwatch::Start() {
    FrequencyCount = SpcCounterFrequency();
    Frequency = static_cast<float>(FrequencyCount);
    StartCount = SpcCounterNow();
    Reset();
}

void TStopwatch::Reset() {
    PausedTotal = 0;
    PauseMark = 0;
}

float TStopwatch::Elapsed() {
    CurrentCount = SpcCounterNow();
    if (!(Frequency > 0)) {  // not started
        LastElapsed = 0;
        return 0;
    }
    const double seconds = static_cast<double>(CurrentCount - StartCount) / Frequency;
    LastElapsed = static_cast<float>(seconds - PausedTotal);
    return LastElapsed;
}

void TStopwatch::Pause() { PauseMark = Elapsed(); }

// e.g. paused at 2 s, resumed when Elapsed reads 5 s: PausedTotal grows by 3.
void TStopwatch::Resume() { PausedTotal += Elapsed() - PauseMark; }
