// Auto-exposure: the standard search, the synchronised search and the snap
// of the exposure to the light's flicker period.
#include <cstring>

#include "device/engine_measure.h"
#include "device/engine_support.h"

using namespace engine_detail;

namespace {

// Chooses the exposure before a capture. EngAutoExpose derives a target from TargetMode and
// refreshes the dark table when needed. It then runs EngSyncExposureSearch when SyncMode is 1, or
// EngExposureSearch otherwise. Both read frames through the operation table, compare the peak
// count with the dark at that exposure, and leave their choice in Exposure. The standard search
// grows the exposure tenfold until a signal shows, then scales towards the aim. The synchronised
// search reads enough frames to span the flicker window, then snaps the result to the period.
constexpr std::uint16_t kSearchSaturation = 58981;
constexpr std::uint16_t kSyncSaturation = 58982;
constexpr std::uint32_t kCoarseNetMinimum = 3000;
constexpr int kCoarseReads = 15;
constexpr int kFineIterations = 10;
constexpr int kSyncPasses = 20;
constexpr std::uint32_t kSyncRawLimit = 55704;
constexpr std::uint32_t kPeakFramesExamined = 200;
constexpr int kAimMargin = 2000;
// Counts above this are saturated for the application's test too.
constexpr std::uint16_t kSaturatedCount = 60535;

// The maximum is applied first, so a minimum above the maximum wins.
std::uint32_t clampExposure(const TMeasureEngine* e, std::uint32_t x) {
    if (x > maxExposure(e)) x = maxExposure(e);
    if (x < minExposure(e)) x = minExposure(e);
    return x;
}

struct Peak {
    std::uint16_t P;
    std::uint16_t D;
    std::uint32_t N;
};

// Highest raw count over first..last - 1, the dark at that pixel and exposure, and their
// difference clamped at 0.
Peak peakOf(const TMeasureEngine* e, std::uint32_t exposure) {
    const TFrameExtremes x = EngFindExtremes(e, e->Frame);
    Peak p{x.High, EngDarkAt(x.HighPixel, exposure, &e->Dark), 0};
    p.N = p.P > p.D ? static_cast<std::uint32_t>(p.P - p.D) : 0;
    return p;
}

}  // namespace

std::uint32_t EngTargetCount(const TMeasureEngine* e) {
    switch (e->TargetMode) {
        case 0:
            return 10000;
        case 1:
            return 20000;
        case 2:
            return 30000;
        case 3:
            return e->TargetLevelSetting;
        default:
            return 20000;
    }
}

// For example, 1000 × 20000 / 5000 gives 4000.
std::uint32_t EngScaleExposure(std::uint32_t exposure, std::uint32_t level, std::uint32_t signal) {
    if (signal == 0) return 100000000;
    const std::uint64_t v = static_cast<std::uint64_t>(exposure) * level / signal;
    return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(v);
}

// With LongExposure, rounds up to a step of 10 up to 1000, and above that to twice the leading
// digit times a hundredth of the next power of ten: 4321 has lead 4 and power 10000, so the step
// is 800 and the result 4800. Otherwise rounds down to a multiple of 100 above 1000, 10 above 500,
// else 1, so 734 gives 730.
std::uint32_t EngRoundExposure(const TMeasureEngine* e, std::uint32_t x) {
    if (e->LongExposure) {
        std::uint64_t step = 10;
        if (x > 1000) {
            std::uint64_t power = 1;
            std::uint32_t lead = x;
            while (lead >= 10) {
                lead /= 10;
                power *= 10;
            }
            power *= 10;  // the power of ten above x
            step = power / 100 * 2 * lead;
        }
        const std::uint64_t up = (static_cast<std::uint64_t>(x) + step - 1) / step * step;
        return up > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(up);
    }
    const std::uint32_t step = x > 1000 ? 100 : (x > 500 ? 10 : 1);
    return x / step * step;
}

// The last pixel is left out, and ties keep the earlier pixel. An empty range gives High and Low 0
// at firstPixel.
TFrameExtremes EngFindExtremes(const TMeasureEngine* e, const std::uint16_t* frame) {
    TFrameExtremes r{0, firstPixel(e), 0xFFFF, firstPixel(e)};
    bool any = false;
    for (int p = firstPixel(e); p < lastPixel(e); ++p) {
        if (!any || frame[p] > r.High) {
            r.High = frame[p];
            r.HighPixel = p;
        }
        if (!any || frame[p] < r.Low) {
            r.Low = frame[p];
            r.LowPixel = p;
        }
        any = true;
    }
    if (!any) r.Low = 0;
    return r;
}

