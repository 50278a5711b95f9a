// The data-logging page's list: the size of a log item, writing a
// 10,000-item log with its spectrum (time and the extra peak memory the
// writer needs) and reading it back (every row recomputes all quantities),
// also as the page loads it (rows on the cores, progress on the caller).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "app/store/log_item.h"
#include "colour/compute_all.h"
#include "colour/records.h"
#include "files/log_table.h"
#include "log/log_tank_q.h"

namespace {

constexpr int kItems = 10000;

long peakRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void fillList(TLogTankQMgr& list, int n) {
    TMeasureResult* r = SpcNewResult();
    TSpectrum& s = *r->Spectrum;
    s.Count = 401;
    s.StartNm = 380.0f;
    s.EndNm = 780.0f;
    s.Scale = 1.0f;
    for (int i = 0; i < s.Count; ++i)
        s.Values[i] = 1.0f + static_cast<float>((i * 37) % 101) / 50.0f;
    SpcComputeAll(r);
    r->IntegrationTime = 100;
    for (int i = 0; i < n; ++i) list.AddMeasurement(r, u"HT300N", u"12345678");
    SpcFreeResult(r);
}

void BM_LogItemSize(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(sizeof(TLogTankItem));
    // With the values of a spectrum of 401 points (380-780 nm at 1 nm).
    state.counters["item_KB"] =
        static_cast<double>(sizeof(TLogTankItem) + 401 * sizeof(float)) / 1024.0;
    // What an item with its own full record would take.
    state.counters["full_record_KB"] =
        static_cast<double>(sizeof(TLogTankItem) - sizeof(TLogResult) + sizeof(TMeasureResult) +
                            4 * sizeof(TSpectrum)) /
        1024.0;
}
BENCHMARK(BM_LogItemSize)->Iterations(1);

void BM_WriteLogKind1(benchmark::State& state) {
    TLogTankQMgr list;
    fillList(list, static_cast<int>(state.range(0)));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    const long before = peakRssKb();
    for (auto _ : state) {
        if (!WriteLogTableFile(path, list.View(), 1, '.')) state.SkipWithError("write failed");
    }
    state.counters["extra_peak_KB"] = static_cast<double>(peakRssKb() - before);
    state.counters["file_MB"] = static_cast<double>(QFile(path).size()) / 1048576.0;
}
BENCHMARK(BM_WriteLogKind1)->Arg(1000)->Arg(kItems)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ReadLogKind1(benchmark::State& state) {
    TLogTankQMgr list;
    fillList(list, kItems);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    WriteLogTableFile(path, list.View(), 1, '.');
    list.Clear();
    for (auto _ : state) {
        TLogTankItems items;
        if (ReadLogTableFile(path, items) != kLogReadDone) state.SkipWithError("read failed");
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_ReadLogKind1)->Unit(benchmark::kMillisecond)->Iterations(1);

// Reading a log as the page's loading thread does: the file read and split
// with the progress told between pieces, then the rows read on the cores
// while the calling thread is called back with the progress. The wall time,
// the time of each step (reading, splitting, rows) and the longest gap
// between two call-backs (the progress bar stands still that long), for
// 10,000 and 86,400 rows (a day at one sample a second).
void BM_LoadLogWithProgress(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    {
        TLogTankQMgr list;
        fillList(list, rows);
        WriteLogTableFile(path, list.View(), 1, '.');
    }
    double longestGapMs = 0.0;
    double stepEndMs[3] = {};
    for (auto _ : state) {
        TLogTankItems items;
        auto last = std::chrono::steady_clock::now();
        const auto start = last;
        const int code =
            ReadLogTableFile(path, items, [&](TLogReadStep step, std::int64_t, std::int64_t) {
                const auto now = std::chrono::steady_clock::now();
                longestGapMs = std::max(
                    longestGapMs, std::chrono::duration<double, std::milli>(now - last).count());
                last = now;
                stepEndMs[static_cast<int>(step)] =
                    std::chrono::duration<double, std::milli>(now - start).count();
                return true;
            });
        const auto end = std::chrono::steady_clock::now();
        // From the last call-back to the return (the rows handed over).
        longestGapMs =
            std::max(longestGapMs, std::chrono::duration<double, std::milli>(end - last).count());
        benchmark::DoNotOptimize(start);
        if (code != kLogReadDone || static_cast<int>(items.size()) != rows)
            state.SkipWithError("read failed");
    }
    state.counters["longest_gap_ms"] = longestGapMs;
    state.counters["reading_ms"] = stepEndMs[0];
    state.counters["splitting_ms"] = stepEndMs[1] - stepEndMs[0];
    state.counters["rows_ms"] = stepEndMs[2] - stepEndMs[1];
    state.counters["threads"] = static_cast<double>(LogReadingThreads());
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_LoadLogWithProgress)
    ->Arg(kItems)
    ->Arg(86400)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
