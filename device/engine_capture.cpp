// Dark tables and their lookup, the dark sequence, the shutter dark, frame
// capture (averaged, or timed against the light's flicker) and the
// temperature correction of a raw frame.
#include <bit>
#include <cstring>

#include "device/capture_stop.h"
#include "device/engine_measure.h"
#include "device/engine_support.h"

using namespace engine_detail;

namespace {

// One dark step: the exposure and how many frames are averaged at it.
struct LadderStep {
    std::uint32_t Exposure;
    std::uint32_t Frames;
};
constexpr LadderStep kShortLadder[7] = {{6, 4},   {10, 4},  {20, 4},  {50, 4},
                                        {100, 4}, {500, 2}, {1000, 1}};
// The top step's 0 is replaced in EngBuildDarkTable by the larger of MaxExposure and
// DarkTopExposure.
constexpr LadderStep kLongLadder[7] = {{60, 30},    {1000, 30},  {5000, 30}, {20000, 30},
                                       {50000, 10}, {100000, 6}, {0, 4}};  // top: see below
// Upper bound on frames in a flicker-synced series plan.
constexpr std::uint32_t kSeriesMaxFrames = 300;

// Example: 30 × 200000000 = 6e9 exceeds 2^32-1, so the result is 0xFFFFFFFF.
std::uint32_t saturatingMul(std::uint32_t a, std::uint32_t b) {
    const std::uint64_t v = static_cast<std::uint64_t>(a) * b;
    return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(v);
}

}  // namespace

// The scan goes from the top entry down to the first exposure at or below x. An exact match, or x
// above the top entry, returns that entry's frame. Otherwise it interpolates toward the next
// entry: with 10→100 and 20→200, x = 15 gives 100 + 5/10 × 100 + 0.5 = 150.5 before truncU16. An x
// below every entry gets Frame[0].
std::uint16_t EngDarkAt(int pixel, std::uint32_t x, const TDarkTable* t) {
    std::uint32_t count = t->Count;
    if (count > static_cast<std::uint32_t>(kEngDarkEntries)) count = kEngDarkEntries;
    if (count == 0 || pixel < 0 || pixel >= kEngMaxPixels) return 0;
    for (int i = static_cast<int>(count) - 1; i >= 0; --i) {
        const std::uint32_t ei = t->Exposure[i];
        if (ei > x) continue;
        const std::uint16_t ci = t->Frame[i][pixel];
        if (ei == x || i == static_cast<int>(count) - 1) return ci;
        const std::uint32_t ej = t->Exposure[i + 1];
        // A table whose exposures do not rise here cannot be interpolated, so the lower entry's
        // counts are used.
        if (ej <= ei) return ci;
        const std::uint16_t cj = t->Frame[i + 1][pixel];
        const float v = static_cast<float>(ci) +
                        static_cast<float>(x - ei) / static_cast<float>(ej - ei) *
                            (static_cast<float>(cj) - static_cast<float>(ci)) +
                        0.5f;
        return truncU16(v);
    }
    return t->Frame[0][pixel];
}

std::uint16_t EngDark(const TMeasureEngine* e, int pixel, std::uint32_t exposure) {
    // A one-entry ShutterDark returns its single frame for every exposure.
    return EngDarkAt(pixel, exposure, (e->AutoDark && e->HasShutter) ? &e->ShutterDark : &e->Dark);
}

int EngBuildDarkTable(TMeasureEngine* e, std::int32_t multiplier, std::int32_t extended) {
    // A multiplier of 0 or below counts as 1. Each step's frames are scaled by it: with 3, the
    // short ladder's 4 frames become 12.
    const std::uint32_t a = multiplier <= 0 ? 1u : static_cast<std::uint32_t>(multiplier);
    // Eight slots leave room for the extended step.
    LadderStep ladder[8];
    std::memcpy(ladder, e->LongExposure ? kLongLadder : kShortLadder, sizeof(kShortLadder));
    if (e->LongExposure)
        ladder[6].Exposure =
            e->MaxExposure > e->DarkTopExposure ? e->MaxExposure : e->DarkTopExposure;
    std::uint32_t count = 7;
    // The extended step reads a single frame, scaled by the multiplier, at ExtendedMaxExposure.
    if (extended) ladder[count++] = {e->ExtendedMaxExposure, 1};
    e->Dark.Count = count;
    for (std::uint32_t i = 0; i < count; ++i) {
        e->Dark.Exposure[i] = ladder[i].Exposure;
        e->Dark.Frames[i] = saturatingMul(ladder[i].Frames, a);
    }
    // The table is whole only when every step was read: one failed step
    // (a read cut short by the capture's stop included) fails the table.
    int rc = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (readFrames(e, e->Dark.Frame[i], e->Dark.Exposure[i], e->Dark.Frames[i]) != 0) rc = -1;
    }
    std::int32_t bits = 0;
    // If the temperature read fails, bits stays 0 and the table's temperature is 0.0f.
    control(e, kEngControlTemperature, &bits);
    e->DarkTableTemperature = std::bit_cast<float>(bits);
    return rc;
}

