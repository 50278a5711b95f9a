// Spectrum chart: a replot of 16 items of 1001 points each (target under
// 50 ms), and one marker drag step with 16 curves shown: the marker moved
// and the marker grid's values refreshed (target under 16 ms). The chart is
// shown in a window, as on the measurement view.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QTableWidget>
#include <cmath>

#include "app/store/sp_tank_q.h"
#include "colour/records.h"
#include "pages/spectrum/spectrum_chart.h"

namespace {

void EnsureApplication() {
    static int argc = 1;
    static char name[] = "bench_spectrum_chart";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
}

// 16 items of 1001 values each (300..1300 nm), a band each.
struct TChartBench {
    TChartBench() {
        view.resize(1000, 600);
        for (int k = 0; k < 16; ++k) {
            TSPTankItem* item = store.Add(NewTankItem());
            CopyToField(item->Name, QString::asprintf("%04d", k));
            item->Color = PaletteColor(k);
            item->State = 1;
            TSpectrum* s = item->Result->Spectrum;
            s->Count = kSpectrumCapacity;
            s->StartNm = 300;
            s->EndNm = 1300;
            s->Scale = 10.0f + k;
            for (int i = 0; i < kSpectrumCapacity; ++i)
                s->Values[i] =
                    static_cast<float>(std::exp(-0.5 * std::pow((i - 100.0 - 30 * k) / 40.0, 2)));
            item->Result->PeakValue = s->Scale;
            item->Result->PeakWl = 400.0f + 30 * k;
            sptm.AddItem(item);
        }
        sptm.PlaceMarker(QStringLiteral("Mark1"), 500, 1);
        sptm.PlaceMarker(QStringLiteral("Mark2"), 550, 1);
        view.show();
        QApplication::processEvents();
    }
    bool app = (EnsureApplication(), true);  // before the first widget
    QChart* chart = new QChart;
    QChartView view{chart};
    QTableWidget grid;
    TSPTankQMgr store;
    TOmlexSptm sptm{chart, &grid, nullptr, &store};
};

// A replot after a mode change, painted.
void BM_ReplotSixteenItems(benchmark::State& state) {
    TChartBench bench;
    bool abs = false;
    for (auto _ : state) {
        abs = !abs;
        if (abs)
            bench.sptm.SetAbsolute(30);
        else
            bench.sptm.SetRelative();
        bench.view.viewport()->repaint();
    }
}
BENCHMARK(BM_ReplotSixteenItems)->Unit(benchmark::kMillisecond);

// One drag step: the marker follows the mouse, the grid's values are
// recomputed and both are painted.
void BM_DragStepSixteenCurves(benchmark::State& state) {
    TChartBench bench;
    TSpectrumMarker* mark = bench.sptm.FindMarker(QStringLiteral("Mark1"));
    const QPointF grab =
        bench.chart->mapToPosition(QPointF(500, 0.5), bench.sptm.ItemSeries().front());
    bench.sptm.ChartMouseDown(grab.x(), grab.y(), 2);
    if (!bench.sptm.Dragging()) {
        state.SkipWithError("the marker was not picked up");
        return;
    }
    int nm = 500;
    for (auto _ : state) {
        nm = nm >= 700 ? 400 : nm + 1;
        bench.sptm.DragMarker(
            bench.chart->mapToPosition(QPointF(nm + 0.5, 0.5), bench.sptm.ItemSeries().front()));
        bench.view.viewport()->repaint();
        bench.grid.viewport()->repaint();
    }
    state.counters["last_nm"] = mark->Wavelength;
}
BENCHMARK(BM_DragStepSixteenCurves)->Unit(benchmark::kMillisecond);

}  // namespace
