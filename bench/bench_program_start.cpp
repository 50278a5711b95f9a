// The program started on two simulated instruments (RX610T, TS140N) as a
// user starts it: the time from the start of the process until its main
// window is shown, and its resident memory once it has sat idle for five
// seconds (target under 120 MB). Needs a display (run it under xvfb-run);
// each start gets its own settings and lock folders. LUMORA_BENCH_OTHER_EXE
// names a second build of the program, measured in the same run beside this
// build's (before and after a change), also by turns with this build's. The
// UnderLoad cases start two programs of their own that keep a core each busy
// for as long as the case runs (the window must show in time on a machine
// that runs other work too).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <memory>
#include <string>

namespace {

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "bench_program_start";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return *app;
}

double residentMb(qint64 pid) {
    std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/statm").c_str(), "r");
    if (!f) return 0;
    long pages = 0, resident = 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

// One start of the program: the seconds until its window showed and its
// resident memory after five idle seconds; an empty text when it started,
// else what went wrong.
std::string startOnce(const QString& exe, double* seconds, double* rss) {
    QTemporaryDir folder;
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LUMORA_CONFIG_DIR"), folder.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("LUMORA_RUNTIME_DIR"), folder.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("LUMORA_SIMULATE"));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    program.start(
        exe, {QStringLiteral("--simulate"), QStringLiteral("RX610T,TS140N"), QStringLiteral("-v")});
    QByteArray err;
    bool shown = false;
    while (!shown && clock.elapsed() < 60000 && program.state() != QProcess::NotRunning) {
        program.waitForReadyRead(5);
        err += program.readAllStandardError();
        shown = err.contains("main window shown");
    }
    *seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    if (!shown) {
        program.kill();
        program.waitForFinished(5000);
        return "the window did not show";
    }
    QThread::msleep(5000);
    *rss = residentMb(program.processId());
    program.terminate();
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished(5000);
    }
    return {};
}

// Two other programs, each spinning on a core, for the lifetime of this
// object; they are killed when it ends.
class TMachineLoad {
public:
    TMachineLoad() {
        for (QProcess& spinner : spinners_) {
            spinner.setProcessChannelMode(QProcess::ForwardedChannels);
            spinner.start(QStringLiteral("/bin/sh"),
                          {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
            if (!spinner.waitForStarted(5000)) problem_ = "the load programs did not start";
        }
    }
    ~TMachineLoad() {
        for (QProcess& spinner : spinners_) {
            spinner.kill();
            spinner.waitForFinished(5000);
        }
    }
    TMachineLoad(const TMachineLoad&) = delete;
    TMachineLoad& operator=(const TMachineLoad&) = delete;
    const std::string& Problem() const { return problem_; }

private:
    QProcess spinners_[2];
    std::string problem_;
};

bool haveDisplay(benchmark::State& state) {
    application();
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) return true;
    state.SkipWithError("no display: run under xvfb-run");
    return false;
}

// The load asked for (none, or the two spinning programs) while a case runs.
enum class TLoad { Quiet, TwoBusyPrograms };

std::unique_ptr<TMachineLoad> startLoad(benchmark::State& state, TLoad load) {
    if (load == TLoad::Quiet) return nullptr;
    auto machineLoad = std::make_unique<TMachineLoad>();
    if (!machineLoad->Problem().empty()) state.SkipWithError(machineLoad->Problem().c_str());
    return machineLoad;
}

void runProgram(benchmark::State& state, const QString& exe, TLoad load = TLoad::Quiet) {
    if (!haveDisplay(state)) return;
    const auto machineLoad = startLoad(state, load);
    if (state.error_occurred()) return;
    double rssSum = 0, rssMax = 0;
    int runs = 0;
    for (auto _ : state) {
        double seconds = 0, rss = 0;
        const std::string error = startOnce(exe, &seconds, &rss);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime(seconds);
        rssSum += rss;
        rssMax = std::max(rssMax, rss);
        ++runs;
    }
    if (runs > 0) {
        state.counters["rss_idle_mb"] = rssSum / runs;
        state.counters["rss_idle_max_mb"] = rssMax;
    }
}

void BM_ProgramStartTwoSimulated(benchmark::State& state) {
    runProgram(state, QStringLiteral(LUMORA_APP_EXE));
}
BENCHMARK(BM_ProgramStartTwoSimulated)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

void BM_ProgramStartTwoSimulatedUnderLoad(benchmark::State& state) {
    runProgram(state, QStringLiteral(LUMORA_APP_EXE), TLoad::TwoBusyPrograms);
}
BENCHMARK(BM_ProgramStartTwoSimulatedUnderLoad)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

void BM_ProgramStartTwoSimulatedOther(benchmark::State& state) {
    const QString other = qEnvironmentVariable("LUMORA_BENCH_OTHER_EXE");
    if (other.isEmpty()) {
        state.SkipWithError("LUMORA_BENCH_OTHER_EXE not set");
        for (auto _ : state) {
        }
        return;
    }
    runProgram(state, other);
}
BENCHMARK(BM_ProgramStartTwoSimulatedOther)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// This build and the other started by turns, so that both meet the same
// load of the machine: the mean time until each window showed and their
// ratio (this build's over the other's).
void runBesideOther(benchmark::State& state, TLoad load) {
    const QString other = qEnvironmentVariable("LUMORA_BENCH_OTHER_EXE");
    if (other.isEmpty()) {
        state.SkipWithError("LUMORA_BENCH_OTHER_EXE not set");
        for (auto _ : state) {
        }
        return;
    }
    if (!haveDisplay(state)) return;
    const auto machineLoad = startLoad(state, load);
    if (state.error_occurred()) return;
    double thisSum = 0, otherSum = 0;
    int runs = 0;
    for (auto _ : state) {
        double thisSeconds = 0, otherSeconds = 0, rss = 0;
        std::string error = startOnce(QStringLiteral(LUMORA_APP_EXE), &thisSeconds, &rss);
        if (error.empty()) error = startOnce(other, &otherSeconds, &rss);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime(thisSeconds);
        thisSum += thisSeconds;
        otherSum += otherSeconds;
        ++runs;
    }
    if (runs > 0 && otherSum > 0) {
        state.counters["this_ms"] = 1000 * thisSum / runs;
        state.counters["other_ms"] = 1000 * otherSum / runs;
        state.counters["ratio"] = thisSum / otherSum;
    }
}

void BM_ProgramStartBesideOther(benchmark::State& state) { runBesideOther(state, TLoad::Quiet); }
BENCHMARK(BM_ProgramStartBesideOther)
    ->UseManualTime()
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);

void BM_ProgramStartBesideOtherUnderLoad(benchmark::State& state) {
    runBesideOther(state, TLoad::TwoBusyPrograms);
}
BENCHMARK(BM_ProgramStartBesideOtherUnderLoad)
    ->UseManualTime()
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);

}  // namespace
