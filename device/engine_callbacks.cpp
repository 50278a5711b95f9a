// The engine's, the flicker sampler's and the frame-series context's
// operations on the device object, and their binding.
#include "device/engine_callbacks.h"

#include <algorithm>
#include <cstring>

#include "base/shims.h"
#include "colour/flicker.h"
#include "device/device.h"

namespace {

// Atomic, so the set and get functions below may run on different threads; it reads 0 until
// DevSetCalibrationSourceMode is called.
std::atomic<std::int32_t> gSourceMode{0};

constexpr std::uint32_t kSeriesFramesMax = 50;  // long-exposure reads in one series command

// The clamp keeps every copy and sum within both kEngMaxPixels and kRawPixelCapacity, and a
// negative PixelCount gives 0 counts.
int pixelsOf(const TMeasureEngine* e) {
    return std::clamp<int>(e->PixelCount, 0, std::min(kEngMaxPixels, kRawPixelCapacity));
}

// One raw frame into the device's result; its counts into the destination.
bool captureInto(TMeasureEngine* e, std::uint32_t exposure, std::uint16_t* destination) {
    TDevice* d = e->Device;
    // The capture lands in the device's Result, which the next capture reuses, so the counts are
    // copied out at once.
    if (!DevCaptureRawFrame(d, d->Result, exposure)) return false;
    std::memcpy(destination, d->Result->RawPixels, sizeof(std::uint16_t) * pixelsOf(e));
    return true;
}

// FrameStore[0 .. n) summed into Sum, averaged into the destination.
void averageStore(TMeasureEngine* e, std::uint32_t n, std::uint16_t* destination) {
    // Sum is cleared on each call. The average truncates: frames reading 100 and 101 give 201 / 2
    // = 100. Callers reach this only with n of 2 or more.
    const int pixels = pixelsOf(e);
    std::memset(e->Sum, 0, sizeof e->Sum);
    for (std::uint32_t i = 0; i < n; ++i)
        for (int j = 0; j < pixels; ++j) e->Sum[j] += e->FrameStore[i][j];
    for (int j = 0; j < pixels; ++j) destination[j] = static_cast<std::uint16_t>(e->Sum[j] / n);
}

// Frame by frame: n captures into FrameStore, averaged. A failed capture ends the read.
int captureFrames(TMeasureEngine* e, std::uint16_t* destination, std::uint32_t exposure,
                  std::uint32_t n) {
    // Zero or one frame is a single capture straight into the destination, so a request for 0
    // frames still reads one.
    if (n <= 1) return captureInto(e, exposure, destination) ? 0 : -1;
    std::memset(e->Sum, 0, sizeof e->Sum);
    // On a failed capture the destination keeps its old counts.
    for (std::uint32_t i = 0; i < n; ++i)
        if (!captureInto(e, exposure, e->FrameStore[i])) return -1;
    averageStore(e, n, destination);
    return 0;
}

// Frames of a series in BurstBuffer into FrameStore, averaged.
void storeSeries(TMeasureEngine* e, std::uint32_t n, std::uint16_t* destination) {
    const int pixels = pixelsOf(e);
    // BurstBuffer holds the frames back to back, pixels counts each: with 256 pixels, frame 2
    // starts at count 512.
    for (std::uint32_t i = 0; i < n; ++i)
        std::memcpy(e->FrameStore[i], e->BurstBuffer + std::size_t(i) * pixels,
                    sizeof(std::uint16_t) * pixels);
    averageStore(e, n, destination);
}

// Each read op returns -1 unless engine, device, Result and destination are all present.
bool usable(const TMeasureEngine* e, const std::uint16_t* destination) {
    return e && e->Device && e->Device->Result && destination;
}

// noOp fills Ops slots with no device work and reports success.
int noOp(TMeasureEngine*) { return 0; }
void notify(TMeasureEngine*, std::uint16_t) {}

// The pause is read on every call, so a changed ControlSleepMs takes effect at once.
void controlSleep() { DevSleepMs(EngTiming().ControlSleepMs.load()); }

int samplerRead(TFlickerSampler* s, std::uint32_t range, std::uint32_t rate, std::uint32_t count,
                std::uint16_t* buffer) {
    if (!s->Device || !buffer) return -1;
    return DevReadFlickerSamples(s->Device, range, rate, count, buffer) ? 0 : -1;
}

// Only type 1 acts on the device. Any other type, or a null Device, still pauses and returns 0.
int samplerControl(TFlickerSampler* s, std::int32_t type, std::int32_t value) {
    if (type == 1 && s->Device) DevSetShutter(s->Device, value != 0 ? 1 : 0);
    controlSleep();
    return 0;
}

int seriesRead(TFrameSeries* f, std::uint32_t exposure, std::uint32_t frameRate,
               std::uint32_t frames, std::uint16_t* buffer) {
    // With no pixels per frame the series cannot be laid out, so it is refused.
    if (!f->Device || !buffer || f->PixelCount <= 0) return -1;
    return DevReadFrameSeries(f->Device, exposure, frameRate, frames, buffer,
                              static_cast<std::uint32_t>(f->PixelCount))
               ? 0
               : -1;
}

int seriesControl(TFrameSeries* f, std::int32_t type, std::int32_t value) {
    if (type == 1 && f->Device) DevSetShutter(f->Device, value != 0 ? 1 : 0);
    controlSleep();
    return 0;
}

}  // namespace

