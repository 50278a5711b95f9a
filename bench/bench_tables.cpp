#include <benchmark/benchmark.h>

#include <vector>

#include "colour/sample_sets.h"
#include "colour/std_tables.h"

// The start-up build of the sample sets: 157 spectra resampled to 1 nm from
// their 5-nm tables (it runs before the first window appears). The constant
// tables themselves are built before the timing starts.
static void BM_BuildSampleSets(benchmark::State& state) {
    SpcSampleTable(TSampleSetId::Tcs, 0);
    std::vector<TSpectrum> storage(kSampleSetEntryTotal);
    std::vector<TSpectrum*> entries;
    for (TSpectrum& s : storage) entries.push_back(&s);
    for (auto _ : state) {
        SpcBuildSampleSetEntries(entries.data());
        benchmark::DoNotOptimize(storage.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSampleSetEntryTotal);
}
BENCHMARK(BM_BuildSampleSets)->Unit(benchmark::kMicrosecond);
