// The measurement view's list through a working day: 2,000 rows made by
// single captures of four simulated RX610T instruments (automatic exposure,
// every quantity computed, each row in the list, the table, the chart and
// both diagrams, the window drawn after every capture), then Remove All
// Data as its menu entry runs it.
// - BM_ViewRowMemory: the heap each row keeps (the allocator's count, target
//   at most 40 KB), and the resident size it adds (VmRSS).
// - BM_ViewRemoveAllData: the window thread's time from the menu entry to the
//   empty page drawn (target under 100 ms), and the resident size and heap
//   after it against the page's with no row yet.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <chrono>

#include "app/store/heap_trim.h"
#include "pages/view/data_list.h"
#include "support/heap_in_use.h"
#include "view_capture_bench.h"

namespace {

constexpr int kInstruments = 4;
constexpr int kRows = 2000;

// Captures until the list holds `rows` rows; false when a capture made none.
bool captureRows(TfrmView& page, int rows) {
    while (static_cast<int>(page.List().Items.size()) < rows) {
        if (!page.CaptureOnce()) return false;
        RunViewEventLoop();
    }
    return true;
}

// The page of a bench holding `rows` rows; nullptr (the run skipped with its
// reason) when the bench could not start or a capture made no row.
TfrmView* pageWithRows(TViewCaptureBench& bench, benchmark::State& state, int rows) {
    if (!bench.Error.empty()) {
        state.SkipWithError(bench.Error.c_str());
        return nullptr;
    }
    if (!captureRows(bench.Page(), rows)) {
        state.SkipWithError("a capture made no row");
        return nullptr;
    }
    return &bench.Page();
}

void BM_ViewRowMemory(benchmark::State& state) {
    for (auto _ : state) {
        TViewCaptureBench bench(kInstruments, false, false);
        // The first capture makes what every later one reuses.
        TfrmView* shown = pageWithRows(bench, state, kInstruments);
        if (!shown) break;
        TfrmView& page = *shown;
        const double heapBefore = static_cast<double>(HeapInUse());
        const double rssBefore = ResidentBytes();
        const auto rowsBefore = static_cast<double>(page.List().Items.size());
        if (!captureRows(page, kRows)) {
            state.SkipWithError("a capture made no row");
            break;
        }
        const double rows = static_cast<double>(page.List().Items.size()) - rowsBefore;
        const double heap = (static_cast<double>(HeapInUse()) - heapBefore) / rows;
        state.counters["heap_bytes_per_row"] = heap;
        state.counters["heap_KB_per_row"] = heap / 1024.0;
        state.counters["rss_KB_per_row"] = (ResidentBytes() - rssBefore) / rows / 1024.0;
        state.counters["rows"] = static_cast<double>(page.List().Items.size());
    }
}
BENCHMARK(BM_ViewRowMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ViewRemoveAllData(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        TViewCaptureBench bench(kInstruments, false, false);
        // The page shown with no row yet: what an empty list comes back to.
        RunViewEventLoop();
        const double rssStart = ResidentBytes();
        const double heapStart = static_cast<double>(HeapInUse());
        TfrmView* shown = pageWithRows(bench, state, kRows);
        if (!shown) break;
        TfrmView& page = *shown;
        const double rssFull = ResidentBytes();
        const auto start = Clock::now();
        page.frmSpData1->miRemoveAllData->trigger();
        RunViewEventLoop();  // the empty page drawn
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        state.SetIterationTime(ms / 1000.0);
        state.counters["clear_ms"] = ms;
        state.counters["rows_left"] = static_cast<double>(page.List().Items.size());
        // What the clear gave back, once its trim (off the window thread) ran.
        WaitHeapTrimmed(20000);
        RunViewEventLoop();
        constexpr double kMB = 1024.0 * 1024.0;
        state.counters["rss_start_MB"] = rssStart / kMB;
        state.counters["rss_full_MB"] = rssFull / kMB;
        state.counters["rss_cleared_MB"] = ResidentBytes() / kMB;
        // Of what the empty list keeps over the start: the blocks still in
        // use (the heap), the rest freed but held by the allocator or the
        // libraries' own pools.
        state.counters["heap_start_MB"] = heapStart / kMB;
        state.counters["heap_cleared_MB"] = static_cast<double>(HeapInUse()) / kMB;
    }
}
BENCHMARK(BM_ViewRemoveAllData)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
