// One A2 report page drawn onto its PDF document (target: under 1 s per page).
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>

#include "reports/page_canvas.h"
#include "reports/save_page_as_pdf.h"

namespace {

void EnsureApp() {
    static int argc = 1;
    static char name[] = "bench_report_page";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv);
    }
}

// A page with the kinds of content the reports draw: boxes, lines, text.
void DrawPage(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(ReportFont("Calibri", 14));
    for (int row = 0; row < 40; ++row) {
        p.drawText(80, 120 + row * 50,
                   QStringLiteral("Line %1: 0.3127 0.3290 6504 K 99.9").arg(row));
    }
    for (int i = 0; i < 16; ++i) {
        p.fillRect(800 + i * 40, 400, 30, 300 + i * 20, QColor::fromHsv(i * 22, 160, 200));
    }
    p.setPen(QPen(Qt::black, 2));
    p.drawEllipse(QPointF(1100, 1600), 400, 400);
}

void BM_ReportPageToPdf(benchmark::State& state) {
    EnsureApp();
    QTemporaryDir dir;
    for (auto _ : state) {
        const bool ok = SavePageAsPdf(kA2PagePixels, &DrawPage, dir.filePath("page.pdf"));
        benchmark::DoNotOptimize(ok);
        if (!ok) state.SkipWithError("page not written");
    }
}
BENCHMARK(BM_ReportPageToPdf)->Unit(benchmark::kMillisecond);

}  // namespace
