// The measurement view's drain tick during continuous capture of 16
// simulated instruments (RX610T, automatic exposure, every quantity
// computed): the time the window thread spends in one tick that takes a
// batch and brings the 16 items up to date in all four panes (the target is
// under the timer's 50 ms), the same with the repaint it causes, and the
// longest tick of the run (the hand-over wait is capped at 100 ms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "view_capture_bench.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_ViewDrainTickSixteenSimulated(benchmark::State& state) {
    double tickSum = 0, tickMax = 0, paintSum = 0, paintMax = 0, anyMax = 0;
    std::int64_t ticks = 0;
    {
        TViewCaptureBench bench(16);
        if (!bench.Error.empty()) state.SkipWithError(bench.Error.c_str());
        TfrmView& page = bench.Page();
        TCaptureWorker* worker = page.CaptureScheduler()->Worker;
        for (auto _ : state) {
            if (!bench.Running()) {
                state.SkipWithError("the run ended");
                break;
            }
            // Ticks while no batch is ready, as Timer1 fires them.
            while (worker->BatchDone.load() == 0 && bench.Running()) {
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
    }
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
