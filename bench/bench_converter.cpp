// Tristimulus conversion: building a converter and converting the sample
// sets the colour-rendering metrics convert (99 TM-30 samples, 15 CRI).
#include <benchmark/benchmark.h>

#include <cstring>

#include "colour/cct.h"
#include "colour/converter.h"
#include "colour/sample_sets.h"

namespace {

void newConverter(benchmark::State& state) {
    for (auto _ : state) {
        TSpectralConverter* c =
            SpcNewConverter(kIlluminantNone, nullptr, kObserverCie1931, nullptr, ModeXyz);
        // (DoNotOptimize on the pointer itself miscompiles with GCC's "+r,m"
        // constraint; reading a field keeps the construction just as well.)
        benchmark::DoNotOptimize(c->Emissive);
        c->Delete(c);
    }
}
BENCHMARK(newConverter);

// items per second: sample spectra converted per second
void convertSampleSet(benchmark::State& state, TSampleSetId id, TObserverType observer,
                      std::uint32_t mode) {
    const TSampleSet& set = SpcSampleSet(id);
    TSpectralConverter* c = SpcNewConverter(kIlluminantD65, nullptr, observer, nullptr, mode);
    float xyz[3];
    for (auto _ : state) {
        for (int i = 0; i < set.Count; ++i) {
            c->Convert(c, xyz, set.Entries[i]);
            benchmark::DoNotOptimize(xyz);
        }
    }
    state.SetItemsProcessed(state.iterations() * set.Count);
    c->Delete(c);
}
BENCHMARK_CAPTURE(convertSampleSet, tm30_99, TSampleSetId::Tm30, kObserverCie1964, ModeTm30);
BENCHMARK_CAPTURE(convertSampleSet, cri_15, TSampleSetId::Tcs, kObserverCie1931, ModeCri);

void sourceCct(benchmark::State& state) {
    TSpectrum s;
    std::memset(&s, 0, sizeof s);
    s.Count = 401;
    s.StartNm = 380;
    s.EndNm = 780;
    s.Scale = 1;
    for (int i = 0; i < 401; ++i) s.Values[i] = 50.0f + 0.1f * static_cast<float>(i);
    float white[3];
    for (auto _ : state) {
        float t = SpcSourceCct(white, kCctReferencePlanckian, kObserverCie1931, nullptr, nullptr,
                               &s, 0, ModeCri);
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(sourceCct);

}  // namespace
