// Opening one simulated instrument, and reading a 256 KiB device file over
// the simulator.
#include <benchmark/benchmark.h>

#include <vector>

#include "device/device_list.h"
#include "device/device_open.h"
#include "device/file_transfer.h"
#include "device/transport.h"
#include "sim/sim_driver.h"
#include "sim/sim_spectrometer.h"

namespace {

// A driver with the given profile plugged in, and the fixed pauses of the
// device layer (probe sleeps, poll pauses) switched off.
struct Bus {
    SimDriver driver;
    std::shared_ptr<SimSpectrometer> sim;
    UsbDriver* previous;
    explicit Bus(const char* profile) {
        // The previous driver is kept so that the destructor can put it back; UsbInit runs after
        // the swap, against the simulator.
        previous = UsbSetDriver(&driver);
        UsbInit();
        DevTiming().ProbeSleepMs = 0;
        DevTiming().PollPause = false;
        SimModel m;
        SimModelFor(profile, 1, &m);
        m.busyPolls = 0;
        sim = SimAttachSpectrometer(driver, m);
        sim->setLogging(false);
    }
    ~Bus() {
        while (TDevice* d = DevGetFirst()) DevClose(d->UsbSerial);
        driver.detachAll();
        UsbSetDriver(previous);
        // The timing is not saved: these two lines always write 100 and true, whatever it was
        // before the constructor ran.
        DevTiming().ProbeSleepMs = 100;
        DevTiming().PollPause = true;
    }
};

void BM_OpenInstrument(benchmark::State& state, const char* profile) {
    Bus bus(profile);
    for (auto _ : state) {
        // Index 0 is the one attached instrument; each pass opens and closes it, so every
        // iteration times a full open.
        TDevice* d = DevOpen(0);
        if (!d) {
            state.SkipWithError("open failed");
            // The library requires leaving the loop after SkipWithError.
            break;
        }
        DevClose(d->UsbSerial);
    }
}
BENCHMARK_CAPTURE(BM_OpenInstrument, rx410n, "RX410N");
BENCHMARK_CAPTURE(BM_OpenInstrument, rx610t, "RX610T");

void BM_ReadDeviceFile256K(benchmark::State& state) {
    Bus bus("RX410N");
    const std::uint32_t size = 256 * 1024;
    // The argument sets the piece size: the 262144-byte file is 256 pieces at 1024 and 4 pieces at
    // 65536.
    bus.sim->setPieceSize(static_cast<std::uint32_t>(state.range(0)));
    bus.sim->putFile(u"/SYS1/BENCH.DAT", std::vector<std::uint8_t>(size, 0x5A));
    TDevice* d = DevOpen(0);
    std::vector<std::uint8_t> buffer(size);
    for (auto _ : state) {
        std::uint32_t got = 0;
        // A failed DevOpen above shows up here as a read failure.
        if (!d || !DevReadDeviceFile(d, buffer.data(), size, &got, u"/SYS1/BENCH.DAT")) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * size);
}
BENCHMARK(BM_ReadDeviceFile256K)->Arg(1024)->Arg(4096)->Arg(65536);

}  // namespace
