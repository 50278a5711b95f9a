/*
 * Tests the tab-separated measurement table in both directions: writing checked items as one
 * header line plus one row each, then reading written files, hand-made tables and compare tables
 * back into items. Items come from the fixture helpers (fixedItem, computedItem), are passed to
 * the writers as non-owning pointers from raw(), and come back through ReadMultiRecordFile or
 * ReadMeasurementTable into an ItemList. Further tests cover the per-name setters, the rewriting
 * of time texts, the store loading each file kind, and SetResultNumber's mapping of column names
 * to record fields. Only the store test changes shared state: it calls InstallFileReaders first
 * and ends by resetting the readers with SetMeasurementFileReaders(nullptr), so later tests run
 * without them.
 */
#include "files/measurement_table.h"

#include <gtest/gtest.h>

#include <QFile>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "file_fixture.h"
#include "files/file_readers.h"
#include "files/measurement_file.h"
#include "files/reader_steps.h"

namespace {

using namespace files_test;

// Holds the items a reader appends. Read-back items live here and never in the vectors that were
// written, so the comparisons see two separate objects.
struct ItemList {
    TSPTankItems items;
};

// Borrows the pointers only. The ItemPtr vector still owns every item and must outlive every use
// of the returned vector.
std::vector<TSPTankItem*> raw(const std::vector<ItemPtr>& items) {
    std::vector<TSPTankItem*> v;
    for (const ItemPtr& i : items) v.push_back(i.get());
    return v;
}

// Four items are given, but the two with State 0 are skipped, so only the RX410N and LQM800 rows
// are written. The first item's range of 360 to 760 nm sets the spectrum columns for every row.
TEST(MeasurementTable, GoldenBytes) {
    std::vector<ItemPtr> items;
    items.push_back(fixedItem(u"RX410N", 360, 760));
    items.push_back(fixedItem(u"RX610T", 380, 780));
    items.back()->State = 0;  // unchecked: not written
    items.push_back(fixedItem(u"LQM800", 380, 780));
    CopyToField(items.back()->Time, u"20240305140709");
    CopyToField(items.back()->Memo, u"second row");
    items.push_back(fixedItem(u"WN004", 400, 700));
    items.back()->State = 0;
    TempFiles tmp;
    ASSERT_TRUE(WriteAllMeasurementsFile(tmp.path("t.txt"), raw(items), '.'));
    const std::string text = tmp.read("t.txt");
    expectGolden("table_rx410n_first.txt", text);

    // 59 named columns, then one column per nanometre: 760 - 360 + 1 = 401 spectrum cells.
    const std::vector<std::string> head = cellsOfLine(text, 0);
    ASSERT_EQ(head.size(), 59u + 401u);
    EXPECT_EQ(head[59], "360nm(mW/m^2)");
    EXPECT_EQ(head.back(), "760nm(mW/m^2)");
    // Two rows, each with the header's cells; the second row's spectrum
    // starts at 380 nm, so its first 20 cells are 0.
    const std::vector<std::string> row = cellsOfLine(text, 2);
    // Every row must hold exactly the header's cell count, or the columns after a short row would
    // shift.
    ASSERT_EQ(row.size(), head.size());
    // The Time field was set to 14 digits, so the written cell shows that the writer rewrites it
    // into the slashed form.
    EXPECT_EQ(row[3], "2024/03/05_14:07:09");
    EXPECT_EQ(row[4], "second row");
    EXPECT_EQ(row[59], "0.000000");
    EXPECT_EQ(row[78], "0.000000");
    EXPECT_EQ(row[79], "0.0311721");     // 380 nm: 1/401 x 12.5, six digits
    EXPECT_EQ(row.back(), "11.876558");  // 760 nm: 381/401 x 12.5
    // Finds the end of the third line. That position plus its two bytes must equal the text size,
    // which proves the file holds exactly the header and two rows, each ended with CR LF, and
    // nothing after them.
    EXPECT_EQ(text.find("\r\n", text.find("\r\n", text.find("\r\n") + 2) + 2) + 2, text.size());
}

// RX410D comes first, so the header gets the Pct Flicker column. The RX610T row still fills that
// cell, with -999, to keep its cell count. The ',' separator is expected to turn every decimal
// point into a comma.
TEST(MeasurementTable, FlickerColumnFollowsTheFirstItemAndEachRowFillsIt) {
    std::vector<ItemPtr> items;
    items.push_back(fixedItem(u"RX410D"));
    items.push_back(fixedItem(u"RX610T"));
    const std::string text = MeasurementTableText(raw(items), ',');
    const auto head = cellsOfLine(text, 0);
    EXPECT_EQ(head[59], "Pct Flicker");
    EXPECT_EQ(cellsOfLine(text, 1)[59], "0,032500");
    EXPECT_EQ(cellsOfLine(text, 2)[59], "-999,000000");
    EXPECT_EQ(cellsOfLine(text, 2).size(), head.size());
}

TEST(MeasurementTable, EmptyListIsNotSavedAndUnwritablePathFails) {
    TempFiles tmp;
    // An empty list gives false and must leave no file behind, not even an empty one.
    EXPECT_FALSE(WriteAllMeasurementsFile(tmp.path("e.txt"), {}, '.'));
    EXPECT_FALSE(QFile::exists(tmp.path("e.txt")));
    std::vector<ItemPtr> items;
    items.push_back(fixedItem(u"RX610T"));
    EXPECT_FALSE(WriteAllMeasurementsFile(tmp.path("no/such/dir.txt"), raw(items), '.'));
    // Only unchecked items: the header alone.
    items.front()->State = 0;
    ASSERT_TRUE(WriteAllMeasurementsFile(tmp.path("h.txt"), raw(items), '.'));
    const std::string text = tmp.read("h.txt");
    // Header only: the first CR LF ends the whole text.
    EXPECT_EQ(text.find("\r\n") + 2, text.size());
}

TEST(MeasurementTable, RoundTripKeepsIdentityAndSpectrumAndRecomputes) {
    std::vector<ItemPtr> items;
    items.push_back(computedItem(u"RX410N", 360, planck(2856.0, 360, 760, 40.0)));
    items.push_back(computedItem(u"RX610T", 360, whiteLed(360, 760, 3.0)));
    // Digits-only identity texts and a digits memo stay texts.
    CopyToField(items[1]->SN, u"20240001");
    // Together with the SN and memo set around it, this checks that texts made only of digits are
    // read back as the same texts and are not dropped or taken as numbers.
    std::strcpy(items[1]->Result->IdText, "4711");
    CopyToField(items[1]->Time, u"20240305140709");
    CopyToField(items[1]->Memo, u"12345");
    TempFiles tmp;
    ASSERT_TRUE(WriteAllMeasurementsFile(tmp.path("t.txt"), raw(items), '.'));
    ItemList back;
    // Reads the file just written. Two rows must give exactly two items, in the order they were
    // written.
    ASSERT_TRUE(ReadMultiRecordFile(tmp.path("t.txt"), back.items));
    ASSERT_EQ(back.items.size(), 2u);
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const TSPTankItem& o = *items[k];
        const TSPTankItem& b = *back.items[k];
        EXPECT_EQ(FieldText(b.Model), FieldText(o.Model));
        EXPECT_EQ(FieldText(b.SN), FieldText(o.SN));
        EXPECT_STREQ(b.Result->IdText, o.Result->IdText);
        EXPECT_EQ(FieldText(b.Memo), FieldText(o.Memo));
        EXPECT_EQ(b.Result->IntegrationTime, o.Result->IntegrationTime);
        // Both items were computed from 360 nm, so both come back on the same 401-point grid.
        ASSERT_EQ(b.Result->Spectrum->Count, 401);
        EXPECT_EQ(b.Result->Spectrum->StartNm, 360.0f);
        for (int i = 0; i < 401; ++i) {
            const double want =
                static_cast<double>(o.Result->Spectrum->Values[i]) * o.Result->PeakValue;
            const double got =
                static_cast<double>(b.Result->Spectrum->Values[i]) * b.Result->PeakValue;
            // The check compares absolute values (normalised value times peak) with a small fixed
            // bound plus a relative one, because the file keeps only six decimals.
            ASSERT_NEAR(got, want, 5e-7 + 1e-6 * want) << i;
        }
        EXPECT_NEAR(b.Result->Yxy[1], o.Result->Yxy[1], 1e-5);
        EXPECT_NEAR(b.Result->Yxy[2], o.Result->Yxy[2], 1e-5);
        EXPECT_NEAR(static_cast<double>(b.Result->Cct), static_cast<double>(o.Result->Cct), 1.0);
    }
    // The 14 digits written for the second item come back in their rewritten form.
    EXPECT_EQ(FieldText(back.items[1]->Time), u"2024/03/05_14:07:09");
    EXPECT_EQ(back.items[1]->UnitFlag, 1);  // RX610T
}

