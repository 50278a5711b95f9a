// Every command of the measurement view's data list on a working day's list:
// 2,000 rows made by single captures of four simulated RX610T instruments,
// then, one after the other on the same page, each command as its menu
// entry, cell or title runs it, the window drawn after it:
//   a row click (every other curve hidden), a second row click, a tick of
//   the State cell, a sort on the Name title, State > Select All, a row
//   click among the shown curves, State > Select None, Save All Data (a
//   file per row), Save Selected Data (half the rows ticked), the report of
//   the list (a report writer that writes nothing: the list's own work),
//   Remove Selected Data
//   (that half), a load of the 2,000 saved files, Remove All Data.
// For each: <command>_ms, the time from the command to the page drawn (of
// which <command>_draw_ms the drawing after the command returned), and
// <command>_freeze_ms, the longest the window thread went without serving
// its events meanwhile (the target: under 100 ms; work on files may take
// longer as long as the window answers). The resident size after Select
// All, Select None and Remove Selected Data, and the heap each loaded row
// keeps.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <functional>
#include <string>

#include "app/store/data_table.h"
#include "app/store/heap_trim.h"
#include "app/store/measurement_reports.h"
#include "app/store/qr_item_info.h"
#include "files/file_readers.h"
#include "files/measurement_file.h"
#include "pages/spectrum/spectrum_chart.h"
#include "pages/spectrum/spectrum_frame.h"
#include "pages/view/data_list.h"
#include "pages/view/view_spectrum.h"
#include "support/heap_in_use.h"
#include "view_capture_bench.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kInstruments = 4;
constexpr int kRows = 2000;

// File dialogs that answer at once with the bench's files.
class TBenchFileDialogs final : public TFileDialogs {
public:
    QString OpenFile(const QString&) override { return {}; }
    QStringList OpenFiles(const QString&) override { return Open; }
    QString SaveFile(const QString&) override { return Save; }
    QStringList Open;
    QString Save;
};

// The longest stretch the window thread spends without serving its events:
// a timer on the window thread notes the gaps between its ticks.
class TFreezeMeter {
public:
    TFreezeMeter() {
        timer_.setInterval(2);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { tick(); });
    }
    void Start() {
        longest_ = 0;
        last_ = Clock::now();
        timer_.start();
    }
    double Stop() {
        tick();
        timer_.stop();
        return longest_;
    }

private:
    void tick() {
        const auto now = Clock::now();
        longest_ =
            std::max(longest_, std::chrono::duration<double, std::milli>(now - last_).count());
        last_ = now;
    }
    QTimer timer_;
    Clock::time_point last_;
    double longest_ = 0;
};

// Reports of one page each, written in no time: what the run costs the
// window thread besides the writing.
class TNoReports final : public TMeasurementReports {
public:
    QStringList ReportFiles(const TSPTankItem&, const TQRItemInfo& info, int) const override {
        return {info.FileName + QStringLiteral(".pdf")};
    }
    bool ExportReport(const TSPTankItem&, const TQRItemInfo&, int) override { return true; }
    void EndBatch() override {}
};

// Runs a command as the window does, then the page's drawing, and notes
// <what>_ms (both), <what>_draw_ms (the drawing) and <what>_freeze_ms (the
// longest the window thread went without serving its events, `then`
// included).
void MeasureCommand(benchmark::State& state, TFreezeMeter& meter, const char* what,
                    const std::function<void()>& command,
                    const std::function<void(Clock::time_point start)>& then) {
    meter.Start();
    const auto start = Clock::now();
    command();
    const auto done = Clock::now();
    RunViewEventLoop();  // the page drawn
    const auto drawn = Clock::now();
    state.counters[std::string(what) + "_ms"] =
        std::chrono::duration<double, std::milli>(drawn - start).count();
    state.counters[std::string(what) + "_draw_ms"] =
        std::chrono::duration<double, std::milli>(drawn - done).count();
    if (then) then(start);
    state.counters[std::string(what) + "_freeze_ms"] = meter.Stop();
}

// What the view page of these benchmarks is handed: file dialogs that
// answer with files of a folder of its own (the program's dialogs while it
// lives), no reports, the program's readers and writer.
struct TListBenchServices {
    QTemporaryDir Dir;
    TBenchFileDialogs Files;
    TNoReports Reports;
    TViewServices Services;

    TListBenchServices() {
        SetFileDialogs(&Files);
        Services.Reports = &Reports;
        Services.Readers = &FileMeasurementReaders();
        Services.WriteMeasurementFile = [](const QString& path, const TSPTankItem& item) {
            return WriteMeasurementFile(path, &item, '.');
        };
    }
    ~TListBenchServices() { SetFileDialogs(nullptr); }
    TListBenchServices(const TListBenchServices&) = delete;
    TListBenchServices& operator=(const TListBenchServices&) = delete;
};

