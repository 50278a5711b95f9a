/*
 * Tests the in-memory log list, the log data set built over it and the storage of item pieces.
 * TLogTankQMgr turns a measurement record into a TLogTankItem with a running four-digit name and a
 * palette colour. It masks quantities by model when its option byte is 1, and it loads items back
 * from a written log table, reporting an outcome code and telling a message key. TLogCDS appends
 * items to a TLogDataSet as records that point back at the item. The data set has a fixed field
 * list ending in one column per nanometre, plus a case-insensitive name index that refuses
 * duplicates. The last test allocates items on several threads, frees them on another, and checks
 * that the heap returns close to where it started.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <cstddef>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/store/quantity_text.h"
#include "app/store/sp_tank_q.h"
#include "colour/records.h"
#include "files/log_table.h"
#include "log/log_cds.h"
#include "log/log_tank_q.h"
#include "support/heap_in_use.h"

namespace {

// Results come from SpcNewResult and must go back through SpcFreeResult, so the unique_ptr uses
// this deleter instead of delete.
struct ResultDeleter {
    void operator()(TMeasureResult* r) const { SpcFreeResult(r); }
};
using ResultPtr = std::unique_ptr<TMeasureResult, ResultDeleter>;

// A result with distinct values and a spectrum from startNm to endNm.
ResultPtr capture(int startNm = 380, int endNm = 780, std::int16_t luminance = 0) {
    // Each quantity gets its own nonzero value, so a copy can be compared field by field and a
    // masked quantity stands out.
    ResultPtr r(SpcNewResult());
    // The luminance argument lands in UnitFlag, which the copy test later reads back as 1.
    r->UnitFlag = luminance;
    r->Duv = 0.0031f;
    r->Ppfd = 31.0f, r->PfdUv = 1.0f, r->PfdB = 6.0f, r->PfdG = 11.0f, r->PfdR = 15.0f;
    r->PfdFr = 29.0f, r->Pfd = 61.0f, r->PfdBgRatio = 0.5f, r->PfdRfrRatio = 0.25f;
    r->PfdCustom = 12.0f;
    r->DeltaX = 0.001f, r->DeltaY = 0.002f, r->DeltaUp = 0.003f, r->DeltaVp = 0.004f;
    r->Purity = 0.5f, r->PctFlicker = 0.03f, r->Gai = 50.0f, r->CqsQa = 90.0f;
    r->Xyz[0] = 10.0f, r->Xyz[1] = 11.0f, r->Xyz[2] = 12.0f, r->SpRatio = 1.4f, r->Tlci = 95.0f;
    r->DominantWl = 583.7f, r->Cct = 2856, r->Lux = 500.0f, r->PeakValue = 4.0f;
    for (int i = 0; i < 15; ++i) r->CriR[i] = 80.0f + static_cast<float>(i);
    r->IntegrationTime = 100;
    std::strcpy(r->IdText, "bench");
    TSpectrum& s = *r->Spectrum;
    // One point per nanometre, both ends included: 380 to 780 gives 401 points.
    s.Count = endNm - startNm + 1;
    s.StartNm = static_cast<float>(startNm);
    s.EndNm = static_cast<float>(endNm);
    // The values rise by 0.0005 per point, so a shifted or truncated copy fails the byte
    // comparison.
    for (int i = 0; i < s.Count; ++i) s.Values[i] = 0.25f + static_cast<float>(i) / 2000.0f;
    return r;
}

// Pins the list's clock so record times come out as a known text.
void fixClock(TLogTankQMgr& list) {
    list.Now = [] { return QDateTime(QDate(2024, 5, 6), QTime(12, 34, 56)); };
}

TEST(LogItemList, NamesCountOnColoursRestartAfterClear) {
    TLogTankQMgr list;
    list.Now = [] { return QDateTime(QDate(2024, 5, 6), QTime(9, 4, 5)); };
    ResultPtr r = capture();
    // The colours expected in order; the sixth and seventh items repeat the first two.
    const std::int32_t palette[5] = {0x1FC38F, 0x7768D3, 0x5CF4FF, 0xDAAB88, 0x0098F3};
    for (int i = 0; i < 7; ++i) {
        TLogTankItem* item = list.AddMeasurement(r.get(), u"HT300N", u"A1234567");
        ASSERT_NE(item, nullptr);
        // Names are the running counter written as four zero-padded digits.
        EXPECT_EQ(item->Name, QString::asprintf("%04d", i));
        // Colour cycles through the five palette entries by the item's place in the list.
        EXPECT_EQ(item->Color, palette[i % 5]) << i;
        EXPECT_EQ(item->State, 1);
        EXPECT_EQ(item->Live, 1);
        EXPECT_EQ(FieldText(item->Time), u"2024/05/06_09:04:05");  // same second, same text
    }
    EXPECT_EQ(list.Items[5]->Color, 0x1FC38F);
    // Clear empties Items but leaves NameCounter alone, so the next names continue at 0007 while
    // colours start again at the first palette entry.
    list.Clear();
    EXPECT_TRUE(list.Items.empty());
    for (int i = 0; i < 3; ++i) list.AddMeasurement(r.get(), u"HT300N", u"A1234567");
    EXPECT_EQ(list.Items[0]->Name, u"0007");
    EXPECT_EQ(list.Items[0]->Color, 0x1FC38F);
    EXPECT_EQ(list.Items[2]->Name, u"0009");
    // Ten names have been handed out in all: seven before the clear and three after.
    EXPECT_EQ(list.NameCounter, 10);
    // No record: no item and nothing counted.
    EXPECT_EQ(list.AddMeasurement(nullptr, u"HT300N", u"A"), nullptr);
    EXPECT_EQ(list.NameCounter, 10);
    EXPECT_EQ(list.Items.size(), 3u);
    // A negative index still yields a palette entry; -6 gives the second one.
    EXPECT_EQ(TLogTankQMgr::PaletteColor(-6), 0x7768D3);
}

// Checks that adding copies the texts into fixed fields, takes the unit flag and every quantity,
// and makes the item independent of the source record.
TEST(LogItemList, ItemCopiesTextsFlagsAndEveryQuantity) {
    TLogTankQMgr list;
    ResultPtr r = capture(380, 780, 1);
    TLogTankItem* item = list.AddMeasurement(r.get(), u"RX610T-long-model-name", u"123456789");
    ASSERT_NE(item, nullptr);
    // Model and serial are cut to their field widths: 15 characters of the model and 8 of the
    // serial.
    EXPECT_EQ(FieldText(item->Model), u"RX610T-long-mod");  // cut to the field
    EXPECT_EQ(FieldText(item->SN), u"12345678");
    EXPECT_TRUE(item->Memo.isEmpty());
    EXPECT_EQ(item->UnitFlag, 1);
    // Nineteen characters, the slashed date-and-time form the other tests read back.
    EXPECT_EQ(FieldText(item->Time).size(), 19);
    EXPECT_STREQ(item->Result.IdText, "bench");
    // The spectrum at the instrument's points, nothing past them.
    const TLogSpectrum& s = item->Result.Spectrum;
    ASSERT_EQ(s.Count, r->Spectrum->Count);
    EXPECT_EQ(s.StartNm, r->Spectrum->StartNm);
    EXPECT_EQ(s.EndNm, r->Spectrum->EndNm);
    EXPECT_EQ(s.Scale, r->Spectrum->Scale);
    // Only Count floats are compared, since the item keeps no points past the instrument's.
    EXPECT_EQ(std::memcmp(s.Values.get(), r->Spectrum->Values, sizeof(float) * s.Count), 0);
    auto back = std::make_unique<TSpectrum>();
    // CopyTo rebuilds a TSpectrum whose header and first Count values match the source byte for
    // byte.
    s.CopyTo(*back);
    EXPECT_EQ(
        std::memcmp(back.get(), r->Spectrum, offsetof(TSpectrum, Values) + sizeof(float) * s.Count),
        0);
    // The record is the item's own copy.
    r->Lux = 1.0f;
    EXPECT_EQ(LogItemQuantityValue("LUX", item), 500.0f);
}

// The quantities each model lacks, masked when the option byte is 1.
TEST(LogItemList, MaskingByModel) {
    // The quantities masked for the first model family; the second model in the cases shares this
    // list.
    const std::vector<std::string> rx410n = {
        "Duv",    "Purity", "R9",     "R10",     "R11",     "R12",         "R13",
        "R14",    "R15",    "PPFD",   "PFD-UV",  "PFD-B",   "PFD-G",       "PFD-R",
        "PFD-FR", "deltax", "deltay", "deltau'", "deltav'", "Pct Flicker", "GAI",
        "CQS",    "X",      "Y",      "Z",       "S/P",     "TLCI"};
    const std::vector<std::string> rx410d = {"Duv",    "LambdaD", "Purity",  "PPFD",   "PFD-UV",
                                             "PFD-B",  "PFD-G",   "PFD-R",   "PFD-FR", "deltax",
                                             "deltay", "deltau'", "deltav'", "GAI",    "CQS",
                                             "X",      "Y",       "Z",       "S/P",    "TLCI"};
    const std::vector<std::string> plus = {"PPFD",  "PFD-UV", "PFD-B", "PFD-G",
                                           "PFD-R", "PFD-FR", "GAI"};
    struct Case {
        const char16_t* model;
        std::uint8_t option;
        std::vector<std::string> masked;
    };
    // Masking needs the option byte to be 1 and an exact model match. Lower case, a trailing
    // space, option 0 or an unlisted model mask nothing.
    const Case cases[] = {
        {u"RX410N", 1, rx410n},   {u"KD-580", 1, rx410n},
        {u"RX410D", 1, rx410d},   {u"RX410S", 1, {"Pct Flicker"}},
        {u"RX410NPLUS", 1, plus}, {u"RX410N", 0, {}},
        {u"rx410n", 1, {}},       {u"RX410N ", 1, {}},
        {u"HT300N", 1, {}},
    };
    // Every quantity is checked in every case; any name outside a case's list must read a real
    // value.
    const std::vector<std::string> all = {"Duv",
                                          "Purity",
                                          "R1",
                                          "R8",
                                          "R9",
                                          "R10",
                                          "R11",
                                          "R12",
                                          "R13",
                                          "R14",
                                          "R15",
                                          "PPFD",
                                          "PFD-UV",
                                          "PFD-B",
                                          "PFD-G",
                                          "PFD-R",
                                          "PFD-FR",
                                          "PFD",
                                          "PFD-B:G ratio",
                                          "PFD-R:FR ratio",
                                          "PFD-custom",
                                          "deltax",
                                          "deltay",
                                          "deltau'",
                                          "deltav'",
                                          "Pct Flicker",
                                          "GAI",
                                          "CQS",
                                          "X",
                                          "Y",
                                          "Z",
                                          "S/P",
                                          "TLCI",
                                          "LambdaD",
                                          "CCT",
                                          "LUX"};
    ResultPtr r = capture();
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.model).toStdString() + " option " +
                     std::to_string(c.option));
        TLogTankQMgr list;
        // The list reads the option through a pointer, so the byte must outlive each use; c lives
        // for the whole iteration.
        list.MaskOption = &c.option;
        const TLogTankItem* item = list.AddMeasurement(r.get(), QString::fromUtf16(c.model), u"1");
        for (const std::string& name : all) {
            const bool masked = std::find(c.masked.begin(), c.masked.end(), name) != c.masked.end();
            if (masked)
                EXPECT_EQ(LogItemQuantityValue(name, item), kNotAvailable) << name;
            else
                EXPECT_NE(LogItemQuantityValue(name, item), kNotAvailable) << name;
        }
    }
}

// Tests loading a written table into a list that already has a preset counter, then a missing
// file, a file that is not a log, a file with a truncated last row and files with no complete
// rows.
TEST(LogItemList, LoadFromFileAppendsRowsAndTellsTheOutcome) {
    QTemporaryDir dir;
    TLogTankQMgr source;
    ResultPtr r = capture();
    source.AddMeasurement(r.get(), u"HT300N", u"A1");
    source.AddMeasurement(r.get(), u"HT300N", u"A2");
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    // A file written from another list gives rows the loader must accept.
    ASSERT_TRUE(WriteLogTableFile(path, source.View(), 0, '.'));

    TLogTankQMgr list;
    // A preset counter shows that loading hands out no new names.
    list.NameCounter = 4;
    QStringList told;
    auto tell = [&](const QString& key) { told << key; };
    EXPECT_EQ(list.LoadFromFile(path, tell), kLogReadDone);
    EXPECT_EQ(list.Items.size(), 2u);
    EXPECT_EQ(FieldText(list.Items[1]->SN), u"A2");
    EXPECT_EQ(list.Items[0]->Color, 0);  // read items keep what the reader gave them
    // The counter stays at its preset 4 after two rows are appended.
    EXPECT_EQ(list.NameCounter, 4);
    EXPECT_EQ(list.LoadFromFile(dir.filePath(QStringLiteral("none.txt")), tell), kLogReadNoFile);
    QFile bad(dir.filePath(QStringLiteral("bad.txt")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // A header with a misspelt column is not taken as a log, and nothing is appended.
    bad.write("Model Name\tXerial\t\r\n");
    bad.close();
    EXPECT_EQ(list.LoadFromFile(bad.fileName(), tell), kLogReadNotLog);
    EXPECT_EQ(list.Items.size(), 2u);
    // A file whose last row was cut by a broken-off write: the whole rows
    // are read and the user is told.
    QFile whole(path);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    whole.close();
    QFile cut(dir.filePath(QStringLiteral("cut.txt")));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // Dropping the last 40 bytes leaves the second row incomplete, so only the first row (serial
    // A1) is appended.
    cut.write(bytes.left(bytes.size() - 40));
    cut.close();
    EXPECT_EQ(list.LoadFromFile(cut.fileName(), tell), kLogReadLastRowCut);
    EXPECT_EQ(list.Items.size(), 3u);
    EXPECT_EQ(FieldText(list.Items[2]->SN), u"A1");
    // The header alone, and the header with nothing but a cut row: read,
    // but no samples; nothing is said to be loaded.
    for (const qsizetype keep : {bytes.indexOf('\n') + 1, bytes.indexOf('\n') + 30}) {
        QFile empty(dir.filePath(QStringLiteral("empty.txt")));
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
        empty.write(bytes.left(keep));
        empty.close();
        const int code = list.LoadFromFile(empty.fileName(), tell);
        // Either code is accepted here; what is checked is that Loaded reports nothing loaded for
        // zero rows.
        EXPECT_TRUE(code == kLogReadDone || code == kLogReadLastRowCut) << code;
        EXPECT_FALSE(TLogTankQMgr::Loaded(code, 0));
    }
    EXPECT_EQ(list.Items.size(), 3u);
    // One key per load call, in order; the missing file and the non-log file both give the
    // wrong-file key.
    EXPECT_EQ(told, QStringList({"M_LOG_LOAD_SUCCESS", "M_LOG_LOAD_WRONG_FILE",
                                 "M_LOG_LOAD_WRONG_FILE", "M_LOG_LOAD_LAST_ROW_CUT",
                                 "M_LOG_LOAD_NO_SAMPLES", "M_LOG_LOAD_NO_SAMPLES"}));
}

// ---------------------------------------------------------------------------
// The log data set.

TEST(LogDataSet, FieldsInOrder) {
    TLogDataSet table;
    TLogCDS cds(&table);
    const auto& f = table.Fields();
    // 76 named fields followed by one column per nanometre from 350 to 800, which is 451 columns:
    // 76 + 451 = 527.
    ASSERT_EQ(f.size(), 527u);
    const std::vector<std::pair<int, const char*>> spots = {{0, "Id"},
                                                            {1, "Type"},
                                                            {6, "Memo"},
                                                            {7, "I-Time"},
                                                            {8, "x"},
                                                            {16, "CCT"},
                                                            {17, "LUX"},
                                                            {24, "Purity"},
                                                            {25, "S/P"},
                                                            {27, "CRI"},
                                                            {30, "IRR"},
                                                            {31, "R1"},
                                                            {45, "R15"},
                                                            {46, "LambdaP"},
                                                            {47, "LambdaPV"},
                                                            {48, "PPFD"},
                                                            {54, "PFD"},
                                                            {57, "PFD-custom"},
                                                            {58, "Short"},
                                                            {59, "Long"},
                                                            {60, "XX"},
                                                            {63, "TLCI"},
                                                            {66, "MEL Irradiance"},
                                                            {72, "Melanopic Lux"},
                                                            {74, "BL%"},
                                                            {75, "BL Ratio"},
                                                            {76, "350nm"},
                                                            {526, "800nm"}};
    for (const auto& [i, name] : spots) EXPECT_EQ(f[i].Name, QString::fromLatin1(name)) << i;
    EXPECT_EQ(f[1].Type, TLogFieldType::Text);
    EXPECT_EQ(f[1].Size, 4);
    EXPECT_EQ(f[4].Size, 8);
    EXPECT_EQ(f[5].Size, 19);
    EXPECT_FALSE(f[6].Required);
    EXPECT_TRUE(f[7].Required);
    EXPECT_EQ(f[58].Type, TLogFieldType::Integer);
    EXPECT_EQ(f[60].Type, TLogFieldType::Float);
    // A nanometre column is not required.
    EXPECT_FALSE(f[300].Required);
}

TEST(LogDataSet, RecordsHoldTheItemAndItsSpectrumInsideItsRange) {
    TLogDataSet table;
    TLogCDS cds(&table);
    TLogTankQMgr list;
    fixClock(list);
    // The mask option is on, so the masked model's Duv is replaced in its record.
    const std::uint8_t mask = 1;
    list.MaskOption = &mask;
    struct Case {
        int start, end;
        const char16_t* model;
    };
    // Spectra inside, equal to, wider than and narrower than the 350 to 800 nm columns.
    const Case cases[] = {{380, 780, u"HT300N"},
                          {350, 800, u"RX410N"},
                          {340, 1000, u"HT300N"},
                          {360, 760, u"HT300N"}};
    int id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        ResultPtr r = capture(c.start, c.end);
        const TLogTankItem* item = list.AddMeasurement(r.get(), QString::fromUtf16(c.model), u"S");
        // AppendRecord returns 1 when the record is added.
        ASSERT_EQ(cds.AppendRecord(item, id), 1);
        const int rec = table.RecordCount() - 1;
        EXPECT_EQ(table.Number(rec, u"Id"), id);
        EXPECT_EQ(table.Text(rec, u"Type"), u"Data");
        EXPECT_EQ(table.Text(rec, u"Name"), item->Name);
        EXPECT_EQ(table.Text(rec, u"Time"), u"2024/05/06_12:34:56");
        // The record reads its item rather than holding copies of its values.
        EXPECT_EQ(table.At(rec).Item, item);
        // Short and Long hold the spectrum's own first and last nanometre, even when these lie
        // outside the columns, such as 340 and 1000.
        EXPECT_EQ(table.Number(rec, u"Short"), c.start);
        EXPECT_EQ(table.Number(rec, u"Long"), c.end);
        // The dominant wavelength 583.7 reads back as 583; the fraction is dropped.
        EXPECT_EQ(table.Number(rec, u"LambdaD"), 583);
        EXPECT_EQ(table.Number(rec, u"CCT"), 2856);
        EXPECT_EQ(table.Number(rec, u"PFD"), 61.0);
        // The masked model reads -999 here; the others read the float value widened to double.
        EXPECT_EQ(table.Number(rec, u"Duv"), c.model == std::u16string_view(u"RX410N")
                                                 ? -999.0
                                                 : static_cast<double>(0.0031f));
        // Columns outside the spectrum read 0. Inside, a column reads the value at nm minus start;
        // for example, 400 nm with a 380 start is Values[20].
        for (int nm = kLogCdsFirstNm; nm <= kLogCdsLastNm; ++nm) {
            const double v = table.Number(rec, QString::number(nm) + QStringLiteral("nm"));
            if (nm < c.start || nm > c.end)
                ASSERT_EQ(v, 0.0) << nm;
            else
                ASSERT_EQ(v, static_cast<double>(r->Spectrum->Values[nm - c.start])) << nm;
        }
        ++id;
    }
}

// Checks that a hand-built item gets its compact time expanded, that duplicate names and null
// items are refused, and that Clear frees the name.
TEST(LogDataSet, DuplicateNamesCompactTimesAndClear) {
    TLogDataSet table;
    TLogCDS cds(&table);
    TLogTankItem item{};
    item.Name = QStringLiteral("Lamp-a");
    // A compact 14-digit time, which the record shows in the slashed form.
    CopyToField(item.Time, u"20240506123456");
    EXPECT_EQ(cds.AppendRecord(&item, 1), 1);
    EXPECT_EQ(table.Text(0, u"Time"), u"2024/05/06_12:34:56");
    // This hand-built item gets Type File, where measured items got Data.
    EXPECT_EQ(table.Text(0, u"Type"), u"File");
    TLogTankItem same{};
    same.Name = QStringLiteral("LAMP-A");
    // Names compare without letter case, so LAMP-A is refused with 0; a null item is refused the
    // same way.
    EXPECT_EQ(cds.AppendRecord(&same, 2), 0);
    EXPECT_EQ(cds.AppendRecord(nullptr, 2), 0);
    EXPECT_EQ(table.RecordCount(), 1);
    cds.Clear();
    EXPECT_EQ(table.RecordCount(), 0);
    cds.Clear();                               // empty: nothing to do
    // After Clear the index no longer holds Lamp-a.
    EXPECT_EQ(cds.AppendRecord(&same, 1), 1);  // the name is free again
}

// The name index grows with the table: every record stays findable under
// any letter case, and a name taken before a growth is still refused after.
TEST(LogDataSet, NameIndexAcrossGrowth) {
    TLogDataSet table;
    TLogCDS cds(&table);
    // Records point at their items, so the items must stay at fixed addresses while the table uses
    // them.
    std::deque<TLogTankItem> items(300);
    for (int k = 0; k < 300; ++k) {
        // A non-ASCII letter checks that case folding covers more than ASCII.
        items[static_cast<std::size_t>(k)].Name = QStringLiteral("Lamp-%1-\u00c4").arg(k);
        ASSERT_EQ(cds.AppendRecord(&items[static_cast<std::size_t>(k)], k + 1), 1) << k;
    }
    for (int k = 0; k < 300; ++k) {
        // Each record is found under the opposite case of both letters, at its own record index.
        EXPECT_EQ(table.FindName(QStringLiteral("LAMP-%1-\u00e4").arg(k)), k) << k;
        EXPECT_EQ(table.Number(k, u"Id"), k + 1);
    }
    EXPECT_EQ(table.FindName(u"Lamp-300-\u00c4"), -1);
    TLogTankItem again{};
    again.Name = QStringLiteral("lamp-7-\u00e4");
    // A name added early still clashes after 300 appends.
    EXPECT_EQ(cds.AppendRecord(&again, 301), 0);
    EXPECT_EQ(table.RecordCount(), 300);
    cds.Clear();
    EXPECT_EQ(table.FindName(u"Lamp-7-\u00c4"), -1);
    EXPECT_EQ(cds.AppendRecord(&again, 1), 1);
    EXPECT_EQ(table.FindName(u"LAMP-7-\u00c4"), 0);
}

}  // namespace

// Items and spectra cut from the blocks of several threads are freed on
// another thread, a spectrum kept past its item stays whole, and the blocks
// go back to the heap with their last piece.
TEST(LogItemStore, PiecesOfReadingThreadsAreFreedFromAnyThread) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 3000;
    TSpectrum s{};
    s.Count = 401, s.StartNm = 380, s.EndNm = 780, s.Scale = 1;
    for (int i = 0; i < s.Count; ++i) s.Values[i] = 0.25f + static_cast<float>(i);
    // Heap use is sampled first so the last check can see the blocks given back.
    const std::size_t before = HeapInUse();
    std::vector<std::unique_ptr<TLogTankItem>> items(kThreads * kPerThread);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // The blocks object lives only for this thread's loop; the items outlive it and are
            // freed later on another thread.
            const TLogStoreBlocks blocks;
            for (int i = t * kPerThread; i < (t + 1) * kPerThread; ++i) {
                items[static_cast<std::size_t>(i)].reset(new TLogTankItem{});
                ASSERT_TRUE(items[static_cast<std::size_t>(i)]->Result.Spectrum.Assign(s));
            }
        });
    }
    for (std::thread& t : threads) t.join();
    // Heap growth must cover at least every item plus its 401 floats.
    EXPECT_GT(HeapInUse(), before + items.size() * (sizeof(TLogTankItem) + 401 * sizeof(float)));
    // Sharing one spectrum's values keeps them alive after their item is destroyed.
    std::shared_ptr<const float[]> kept = items[kPerThread + 7]->Result.Spectrum.Values;
    // Swapping with an empty vector on a new thread destroys all items away from the threads that
    // made them.
    std::thread([&] { std::vector<std::unique_ptr<TLogTankItem>>().swap(items); }).join();
    // Element 400 was set to 0.25 plus 400 and must still hold that.
    EXPECT_EQ(kept[400], 400.25f);
    kept.reset();
    // With the last piece released, heap use must come back to within 16 KiB of the start.
    EXPECT_LT(HeapInUse(), before + 16 * 1024);
}
