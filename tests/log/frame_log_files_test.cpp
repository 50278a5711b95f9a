// The data-logging page's files: the temporary file of a run, Load, Delete,
// the text saves (bytes of the log table goldens) and the report command.
#include <sys/resource.h>

#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineSeries>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QValueAxis>
#include <csignal>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "app/box_shot.h"
#include "app/settings/sp_lang.h"
#include "app/store/heap_trim.h"
#include "app/store/log_item.h"
#include "app/store/qr_item_info.h"
#include "app/store/quantity_text.h"
#include "dialogs/switch_button.h"
#include "files/file_fixture.h"
#include "files/log_table.h"
#include "log/log_chart.h"
#include "log/log_page_fixture.h"
#include "log/log_report.h"
#include "reports/report_test_support.h"

namespace {

using namespace files_test;

// A log item with the file tests' fixed record.
TLogTankItem* logItem(const char16_t* model, const char16_t* memo = u"", std::uint32_t cct = 2856) {
    TLogTankItem* item = LogItemOf(fixedItem(model)).release();
    item->Memo = LogItemText(QStringView(memo));
    item->Result.Cct = cct;
    return item;
}

std::string readFile(const QString& path) { return TempFiles::readPath(path); }

int occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

// Records what the page hands to the report.
class FakeLogReport final : public TLogReport {
public:
    void ApplyLanguage(const QString&) override {}
    bool ExportReport(const TLogReportColumns& c, const std::vector<TLogTankItem*>& items,
                      const IniFile* file, const QString& code, const QString& pdfPath) override {
        columns = c;
        itemCount = items.size();
        langFile = file;
        langCode = code;
        paths << pdfPath;
        return answer;
    }
    TLogReportColumns columns;
    std::size_t itemCount = 0;
    const IniFile* langFile = nullptr;
    QString langCode;
    QStringList paths;
    bool answer = true;
};

class LogFilesTest : public LogPageFixture, public ::testing::Test {
protected:
    LogFilesTest() {
        // The shipped language file, so that every message has its text.
        QDir(resources.path()).mkpath("lang");
        QFile::copy(LUMORA_SOURCE_DIR "/resources/lang/glang.ini",
                    resources.filePath("lang/glang.ini"));
        qputenv("LUMORA_RESOURCE_DIR", QFile::encodeName(resources.path()));
        lang = std::make_unique<TSpLang>();
        context.Lang = lang.get();
    }
    ~LogFilesTest() override {
        page.reset();
        qunsetenv("LUMORA_RESOURCE_DIR");
    }
    TframeLog& Page(TLogReport* report) {
        if (!page) {
            TLogPageServices s;
            s.Timing = &timing;
            s.Now = [this] { return now; };
            page = std::make_unique<TframeLog>(context, report, s);
        }
        return *page;
    }
    TframeLog& Page() { return Page(&report); }
    QString text(const char* key) const { return lang->GetMessage(QLatin1String(key)); }
    QString box(const char* title, const char* key) const { return text(title) + ": " + text(key); }
    QString at(const char* name) const { return dir.filePath(QLatin1String(name)); }
    void fill(std::initializer_list<TLogTankItem*> items) {
        for (TLogTankItem* i : items) Page().LogList().Add(std::unique_ptr<TLogTankItem>(i));
    }

