/*
 * Packs a manual exposure time and its unit into one int, using bits above the time, and converts
 * a packed time into an instrument's own unit and range.
 */
#include "app/capture/exposure_units.h"

#include <algorithm>
#include <cstdint>

namespace {

// Bit 30 marks a tagged number, bit 29 says microseconds, and the time sits in the low 28 bits.
constexpr int kTagged = 1 << 30;
constexpr int kInMicroseconds = 1 << 29;

}  // namespace

TExposureRange ExposureRange(bool illuminance, bool longExposure) {
    if (longExposure) return {300, 1000000, true};
    return {6, illuminance ? 1000 : 20000, false};
}

int TaggedExposure(int time, bool microseconds) {
    return kTagged | (microseconds ? kInMicroseconds : 0) |
           std::clamp(time, 0, kTaggedExposureMost);
}

// A negative number is never taken as tagged, even when bit 30 is set.
bool IsTaggedExposure(int exposure) { return exposure >= 0 && (exposure & kTagged) != 0; }

TExposureTime ExposureTimeOf(int exposure, bool plainMicroseconds) {
    if (!IsTaggedExposure(exposure)) return {exposure, plainMicroseconds};
    return {exposure & kTaggedExposureMost, (exposure & kInMicroseconds) != 0};
}

int InstrumentExposure(int exposure, bool illuminance, bool longExposure) {
    if (!IsTaggedExposure(exposure)) return exposure;
    const TExposureTime chosen = ExposureTimeOf(exposure, longExposure);
    std::int64_t time = chosen.Time;
    // Rounds to the nearest millisecond: 1500 us gives (1500+500)/1000 = 2 ms.
    if (chosen.Microseconds && !longExposure) time = (time + 500) / 1000;
    // Computed in 64 bits, so the largest tagged time times 1000 cannot overflow before the clamp.
    if (!chosen.Microseconds && longExposure) time *= 1000;
    const TExposureRange range = ExposureRange(illuminance, longExposure);
    return static_cast<int>(std::clamp<std::int64_t>(time, range.Least, range.Most));
}
