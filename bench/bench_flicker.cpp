#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "colour/flicker.h"

// One complete analysis as the sampler runs it: 8192 samples at 81920 per
// second out of a 10240-sample block through the 51-tap low-pass filter.
static void BM_FlickerAnalyseFiltered(benchmark::State& state) {
    TFlickerEngine* e = SpcFlickerCreate(8192, 81920, 51, 10000, true);
    for (std::uint32_t j = 0; j < e->BufferLength; ++j)
        e->Samples[j] =
            static_cast<float>(2.0 + 0.3 * std::sin(2 * 3.14159265358979 * 100 * j / 81920.0));
    std::vector<float> block(e->Samples, e->Samples + e->BufferLength);
    for (auto _ : state) {
        // The filter writes the analysed block over the first samples, so
        // every pass starts from a fresh copy of the ripple block (a 40 kB copy).
        std::memcpy(e->Samples, block.data(), sizeof(float) * block.size());
        SpcFlickerAnalyse(e, false, true);
        benchmark::DoNotOptimize(e->Svm);
    }
    SpcFlickerFree(e);
}
BENCHMARK(BM_FlickerAnalyseFiltered)->Unit(benchmark::kMicrosecond);

// The start-up self-test: engine creation, two analyses, the checks.
static void BM_FlickerSelfTest(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(SpcFlickerSelfTest());
}
BENCHMARK(BM_FlickerSelfTest)->Unit(benchmark::kMillisecond);