int EngDarkCalibrate(TMeasureEngine* e, std::int32_t fastMode, std::int32_t multiplier,
                     std::int32_t useShutter) {
    e->FailureCode = kEngFailNone;
    notify(e);
    e->FastMode = fastMode;
    const bool shutter = e->HasShutter && useShutter;
    if (shutter) {
        std::int32_t closed = 0;
        control(e, kEngControlShutter, &closed);
    }
    // fastMode is passed as the extended flag, so a nonzero fastMode adds the ExtendedMaxExposure
    // step.
    const int rc = EngBuildDarkTable(e, multiplier, fastMode);
    // A table left part-built is no dark: the next measurement takes the
    // dark again or is refused.
    e->DarkDone = rc == 0 ? 1 : 0;
    e->DarkFastMode = e->FastMode;
    // The shutter is reopened after a failed build as well.
    if (shutter) {
        std::int32_t open = 1;
        control(e, kEngControlShutter, &open);
    }
    if (rc != 0) e->FailureCode = kEngFailRead;
    return rc == 0 ? 0 : -1;
}

int EngShutterDark(TMeasureEngine* e, std::uint32_t exposure) {
    std::int32_t closed = 0;
    // The shutter is closed without checking HasShutter, and it is reopened before the result is
    // reported.
    control(e, kEngControlShutter, &closed);
    e->ShutterDark.Count = 1;
    e->ShutterDark.Exposure[0] = exposure;
    e->ShutterDark.Frames[0] = 1;
    const int rc = readFrames(e, e->ShutterDark.Frame[0], exposure, 1);
    std::int32_t open = 1;
    control(e, kEngControlShutter, &open);
    return rc == 0 ? 0 : fail(e, kEngFailRead);
}

int EngAverageFrames(TMeasureEngine* e, std::uint32_t exposure, std::int32_t count) {
    // A count of 0 or less reads nothing and succeeds.
    if (count <= 0) return 0;
    const int n = pixelCount(e);
    std::uint64_t sum[kEngMaxPixels] = {};
    bool failed = false;
    for (std::int32_t k = 0; k < count; ++k) {
        if (readFrames(e, e->Frame, exposure, 1) != 0) {
            failed = true;
            // A stopped capture reads no further frame: the rest would fail too.
            if (DevCaptureStopRequested()) return fail(e, kEngFailRead);
        }
        for (int p = 0; p < n; ++p) sum[p] += e->Frame[p];
    }
    // Truncating average; 64-bit sums keep many frames from overflowing.
    for (int p = 0; p < n; ++p)
        e->Frame[p] = static_cast<std::uint16_t>(sum[p] / static_cast<std::uint64_t>(count));
    return failed ? fail(e, kEngFailRead) : 0;
}

TCapturePlan EngCapturePlan(const TMeasureEngine* e, std::int32_t count) {
    TCapturePlan plan{0, 0, false};
    if (count <= 0) return plan;
    const auto c = static_cast<std::uint32_t>(count);
    const std::uint32_t x = e->Exposure;
    if (!isMatrixSensor(e)) {
        plan.Frames = c;
        plan.Average = true;
        return plan;
    }
    // Example: type 4 at x = 660 gives rate 1000000 / 1000 = 1000.
    const std::uint32_t overhead = e->SensorType == 5 ? 800 : 340;
    const std::uint32_t rate = 1000000u / (x + overhead);
    if (e->SyncMode == 1) {
        // The period is rounded: a SyncFrequency of 100 gives 10000.
        const std::uint32_t period = truncU32(1000000.0f / e->SyncFrequency + 0.5f);
        if (e->SensorType == 5) {
            if (x < period) {
                // Example: x = 200 gives 50000 / 1000 + 1 = 51 frames, capped at kEngMaxFrames. No
                // Rate is set, so these are plain reads.
                plan.Frames = 50000u / (x + 800) + 1;
                if (plan.Frames > static_cast<std::uint32_t>(kEngMaxFrames))
                    plan.Frames = kEngMaxFrames;
            } else {
                plan.Frames = x < 200000 ? saturatingMul(3, c) : c;
            }
            return plan;
        }
        if (x < period) {
            // The loop picks frames covering `cycles` periods and drops one cycle at a time until
            // the count fits in 300. Example: period 10000, 2 cycles, x = 160 gives 20000 / 500 =
            // 40 frames at rate 2000.
            std::int64_t cycles = e->SyncCycles < 1 ? 1 : e->SyncCycles;
            std::uint32_t n = 0;
            for (;;) {
                n = truncU32(static_cast<float>(period) * static_cast<float>(cycles) /
                                 static_cast<float>(x + 340) +
                             0.5f);
                // Counts of 8 or more go down to a multiple of four; smaller counts stay as
                // computed.
                if (n >= 8) n = n / 4 * 4;
                if (n <= kSeriesMaxFrames) break;
                if (cycles <= 1) {
                    // One period already needs more frames than a series holds.
                    n = kSeriesMaxFrames;
                    break;
                }
                --cycles;
            }
            plan.Frames = n < 1 ? 1 : n;
            plan.Rate = 1000000u / (x + 340);
            return plan;
        }
        // Above the period no Rate is set, so these counts become plain reads.
        plan.Frames = x < 20000    ? saturatingMul(5, c)
                      : x < 50000  ? saturatingMul(4, c)
                      : x < 200000 ? saturatingMul(3, c)
                                   : c;
        return plan;
    }
    // Examples with count 1: x = 1000 gives 12 frames, x = 15000 gives 4, and x = 30000 gives 1
    // with no Rate, a single plain read.
    std::uint32_t n = x < 2500    ? saturatingMul(12, c)
                      : x < 10000 ? saturatingMul(8, c)
                      : x < 20000 ? saturatingMul(4, c)
                                  : c;
    if (n > 1) {
        // Whole groups of four frames; 2 or 3 frames stay as asked rather
        // than becoming none.
        if (n >= 4) n = n / 4 * 4;
        plan.Rate = rate;
    }
    plan.Frames = n;
    return plan;
}

