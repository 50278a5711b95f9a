// One page of the two-page measurement report filled from a measurement and
// drawn onto its PDF document (target: under 1 s per page).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cmath>

#include "app/store/qr_item_info.h"
#include "app/store/sp_tank_q.h"
#include "colour/records.h"
#include "reports/measurement_report.h"
#include "reports/report_forms.h"
#include "reports/save_page_as_pdf.h"

namespace {

// Creates the one QApplication on first call only. The offscreen platform is set before it exists
// so no display is needed, and argc and argv are static because QApplication keeps referring to
// them for its whole lifetime.
void EnsureApp() {
    static int argc = 1;
    static char name[] = "bench_measurement_report";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
}

// A warm white measurement with a smooth spectrum from 380 to 780 nm.
std::unique_ptr<TSPTankItem> NewItem() {
    // The spectrum has 401 points at 1 nm from 380 to 780 nm. Value i is 0.2 +
    // 0.8·exp(−((i−230)/120)²), so it peaks at 1.0 at i = 230 (610 nm) and falls to about 0.22 at
    // 380 nm.
    std::unique_ptr<TSPTankItem> item = NewTankItem();
    TMeasureResult& r = *item->Result;
    TSpectrum& s = *r.Spectrum;
    s.StartNm = 380;
    s.EndNm = 780;
    s.Count = 401;
    for (int i = 0; i < 401; ++i)
        s.Values[i] = static_cast<float>(0.2 + 0.8 * std::exp(-std::pow((i - 230) / 120.0, 2)));
    r.PeakValue = 12.5f;
    r.Yxy[1] = 0.4476f;
    r.Yxy[2] = 0.4074f;
    r.Yupvp[1] = 0.2560f;
    r.Yupvp[2] = 0.5243f;
    r.Cct = 2856;
    r.CriRa = 95.1f;
    // CriR and CqsQ share the same values, 80 for index 0 up to 94 for index 14.
    for (int i = 0; i < 15; ++i) r.CriR[i] = r.CqsQ[i] = 80.0f + i;
    for (int i = 0; i < 16; ++i) r.RfHue[i] = 85.0f + i * 0.5f;
    for (int i = 0; i < 18; ++i) r.TlciPatch[i] = 70.0f + i;
    CopyToField(item->Model, u"RX410D");
    CopyToField(item->Time, u"2026/12/14_10:11:12");
    return item;
}

template <int PageNumber>
void BM_MeasurementReportPage(benchmark::State& state) {
    EnsureApp();
    QTemporaryDir dir;
    // Each template instance keeps its own forms object, so repeated calls of the benchmark reuse
    // it instead of rebuilding the forms.
    static TMeasurementReportForms forms;
    forms.LoadPictures();  // as the first report of a batch does
    // The cast gives the conditional operator one common type, because Page1 and Page2 are of
    // different types that both bind to TReportPage&.
    TReportPage& page = PageNumber == 1 ? static_cast<TReportPage&>(forms.Page1) : forms.Page2;
    const std::unique_ptr<TSPTankItem> item = NewItem();
    TQRItemInfo info;
    info.BasicNames = {"CCT", "LUX", "x", "y", "CRI"};
    info.FileName = dir.filePath("rep");
    // Each iteration writes the same page to the same file name under the temporary folder.
    for (auto _ : state) {
        const bool ok = page.ExportReport(*item, info);
        benchmark::DoNotOptimize(ok);
        if (!ok) state.SkipWithError("page not written");
    }
}
BENCHMARK_TEMPLATE(BM_MeasurementReportPage, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_MeasurementReportPage, 2)->Unit(benchmark::kMillisecond);

}  // namespace
