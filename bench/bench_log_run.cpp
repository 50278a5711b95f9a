// The data-logging page's work per sample once 10,000 samples are logged:
// the log item, the data set record, a point on each of the ten quantity
// series and the fitted value axis (target under 20 ms), and the heap taken
// per sample by item, record and points (target at most 3 KB, so that a
// day of one sample a second stays under 0.26 GB). The page is shown, as in
// the program. The same heap per sample of a loaded log of 10,000 samples:
// its items and the chart's points of the ten default columns.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QChartView>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <memory>

#include "colour/records.h"
#include "log/frame_log.h"
#include "log/log_chart.h"
#include "log/log_tank_q.h"
#include "log/log_view_rules.h"
#include "log_bench_samples.h"

namespace {

constexpr int kSamples = 10000;

struct TLogRunBench {
    TLogRunBench() {
        EnsureBenchApplication();
        context.MaskMissingOption = &mask;
        page = std::make_unique<TframeLog>(context, nullptr);
        page->resize(1001, 680);
        // The ten default quantities (made here when the columns made none).
        const QStringList names = LogQuantityDefaults();
        for (int i = 0; i < kLogQuantityCount; ++i)
            if (!page->LogChart()->FindSeries(names[i]))
                page->LogChart()->AddQuantitySeries(&page->LogList(), names[i], i);
        page->show();
        QApplication::processEvents();
        result = SpcNewResult();
    }
    ~TLogRunBench() { SpcFreeResult(result); }
    void Add(int n) {
        for (int k = 0; k < n; ++k) page->AddSample(LogBenchSample(result, next++));
    }

    std::uint8_t mask = 0;
    TPageContext context;
    std::unique_ptr<TframeLog> page;
    TMeasureResult* result = nullptr;
    int next = 0;
};

// One sample at 10,000 logged.
void BM_LogSampleAt10000(benchmark::State& state) {
    TLogRunBench bench;
    bench.Add(kSamples);
    QApplication::processEvents();
    for (auto _ : state) bench.Add(1);
    state.counters["records"] = bench.page->DataSet().RecordCount();
}
BENCHMARK(BM_LogSampleAt10000)->Unit(benchmark::kMillisecond)->Iterations(200);

// The same with the lines redrawn after every sample (the chart otherwise
// draws new points together at most 25 times a second).
void BM_LogSampleAt10000Redrawn(benchmark::State& state) {
    TLogRunBench bench;
    bench.Add(kSamples);
    QApplication::processEvents();
    for (auto _ : state) {
        bench.Add(1);
        bench.page->LogChart()->Redraw();
        bench.page->Chart2View->viewport()->repaint();
    }
}
BENCHMARK(BM_LogSampleAt10000Redrawn)->Unit(benchmark::kMillisecond)->Iterations(100);

void reportBytesPerSample(benchmark::State& state, std::size_t before, std::size_t after) {
    const double bytes = (static_cast<double>(after) - static_cast<double>(before)) / kSamples;
    state.counters["bytes_per_sample"] = bytes;
    state.counters["KB_per_sample"] = bytes / 1024.0;
    state.counters["GB_per_86400"] = bytes * 86400.0 / (1024.0 * 1024.0 * 1024.0);
}

// Heap per sample over 10,000 samples.
void BM_LogMemoryPerSample(benchmark::State& state) {
    for (auto _ : state) {
        TLogRunBench bench;
        QApplication::processEvents();
        const std::size_t before = HeapInUse();
        bench.Add(kSamples);
        QApplication::processEvents();
        reportBytesPerSample(state, before, HeapInUse());
    }
}
BENCHMARK(BM_LogMemoryPerSample)->Unit(benchmark::kMillisecond)->Iterations(1);

// Heap per sample of a log of 10,000 samples read from its file: the items
// as the page keeps them and the chart's points of the ten default columns.
void BM_LoadedLogMemoryPerSample(benchmark::State& state) {
    EnsureBenchApplication();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    if (!WriteLogBenchFile(path, kSamples)) state.SkipWithError("the log was not written");
    for (auto _ : state) {
        TLogTankQMgr list;
        const std::size_t before = HeapInUse();
        list.LoadFromFile(path, {});
        const std::vector<QList<QPointF>> points =
            LogHistoryPointsOf(LogQuantityDefaults(), list.View());
        reportBytesPerSample(state, before, HeapInUse());
        if (list.Items.size() != static_cast<std::size_t>(kSamples))
            state.SkipWithError("the log did not load");
    }
}
BENCHMARK(BM_LoadedLogMemoryPerSample)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
