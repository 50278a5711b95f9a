// The time to write each report as its PDF file, from the filled form to the
// file on disk: the two measurement report pages, the PPFD report, the two
// TM-30 report pages and the log report of 200 log items.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/store/log_item.h"
#include "app/store/qr_item_info.h"
#include "app/store/sp_tank_q.h"
#include "colour/records.h"
#include "log/log_report.h"
#include "reports/measurement_report.h"
#include "reports/ppfd_report.h"
#include "reports/report_forms.h"
#include "reports/tm30_report.h"
#include "support/f2_measurement.h"

namespace {

// Creates the one QApplication on the offscreen platform on first call only; the static argc and
// argv stay valid for as long as it lives.
void EnsureApp() {
    static int argc = 1;
    static char name[] = "bench_report_pdf";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
}

// Every export writes its file under the base name "rep" in the temporary folder, so each
// iteration overwrites the previous one.
TQRItemInfo Info(const QTemporaryDir& dir) {
    TQRItemInfo info;
    info.BasicNames = {"CCT", "LUX", "x", "y", "CRI"};
    info.Company = QStringLiteral("ACME");
    info.UserName = QStringLiteral("Ann");
    info.FileName = dir.filePath(QStringLiteral("rep"));
    return info;
}

template <int PageNumber>
void BM_MeasurementReportPdf(benchmark::State& state) {
    EnsureApp();
    QTemporaryDir dir;
    // Each page number's template instance keeps its own static forms object across repeated calls
    // of the benchmark.
    static TMeasurementReportForms forms;
    TReportPage& page = PageNumber == 1 ? static_cast<TReportPage&>(forms.Page1) : forms.Page2;
    const std::unique_ptr<TSPTankItem> item = F2MeasuredItem();
    // When F2MeasuredItem gives no item, the benchmark is reported as an error and returns before
    // its timed loop.
    if (!item) return state.SkipWithError("test spectrum missing");
    const TQRItemInfo info = Info(dir);
    for (auto _ : state)
        if (!page.ExportReport(*item, info)) state.SkipWithError("page not written");
}
BENCHMARK_TEMPLATE(BM_MeasurementReportPdf, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_MeasurementReportPdf, 2)->Unit(benchmark::kMillisecond);

void BM_PpfdReportPdf(benchmark::State& state) {
    EnsureApp();
    QTemporaryDir dir;
    TspQRItemPPF form;
    const std::unique_ptr<TSPTankItem> item = F2MeasuredItem();
    if (!item) return state.SkipWithError("test spectrum missing");
    // One PPFD row whose three texts are passed with the item to every export.
    const TPpfdRow row{QStringLiteral("shelf 3"), QStringLiteral("545"), QStringLiteral("1.25")};
    for (auto _ : state)
        if (!form.ExportReport(*item, row, dir.filePath("ppfd"), "Ann", "LED", 1))
            state.SkipWithError("page not written");
}
BENCHMARK(BM_PpfdReportPdf)->Unit(benchmark::kMillisecond);

template <int PageNumber>
void BM_Tm30ReportPdf(benchmark::State& state) {
    EnsureApp();
    QTemporaryDir dir;
    TTm30Report report;
    const std::unique_ptr<TSPTankItem> item = F2MeasuredItem();
    if (!item) return state.SkipWithError("test spectrum missing");
    const TQRItemInfo info = Info(dir);
    for (auto _ : state) {
        // The template argument fixes which page is written; both pages come from the same report
        // object.
        const bool ok =
            PageNumber == 1 ? report.ExportPage1(*item, info) : report.ExportPage2(*item, info);
        if (!ok) state.SkipWithError("page not written");
    }
}
BENCHMARK_TEMPLATE(BM_Tm30ReportPdf, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Tm30ReportPdf, 2)->Unit(benchmark::kMillisecond);

// Stands in for the report information dialog so that export never waits on a user. ShowModal only
// fills in the company of the info last bound, and does nothing if none was bound.
class SilentReportInfo final : public TReportInfoDialog {
public:
    void BindInfo(TQRItemInfo* info) override { bound_ = info; }
    void ShowModal() override {
        if (bound_) bound_->Company = QStringLiteral("ACME");
    }

private:
    TQRItemInfo* bound_ = nullptr;
};

void BM_LogReportPdf(benchmark::State& state) {
    EnsureApp();
    QTemporaryDir dir;
    constexpr int kItems = 200;
    // Owns the 200 items for the whole benchmark, while items holds the raw pointers that the
    // export takes.
    std::vector<std::unique_ptr<TLogTankItem>> owned;
    std::vector<TLogTankItem*> items;
    TLogReportColumns columns;
    for (int i = 0; i < kItems; ++i) {
        auto item = std::make_unique<TLogTankItem>();
        CopyToField(item->Model, u"KX-2760");
        CopyToField(item->Time, u"2024/05/06_12:34:56");
        // The spectrum peaks at 1.0 at k = 230 (610 nm). It is assigned into the item's result and
        // freed at the end of the loop pass.
        auto s = std::make_unique<TSpectrum>();
        s->StartNm = 380;
        s->EndNm = 780;
        s->Count = 401;
        for (int k = 0; k < 401; ++k)
            s->Values[k] = static_cast<float>(0.2 + 0.8 * std::exp(-std::pow((k - 230) / 90.0, 2)));
        item->Result.Spectrum.Assign(*s);
        item->Result.PeakValue = 12.5f;
        items.push_back(item.get());
        owned.push_back(std::move(item));
        // Column c gets 100·c + sin(0.1·i + c) for item i; for example c = 2 and i = 10 give 200 +
        // sin 3 ≈ 200.14.
        for (int c = 0; c < kLogReportColumns; ++c)
            columns[c].Values.push_back(static_cast<float>(100 * c + std::sin(i * 0.1 + c)));
    }
    const char* names[] = {"LUX", "CCT", "x", "y", "CRI"};
    // Column names are taken in order from names, one per column.
    for (int c = 0; c < kLogReportColumns; ++c) columns[c].Name = QLatin1String(names[c]);
    // The dialog is declared before the form, so it is destroyed after it and outlives every use
    // of form.ReportInfo.
    SilentReportInfo dialog;
    TlogReportForm form(nullptr, nullptr);
    form.ReportInfo = &dialog;
    // Each iteration exports all 200 items and their columns to the same log.pdf, replacing the
    // last one.
    for (auto _ : state)
        if (!form.ExportReport(columns, items, nullptr, QStringLiteral("ENU"),
                               dir.filePath("log.pdf")))
            state.SkipWithError("page not written");
}
BENCHMARK(BM_LogReportPdf)->Unit(benchmark::kMillisecond);

}  // namespace