// A function-local static, built on first use and shared by every caller.
TEngineTiming& EngTiming() {
    static TEngineTiming timing;
    return timing;
}

int EngOpReadFramesLong(TMeasureEngine* e, std::uint16_t* destination, std::uint32_t exposure,
                        std::uint32_t frames) {
    if (!usable(e, destination)) return -1;
    // The series path needs 2 to 50 frames after clamping, device support and a burst buffer. One
    // frame, or more than 50, goes frame by frame. A failed series read returns -1 with no
    // frame-by-frame retry.
    const std::uint32_t n = std::min<std::uint32_t>(frames, kEngMaxFrames);
    if (n >= 2 && n <= kSeriesFramesMax && e->Device->FrameSeriesSupported && e->BurstBuffer) {
        if (!DevReadFrameSeries2(e->Device, exposure, n, e->BurstBuffer,
                                 static_cast<std::uint32_t>(pixelsOf(e))))
            return -1;
        storeSeries(e, n, destination);
        return 0;
    }
    return captureFrames(e, destination, exposure, n);
}

int EngOpReadFrames(TMeasureEngine* e, std::uint16_t* destination, std::uint32_t exposure,
                    std::uint32_t frames) {
    if (!e) return -1;
    // Exposure is stored before any check, so it holds even when the read then fails.
    e->Exposure = exposure;
    // The long path makes its own usable check.
    if (e->LongExposure) return EngOpReadFramesLong(e, destination, exposure, frames);
    if (!usable(e, destination)) return -1;
    return captureFrames(e, destination, exposure, std::min<std::uint32_t>(frames, kEngMaxFrames));
}

int EngOpReadFrameSeries(TMeasureEngine* e, std::uint16_t* destination, std::uint32_t exposure,
                         std::uint32_t frames, std::uint32_t frameRate) {
    if (!usable(e, destination)) return -1;
    const std::uint32_t n = std::min<std::uint32_t>(frames, kEngMaxFrames);
    // Below two frames, frameRate is ignored and a single capture is taken.
    if (n < 2) return captureInto(e, exposure, destination) ? 0 : -1;
    // The burst buffer holds 512 frames, more than a read may take.
    if (!e->BurstBuffer || !DevReadFrameSeries(e->Device, exposure, frameRate, n, e->BurstBuffer,
                                               static_cast<std::uint32_t>(pixelsOf(e))))
        return -1;
    storeSeries(e, n, destination);
    return 0;
}

// Always returns 0. The temperature's float bits are copied into the int32 that EngBuildDarkTable
// turns back with bit_cast. If the read fails, *value keeps its old bits. Unknown kinds and the
// last argument are ignored.
int EngOpControl(TMeasureEngine* e, std::int32_t kind, std::int32_t* value, std::int32_t) {
    if (!e || !e->Device || !value) return 0;
    if (kind == kEngControlShutter) {
        DevSetShutter(e->Device, *value != 0 ? 1 : 0);
    } else if (kind == kEngControlTemperature) {
        float t = 0.0f;
        if (DevGetTemperature(e->Device, &t)) std::memcpy(value, &t, sizeof t);
    }
    return 0;
}