// Scans every pixel, not only first..last, against the dark at the current Exposure, so callers
// set Exposure to the frames' exposure first. Ties keep the earliest pixel.
TPeakAboveDark EngPeakAboveDarkIn(const TMeasureEngine* e, const std::uint16_t* frame) {
    TPeakAboveDark r{0, 0};
    bool any = false;
    const int n = pixelCount(e);
    for (int p = 0; p < n; ++p) {
        const std::uint16_t d = EngDarkAt(p, e->Exposure, &e->Dark);
        const std::uint32_t net = frame[p] > d ? static_cast<std::uint32_t>(frame[p] - d) : 0;
        if (!any || net > r.Net) {
            r.Net = net;
            r.Raw = frame[p];
            any = true;
        }
    }
    return r;
}

TPeakAboveDark EngPeakAboveDark(const TMeasureEngine* e, std::uint32_t frames) {
    if (frames <= 1) return EngPeakAboveDarkIn(e, e->Frame);
    if (frames > kPeakFramesExamined) frames = kPeakFramesExamined;
    TPeakAboveDark best{0, 0};
    for (std::uint32_t f = 0; f < frames; ++f) {
        const TPeakAboveDark r = EngPeakAboveDarkIn(e, e->FrameStore[f]);
        if (f == 0 || r.Net > best.Net) best = r;
    }
    return best;
}

int EngExposureSearch(TMeasureEngine* e, std::uint16_t level, std::uint16_t tolerance) {
    e->FailureCode = kEngFailNone;
    e->SaturationLevel = kSearchSaturation;
    e->Tolerance = tolerance;
    e->TargetLevel = level;
    e->Exposure = minExposure(e);
    const std::uint32_t top = maxExposure(e);
    std::uint32_t x = minExposure(e);
    if (x == 0) x = 1;

    // Coarse stage: ten times longer until the peak stands 3000 above its dark.
    Peak pk{};
    // At most 15 reads. When ten times longer would reach the maximum, the maximum is taken and
    // the loop ends.
    for (int i = 0; i < kCoarseReads; ++i) {
        if (readFrames(e, e->Frame, x, 1) != 0) return fail(e, kEngFailRead);
        pk = peakOf(e, x);
        if (pk.P >= kCoarseNetMinimum + pk.D) break;
        const std::uint64_t next = static_cast<std::uint64_t>(x) * 10;
        if (next >= top) {
            x = top;
            break;
        }
        x = static_cast<std::uint32_t>(next);
    }

    // Fine stage: scale towards the aim.
    for (int i = 0; i < kFineIterations; ++i) {
        // The net peak is linearity-corrected with the table indexed by its low 16 bits.
        const std::uint32_t n16 = pk.N & 0xFFFF;
        const float c = static_cast<float>(n16) * e->Linearity[n16];
        // When the dark leaves less than the target below saturation, the aim drops to saturation
        // minus dark minus 2000. A dark of 40000 leaves 18981, below a target of 30000, so the aim
        // becomes 16981.
        if (static_cast<int>(e->SaturationLevel) - static_cast<int>(pk.D) <
            static_cast<int>(e->TargetLevel)) {
            const int aim =
                static_cast<int>(e->SaturationLevel) - static_cast<int>(pk.D) - kAimMargin;
            // A dark this close to saturation leaves no count to aim at.
            if (aim <= 0) return fail(e, kEngFailDarkTooHigh);
            e->TargetLevel = static_cast<std::uint16_t>(aim);
        }
        const float hi = static_cast<float>(e->TargetLevel) + static_cast<float>(e->Tolerance);
        const float lo = static_cast<float>(e->TargetLevel) - static_cast<float>(e->Tolerance);
        if (lo <= c && c <= hi) break;
        // Scales the exposure by aim over corrected peak, then rounds it. An unchanged exposure
        // ends the loop, as does reaching either limit after the read.
        std::uint32_t next = EngRoundExposure(e, EngScaleExposure(x, e->TargetLevel, truncU32(c)));
        if (next == x) break;
        if (next > top) next = top;
        if (next < minExposure(e)) next = minExposure(e);
        if (next == 0) next = 1;
        x = next;
        if (readFrames(e, e->Frame, x, 1) != 0) return fail(e, kEngFailRead);
        pk = peakOf(e, x);
        if (x == top || x == minExposure(e)) break;
    }

    x = clampExposure(e, x);
    e->Exposure = x;
    // Exposure is stored before these checks, so a failed search still leaves the clamped value.
    if (pk.N == 0 && x == top) return fail(e, kEngFailNoSignal);
    if (pk.P > kSaturatedCount && x == minExposure(e)) return fail(e, kEngFailSaturated);
    return 0;
}

