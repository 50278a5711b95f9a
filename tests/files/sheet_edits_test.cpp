// Files the program saved, opened in a spreadsheet program (LibreOffice
// Calc), edited as a user edits them and saved again (workbooks/
// make_sheet_edits.py), loaded through the store as the view page loads
// them: each reads as it holds, or is refused with a message naming its
// line and what is wrong.
#include <gtest/gtest.h>

#include <QString>
#include <cmath>
#include <string>
#include <vector>

#include "app/settings/sp_lang.h"
#include "app/store/sp_tank_q.h"
#include "colour/records.h"
#include "file_fixture.h"
#include "files/file_readers.h"
#include "files/measurement_file.h"
#include "files/measurement_table.h"
#include "files/reader_steps.h"
#include "files/spectrum_text.h"

namespace {

using namespace files_test;

QString fixture(const std::string& name) {
    return QString::fromStdString(LUMORA_SOURCE_DIR "/tests/files/" + name);
}

// The message the page shows for the file last refused, in English.
// The message the page shows for the file last refused, in English.
QString refusalText() {
    return FileRefusalText([](const char* key) { return BuiltInEnglishMessage(key); },
                           "M_LOG_LOAD_WRONG_FILE");
}

enum class TReader { Measurement, Table };

struct TCase {
    const char* file;  // under tests/files/
    TReader reader;
    // What it loads as: the model of its (first) item, its unit, and the
    // number of items a table gives; or the refusal the page shows.
    const char* model;
    bool nits;
    std::size_t items;
    const char* refusal;
    const char* id = "";  // the measurement's ID
};

constexpr TCase kCases[] = {
    // The program's own file (CR LF), Calc's tab text of it (LF), the same
    // with CR line ends, with empty trailing cells (a note in C1 made every
    // row end in a TAB), as .xls, as comma CSV without quotes, and as comma
    // CSV with its texts quoted (an ID typed that holds a comma).
    {"workbooks/noted_rx410n.txt", TReader::Measurement, "RX410N", false, 1, nullptr},
    {"workbooks/sheet_lf.txt", TReader::Measurement, "RX410N", false, 1, nullptr},
    {"workbooks/sheet_cr.txt", TReader::Measurement, "RX410N", false, 1, nullptr},
    {"workbooks/noted_rx410n_c1_tabs.txt", TReader::Measurement, "RX410N", false, 1, nullptr},
    {"workbooks/sheet_saved.xls", TReader::Measurement, "RX410N", false, 1, nullptr},
    {"workbooks/sheet_comma.plain.csv", TReader::Measurement, "RX410N", false, 1, nullptr},
    {"workbooks/sheet_comma.csv", TReader::Measurement, "RX410N", false, 1, nullptr,
     "lamp 7, kitchen"},
    // An ID that begins with a quote, quoted with its quotes doubled.
    {"workbooks/sheet_comma_quote_first.csv", TReader::Measurement, "RX410N", false, 1, nullptr,
     "\"7\" lamp, kitchen"},
    // A blank row inserted before 581 nm, as tab text and as .xlsx.
    {"workbooks/sheet_blank_row.txt", TReader::Measurement, "RX410N", false, 1, nullptr},
    {"workbooks/sheet_blank_row.xlsx", TReader::Measurement, "RX410N", false, 1, nullptr},
    // The value column formatted "0.00E+00" (three digits kept).
    {"workbooks/sheet_exponent.txt", TReader::Measurement, "RX410N", false, 1, nullptr},
    {"workbooks/sheet_exponent.xlsx", TReader::Measurement, "RX410N", false, 1, nullptr},
    // The model retyped as a luminance meter's, then two blanks after
    // every line.
    {"workbooks/sheet_kx2773.txt", TReader::Measurement, "KX-2773", true, 1, nullptr},
    {"workbooks/sheet_trailing_blanks.txt", TReader::Measurement, "KX-2773", true, 1, nullptr},
    {"workbooks/sheet_trailing_blanks.xlsx", TReader::Measurement, "KX-2773", true, 1, nullptr},
    // Only the spectrum kept: a bare spectrum, also with a blank row.
    {"workbooks/sheet_bare.txt", TReader::Measurement, "SPD", false, 1, nullptr},
    {"workbooks/sheet_bare_blank_row.txt", TReader::Measurement, "SPD", false, 1, nullptr},
    // Refused, naming the line and the reason.
    {"workbooks/sheet_sorted.txt", TReader::Measurement, nullptr, false, 0,
     "Line 55: 759nm row after 760nm; the rows must go up in wavelength."},
    {"workbooks/sheet_row_note.txt", TReader::Measurement, nullptr, false, 0,
     "Line 194: a further cell beside the spectrum row (\"check\"); move it to a line of its "
     "own."},
    {"workbooks/sheet_saved.ods", TReader::Measurement, nullptr, false, 0,
     ".ods is not read: save as .xlsx or text."},
    // A table of two measurements: as the program wrote it, with a blank
    // row between them, with blanks after every cell, its numbers
    // formatted "0.00E+00".
    {"golden/table_rx410n_first.txt", TReader::Table, "RX410N", false, 2, nullptr},
    {"workbooks/sheet_table_blank_row.txt", TReader::Table, "RX410N", false, 2, nullptr},
    {"workbooks/sheet_table_trailing_blanks.txt", TReader::Table, "RX410N", false, 2, nullptr},
    {"workbooks/sheet_table_exponent.txt", TReader::Table, "RX410N", false, 2, nullptr},
};

// The lamp's values as the saved file gives them.
constexpr std::uint32_t kCct = 2856;
constexpr float kX = 0.4475f;
constexpr float kY = 0.4074f;

TEST(SheetEdits, EveryReaderReadsTheCellsASpreadsheetWrites) {
    InstallFileReaders();
    // The table's items as the program wrote them.
    TSPTankQMgr written;
    std::vector<TSPTankItem*> writtenItems;
    ASSERT_TRUE(written.AddFromMultiFile(fixture("golden/table_rx410n_first.txt"), writtenItems));
    ASSERT_EQ(writtenItems.size(), 2u);
    const TMeasureResult& first = *writtenItems[0]->Result;

    for (const TCase& c : kCases) {
        SCOPED_TRACE(c.file);
        TSPTankQMgr list;
        ClearFileRefusal();
        std::vector<TSPTankItem*> items;
        if (c.reader == TReader::Measurement) {
            if (TSPTankItem* item = list.AddFromFile(fixture(c.file), 1)) items.push_back(item);
        } else {
            list.AddFromMultiFile(fixture(c.file), items);
        }
        if (c.refusal) {
            EXPECT_TRUE(items.empty());
            EXPECT_EQ(refusalText().toStdString(), c.refusal);
            continue;
        }
        EXPECT_EQ(items.size(), c.items) << refusalText().toStdString();
        if (items.empty()) continue;
        const TSPTankItem& item = *items[0];
        const TMeasureResult& r = *item.Result;
        EXPECT_EQ(FieldText(item.Model).toStdString(), c.model);
        EXPECT_EQ(item.UnitFlag, c.nits ? 1 : 0);
        if (c.reader == TReader::Table) {
            EXPECT_EQ(FieldText(items[1]->Model).toStdString(), "LQM800");
            EXPECT_EQ(FieldText(item.SN).toStdString(), "A1234567");
            EXPECT_NEAR(r.Cct, first.Cct, 5);
            EXPECT_NEAR(r.Yxy[1], first.Yxy[1], 0.001);
            continue;
        }
        // The whole spectrum, 360 to 760 nm, and the lamp's values.
        EXPECT_EQ(r.Spectrum->StartNm, 360.0f);
        EXPECT_EQ(r.Spectrum->EndNm, 760.0f);
        EXPECT_NEAR(r.Cct, kCct, 3);
        EXPECT_NEAR(r.Yxy[1], kX, 0.0005);
        EXPECT_NEAR(r.Yxy[2], kY, 0.0005);
        if (std::string(c.model) != "SPD") {
            EXPECT_EQ(FieldText(item.SN).toStdString(), "SIM00001");
            EXPECT_EQ(FieldText(item.Time).toStdString(), "2026/12/16_22:30:00");
            EXPECT_EQ(r.IntegrationTime, 100);
            EXPECT_EQ(std::string(r.IdText), c.id);
        }
    }
}

// A cell as a spreadsheet writes it: blanks around it, a decimal point or
// comma, an exponent; what is no number stays none.
TEST(SheetEdits, NumberCells) {
    const struct {
        const char* cell;
        bool number;
        double value;
    } cases[] = {
        {"4.16E+01", true, 41.6}, {"4,16E+01", true, 41.6},   {"  39.949642  ", true, 39.949642},
        {"\t1.5\t", true, 1.5},   {"-8.00E-06", true, -8e-6}, {"+2", true, 2.0},
        {"1e-60", true, 0.0},     {"1e60", false, 0},         {"", false, 0},
        {"   ", false, 0},        {"KX-2773", false, 0},      {"1.2.3", false, 0},
        {"nan", false, 0},        {"inf", false, 0},          {"12 5", false, 0},
        {"0x10", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        float f = -7.0f;
        double d = -7.0;
        EXPECT_EQ(ReadNumberCell(c.cell, f), c.number);
        EXPECT_EQ(ReadNumberCell(c.cell, d), c.number);
        if (!c.number) continue;
        EXPECT_FLOAT_EQ(f, static_cast<float>(c.value));
        EXPECT_NEAR(d, c.value, std::fabs(c.value) * 1e-12);
    }
    // Key lines likewise, their texts without the blanks around them.
    float n = 0.0f;
    EXPECT_EQ(MatchKeyNumber("LambdaPValue(mW/m^2)\t4.16E+01  ", "LambdaPValue(mW/m^2)", n),
              TKeyNumber::Number);
    EXPECT_FLOAT_EQ(n, 41.6f);
    std::string text;
    EXPECT_TRUE(MatchKeyText("Model Name\tKX-2773  ", "Model Name\t", text));
    EXPECT_EQ(text, "KX-2773");
    EXPECT_EQ(NormalizeAnyLineEnds("a\rb\rc\r"), "a\r\nb\r\nc\r\n");
    EXPECT_EQ(NormalizeAnyLineEnds("a\rb\nc\r\nd\r"), "a\rb\r\nc\r\nd\r");
}

// Comma text as TAB text, line for line: quoted cells keep their commas and
// quotes, an unclosed quote is refused naming its line.
TEST(SheetEdits, CommaText) {
    std::string out;
    ASSERT_TRUE(TabTextOfCommaText(
        "\"Model Name\",\"RX410N\"\r\n\"ID\",\"lamp 7, \"\"K\"\"\"\r\nx,\"0,5\",\r\n", out));
    EXPECT_EQ(out, "Model Name\tRX410N\r\nID\tlamp 7, \"K\"\r\nx\t0,5\t\r\n");
    ClearFileRefusal();
    EXPECT_FALSE(TabTextOfCommaText("Model Name,a\r\nID,\"lamp 7\r\n", out));
    EXPECT_EQ(LastReadRefusal().Line, 2);
    EXPECT_EQ(LastReadRefusal().Key, "M_READ_LINE_QUOTE");
    EXPECT_TRUE(IsCommaMeasurementText("Model Name,RX410N\r\nSerial Number,S\r\n"));
    EXPECT_TRUE(IsCommaMeasurementText("x\r\n\"Serial Number\",S\r\n"));
    EXPECT_FALSE(IsCommaMeasurementText("Model Name\tRX410N\r\nSerial Number\tS\r\n"));
    EXPECT_FALSE(IsCommaMeasurementText("380,1.5\r\n381,2\r\n"));
}

// Each reader's refusal names the line and what is wrong; the text after
// the keys below is a measurement file of three rows.
TEST(SheetEdits, RefusalsNameTheLine) {
    const std::string keys = "Model Name\tRX410N\r\nSerial Number\tS1\r\nLambdaPV\t4\r\n";
    const std::string table = "Model Name\tSerial Number\tID\tTime\tMemo\tCCT(K)\t380nm\t381nm\r\n";
    const struct {
        const char* what;
        std::string text;
        int reader;  // 0 measurement, 1 spectrum text, 2 table
        const char* message;
    } cases[] = {
        {"rows sorted", keys + "381\t1\r\n380\t2\r\n", 0,
         "Line 5: 380nm row after 381nm; the rows must go up in wavelength."},
        {"a note beside a row", keys + "380\t1\r\n381\t2\tnote\r\n", 0,
         "Line 5: a further cell beside the spectrum row (\"note\"); move it to a line of its "
         "own."},
        {"a value that is no number", keys + "380\t1\r\n381\tn/a\r\n", 0,
         "Line 5: \"n/a\" is not a number."},
        {"an empty value", keys + "380\t1\r\n381\t\r\n", 0,
         "Line 5: a cell that must hold a number is empty."},
        {"a key number that is no number",
         "Model Name\tA\r\nSerial Number\tS\r\nI-Time(ms)\tfast\r\n", 0,
         "Line 3: \"fast\" is not a number."},
        {"a wavelength beyond the instruments", keys + "380\t1\r\n2000\t2\r\n", 0,
         "Line 5: 2000nm lies outside the range the instruments measure (300 to 1100 nm)."},
        {"a semicolon row", keys + "380;1,5\r\n", 0,
         "Line 4: \"380;1,5\" is not a spectrum row (a wavelength and one value)."},
        {"a line in the middle of the spectrum", keys + "380\t1\r\nnote\r\n381\t2\r\n", 0,
         "Line 6: a spectrum row after the spectrum was ended by line 5."},
        {"no scale line", "Model Name\tA\r\nSerial Number\tS\r\n380\t1\r\n", 0,
         "The file has no \"LambdaPValue(mW/m^2)\" line."},
        {"a last line cut", keys + "380\t1\r\n381\t2", 0,
         "Line 5: the last line has no line end; the file may be cut short."},
        {"a bare spectrum unsorted", "Wavelength\tmW\r\n380\t1\r\n\r\n380\t2\r\n", 1,
         "Line 4: 380nm row after 380nm; the rows must go up in wavelength."},
        {"a table's spectrum cell", table + "A\tS\t\t\t\t2856\t1\tx\r\n", 2,
         "Line 2: \"x\" is not a number."},
        {"a table's row cut short", table + "A\tS\t\t\t\t2856\t1\r\n", 2,
         "Line 2: the row ends before its 381nm cell."},
        {"a table's quantity cell", table + "A\tS\t\t\t\thot\t1\t2\r\n", 2,
         "Line 2: \"hot\" is not a number."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClearFileRefusal();
        bool read = true;
        if (c.reader == 0) {
            const ItemPtr item(NewTankItem());
            read = ReadMeasurementText(c.text, item.get(), 0);
        } else if (c.reader == 1) {
            const ItemPtr item(NewTankItem());
            read = ReadSpectrumText(c.text, item->Result, 0, 1);
        } else {
            TSPTankItems items;
            read = ReadMeasurementTable(c.text, false, items);
        }
        EXPECT_FALSE(read);
        EXPECT_EQ(refusalText().toStdString(), c.message);
    }
}

// Text a spreadsheet writes around the spectrum that is no part of it: a
// blank row inside it is skipped, a second table after it (told by its
// header) is left out, and a file with the measurement file's keys is never
// read as a bare spectrum.
TEST(SheetEdits, BlankRowsAndSecondTables) {
    const std::string keys = "Model Name\tHT500N\r\nSerial Number\tS1\r\nLambdaPV\t4\r\n";
    const ItemPtr item(NewTankItem());
    ASSERT_TRUE(ReadMeasurementText(keys + "380\t1\r\n\t\r\n  \r\n381\t2\r\n382\t1\r\n\r\n"
                                           "Wavelength\tPPFD\r\n380nm(umol/(m^2*s))\t5\r\n",
                                    item.get(), 0));
    EXPECT_EQ(item->Result->RawCount, 3);
    EXPECT_EQ(item->Result->Spectrum->EndNm, 382.0f);
    // A table whose lines end in two blanks, a blank row among its rows.
    TSPTankItems rows;
    ASSERT_TRUE(ReadMeasurementTable(
        "Model Name\tSerial Number\tCCT(K)  \r\nKX-2773\tS1\t2856  \r\n\t\t  \r\n", false, rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(FieldText(rows[0]->Model), u"KX-2773");
    EXPECT_EQ(rows[0]->Result->Cct, 2856u);
    const ItemPtr bare(NewTankItem());
    EXPECT_FALSE(ReadSpectrumText(keys + "380\t1\r\n", bare->Result, 0, 1));
    EXPECT_FALSE(
        ReadSpectrumText("Model Name,A\r\nSerial Number,S\r\n380,1\r\n", bare->Result, 0, 1));
}

}  // namespace
