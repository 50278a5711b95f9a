// Memory over a long continuous capture: 16 simulated RX610T instruments
// (their wire log off, as the program leaves it; LUMORA_SOAK_SIM_LOG=1
// switches it on) in continuous capture on the view page, its drain timer
// and the window's event loop running as in the program. The resident memory after the first minute
// and at the end of the run; the target is an end within 10 % of the first minute. The run lasts
// LUMORA_SOAK_SECONDS (default one hour; 180 s where the environment variable CI is set).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>

#include "view_capture_bench.h"

namespace {

double residentMb() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

int soakSeconds() {
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("LUMORA_SOAK_SECONDS", &ok);
    if (ok && seconds > 0) return seconds;
    return qEnvironmentVariableIsSet("CI") ? 180 : 3600;
}

// Runs the event loop for ms milliseconds.
void runFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void BM_SimSoakSixteenContinuous(benchmark::State& state) {
    const int seconds = soakSeconds();
    const int firstMs = seconds >= 120 ? 60000 : seconds * 500;
    for (auto _ : state) {
        TViewCaptureBench bench(16, qEnvironmentVariableIntValue("LUMORA_SOAK_SIM_LOG") == 1);
        if (!bench.Error.empty()) {
            state.SkipWithError(bench.Error.c_str());
            break;
        }
        // The page's drain timer, as the main window runs it while the page shows.
        bench.Page().SetTimerEnabled(true);
        const double start = residentMb();
        runFor(firstMs);
        const double first = residentMb();
        double peak = first;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < static_cast<qint64>(seconds) * 1000 - firstMs && bench.Running()) {
            runFor(10000);
            peak = std::max(peak, residentMb());
        }
        if (!bench.Running()) state.SkipWithError("the run ended");
        const double end = residentMb();
        state.counters["seconds"] = seconds;
        state.counters["rss_start_mb"] = start;
        state.counters["rss_first_minute_mb"] = first;
        state.counters["rss_end_mb"] = end;
        state.counters["rss_peak_mb"] = peak;
        state.counters["growth_pct"] = 100.0 * (end - first) / first;
    }
}
BENCHMARK(BM_SimSoakSixteenContinuous)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