// The period is 1000000 / SyncFrequency on matrix sensors and 1000 / SyncFrequency otherwise, in
// the exposure's units.
std::uint32_t EngSnapToPeriod(TMeasureEngine* e, float slope, float headroom) {
    const float period = (isMatrixSensor(e) ? 1000000.0f : 1000.0f) / e->SyncFrequency;
    const std::uint32_t b = e->Exposure;
    std::uint32_t result;
    // Shorter than a period: halves it until it reaches the exposure. Keeps the last fraction
    // above when it is within 1.414 times the exposure, else the one at or below: period 10000 and
    // exposure 3000 give 5000, 1.67 times too long, so 2500.
    if (period / static_cast<float>(b) > 1.0f) {
        std::uint32_t l = truncU32(period);
        std::uint32_t m = l;
        double h = 2;
        for (;;) {
            m = truncU32(period / h);
            if (m < minExposure(e)) {
                result = l;
                break;
            }
            if (m <= b) {
                result = static_cast<float>(l) / static_cast<float>(b) <= 1.414f ? l : m;
                break;
            }
            l = m;
            h *= 2;
        }
        // If the predicted count, result × slope, exceeds the headroom, the shorter fraction m is
        // used.
        if (truncU32(static_cast<double>(result) * slope) > headroom) result = m;
    } else {
        // Longer than a period: rounds to the nearest whole number of periods, so with period 10,
        // 25 gives 20 and 26 gives 30.
        const std::uint32_t g = truncU32(static_cast<float>(b) / period);
        const float rest = static_cast<float>(b) - static_cast<float>(g) * period;
        result = rest > period / 2 ? truncU32(static_cast<float>(g + 1) * period)
                                   : truncU32(static_cast<float>(g) * period);
    }
    e->Exposure = result;
    return result;
}