QAction* entry(QMenu* menu, const char* name) {
    return menu->findChild<QAction*>(QLatin1String(name));
}

void BM_ViewListOperations(benchmark::State& state) {
    for (auto _ : state) {
        TListBenchServices setup;
        QTemporaryDir& dir = setup.Dir;
        TBenchFileDialogs& files = setup.Files;
        TViewCaptureBench bench(kInstruments, false, false, setup.Services);
        if (!bench.Error.empty()) {
            state.SkipWithError(bench.Error.c_str());
            break;
        }
        TfrmView& page = bench.Page();
        while (static_cast<int>(page.List().Items.size()) < kRows) {
            if (!page.CaptureOnce()) break;
            RunViewEventLoop();
        }
        if (static_cast<int>(page.List().Items.size()) < kRows) {
            state.SkipWithError("a capture made no row");
            break;
        }
        TfrmSpData& list = *page.frmSpData1;
        const int nameField = list.cdsSPTank.FieldIndex(u"Name");
        const auto clickCell = [&](int gridRow, int field) {
            emit list.dbgTank->clicked(list.Order()->index(gridRow, field));
        };
        TFreezeMeter meter;
        const auto measure = [&](const char* what, const std::function<void()>& command) {
            MeasureCommand(state, meter, what, command, {});
        };

        measure("click", [&] { clickCell(kRows / 2, nameField); });
        measure("click_again", [&] { clickCell(kRows / 4, nameField); });
        measure("tick", [&] { clickCell(kRows / 2, 0); });
        measure("sort", [&] { emit list.dbgTank->horizontalHeader()->sectionClicked(nameField); });
        state.counters["rss_rows_MB"] = ResidentBytes() / (1024.0 * 1024.0);
        const double heapHidden = static_cast<double>(HeapInUse());
        measure("select_all", [&] { list.S1->trigger(); });
        state.counters["rss_select_all_MB"] = ResidentBytes() / (1024.0 * 1024.0);
        state.counters["heap_KB_per_shown_curve"] =
            (static_cast<double>(HeapInUse()) - heapHidden) / kRows / 1024.0;
        measure("click_shown", [&] { clickCell(kRows / 3, nameField); });
        measure("select_none", [&] { list.S2->trigger(); });
        WaitHeapTrimmed(20000);
        state.counters["rss_select_none_MB"] = ResidentBytes() / (1024.0 * 1024.0);

        files.Save = dir.filePath(QStringLiteral("day.txt"));
        measure("save_all", [&] { entry(page.popSave, "miSaveAllData2Each")->trigger(); });
        QStringList saved = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
        state.counters["files_saved"] = static_cast<double>(saved.size());

        // Half the rows ticked (not measured).
        for (int row = 0; row < list.cdsSPTank.RowCount(); row += 2)
            page.CellClicked(row, QStringLiteral("State"));
        RunViewEventLoop();
        QTemporaryDir selectedDir;
        files.Save = selectedDir.filePath(QStringLiteral("half.txt"));
        measure("save_selected", [&] { entry(page.popSave, "miSaveSelData2Each")->trigger(); });
        files.Save = dir.filePath(QStringLiteral("report.pdf"));
        measure("report_all", [&] { entry(page.popSave, "miSaveAllData2RepPDF")->trigger(); });
        measure("remove_selected", [&] { list.miRemoveSelData->trigger(); });
        WaitHeapTrimmed(20000);
        RunViewEventLoop();
        state.counters["rows_after_remove_selected"] =
            static_cast<double>(page.List().Items.size());
        state.counters["rss_remove_selected_MB"] = ResidentBytes() / (1024.0 * 1024.0);

        for (QString& name : saved) name = dir.filePath(name);
        files.Open = saved;
        const auto rowsBefore = static_cast<double>(page.List().Items.size());
        const double heapBefore = static_cast<double>(HeapInUse());
        measure("load", [&] { entry(page.popLaod, "loadF5")->trigger(); });
        const double loaded = static_cast<double>(page.List().Items.size()) - rowsBefore;
        state.counters["rows_loaded"] = loaded;
        if (loaded > 0)
            state.counters["heap_KB_per_loaded_row"] =
                (static_cast<double>(HeapInUse()) - heapBefore) / loaded / 1024.0;

        measure("remove_all", [&] { list.miRemoveAllData->trigger(); });
        WaitHeapTrimmed(20000);
        RunViewEventLoop();
        state.counters["rss_cleared_MB"] = ResidentBytes() / (1024.0 * 1024.0);
    }
}
BENCHMARK(BM_ViewListOperations)->Unit(benchmark::kMillisecond)->Iterations(1);

