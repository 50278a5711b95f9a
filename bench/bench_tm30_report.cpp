// The TM-30 report: the colour distortion graphic of a 460 x 460 picture
// (target: under 100 ms) and both report pages of a measurement drawn,
// encoded and written as PDF files (target: under 2 s).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>

#include "app/store/qr_item_info.h"
#include "app/store/sp_tank_q.h"
#include "colour/records.h"
#include "draw/tm30_vector.h"
#include "reports/tm30_report.h"
#include "support/f2_measurement.h"

namespace {

void EnsureApp() {
    static int argc = 1;
    static char name[] = "bench_tm30_report";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);  // the report pages draw text
    }
}

// Hue points on a circle of `radius`, its radius waved by `wobble` three times around.
THuePoints Circle(double radius, double wobble) {
    THuePoints points{};
    for (int i = 0; i < kHueBinCount; ++i) {
        const double a = (i + 0.5) * 2 * M_PI / kHueBinCount;
        const double r = radius * (1.0 + wobble * std::sin(3 * a));
        points[i] = {static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a))};
    }
    return points;
}

void BM_Tm30DistortionGraphic460(benchmark::State& state) {
    EnsureApp();
    const QImage wheel = DrawHueWheel(460);
    const THuePoints reference = Circle(1.0, 0.0);
    const THuePoints test = Circle(1.0, 0.2);
    for (auto _ : state) {
        QImage picture = wheel;  // detached by the first write
        DrawDistortionGraphic(picture, reference, test);
        benchmark::DoNotOptimize(picture.constBits());
    }
}
BENCHMARK(BM_Tm30DistortionGraphic460)->Unit(benchmark::kMillisecond);

void BM_Tm30ReportBothPages(benchmark::State& state) {
    EnsureApp();
    const std::unique_ptr<TSPTankItem> item = F2MeasuredItem();
    if (!item) {
        state.SkipWithError("test spectrum missing");
        return;
    }
    // The installed hue-wheel picture, as the build writes it.
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("images"));
    DrawHueWheel(kHueWheelSide).save(dir.filePath(QLatin1String(kHueWheelFile)), "JPG", 90);
    qputenv("LUMORA_RESOURCE_DIR", QFile::encodeName(dir.path()));
    TTm30Report report;
    TQRItemInfo info;
    info.Company = QStringLiteral("ACME");
    info.UserName = QStringLiteral("Ann");
    info.FileName = dir.filePath(QStringLiteral("rep"));
    for (auto _ : state) {
        const bool ok = report.ExportPage1(*item, info) && report.ExportPage2(*item, info);
        if (!ok) state.SkipWithError("report page not written");
    }
}
BENCHMARK(BM_Tm30ReportBothPages)->Unit(benchmark::kMillisecond);

}  // namespace
