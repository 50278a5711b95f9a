/*
 * Tests the view page's window-free rules by calling each free function and comparing its result
 * with worked values. The rules covered are the exposure lists and how a chosen or typed exposure
 * becomes a worker time, pane sizes kept in an ini file, the first instrument's PFD band, save and
 * report file names, and counts and lookups over a data table. The splitter fixture points
 * LUMORA_CONFIG_DIR at a fresh temporary folder for each test and clears it afterwards, so every
 * read starts without a settings file.
 */
#include "pages/view/view_page_rules.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/settings/ini_file.h"
#include "app/store/data_table.h"
#include "app/store/omlex_cds.h"
#include "app/store/sp_tank_q.h"
#include "support/pages_fixture.h"

namespace {

// The millisecond list runs 6 to 1000 ms with 100 ms preselected; the microsecond list runs 300 to
// 1000000 us with 1000 us preselected.
TEST(ViewPageRulesTest, ExposureListsAndTheExposureACaptureTakes) {
    const TExposureList ms = ViewExposureList(false);
    ASSERT_EQ(ms.Items.size(), 23);
    EXPECT_EQ(ms.Items.front(), "6 ms");
    EXPECT_EQ(ms.Items.back(), "1000 ms");
    EXPECT_EQ(ms.Items[ms.Selected], "100 ms");
    const TExposureList us = ViewExposureList(true);
    ASSERT_EQ(us.Items.size(), 35);
    EXPECT_EQ(us.Items.front(), "300 us");
    EXPECT_EQ(us.Items.back(), "1000000 us");
    EXPECT_EQ(us.Items[us.Selected], "1000 us");

    // With the first flag set, index 5 still gives 13 and not the list's entry at 5. With it
    // clear, index 13 reads its entry, "100 ms", as 100.
    EXPECT_EQ(ChosenExposureTime(true, 5, ms.Items, "", false), 13);
    EXPECT_EQ(ChosenExposureTime(false, 13, ms.Items, "", false), 100);
    // Index -1 means no list entry, so the typed text is parsed instead; text that is no number
    // gives kNoTypedExposure.
    EXPECT_EQ(ChosenExposureTime(false, -1, ms.Items, "250 ms", false), 250);
    EXPECT_EQ(ChosenExposureTime(false, -1, us.Items, "4500", true), 4500);
    EXPECT_EQ(ChosenExposureTime(false, -1, ms.Items, "abc", false), kNoTypedExposure);
    // A decimal point or comma is kept, the nearest whole time taken.
    EXPECT_EQ(ChosenExposureTime(false, -1, us.Items, "2500,5 us", true), 2501);
    EXPECT_EQ(ChosenExposureTime(false, -1, us.Items, "2500.5", true), 2501);
    // A comma and a point together make no number, and neither is taken as a thousands separator.
    EXPECT_EQ(ChosenExposureTime(false, -1, ms.Items, "12,5.0", false), kNoTypedExposure);
    // A unit typed with the time is converted to the list's unit: 5 ms is 5000 us, and 250000 us
    // is 250 ms.
    EXPECT_EQ(ChosenExposureTime(false, -1, us.Items, "5 ms", true), 5000);
    EXPECT_EQ(ChosenExposureTime(false, -1, ms.Items, "250000 us", false), 250);
}

TEST(ViewPageRulesTest, TypedExposuresAreCheckedInTheInstrumentsUnit) {
    // Each case gives the typed text, the instrument's illuminance and long-exposure flags, and
    // the expected outcome. The two flags set the accepted range: illuminance caps milliseconds at
    // 1000 rather than 20000, and long exposure works in microseconds from 300.
    struct Case {
        const char* text;
        bool illuminance, longExposure, accepted;
        int worker;
        const char* box;
    };
    const Case cases[] = {
        {"5", true, false, false, 100, "100 ms"},
        {"abc", true, false, false, 100, "100 ms"},
        {"6", true, false, true, 6, "6 ms"},
        {"1000", true, false, true, 1000, "1000 ms"},
        {"20000", true, false, false, 100, "100 ms"},
        {"20000", false, false, true, 20000, "20000 ms"},
        {"20001", false, false, false, 100, "100 ms"},
        // Typed texts are read as numbers, never by dropping characters:
        // "1e3" is no number (not 13), 2500,5 and 2500.5 us are 2501 us (not
        // 25005), and 5,4 ms is 5 ms, below the range.
        {"1e3", true, false, false, 100, "100 ms"},
        {"2500,5", true, true, true, 2501, "2501 us"},
        {"2500.5", true, true, true, 2501, "2501 us"},
        {" 2500,4 us ", true, true, true, 2500, "2500 us"},
        {"250,5 ms", true, false, true, 251, "251 ms"},
        {"5,4", true, false, false, 100, "100 ms"},
        {"5,5", true, false, true, 6, "6 ms"},
        {"1,2,3", true, false, false, 100, "100 ms"},
        {"25 00", true, false, false, 100, "100 ms"},
        {"250", true, true, false, 1000, "1000 us"},
        {"300 us", true, true, true, 300, "300 us"},
        {"1000000", false, true, true, 1000000, "1000000 us"},
        {"-20", false, false, false, 100, "100 ms"},
        // A time typed in the other unit is the time typed, never its bare
        // number in the box's unit: 5000 ms is 5000000 us (out of range, not
        // 5000 us), 2,5 ms is 2500 us, 7500 us is 8 ms, 500 us below 6 ms.
        {"5000 ms", true, true, false, 1000, "1000 us"},
        {"2,5 ms", true, true, true, 2500, "2500 us"},
        {"7500 us", true, false, true, 8, "8 ms"},
        {"500 us", false, false, false, 100, "100 ms"},
    };
    // A refused text leaves the time in force, 100 ms or 1000 us, in both the worker and the box.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TTypedExposure t = CheckTypedExposure(c.text, c.illuminance, c.longExposure);
        EXPECT_EQ(t.Accepted, c.accepted);
        EXPECT_EQ(t.WorkerTime, c.worker);
        EXPECT_EQ(t.BoxText, c.box);
        // Only a refused microsecond entry asks the box to select entry 7; every other case leaves
        // the selection alone with -1.
        EXPECT_EQ(t.SelectIndex, !c.accepted && c.longExposure ? 7 : -1);
        // Plain times never touch the averaging control; only the two "mix" texts below set
        // ShowAveraging, and neither is accepted as a time.
        EXPECT_FALSE(t.ShowAveraging.has_value());
    }
    const TTypedExposure up = CheckTypedExposure("mix up", true, false);
    EXPECT_FALSE(up.Accepted);
    EXPECT_EQ(up.ShowAveraging, std::optional<bool>(true));
    EXPECT_EQ(up.BoxText, "100 ms");
    EXPECT_EQ(CheckTypedExposure("mix out", true, true).ShowAveraging, std::optional<bool>(false));
}

