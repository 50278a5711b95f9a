// Continuous capture of 16 instruments: batches per second through the
// scheduler, the per-device capture workers and the dispatch, and the
// hand-over latency from the end of a batch's capture to the page's drain.
// First with instruments that answer at once (the application's own
// overhead), then with 16 simulated instruments opened by the device manager
// and captured through the device API (the pause between batches is 0).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "app/capture/capture_scheduler.h"
#include "app/capture/capture_tasks.h"
#include "app/capture/dispatch_devices.h"
#include "app/capture/engine_hooks.h"
#include "app/capture/measure_dispatch.h"
#include "colour/compute_all.h"
#include "colour/records.h"
#include "device/device_api.h"
#include "support/bench_instruments.h"

namespace {

using Clock = std::chrono::steady_clock;

// Sixteen instruments that capture instantly on the averaged route.
class InstantDevices : public TDispatchDevices {
public:
    InstantDevices() {
        for (auto*& r : records_) {
            r = SpcNewResult();
            r->Spectrum->Count = 401;
            r->Spectrum->StartNm = 380;
            r->Spectrum->EndNm = 780;
            r->Spectrum->Scale = 100;
            for (int i = 0; i < 401; ++i) r->Spectrum->Values[i] = 1.0f;
        }
    }
    ~InstantDevices() override {
        for (auto* r : records_) SpcFreeResult(r);
    }
    bool Hold(int index, TDispatchDeviceFields* f) override {
        if (index < 0 || index > 15) return false;
        f->ProtocolVersion = 262;
        std::strcpy(f->ModelName, "RX410N");
        return true;
    }
    void Release(int) override {}
    bool Measure(int, int, int) override { return true; }
    bool EngineMeasure(int, int, int, int) override { return true; }
    bool MeasureAveraged(int, int, int, int) override { return true; }
    bool CopyResult(int index, TMeasureResult* target) override {
        SpcCopyResult(target, records_[index]);
        return true;
    }
    bool GetParamByte(int, std::uint32_t, std::uint8_t* v) override {
        *v = 0;
        return true;
    }
    void SetModelName(int, const char*) override {}
    bool DarkCalibrate(int) override { return true; }
    bool EngineDarkCalibrate(int) override { return true; }
    int IndexOf(TDevice*) override { return -1; }
    int IndexBySerial(const char*) override { return -1; }
    bool CaptureFrame(TDevice*, TMeasureResult*, int, int) override { return true; }

private:
    TMeasureResult* records_[16];
};

void computeNothing(TMeasureResult*) {}

// Runs the view page's continuous capture of indexes on the installed
// device API, one drained batch per iteration: each capture on the
// scheduler's worker of its instrument (the program's way, argument 1) or on
// a thread started for it (argument 0).
void runContinuous(benchmark::State& state, const int* indexes, int count) {
    const bool onWorkers = state.range(0) != 0;
    TDeviceWorkers* workers = nullptr;
    std::atomic<std::int64_t> capturedAt{0};
    TCaptureTiming timing;
    timing.BatchPauseMs = 0;
    timing.DrainRetestMs = 1;
    timing.StopPollMs = 1;
    timing.StopPolls = 100000;
    TCaptureHooks captureHooks;
    captureHooks.Capture = [&](const int* devices, std::uint8_t* bytes,
                               TMeasureResult* const* results, int n, int ae, int exposure,
                               int averaging, int waitMs) {
        const bool ok = MeasureDevicesSync(devices, bytes, results, n, ae, exposure, averaging,
                                           waitMs, onWorkers ? workers : nullptr);
        capturedAt.store(Clock::now().time_since_epoch().count());
        return ok;
    };
    TCaptureScheduler* s = CreateCaptureScheduler(&timing, &captureHooks);
    workers = s->Worker->DeviceWorkers;
    StartCapture(s, {.Mode = TCaptureRunMode::Continuous,
                     .Endless = true,
                     .Exposure = {TExposureMode::Auto, 13},
                     .Indexes = indexes,
                     .Count = count,
                     .AllocateResults = true});

    std::int64_t batches = 0;
    double latencyNs = 0;
    for (auto _ : state) {
        bool failed = false;
        for (;;) {
            const TDrainResult r = DrainCaptureBatch(s->Worker, 100, [&](const TCaptureSlot& slot) {
                failed = failed || slot.Failed != 0;
            });
            if (r == TDrainResult::Taken) break;
            if (r == TDrainResult::Failed) {
                failed = true;
                break;
            }
            std::this_thread::yield();
        }
        if (failed) {
            state.SkipWithError("a capture failed");
            break;
        }
        latencyNs +=
            static_cast<double>(Clock::now().time_since_epoch().count() - capturedAt.load());
        ++batches;
    }
    StopCapture(s);
    DestroyCaptureScheduler(s);
    WaitCaptureTasksIdle(10000);
    state.counters["batches/s"] =
        benchmark::Counter(static_cast<double>(batches), benchmark::Counter::kIsRate);
    state.counters["handover_us"] = batches > 0 ? latencyNs / batches / 1000.0 : 0.0;
}

void BM_ContinuousSixteen(benchmark::State& state) {
    InstantDevices devices;
    SetDispatchDevices(&devices);
    TEngineHooks hooks = EngineHooks();
    const TEngineHooks saved = hooks;
    hooks.ComputeAll = computeNothing;
    SetEngineHooks(hooks);
    int indexes[16];
    for (int i = 0; i < 16; ++i) indexes[i] = i;
    runContinuous(state, indexes, 16);
    SetEngineHooks(saved);
    SetDispatchDevices(nullptr);
}
BENCHMARK(BM_ContinuousSixteen)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// Sixteen simulated instruments (the averaged route, auto-exposure, every
// quantity computed) captured through the program's device API.
void BM_ContinuousSixteenSimulated(benchmark::State& state) {
    TBenchInstruments instruments(16);
    TDeviceApiDispatch devices;
    SetDispatchDevices(&devices);
    TEngineHooks hooks = EngineHooks();
    const TEngineHooks saved = hooks;
    hooks.ComputeAll = &SpcComputeAll;
    SetEngineHooks(hooks);
    runContinuous(state, instruments.Indexes.data(), 16);
    SetEngineHooks(saved);
    SetDispatchDevices(nullptr);
}
BENCHMARK(BM_ContinuousSixteenSimulated)
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
