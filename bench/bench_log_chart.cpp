// Data-logging chart at 1,000 to 86,400 records (a day at one sample a
// second): a repaint of the chart (target: the same cost at every length,
// 86,400 within twice 1,000) with the page's five shown and five hidden
// series and with all ten shown, and the chart's part of one logging tick
// at 10,000 records: a point on each of the ten series from the newest data
// set record and the value axis fitted, without and with the redrawing of
// the lines that follows it. The chart is shown in a window, as on the page.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <cmath>
#include <cstring>

#include "colour/records.h"
#include "log/log_cds.h"
#include "log/log_chart.h"
#include "log/log_tank_q.h"
#include "log/log_view_rules.h"
#include "log_bench_samples.h"

namespace {

constexpr int kRecords = 10000;

// A log of `records` samples and the page's ten default columns, the record
// window doubled as the page does.
struct TLogChartBench {
    explicit TLogChartBench(int records = kRecords) {
        view.resize(1000, 600);
        chart->legend()->hide();
        TMeasureResult* r = SpcNewResult();
        for (int k = 0; k < records; ++k) {
            const TLogTankItem* item =
                list.AddMeasurement(LogBenchSample(r, k), u"RX610T", u"12345678");
            cds.AppendRecord(item, k + 1);
        }
        SpcFreeResult(r);
        const QStringList names = LogQuantityDefaults();
        for (int i = 0; i < kLogQuantityCount; ++i) tm.AddQuantitySeries(&list, names[i], i);
        std::int32_t window = 20;
        while (window <= records) window *= 2;
        tm.SetXMax(window);
        view.show();
        QApplication::processEvents();
    }
    void ShowHalf(bool all) {
        TLogSeriesRows rows;
        const QStringList names = LogQuantityDefaults();
        for (int i = 0; i < kLogQuantityCount; ++i)
            rows[static_cast<std::size_t>(i)] = TLogSeriesRow{names[i], true, LogSeriesColor(i)};
        if (all)
            for (QLineSeries* s : tm.QuantitySeries()) s->setVisible(true);
        else
            ApplyLogSeriesChoice(tm, rows, true);
        tm.SetYAutomatic();
        QApplication::processEvents();
    }
    bool app = (EnsureBenchApplication(), true);  // before the first widget
    QChart* chart = new QChart;
    QChartView view{chart};
    TLogTankQMgr list;
    TLogDataSet table;
    TLogCDS cds{&table};
    TLogtm tm{chart, &list};
};

void BM_LogChartRepaint(benchmark::State& state) {
    const int records = static_cast<int>(state.range(1));
    TLogChartBench bench(records);
    bench.ShowHalf(state.range(0) != 0);
    for (auto _ : state) bench.view.viewport()->repaint();
    state.counters["samples"] = static_cast<double>(records) * (state.range(0) ? 10 : 5);
}
BENCHMARK(BM_LogChartRepaint)
    ->ArgNames({"all_ten", "records"})
    ->ArgsProduct({{0, 1}, {1000, 10000, 50000, 86400}})
    ->Unit(benchmark::kMillisecond);

// The chart's part of a tick: the newest record's point on every series
// and the value axis fitted (the record and item are not part of it);
// with redrawn:1 also the redrawing of the five shown lines that follows
// (at most 25 times a second, so after every tick at intervals above 40 ms).
void BM_LogChartTick(benchmark::State& state) {
    TLogChartBench bench;
    bench.ShowHalf(false);
    int record = kRecords;
    for (auto _ : state) {
        bench.tm.AddRecordPoints(&bench.cds, ++record, true);
        bench.tm.SetYAutomatic();
        if (state.range(0) != 0) bench.tm.Redraw();
    }
}
BENCHMARK(BM_LogChartTick)
    ->ArgName("redrawn")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);

}  // namespace