void DevBindEngine(TMeasureEngine* e) {
    const TDevice* d = e->Device;
    // Without a device the engine keeps its earlier values for these fields.
    if (d) {
        e->StartNm = d->StartNm;
        e->EndNm = d->EndNm;
        e->SensorType = d->SensorType;
        e->HasShutter = d->HasShutter;
        // AutoDark follows HasShutter, so on a shutter device EngDark uses ShutterDark.
        e->AutoDark = d->HasShutter;
        e->LongExposure = d->LongExposure;
    }
    e->Ops =
        TEngineOps{noOp,         noOp,  EngOpReadFrames, EngOpReadFramesLong, EngOpReadFrameSeries,
                   EngOpControl, notify};
    e->FastMode = 0;
    e->MaxFrames = kEngMaxFrames;
    // Sensor types 4 and 5 count as matrix sensors.
    const bool matrix = e->SensorType == 4 || e->SensorType == 5;
    e->MatrixSensor = matrix ? 1 : 0;
    // These limits match the ladders in the capture code: the short ladder starts at 6, the long
    // at 60, and the extended dark step uses ExtendedMaxExposure.
    e->MinExposure = e->LongExposure ? 60 : 6;
    e->MaxExposure = e->LongExposure ? 500000 : 1000;
    e->ExtendedMaxExposure = e->LongExposure ? 5000000 : 20000;
}

void EngSetDefaults(TMeasureEngine* e) {
    // Binding comes first, so EngApplyDefaults runs after the device values are set.
    DevBindEngine(e);
    EngApplyDefaults(e);
}

void DevBindFlickerSampler(TFlickerSampler* s) {
    s->RangeCount = 4;
    for (int i = 0; i < 4; ++i) s->DarkOffset[i] = 0.0f;
    s->ReadSamples = samplerRead;
    s->Shutter = samplerControl;
    // 0 when no device is bound.
    s->HasShutter = s->Device ? s->Device->HasShutter : 0;
    s->SubtractDark = 1;
}

void DevBindFrameSeries(TFrameSeries* f) {
    // 0 without a device, and seriesRead then refuses every read.
    f->PixelCount = f->Device ? std::clamp(f->Device->PixelCount, 0, kEngMaxPixels) : 0;
    f->SeriesRead = seriesRead;
    f->Control = seriesControl;
    f->HasShutter = f->Device ? f->Device->HasShutter : 0;
    f->UseShutter = 1;
}

void EngInitFrameSeries(TFrameSeries* f) {
    DevBindFrameSeries(f);
    f->Capacity = kFrameSeriesCapacity;
    // Allocation happens only when both buffers are null. A second init keeps existing buffers
    // even if PixelCount changed.
    if (f->PixelCount > 0 && !f->OneFrame && !f->Frames) {
        f->OneFrame = static_cast<std::uint16_t*>(SpcAlloc(sizeof(std::uint16_t) * f->PixelCount));
        f->Frames = static_cast<std::uint16_t*>(
            SpcAlloc(sizeof(std::uint16_t) * std::size_t(f->PixelCount) * kFrameSeriesCapacity));
    }
    // Ready is set even when nothing was allocated.
    f->Ready = 1;
}

void EngFreeFrameSeries(TFrameSeries* f) {
    SpcFree(f->OneFrame);
    SpcFree(f->Frames);
    // The nulled pointers let a later EngInitFrameSeries allocate again.
    f->OneFrame = nullptr;
    f->Frames = nullptr;
    f->Ready = 0;
}

void DevSetCalibrationSourceMode(std::int32_t mode) { gSourceMode = mode; }
std::int32_t DevGetCalibrationSourceMode() { return gSourceMode.load(); }

// Null for a null device.
std::int32_t* DevGetCalibrationLoadStatus(TDevice* d) { return d ? d->Engine.LoadStatus : nullptr; }

void DevSetCalibrationLoadStatus(TDevice* d, int entry, std::int32_t value) {
    // A null device or an entry outside 0 .. kCalibrationSlots-1 is ignored.
    if (d && entry >= 0 && entry < kCalibrationSlots) d->Engine.LoadStatus[entry] = value;
}
