// The measurement view's drain tick during continuous capture of 16
// simulated instruments (RX610T, automatic exposure, every quantity
// computed): the time the window thread spends in one tick that takes a
// batch and brings the 16 items up to date in all four panes (the target is
// under the timer's 50 ms), the same with the repaint it causes, and the
// longest tick of the run (the hand-over wait is capped at 100 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "app/capture/capture_scheduler.h"
#include "app/capture/capture_tasks.h"
#include "app/capture/dispatch_devices.h"
#include "app/capture/engine_hooks.h"
#include "app/window/message_boxes.h"
#include "colour/compute_all.h"
#include "colour/result_ops.h"
#include "pages/frm_view.h"
#include "sim_instruments.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// No box may wait for a user here.
class QuietBoxes final : public TMessageBoxes {
public:
    void ShowMessage(const QString&) override { ++Shown; }
    Answer AskOkCancel(const QString&, const QString&) override {
        ++Shown;
        return Ok;
    }
    void ShowWarning(const QString&, const QString&) override { ++Shown; }
    int Shown = 0;
};

class QuietSounds final : public TSounds {
public:
    void Beep(int, int) override {}
};

QApplication& application() {
    static int argc = 1;
    static char name[] = "bench_view_drain";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

void BM_ViewDrainTickSixteenSimulated(benchmark::State& state) {
    application();
    QuietBoxes boxes;
    QuietSounds sounds;
    SetMessageBoxes(&boxes);
    SetSounds(&sounds);
    TBenchInstruments instruments(16);
    std::vector<TDevice*> devices = instruments.Devices;
    TDeviceApiDispatch api;
    SetDispatchDevices(&api);
    const TEngineHooks saved = EngineHooks();
    SetEngineHooks({&SpcComputeAll, &SpcImportSpectrumText});

    std::int32_t averaging = 1;
    std::uint8_t sound = 0, mask = 0;
    double tickSum = 0, tickMax = 0, paintSum = 0, paintMax = 0, anyMax = 0;
    std::int64_t ticks = 0;
    {
        // The program's own scheduler timing (150 ms between batches).
        TfrmView page(nullptr, &averaging, &sound, &mask, nullptr, nullptr, TViewServices());
        page.resize(1001, 680);
        page.show();
        QApplication::processEvents();
        if (std::find(devices.begin(), devices.end(), nullptr) != devices.end()) {
            state.SkipWithError("an instrument did not open");
        } else {
            page.SetDevices(&devices, 1, 0);
            page.ContinuousClicked(true);
            if (page.ContinuousCapture() != 1 || page.List().Items.size() != 16)
                state.SkipWithError("no continuous run");
        }
        TCaptureWorker* worker = page.CaptureScheduler()->Worker;
        for (auto _ : state) {
            if (page.ContinuousCapture() != 1) {
                state.SkipWithError("the run ended");
                break;
            }
            // Ticks while no batch is ready, as Timer1 fires them.
            while (worker->BatchDone.load() == 0 && page.ContinuousCapture() == 1) {
                const auto idle = Clock::now();
                page.DrainTick();
                anyMax = std::max(anyMax, msSince(idle));
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            const auto start = Clock::now();
            page.DrainTick();
            const double tick = msSince(start);
            QApplication::processEvents();  // the repaint the tick asked for
            const double painted = msSince(start);
            state.SetIterationTime(tick / 1000.0);
            tickSum += tick;
            paintSum += painted;
            tickMax = std::max(tickMax, tick);
            paintMax = std::max(paintMax, painted);
            anyMax = std::max(anyMax, tick);
            ++ticks;
        }
        page.ContinuousClicked(false);
    }
    WaitCaptureTasksIdle(20000);
    SetEngineHooks(saved);
    SetDispatchDevices(nullptr);
    SetSounds(nullptr);
    SetMessageBoxes(nullptr);
    if (ticks > 0) {
        state.counters["tick_mean_ms"] = tickSum / static_cast<double>(ticks);
        state.counters["tick_max_ms"] = tickMax;
        state.counters["tick_paint_mean_ms"] = paintSum / static_cast<double>(ticks);
        state.counters["tick_paint_max_ms"] = paintMax;
        state.counters["longest_tick_ms"] = anyMax;
    }
}
BENCHMARK(BM_ViewDrainTickSixteenSimulated)
    ->UseManualTime()
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);

}  // namespace
