/*
 * Times one allocate, copy and free of a measurement record per iteration, copying from one fixed
 * source record.
 */
#include <benchmark/benchmark.h>

#include "colour/records.h"

static void BM_NewCopyFreeResult(benchmark::State& state) {
    TMeasureResult* src = SpcNewResult();
    for (auto _ : state) {
        TMeasureResult* r = SpcNewResult();
        SpcCopyResult(r, src);
        benchmark::DoNotOptimize(r);
        SpcFreeResult(r);
    }
    SpcFreeResult(src);
}
BENCHMARK(BM_NewCopyFreeResult);
