// Manual exposure times of instruments that count in different units. An
// instrument with the long-exposure flag counts its exposure in
// microseconds, every other in milliseconds, each within its own range.
// A capture of several instruments at once hands one chosen time to all of
// them: the page tags it with its unit (TaggedExposure), the tag travels
// through the capture calls and the scheduler as part of the number, and
// each instrument's capture takes the time in its own unit, within its own
// range (InstrumentExposure). A plain number (no tag) is in the unit of the
// instrument it is given to, as every page of one instrument hands it down.
#pragma once

// The manual exposures an instrument takes, in its own unit: 300..1000000
// us on long-exposure instruments, else 6..1000 ms for illuminance
// instruments and 6..20000 ms for luminance instruments.
struct TExposureRange {
    int Least = 0;
    int Most = 0;
    bool Microseconds = false;
};
TExposureRange ExposureRange(bool illuminance, bool longExposure);

// The largest time a tag carries; a longer one is cut to it (every range
// ends far below).
inline constexpr int kTaggedExposureMost = (1 << 28) - 1;

// `time` (0 or more) in microseconds or milliseconds, tagged with its unit.
int TaggedExposure(int time, bool microseconds);
bool IsTaggedExposure(int exposure);

// The time of a tagged exposure and its unit.
struct TExposureTime {
    int Time = 0;
    bool Microseconds = false;
};
// The time a tagged exposure carries; a plain number is taken as a time in
// milliseconds or microseconds as `plainMicroseconds` says.
TExposureTime ExposureTimeOf(int exposure, bool plainMicroseconds);

// The time an instrument captures with, in its own unit: a tagged time
// converted (rounded to the nearest unit) and raised or lowered into the
// instrument's range, so that an instrument never gets a time it cannot
// take; a plain number as it stands.
int InstrumentExposure(int exposure, bool illuminance, bool longExposure);
