// A full engine open over the simulator: every calibration file of a
// long-exposure instrument (the 256 KiB linearity table among them) read
// from its file system and parsed, with the warm-up read.
#include <benchmark/benchmark.h>

#include <string>

#include "device/device_list.h"
#include "device/device_open.h"
#include "device/engine_open.h"
#include "device/transport.h"
#include "sim/sim_calibration.h"
#include "sim/sim_driver.h"
#include "sim/sim_spectrometer.h"

namespace {

void BM_EngineOpen(benchmark::State& state) {
    SimDriver driver;
    UsbDriver* previous = UsbSetDriver(&driver);
    UsbInit();
    DevTiming().ProbeSleepMs = 0;
    DevTiming().PollPause = false;
    SimModel m;
    SimModelFor("RX610T", 1, &m);
    m.busyPolls = 0;
    SimInstallPhysics(&m, SimDefaultPhysics(m.sensorType, m.pixelCount, 340.0f, 820.0f), true);
    auto sim = SimAttachSpectrometer(driver, m);
    sim->setLogging(false);
    TDevice* d = DevOpen(0);
    const std::u16string base = u"/tmp/lumora_bench_engine/";
    int result = 0;
    for (auto _ : state) {
        result |= d ? EngOpen(&d->Engine, base.c_str(), 1) : -1;
        benchmark::DoNotOptimize(result);
    }
    if (result != 0) state.SkipWithError("the engine did not open");
    while (TDevice* open = DevGetFirst()) DevClose(open->UsbSerial);
    driver.detachAll();
    UsbSetDriver(previous);
    DevTiming().ProbeSleepMs = 100;
    DevTiming().PollPause = true;
}
BENCHMARK(BM_EngineOpen)->Unit(benchmark::kMillisecond);

}  // namespace