// Runs the window's event loop for `ms` milliseconds (the capture batches
// drained, the page drawn as they come).
void RunViewEventLoopFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// What reaches the list, the chart, the diagrams and the quick view while
// 2,000 curves are shown, with state.range(0) instruments: 2,000 rows made
// by single captures, then State > Select All (every curve shown), a row
// click, a resize of the page and back, a language change, a resize to
// 1600x980, a Capture press, the first start of a continuous capture, its batches for three seconds
// (capture_shown_freeze_ms: the longest the window went unserved while
// they came), its stop, a load of 2,000 files with the rows shown
// (load_shown_freeze_ms), then with every row shown (over 4,000) a tick, a
// sort on the Name title, Select None, Select All again and Remove Selected
// Data of every row. Each counter as BM_ViewListOperations names them, and
// <command>_picture_ms, the time until the chart's picture of the shown
// curves (drawn off the window thread) is there.
void BM_ViewShownOperations(benchmark::State& state) {
    const int instruments = static_cast<int>(state.range(0));
    for (auto _ : state) {
        TListBenchServices setup;
        QTemporaryDir& dir = setup.Dir;
        TBenchFileDialogs& files = setup.Files;
        TViewCaptureBench bench(instruments, false, false, setup.Services);
        if (!bench.Error.empty()) {
            state.SkipWithError(bench.Error.c_str());
            break;
        }
        TfrmView& page = bench.Page();
        // The capture batches drained as the window does while the page is shown.
        page.SetTimerEnabled(true);
        while (static_cast<int>(page.List().Items.size()) < kRows) {
            if (!page.CaptureOnce()) break;
            RunViewEventLoop();
        }
        if (static_cast<int>(page.List().Items.size()) < kRows) {
            state.SkipWithError("a capture made no row");
            break;
        }
        // The files of the load, written beside (not measured).
        QStringList paths;
        for (const std::unique_ptr<TSPTankItem>& item : page.List().Items) {
            const QString path = dir.filePath(QStringLiteral("row%1.txt").arg(paths.size()));
            if (WriteMeasurementFile(path, item.get(), '.')) paths << path;
        }
        TfrmSpData& list = *page.frmSpData1;
        const TOmlexSptm& chart = *page.frmSptm1->Frame()->Sptm();
        const int nameField = list.cdsSPTank.FieldIndex(u"Name");
        TFreezeMeter meter;
        // The chart's picture of many curves is drawn off the window thread:
        // also the time until it is there.
        const auto measure = [&](const char* what, const std::function<void()>& command) {
            MeasureCommand(state, meter, what, command, [&](Clock::time_point start) {
                while (chart.PictureDrawing()) {
                    QThread::msleep(1);
                    RunViewEventLoop();
                }
                state.counters[std::string(what) + "_picture_ms"] =
                    std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            });
        };

        measure("select_all", [&] { list.S1->trigger(); });
        measure("click_shown",
                [&] { emit list.dbgTank->clicked(list.Order()->index(kRows / 3, nameField)); });
        measure("resize_shown", [&] { page.resize(1201, 780); });
        measure("resize_back_shown", [&] { page.resize(1001, 680); });
        measure("language_shown", [&] { page.ApplyLanguage(QStringLiteral("ENG")); });
        // The window's size on a large screen; the first Continuous start
        // of the program (its run's buffers made) comes at that size.
        measure("resize_1600x980_shown", [&] { page.resize(1600, 980); });
        measure("capture_press_shown", [&] { page.sbtnCapture->click(); });
        measure("continuous_start_shown", [&] { page.sbtnConCapture->click(); });
        if (page.ContinuousCapture() != 1) {
            state.SkipWithError("no continuous run");
            break;
        }
        meter.Start();
        RunViewEventLoopFor(3000);
        state.counters["capture_shown_freeze_ms"] = meter.Stop();
        measure("continuous_stop_shown", [&] { page.sbtnConCapture->click(); });

        files.Open = paths;
        const auto rowsBefore = static_cast<double>(page.List().Items.size());
        measure("load_shown", [&] { entry(page.popLaod, "loadF5")->trigger(); });
        state.counters["rows_loaded_shown"] =
            static_cast<double>(page.List().Items.size()) - rowsBefore;
        measure("select_all_rows", [&] { list.S1->trigger(); });
        measure("tick_rows",
                [&] { emit list.dbgTank->clicked(list.Order()->index(kRows / 2, 0)); });
        measure("sort_rows",
                [&] { emit list.dbgTank->horizontalHeader()->sectionClicked(nameField); });
        measure("select_none_rows", [&] { list.S2->trigger(); });
        measure("select_all_rows_again", [&] { list.S1->trigger(); });
        state.counters["rows_removed_every"] = static_cast<double>(page.List().Items.size());
        measure("remove_selected_every", [&] { list.miRemoveSelData->trigger(); });
        WaitHeapTrimmed(20000);
        RunViewEventLoop();
    }
}
BENCHMARK(BM_ViewShownOperations)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