int EngSyncExposureSearch(TMeasureEngine* e, std::uint16_t level) {
    e->FailureCode = kEngFailNone;
    if (!validFrequency(e->SyncFrequency)) return fail(e, kEngFailBadFrequency);
    const bool matrix = isMatrixSensor(e);
    // Overhead per frame for sensor types 5 and 4 enters the frame count and series rate. The
    // window spans PrescanTime periods on matrix sensors and ten otherwise, and the minimum net is
    // 30000 × PrescanLevel kept to 16 bits.
    const std::uint32_t overhead = e->SensorType == 5 ? 800 : (e->SensorType == 4 ? 340 : 0);
    const float window = matrix ? 1000000.0f / e->SyncFrequency * e->PrescanTime
                                : 1000.0f / e->SyncFrequency * 10.0f;
    const auto minimum = static_cast<std::uint16_t>(
        truncClamp(30000.0f * e->PrescanLevel, 0, 0xFFFFFFFFLL) & 0xFFFF);
    const std::uint32_t top = maxExposure(e);
    e->SaturationLevel = kSyncSaturation;
    e->TargetLevel = level;
    e->Exposure = minExposure(e);
    std::uint32_t x = e->SyncStartExposure;
    if (x == 0) x = 1;
    e->Exposure = x;

    TPeakAboveDark q{0, 0};
    bool done = false;
    for (int pass = 1; pass <= kSyncPasses && !done; ++pass) {
        e->Exposure = x;
        // Frames that fill the window: window 10000 with exposure 1000 and overhead 340 gives 7.46
        // + 0.5, so 7. From 8 up, matrix sensors drop to a multiple of 4.
        std::uint32_t n = truncU32(window / static_cast<float>(x + overhead) + 0.5f);
        if (n < 1) n = 1;
        int rc;
        if (matrix) {
            if (n >= 8) n = n / 4 * 4;
            if (n > kEngMaxFrames) n = kEngMaxFrames;
            const std::uint32_t rate = 1000000u / (x + overhead);
            if (n >= 2) {
                // A timed series at 1000000 / (x + overhead) frames per second; if it fails, plain
                // reads of the same count are tried.
                rc = readSeries(e, e->Frame, x, n, rate);
                if (rc != 0) rc = readFrames(e, e->Frame, x, n);
            } else {
                rc = readFrames(e, e->Frame, x, n);
            }
        } else {
            if (n > kEngMaxFrames) n = kEngMaxFrames;
            rc = readFrames(e, e->Frame, x, n);
        }
        if (rc != 0) return fail(e, kEngFailRead);
        e->Exposure = x;  // the dark of the exposure these frames were read at
        q = EngPeakAboveDark(e, n);

        // Under a fifth of the minimum, the exposure grows tenfold and jumps to the maximum past a
        // fifth of it. Otherwise the net expected at the maximum picks either the maximum or the
        // exposure aimed at 1.2 × the minimum.
        if (q.Net < minimum) {
            if (static_cast<float>(minimum) * 0.2f > static_cast<float>(q.Net)) {
                x = truncU32(static_cast<double>(x) * 10);
                if (static_cast<float>(x) >= static_cast<float>(top) * 0.2f) x = top;
            } else {
                const std::uint32_t estimate = truncU32(
                    static_cast<float>(top) / static_cast<float>(x) * static_cast<float>(q.Net));
                if (static_cast<float>(level) * 1.2f > static_cast<float>(estimate)) {
                    x = top;
                } else {
                    x = truncU32(static_cast<float>(minimum) / static_cast<float>(q.Net) *
                                 static_cast<float>(x) * 1.2f);
                }
            }
        } else if (q.Raw > kSyncRawLimit) {
            // Saturated already at the shortest exposure: no shorter one exists.
            if (x <= minExposure(e)) return fail(e, kEngFailSaturated);
            // A raw peak above 55704 counts as saturated, so the exposure drops to a fifth.
            x /= 5;
        } else {
            done = true;
        }
        if (x >= top) {
            x = top;
            done = true;
        }
        if (x <= minExposure(e)) x = minExposure(e);
        if (x == 0) x = 1;
        if (!done && pass == kSyncPasses) return fail(e, kEngFailNoResult);
    }

    if (q.Net == 0) {
        e->Exposure = top;
        return fail(e, kEngFailNoSignal);
    }
    // Scales the last exposure by level over the linearity-corrected net. The slope, in corrected
    // counts per exposure unit, lets the snap test the count against SaturationLevel.
    const float lin = e->Linearity[q.Net & 0xFFFF];
    const std::uint32_t qc = truncU32(static_cast<float>(q.Net) * lin);
    e->Exposure = qc == 0 ? top : truncU32(static_cast<double>(x) * level / qc);
    const float slope = static_cast<float>(q.Net) * lin / static_cast<float>(x);
    EngSnapToPeriod(e, slope, static_cast<float>(e->SaturationLevel));
    e->Exposure = clampExposure(e, e->Exposure);
    return 0;
}

int EngAutoExpose(TMeasureEngine* e) {
    e->FailureCode = kEngFailNone;
    const std::uint32_t target = EngTargetCount(e);
    // The target is written back to TargetLevelSetting, and the tolerance is 10% of it.
    e->TargetLevelSetting = target;
    const auto tolerance =
        static_cast<std::uint16_t>(truncU32(static_cast<float>(target) * 0.1f) & 0xFFFF);
    if (e->HasShutter && e->AutoDark && (!e->DarkDone || e->DarkFastMode != e->FastMode)) {
        EngDarkCalibrate(e, e->FastMode, 1, 1);
    }
    auto level16 = [](std::uint64_t v) {
        return static_cast<std::uint16_t>(v > 65535 ? 65535 : v);
    };
    // The synchronised search aims 5000 higher in fast mode.
    if (e->SyncMode == 1)
        return EngSyncExposureSearch(e, level16(target + (e->FastMode ? 5000u : 0u)));
    // Fast mode adds 15000, or 5000 with a shutter but no auto dark; otherwise it adds 10000, or 0
    // in that case, capped at 65535. Mode 1 in fast mode without a shutter aims at 35000 with
    // tolerance 2000.
    const bool shutterNoAutoDark = e->HasShutter && !e->AutoDark;
    std::uint64_t level = target;
    if (e->FastMode)
        level += shutterNoAutoDark ? 5000 : 15000;
    else
        level += shutterNoAutoDark ? 0 : 10000;
    return EngExposureSearch(e, level16(level), tolerance);
}