// Every text field comes back whole: a memo of 255 characters of up to three
// bytes each, characters beyond 16 bits up to a field's end; a TAB or line
// end in a text is written as a blank and cannot move the cells after it. A
// longer cell of a foreign table is cut at a character's end.
TEST(MeasurementTable, TextFieldsComeBackWhole) {
    const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E");  // two 16-bit units
    // Each case gives the memo and model to write and the memo expected back. The 86 three-byte
    // characters make 258 UTF-8 bytes, and 255 euros make 765, yet all of them must return. 127
    // clefs are 254 16-bit units, and "x" brings that to 255. Seven clefs plus "y" make 15 units
    // for the model. In the last case TAB, CR and LF each become one blank, so "a\tb\r\nc" reads
    // back as "a b  c".
    const struct {
        QString memo;
        QString model;
        QString memoBack;
    } cases[] = {
        {QString(200, QChar(0xE9)), QStringLiteral("RX610T"), QString(200, QChar(0xE9))},
        {QString(86, QChar(0x6C34)), QStringLiteral("RX610T"), QString(86, QChar(0x6C34))},
        {QString(255, QChar(0x20AC)), QStringLiteral("RX610T"), QString(255, QChar(0x20AC))},
        {clef.repeated(127) + QStringLiteral("x"), clef.repeated(7) + QStringLiteral("y"),
         clef.repeated(127) + QStringLiteral("x")},
        {QStringLiteral("a\tb\r\nc"), QStringLiteral("RX610T"), QStringLiteral("a b  c")},
    };
    TempFiles tmp;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.memo.toStdString());
        std::vector<ItemPtr> items;
        items.push_back(computedItem(u"RX610T", 380, whiteLed(380, 780, 3.0)));
        CopyToField(items[0]->Memo, c.memo);
        CopyToField(items[0]->Model, c.model);
        // Confirms the field really held the whole memo before writing, so any loss the later
        // check finds comes from the file.
        ASSERT_EQ(FieldText(items[0]->Memo), c.memo);
        ASSERT_TRUE(WriteAllMeasurementsFile(tmp.path("t.txt"), raw(items), '.'));
        ItemList back;
        ASSERT_TRUE(ReadMultiRecordFile(tmp.path("t.txt"), back.items));
        ASSERT_EQ(back.items.size(), 1u);
        EXPECT_EQ(FieldText(back.items[0]->Memo), c.memoBack);
        EXPECT_EQ(FieldText(back.items[0]->Model), FieldText(items[0]->Model));
        EXPECT_EQ(back.items[0]->Result->IntegrationTime, items[0]->Result->IntegrationTime);
    }
    // A foreign table's memo of 400 two-byte characters: cut to whole
    // characters, then to the field.
    std::string e;
    // The cell written below is one é plus these 400: 401 characters, 802 bytes. The test expects
    // it to come back as exactly 255 é.
    for (int i = 0; i < 400; ++i) e += "\xC3\xA9";
    const std::string text =
        "Model Name\tSerial Number\tMemo\tCCT(K)\t\r\nRX610T\tA1\t\xC3\xA9" + e + "\t2856\t\r\n";
    ItemList read;
    ASSERT_TRUE(ReadMeasurementTable(text, false, read.items));
    ASSERT_EQ(read.items.size(), 1u);
    EXPECT_EQ(FieldText(read.items[0]->Memo), QString(255, QChar(0xE9)));
    // The CCT cell after the long memo still lands in its own field, which shows the cut did not
    // move the later cells.
    EXPECT_EQ(read.items[0]->Result->Cct, 2856u);
}

