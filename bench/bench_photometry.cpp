// Light quantities: the fast illuminance of the engine's sampling loop (one
// pass over 401 wavelengths, no allocation) and the colour-rendering
// metrics of one measurement.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

#include "colour/cqs.h"
#include "colour/cri.h"
#include "colour/photometry.h"
#include "colour/records.h"

namespace {

// A warm-white-like measured spectrum, 380-780 nm at 1 nm, normalised to its
// peak as the sampling loop sees it.
TMeasureResult* sampleResult() {
    TMeasureResult* r = SpcNewResult();
    TSpectrum* s = r->Spectrum;
    s->Count = 401;
    s->StartNm = 380;
    s->EndNm = 780;
    s->Scale = 1;
    for (int i = 0; i < 401; ++i) {
        const double w = 380 + i, a = (w - 450) / 12, b = (w - 600) / 60;
        s->Values[i] = static_cast<float>(0.6 * std::exp(-a * a) + std::exp(-b * b));
    }
    std::memcpy(r->SpectrumCri, s, sizeof(TSpectrum));
    std::memcpy(r->SpectrumCqs, s, sizeof(TSpectrum));
    SpcNormalizeSpectrum(s);
    return r;
}

void luxFast(benchmark::State& state) {
    TMeasureResult* r = sampleResult();
    for (auto _ : state) {
        SpcComputeLuxFast(r);
        benchmark::DoNotOptimize(r->Lux);
    }
    SpcFreeResult(r);
}
BENCHMARK(luxFast);

void cri(benchmark::State& state) {
    TMeasureResult* r = sampleResult();
    TSpectrum work;
    std::memcpy(&work, r->SpectrumCri, sizeof work);
    for (auto _ : state) {
        std::memcpy(r->SpectrumCri, &work, sizeof work);
        benchmark::DoNotOptimize(SpcComputeCri(nullptr, r));
    }
    SpcFreeResult(r);
}
BENCHMARK(cri);

void cqs(benchmark::State& state) {
    TMeasureResult* r = sampleResult();
    TSpectrum work;
    std::memcpy(&work, r->SpectrumCqs, sizeof work);
    for (auto _ : state) {
        std::memcpy(r->SpectrumCqs, &work, sizeof work);
        benchmark::DoNotOptimize(SpcComputeCqs(r));
    }
    SpcFreeResult(r);
}
BENCHMARK(cqs);

}  // namespace
