/*
 * Times SpcValueAt on 401-, 81- and 41-point tables that all cover 380 to 780 nm, and
 * SpcBuildSpectrum filling a spectrum from an 81-point table. makeTable zeroes a TSpectrum, sets
 * its range, count, Span and Step, and fills it with a repeating pattern. lookups runs one
 * wavelength per nanometre through SpcValueAt on each pass and reports lookups per second.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "colour/interpolation.h"

namespace {

std::unique_ptr<TSpectrum> makeTable(int count, float start, float end, float span, float step) {
    auto s = std::make_unique<TSpectrum>();
    // Zeroing first leaves every field not set below, and every value past count, at zero.
    std::memset(s.get(), 0, sizeof(TSpectrum));
    s->Count = count;
    s->StartNm = start;
    s->EndNm = end;
    s->Scale = 100;
    s->Span = span;
    s->Step = step;
    // i % 17 repeats 50 to 66, so neighbouring points differ and no lookup sees a flat table.
    for (int i = 0; i < count; ++i) s->Values[i] = 50.0f + static_cast<float>(i % 17);
    return s;
}

// One integration's worth of lookups (380..780 nm at 1 nm) per iteration;
// items per second is lookups per second.
void lookups(benchmark::State& state, const TSpectrum* s) {
    float sum = 0;
    for (auto _ : state) {
        for (int w = 380; w <= 780; ++w) {
            float v;
            SpcValueAt(s, &v, static_cast<float>(w));
            sum += v;
        }
        benchmark::DoNotOptimize(sum);
    }
    // 380 to 780 inclusive is 401 wavelengths, as in the loop above.
    state.SetItemsProcessed(state.iterations() * 401);
}

void BM_ValueAtDirect1nm(benchmark::State& state) {
    auto s = makeTable(401, 380, 780, 0, 0);
    lookups(state, s.get());
}
BENCHMARK(BM_ValueAtDirect1nm);

void BM_ValueAtLinear5nm(benchmark::State& state) {
    // 81 points over 400 nm are 5 nm apart; the 41-point table below is 10 nm apart.
    auto s = makeTable(81, 380, 780, 400, 5);
    lookups(state, s.get());
}
BENCHMARK(BM_ValueAtLinear5nm);

void BM_ValueAtCubic10nm(benchmark::State& state) {
    auto s = makeTable(41, 380, 780, 400, 10);
    lookups(state, s.get());
}
BENCHMARK(BM_ValueAtCubic10nm);

// A 401-point spectrum built from a 5-nm table.
void BM_BuildSpectrum401(benchmark::State& state) {
    auto table = makeTable(81, 380, 780, 0, 0);
    auto target = std::make_unique<TSpectrum>();
    for (auto _ : state) {
        SpcBuildSpectrum(target.get(), table.get(), 1.0f);
        benchmark::DoNotOptimize(target->Values[200]);
    }
}
BENCHMARK(BM_BuildSpectrum401);

}  // namespace