// Values up to the largest float read back as the same float; a NaN or
// infinite value refuses the table at write time (no file).
TEST(MeasurementTable, LargeValuesReadBackExactlyAndNonFiniteOnesAreRefused) {
    TempFiles tmp;
    for (const float v : kLargeFloats) {
        SCOPED_TRACE(v);
        std::vector<ItemPtr> items;
        items.push_back(computedItem(u"LQM800", 380, whiteLed(380, 780, 0.5)));
        items[0]->Result->PctFlicker = v;
        // With a peak this large the absolute spectrum cells pass 1e8, and a ',' separator is
        // used, so large numbers are read back in both forms.
        items[0]->Result->PeakValue = 1.0e9f;  // spectrum cells above 1e8
        ASSERT_TRUE(WriteAllMeasurementsFile(tmp.path("big.txt"), raw(items), ','));
        ItemList back;
        ASSERT_TRUE(ReadMultiRecordFile(tmp.path("big.txt"), back.items));
        ASSERT_EQ(back.items.size(), 1u);
        // Exact equality: the float written must be the float read.
        EXPECT_EQ(back.items[0]->Result->PctFlicker, v);
    }
    for (const float v : kNonFiniteFloats) {
        SCOPED_TRACE(v);
        std::vector<ItemPtr> items;
        items.push_back(computedItem(u"LQM800", 380, whiteLed(380, 780, 0.5)));
        items.push_back(computedItem(u"LQM800", 380, whiteLed(380, 780, 0.5)));
        // A non-finite Gai in the second item refuses the whole table. In the single measurement
        // file a NaN Gai is still written.
        items[1]->Result->Gai = v;
        bool finite = true;
        MeasurementTableText(raw(items), '.', &finite);
        EXPECT_FALSE(finite);
        EXPECT_FALSE(WriteAllMeasurementsFile(tmp.path("nan.txt"), raw(items), '.'));
        EXPECT_FALSE(QFile::exists(tmp.path("nan.txt")));
    }
}