// Each test gets its own config folder, so defaults, bad values and writes cannot leak between
// tests.
class SplitterTest : public ::testing::Test {
protected:
    SplitterTest() { qputenv("LUMORA_CONFIG_DIR", QFile::encodeName(dir.path())); }
    ~SplitterTest() override { qunsetenv("LUMORA_CONFIG_DIR"); }
    // Writes tivon.ini byte for byte, so malformed values reach the reader unchanged.
    void Write(const QByteArray& text) {
        QFile f(dir.path() + QStringLiteral("/tivon.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QTemporaryDir dir;
};

TEST_F(SplitterTest, SizesTakeTheirDefaultsAndStayInRange) {
    std::optional<TSplitterSizes> s = ReadSplitterSizes();
    ASSERT_TRUE(s);
    EXPECT_EQ((std::array{s->Upper, s->Cie, s->Lower, s->QuickView}),
              (std::array{100, 300, 300, 300}));

    // Only SPLITTER1's 250 is taken. A non-number, 20 (too small) and a value past int range all
    // fall back to their defaults.
    Write(
        "[FRVIEW_SPLITTER]\nSPLITTER1_MINSIZE=250\nSPLITTER2_MINSIZE=abc\nSPLITTER3_MINSIZE=20\n"
        "SPLITTER6_MINSIZE=99999999999\n");
    s = ReadSplitterSizes();
    ASSERT_TRUE(s);
    EXPECT_EQ((std::array{s->Upper, s->Cie, s->Lower, s->QuickView}),
              (std::array{250, 300, 300, 300}));

    // The write keeps 280 for the quick view in the file, but a read brings it back as the default
    // 300.
    ASSERT_TRUE(WriteSplitterSizes({420, 310, 640, 280}));
    s = ReadSplitterSizes();
    EXPECT_EQ((std::array{s->Upper, s->Cie, s->Lower, s->QuickView}),
              (std::array{420, 310, 640, 300}));
    const IniFile file(dir.path() + QStringLiteral("/tivon.ini"));
    EXPECT_EQ(file.readString("FRVIEW_SPLITTER", "SPLITTER6_MINSIZE", ""),
              "280");  // written as it stood

    // An empty config folder makes reading return no sizes and writing fail, rather than using the
    // working directory.
    qputenv("LUMORA_CONFIG_DIR", "");
    EXPECT_FALSE(ReadSplitterSizes());
    EXPECT_FALSE(WriteSplitterSizes({}));
}

TEST(ViewPageRulesTest, FirstInstrumentsPfdBand) {
    // The HT500N starts at 350..800 nm; any other model, even an empty one, gets 380..780 nm.
    EXPECT_EQ(DefaultPfdBand("HT500N").StartNm, 350);
    EXPECT_EQ(DefaultPfdBand("HT500N").EndNm, 800);
    EXPECT_EQ(DefaultPfdBand("KX-2760").StartNm, 380);
    EXPECT_EQ(DefaultPfdBand("").EndNm, 780);
}

TEST(ViewPageRulesTest, FileNamesOfSavedItems) {
    // "ZIRI_" goes before the file name only, with either separator style. It is not repeated when
    // the name already has it, and a folder starting with it does not count.
    EXPECT_EQ(AddSavePrefix("/data/run.txt"), "/data/ZIRI_run.txt");
    EXPECT_EQ(AddSavePrefix("C:\\data\\run.txt"), "C:\\data\\ZIRI_run.txt");
    EXPECT_EQ(AddSavePrefix("/data/ZIRI_run.txt"), "/data/ZIRI_run.txt");
    EXPECT_EQ(AddSavePrefix("/ZIRI_data/run.txt"), "/ZIRI_data/run.txt");
    EXPECT_EQ(AddSavePrefix("run"), "ZIRI_run");

    // Only the last path component's extension is replaced, so the dot in "d.x" is kept; the
    // extension match ignores case.
    EXPECT_EQ(WithExtension("/d.x/run", ".txt"), "/d.x/run.txt");
    EXPECT_EQ(WithExtension("/d/run.dat", ".txt"), "/d/run.txt");
    EXPECT_EQ(WithoutExtension("run.TXT", ".txt"), "run");
    EXPECT_EQ(WithoutExtension("rep.pdf", ".pdf"), "rep");
    EXPECT_EQ(NumberedName("rep", 4), "rep-004");

    // Any chosen extension, in either case, is dropped and ".txt" added. A run of one gets no
    // number.
    for (const char* chosen : {"/d/run", "/d/run.txt", "/d/run.TXT"}) {
        SCOPED_TRACE(chosen);
        EXPECT_EQ(RunFileName(chosen, 3, 0, ""), "/d/ZIRI_run-000.txt");
        EXPECT_EQ(RunFileName(chosen, 3, 2, ""), "/d/ZIRI_run-002.txt");
        EXPECT_EQ(RunFileName(chosen, 1, 0, ""), "/d/ZIRI_run.txt");
    }
    EXPECT_EQ(RunFileName("/d/ZIRI_run", 2, 1, ""), "/d/ZIRI_run-001.txt");
    // A goniometric sub-model's angle with its degree sign (bytes A2 58).
    EXPECT_EQ(RunFileName("/d/run", 1, 0, "KX2773_30\xA2\x58"),
              QStringLiteral("/d/ZIRI_run_30\u00B0.txt"));
    // An ID text cannot lead out of the folder.
    EXPECT_EQ(IdTextSuffix("A_/../x\x01y"), "__.._x_");  // one character less than the bytes
    // Slashes in the ID become underscores, so the suffix "__.._et" stays part of a file name
    // inside /d.
    EXPECT_EQ(RunFileName("/d/run", 1, 0, "A_/../etc"), "/d/ZIRI_run__.._et.txt");

    // A memo that only repeats the file's name is not written; any other memo is kept.
    EXPECT_EQ(MemoForFile("spectrum", "0003_/data/spectrum.txt"), "");
    EXPECT_EQ(MemoForFile("lamp 2", "0003_/data/spectrum.txt"), "lamp 2");
    EXPECT_EQ(MemoForFile("0004", "0004"), "");
}

// A run's numbers take as many digits as its largest needs (at least three),
// so the names of a long run sort in the order it wrote them.
TEST(ViewPageRulesTest, RunNumbersSortInTheRunsOrder) {
    // Count is the run's size and K the item's number in it.
    struct Case {
        int Count, K;
        const char* File;    // RunFileName of "/d/run" (numbers from 0)
        const char* Report;  // ReportRunFileName of "/d/rep" (numbers from 1)
    };
    const Case cases[] = {
        {2, 1, "/d/ZIRI_run-001.txt", "/d/rep-001"},
        {999, 998, "/d/ZIRI_run-998.txt", "/d/rep-998"},
        {1000, 999, "/d/ZIRI_run-999.txt", "/d/rep-0999"},
        {1000, 7, "/d/ZIRI_run-007.txt", "/d/rep-0007"},
        {1001, 1000, "/d/ZIRI_run-1000.txt", "/d/rep-1000"},
        {1001, 7, "/d/ZIRI_run-0007.txt", "/d/rep-0007"},
        {2000, 42, "/d/ZIRI_run-0042.txt", "/d/rep-0042"},
        {100000, 5, "/d/ZIRI_run-00005.txt", "/d/rep-000005"},
    };
    // Run files number from 0, so the width is the digit count of Count-1; reports number from 1,
    // so it is that of Count. At least three digits are used. For Count 1000 that gives run "999"
    // but report "0999"; for 100000, five digits against six.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Count);
        EXPECT_EQ(RunFileName("/d/run", c.Count, c.K, ""), c.File);
        EXPECT_EQ(ReportRunFileName("/d/rep", c.Count, c.K), c.Report);
    }
    // The names of a run of 2,000, sorted, are the run's order.
    QStringList names;
    // Equal widths within one run make a plain string sort reproduce the write order.
    for (int k = 0; k < 2000; ++k) names << RunFileName("/d/run", 2000, k, "");
    QStringList sorted = names;
    sorted.sort();
    EXPECT_EQ(sorted, names);
}

TEST(ViewPageRulesTest, ReportNamesAndProgress) {
    for (const char* chosen : {"/d/rep", "/d/rep.pdf", "/d/rep.PDF"}) {
        SCOPED_TRACE(chosen);
        // A ".pdf" of any case is dropped. Numbering starts at 1, and a single report keeps the
        // bare name.
        EXPECT_EQ(ReportRunFileName(chosen, 4, 1), "/d/rep-001");
        EXPECT_EQ(ReportRunFileName(chosen, 4, 4), "/d/rep-004");
        EXPECT_EQ(ReportRunFileName(chosen, 1, 1), "/d/rep");
    }
    // One HT300N report (1 page) then another (2 pages): 0, 33, 100.
    const int pages = ReportPageCount("HT300N") + ReportPageCount("KX-2760");
    // The gauge is pages written times 100 over all pages. One of 3 pages gives 33, truncated, and
    // zero pages gives 0 instead of a division by zero.
    EXPECT_EQ(ReportGauge(0, pages), 0);
    EXPECT_EQ(ReportGauge(1, pages), 33);
    EXPECT_EQ(ReportGauge(3, pages), 100);
    EXPECT_EQ(ReportGauge(0, 0), 0);
}

TEST(ViewPageRulesTest, ListCountsByStateAndModel) {
    TDataTable table;
    TOmlexCDS cds(&table, '.');
    const char16_t* models[] = {u"HT300N", u"KX-2760", u"VS900N", u"HT300N"};
    const int states[] = {1, 0, 1, 0};
    for (int i = 0; i < 4; ++i) {
        const std::unique_ptr<TSPTankItem> item = NewTankItem();
        // Names are zero-padded to four digits, "0000" to "0003".
        CopyToField(item->Name, QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')));
        CopyToField(item->Model, models[i]);
        item->State = states[i];
        cds.AddRow(item.get());
    }
    const TViewListCounts c = ViewListCounts(table);
    EXPECT_EQ(c.Rows, 4);
    EXPECT_EQ(c.CheckedRows, 2);
    // HT300N rows count one report page and other models two. The checked rows are HT300N and
    // VS900N, so 1 + 2.
    EXPECT_EQ(c.ReportPages, 1 + 2 + 2 + 1);
    EXPECT_EQ(c.CheckedReportPages, 1 + 2);
    EXPECT_EQ(ViewListCounts(TDataTable()).Rows, 0);
}

TEST(ViewPageRulesTest, RowsByNameCheckAndMemo) {
    TDataTable table;
    ASSERT_TRUE(table.AddFieldDef(QStringLiteral("State"), kFieldBoolean, 0, false));
    ASSERT_TRUE(table.AddFieldDef(QStringLiteral("Name"), kFieldWideString, 256, false));
    ASSERT_TRUE(table.AddFieldDef(QStringLiteral("Memo"), kFieldWideString, 256, false));
    ASSERT_TRUE(table.CreateDataSet());
    ASSERT_TRUE(table.Open());
    struct Row {
        bool state;
        const char* name;
        const char* memo;
    };
    // A name twice: the first row of it counts.
    for (const Row& r : {Row{false, "0001", "lamp"}, Row{true, "0002", ""},
                         Row{true, "0001", "other"}, Row{false, "0003", "desk"}}) {
        ASSERT_TRUE(table.Append());
        table.SetField(u"State", r.state);
        table.SetField(u"Name", QString::fromLatin1(r.name));
        table.SetField(u"Memo", QString::fromLatin1(r.memo));
        ASSERT_TRUE(table.Post());
    }
    // A duplicated name resolves to its first row, and a missing name gives -1.
    EXPECT_EQ(ViewRowOf(table, "0001"), 0);
    EXPECT_EQ(ViewRowOf(table, "0003"), 3);
    EXPECT_EQ(ViewRowOf(table, "0004"), -1);
    EXPECT_EQ(ViewRowName(table, 2), "0001");
    EXPECT_TRUE(ViewRowChecked(table, 1));
    EXPECT_FALSE(ViewRowChecked(table, 3));
    // All names come in row order with duplicates kept; the checked list keeps only rows whose
    // State is set.
    EXPECT_EQ(ViewRowNames(table, false), (QStringList{"0001", "0002", "0001", "0003"}));
    EXPECT_EQ(ViewRowNames(table, true), (QStringList{"0002", "0001"}));
    EXPECT_EQ(ViewRowMemo(table, "0001"), "lamp");
    EXPECT_EQ(ViewRowMemo(table, "0003"), "desk");
    EXPECT_EQ(ViewRowMemo(table, "0004"), "");
    // A memo that only repeats the name is not written.
    EXPECT_EQ(ViewFileMemo(table, "0001"), "lamp");
    // Row 3's memo is set equal to its name, so the file memo comes back empty.
    ASSERT_TRUE(table.EditRow(3));
    table.SetField(u"Memo", QStringLiteral("0003"));
    ASSERT_TRUE(table.Post());
    EXPECT_EQ(ViewFileMemo(table, "0003"), "");
    EXPECT_TRUE(ViewRowNames(TDataTable(), false).isEmpty());
}

}  // namespace
