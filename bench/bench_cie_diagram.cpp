// Chromaticity diagram: one composition (background window, locus, points,
// grid) of a 600 x 600 view at each zoom step, and the isotemperature lines. Peak memory
// stays that of the view at every step: only the visible window is composed.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QGuiApplication>
#include <QImage>

#include "pages/cie/cie_diagram.h"

namespace {

void EnsureGui() {
    static int argc = 1;
    static char name[] = "bench_cie_diagram";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv);
    }
}

void BM_ComposeAtZoomStep(benchmark::State& state) {
    EnsureGui();
    QImage image(600, 600, QImage::Format_RGB32);
    TOmlexCIE cie(&image, kCieKind1931);
    for (int i = 0; i < 30; ++i)
        cie.AddPoint(QString::number(i), 0x00FF00, 0.3f + i * 0.005f, 0.32f + i * 0.004f);
    while (cie.ZoomStep() < state.range(0)) cie.ZoomIn();
    for (auto _ : state) cie.Redraw();
    state.counters["displayed_side"] = cie.DisplayedWidth();
    // The steps run in rising order: a peak that does not grow with them
    // shows that no step composes more than the view.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_mb"] = usage.ru_maxrss / 1024.0;
}
BENCHMARK(BM_ComposeAtZoomStep)->DenseRange(0, 18)->Unit(benchmark::kMillisecond);

// The locus is computed once per kind; the isotemperature lines on every
// report diagram.
void BM_IsotemperatureLines(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(IsotemperatureLines(kCieKind1976).data());
}
BENCHMARK(BM_IsotemperatureLines)->Unit(benchmark::kMillisecond);

}  // namespace
