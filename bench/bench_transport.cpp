/*
 * Measures one command transaction against simulated instruments, first from one thread and then
 * from sixteen threads at once. A single Bench, made on first use, installs the simulated bus as
 * the USB driver, attaches sixteen instruments with logging off and opens each one. Each benchmark
 * thread then works on its own Device, chosen by its thread index.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "device/protocol.h"
#include "device/transport.h"
#include "sim/sim_driver.h"

namespace {

constexpr int kInstruments = 16;

struct Device {
    UsbHandleId UsbHandle = 0;
    std::uint32_t LastError = 0;
    std::uint32_t FailedCommand = 0;
    std::uint8_t area[kCommandAreaSize] = {};
    std::uint8_t reply[kReplySize] = {};
};

// One bus with sixteen open instruments, shared by every benchmark thread.
struct Bench {
    SimDriver bus;
    std::vector<Device> devices{kInstruments};
    Bench() {
        UsbSetDriver(&bus);
        UsbInit();
        for (int i = 0; i < kInstruments; ++i) {
            SimProfile p;
            p.usbSerial = "BENCH" + std::to_string(i);
            bus.attach(p)->setLogging(false);
        }
        for (int i = 0; i < kInstruments; ++i) UsbOpen(&devices[i].UsbHandle, i);
    }
};

Bench& bench() {
    // This function-local static is built once, on the first call, and is then shared by every
    // thread of both registrations below.
    static Bench b;
    return b;
}

// One command transaction (message, 8-byte data phase, reply) per
// iteration; each thread talks to its own instrument.
void BM_SimTransaction(benchmark::State& state) {
    // Taking the thread index modulo 16 gives threads 0 to 15 sixteen different instruments; a
    // seventeenth thread would share instrument 0.
    Device& d = bench().devices[state.thread_index() % kInstruments];
    std::uint8_t data[8];
    for (auto _ : state) {
        bool ok = runCode(commandLinkOf(&d), d.area, d.reply, kCodeProtocolVersion, nullptr, 0, 0,
                          data, sizeof data, kDataToHost);
        if (!ok) state.SkipWithError("transaction failed");
        benchmark::DoNotOptimize(data);
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_SimTransaction)->Threads(1)->UseRealTime();
BENCHMARK(BM_SimTransaction)->Threads(kInstruments)->UseRealTime();
