// Files the program saved, edited in a spreadsheet program as a user edits
// their columns and saved again (sheet_columns/make_fixtures.py): every
// reader takes each column by its title, past an empty one and in any
// order, reads a measurement file with its own keys and a spectrum cut short
// as it stands, or refuses the file naming its line and what is wrong.
#include <gtest/gtest.h>

#include <QString>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/settings/sp_lang.h"
#include "app/store/log_item.h"
#include "app/store/sp_tank_q.h"
#include "base/cell_text.h"
#include "bins/bin_file.h"
#include "colour/records.h"
#include "file_fixture.h"
#include "files/file_readers.h"
#include "files/log_table.h"
#include "files/measurement_file.h"
#include "files/reader_steps.h"
#include "files/text_codec.h"
#include "files/transmittance_file.h"
#include "sheet_reading.h"

namespace {

using namespace files_test;

std::string fixture(const std::string& name) { return LUMORA_SOURCE_DIR "/tests/files/" + name; }

QString path(const std::string& name) { return QString::fromStdString(fixture(name)); }

std::string english(const TLineRefusal& refusal) {
    return sheet_reading::english(refusal).toStdString();
}

// The message the view page shows for the file last refused, in English.
std::string viewRefusal() { return sheet_reading::pageRefusal().toStdString(); }

// What a reader made of a file: its items (or transmittance pair, or bin
// table) and, when it refused the file, the message shown.
struct TRead {
    std::vector<TSPTankItem*> items;
    TLogTankItems logItems;
    int logCode = 0;
    TTransmittanceData transm;
    BinTable bins;
    bool read = false;
    std::string refusal;
};

enum class TReader { Measurement, Table, Log, Transmittance, Bin };

TRead readWith(TReader reader, const std::string& name, TSPTankQMgr& store) {
    TRead r;
    ClearFileRefusal();
    switch (reader) {
        case TReader::Measurement:
            if (TSPTankItem* item = store.AddFromFile(path(name), 1)) r.items.push_back(item);
            r.read = !r.items.empty();
            if (!r.read) r.refusal = viewRefusal();
            break;
        case TReader::Table:
            r.read = store.AddFromMultiFile(path(name), r.items);
            if (!r.read) r.refusal = viewRefusal();
            break;
        case TReader::Log: {
            TLineRefusal why;
            r.logCode = ReadLogTableFile(path(name), r.logItems, {}, &why);
            r.read = r.logCode == kLogReadDone || r.logCode == kLogReadLastRowCut;
            if (!r.read)
                r.refusal = english(why.Key.empty() ? RefuseLine("M_LOG_LOAD_WRONG_FILE", 0) : why);
            break;
        }
        case TReader::Transmittance: {
            TLineRefusal why;
            r.read = ReadTransmittanceFile(path(name), r.transm, &why);
            if (!r.read) r.refusal = english(why);
            break;
        }
        case TReader::Bin: {
            std::string bytes;
            TLineRefusal why;
            r.read = ReadFileBytes(fixture(name), bytes) &&
                     ParseBinTable(bytes.data(), bytes.size(), r.bins, BinReadLimits{}, &why);
            if (!r.read) r.refusal = english(why);
            break;
        }
    }
    return r;
}

// A spectrum's value in mW/(m^2 nm) at nm (0 outside it).
float valueAt(const TMeasureResult& r, int nm) {
    const int i = nm - static_cast<int>(r.Spectrum->StartNm);
    return i >= 0 && i < SpcValidCount(r.Spectrum) ? r.Spectrum->Values[i] * r.PeakValue : 0.0f;
}

struct TCase {
    const char* file;  // under tests/files/sheet_columns/
    TReader reader;
    // The refusal shown (nullptr: read, and check holds).
    const char* refusal;
    std::function<void(const TRead&)> check;
};

}  // namespace

