// Small helpers shared by the engine's sequences (not part of its interface).
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "device/engine_measure.h"
#include "device/measure_engine.h"

namespace engine_detail {

// Truncation toward zero into [lo, hi]; NaN gives lo. Keeps every
// float-to-integer conversion of the engine defined whatever the input.
inline std::int64_t truncClamp(double v, std::int64_t lo, std::int64_t hi) {
    if (!(v == v)) return lo;
    if (v <= static_cast<double>(lo)) return lo;
    if (v >= static_cast<double>(hi)) return hi;
    return static_cast<std::int64_t>(v);
}
inline std::uint32_t truncU32(double v) {
    return static_cast<std::uint32_t>(truncClamp(v, 0, std::numeric_limits<std::uint32_t>::max()));
}
inline std::uint16_t truncU16(double v) {
    return static_cast<std::uint16_t>(truncClamp(v, 0, 65535));
}
inline std::int32_t truncI32(double v) {
    return static_cast<std::int32_t>(truncClamp(v, std::numeric_limits<std::int32_t>::min(),
                                                std::numeric_limits<std::int32_t>::max()));
}

inline bool isMatrixSensor(const TMeasureEngine* e) {
    return e->SensorType == 4 || e->SensorType == 5;
}

inline int pixelCount(const TMeasureEngine* e) {
    int n = e->PixelCount;
    if (n < 0) n = 0;
    if (n > kEngMaxPixels) n = kEngMaxPixels;
    return n;
}
// FirstPixel .. LastPixel kept inside the detector.
inline int firstPixel(const TMeasureEngine* e) { return e->FirstPixel < 0 ? 0 : e->FirstPixel; }
inline int lastPixel(const TMeasureEngine* e) {
    int last = e->LastPixel;
    if (last > pixelCount(e) - 1) last = pixelCount(e) - 1;
    return last;
}

inline std::uint32_t maxExposure(const TMeasureEngine* e) {
    return e->FastMode ? e->ExtendedMaxExposure : e->MaxExposure;
}
inline std::uint32_t minExposure(const TMeasureEngine* e) { return e->MinExposure; }

inline bool validFrequency(float f) {
    return f == f && f >= kEngMinSyncFrequency && f <= kEngMaxSyncFrequency;
}

inline int fail(TMeasureEngine* e, std::int32_t code) {
    e->FailureCode = code;
    return -1;
}

inline int readFrames(TMeasureEngine* e, std::uint16_t* dst, std::uint32_t exposure,
                      std::uint32_t n) {
    if (!e->Ops.ReadFrames) return -1;
    return e->Ops.ReadFrames(e, dst, exposure, n);
}
inline int readSeries(TMeasureEngine* e, std::uint16_t* dst, std::uint32_t exposure,
                      std::uint32_t n, std::uint32_t rate) {
    if (!e->Ops.ReadFrameSeries) return -1;
    return e->Ops.ReadFrameSeries(e, dst, exposure, n, rate);
}
inline void control(TMeasureEngine* e, std::int32_t kind, std::int32_t* value) {
    if (e->Ops.Control) e->Ops.Control(e, kind, value, 1);
}
inline void notify(TMeasureEngine* e) {
    if (e->Ops.Notify) e->Ops.Notify(e, 0);
}

}  // namespace engine_detail
