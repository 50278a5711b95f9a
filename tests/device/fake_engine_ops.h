// An instrument behind the engine's operation table: a light of so many
// counts per exposure unit on each pixel, a dark that grows with the
// exposure, a shutter, a temperature, optional flicker per frame, and a log
// of every read and control call.
#pragma once

#include <bit>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "device/engine_box.h"
#include "device/engine_measure.h"

// A result record freed at the end.
struct ResultBox {
    TMeasureResult* r = SpcNewResult();
    ~ResultBox() { SpcFreeResult(r); }
    ResultBox() = default;
    ResultBox(const ResultBox&) = delete;
    ResultBox& operator=(const ResultBox&) = delete;
    TMeasureResult* operator->() { return r; }
};

struct FakeInstrument {
    std::vector<float> rate = std::vector<float>(kEngMaxPixels, 0.0f);  // counts per exposure unit
    float darkBase = 100.0f;
    float darkSlope = 0.0f;                             // counts per exposure unit
    std::function<float(std::uint32_t frame)> flicker;  // multiplier of the light per frame
    float temperature = 25.0f;
    bool failReads = false;
    bool failSeries = false;
    int failReadAt = -1;  // the read (0-based, by calls) that fails; -1: none
    bool shutterClosed = false;
    struct Call {
        char kind;  // 'r' plain read, 's' series read
        std::uint32_t exposure, frames, rate;
        bool dark;  // shutter closed during the read
    };
    std::vector<Call> calls;
    std::vector<std::string> controls;

    std::uint16_t count(int p, std::uint32_t x, std::uint32_t frame) const {
        double v = darkBase + darkSlope * x;
        if (!shutterClosed) v += rate[p] * x * (flicker ? flicker(frame) : 1.0f);
        if (v > 65535) v = 65535;
        if (v < 0) v = 0;
        return static_cast<std::uint16_t>(v);
    }
};

inline FakeInstrument*& fakeInstrument() {
    static FakeInstrument* current = nullptr;
    return current;
}

inline int fakeRead(TMeasureEngine* e, std::uint16_t* dst, std::uint32_t x, std::uint32_t n,
                    char kind, std::uint32_t rate) {
    FakeInstrument& f = *fakeInstrument();
    f.calls.push_back({kind, x, n, rate, f.shutterClosed});
    e->Exposure = x;
    if (f.failReads || (kind == 's' && f.failSeries) ||
        static_cast<int>(f.calls.size()) - 1 == f.failReadAt)
        return -1;
    if (n > 296) n = 296;
    if (n < 1) n = 1;
    const int pixels = e->PixelCount;
    std::vector<std::uint32_t> sum(pixels, 0);
    for (std::uint32_t k = 0; k < n; ++k) {
        for (int p = 0; p < pixels; ++p) {
            const std::uint16_t c = f.count(p, x, k);
            e->FrameStore[k][p] = c;
            sum[p] += c;
        }
    }
    for (int p = 0; p < pixels; ++p) dst[p] = static_cast<std::uint16_t>(sum[p] / n);
    return 0;
}

inline void bindFake(TMeasureEngine* e, FakeInstrument* f) {
    fakeInstrument() = f;
    e->Ops.ReadFrames = [](TMeasureEngine* en, std::uint16_t* d, std::uint32_t x, std::uint32_t n) {
        return fakeRead(en, d, x, n, 'r', 0);
    };
    e->Ops.ReadFramesLong = e->Ops.ReadFrames;
    e->Ops.ReadFrameSeries = [](TMeasureEngine* en, std::uint16_t* d, std::uint32_t x,
                                std::uint32_t n,
                                std::uint32_t rate) { return fakeRead(en, d, x, n, 's', rate); };
    e->Ops.Control = [](TMeasureEngine*, std::int32_t kind, std::int32_t* value, std::int32_t) {
        FakeInstrument& fi = *fakeInstrument();
        if (kind == kEngControlShutter) {
            fi.shutterClosed = *value == 0;
            fi.controls.push_back(*value == 0 ? "close" : "open");
        } else if (kind == kEngControlTemperature) {
            *value = std::bit_cast<std::int32_t>(fi.temperature);
            fi.controls.push_back("temp");
        }
        return 0;
    };
    e->Ops.Notify = [](TMeasureEngine*, std::uint16_t) {};
}

// A cleared engine with the defaults of a sensor type, 1024 pixels from
// 330 nm in 0.5-nm steps and a 380 to 780 nm output range.
inline void setUpEngine(TMeasureEngine* e, int sensorType, FakeInstrument* f) {
    e->PixelCount = 1024;
    e->FirstPixel = 0;
    e->LastPixel = 1023;
    e->SensorType = sensorType;
    e->LongExposure = (sensorType == 4 || sensorType == 5) ? 1 : 0;
    e->StartNm = 380;
    e->EndNm = 780;
    EngApplyDefaults(e);
    for (int p = 0; p < 1024; ++p) e->PixelWavelength[p] = 330.0f + 0.5f * static_cast<float>(p);
    bindFake(e, f);
}