// Tables by hand (no spectrum columns): cells are stored by column name.
TEST(MeasurementTable, ReadCases) {
    // compare selects the compare-table reading. rows is the number of items expected to be
    // appended.
    struct Case {
        const char* name;
        std::string text;
        bool compare;
        bool ok;
        std::size_t rows;
    };
    // Ends with a TAB before the line end, as the written tables do.
    const std::string head = "Model Name\tSerial Number\tID\tTime\tMemo\tCCT(K)\tx\t\r\n";
    const Case cases[] = {
        {"plain", head + "RX610T\tS1\tA\tT\tmemo\t2856\t0,4476\t\r\n", false, true, 1},
        // A header without rows (or with empty rows alone) holds no
        // measurement: refused, naming the header's line.
        {"no rows", head, false, false, 0},
        {"empty lines are no rows", head + "\r\n\r\n", false, false, 0},
        {"LF line ends", "Model Name\tSerial Number\t\nRX610T\tS1\t\n", false, true, 1},
        {"not a table header", "Model\tSN\t\r\nRX610T\tS1\t\r\n", false, false, 0},
        {"no line end at all", "Model Name\tSerial Number\t", false, false, 0},
        {"row without its line end", head + "RX610T\tS1\t", false, false, 0},
        {"compare header", "\tModel Name\tSerial Number\t\r\n7\tRX610T\tS1\t\r\n", true, true, 1},
        {"compare reader, table header", head, true, false, 0},
        {"name over 24 characters", "Model Name\tSerial Number\tABCDEFGHIJKLMNOPQRSTUVWXY\t\r\n",
         false, false, 0},
        {"spectrum cells missing",
         "Model Name\tSerial Number\t380nm(mW/m^2)\t381nm(mW/m^2)\t\r\nRX610T\tS1\t0.5\t\r\n",
         false, false, 0},
        {"spectrum cell not a number",
         "Model Name\tSerial Number\t380nm(mW/m^2)\t381nm(mW/m^2)\t\r\nRX610T\tS1\t0.5\tx\t\r\n",
         false, false, 0},
        {"spectrum columns with a gap",
         "Model Name\tSerial Number\t380nm(mW/m^2)\t382nm(mW/m^2)\t\r\n", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemList list;
        list.items.push_back(nullptr);  // readers append after what is there
        EXPECT_EQ(ReadMeasurementTable(NormalizeLineEnds(c.text), c.compare, list.items), c.ok);
        // The nullptr stays first and a refused read appends nothing. For example, "spectrum cell
        // not a number" keeps the size at 1 even though the row began to parse.
        EXPECT_EQ(list.items.size(), 1 + c.rows);
    }
    // Builds a header of 2 + 99 = 101 named cells and no row; the reader is expected to refuse it.
    std::string many = "Model Name\tSerial Number\t";
    for (int i = 0; i < 99; ++i) many += "c" + std::to_string(i) + "\t";
    ItemList list;
    EXPECT_FALSE(ReadMeasurementTable(many + "\r\n", false, list.items));
}

// Identity columns always take the text; only an empty Memo cell empties
// the memo; a compare table's unnamed column is the ID, whose numbers (the
// rows' counts) are skipped.
TEST(MeasurementTable, CellsGoToTheirFields) {
    // The first column is unnamed, so this is a compare table and that column is the ID. The
    // "nonsense" column and its N/A cell must be passed over.
    const std::string text =
        "\tModel Name\tSerial Number\tTime\tMemo\tCCT(K)\tLv(nits)\tdx\tI-Time(us)\tPurity(%)\tR9\t"
        "Pct Flicker\tnonsense\t\r\n"
        "4711\tRX610T\t20240001\t20240305140709\t12345\t2856.7\t1234.5\t-0.0011\t20000\t0.5\t"
        "97.5\t0.03\tN/A\t\r\n"
        "\tTS140N\t\t\t\t\t\t\t\t\t\t\t\t\r\n"
        "Lamp 7\tRX410N\t\t\t\t\t\t\t\t\t\t\t\t\r\n";
    ItemList list;
    ASSERT_TRUE(ReadMeasurementTable(text, true, list.items));
    ASSERT_EQ(list.items.size(), 3u);
    const TSPTankItem& a = *list.items[0];
    // "4711" in the compare ID column is a row count and is skipped, which leaves the ID empty.
    EXPECT_STREQ(a.Result->IdText, "");
    EXPECT_EQ(FieldText(a.SN), u"20240001");
    EXPECT_EQ(FieldText(a.Time), u"20240305140709");
    EXPECT_EQ(FieldText(a.Memo), u"12345");
    // 2856.7 is truncated to 2856, not rounded to 2857.
    EXPECT_EQ(a.Result->Cct, 2856u);
    EXPECT_FLOAT_EQ(a.Result->Lux, 1234.5f);
    EXPECT_FLOAT_EQ(a.Result->DeltaX, -0.0011f);
    EXPECT_EQ(a.Result->IntegrationTime, 20000);
    EXPECT_FLOAT_EQ(a.Result->Purity, 0.5f);
    // R9 is stored at the zero-based index 8.
    EXPECT_FLOAT_EQ(a.Result->CriR[8], 97.5f);
    EXPECT_FLOAT_EQ(a.Result->PctFlicker, 0.03f);
    // The RX610T model sets the microsecond flag, without any I-Time column name saying so.
    EXPECT_EQ(a.UnitFlag, 1);
    const TSPTankItem& b = *list.items[1];
    EXPECT_EQ(FieldText(b.Model), u"TS140N");
    EXPECT_EQ(FieldText(b.Memo), u"");
    // A row of empty cells still yields an item, with 380 nm as the default start.
    EXPECT_EQ(b.Result->Spectrum->StartNm, 380.0f);
    // A text ID is kept; the model "RX410N" sets the range 360 to 760 nm.
    const TSPTankItem& c = *list.items[2];
    EXPECT_STREQ(c.Result->IdText, "Lamp 7");
    EXPECT_EQ(c.Result->Spectrum->StartNm, 360.0f);
    EXPECT_EQ(c.Result->Spectrum->EndNm, 760.0f);
    // In a measurement table a digits-only ID stays.
    ItemList plain;
    ASSERT_TRUE(ReadMeasurementTable("Model Name\tSerial Number\tID\t\r\nRX410N\tS1\t4711\t\r\n",
                                     false, plain.items));
    ASSERT_EQ(plain.items.size(), 1u);
    EXPECT_STREQ(plain.items[0]->Result->IdText, "4711");
    EXPECT_EQ(plain.items[0]->Result->Spectrum->StartNm, 360.0f);
}

// CCT is clamped to the unsigned 32-bit range: -999 becomes 0 and 1e12 becomes 4294967295. R16 and
// R0 are outside R1 to R15 and change nothing, while R15 goes to the zero-based index 14.
TEST(MeasurementTable, SettersIgnoreUnknownNamesAndClampTheCct) {
    ItemPtr item(NewTankItem());
    SetItemNumber("CCT", -999.0f, item.get());
    EXPECT_EQ(item->Result->Cct, 0u);
    SetItemNumber("CCT", 1e12f, item.get());
    EXPECT_EQ(item->Result->Cct, 4294967295u);
    SetItemNumber("R16", 5.0f, item.get());
    SetItemNumber("R0", 5.0f, item.get());
    SetItemNumber("R15", 5.0f, item.get());
    EXPECT_FLOAT_EQ(item->Result->CriR[14], 5.0f);
    SetItemText("Model", QStringLiteral("RX410N"), item.get());
    EXPECT_EQ(item->UnitFlag, 0);
    // An unknown name is only required not to fail, since there is no field to check.
    SetItemText("Unknown", QStringLiteral("x"), item.get());
}

TEST(MeasurementTable, TimeTexts) {
    // Exactly 14 digits are split as year, month, day, hour, minute and second.
    EXPECT_EQ(TableTimeText(QStringLiteral("20240305140709")), u"2024/03/05_14:07:09");
    EXPECT_EQ(TableTimeText(QStringLiteral("2024/03/05_14:07:09")), u"2024/03/05_14:07:09");
    // Other texts are written as they are (they were rewritten on every save).
    for (const char16_t* t : {u"null", u"", u"2024030514070", u"2024030514070x", u"12:00"})
        EXPECT_EQ(TableTimeText(QString::fromUtf16(t)), QString::fromUtf16(t));
}

// The store loads every kind through the installed readers.
TEST(MeasurementTable, StoreLoadsTheFilesThroughTheInstalledReaders) {
    TempFiles tmp;
    std::vector<ItemPtr> items;
    items.push_back(computedItem(u"RX610T", 380, planck(2856.0, 380, 780, 40.0)));
    items.push_back(computedItem(u"VS-470", 380, whiteLed(380, 780, 2.0)));
    for (const ItemPtr& i : items) i->Result->IdText[0] = 0;
    ASSERT_TRUE(WriteAllMeasurementsFile(tmp.path("table.txt"), raw(items), '.'));
    ASSERT_TRUE(WriteMeasurementFile(tmp.path("one.txt"), items[0].get(), '.'));
    // Turns the written table into a compare file. A leading TAB gives the header an unnamed first
    // column, and each row starts with "C7\t". The loop stops at the final CR LF (p + 2 == size),
    // and it searches again from p + 3 so it passes the text just inserted.
    std::string compare = tmp.read("table.txt");
    compare.insert(0, "\t");
    for (std::size_t p = compare.find("\r\n"); p != std::string::npos && p + 2 < compare.size();
         p = compare.find("\r\n", p + 3))
        compare.insert(p + 2, "C7\t");
    tmp.write("compare.txt", compare);
    // A row without its line end, which the table readers refuse.
    tmp.write("bad.txt", "Model Name\tSerial Number\t\r\nRX610T");

    // The store goes through the installed readers, so they must be installed before any Add call.
    // The reset at the end keeps them from reaching other tests.
    InstallFileReaders();
    TSPTankQMgr store;
    TSPTankItem* one = store.AddFromFile(tmp.path("one.txt"), 1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(FieldText(one->Model), u"RX610T");
    std::vector<TSPTankItem*> added;
    ASSERT_TRUE(store.AddFromMultiFile(tmp.path("table.txt"), added));
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[1]->Result->TimeInMicroseconds, 0);  // VS-470 counts milliseconds
    added.clear();
    ASSERT_TRUE(store.AddFromCompareFile(tmp.path("compare.txt"), added));
    ASSERT_EQ(added.size(), 2u);
    // "C7" is not made only of digits, so the compare ID column keeps it as the ID.
    EXPECT_STREQ(added[0]->Result->IdText, "C7");
    // The chromaticity is computed again from the spectrum in the compare row and matches the
    // original.
    EXPECT_NEAR(added[0]->Result->Yxy[1], items[0]->Result->Yxy[1], 1e-5);
    // A file that is no measurement file is read as a bare spectrum.
    TSPTankItem* spd = store.AddFromFile(tmp.write("led.txt", "450\t20\n451\t30\n452\t10\n"), 1);
    ASSERT_NE(spd, nullptr);
    EXPECT_EQ(FieldText(spd->Model), u"SPD");
    // 30 is the largest value, at 451 nm, so that wavelength becomes the peak.
    EXPECT_FLOAT_EQ(spd->Result->PeakWl, 451.0f);
    // A refused file changes no store.
    const std::size_t before = store.Items.size();
    EXPECT_FALSE(store.AddFromMultiFile(tmp.path("bad.txt"), added));
    EXPECT_EQ(store.AddFromFile(tmp.path("bad.txt"), 1), nullptr);
    // Both refusals leave the item count as it was.
    EXPECT_EQ(store.Items.size(), before);
    SetMeasurementFileReaders(nullptr);
}

}  // namespace

