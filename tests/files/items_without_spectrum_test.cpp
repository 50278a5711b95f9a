// Items read from a file without spectrum cells (a log of kind 0, or the
// rows of a log saved without their spectrum) hold no spectrum: saved by the
// view page in each of its formats and loaded again, they keep every value
// and still hold no spectrum, rather than being computed again from zeros.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/store/quantity_table.h"
#include "app/store/sp_tank_q.h"
#include "colour/records.h"
#include "file_fixture.h"
#include "files/file_readers.h"
#include "files/measurement_file.h"
#include "files/measurement_table.h"

namespace {

using namespace files_test;

QString goldenPath(const char* name) {
    return QStringLiteral(LUMORA_SOURCE_DIR "/tests/files/golden/") + QString::fromLatin1(name);
}

int spectrumCount(const TSPTankItem* item) { return SpcValidCount(item->Result->Spectrum); }

std::vector<TSPTankItem*> withoutSpectrum(const std::vector<TSPTankItem*>& items) {
    std::vector<TSPTankItem*> out;
    for (TSPTankItem* item : items)
        if (spectrumCount(item) == 0) out.push_back(item);
    return out;
}

double quantity(const TSPTankItem* item, const char* name) {
    return QuantityRow(name)->Get(*item->Result);
}

class ItemsWithoutSpectrum : public ::testing::Test {
protected:
    void SetUp() override { InstallFileReaders(); }
    void TearDown() override { SetMeasurementFileReaders(nullptr); }
};

// The log of kind 0 has no spectrum at all; the log of kind 1 mixes rows
// with and without one (their spectrum cells empty).
TEST_F(ItemsWithoutSpectrum, ViewPageFormatsKeepTheirValuesAndNoSpectrum) {
    for (const char* source : {"log_kind0_rx410n.txt", "log_kind1_rows_without_spectrum.txt"}) {
        for (const char sep : {'.', ','}) {
            SCOPED_TRACE(std::string(source) + " separator " + sep);
            TSPTankQMgr store;
            std::vector<TSPTankItem*> loaded;
            ASSERT_TRUE(store.AddFromMultiFile(goldenPath(source), loaded));
            const std::vector<TSPTankItem*> bare = withoutSpectrum(loaded);
            ASSERT_FALSE(bare.empty());
            // The kind 0 log's first row: its own values, not a dark
            // spectrum's (LambdaP 380, LambdaPV 1, X Y Z 0).
            EXPECT_FLOAT_EQ(quantity(bare.front(), "LambdaP"), 780.0f);
            EXPECT_FLOAT_EQ(quantity(bare.front(), "LambdaPV"), 12.5f);
            EXPECT_GT(quantity(bare.front(), "Y"), 1.0);
            TempFiles tmp;

            // The whole list as a measurement table.
            ASSERT_TRUE(WriteAllMeasurementsFile(tmp.path("all.txt"), store.View(), sep));
            TSPTankQMgr again;
            std::vector<TSPTankItem*> back;
            ASSERT_TRUE(again.AddFromMultiFile(tmp.path("all.txt"), back));
            ASSERT_EQ(back.size(), loaded.size());
            for (std::size_t i = 0; i < back.size(); ++i)
                EXPECT_EQ(spectrumCount(back[i]) == 0, spectrumCount(loaded[i]) == 0) << i;
            EXPECT_EQ(MeasurementTableText(withoutSpectrum(back), sep),
                      MeasurementTableText(bare, sep));

            // Each item as a measurement file.
            for (std::size_t i = 0; i < bare.size(); ++i) {
                const QString name = QStringLiteral("one%1.txt").arg(i);
                ASSERT_TRUE(WriteMeasurementFile(tmp.path(name), bare[i], sep));
                TSPTankItem* one = again.AddFromFile(tmp.path(name), 1);
                ASSERT_NE(one, nullptr) << i;
                EXPECT_EQ(spectrumCount(one), 0);
                EXPECT_EQ(FieldText(one->Model), FieldText(bare[i]->Model));
                // A file without a memo line gives the store's own default.
                const QString memo = FieldText(bare[i]->Memo);
                EXPECT_EQ(FieldText(one->Memo), memo.isEmpty() ? QStringLiteral(" ") : memo);
                CopyToField(one->Memo, memo);
                EXPECT_EQ(MeasurementFileText(one, sep), MeasurementFileText(bare[i], sep)) << i;
            }
        }
    }
}

TEST_F(ItemsWithoutSpectrum, GoldenBytes) {
    TSPTankQMgr store;
    std::vector<TSPTankItem*> loaded;
    ASSERT_TRUE(store.AddFromMultiFile(goldenPath("log_kind1_rows_without_spectrum.txt"), loaded));
    // Rows with a spectrum and rows with empty spectrum cells.
    expectGolden("table_rows_without_spectrum_comma.txt", MeasurementTableText(loaded, ','));

    // A model whose file adds the photon flux per nm: no table of it
    // either, and the file reads back.
    const std::vector<TSPTankItem*> bare = withoutSpectrum(loaded);
    ASSERT_FALSE(bare.empty());
    CopyToField(bare.front()->Model, u"HT500N");
    bare.front()->Result->TimeInMicroseconds = 1;  // the model's unit
    const std::string text = MeasurementFileText(bare.front(), '.');
    expectGolden("measurement_without_spectrum_ht500n.txt", text);
    auto item = NewTankItem();
    ASSERT_TRUE(ReadMeasurementText(text, item.get(), 0));
    EXPECT_EQ(spectrumCount(item.get()), 0);
    EXPECT_EQ(MeasurementFileText(item.get(), '.'), text);
}

// A measurement file without spectrum rows is read only whole: with its
// scale line and every quantity line, each holding a number (the general
// form's exponent too). One with spectrum rows is read as before.
TEST_F(ItemsWithoutSpectrum, FileWithoutSpectrumRowsReadCases) {
    const std::string whole = TempFiles::readPath(QStringLiteral(
        LUMORA_SOURCE_DIR "/tests/files/golden/measurement_without_spectrum_ht500n.txt"));
    const auto replaced = [&](const std::string& line, const std::string& by) {
        std::string t = whole;
        const std::size_t at = t.find(line);
        EXPECT_NE(at, std::string::npos) << line;
        return at == std::string::npos ? t : t.replace(at, line.size(), by);
    };
    struct TCase {
        const char* name;
        std::string text;
        bool read;
    };
    const TCase cases[] = {
        {"whole", whole, true},
        {"no scale line", replaced("LambdaPValue(mW/m^2)\t12.500000\r\n", ""), false},
        {"a line missing", replaced("\r\nCRI\t99.500000", ""), false},
        {"a line without a number", replaced("\r\nR9\t94.000000", "\r\nR9\tabc"), false},
        {"general exponent", replaced("\r\nX\t1344.250000", "\r\nX\t1.5E-05"), true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto item = NewTankItem();
        EXPECT_EQ(ReadMeasurementText(c.text, item.get(), 0), c.read);
        if (c.read) {
            EXPECT_EQ(spectrumCount(item.get()), 0);
        }
    }
    auto item = NewTankItem();
    ASSERT_TRUE(ReadMeasurementText(cases[4].text, item.get(), 0));
    EXPECT_FLOAT_EQ(static_cast<float>(quantity(item.get(), "X")), 1.5e-5f);
    EXPECT_FLOAT_EQ(static_cast<float>(quantity(item.get(), "Y")), 1234.5f);
}

}  // namespace
