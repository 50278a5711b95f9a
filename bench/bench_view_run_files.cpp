// The one question of a save into a run name in use, as the window thread
// asks it: the folder holds an earlier run of 2,000 files and 2,000 files of
// other names; the run's 2,000 paths are made and the earlier run's files
// found (target well under 100 ms of window-thread time). Then Overwrite's
// removal of those 2,000 files, which runs off the window thread.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "pages/view/view_run.h"

namespace {

constexpr int kRunFiles = 2000;
constexpr int kOtherFiles = 2000;

// An earlier run of `kRunFiles` files named after `chosen`, and files of
// other names beside it.
bool writeFolder(const QTemporaryDir& dir) {
    for (int k = 0; k < kRunFiles; ++k) {
        QFile f(dir.filePath(QStringLiteral("ZIRI_run-%1.txt").arg(k, 4, 10, QChar(u'0'))));
        if (!f.open(QIODevice::WriteOnly)) return false;
    }
    for (int k = 0; k < kOtherFiles; ++k) {
        QFile f(dir.filePath(QStringLiteral("ZIRI_lamp-%1.txt").arg(k, 4, 10, QChar(u'0'))));
        if (!f.open(QIODevice::WriteOnly)) return false;
    }
    return true;
}

QStringList runPaths(const QString& chosen) {
    const TViewRun run(TViewRunKind::MeasurementFiles, chosen, kRunFiles);
    QStringList paths;
    for (int k = 0; k < kRunFiles; ++k) paths << run.PathOf(k);
    return paths;
}

void BM_RunNameInUseQuestion(benchmark::State& state) {
    QTemporaryDir dir;
    if (!dir.isValid() || !writeFolder(dir)) {
        state.SkipWithError("the folder could not be written");
        return;
    }
    const QString chosen = dir.filePath(QStringLiteral("run"));
    qsizetype used = 0;
    for (auto _ : state) {
        const QStringList paths = runPaths(chosen);
        used = UsedRunFiles(ViewRunFiles(TViewRunKind::MeasurementFiles, chosen), paths).size();
        benchmark::DoNotOptimize(used);
    }
    state.counters["used_files"] = static_cast<double>(used);
}
BENCHMARK(BM_RunNameInUseQuestion)->Unit(benchmark::kMillisecond);

void BM_RunOverwriteRemoval(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        if (!dir.isValid() || !writeFolder(dir)) {
            state.SkipWithError("the folder could not be written");
            return;
        }
        const QString chosen = dir.filePath(QStringLiteral("run"));
        const QStringList used =
            UsedRunFiles(ViewRunFiles(TViewRunKind::MeasurementFiles, chosen), {});
        state.ResumeTiming();
        benchmark::DoNotOptimize(RemoveRunFiles(used));
    }
    state.SetItemsProcessed(state.iterations() * kRunFiles);
}
BENCHMARK(BM_RunOverwriteRemoval)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
