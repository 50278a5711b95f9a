#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <string>

#include "colour/compute_all.h"
#include "colour/self_test.h"

namespace {

// A public test spectrum (1 nm, 380-780 nm) as the measured spectrum.
bool loadSpectrum(TSpectrum* s, const std::string& name) {
    std::ifstream in(std::string(LUMORA_TEST_DATA_DIR) + "/spectra/" + name + ".tsv");
    std::string header;
    if (!std::getline(in, header)) return false;
    float w, v;
    int n = 0;
    while (in >> w >> v && n < kSpectrumCapacity) {
        if (n == 0) s->StartNm = w;
        s->EndNm = w;
        s->Values[n++] = v;
    }
    s->Count = n;
    s->Scale = 1;
    s->Span = s->Step = 0;
    return n > 1;
}

const char* const kSpectra[] = {"CIE_A", "CIE_D65", "CIE_F2", "CIE_F11", "CIE_LED-B4"};

}  // namespace

// One compute-all of a record (every quantity and metric), per light source.
static void BM_ComputeAll(benchmark::State& state) {
    const char* name = kSpectra[state.range(0)];
    TMeasureResult* r = SpcNewResult();
    TSpectrum source;
    if (!loadSpectrum(&source, name)) {
        state.SkipWithError("test spectrum missing");
        SpcFreeResult(r);
        return;
    }
    SpcComputeAll(r);  // tables and sample sets built outside the timing
    for (auto _ : state) {
        std::memcpy(r->Spectrum, &source, sizeof source);
        SpcComputeAll(r);
        benchmark::DoNotOptimize(r->Rf);
    }
    state.SetLabel(name);
    SpcFreeResult(r);
}
BENCHMARK(BM_ComputeAll)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

// The same light sources taken at 5 nm (every fifth value from 380 nm): the
// measured spectrum of a coarser instrument.
static void BM_ComputeAll5nm(benchmark::State& state) {
    const char* name = kSpectra[state.range(0)];
    TMeasureResult* r = SpcNewResult();
    TSpectrum one, source;
    if (!loadSpectrum(&one, name)) {
        state.SkipWithError("test spectrum missing");
        SpcFreeResult(r);
        return;
    }
    std::memset(&source, 0, sizeof source);
    source.Count = 81;
    source.StartNm = 380;
    source.EndNm = 780;
    source.Scale = 1;
    for (int i = 0; i < 81; ++i)
        source.Values[i] = one.Values[static_cast<int>(380 - one.StartNm) + 5 * i];
    std::memcpy(r->Spectrum, &source, sizeof source);
    SpcComputeAll(r);
    for (auto _ : state) {
        std::memcpy(r->Spectrum, &source, sizeof source);
        SpcComputeAll(r);
        benchmark::DoNotOptimize(r->Rf);
    }
    state.SetLabel(std::string(name) + " at 5 nm");
    SpcFreeResult(r);
}
BENCHMARK(BM_ComputeAll5nm)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

// The five light sources in turn, at 1 nm (argument 1) or at 5 nm (5), one
// compute-all per iteration: nothing a thread keeps of the last spectrum it
// read helps the next, as in a run of captures of changing light.
static void BM_ComputeAllInTurn(benchmark::State& state) {
    const int step = static_cast<int>(state.range(0));
    TSpectrum sources[5];
    for (int k = 0; k < 5; ++k) {
        TSpectrum one;
        if (!loadSpectrum(&one, kSpectra[k])) {
            state.SkipWithError("test spectrum missing");
            return;
        }
        std::memset(&sources[k], 0, sizeof sources[k]);
        const int n = 400 / step + 1;
        sources[k].Count = n;
        sources[k].StartNm = 380;
        sources[k].EndNm = 780;
        sources[k].Scale = 1;
        for (int i = 0; i < n; ++i)
            sources[k].Values[i] = one.Values[static_cast<int>(380 - one.StartNm) + step * i];
    }
    TMeasureResult* r = SpcNewResult();
    std::memcpy(r->Spectrum, &sources[0], sizeof(TSpectrum));
    SpcComputeAll(r);
    int k = 0;
    for (auto _ : state) {
        std::memcpy(r->Spectrum, &sources[k], sizeof(TSpectrum));
        SpcComputeAll(r);
        benchmark::DoNotOptimize(r->Rf);
        k = (k + 1) % 5;
    }
    state.SetLabel(step == 1 ? "A, D65, F2, F11, LED in turn at 1 nm"
                             : "A, D65, F2, F11, LED in turn at 5 nm");
    SpcFreeResult(r);
}
BENCHMARK(BM_ComputeAllInTurn)->Arg(1)->Arg(5)->Unit(benchmark::kMicrosecond);

// Library start-up as a whole: shared tables, sample sets, both self-tests
// (run once per process: every later start costs nothing).
static void BM_InitLibrary(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(SpcInitLibrary());
}
BENCHMARK(BM_InitLibrary)->Unit(benchmark::kMillisecond);
