// One hot-plug pass with 16 simulated instruments attached (nothing
// changes), and averaged measurements on one instrument against sixteen at
// once, one thread each.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <thread>
#include <vector>

#include "device/device_api.h"
#include "device/device_list.h"
#include "device/device_manager.h"
#include "device/transport.h"
#include "sim/sim_driver.h"
#include "sim/sim_spectrometer.h"

namespace {

struct Bus {
    SimDriver driver;
    UsbDriver* previous;
    std::vector<int> indexes;
    explicit Bus(int instruments) {
        previous = UsbSetDriver(&driver);
        DevTiming().ProbeSleepMs = 0;
        DevTiming().PollPause = false;
        DevInitialize(0, kHotPlugIntervalMs);
        for (int n = 1; n <= instruments; ++n) {
            SimModel m;
            SimModelFor("RX610T", n, &m);
            m.busyPolls = 0;
            SimAttachSpectrometer(driver, m)->setLogging(false);
        }
        DevScanHotPlug();
        for (int n = 1; n <= instruments; ++n) {
            char serial[16];
            std::snprintf(serial, sizeof serial, "SIM%06d", n);
            indexes.push_back(DevIndexBySerial(serial));
        }
        DevListChanged();  // the opens above
    }
    ~Bus() {
        DevShutdown();
        driver.detachAll();
        UsbSetDriver(previous);
        DevTiming().ProbeSleepMs = 100;
        DevTiming().PollPause = true;
    }
};

void BM_HotPlugPassSixteenAttached(benchmark::State& state) {
    Bus bus(16);
    for (auto _ : state) DevScanHotPlug();
    if (DevListChanged()) state.SkipWithError("the list changed during the passes");
}
BENCHMARK(BM_HotPlugPassSixteenAttached)->Unit(benchmark::kMicrosecond);

// Wall time of count-4 averaged measurements on n instruments at once: with
// no global serialisation, sixteen take about as long as one.
void BM_AveragedMeasurementParallel(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Bus bus(n);
    for (auto _ : state) {
        std::vector<std::thread> threads;
        for (int i = 0; i < n; ++i)
            threads.emplace_back([&bus, i] { DevMeasureAveraged(bus.indexes[static_cast<std::size_t>(i)], 0, 10, 4); });
        for (auto& t : threads) t.join();
    }
}
BENCHMARK(BM_AveragedMeasurementParallel)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