TEST(SheetColumns, EveryReaderReadsColumnsByTheirTitlesOrNamesTheLine) {
    InstallFileReaders();
    // The files as the program wrote them.
    TSPTankQMgr store;
    const TRead log = readWith(TReader::Log, "golden/log_kind1_ht300n.txt", store);
    const TRead table = readWith(TReader::Table, "golden/table_rx410n_first.txt", store);
    const TRead measurement =
        readWith(TReader::Measurement, "golden/measurement_ht300n.txt", store);
    const TRead transm = readWith(TReader::Transmittance, "golden/transmittance_380.xls", store);
    ASSERT_TRUE(log.read && table.read && measurement.read && transm.read);
    ASSERT_EQ(transm.transm.Start, 380);
    const TLogResult& logRow = log.logItems[0]->Result;
    const TMeasureResult& tableRow = *table.items[0]->Result;
    const TMeasureResult& whole = *measurement.items[0]->Result;

    // The log's rows as the program wrote them, with the spectrum to `last`.
    const auto sameLog = [&](int last) {
        return [&, last](const TRead& r) {
            ASSERT_EQ(r.logItems.size(), log.logItems.size());
            const TLogResult& row = r.logItems[0]->Result;
            EXPECT_EQ(row.IntegrationTime, logRow.IntegrationTime);
            // A spectrum cut short gives its own quantities.
            if (last == 780) {
                EXPECT_EQ(row.Cct, logRow.Cct);
                EXPECT_FLOAT_EQ(row.Yxy[1], logRow.Yxy[1]);
            }
            EXPECT_EQ(row.Spectrum.StartNm, 380.0f);
            EXPECT_EQ(row.Spectrum.EndNm, static_cast<float>(last));
            ASSERT_EQ(SpcValidCount(&row.Spectrum), last - 380 + 1);
            const float at600 = logRow.Spectrum.Values[220] * logRow.PeakValue;
            EXPECT_NEAR(row.Spectrum.Values[220] * row.PeakValue, at600, 1e-5f * at600);
        };
    };
    const auto samePair = [&](const TRead& r) {
        EXPECT_EQ(r.transm.Start, 380);
        EXPECT_EQ(r.transm.End, 780);
        EXPECT_EQ(r.transm.TemplatePeak, transm.transm.TemplatePeak);
        for (int i = 0; i < 401; ++i) {
            ASSERT_EQ(r.transm.Template[i], transm.transm.Template[i]) << i;
            ASSERT_EQ(r.transm.Inspection[i], transm.transm.Inspection[i]) << i;
        }
    };

    const std::vector<TCase> cases = {
        // An empty column between two quantity columns.
        {"log_empty_column.txt", TReader::Log, nullptr, sameLog(780)},
        {"table_empty_column.txt", TReader::Table, nullptr,
         [&](const TRead& r) {
             ASSERT_EQ(r.items.size(), 2u);
             const TMeasureResult& row = *r.items[0]->Result;
             EXPECT_EQ(row.IntegrationTime, tableRow.IntegrationTime);
             EXPECT_EQ(row.Cct, tableRow.Cct);
             EXPECT_FLOAT_EQ(row.Yxy[1], tableRow.Yxy[1]);
             EXPECT_EQ(SpcValidCount(row.Spectrum), SpcValidCount(tableRow.Spectrum));
         }},
        // Transmittance columns swapped, and reversed.
        {"transm_swapped.txt", TReader::Transmittance, nullptr, samePair},
        {"transm_reversed.txt", TReader::Transmittance, nullptr, samePair},
        // The measurement file's own keys translated: its lines named.
        {"measurement_translated.txt", TReader::Measurement,
         "The file holds a measurement file's lines but not its lines \"Model Name\", \"Serial "
         "Number\", \"ID\", \"Time\", \"I-Time(ms)\", \"LambdaPValue(mW/m^2)\" (the lines' keys "
         "must stay as the program writes them).",
         nullptr},
        // A spectrum cut at 700 nm: its rows as they stand.
        {"measurement_cut_700.txt", TReader::Measurement, nullptr,
         [&](const TRead& r) {
             const TMeasureResult& row = *r.items[0]->Result;
             EXPECT_EQ(FieldText(r.items[0]->Model), "HT300N");
             EXPECT_EQ(row.Spectrum->EndNm, 700.0f);
             for (int nm : {400, 600, 700})
                 EXPECT_NEAR(valueAt(row, nm), valueAt(whole, nm), 1e-5f * valueAt(whole, nm))
                     << nm;
             EXPECT_LT(row.Lux, whole.Lux);
         }},
        // Refusals that name what is wrong.
        {"measurement_semicolons.csv", TReader::Measurement,
         "Line 1: the cells are separated by semicolons; save the sheet as text with TABs "
         "between the cells (or as comma-separated text).",
         nullptr},
        {"log_quoted.txt", TReader::Log, nullptr, sameLog(780)},
        {"log_bom_blank.txt", TReader::Log, nullptr, sameLog(780)},
        {"log_5nm.txt", TReader::Log,
         "Line 1: the spectrum column \"385nm(mW/m^2)\" stands where \"381nm(mW/m^2)\" belongs; "
         "a log's spectrum columns go up by 1 nm. The log was not loaded.",
         nullptr},
        {"log_cut_700.txt", TReader::Log, nullptr, sameLog(700)},
        {"table_5nm.txt", TReader::Table,
         "Line 1: the column title \"365nm(mW/m^2)\" is not read (the spectrum's titles go up by "
         "1 nm; a title holds at most 24 characters).",
         nullptr},
        {"../golden/measurement_ht300n.txt", TReader::Table,
         "The file is not a table of measurements: its first line must hold the column titles "
         "(\"Model Name\", \"Serial Number\", ...) as the program writes them.",
         nullptr},
        {"table_header_only.txt", TReader::Table,
         "Line 1: the table holds its title line and no measurement; nothing was loaded.", nullptr},
        // A log of its title line alone reads as no rows, which the log page
        // says (M_LOG_LOAD_NO_SAMPLES).
        {"log_header_only.txt", TReader::Log, nullptr,
         [](const TRead& r) {
             EXPECT_EQ(r.logCode, kLogReadDone);
             EXPECT_TRUE(r.logItems.empty());
         }},
        {"bin_corner_note.txt", TReader::Bin,
         "Line 4: corner 2 of bin \"A1\" has a further cell beside its two numbers; move it to a "
         "line of its own. The bin table in force stays.",
         nullptr},
        {"bin_bom_blank.txt", TReader::Bin, nullptr,
         [](const TRead& r) {
             EXPECT_EQ(r.bins.Title, "Demo");
             ASSERT_EQ(r.bins.Bins.size(), 1u);
             EXPECT_EQ(BinName(r.bins.Bins[0].Name), "A1");
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.file);
        TSPTankQMgr list;
        const TRead r = readWith(c.reader, "sheet_columns/" + std::string(c.file), list);
        if (c.refusal) {
            EXPECT_FALSE(r.read);
            EXPECT_EQ(r.refusal, c.refusal);
            continue;
        }
        EXPECT_TRUE(r.read) << r.refusal;
        if (r.read) c.check(r);
    }
    SetMeasurementFileReaders(nullptr);
}

// Texts that once read back otherwise than they were written (a bin name
// with a run of blanks in it, a bin title holding TABs, a log memo "9.600"
// followed by blanks): a table read is written and read back as itself.
TEST(SheetColumns, TextsReadBackAsThemselves) {
    for (const char* name : {"bin-file-bin-name.txt", "bin-file-title.txt"}) {
        SCOPED_TRACE(name);
        std::string bytes;
        ASSERT_TRUE(ReadFileBytes(fixture("roundtrip/") + name, bytes));
        // Damaged further down: the title and the bins read before the
        // damaged line are what is written.
        BinTable first;
        ParseBinTable(bytes.data(), bytes.size(), first, BinReadLimits{});
        std::string written;
        ASSERT_TRUE(FormatBinTable(written, first.Title, first.Bins, first.Ellipses, '.'));
        BinTable again;
        ASSERT_TRUE(ParseBinTable(written.data(), written.size(), again, BinReadLimits{}));
        EXPECT_EQ(again.Title, first.Title);
        EXPECT_EQ(first.Title.find('\t'), std::string::npos);
        ASSERT_EQ(again.Bins.size(), first.Bins.size());
        for (std::size_t i = 0; i < first.Bins.size(); ++i)
            EXPECT_EQ(BinName(again.Bins[i].Name), BinName(first.Bins[i].Name)) << i;
        std::string rewritten;
        ASSERT_TRUE(FormatBinTable(rewritten, again.Title, again.Bins, again.Ellipses, '.'));
        EXPECT_EQ(rewritten, written);
    }
    // The log whose memo cell holds "9.600", a run of NULs (read as blanks)
    // and "998": its memo cell in a log of the program's reads as the
    // log's cells hold it (the writers' 30 bytes, "9.600" and blanks),
    // trimmed once, and is written and read back as itself.
    std::string damaged;
    ASSERT_TRUE(ReadFileBytes(fixture("roundtrip/log-table-memo-number.txt"), damaged));
    const std::size_t row = damaged.find('\n') + 1;
    std::size_t from = row;
    for (int cell = 0; cell < 4; ++cell) from = damaged.find('\t', from) + 1;
    const std::string memo = damaged.substr(from, damaged.find('\t', from) - from);
    ASSERT_EQ(memo.substr(0, 6), std::string("9.600\0", 6));
    std::string text;
    ASSERT_TRUE(ReadFileBytes(fixture("golden/log_kind1_ht300n.txt"), text));
    const std::size_t first = text.find('\n') + 1;
    std::size_t at = first;
    for (int cell = 0; cell < 4; ++cell) at = text.find('\t', at) + 1;
    text.replace(at, text.find('\t', at) - at, memo);
    TLogTankItems read;
    ASSERT_EQ(ReadLogTable(text, read), kLogReadDone);
    ASSERT_FALSE(read.empty());
    EXPECT_EQ(read[0]->Memo, "9.600");
    TempFiles tmp;
    std::vector<TLogTankItem*> rows;
    for (auto& item : read) rows.push_back(item.get());
    const QString written = tmp.path(QStringLiteral("memo.txt"));
    ASSERT_TRUE(WriteLogTableFile(written, rows, 1, '.'));
    TLogTankItems again;
    ASSERT_EQ(ReadLogTableFile(written, again), kLogReadDone);
    ASSERT_EQ(again.size(), read.size());
    for (std::size_t i = 0; i < read.size(); ++i) EXPECT_EQ(again[i]->Memo, read[i]->Memo) << i;
}
