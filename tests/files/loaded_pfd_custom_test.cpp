// A measurement loaded with its spectrum carries the PFD-custom of that
// spectrum over the band in force, as a capture does, whichever file it is
// loaded from; the band it was computed over is the one its measurement
// file then names.
#include <gtest/gtest.h>

#include <QFile>
#include <string>
#include <vector>

#include "app/settings/pfd_band.h"
#include "app/store/log_item.h"
#include "app/store/quantity_text.h"
#include "app/store/sp_tank_q.h"
#include "colour/records.h"
#include "file_fixture.h"
#include "files/log_table.h"
#include "files/measurement_file.h"
#include "files/measurement_table.h"

namespace {

using namespace files_test;

class LoadedPfdCustom : public ::testing::Test {
protected:
    void TearDown() override { setBand(0, 0); }
    static void setBand(int first, int last) { SetPfdBandInForce({first, last}); }
};

// The PFD-custom values of a measurement read from each file kind.
std::vector<std::pair<std::string, float>> loadedValues(const ItemPtr& captured) {
    std::vector<std::pair<std::string, float>> values;
    const auto add = [&](const std::string& file, const TQuantities& r, int count) {
        EXPECT_EQ(count, 401) << file << ": read without its spectrum";
        values.emplace_back(file, r.PfdCustom);
    };
    const ItemPtr one(NewTankItem());
    EXPECT_TRUE(ReadMeasurementText(MeasurementFileText(captured.get(), '.'), one.get(), 0));
    add("measurement file", *one->Result, SpcValidCount(one->Result->Spectrum));
    TSPTankItems table;
    EXPECT_TRUE(ReadMeasurementTable(MeasurementTableText({captured.get()}, ','), false, table));
    for (const auto& item : table)
        add("measurement table", *item->Result, SpcValidCount(item->Result->Spectrum));
    const std::unique_ptr<TLogTankItem> logged = LogItemOf(captured);
    for (const int kind : {1, 2}) {
        std::string text;
        const TLogColumns columns = LogTableColumns(*logged, kind);
        AppendLogHeader(text, columns);
        EXPECT_TRUE(AppendLogRow(text, columns, *logged, '.'));
        TLogTankItems rows;
        EXPECT_EQ(ReadLogTable(text, rows), kLogReadDone);
        for (const auto& row : rows)
            add("log kind " + std::to_string(kind), row->Result,
                SpcValidCount(&row->Result.Spectrum));
    }
    std::string temporary;
    const TLogColumns columns = TemporaryLogColumns(*logged);
    AppendLogHeader(temporary, columns);
    EXPECT_TRUE(AppendLogRow(temporary, columns, *logged, '.'));
    TLogTankItems rows;
    EXPECT_EQ(ReadLogTable(temporary, rows), kLogReadDone);
    for (const auto& row : rows)
        add("temporary log", row->Result, SpcValidCount(&row->Result.Spectrum));
    EXPECT_EQ(values.size(), 5u);
    return values;
}

TEST_F(LoadedPfdCustom, EveryLoaderComputesItOverTheBandInForce) {
    // An HT500N capture over 380~780 nm: its PFD-custom is its PFD.
    ItemPtr captured = computedItem(u"HT500N", 380, whiteLed(380, 780, 40.0));
    setBand(380, 780);
    ApplyCustomPfdInForce(captured->Result);
    const TMeasureResult& c = *captured->Result;
    ASSERT_GT(c.Pfd, 1.0f);
    EXPECT_FLOAT_EQ(c.PfdCustom, c.Pfd);
    for (const auto& [file, value] : loadedValues(captured)) EXPECT_FLOAT_EQ(value, c.Pfd) << file;

    // With 400~500 nm in force, the blue band's flux, whatever band the
    // file's measurement was taken with.
    setBand(400, 500);
    for (const auto& [file, value] : loadedValues(captured))
        EXPECT_NEAR(value, c.PfdB, 1e-5 * c.PfdB) << file;

    // The file of a loaded measurement names the band of its value.
    const ItemPtr loaded(NewTankItem());
    ASSERT_TRUE(ReadMeasurementText(MeasurementFileText(captured.get(), '.'), loaded.get(), 0));
    std::string key;
    QuantityValueText(u"PFD-custom", loaded.get(), key, '.');
    EXPECT_NE(key, "0.0000");
    const std::string file = MeasurementFileText(loaded.get(), '.');
    EXPECT_NE(file.find("\r\nPFD-Custom(400~500nm)\t"), std::string::npos);

    // No band set yet: the band dialog's own, 380~780 nm.
    setBand(0, 0);
    for (const auto& [file, value] : loadedValues(captured)) EXPECT_FLOAT_EQ(value, c.Pfd) << file;
}

}  // namespace