// Each quantity column the readers take fills its own record field with
// its own conversion; every other name leaves the record as it was.
TEST(ReadColumns, EachQuantityColumnFillsItsFieldAndOtherNamesAreSkipped) {
    using R = TMeasureResult;
    // Each case gives a column name, the value given, the value expected in the record, and an
    // accessor for the field it must reach. I-Time truncates 12.7 to 12 but keeps -999, while CCT
    // maps -999 to 0. BL% divides 12.5 by 100 to give 0.125 but keeps the -999 sentinel as it is.
    const struct {
        const char* name;
        float value;
        float expected;
        float (*field)(const R&);
    } cases[] = {
        {"I-Time", 12.7f, 12.0f, [](const R& r) { return float(r.IntegrationTime); }},
        {"I-Time", -999.0f, -999.0f, [](const R& r) { return float(r.IntegrationTime); }},
        {"CCT", 2856.9f, 2856.0f, [](const R& r) { return float(r.Cct); }},
        {"CCT", -999.0f, 0.0f, [](const R& r) { return float(r.Cct); }},
        {"CCT", 5e9f, 4294967295.0f, [](const R& r) { return float(r.Cct); }},
        {"x", 0.4475f, 0.4475f, [](const R& r) { return r.Yxy[1]; }},
        {"y", 0.4074f, 0.4074f, [](const R& r) { return r.Yxy[2]; }},
        {"x10", 0.1f, 0.1f, [](const R& r) { return r.Yxy10[1]; }},
        {"y10", 0.2f, 0.2f, [](const R& r) { return r.Yxy10[2]; }},
        {"u'", 0.3f, 0.3f, [](const R& r) { return r.Yupvp[1]; }},
        {"v'", 0.4f, 0.4f, [](const R& r) { return r.Yupvp[2]; }},
        {"u'10", 0.5f, 0.5f, [](const R& r) { return r.Yupvp10[1]; }},
        {"v'10", 0.6f, 0.6f, [](const R& r) { return r.Yupvp10[2]; }},
        {"LUX", 1269.0f, 1269.0f, [](const R& r) { return r.Lux; }},
        {"Lv", 42.0f, 42.0f, [](const R& r) { return r.Lux; }},
        {"CRI", 99.5f, 99.5f, [](const R& r) { return r.CriRa; }},
        {"R1", 98.0f, 98.0f, [](const R& r) { return r.CriR[0]; }},
        {"R9", 91.0f, 91.0f, [](const R& r) { return r.CriR[8]; }},
        {"R15", 97.0f, 97.0f, [](const R& r) { return r.CriR[14]; }},
        {"fc", 117.9f, 117.9f, [](const R& r) { return r.FootCandles; }},
        {"LambdaP", 780.0f, 780.0f, [](const R& r) { return r.PeakWl; }},
        {"lambdaP", 781.0f, 781.0f, [](const R& r) { return r.PeakWl; }},
        {"LambdaPV", 1.5f, 1.5f, [](const R& r) { return r.PeakValue; }},
        {"lambdaPV", 1.6f, 1.6f, [](const R& r) { return r.PeakValue; }},
        {"LambdaD", 583.0f, 583.0f, [](const R& r) { return r.DominantWl; }},
        {"lambdaD", 584.0f, 584.0f, [](const R& r) { return r.DominantWl; }},
        {"Duv", 0.0012f, 0.0012f, [](const R& r) { return r.Duv; }},
        {"deltax", 0.01f, 0.01f, [](const R& r) { return r.DeltaX; }},
        {"deltay", 0.02f, 0.02f, [](const R& r) { return r.DeltaY; }},
        {"deltau'", 0.03f, 0.03f, [](const R& r) { return r.DeltaUp; }},
        {"deltav'", 0.04f, 0.04f, [](const R& r) { return r.DeltaVp; }},
        {"Purity", 56.8f, 56.8f, [](const R& r) { return r.Purity; }},
        {"BL%", 12.5f, 0.125f, [](const R& r) { return r.BluePercent; }},
        {"BL%", -999.0f, -999.0f, [](const R& r) { return r.BluePercent; }},
        {"PPFD", 25.2f, 25.2f, [](const R& r) { return r.Ppfd; }},
        {"PFD-UV", 0.13f, 0.13f, [](const R& r) { return r.PfdUv; }},
        {"PFD-B", 2.2f, 2.2f, [](const R& r) { return r.PfdB; }},
        {"PFD-G", 7.4f, 7.4f, [](const R& r) { return r.PfdG; }},
        {"PFD-R", 15.4f, 15.4f, [](const R& r) { return r.PfdR; }},
        {"PFD-FR", 18.8f, 18.8f, [](const R& r) { return r.PfdFr; }},
        {"PFD", 44.2f, 44.2f, [](const R& r) { return r.Pfd; }},
        {"X", 1.0f, 1.0f, [](const R& r) { return r.Xyz[0]; }},
        {"XX", 2.0f, 2.0f, [](const R& r) { return r.Xyz[0]; }},
        {"Y", 3.0f, 3.0f, [](const R& r) { return r.Xyz[1]; }},
        {"YY", 4.0f, 4.0f, [](const R& r) { return r.Xyz[1]; }},
        {"Z", 5.0f, 5.0f, [](const R& r) { return r.Xyz[2]; }},
        {"TLCI", 88.0f, 88.0f, [](const R& r) { return r.Tlci; }},
        {"CQS", 87.0f, 87.0f, [](const R& r) { return r.CqsQa; }},
        {"GAI", 86.0f, 86.0f, [](const R& r) { return r.Gai; }},
        {"S/P", 1.4f, 1.4f, [](const R& r) { return r.SpRatio; }},
        {"Rf", 95.0f, 95.0f, [](const R& r) { return r.Rf; }},
        {"Rg", 101.0f, 101.0f, [](const R& r) { return r.Rg; }},
        {"IRR", 8.12f, 8.12f, [](const R& r) { return r.Irradiance; }},
        {"Pct Flicker", 3.5f, 3.5f, [](const R& r) { return r.PctFlicker; }},
        {"MEL", 600.0f, 600.0f, [](const R& r) { return r.MelanopicLux; }},
        {"M/P", 0.5f, 0.5f, [](const R& r) { return r.MelanopicRatio; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMeasureResult r;
        // Each record starts all zero, so the only non-zero field after the call is the one the
        // name fills.
        std::memset(&r, 0, sizeof r);
        SetResultNumber(c.name, c.value, r);
        // Exact float equality: each conversion must give exactly the listed value.
        EXPECT_EQ(c.field(r), c.expected);
    }
    // Names the readers do not take: the data list's spellings, quantities no
    // table or log column holds, and near misses.
    for (const char* name : {" X", " Y", " Z", "Lux-Photopic", "Lux-Scotopic", "SP-ratio",
                             "Melanopic Lux", "Melanopic Ratio", "MEL Irradiance", "PFD-custom",
                             "PFD-B:G ratio", "R0", "R01", "R16", "ZZ", "cct", "Name", ""}) {
        SCOPED_TRACE(name);
        TMeasureResult before;
        std::memset(&before, 0, sizeof before);
        TMeasureResult after;
        std::memset(&after, 0, sizeof after);
        SetResultNumber(name, 7.0f, after);
        // Both records are zeroed byte by byte, padding included, so memcmp finds any byte an
        // ignored name wrote. Note that "cct" is refused while "CCT" is taken, so names must match
        // in case.
        EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    }
}
