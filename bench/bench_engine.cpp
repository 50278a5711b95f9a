// Raw frame to calibrated spectrum for one 1024-pixel frame (plain path with
// second-order correction, and the crosstalk path), and one whole engine
// measurement (search, capture, conversion) over an instant in-memory
// instrument, so that no exposure time is spent.
#include <benchmark/benchmark.h>

#include <cstring>

#include "base/shims.h"
#include "colour/records.h"
#include "device/engine_measure.h"

namespace {

struct Engine {
    // Default member initialisers run before the constructor body, so e and r exist when EngClear
    // runs; the destructor frees r, then the engine's buffers, then e.
    TMeasureEngine* e = static_cast<TMeasureEngine*>(SpcAlloc(sizeof(TMeasureEngine)));
    TMeasureResult* r = SpcNewResult();
    explicit Engine(int sensorType) {
        EngClear(e);
        e->PixelCount = 1024;
        e->LastPixel = 1023;
        e->SensorType = sensorType;
        // Sensor types 4 and up get a long exposure here and take the matrix path in
        // BM_RawFrameToSpectrum.
        e->LongExposure = sensorType >= 4 ? 1 : 0;
        e->StartNm = 380;
        e->EndNm = 780;
        EngApplyDefaults(e);
        for (int p = 0; p < 1024; ++p)
            e->PixelWavelength[p] = 268.5f + 0.5f * static_cast<float>(p);
        e->StrayFactor = 0.01f;
        e->StrayCutoffNm = 500.0f;
        e->Dark.Count = 1;
        e->Dark.Exposure[0] = 100;
        // One dark frame of 100 counts at exposure 100 matches the exposure fillFrame sets.
        for (int p = 0; p < 1024; ++p) e->Dark.Frame[0][p] = 100;
        // The frame reader fills 100 + x * (20 + p % 50) and clamps it to 65535; at exposure 100,
        // pixel 49 reads 7000. It also records x as the engine's exposure, so measuring needs no
        // instrument.
        e->Ops.ReadFrames = [](TMeasureEngine* en, std::uint16_t* d, std::uint32_t x,
                               std::uint32_t) {
            en->Exposure = x;
            for (int p = 0; p < en->PixelCount; ++p) {
                const std::uint64_t v = 100 + static_cast<std::uint64_t>(x) * (20 + p % 50);
                d[p] = static_cast<std::uint16_t>(v > 65535 ? 65535 : v);
            }
            return 0;
        };
    }
    ~Engine() {
        SpcFreeResult(r);
        EngFreeBuffers(e);
        SpcFree(e);
    }
    void fillFrame() {
        for (int p = 0; p < 1024; ++p)
            e->Frame[p] = static_cast<std::uint16_t>(1000 + 30 * (p % 997));
        std::memcpy(e->FrameRaw, e->Frame, sizeof(e->FrameRaw));
        e->Exposure = 100;
    }
};

void BM_RawFrameToSpectrum(benchmark::State& state) {
    Engine g(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Refilling both frames on each pass gives every iteration the same input.
        g.fillFrame();
        if (g.e->SensorType >= 4)
            EngRawToPointsMatrix(g.e, g.r);
        else
            EngRawToPoints(g.e, g.r, 1.0f);
        DevResampleRawPoints(g.r, 380.0f, 780.0f, 1.0f);
        benchmark::DoNotOptimize(g.r->Spectrum->Values[200]);
    }
}
// Argument 1 times the plain path, argument 4 the matrix path.
BENCHMARK(BM_RawFrameToSpectrum)->Arg(1)->Arg(4);

void BM_EngineMeasure(benchmark::State& state) {
    Engine g(1);
    for (auto _ : state) {
        const int rc = EngMeasure(g.e, g.r, 1, 0, 0.0f, 1);
        benchmark::DoNotOptimize(rc);
    }
}
BENCHMARK(BM_EngineMeasure);

}  // namespace
