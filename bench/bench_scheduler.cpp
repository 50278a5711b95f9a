// Continuous capture of 16 instruments: batches per second through the
// scheduler, the per-device capture workers and the dispatch, and the
// hand-over latency from the end of a batch's capture to the page's drain.
// The instruments answer at once, so the figures are the application's own
// overhead (the pause between batches is set to 0).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "app/capture_scheduler.h"
#include "app/engine_hooks.h"
#include "app/measure_dispatch.h"
#include "colour/records.h"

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
    bool CaptureFrame(TDevice*, TMeasureResult*, int, int) override { return true; }

private:
    TMeasureResult* records_[16];
};

void computeNothing(TMeasureResult*) {}

void BM_ContinuousSixteen(benchmark::State& state) {
    InstantDevices devices;
    SetDispatchDevices(&devices);
    TEngineHooks hooks = EngineHooks();
    const TEngineHooks saved = hooks;
    hooks.ComputeAll = computeNothing;
    SetEngineHooks(hooks);

    std::atomic<std::int64_t> capturedAt{0};
    TCaptureTiming timing;
    timing.BatchPauseMs = 0;
    timing.DrainRetestMs = 1;
    timing.StopPollMs = 1;
    timing.StopPolls = 100000;
    TCaptureHooks captureHooks;
    captureHooks.Capture = [&](const int* indexes, std::uint8_t* bytes, TMeasureResult* const* results, int count,
                               int ae, int exposure, int averaging, int waitMs) {
        const bool ok = MeasureDevicesSync(indexes, bytes, results, count, ae, exposure, averaging, waitMs);
        capturedAt.store(Clock::now().time_since_epoch().count());
        return ok;
    };
    TCaptureScheduler* s = CreateCaptureScheduler(&timing, &captureHooks);
    s->Continuous = 1;
    s->Endless = 1;
    int indexes[16];
    for (int i = 0; i < 16; ++i) indexes[i] = i;
    StartCaptureIndexes(s, indexes, 16, true);

    std::int64_t batches = 0;
    double latencyNs = 0;
    for (auto _ : state) {
        // One drained batch per iteration.
        for (;;) {
            const TDrainResult r = DrainCaptureBatch(s->Worker, 100, nullptr);
            if (r == TDrainResult::Taken) break;
            if (r == TDrainResult::Failed) {
                state.SkipWithError("batch failed");
                break;
            }
            std::this_thread::yield();
        }
        latencyNs += static_cast<double>(Clock::now().time_since_epoch().count() - capturedAt.load());
        ++batches;
    }
    StopCapture(s);
    DestroyCaptureScheduler(s);
    SetEngineHooks(saved);
    SetDispatchDevices(nullptr);
    WaitCaptureTasksIdle(10000);
    state.counters["batches/s"] = benchmark::Counter(static_cast<double>(batches), benchmark::Counter::kIsRate);
    state.counters["handover_us"] = batches > 0 ? latencyNs / batches / 1000.0 : 0.0;
}
BENCHMARK(BM_ContinuousSixteen)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