    QTemporaryDir resources, dir;
    std::unique_ptr<TSpLang> lang;
    FakeLogReport report;
};

// ---- Temporary file ---------------------------------------------------------------

TEST_F(LogFilesTest, TemporaryFileHeaderOnceLinesPerSampleAppendAfterStopDeleteAsksAgain) {
    TframeLog& p = Page();
    p.sSaveDataInst->setChecked(true);
    rec.Files.NextSave = at("run1");
    std::unique_ptr<TLogTankItem> a(logItem(u"RX610T")), b(logItem(u"RX610T")),
        c(logItem(u"RX610T"));
    // First run: the location is asked, header and one line per sample.
    ASSERT_TRUE(p.PrepareTemporaryFile());
    EXPECT_EQ(rec.Boxes.Shown,
              QStringList{"Confirmation: Assign a location to create a temporary file."});
    EXPECT_EQ(p.TemporaryFilePath(), at("run1.xls"));
    p.AppendTemporaryLine(a.get());
    p.AppendTemporaryLine(b.get());
    std::string t = readFile(at("run1.xls"));
    EXPECT_EQ(occurrences(t, "\r\n"), 3);
    EXPECT_EQ(occurrences(t, "Model Name\t"), 1);
    // Second run after Stop: no question, lines appended without a header.
    rec.Files.Calls.clear();
    ASSERT_TRUE(p.PrepareTemporaryFile());
    EXPECT_TRUE(rec.Files.Calls.isEmpty());
    p.AppendTemporaryLine(c.get());
    t = readFile(at("run1.xls"));
    EXPECT_EQ(occurrences(t, "\r\n"), 4);
    EXPECT_EQ(occurrences(t, "Model Name\t"), 1);
    TLogTankItems back;
    EXPECT_EQ(ReadLogTableFile(at("run1.xls"), back), kLogReadDone);
    EXPECT_EQ(back.size(), 3u);
    // Delete removes the file and hands the samples' memory back (a trim off
    // the window thread); the next Start asks again.
    const int trims = HeapTrimCount();
    p.tbtnDeleteLogClick();
    EXPECT_EQ(HeapTrimCount(), trims + 1);
    EXPECT_TRUE(WaitHeapTrimmed(20000));
    EXPECT_FALSE(QFile::exists(at("run1.xls")));
    EXPECT_TRUE(p.TemporaryHeaderDue());
    rec.Boxes.Shown.clear();
    rec.Files.NextSave = at("run2");
    ASSERT_TRUE(p.PrepareTemporaryFile());
    EXPECT_EQ(rec.Files.Calls.size(), 1);
    p.AppendTemporaryLine(a.get());
    // Closing the page leaves the file on disk.
    page.reset();
    EXPECT_EQ(occurrences(readFile(at("run2.xls")), "\r\n"), 2);
}

TEST_F(LogFilesTest, TemporaryFileNameOverwriteQuestionAndRefusals) {
    TframeLog& p = Page();
    std::unique_ptr<TLogTankItem> a(logItem(u"RX610T"));
    // Unticked at Start: nothing asked; ticked during the run: nothing
    // written until the next Start, which asks for the file.
    EXPECT_TRUE(p.PrepareTemporaryFile());
    p.sSaveDataInst->setChecked(true);
    p.AppendTemporaryLine(a.get());
    EXPECT_TRUE(rec.Files.Calls.isEmpty());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    // A name ending in ".xls" still gets ".xls"; an existing file of the
    // final name is replaced only when the user agrees.
    ASSERT_TRUE(WriteAll(at("run1.xls.xls"), "keep"));
    rec.Files.NextSave = at("run1.xls");
    rec.Boxes.NextAnswer = TMessageBoxes::Cancel;
    EXPECT_FALSE(p.PrepareTemporaryFile());
    EXPECT_EQ(rec.Boxes.Shown.last(),
              text("M_WARNING") + ": " + text("M_BIN_SAVE_OVERWRITE") + at("run1.xls.xls"));
    EXPECT_EQ(readFile(at("run1.xls.xls")), "keep");
    rec.Boxes.NextAnswer = TMessageBoxes::Ok;
    ASSERT_TRUE(p.PrepareTemporaryFile());
    EXPECT_EQ(readFile(at("run1.xls.xls")), "");
    // Cancelled dialog: Start ends.
    p.tbtnDeleteLogClick();
    rec.Files.NextSave.clear();
    EXPECT_FALSE(p.PrepareTemporaryFile());
    // A folder that is not there: the save failure, Start ends.
    rec.Boxes.Shown.clear();
    rec.Files.NextSave = at("no/such/run");
    EXPECT_FALSE(p.PrepareTemporaryFile());
    EXPECT_EQ(rec.Boxes.Shown.last(), text("M_BIN_SAVE_FAIL"));
    // Any characters and length are a plain name.
    const QString odd = at("a;b $(x) `y` ") + QString(200, u'z');
    rec.Files.NextSave = odd;
    ASSERT_TRUE(p.PrepareTemporaryFile());
    EXPECT_TRUE(QFile::exists(odd + ".xls"));
}

TEST_F(LogFilesTest, AFailedLineWarnsOncePerRunAndTheRunKeepsItsSamples) {
    TframeLog& p = Page();
    p.sSaveDataInst->setChecked(true);
    rec.Files.NextSave = at("full");
    ASSERT_TRUE(p.PrepareTemporaryFile());
    rec.Boxes.Shown.clear();
    std::unique_ptr<TLogTankItem> a(logItem(u"RX610T"));
    // Writes beyond 64 bytes fail (file size limit, its signal ignored).
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    for (int i = 0; i < 3; ++i) p.AppendTemporaryLine(a.get());
    const QStringList firstRun = rec.Boxes.Shown;
    ASSERT_TRUE(p.PrepareTemporaryFile());  // the next run
    p.AppendTemporaryLine(a.get());
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    const QString warning =
        text("M_WARNING") + ": " + text("M_LOG_TEMP_FILE_WRITE_FAIL") + " " + at("full.xls");
    EXPECT_EQ(firstRun, QStringList{warning});
    EXPECT_EQ(rec.Boxes.Shown.count(warning), 2);
    EXPECT_FALSE(text("M_LOG_TEMP_FILE_WRITE_FAIL").startsWith("Put Right"));
}

// ---- Load and Delete -------------------------------------------------------------------

// A log of many rows loads off the window thread: the window handles its
// events (a timer keeps ticking) while the file is read and its rows
// computed, and again between the chart's lines while they are filled; the
// rows, and the chart's every sample, are those the file reads as (the
// reader on the calling thread) and the chart's value axis fits them. A
// file whose last row was cut loads its whole rows and says so.
TEST_F(LogFilesTest, LoadReadsOffTheWindowThreadAndTellsACutLastRow) {
    std::vector<std::unique_ptr<TLogTankItem>> items;
    std::vector<TLogTankItem*> list;
    for (int i = 0; i < 1500; ++i) {
        items.emplace_back(logItem(u"HT300N", u"", 2856 + i % 97));
        items.back()->Result.Lux = 100.0f + static_cast<float>(i % 13);
        list.push_back(items.back().get());
    }
    ASSERT_TRUE(WriteLogTableFile(at("big.txt"), list, 1, '.'));
    TframeLog& p = Page();
    p.resize(1000, 700);
    p.show();
    int ticks = 0;
    int ticksWhileFilling = 0;
    QTimer timer, turn;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    // Every turn of the event loop: the rows are in, the chart not yet whole.
    QObject::connect(&turn, &QTimer::timeout,
                     [&] { ticksWhileFilling += !p.LogList().Items.empty() && !p.LogFinished(); });
    timer.start(5);
    turn.start(0);
    rec.Files.NextOpen = at("big.txt");
    p.tbtnLoadLogClick();
    timer.stop();
    turn.stop();
    EXPECT_EQ(rec.Boxes.Shown, QStringList{text("M_LOG_LOAD_SUCCESS")});
    ASSERT_EQ(p.LogList().Items.size(), 1500u);
    EXPECT_GT(ticks, 2);
    EXPECT_GT(ticksWhileFilling, 0);
    // The rows as the file reads on this thread, value for value.
    {
        TLogTankItems back;
        ASSERT_EQ(ReadLogTableFile(at("big.txt"), back), kLogReadDone);
        std::string loaded, direct;
        const TLogColumns columns = LogTableColumns(*back.front(), 1);
        for (const auto& item : p.LogList().Items) AppendLogRow(loaded, columns, *item, '.');
        for (const auto& item : back) AppendLogRow(direct, columns, *item, '.');
        EXPECT_EQ(loaded, direct);
    }
    // Every series holds a sample of every row; the shown half is shown.
    TLogtm& chart = *p.LogChart();
    const std::vector<QLineSeries*> series = chart.QuantitySeries();
    ASSERT_EQ(series.size(), static_cast<std::size_t>(kLogQuantities));
    for (int i = 0; i < kLogQuantities; ++i) {
        const QLineSeries* s = series[static_cast<std::size_t>(i)];
        SCOPED_TRACE(s->name().toStdString());
        EXPECT_EQ(s->name(), p.lLogV[i]->text());
        EXPECT_EQ(s->isVisible(), p.scbLogV[i]->isChecked() && i < kLogQuantities / 2);
        const TLogQuantitySource source = LogQuantitySource(s->name());
        const QList<QPointF>& samples = chart.SeriesPoints(s);
        ASSERT_EQ(samples.size(), 1500);
        for (int k = 0; k < 1500; ++k)
            ASSERT_EQ(samples[k], QPointF(k + 1, LogHistoryValue(source, *p.LogList().Items[k])))
                << k;
        if (s->isVisible()) {
            EXPECT_GT(s->count(), 0);
        }
    }
    EXPECT_EQ(chart.GetXMax(), 1500);
    const double yMin = chart.AxisY()->min(), yMax = chart.AxisY()->max();
    chart.SetYAutomatic();
    EXPECT_EQ(chart.AxisY()->min(), yMin);
    EXPECT_EQ(chart.AxisY()->max(), yMax);
    p.tbtnDeleteLogClick();
    // The same file cut inside its last row.
    std::string bytes = readFile(at("big.txt"));
    bytes.resize(bytes.size() - 100);
    ASSERT_TRUE(WriteAll(at("cut.txt"), QByteArray::fromStdString(bytes)));
    rec.Boxes.Shown.clear();
    rec.Files.NextOpen = at("cut.txt");
    p.tbtnLoadLogClick();
    EXPECT_EQ(rec.Boxes.Shown, QStringList{text("M_LOG_LOAD_LAST_ROW_CUT")});
    EXPECT_EQ(p.LogList().Items.size(), 1499u);
    EXPECT_TRUE(p.LogFinished());
}

// The columns made again from a long log (the column set-up dialog's
// commit): the points are made off the window thread and the lines filled
// one at a time, the window handling its events meanwhile; every sample is
// the item's value.
TEST_F(LogFilesTest, ColumnsOfALongLogAreMadeWhileTheWindowHandlesItsEvents) {
    TframeLog& p = Page();
    std::unique_ptr<TLogTankItem> proto(logItem(u"HT300N"));
    const int n = static_cast<int>(kLongLogItems);
    for (int k = 0; k < n; ++k) {
        auto item = std::make_unique<TLogTankItem>(*proto);
        item->Result.Cct = 2000 + static_cast<std::uint32_t>(k % 1000);
        p.LogList().Add(std::move(item));
    }
    int turns = 0;
    QTimer turn;
    QObject::connect(&turn, &QTimer::timeout, [&] { ++turns; });
    turn.start(0);
    p.LoadColumns();
    turn.stop();
    EXPECT_GT(turns, 0);
    const std::vector<QLineSeries*> series = p.LogChart()->QuantitySeries();
    ASSERT_EQ(series.size(), static_cast<std::size_t>(kLogQuantities));
    for (const QLineSeries* s : series) {
        SCOPED_TRACE(s->name().toStdString());
        const TLogQuantitySource source = LogQuantitySource(s->name());
        const QList<QPointF>& samples = p.LogChart()->SeriesPoints(s);
        ASSERT_EQ(samples.size(), n);
        for (int k = 0; k < n; k += 997)
            EXPECT_EQ(samples[k], QPointF(k + 1, LogHistoryValue(source, *p.LogList().Items[k])));
    }
    EXPECT_FALSE(p.LogChart()->HandOverPoints());
}

// Samples never saved: Delete asks first, and Cancel keeps the log and its
// temporary file; after a save it asks no more. Once the file is removed
// its path is forgotten: another file that takes the name later stays.
TEST_F(LogFilesTest, DeleteAsksWhileSamplesAreUnsavedAndForgetsTheRemovedFile) {
    TframeLog& p = Page();
    p.sSaveDataInst->setChecked(true);
    rec.Files.NextSave = at("run1");
    ASSERT_TRUE(p.PrepareTemporaryFile());
    std::unique_ptr<TLogTankItem> a(logItem(u"RX610T"));
    TMeasureResult* r = SpcNewResult();
    ASSERT_NE(r, nullptr);
    p.AddSample(r);
    p.AddSample(r);
    SpcFreeResult(r);
    ASSERT_EQ(p.LogList().Items.size(), 2u);
    EXPECT_TRUE(p.HasUnsavedSamples());
    rec.Boxes.Shown.clear();
    rec.Boxes.NextAnswer = TMessageBoxes::Cancel;
    p.tbtnDeleteLogClick();
    EXPECT_EQ(rec.Boxes.Shown, QStringList{box("M_WARNING", "M_LOG_DELETE_UNSAVED")});
    EXPECT_EQ(p.LogList().Items.size(), 2u);
    EXPECT_TRUE(QFile::exists(at("run1.xls")));
    // Saved: Delete asks nothing.
    rec.Files.NextSave = at("kept");
    p.SaveLog(0);
    EXPECT_FALSE(p.HasUnsavedSamples());
    rec.Boxes.Shown.clear();
    p.tbtnDeleteLogClick();
    EXPECT_TRUE(rec.Boxes.Shown.isEmpty());
    EXPECT_TRUE(p.LogList().Items.empty());
    EXPECT_FALSE(QFile::exists(at("run1.xls")));
    EXPECT_EQ(p.TemporaryFilePath(), QString());
    // Another file of that name stays through a second Delete.
    ASSERT_TRUE(WriteAll(at("run1.xls"), "other"));
    p.tbtnDeleteLogClick();
    EXPECT_EQ(readFile(at("run1.xls")), "other");
}

// Load: a file that is no log or holds no rows loads nothing; a log is
// shown and finished until Delete.
TEST_F(LogFilesTest, LoadShowsTheFileFinishesTheLogAndRefusesLoadAndStartUntilDelete) {
    std::unique_ptr<TLogTankItem> a(logItem(u"HT300N")), b(logItem(u"HT300N", u"second", 6504));
    ASSERT_TRUE(WriteLogTableFile(at("saved.txt"), {a.get(), b.get()}, 1, '.'));
    TframeLog& p = Page();
    // Cancelled dialog: nothing.
    p.tbtnLoadLogClick();
    EXPECT_EQ(rec.Files.Calls, QStringList{"open All files (*.*)|*.*;"});
    EXPECT_TRUE(rec.Boxes.Shown.isEmpty());
    // A file that is no log: the list's message, the page stays empty.
    ASSERT_TRUE(WriteAll(at("other.txt"), "just some text\r\n"));
    rec.Files.NextOpen = at("other.txt");
    p.tbtnLoadLogClick();
    EXPECT_EQ(rec.Boxes.Shown, QStringList{text("M_LOG_LOAD_WRONG_FILE")});
    EXPECT_TRUE(p.LogList().Items.empty());
    EXPECT_FALSE(p.LogFinished());
    // A log table of its header alone: nothing was loaded, and the user is
    // told that the file holds no samples; the page stays as it was.
    {
        const std::string saved = readFile(at("saved.txt"));
        ASSERT_TRUE(WriteAll(at("header.txt"),
                             QByteArray::fromStdString(saved.substr(0, saved.find('\n') + 1))));
    }
    const int xMax = p.LogChart()->GetXMax();
    rec.Boxes.Shown.clear();
    rec.Boxes.Kinds.clear();
    rec.Files.NextOpen = at("header.txt");
    p.tbtnLoadLogClick();
    EXPECT_EQ(rec.Boxes.Shown, QStringList{text("M_LOG_LOAD_NO_SAMPLES")});
    EXPECT_EQ(rec.Boxes.Kinds, QStringList{"warning"});
    EXPECT_TRUE(p.LogList().Items.empty());
    EXPECT_FALSE(p.LogFinished());
    EXPECT_EQ(p.LogChart()->GetXMax(), xMax);
    for (const char* code : {"ENG", "DEU"}) {
        lang->SetLanguageCode(QLatin1String(code));
        SaveBoxShot(QStringLiteral("log_no_samples_%1").arg(QLatin1String(code)),
                    text("M_LOG_LOAD_NO_SAMPLES"));
    }
    lang->SetLanguageCode(QStringLiteral("ENG"));
    // A cell that holds no number (a note typed into the second row's CCT)
    // refuses the file, naming its line, column and cell in the user's
    // language; the page stays as it was.
    {
        std::string noted = readFile(at("saved.txt"));
        std::size_t cell = noted.find('\n', noted.find('\n') + 1) + 1;  // line 3
        for (int column = 0; column < 7; ++column) cell = noted.find('\t', cell) + 1;
        noted.replace(cell, noted.find('\t', cell) - cell, "warm");
        ASSERT_TRUE(WriteAll(at("noted.txt"), QByteArray::fromStdString(noted)));
    }
    for (const char* code : {"ENG", "DEU"}) {
        lang->SetLanguageCode(QLatin1String(code));
        rec.Boxes.Shown.clear();
        rec.Files.NextOpen = at("noted.txt");
        p.tbtnLoadLogClick();
        const QString why = text("M_LOG_LINE_NOT_NUMBER")
                                .replace(QLatin1String("%1"), QLatin1String("3"))
                                .replace(QLatin1String("%2"), QLatin1String("CCT(K)"))
                                .replace(QLatin1String("%3"), QLatin1String("warm"));
        EXPECT_EQ(rec.Boxes.Shown, QStringList{text("M_WARNING") + ": " + why}) << code;
        EXPECT_TRUE(
            why.startsWith(QLatin1String(std::string_view(code) == "ENG" ? "Line 3" : "Zeile 3")))
            << why.toStdString();
        EXPECT_TRUE(p.LogList().Items.empty());
        EXPECT_FALSE(p.LogFinished());
    }
    lang->SetLanguageCode(QStringLiteral("ENG"));
    // A saved log: its items, the log finished, the data set left empty.
    rec.Boxes.Shown.clear();
    rec.Files.NextOpen = at("saved.txt");
    p.tbtnLoadLogClick();
    EXPECT_EQ(rec.Boxes.Shown, QStringList{text("M_LOG_LOAD_SUCCESS")});
    ASSERT_EQ(p.LogList().Items.size(), 2u);
    EXPECT_EQ(p.LogList().Items[1]->Memo, "second");
    EXPECT_TRUE(p.LogFinished());
    EXPECT_EQ(p.DataSet().RecordCount(), 0);
    // The chart shows the loaded points.
    const auto series = p.LogChart()->QuantitySeries();
    ASSERT_FALSE(series.empty());
    for (const QLineSeries* s : series) EXPECT_EQ(s->count(), 2) << s->name().toStdString();
    // Load again and Start: refused.
    rec.Boxes.Shown.clear();
    p.tbtnLoadLogClick();
    p.tbtnLogGoClick();
    EXPECT_EQ(rec.Boxes.Shown, QStringList({box("M_CONFIRMATION", "M_LOG_DELETE_LOG_FIRST"),
                                            box("M_WARNING", "M_LOG_DELETE_LOG_FIRST")}));
    EXPECT_EQ(p.LogList().Items.size(), 2u);
    // Delete empties the log and lets a new one begin.
    p.tbtnDeleteLogClick();
    EXPECT_TRUE(p.LogList().Items.empty());
    EXPECT_FALSE(p.LogFinished());
    EXPECT_EQ(p.NextRecordIndex(), 1);
}

// ---- Text saves --------------------------------------------------------------------------

TEST_F(LogFilesTest, SaveKindsWriteTheLogTableGoldens) {
    const struct {
        const char16_t* model;
        int kind;
        const char* golden;
    } cases[] = {
        {u"RX410N", 0, "log_kind0_rx410n.txt"},
        {u"HT300N", 1, "log_kind1_ht300n.txt"},
        {u"HT300N", 2, "log_kind2_ht300n.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        page.reset();
        rec.Boxes.Shown.clear();
        rec.Boxes.Kinds.clear();
        fill({logItem(c.model), logItem(c.model, u"second row", 6504)});
        const QString path = at(c.golden);
        QFile::remove(path);
        rec.Files.NextSave = at(c.golden).replace(".txt", ".csv");
        if (c.kind == 0) {
            Page().miLogNoSpecSave->trigger();
        } else {
            Page().sModeSwitch->setChecked(c.kind == 1);
            Page().miLogGetSpecSave->trigger();
        }
        EXPECT_EQ(rec.Files.Calls.last(), "save Txt files (*.txt)|*.txt;");
        EXPECT_EQ(rec.Boxes.Shown, QStringList{box("M_CONFIRMATION", "M_BIN_SAVE_DONE")});
        EXPECT_EQ(rec.Boxes.Kinds, QStringList{"information"});  // "Saved." is no warning
        expectGolden(c.golden, readFile(path));
    }
}

// A log loaded from a file without a spectrum, saved with the spectrum (in
// either unit) and loaded again, shows its own values (LambdaP 780 and 455,
// LambdaPV 12.5, its X, Y and Z), not those of a dark spectrum.
TEST_F(LogFilesTest, ALogWithoutSpectrumSavedWithSpectrumLoadsWithItsOwnValues) {
    std::unique_ptr<TLogTankItem> a(logItem(u"HT300N")), b(logItem(u"HT300N", u"second", 6504));
    b->Result.PeakWl = 455.0f;
    b->Result.Xyz[0] = 12.25f;
    ASSERT_TRUE(WriteLogTableFile(at("plain.txt"), {a.get(), b.get()}, 0, '.'));
    const TLogTankItem* const written[] = {a.get(), b.get()};
    TframeLog& p = Page();
    for (const bool milliWatts : {true, false}) {
        SCOPED_TRACE(milliWatts ? "mW/m2" : "umol/(m2 s)");
        rec.Files.NextOpen = at("plain.txt");
        p.tbtnLoadLogClick();
        ASSERT_EQ(p.LogList().Items.size(), 2u);
        p.sModeSwitch->setChecked(milliWatts);
        QFile::remove(at("spectrum.txt"));
        rec.Files.NextSave = at("spectrum.csv");
        rec.Boxes.Shown.clear();
        p.miLogGetSpecSave->trigger();
        EXPECT_EQ(rec.Boxes.Shown, QStringList{box("M_CONFIRMATION", "M_BIN_SAVE_DONE")});
        p.tbtnDeleteLogClick();
        ASSERT_TRUE(p.LogList().Items.empty());
        rec.Files.NextOpen = at("spectrum.txt");
        p.tbtnLoadLogClick();
        ASSERT_EQ(p.LogList().Items.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            const TLogTankItem& shown = *p.LogList().Items[i];
            for (const char* name : {"LambdaP", "LambdaPV", "X", "Y", "Z", "CCT", "LUX", "CRI"})
                EXPECT_EQ(LogItemQuantityValue(name, &shown),
                          LogItemQuantityValue(name, written[i]))
                    << name << " of row " << i;
        }
        p.tbtnDeleteLogClick();
    }
}

TEST_F(LogFilesTest, SaveRefusalsOverwriteQuestionAndFailure) {
    TframeLog& p = Page();
    p.SaveLog(0);
    EXPECT_EQ(rec.Boxes.Shown, QStringList{box("M_CONFIRMATION", "M_LOG_NO_RECORD_TO_SAVE")});
    EXPECT_EQ(rec.Boxes.Kinds, QStringList{"warning"});
    EXPECT_TRUE(rec.Files.Calls.isEmpty());
    fill({logItem(u"RX610T")});
    // An existing log.txt: the question names it; Cancel writes nothing.
    ASSERT_TRUE(WriteAll(at("log.txt"), "old"));
    rec.Boxes.Shown.clear();
    rec.Files.NextSave = at("log.csv");
    rec.Boxes.NextAnswer = TMessageBoxes::Cancel;
    p.SaveLog(0);
    EXPECT_EQ(rec.Boxes.Shown,
              QStringList{text("M_WARNING") + ": " + text("M_BIN_SAVE_OVERWRITE") + at("log.txt")});
    EXPECT_EQ(readFile(at("log.txt")), "old");
    // A folder that is not there: the failure, not the success.
    rec.Boxes.Shown.clear();
    rec.Boxes.Kinds.clear();
    rec.Boxes.NextAnswer = TMessageBoxes::Ok;
    rec.Files.NextSave = at("no/such/log");
    p.SaveLog(1);
    EXPECT_EQ(rec.Boxes.Shown, QStringList{text("M_BIN_SAVE_FAIL")});
    EXPECT_EQ(rec.Boxes.Kinds, QStringList{"error"});  // "Saving failed." is no information
    EXPECT_EQ(p.LogList().Items.size(), 1u);
    // A value no reader could take back: the failure says why, no file.
    TLogTankItem* bad = logItem(u"RX610T");
    bad->Result.Xyz[0] = std::numeric_limits<float>::infinity();
    fill({bad});
    rec.Boxes.Shown.clear();
    rec.Files.NextSave = at("inf.txt");
    p.SaveLog(0);
    EXPECT_EQ(rec.Boxes.Shown,
              QStringList{text("M_BIN_SAVE_FAIL") + "\n" + text("M_FILE_VALUE_NOT_FINITE")});
    EXPECT_FALSE(QFile::exists(at("inf.txt")));
}

// ---- Report ----------------------------------------------------------------------------------

TEST_F(LogFilesTest, ItemQuantityValueReadsSpectralColumnsAndNamedQuantities) {
    std::unique_ptr<TLogTankItem> a(logItem(u"RX610T"));
    // The fixed spectrum is (i + 1) / 401 of the peak 12.5 from 380 nm.
    EXPECT_FLOAT_EQ(TframeLog::ItemQuantityValue(a.get(), "555nm"), 176.0f / 401.0f * 12.5f);
    EXPECT_FLOAT_EQ(TframeLog::ItemQuantityValue(a.get(), "380nm"), 1.0f / 401.0f * 12.5f);
    EXPECT_EQ(TframeLog::ItemQuantityValue(a.get(), "300nm"), 0.0f);
    EXPECT_EQ(TframeLog::ItemQuantityValue(a.get(), "781nm"), 0.0f);
    EXPECT_EQ(TframeLog::ItemQuantityValue(a.get(), "CCT"), 2856.0f);
    EXPECT_FLOAT_EQ(TframeLog::ItemQuantityValue(a.get(), "LUX"), 1234.5f);
}

TEST_F(LogFilesTest, ReportNamesColumnsOfTheShownHalfAndOutcome) {
    TframeLog& p = Page();
    p.miLogSaveReportClick();
    EXPECT_EQ(rec.Boxes.Shown, QStringList{box("M_CONFIRMATION", "M_LOG_NO_RECORD_TO_SAVE")});
    fill({logItem(u"RX610T"), logItem(u"RX610T", u"", 6500)});
    const char* names[] = {"CCT",  "LUX",   "555nm", "x",     "CRI",
                           "PPFD", "PFD-B", "PFD-G", "PFD-R", "PFD-FR"};
    for (int i = 0; i < kLogQuantities; ++i) p.SetQuantityName(i, names[i]);
    const struct {
        const char* chosen;
        const char* written;
    } cases[] = {{"rep", "rep.pdf"}, {"rep.PDF", "rep.pdf"}, {"rep.pdf.old", "rep.pdf.old.pdf"}};
    p.sModeSwitch->setChecked(true);
    for (const auto& c : cases) {
        rec.Boxes.Shown.clear();
        rec.Files.NextSave = at(c.chosen);
        p.miLogSaveReportClick();
        EXPECT_EQ(report.paths.last(), at(c.written));
        EXPECT_EQ(rec.Files.Calls.last(), "save PDF files (*.pdf;)|*.pdf;");
        EXPECT_EQ(rec.Boxes.Shown, QStringList{text("M_BIN_SAVE_DONE")});
    }
    EXPECT_EQ(report.itemCount, 2u);
    EXPECT_EQ(report.langCode, "ENG");
    EXPECT_EQ(report.langFile, lang->LanguageFile());
    EXPECT_EQ(report.columns[0].Name, "CCT");
    EXPECT_EQ(report.columns[0].Values, (std::vector<float>{2856.0f, 6500.0f}));
    EXPECT_EQ(report.columns[1].Unit, " lx");
    EXPECT_EQ(report.columns[2].Name, "555nm");
    EXPECT_FLOAT_EQ(report.columns[2].Values[0], 176.0f / 401.0f * 12.5f);
    // The umol half; an existing file: the question, Cancel exports nothing.
    p.sModeSwitch->setChecked(false);
    ASSERT_TRUE(WriteAll(at("rep.pdf"), "old"));
    rec.Files.NextSave = at("rep");
    rec.Boxes.NextAnswer = TMessageBoxes::Cancel;
    const int exports = report.paths.size();
    p.miLogSaveReportClick();
    EXPECT_EQ(report.paths.size(), exports);
    EXPECT_EQ(readFile(at("rep.pdf")), "old");
    rec.Boxes.NextAnswer = TMessageBoxes::Ok;
    report.answer = false;
    rec.Boxes.Shown.clear();
    p.miLogSaveReportClick();
    EXPECT_EQ(report.columns[0].Name, "PPFD");
    EXPECT_EQ(report.columns[0].Values, (std::vector<float>{30.5f, 30.5f}));
    EXPECT_EQ(rec.Boxes.Shown.last(), text("M_BIN_SAVE_FAIL"));
    EXPECT_EQ(p.LogList().Items.size(), 2u);
}

TEST_F(LogFilesTest, ReportThroughTheProgramFormWritesThePdf) {
    qputenv("LUMORA_RESOURCE_DIR", LUMORA_APP_DIR);  // the drawn report pictures
    class SilentInfo final : public TReportInfoDialog {
    public:
        void BindInfo(TQRItemInfo*) override {}
        void ShowModal() override {}
    } info;
    TlogReportForm form(nullptr, lang.get());
    form.ReportInfo = &info;
    TframeLog& p = Page(&form);
    fill({logItem(u"RX610T"), logItem(u"RX610T", u"", 3000)});
    for (int i = 0; i < kLogQuantities; ++i) p.SetQuantityName(i, "CCT");
    p.sModeSwitch->setChecked(true);
    rec.Files.NextSave = at("log report");
    p.miLogSaveReportClick();
    EXPECT_EQ(rec.Boxes.Shown.last(), text("M_BIN_SAVE_DONE"));
    EXPECT_TRUE(QFile::exists(at("log report.pdf")));
    EXPECT_FALSE(QFile::exists(dir.filePath("logReport.jpg")));
    EXPECT_EQ(form.Labels.Text("labValue1"), "CCT : 2856 ~ 3000 ( K )");
}

// A loaded log names its integration time by the time unit its file was
// written with, on the page (the row of its series) and in the report's
// caption; an empty page without an instrument names no unit.
TEST_F(LogFilesTest, TheIntegrationTimeNamesTheLoggedTimeUnitOnThePageAndInTheReport) {
    ASSERT_TRUE(WriteAll(config.filePath("tivon.ini"), "[LOG_INFO]\r\nCOLUMN1=I-Time\r\n"));
    TframeLog& p = Page();
    p.LoadColumns();
    EXPECT_EQ(p.lLogV[0]->text(), "I-Time");
    const struct {
        const char16_t* model;
        std::int16_t microseconds;
        std::int32_t time;
        const char* label;
        const char* caption;
    } cases[] = {{u"HT500N", 1, 22191, "I-Time (us)", "I-Time : 22191 ~ 22191 ( us )"},
                 {u"RX410N", 0, 22, "I-Time (ms)", "I-Time : 22.0 ~ 22.0 ( ms )"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::unique_ptr<TLogTankItem> item(logItem(c.model));
        item->Result.TimeInMicroseconds = c.microseconds;
        item->Result.IntegrationTime = c.time;
        ASSERT_TRUE(WriteLogTableFile(at("log.txt"), {item.get()}, 1, '.'));
        rec.Files.NextOpen = at("log.txt");
        p.tbtnLoadLogClick();
        ASSERT_EQ(p.LogList().Items.size(), 1u);
        EXPECT_EQ(p.lLogV[0]->text(), c.label);
        p.sModeSwitch->setChecked(true);
        rec.Files.NextSave = at("report");
        p.miLogSaveReportClick();
        EXPECT_EQ(report.columns[0].Name, "I-Time");
        EXPECT_EQ(LogReportCaption(report.columns[0], '.'), c.caption);
        p.tbtnDeleteLogClick();
        ASSERT_TRUE(p.LogList().Items.empty());
        EXPECT_EQ(p.lLogV[0]->text(), "I-Time");
    }
}

}  // namespace

// ---- A run over a simulated instrument ---------------------------------------------------

#include "support/sim_page_fixture.h"

namespace {

class LogFilesRunTest : public SimPageTest, public LogPageFixture {
protected:
    void TearDown() override {
        page.reset();
        SimPageTest::TearDown();
    }
    // Runs until the page stops running (at most 30 s of events).
    static void waitIdle(TframeLog& p) {
        QElapsedTimer t;
        t.start();
        while (p.Running() && t.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    QTemporaryDir dir;
};

TEST_F(LogFilesRunTest, RunsWriteTheHeaderOnceAndALinePerSampleAndRefuseFileCommandsWhileRunning) {
    TDevice* device = openDevice("RX610T");
    ASSERT_NE(device, nullptr);
    FakeLogReport report;
    TframeLog& p = Page();
    p.SetDevice(device, 1, 0);
    p.srbCount->click();
    p.cbLogunit->setCurrentIndex(p.cbLogunit->findText(" sec"));
    p.cbLogInterval->setEditText("1");
    p.cbCount->setEditText("4");
    p.UpdateSchedule();
    ASSERT_EQ(p.lblTotalCounts->text(), "4");
    p.sSaveDataInst->setChecked(true);
    rec.Files.NextSave = dir.filePath("run1");
    const QString file = dir.filePath("run1.xls");
    // A run of four samples; the file commands wait for it.
    p.tbtnLogGoClick();
    ASSERT_TRUE(p.Running());
    QElapsedTimer t;
    t.start();
    while (p.LogList().Items.empty() && t.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    rec.Boxes.Shown.clear();
    p.tbtnDeleteLogClick();
    p.SaveLog(0);
    p.miLogSaveReportClick();
    ASSERT_EQ(rec.Boxes.Shown.size(), 3);
    for (const QString& shown : rec.Boxes.Shown)
        EXPECT_TRUE(shown.endsWith("Please stop logging first.")) << shown.toStdString();
    waitIdle(p);
    ASSERT_EQ(p.LogList().Items.size(), 4u);
    const std::string text = readFile(file);
    EXPECT_EQ(occurrences(text, "\r\n"), 5);
    EXPECT_EQ(occurrences(text, "Model Name\t"), 1);
    TLogTankItems back;
    EXPECT_EQ(ReadLogTableFile(file, back), kLogReadDone);
    EXPECT_EQ(back.size(), 4u);
    const int dialogs = rec.Files.Calls.size();
    // Delete removes the file; the next Start asks for a location again.
    p.tbtnDeleteLogClick();
    EXPECT_FALSE(QFile::exists(file));
    rec.Files.NextSave.clear();
    p.tbtnLogGoClick();
    EXPECT_FALSE(p.Running());
    EXPECT_EQ(rec.Files.Calls.size(), dialogs + 1);
}

// Start, Stop after two samples, Start again: the second run asks for no
// file and its lines follow the first run's in the same file, under the one
// header; the file reads back as the whole log.
TEST_F(LogFilesRunTest, ASecondRunAfterStopAppendsItsLinesWithoutAHeader) {
    TDevice* device = openDevice("RX610T");
    ASSERT_NE(device, nullptr);
    TframeLog& p = Page();
    p.SetDevice(device, 1, 0);
    // Manual 100 ms exposure, 500 ms apart, four samples.
    p.tbtnLogManualClick();
    p.cbLogunit->setCurrentIndex(p.cbLogunit->findText(" ms"));
    p.cbLogunitChange();
    p.srbCount->setChecked(true);
    p.srbCountClick();
    p.cbCount->setEditText("4");
    p.cbCountCheck();
    ASSERT_EQ(p.lblTotalCounts->text(), "4");
    ASSERT_EQ(p.IntervalSeconds(), 0.5);
    p.sSaveDataInst->setChecked(true);
    rec.Files.NextSave = dir.filePath("run1");
    const QString file = dir.filePath("run1.xls");
    const auto runUntil = [&](const std::function<bool()>& done) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    };

    p.tbtnLogGoClick();
    ASSERT_TRUE(p.Running());
    ASSERT_TRUE(runUntil([&] { return p.LogList().Items.size() >= 2; }));
    p.tbtnLogStopClick();
    ASSERT_TRUE(runUntil([&] { return !p.Running(); }));
    const std::size_t kept = p.LogList().Items.size();
    ASSERT_LT(kept, 4u);
    EXPECT_EQ(occurrences(readFile(file), "\r\n"), static_cast<int>(kept) + 1);
    const int dialogs = rec.Files.Calls.size();
    rec.Boxes.Shown.clear();

    p.tbtnLogGoClick();
    ASSERT_TRUE(p.Running());
    EXPECT_EQ(rec.Files.Calls.size(), dialogs);  // no second location question
    ASSERT_TRUE(runUntil([&] { return p.LogFinished(); }));
    ASSERT_EQ(p.LogList().Items.size(), 4u);
    EXPECT_FALSE(rec.Boxes.Shown.join('\n').contains("Assign a location"));
    const std::string text = readFile(file);
    EXPECT_EQ(occurrences(text, "\r\n"), 5);
    EXPECT_EQ(occurrences(text, "Model Name\t"), 1);
    EXPECT_EQ(text.find("Model Name\t"), 0u);
    TLogTankItems back;
    ASSERT_EQ(ReadLogTableFile(file, back), kLogReadDone);
    ASSERT_EQ(back.size(), 4u);
    for (std::size_t i = 0; i < back.size(); ++i) {
        const TLogResult& was = p.LogList().Items[i]->Result;
        EXPECT_EQ(back[i]->Result.Cct, was.Cct) << i;
        EXPECT_NEAR(back[i]->Result.Lux, was.Lux, 1e-4 * was.Lux) << i;
    }
}

// Before its first sample the page names the time unit of the instrument it
// is given: us for a long-exposure one, ms for the others.
TEST_F(LogFilesRunTest, TheIntegrationTimeNamesTheInstrumentsTimeUnit) {
    ASSERT_TRUE(WriteAll(config.filePath("tivon.ini"), "[LOG_INFO]\r\nCOLUMN1=I-Time\r\n"));
    TframeLog& p = Page();
    const struct {
        const char* model;
        const char* label;
    } cases[] = {{"HT500N", "I-Time (us)"}, {"RX410N", "I-Time (ms)"}};
    int number = 1;
    for (const auto& c : cases) {
        TDevice* device = openDevice(c.model, number++);
        ASSERT_NE(device, nullptr) << c.model;
        p.SetDevice(device, 1, 0);
        EXPECT_EQ(p.lLogV[0]->text(), c.label);
    }
    p.ClearDevice();
    EXPECT_EQ(p.lLogV[0]->text(), "I-Time");
}

}  // namespace

// A day's log of one steady value, a sample a second: after Load every
// shown line runs from the first record to the last without a gap, and the
// Samples and Time panel shows the log (86400 samples, none left, the day
// they span, a second between them) instead of the schedule of a run that
// will not come, and so do the schedule's boxes.
TEST_F(LogFilesTest, ADaysLogLoadsWithWholeLinesAndShowsItsSamplesAndSpan) {
    std::vector<std::unique_ptr<TLogTankItem>> items;
    std::vector<TLogTankItem*> list;
    std::unique_ptr<TLogTankItem> proto(logItem(u"RX610T"));
    const QDateTime start(QDate(2026, 12, 15), QTime(0, 0), Qt::UTC);
    constexpr int kDay = 86400;
    for (int i = 0; i < kDay; ++i) {
        items.push_back(std::make_unique<TLogTankItem>(*proto));
        CopyToField(items.back()->Time, start.addSecs(i).toString("yyyy/MM/dd_HH:mm:ss"));
        list.push_back(items.back().get());
    }
    ASSERT_TRUE(WriteLogTableFile(at("day.txt"), list, 0, '.'));
    items.clear();
    TframeLog& p = Page();
    p.resize(1024, 700);
    p.show();
    for (const char* code : {"ENG", "DEU"}) {
        SCOPED_TRACE(code);
        lang->SetLanguageCode(QLatin1String(code));
        p.ApplyLanguage(QLatin1String(code));
        rec.Boxes.Shown.clear();
        rec.Files.NextOpen = at("day.txt");
        p.tbtnLoadLogClick();
        QCoreApplication::processEvents();
        EXPECT_EQ(rec.Boxes.Shown, QStringList{text("M_LOG_LOAD_SUCCESS")});
        ASSERT_EQ(p.LogList().Items.size(), static_cast<std::size_t>(kDay));
        EXPECT_EQ(p.lblTotalCounts->text(), "86400");
        EXPECT_EQ(p.lblRemainCounts->text(), "0");
        EXPECT_EQ(p.lblTotaltime->text(), "23:59:59");
        EXPECT_EQ(p.lblRemain->text(), "00:00:00");
        // The schedule's boxes show the log's schedule, as its counter line.
        EXPECT_EQ(p.lblInterval->text(), "1  sec");
        EXPECT_EQ(p.cbLogInterval->currentText(), "1");
        EXPECT_EQ(p.cbLogunit->currentText(), " sec");
        int shown = 0;
        for (QLineSeries* s : p.LogChart()->QuantitySeries()) {
            if (!s->isVisible()) continue;
            SCOPED_TRACE(s->name().toStdString());
            ++shown;
            const QList<QPointF> drawn = s->points();
            ASSERT_GT(drawn.size(), 2);
            EXPECT_EQ(drawn.first().x(), 1);
            EXPECT_EQ(drawn.last().x(), kDay);
            QChart* chart = p.LogChart()->Chart();
            double widest = 0;
            for (qsizetype i = 1; i < drawn.size(); ++i)
                widest = std::max(widest, chart->mapToPosition(drawn[i], s).x() -
                                              chart->mapToPosition(drawn[i - 1], s).x());
            EXPECT_LE(widest, 1.5);  // pixels
        }
        EXPECT_GT(shown, 0);
        SaveWidgetShot(QStringLiteral("log_day_loaded_%1").arg(QLatin1String(code)), &p);
        // Delete brings the schedule back.
        p.tbtnDeleteLogClick();
        EXPECT_EQ(p.lblTotalCounts->text(), p.lblRemainCounts->text());
        EXPECT_NE(p.lblTotalCounts->text(), "86400");
    }
}