int EngCaptureFrames(TMeasureEngine* e, std::int32_t count) {
    if (count <= 0) return fail(e, kEngFailBadCount);
    // The frequency is checked first because the plan divides by it.
    if (isMatrixSensor(e) && e->SyncMode == 1 && !validFrequency(e->SyncFrequency)) {
        return fail(e, kEngFailBadFrequency);
    }
    // An exposure of 0 is raised to 1.
    if (e->Exposure == 0) e->Exposure = 1;
    const TCapturePlan plan = EngCapturePlan(e, count);
    const std::uint32_t x = e->Exposure;
    int rc = 0;
    if (plan.Average) {
        rc = EngAverageFrames(e, x, count);
    } else if (plan.Rate > 0) {
        // An instrument without timed series falls back to plain reads.
        if (readSeries(e, e->Frame, x, plan.Frames, plan.Rate) != 0)
            rc = readFrames(e, e->Frame, x, plan.Frames);
    } else {
        rc = readFrames(e, e->Frame, x, plan.Frames);
    }
    e->Exposure = x;
    // Peak and exposure are recorded even after a failed read, from whatever Frame holds.
    e->LastNetPeak = EngPeakAboveDarkIn(e, e->Frame).Net;
    e->LastExposure = e->Exposure;
    return rc == 0 ? 0 : fail(e, kEngFailRead);
}

void EngTempCorrect(TMeasureEngine* e, float t) {
    // A NaN or negative temperature leaves the frame unchanged. Column 0 of the first and last
    // rows holds the table's temperature bounds.
    if (!(t == t) || t < 0) return;
    const float lo = e->TemperatureGain[0][0];
    const float hi = e->TemperatureGain[kEngTempGainRows - 1][0];
    if (lo == 0.0f && hi == 0.0f) return;  // never loaded
    if (t < lo) t = lo;
    if (t > hi) t = hi;
    int last = lastPixel(e);
    // Pixel p reads column 1 + p, so the last column limits the pixels.
    if (last > kEngTempGainValues - 2)
        last = kEngTempGainValues - 2;  // the table holds pixels 0 .. 255
    for (int p = firstPixel(e); p <= last; ++p) {
        const std::uint16_t d = EngDark(e, p, e->Exposure);
        const float net = static_cast<float>(e->Frame[p]) - static_cast<float>(d);
        float g;
        if (t == hi) {
            g = e->TemperatureGain[kEngTempGainRows - 1][1 + p];
        } else {
            // Rows are one per whole degree from kEngTempGainFirstDegree, and the fraction of t
            // interpolates between them. Example: t = 25.4 with a first degree of 20 uses row 5,
            // and g = g0 + 0.4 × (g1 − g0).
            int row = static_cast<int>(t) - kEngTempGainFirstDegree;
            if (row < 0) row = 0;
            if (row > kEngTempGainRows - 2) row = kEngTempGainRows - 2;
            const float g0 = e->TemperatureGain[row][1 + p];
            const float g1 = e->TemperatureGain[row + 1][1 + p];
            g = g0 + (g1 - g0) * (t - static_cast<float>(static_cast<int>(t)));
        }
        if (!(g == g) || g == 0.0f) continue;  // a gain that cannot divide leaves the pixel as read
        // Only the net counts are scaled: dark 100, read 300 and g = 1.25 give 100 + 160 = 260.
        e->Frame[p] = truncU16(static_cast<float>(d) + net / g);
    }
}

// Thin wrappers over TEngTimer's own Start and Elapsed.
void EngTimerStart(TEngTimer* timer) { timer->Start(); }

float EngTimerElapsed(TEngTimer* timer) { return timer->Elapsed(); }
