// The program started on two simulated instruments (RX610T, TS140N) as a
// user starts it: the time from the start of the process until its main
// window is shown, and its resident memory once it has sat idle for five
// seconds (target under 120 MB). Needs a display (run it under xvfb-run);
// each start gets its own settings and lock folders. LUMORA_BENCH_OTHER_EXE
// names a second build of the program, measured in the same run beside this
// build's (before and after a change).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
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

void runProgram(benchmark::State& state, const QString& exe) {
    application();
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    double rssSum = 0, rssMax = 0;
    int runs = 0;
    for (auto _ : state) {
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
        program.start(exe, {QStringLiteral("--simulate"), QStringLiteral("RX610T,TS140N"),
                            QStringLiteral("-v")});
        QByteArray err;
        bool shown = false;
        while (!shown && clock.elapsed() < 60000 && program.state() != QProcess::NotRunning) {
            program.waitForReadyRead(5);
            err += program.readAllStandardError();
            shown = err.contains("main window shown");
        }
        const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        if (!shown) {
            program.kill();
            program.waitForFinished(5000);
            state.SkipWithError("the window did not show");
            break;
        }
        state.SetIterationTime(seconds);
        QThread::msleep(5000);
        const double rss = residentMb(program.processId());
        rssSum += rss;
        rssMax = std::max(rssMax, rss);
        ++runs;
        program.terminate();
        if (!program.waitForFinished(10000)) {
            program.kill();
            program.waitForFinished(5000);
        }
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

}  // namespace
