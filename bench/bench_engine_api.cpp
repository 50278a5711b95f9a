// One engine measurement through the per-index API over the simulator:
// auto-exposure search, capture, conversion, corrections and the
// computation, on a plain and on a long-exposure instrument whose dark
// calibration ran once before. The simulator's frames cost no exposure time
// and its status polls do not pause, so what is timed is the host's work and
// the wire traffic.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "device/device_api.h"
#include "device/device_list.h"
#include "device/device_manager.h"
#include "device/device_open.h"
#include "device/transport.h"
#include "sim/sim_calibration.h"
#include "sim/sim_driver.h"
#include "sim/sim_spectrometer.h"

namespace {

void BM_EngineMeasureOverSimulator(benchmark::State& state) {
    const char* profile = state.range(0) == 0 ? "RX410N" : "RX610T";
    setenv("XDG_CACHE_HOME", "/tmp/lumora_bench_engine_api", 1);
    SimDriver driver;
    UsbDriver* previous = UsbSetDriver(&driver);
    DevTiming().ProbeSleepMs = 0;
    DevTiming().PollPause = false;
    EngTiming().ControlSleepMs = 0;
    DevInitialize(0, kHotPlugIntervalMs);
    SimModel m;
    SimModelFor(profile, 1, &m);
    m.busyPolls = 0;
    const SimSensorPhysics physics = SimDefaultPhysics(m.sensorType, m.pixelCount, 340.0f, 820.0f);
    SimInstallPhysics(&m, physics, true);
    auto sim = SimAttachSpectrometer(driver, m);
    sim->setLogging(false);
    DevScanHotPlug();
    const int index = DevIndexBySerial(m.serial.c_str());
    // Dark calibration covered (an instrument without a shutter sees the light).
    sim->setLight(std::vector<float>(m.light.size(), 0.0f), m.lightStartNm);
    bool ok = index >= 0 && DevEngineDarkCalibrate(index);
    sim->setLight(m.light, m.lightStartNm);
    state.SetLabel(profile);
    for (auto _ : state) {
        ok = DevEngineMeasure(index, 1, 0, 1) && ok;
        benchmark::DoNotOptimize(ok);
    }
    if (!ok) state.SkipWithError("the engine measurement failed");
    DevShutdown();
    while (TDevice* open = DevGetFirst()) DevClose(open->UsbSerial);
    driver.detachAll();
    UsbSetDriver(previous);
    DevTiming().ProbeSleepMs = 100;
    DevTiming().PollPause = true;
    EngTiming().ControlSleepMs = 300;
}
BENCHMARK(BM_EngineMeasureOverSimulator)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
