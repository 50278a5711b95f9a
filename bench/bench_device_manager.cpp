// One hot-plug pass with 16 simulated instruments attached (nothing
// changes), and averaged measurements on one instrument against sixteen at
// once, one thread each.
#include <benchmark/benchmark.h>

#include <thread>
#include <vector>

#include "device/device_api.h"
#include "device/device_list.h"
#include "device/device_manager.h"
#include "support/bench_instruments.h"

namespace {

void BM_HotPlugPassSixteenAttached(benchmark::State& state) {
    TBenchInstruments bus(16);
    for (auto _ : state) DevScanHotPlug();
    if (DevListChanged()) state.SkipWithError("the list changed during the passes");
}
BENCHMARK(BM_HotPlugPassSixteenAttached)->Unit(benchmark::kMicrosecond);

// Wall time of count-4 averaged measurements on n instruments at once: with
// no global serialisation, sixteen take about as long as one.
void BM_AveragedMeasurementParallel(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TBenchInstruments bus(n);
    for (auto _ : state) {
        std::vector<std::thread> threads;
        for (int i = 0; i < n; ++i)
            threads.emplace_back([&bus, i] {
                DevMeasureAveraged(bus.Indexes[static_cast<std::size_t>(i)], 0, 10, 4);
            });
        for (auto& t : threads) t.join();
    }
}
BENCHMARK(BM_AveragedMeasurementParallel)
    ->Arg(1)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
