// Loading a log on the data-logging page as the user does (Load, a file of
// 10,000 or 86,400 rows with their spectra, a day at one sample a second):
// the wall time from the click to the page drawn with the loaded chart, and
// the longest gap between two ticks of a 10 ms timer on the window thread
// from the click until the window has drawn the loaded chart (the longest
// time the window could not answer); and the time to make the chart's
// columns again from the loaded log (as a commit of the column set-up
// dialog does) with the longest gap meanwhile. For scale: the time the
// same rows' compute-all takes alone on the reader's cores (each row's
// spectrum computed again, as the reader does, on as many threads), and the
// load's wall time over it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "app/window/message_boxes.h"
#include "colour/compute_all.h"
#include "colour/records.h"
#include "files/log_table.h"
#include "log/frame_log.h"
#include "log/log_tank_q.h"
#include "log_bench_samples.h"

namespace {

// No box waits for a user; Load's file dialog answers the file to load.
class TBenchBoxes final : public TMessageBoxes {
public:
    void ShowBox(Kind, const QString&, const QString&) override {}
    Answer AskOkCancel(const QString&, const QString&) override { return Ok; }
};

class TBenchFiles final : public TFileDialogs {
public:
    QString OpenFile(const QString&) override { return Next; }
    QStringList OpenFiles(const QString&) override { return {Next}; }
    QString SaveFile(const QString&) override { return {}; }
    QString Next;
};

// Milliseconds of a compute-all of every item's spectrum on `threads`
// threads (each with its own record), as the reader computes the rows.
double computeAllMs(const TLogTankQMgr& list, int threads) {
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        TMeasureResult* r = SpcNewResult();
        for (std::size_t i = next++; i < list.Items.size(); i = next++) {
            list.Items[i]->Result.Spectrum.CopyTo(*r->Spectrum);
            SpcComputeAll(r);
            benchmark::DoNotOptimize(r->Rf);
        }
        SpcFreeResult(r);
    };
    {
        TMeasureResult* r = SpcNewResult();
        SpcComputeAll(r);  // tables built outside the timing
        SpcFreeResult(r);
    }
    QElapsedTimer clock;
    clock.start();
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

void BM_LoadLogOnPage(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    EnsureBenchApplication();
    QTemporaryDir config;
    qputenv("LUMORA_CONFIG_DIR", QFile::encodeName(config.path()));
    TBenchBoxes boxes;
    TBenchFiles files;
    SetMessageBoxes(&boxes);
    SetFileDialogs(&files);
    QTemporaryDir dir;
    files.Next = dir.filePath(QStringLiteral("log.txt"));
    if (!WriteLogBenchFile(files.Next, rows)) state.SkipWithError("the log was not written");
    std::uint8_t mask = 0;
    TPageContext context;
    context.MaskMissingOption = &mask;
    auto page = std::make_unique<TframeLog>(context, nullptr);
    page->resize(1200, 800);
    page->show();
    QApplication::processEvents();

    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longestGap = std::max(longestGap, now - last);
        last = now;
    });
    double wallMs = 0;
    double columnsMs = 0;
    double computeMs = 0;
    qint64 columnsGap = 0;
    for (auto _ : state) {
        clock.start();
        last = 0;
        ticker.start();
        page->tbtnLoadLogClick();
        // Until the window has drawn the page with the loaded chart.
        page->repaint();
        QApplication::processEvents();
        wallMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        // A few more ticks: a gap that ends after the drawing is counted.
        QElapsedTimer after;
        after.start();
        while (after.elapsed() < 50) QApplication::processEvents(QEventLoop::AllEvents, 5);
        ticker.stop();
        state.PauseTiming();
        if (page->LogList().Items.size() != static_cast<std::size_t>(rows))
            state.SkipWithError("the log did not load");
        computeMs = computeAllMs(page->LogList(), static_cast<int>(LogReadingThreads()));
        // The columns made again from the loaded log (a commit of the
        // column set-up dialog), all on the window thread.
        const qint64 loadGap = longestGap;
        longestGap = 0;
        last = clock.nsecsElapsed();
        ticker.start();
        QElapsedTimer columns;
        columns.start();
        page->LoadColumns();
        columnsMs = static_cast<double>(columns.nsecsElapsed()) / 1e6;
        QApplication::processEvents();
        ticker.stop();
        columnsGap = std::max(longestGap, clock.nsecsElapsed() - last);
        longestGap = loadGap;
        page->tbtnDeleteLogClick();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["wall_ms"] = wallMs;
    state.counters["longest_gap_ms"] = static_cast<double>(longestGap) / 1e6;
    state.counters["columns_ms"] = columnsMs;
    state.counters["columns_gap_ms"] = static_cast<double>(columnsGap) / 1e6;
    state.counters["cores"] = static_cast<double>(LogReadingThreads());
    state.counters["compute_all_ms"] = computeMs;
    state.counters["wall_over_compute_all"] = computeMs > 0 ? wallMs / computeMs : 0;
    page.reset();
    SetMessageBoxes(nullptr);
    SetFileDialogs(nullptr);
    qunsetenv("LUMORA_CONFIG_DIR");
}
BENCHMARK(BM_LoadLogOnPage)
    ->Arg(10000)
    ->Arg(86400)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
