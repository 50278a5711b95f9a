// The view page's measurement list: 1,000 captures added to the store and
// the data set, then every row rewritten after the custom PFD band changed.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/store/omlex_cds.h"
#include "app/store/sp_tank_q.h"
#include "app/window/data_table_model.h"
#include "colour/records.h"

namespace {

constexpr int kRows = 1000;

// One result record is filled on each pass, and only Cct and Lux change with i (row 0 gives 3000
// and 100, row 999 gives 3999 and 1099); it is freed once, after the loop.
void fillStore(TSPTankQMgr& store) {
    TMeasureResult* r = SpcNewResult();
    for (int i = 0; i < kRows; ++i) {
        r->Cct = 3000 + static_cast<unsigned>(i);
        r->Lux = 100.0f + static_cast<float>(i);
        r->Yxy[1] = 0.31f;
        r->Yxy[2] = 0.33f;
        r->CriRa = 82.5f;
        for (int k = 0; k < 15; ++k) r->CriR[k] = 80.0f + static_cast<float>(k);
        r->IntegrationTime = 100;
        store.AddMeasurement(r, u"RX610T", u"12345678");
    }
    SpcFreeResult(r);
}

void BM_AddRows(benchmark::State& state) {
    TSPTankQMgr store;
    fillStore(store);
    for (auto _ : state) {
        // A new table, model and data set are made on every iteration, so each pass adds its 1,000
        // rows to an empty table instead of a growing one.
        TDataTable table;
        TDataTableModel model(&table);
        TOmlexCDS cds(&table, '.');
        for (const auto& item : store.Items) benchmark::DoNotOptimize(cds.AddRow(item.get()));
    }
    // Items are rows, so the reported rate is rows per second.
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_AddRows)->Unit(benchmark::kMillisecond);

void BM_UpdateAllRows(benchmark::State& state) {
    TSPTankQMgr store;
    fillStore(store);
    TDataTable table;
    TDataTableModel model(&table);
    TOmlexCDS cds(&table, '.');
    // The table is filled once, outside the timed loop, so only the rewrite of existing rows is
    // measured.
    for (const auto& item : store.Items) cds.AddRow(item.get());
    // The band goes up by one on every iteration, so each UpdateRow sees a PfdCustom value that
    // differs from the one already written.
    float band = 0.0f;
    for (auto _ : state) {
        band += 1.0f;
        for (const auto& item : store.Items) {
            item->Result->PfdCustom = band;
            benchmark::DoNotOptimize(cds.UpdateRow(item.get()));
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_UpdateAllRows)->Unit(benchmark::kMillisecond);

}  // namespace
