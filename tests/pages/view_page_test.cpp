// The measurement view: exposure rules and file names, capture of several
// simulated instruments (single, averaged, continuous, an instrument lost
// mid-run), loading, saving and reporting, pane sizes and language.
#include "pages/view/view_page.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "app/box_shot.h"
#include "app/capture/capture_tasks.h"
#include "app/capture/dispatch_devices.h"
#include "app/capture/engine_hooks.h"
#include "app/capture/exposure_units.h"
#include "app/capture/measure_dispatch.h"
#include "app/settings/app_paths.h"
#include "app/settings/ini_file.h"
#include "app/settings/pfd_band.h"
#include "app/settings/sp_lang.h"
#include "app/shown_whole.h"
#include "app/store/data_table.h"
#include "app/store/heap_trim.h"
#include "app/store/measurement_reports.h"
#include "app/store/omlex_cds.h"
#include "app/store/qr_item_info.h"
#include "app/window/main_window.h"
#include "app/window/progress_window.h"
#include "app/window/window_wait.h"
#include "colour/compute_all.h"
#include "colour/records.h"
#include "colour/result_ops.h"
#include "device/device_api.h"
#include "device/device_list.h"
#include "device/device_manager.h"
#include "draw/spectrum_chart.h"
#include "files/file_readers.h"
#include "files/measurement_file.h"
#include "files/measurement_table.h"
#include "pages/cie/cie_diagram.h"
#include "pages/cie/cie_frame.h"
#include "pages/hooked_readers.h"
#include "pages/page_factory.h"
#include "pages/shared/toolbar_pictures.h"
#include "pages/spectrum/spectrum_chart.h"
#include "pages/spectrum/spectrum_frame.h"
#include "pages/spectrum_test_files.h"
#include "pages/view/basic_frame.h"
#include "pages/view/data_list.h"
#include "pages/view/quick_view.h"
#include "pages/view/view_page_rules.h"
#include "pages/view/view_spectrum.h"
#include "reports/measurement_report.h"
#include "support/device_fixture.h"
#include "support/full_disk.h"
#include "support/pages_fixture.h"
#include "support/recording_services.h"
#include "support/sim_page_fixture.h"

namespace {

class FakeReports final : public TMeasurementReports {
public:
    QStringList ReportFiles(const TSPTankItem& item, const TQRItemInfo& info, int) const override {
        if (FieldText(item.Model) == QLatin1String("HT300N")) return {info.FileName + ".pdf"};
        return {info.FileName + "_p1.pdf", info.FileName + "_p2.pdf"};
    }
    bool ExportReport(const TSPTankItem& item, const TQRItemInfo& info, int pdfFlag) override {
        if (OnExport) OnExport();
        for (const QString& f : ReportFiles(item, info, pdfFlag)) {
            QFile out(f);
            if (!out.open(QIODevice::WriteOnly)) return false;
            out.write("%PDF-1.4\n");
        }
        Users << info.UserName;
        BasicNames << info.BasicNames;
        PdfFlags << pdfFlag;
        if (Progress) GaugeSeen << Progress->GaugeValue();
        return true;
    }
    void EndBatch() override { ++Batches; }
    QStringList Users;
    QList<std::array<QString, 5>> BasicNames;
    QList<int> PdfFlags;
    const TPrscBar* Progress = nullptr;
    QList<int> GaugeSeen;  // the progress window's gauge at each export
    int Batches = 0;
    std::function<void()> OnExport;  // at the start of each export, on its thread
};

class FakeReportInfo final : public TReportInfoDialog {
public:
    void BindInfo(TQRItemInfo* info) override { Bound = info; }
    void ShowModal() override {
        ++Shown;
        if (Bound) Bound->UserName = QStringLiteral("user%1").arg(Shown);
    }
    TQRItemInfo* Bound = nullptr;
    int Shown = 0;
};

// The program's language file and folders in temporary ones.
class ViewPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureApplication();
        ASSERT_TRUE(dir.isValid());
        saved = EngineHooks();
        SetEngineHooks({&SpcComputeAll, &SpcImportSpectrumText});
        lang = std::make_unique<TSpLang>();
        langFile = std::make_unique<IniFile>(
            QStringLiteral(LUMORA_SOURCE_DIR "/resources/lang/glang.ini"));
        services.Readers = &FileMeasurementReaders();
        services.WriteMeasurementFile = [](const QString& path, const TSPTankItem& item) {
            return WriteMeasurementFile(path, &item, '.');
        };
        services.Reports = &reports;
        services.ReportInfo = &info;
        qputenv("LUMORA_CONFIG_DIR", QFile::encodeName(dir.path()));
        services.CaptureWaitMs = 20000;
        timing.StopPollMs = 20;
        timing.BatchPauseMs = 10;
        timing.WorkerWaitMs = 100;
        timing.ControllerWaitMs = 100;
        timing.CaptureWaitMs = 20000;
        services.Timing = &timing;
    }
    void TearDown() override {
        page.reset();
        SetEngineHooks(saved);
        qunsetenv("LUMORA_CONFIG_DIR");
    }
    TfrmView& Page() {
        if (!page)
            page = std::make_unique<TfrmView>(nullptr, &averaging, &sound, &mask, langFile.get(),
                                              lang.get(), services);
        return *page;
    }
    QString Text(const char* key) const { return lang->GetMessage(QLatin1String(key)); }
    QString SpectrumFile(const char* name) { return WriteTestSpectrumFile(dir, name); }
    // Loads spectra as milliwatts.
    void load(const QStringList& files) {
        rec.Files.NextOpenFiles = files;
        Page().LoadMeasurementFiles(1);
    }
    QStringList names() const {
        QStringList n;
        for (TSPTankItem* i : page->List().View()) n << FieldText(i->Name);
        return n;
    }
    // A click on the field's cell of the named row, as the grid sends it.
    void clickCell(const QString& name, const char16_t* field) {
        const TDataTable& t = page->frmSpData1->cdsSPTank;
        QTableView* grid = page->frmSpData1->dbgTank;
        const int column = t.FieldIndex(field);
        ASSERT_GE(column, 0);
        for (int r = 0; r < grid->model()->rowCount(); ++r) {
            const QModelIndex index = grid->model()->index(r, column);
            const int dataRow = page->frmSpData1->DataRowAt(index);
            if (dataRow >= 0 && t.Value(dataRow, u"Name").toString() == name) {
                emit grid->clicked(index);
                return;
            }
        }
        FAIL() << name.toStdString();
    }
    // The five values the quick view's BASIC panel shows.
    QStringList quickValues() const {
        QStringList values;
        for (const QLabel* v : page->frmQuickView1->frmBasic1->slValue) values << v->text();
        return values;
    }

    QTemporaryDir dir;
    TEngineHooks saved;
    TRecordedServices rec;
    std::unique_ptr<TSpLang> lang;
    std::unique_ptr<IniFile> langFile;
    std::int32_t averaging = 1;
    std::uint8_t sound = 1;
    std::uint8_t mask = 0;
    FakeReports reports;
    FakeReportInfo info;
    TCaptureTiming timing;
    TViewServices services;
    std::unique_ptr<TfrmView> page;
};

TEST_F(ViewPageTest, LoadsSpectraAsNumberedItemsAndRefusesABadFile) {
    QFile bad(dir.filePath("bad.txt"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("\x00\x01garbage\xff", 10);
    bad.close();
    const QStringList files = {SpectrumFile("CIE_A"), dir.filePath("bad.txt"),
                               SpectrumFile("CIE_D65"), SpectrumFile("CIE_F2")};
    load(files);
    // One box for the load, naming the file it refused.
    EXPECT_EQ(rec.Boxes.Shown,
              QStringList{Text("M_WARNING") + ": " + Text("M_LOG_LOAD_WRONG_FILE") + "\n" +
                          QDir::toNativeSeparators(files[1])});
    ASSERT_EQ(page->List().Items.size(), 3u);
    EXPECT_EQ(names(), (QStringList{"0000_" + files[0], "0001_" + files[2], "0002_" + files[3]}));
    for (TSPTankItem* i : page->List().View()) EXPECT_EQ(FieldText(i->Model), "SPD");
    EXPECT_EQ(page->CurrentItem(), page->List().Items.back().get());
    EXPECT_EQ(page->frmSpData1->cdsSPTank.RowCount(), 3);
    // The earlier items' marks are hidden, the newest shown.
    EXPECT_FALSE(page->frmSptm1->IsShown(names()[0]));
    EXPECT_TRUE(page->frmSptm1->IsShown(names()[2]));
}

TEST_F(ViewPageTest, SavesRowsAsNumberedFilesThatReadBackEqual) {
    load({SpectrumFile("CIE_A"), SpectrumFile("CIE_D65"), SpectrumFile("CIE_F2")});
    rec.Boxes.Shown.clear();
    for (const char* chosen : {"run", "run.TXT"}) {
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        rec.Files.NextSave = dir.filePath(QLatin1String(chosen));
        Page().AskSaveItemsToFiles(false);
        for (int k = 0; k < 3; ++k) {
            const QString path =
                dir.filePath(QStringLiteral("ZIRI_run-%1.txt").arg(k, 3, 10, QLatin1Char('0')));
            ASSERT_TRUE(QFileInfo::exists(path)) << chosen << k;
            const std::unique_ptr<TSPTankItem> back = NewTankItem();
            EXPECT_TRUE(FileMeasurementReaders().ReadMeasurementFile(path, back.get(), 0));
            EXPECT_NEAR(back->Result->Yxy[1], page->List().Items[k]->Result->Yxy[1], 1e-4);
        }
        EXPECT_EQ(rec.Boxes.Shown.last(), Text("M_BIN_SAVE_DONE"));
    }
    // "ZIRI_" is not added twice; a run name in use is asked about once,
    // and its Cancel writes nothing and keeps the old file.
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path());
    QFile old(dir.filePath("ZIRI_x-000.txt"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    rec.Boxes.NextChoice = -1;
    rec.Boxes.Shown.clear();
    rec.Files.NextSave = dir.filePath("ZIRI_x");
    Page().SaveItemsToFiles(false);
    ASSERT_EQ(rec.Boxes.Shown.size(), 1);
    EXPECT_EQ(rec.Boxes.Kinds.last(), "choice");
    QStringList written = QDir(dir.path()).entryList({"*.txt"}, QDir::Files, QDir::Name);
    EXPECT_EQ(written, (QStringList{"ZIRI_x-000.txt"}));
    QFile check(dir.filePath("ZIRI_x-000.txt"));
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), "old");
}

// What the dark page shows without hovering: the text-size buttons and the
// column set-up button in light strokes; the quick view's GAI/CRI choice,
// which leads to the GAI chart.
TEST_F(ViewPageTest, ButtonsShowOnTheDarkPageAndGaiCanBeChosen) {
    Page().resize(1000, 700);
    page->show();
    QApplication::processEvents();
    for (const char* name : {"ssbFontUp", "ssbFontDown", "ssbBASIClist"}) {
        auto* button = page->findChild<QToolButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        const QImage icon = button->icon().pixmap(24, 24).toImage();
        int light = 0;
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x) {
                const QColor c = icon.pixelColor(x, y);
                if (c.alpha() > 128 && c.lightness() > 160) ++light;
            }
        EXPECT_GT(light, 10) << name;
    }
    QRadioButton* gai = page->frmQuickView1->srbGAI;
    EXPECT_TRUE(gai->isVisible());
    gai->click();
    EXPECT_TRUE(page->frmQuickView1->findChild<QWidget*>(QStringLiteral("plGAI"))->isVisible());
    // The exposure boxes' hints follow the language.
    page->ApplyLanguage("DEU");
    EXPECT_EQ(page->cbExpTime->toolTip(), "Belichtungszeit");
    EXPECT_EQ(page->sComboBox1->toolTip(), langFile->readString("DEU", "sComboBox1.Hint", "?"));
    page->ApplyLanguage("ENG");
    EXPECT_EQ(page->cbExpTime->toolTip(), "Exposure Time");
}

// A loaded measurement's row shows its file's name (the key stays the
// path), a spectrum file's missing time shows empty, not "null", and a
// quantity not available "N/A", not -999.
TEST_F(ViewPageTest, LoadedRowsShowTheFileNameAndNoNullTime) {
    load({SpectrumFile("CIE_A")});
    const TDataTable& t = page->frmSpData1->cdsSPTank;
    const QString name = t.Value(0, u"Name").toString();
    EXPECT_TRUE(name.contains(u'/')) << name.toStdString();
    EXPECT_EQ(TSpDataDelegate::ShownText(u"Name", name), QFileInfo(name).fileName());
    EXPECT_EQ(TSpDataDelegate::ShownText(u"Time", t.Value(0, u"Time").toString()), "");
    const struct {
        const char16_t* Field;
        const char* Value;
        const char* Shown;
    } cases[] = {{u"Name", "/a/b/CIE_A.txt", "CIE_A.txt"},
                 {u"Name", "C:\\data\\x.txt", "x.txt"},
                 {u"Name", "0001", "0001"},
                 {u"Time", "null", ""},
                 {u"Time", "2026/01/01 10:00:00", "2026/01/01 10:00:00"},
                 {u"Memo", "null", "null"},
                 // A quantity not available reads as on the quick view.
                 {u"CCT", "-999K", "N/A"},
                 {u"CRI", "-999.0", "N/A"},
                 {u"Duv", "-999,000000", "N/A"},
                 {u"LambdaD", "-999nm", "N/A"},
                 {u"LambdaD", "-559nm", "-559nm"},
                 {u"CCT", "-9990K", "-9990K"},
                 {u"x", "-999.5000", "-999.5000"}};
    for (const auto& c : cases)
        EXPECT_EQ(TSpDataDelegate::ShownText(c.Field, QString::fromUtf8(c.Value)),
                  QString::fromUtf8(c.Shown))
            << c.Value;
}

// The colour cell paints the same kept picture at every paint: a new picture
// per paint would fill Qt's picture cache with copies during a long capture.
TEST_F(ViewPageTest, ColourCellPaintsOneKeptPicture) {
    load({SpectrumFile("CIE_A")});
    const TDataTable& t = page->frmSpData1->cdsSPTank;
    QTableView* grid = page->frmSpData1->dbgTank;
    const QModelIndex cell = grid->model()->index(0, t.FieldIndex(u"Color"));
    auto* delegate = dynamic_cast<TSpDataDelegate*>(grid->itemDelegateForIndex(cell));
    ASSERT_NE(delegate, nullptr);
    const QColor colour = grid->model()->data(cell, Qt::DecorationRole).value<QColor>();
    ASSERT_TRUE(colour.isValid());
    qint64 first = 0;
    for (int paint = 0; paint < 3; ++paint) {
        QStyleOptionViewItem option;
        option.decorationSize = QSize(16, 16);
        delegate->initStyleOption(&option, cell);
        ASSERT_FALSE(option.icon.isNull());
        if (paint == 0) first = option.icon.cacheKey();
        EXPECT_EQ(option.icon.cacheKey(), first) << paint;
        EXPECT_EQ(option.icon.pixmap(QSize(16, 16)).toImage().pixelColor(8, 8), colour);
    }
}

// The memo is typed into the data list (its cell alone takes text) and the
// saved file carries it.
TEST_F(ViewPageTest, MemoTypedIntoTheListIsSaved) {
    load({SpectrumFile("CIE_A")});
    TDataTable& t = page->frmSpData1->cdsSPTank;
    QAbstractItemModel* grid = page->frmSpData1->dbgTank->model();
    const int memo = t.FieldIndex(u"Memo");
    for (int c = 0; c < t.FieldCount(); ++c)
        EXPECT_EQ((grid->flags(grid->index(0, c)) & Qt::ItemIsEditable) != 0, c == memo) << c;
    EXPECT_FALSE(grid->setData(grid->index(0, t.FieldIndex(u"Name")), "renamed"));
    ASSERT_TRUE(grid->setData(grid->index(0, memo), "kitchen ceiling"));
    EXPECT_EQ(t.Value(0, u"Memo").toString(), "kitchen ceiling");
    rec.Files.NextSave = dir.filePath("memo");
    Page().SaveItemsToFiles(false);
    const QStringList written = QDir(dir.path()).entryList({"ZIRI_memo*.txt"}, QDir::Files);
    ASSERT_EQ(written.size(), 1);
    const QString path = dir.filePath(written[0]);
    const std::unique_ptr<TSPTankItem> back = NewTankItem();
    ASSERT_TRUE(FileMeasurementReaders().ReadMeasurementFile(path, back.get(), 0));
    EXPECT_TRUE(FieldText(back->Memo).contains("kitchen ceiling"))
        << FieldText(back->Memo).toStdString();
}

// A save that fails never marks a row saved, and its message names each
// file not written, every one under its own number, and why; the rows
// written are marked.
TEST_F(ViewPageTest, FailedSaveMarksNoRowAndNamesTheFileAndReason) {
    load({SpectrumFile("CIE_A"), SpectrumFile("CIE_D65")});
    const TDataTable& t = page->frmSpData1->cdsSPTank;
    const auto saved = [&t] {
        QStringList values;
        for (int r = 0; r < t.RowCount(); ++r) values << t.Value(r, u"Saved").toString();
        return values;
    };
    ASSERT_EQ(saved(), (QStringList{"No", "No"}));
    const QString missing = dir.filePath("missing/run");
    for (const bool all : {true, false}) {
        rec.Boxes.Shown.clear();
        rec.Files.NextSave = missing;
        if (all) {
            Page().SaveItemsToFiles(false);
        } else {
            page->List().Items[0]->Live = 1;
            Page().SaveOneItem(page->List().Items[0].get());
        }
        EXPECT_EQ(saved(), (QStringList{"No", "No"})) << all;
        ASSERT_EQ(rec.Boxes.Shown.size(), 1) << all;
        const QStringList lines = rec.Boxes.Shown[0].split(u'\n');
        EXPECT_EQ(lines[0], Text("M_BIN_SAVE_FAIL"));
        ASSERT_EQ(lines.size(), all ? 3 : 2) << rec.Boxes.Shown[0].toStdString();
        for (int i = 1; i < lines.size(); ++i) {
            const QString& line = lines[i];
            // Each file of the run under its own number, then the reason.
            const QString name =
                all ? QStringLiteral("missing/ZIRI_run-%1").arg(i - 1, 3, 10, QChar(u'0'))
                    : QStringLiteral("missing/ZIRI_run");
            EXPECT_TRUE(line.startsWith(QDir::toNativeSeparators(dir.filePath(name))))
                << line.toStdString();
            EXPECT_GT(line.section(QStringLiteral(".txt: "), 1).size(), 3) << line.toStdString();
        }
        if (all) SaveBoxShot(QStringLiteral("view_save_all_failed"), rec.Boxes.Shown[0]);
    }
    // Written: the rows say so.
    rec.Files.NextSave = dir.filePath("run");
    Page().SaveItemsToFiles(false);
    EXPECT_EQ(saved(), (QStringList{"Yes", "Yes"}));
}

TEST_F(ViewPageTest, NoRowsOrNoCheckedRowsSayNoDataSelected) {
    Page().AskSaveItemsToFiles(false);
    Page().RemoveAllItems();
    EXPECT_EQ(rec.Boxes.Shown,
              (QStringList{Text("M_VIEW_NO_DATA_SELECTED"), Text("M_VIEW_NO_DATA_REMOVE")}));
    load({SpectrumFile("CIE_A")});
    rec.Boxes.Shown.clear();
    Page().AskSaveItemsToFiles(true);
    Page().RemoveCheckedItems();
    EXPECT_EQ(rec.Boxes.Shown,
              (QStringList{Text("M_VIEW_NO_DATA_SELECTED"), Text("M_VIEW_NO_DATA_SELECTED")}));
    Page().CheckAllItems();
    Page().RemoveCheckedItems();
    EXPECT_TRUE(page->List().Items.empty());
    EXPECT_EQ(page->frmSpData1->cdsSPTank.RowCount(), 0);
}

TEST_F(ViewPageTest, ReportsAreNumberedWithTheGaugeAndTheInfoDialogOnceOrPerReport) {
    load({SpectrumFile("CIE_A"), SpectrumFile("CIE_D65"), SpectrumFile("CIE_F2"),
          SpectrumFile("CIE_F11")});
    CopyToField(page->List().Items[0]->Model, u"HT300N");
    page->frmSpData1->Cds()->UpdateRow(page->List().Items[0].get());
    for (const char* chosen : {"rep", "rep.PDF"}) {
        rec.Boxes.Shown.clear();
        info.Shown = 0;
        rec.Files.NextSave = dir.filePath(QLatin1String(chosen));
        rec.Boxes.NextAnswer = TMessageBoxes::Ok;  // one setting for all, and overwrite
        Page().ExportAllReportsClicked();
        EXPECT_EQ(info.Shown, 1) << chosen;
        EXPECT_TRUE(QFileInfo::exists(dir.filePath("rep-001.pdf")));
        for (int k = 2; k <= 4; ++k) {
            EXPECT_TRUE(QFileInfo::exists(
                dir.filePath(QStringLiteral("rep-%1_p1.pdf").arg(k, 3, 10, QLatin1Char('0')))));
            EXPECT_TRUE(QFileInfo::exists(
                dir.filePath(QStringLiteral("rep-%1_p2.pdf").arg(k, 3, 10, QLatin1Char('0')))));
        }
        EXPECT_EQ(rec.Boxes.Shown.last(), Text("M_BIN_SAVE_DONE"));
    }
    EXPECT_EQ(page->ListRules().GaugeSteps(), (std::vector<int>{0, 14, 42, 71, 100}));
    // Answered Cancel: the dialog for every report (no file exists for
    // "fresh", so no overwrite question).
    info.Shown = 0;
    rec.Boxes.NextAnswer = TMessageBoxes::Cancel;
    rec.Files.NextSave = dir.filePath("fresh");
    page->ExportAllReportsClicked();
    EXPECT_EQ(info.Shown, 0);  // Cancel also answers the run's question
    page->CheckAllItems();
    rec.Boxes.NextAnswer = TMessageBoxes::Ok;
    page->AskExportReports(true, true);
    EXPECT_EQ(info.Shown, 4);
}

TEST_F(ViewPageTest, GaugeCountsPagesAsWritten) {
    load({SpectrumFile("CIE_A"), SpectrumFile("CIE_D65")});
    CopyToField(page->List().Items[0]->Model, u"HT300N");
    page->frmSpData1->Cds()->UpdateRow(page->List().Items[0].get());
    rec.Files.NextSave = dir.filePath("g");
    page->ExportReports(false, true);
    EXPECT_EQ(page->ListRules().GaugeSteps(), (std::vector<int>{0, 33, 100}));
}

// The report's basic box names the quantities of the quick view's basic
// panel, also the PFD-custom one that the panel shows as its band.
TEST_F(ViewPageTest, ReportTakesTheBasicQuantityNamesNotTheirCaptions) {
    load({SpectrumFile("CIE_A")});
    TfrmBasic& basic = *page->frmQuickView1->frmBasic1;
    basic.SetNames({"PFD-custom", "LUX", "CCT", "x", "y"});
    page->frmQuickView1->ShowItem(page->List().Items[0].get(), true);
    ASSERT_TRUE(basic.slName[0]->text().startsWith("PFD-custom\n("));
    rec.Files.NextSave = dir.filePath("b");
    page->ExportReports(false, true);
    ASSERT_EQ(reports.BasicNames.size(), 1);
    EXPECT_EQ(reports.BasicNames[0],
              (std::array<QString, 5>{"PFD-custom", "LUX", "CCT", "x", "y"}));
}

// The loads of the menu's hidden entries, through the entries themselves.
TEST_F(ViewPageTest, HiddenLoadsPutTablesAndInstrumentFilesForward) {
    load({SpectrumFile("CIE_A"), SpectrumFile("CIE_D65")});
    Page().CheckAllItems();  // the table holds the checked items
    const std::vector<TSPTankItem*> loaded = page->List().View();
    const QString table = dir.filePath("table.txt");
    ASSERT_TRUE(WriteAllMeasurementsFile(table, loaded, '.'));
    QFile tableFile(table);
    ASSERT_TRUE(tableFile.open(QIODevice::ReadOnly));
    QByteArray compare = "\t" + tableFile.readAll();
    tableFile.close();
    // A compare table: an unnamed first column, read as the ID.
    for (qsizetype p = compare.indexOf("\r\n"); p >= 0 && p + 2 < compare.size();
         p = compare.indexOf("\r\n", p + 2))
        compare.insert(p + 2, "C7\t");
    QFile compareFile(dir.filePath("compare.txt"));
    ASSERT_TRUE(compareFile.open(QIODevice::WriteOnly));
    compareFile.write(compare);
    compareFile.close();
    QFile bad(dir.filePath("bad.txt"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("Model Name\tSerial Number\t\r\nRX610T");
    bad.close();
    const auto trigger = [this](const char* entry) {
        QAction* action = nullptr;
        for (QAction* a : page->popLaod->actions())
            if (a->objectName() == QLatin1String(entry)) action = a;
        ASSERT_NE(action, nullptr) << entry;
        EXPECT_FALSE(action->isVisible()) << entry;
        action->trigger();
    };
    rec.Boxes.Shown.clear();

    rec.Files.NextOpen = table;
    trigger("miLoadMultiRecoeds");
    ASSERT_EQ(page->List().Items.size(), 4u);
    EXPECT_EQ(names().mid(2), (QStringList{"0002_" + table, "0003_" + table}));
    for (int i = 2; i < 4; ++i) {
        EXPECT_EQ(page->List().Items[i]->State, 0) << i;  // put forward unchecked
        EXPECT_NEAR(page->List().Items[i]->Result->Yxy[1], loaded[i - 2]->Result->Yxy[1], 1e-4);
    }
    EXPECT_EQ(page->CurrentItem(), page->List().Items[3].get());
    EXPECT_FALSE(page->frmSptm1->IsShown(names()[2]));
    EXPECT_TRUE(page->frmSptm1->IsShown(names()[3]));

    rec.Files.NextOpen = dir.filePath("compare.txt");
    trigger("miLoadCompareFile");
    ASSERT_EQ(page->List().Items.size(), 6u);
    EXPECT_STREQ(page->List().Items[5]->Result->IdText, "C7");
    EXPECT_EQ(page->frmSpData1->cdsSPTank.RowCount(), 6);
    EXPECT_TRUE(rec.Boxes.Shown.isEmpty()) << rec.Boxes.Shown.join('|').toStdString();

    // A table neither reader accepts: the table reader's message, nothing
    // added.
    rec.Files.NextOpen = dir.filePath("bad.txt");
    trigger("miLoadCompareFile");
    EXPECT_EQ(rec.Boxes.Shown, QStringList{Text("M_WARNING") + ": " + Text("M_READ_NOT_TABLE")});
    EXPECT_EQ(page->List().Items.size(), 6u);

    // The instrument's two-line files hold watts: the same values loaded as
    // milliwatts give a thousandth of the illuminance.
    QFile in(QStringLiteral(LUMORA_TEST_DATA_DIR "/spectra/CIE_A.tsv"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    in.readLine();
    QByteArray header = "\t", values = "CIE A";
    while (!in.atEnd()) {
        const QList<QByteArray> cells = in.readLine().trimmed().split('\t');
        if (cells.size() < 2) continue;
        header += cells[0] + "nm\t";
        values += "\t" + cells[1];
    }
    header.chop(1);
    QFile cs(dir.filePath("cs2000.txt"));
    ASSERT_TRUE(cs.open(QIODevice::WriteOnly));
    cs.write(header + "\r\n" + values + "\r\n");
    cs.close();
    rec.Boxes.Shown.clear();
    rec.Files.NextOpenFiles = {dir.filePath("cs2000.txt"), dir.filePath("bad.txt")};
    trigger("loadF7");
    EXPECT_EQ(rec.Boxes.Shown,
              QStringList{Text("M_WARNING") + ": " + Text("M_LOG_LOAD_WRONG_FILE")});
    ASSERT_EQ(page->List().Items.size(), 7u);
    const TSPTankItem* watts = page->List().Items[6].get();
    EXPECT_EQ(FieldText(watts->Name), "0006_" + dir.filePath("cs2000.txt"));
    EXPECT_EQ(FieldText(watts->Model), "SPD");
    EXPECT_EQ(page->CurrentItem(), watts);
    EXPECT_NEAR(watts->Result->Lux / loaded[0]->Result->Lux, 1000.0, 1.0);
    EXPECT_NEAR(watts->Result->Yxy[1], loaded[0]->Result->Yxy[1], 1e-4);
}

// Reports: the progress window follows the run, the PDF entries hand the
// report forms the flag 1 and the entries without the PDF label 0.
TEST_F(ViewPageTest, ReportRunShowsProgressAndPassesThePdfFlag) {
    TPrscBar bar(nullptr);
    services.Progress = &bar;
    load({SpectrumFile("CIE_A"), SpectrumFile("CIE_D65")});
    reports.Progress = &bar;
    rec.Files.NextSave = dir.filePath("rep");
    rec.Boxes.NextAnswer = TMessageBoxes::Ok;
    QAction* pdfAll = nullptr;
    QAction* plainAll = nullptr;
    for (QAction* a : page->popSave->actions()) {
        if (a->objectName() == "miSaveAllData2RepPDF") pdfAll = a;
        if (a->objectName() == "miSaveAllData2Rep") plainAll = a;
    }
    ASSERT_TRUE(pdfAll && plainAll);
    pdfAll->trigger();
    EXPECT_EQ(reports.PdfFlags, (QList<int>{1, 1}));
    // The gauge: 0 before the first report, half after the first of two.
    EXPECT_EQ(reports.GaugeSeen, (QList<int>{0, 50}));
    EXPECT_EQ(bar.GaugeValue(), 100);
    EXPECT_EQ(bar.windowTitle(), Text("M_FORM_PROCESS"));
    EXPECT_FALSE(bar.isVisible());
    reports.PdfFlags.clear();
    plainAll->trigger();
    EXPECT_EQ(reports.PdfFlags, (QList<int>{0, 0}));
    page.reset();  // before the window it was handed
}

// With items checked, a row click makes its item the chart's current item:
// the peak display follows it, and Show Peak Off takes the peak line away.
TEST_F(ViewPageTest, RowClickWithItemsCheckedMakesTheChartsCurrentItem) {
    load({SpectrumFile("CIE_A"), SpectrumFile("CIE_F2")});
    Page().CheckAllItems();
    TDataTable& t = page->frmSpData1->cdsSPTank;
    QTableView* grid = page->frmSpData1->dbgTank;
    TfrmSptm* frame = page->frmSptm1->Frame();
    TOmlexSptm* chart = frame->Sptm();
    const int column = t.FieldIndex(u"Name");
    for (const int wanted : {1, 0}) {
        TSPTankItem* item = page->List().Items[wanted].get();
        for (int r = 0; r < grid->model()->rowCount(); ++r) {
            const QModelIndex index = grid->model()->index(r, column);
            const int dataRow = page->frmSpData1->DataRowAt(index);
            if (dataRow >= 0 && t.Value(dataRow, u"Name").toString() == FieldText(item->Name))
                emit grid->clicked(index);
        }
        EXPECT_EQ(chart->CurrentItem(), item) << wanted;
    }
    TSpectrumMarker* peak = chart->FindMarker("Peak");
    frame->sSliderShowPeakChanging();  // on
    EXPECT_EQ(peak->Shown, 1);
    EXPECT_TRUE(chart->IsAttached(peak->Series));
    frame->sSliderShowPeakChanging();  // off
    EXPECT_EQ(peak->Shown, 0);
    EXPECT_FALSE(chart->IsAttached(peak->Series));
}

// A load that brings no item leaves the chart as the selected row shows it
// (its spectrum alone, filled); a load that brings one shows that one.
TEST_F(ViewPageTest, ARefusedLoadLeavesTheSelectedRowsSpectrumOnTheChart) {
    load({SpectrumFile("CIE_A"), SpectrumFile("CIE_D65")});
    TDataTable& t = page->frmSpData1->cdsSPTank;
    QTableView* grid = page->frmSpData1->dbgTank;
    TSPTankItem* selected = page->List().Items[0].get();
    const int column = t.FieldIndex(u"Name");
    for (int r = 0; r < grid->model()->rowCount(); ++r) {
        const QModelIndex index = grid->model()->index(r, column);
        const int dataRow = page->frmSpData1->DataRowAt(index);
        if (dataRow >= 0 && t.Value(dataRow, u"Name").toString() == FieldText(selected->Name))
            emit grid->clicked(index);
    }
    TOmlexSptm* chart = page->frmSptm1->Frame()->Sptm();
    ASSERT_EQ(page->frmSptm1->FilledItem(), selected);
    const std::vector<QPointF> filled = chart->FillCurve().Points;
    ASSERT_FALSE(filled.empty());

    QFile bad(dir.filePath("bad.txt"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a measurement");
    bad.close();
    load({dir.filePath("bad.txt")});
    EXPECT_EQ(rec.Boxes.Shown.last(), Text("M_WARNING") + ": " + Text("M_LOG_LOAD_WRONG_FILE") +
                                          "\n" + QDir::toNativeSeparators(dir.filePath("bad.txt")));
    EXPECT_EQ(page->List().Items.size(), 2u);
    EXPECT_EQ(page->frmSptm1->FilledItem(), selected);
    EXPECT_EQ(page->frmSptm1->CurrentItem(), selected);
    EXPECT_EQ(chart->FillCurve().Points, filled);

    load({dir.filePath("bad.txt"), SpectrumFile("CIE_F2")});
    ASSERT_EQ(page->List().Items.size(), 3u);
    EXPECT_EQ(page->frmSptm1->FilledItem(), nullptr);
    EXPECT_TRUE(page->frmSptm1->IsShown(FieldText(page->List().Items[2]->Name)));
}

// A left-button drag from one row to another, or a key, shows the row it
// ends on (the chart, the CIE point, the quick view), as a click on it
// does; the click Qt sends when a drag ends back on its first row takes
// nothing again.
TEST_F(ViewPageTest, ADragOrAKeyShowsTheRowItEndsOn) {
    load({SpectrumFile("CIE_A"), SpectrumFile("CIE_D65"), SpectrumFile("CIE_F2")});
    Page().resize(1200, 800);
    page->show();
    QApplication::processEvents();
    const QStringList n = names();
    const TDataTable& t = page->frmSpData1->cdsSPTank;
    QTableView* grid = page->frmSpData1->dbgTank;
    const auto at = [&](const QString& name) {
        for (int r = 0; r < t.RowCount(); ++r)
            if (t.Value(r, u"Name").toString() == name) {
                const int gridRow = page->frmSpData1->GridRowOf(r);
                const QModelIndex index = grid->model()->index(gridRow, t.FieldIndex(u"Name"));
                grid->scrollTo(index);
                return grid->visualRect(index).center();
            }
        ADD_FAILURE() << name.toStdString();
        return QPoint();
    };
    const auto send = [&](QEvent::Type type, const QString& name, Qt::MouseButtons buttons) {
        const QPoint point = at(name);
        QMouseEvent event(type, point, grid->viewport()->mapToGlobal(point), Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &event);
    };
    const auto shown = [&](const QString& name) {
        TSPTankItem* item = page->List().FindByName(name);
        const TCiePoint* p = page->frmCIE1->Cie1931()->FindPoint(name);
        EXPECT_EQ(page->frmSptm1->CurrentItem(), item) << name.toStdString();
        EXPECT_EQ(page->frmSptm1->FilledItem(), item) << name.toStdString();
        EXPECT_EQ(page->frmQuickView1->CurrentItem(), item) << name.toStdString();
        EXPECT_TRUE(p && p->Visible == 1) << name.toStdString();
        EXPECT_EQ(page->frmSpData1->CurrentDataRow() >= 0
                      ? t.Value(page->frmSpData1->CurrentDataRow(), u"Name").toString()
                      : QString(),
                  name);
    };
    send(QEvent::MouseButtonPress, n[0], Qt::LeftButton);
    send(QEvent::MouseButtonRelease, n[0], Qt::NoButton);
    shown(n[0]);
    // Pressed on the first row, released on the third.
    send(QEvent::MouseButtonPress, n[0], Qt::LeftButton);
    send(QEvent::MouseMove, n[1], Qt::LeftButton);
    send(QEvent::MouseMove, n[2], Qt::LeftButton);
    shown(n[2]);
    send(QEvent::MouseButtonRelease, n[2], Qt::NoButton);
    shown(n[2]);
    // A drag that comes back to its first row.
    send(QEvent::MouseButtonPress, n[1], Qt::LeftButton);
    send(QEvent::MouseMove, n[2], Qt::LeftButton);
    shown(n[2]);
    send(QEvent::MouseMove, n[1], Qt::LeftButton);
    send(QEvent::MouseButtonRelease, n[1], Qt::NoButton);
    shown(n[1]);
    // Keys.
    grid->setFocus();
    for (const auto& [key, name] : {std::pair{Qt::Key_Down, n[2]}, std::pair{Qt::Key_Up, n[1]}}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(grid, &press);
        shown(name);
    }
}

// Row and cell clicks of the data list, through the grid's click signal.
TEST_F(ViewPageTest, RowAndCellClicksKeepListRowsAndPanesInStep) {
    load({SpectrumFile("CIE_A"), SpectrumFile("CIE_D65"), SpectrumFile("CIE_F2")});
    const QStringList n = names();
    TDataTable& t = page->frmSpData1->cdsSPTank;
    const auto click = [&](const QString& name, const char16_t* field) { clickCell(name, field); };
    const auto item = [&](int i) { return page->List().Items[i].get(); };
    const auto rowState = [&](const QString& name) {
        for (int r = 0; r < t.RowCount(); ++r)
            if (t.Value(r, u"Name").toString() == name) return t.Value(r, u"State").toBool();
        return false;
    };
    const auto pointShown = [&](const QString& name) {
        const TCiePoint* p = page->frmCIE1->Cie1931()->FindPoint(name);
        const TCiePoint* q = page->frmCIE1->Cie1976()->FindPoint(name);
        return p && q && p->Visible == 1 && q->Visible == 1;
    };

    // Nothing checked: the row's spectrum alone, filled.
    click(n[0], u"Name");
    EXPECT_EQ(page->frmSptm1->FilledItem(), item(0));
    EXPECT_EQ(page->frmSptm1->CurrentItem(), item(0));
    for (const QString& name : n) EXPECT_FALSE(page->frmSptm1->IsShown(name)) << name.toStdString();
    EXPECT_TRUE(pointShown(n[0]));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(item(i)->State, 0);

    // The State cell checks the item and its row together and shows its marks.
    click(n[1], u"State");
    EXPECT_NE(item(1)->State, 0);
    EXPECT_TRUE(rowState(n[1]));
    EXPECT_TRUE(page->frmSptm1->IsShown(n[1]));
    EXPECT_TRUE(page->frmSptm1->IsHighlighted(n[1]));
    EXPECT_EQ(page->frmSptm1->FilledItem(), nullptr);
    click(n[1], u"State");
    EXPECT_EQ(item(1)->State, 0);
    EXPECT_FALSE(rowState(n[1]));
    EXPECT_FALSE(page->frmSptm1->IsShown(n[1]));

    // The Color cell: the chosen colour everywhere; the item's state stays.
    rec.Colors.Next = QColor(10, 20, 30);
    click(n[2], u"Color");
    const std::int32_t bgr = 10 | (20 << 8) | (30 << 16);
    EXPECT_EQ(item(2)->Color, bgr);
    EXPECT_EQ(page->frmCIE1->Cie1931()->FindPoint(n[2])->Colour, static_cast<TColor>(bgr));
    EXPECT_EQ(item(2)->State, 0);
    EXPECT_FALSE(rowState(n[2]));
    rec.Colors.Next.reset();
    click(n[2], u"Color");
    EXPECT_EQ(item(2)->Color, bgr);

    // Save: only a live capture's cell saves (the row then says so).
    rec.Files.Calls.clear();
    click(n[0], u"Save");
    EXPECT_TRUE(rec.Files.Calls.isEmpty());
    item(0)->Live = 1;
    rec.Files.NextSave = dir.filePath("one");
    click(n[0], u"Save");
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("ZIRI_one.txt")));
    EXPECT_EQ(rec.Boxes.Shown.last(), dir.filePath("ZIRI_one.txt") + " " + Text("M_BIN_SAVE_DONE"));
    for (int r = 0; r < t.RowCount(); ++r)
        if (t.Value(r, u"Name").toString() == n[0]) {
            EXPECT_EQ(t.Value(r, u"Saved").toString(), "Yes");
        }

    // Remove: asked; Cancel keeps the item, OK removes it from every pane.
    rec.Boxes.NextAnswer = TMessageBoxes::Cancel;
    click(n[2], u"Remove");
    EXPECT_EQ(page->List().Items.size(), 3u);
    EXPECT_EQ(rec.Boxes.Shown.last(), Text("M_CONFIRMATION") + ": " + Text("M_VIEW_REMOVE_ITEM"));
    rec.Boxes.NextAnswer = TMessageBoxes::Ok;
    click(n[2], u"Remove");
    EXPECT_EQ(page->List().Items.size(), 2u);
    EXPECT_EQ(t.RowCount(), 2);
    EXPECT_EQ(page->frmCIE1->Cie1931()->FindPoint(n[2]), nullptr);
    EXPECT_EQ(page->List().FindByName(n[2]), nullptr);
}

// Every command of the list draws each diagram once, whatever the rows (a
// tick of a State cell too, its row shown and its mark hidden or shown): a
// row click hides only the marks shown, Select All and Select None write
// the State column at once. Remove Selected Data takes the ticked rows in
// one pass (one reset of the grid), hands their memory back, and the row
// that stays current (the next kept one) is shown as a click shows it.
TEST_F(ViewPageTest, ListCommandsDrawEachDiagramOnceAndARemoveShowsTheRowLeftCurrent) {
    load({SpectrumFile("CIE_A"), SpectrumFile("CIE_D65"), SpectrumFile("CIE_F2"),
          SpectrumFile("CIE_D50"), SpectrumFile("CIE_F1"), SpectrumFile("CIE_F10")});
    const QStringList n = names();
    ASSERT_EQ(n.size(), 6);
    std::array<int, 2> drawn{};
    page->frmCIE1->Cie1931()->SetPaintedCallback([&] { ++drawn[0]; });
    page->frmCIE1->Cie1976()->SetPaintedCallback([&] { ++drawn[1]; });
    const auto shownCurves = [&] {
        int shown = 0;
        for (const QString& name : n) shown += page->frmSptm1->IsShown(name) ? 1 : 0;
        return shown;
    };
    struct Command {
        const char* Name;
        std::function<void()> Run;
        int ShownAfter;
    };
    const Command commands[] = {
        {"row click", [&] { clickCell(n[4], u"Name"); }, 0},
        {"another row click", [&] { clickCell(n[1], u"Name"); }, 0},
        {"select all", [&] { page->frmSpData1->S1->trigger(); }, 6},
        {"a State cell's tick among the shown", [&] { clickCell(n[3], u"State"); }, 5},
        {"the tick again", [&] { clickCell(n[3], u"State"); }, 6},
        {"row click among the shown", [&] { clickCell(n[2], u"Name"); }, 6},
        {"select none", [&] { page->frmSpData1->S2->trigger(); }, 0},
    };
    for (const Command& c : commands) {
        SCOPED_TRACE(c.Name);
        drawn = {};
        c.Run();
        EXPECT_EQ(drawn, (std::array<int, 2>{1, 1}));
        EXPECT_EQ(shownCurves(), c.ShownAfter);
    }
    const TDataTable& t = page->frmSpData1->cdsSPTank;
    for (int r = 0; r < t.RowCount(); ++r) EXPECT_FALSE(t.Value(r, u"State").toBool()) << r;

    // The values row 3 shows when clicked.
    clickCell(n[3], u"Name");
    const QStringList values3 = quickValues();
    ASSERT_NE(values3, QStringList(5, QStringLiteral("0")));
    // Rows 1 and 2 ticked, row 2 current: row 3 is left current.
    clickCell(n[1], u"State");
    clickCell(n[2], u"State");
    page->frmSpData1->SetCurrentDataRow(2);
    int resets = 0, removed = 0;
    QAbstractItemModel* grid = page->frmSpData1->dbgTank->model();
    QObject::connect(grid, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(grid, &QAbstractItemModel::rowsRemoved, [&] { ++removed; });
    drawn = {};
    ASSERT_TRUE(WaitHeapTrimmed(20000));  // Select None's trim has ended
    const int trims = HeapTrimCount();
    page->frmSpData1->miRemoveSelData->trigger();
    EXPECT_EQ(names(), (QStringList{n[0], n[3], n[4], n[5]}));
    EXPECT_EQ(t.RowCount(), 4);
    EXPECT_EQ((std::pair{resets, removed}), (std::pair{1, 0}));
    EXPECT_EQ(drawn, (std::array<int, 2>{1, 1}));
    EXPECT_EQ(HeapTrimCount(), trims + 1);
    for (TOmlexCIE* cie : {page->frmCIE1->Cie1931(), page->frmCIE1->Cie1976()}) {
        EXPECT_EQ(cie->Points().size(), 4u);
        EXPECT_EQ(cie->FindPoint(n[1]), nullptr);
        EXPECT_EQ(cie->FindPoint(n[2]), nullptr);
        ASSERT_NE(cie->FindPoint(n[3]), nullptr);
        EXPECT_EQ(cie->FindPoint(n[3])->Visible, 1);
    }
    EXPECT_EQ(page->frmSptm1->Frame()->Sptm()->ItemSeries().size(), 4u);
    const int current = page->frmSpData1->CurrentDataRow();
    ASSERT_GE(current, 0);
    EXPECT_EQ(t.Value(current, u"Name").toString(), n[3]);
    TSPTankItem* item3 = page->List().FindByName(n[3]);
    EXPECT_EQ(page->frmSptm1->CurrentItem(), item3);
    EXPECT_EQ(page->frmSptm1->FilledItem(), item3);
    EXPECT_EQ(quickValues(), values3);

    // The last rows gone one by one through their Remove cell: each time the
    // row left current is shown, then the empty state.
    for (const QString& name : {n[3], n[0], n[4], n[5]}) {
        clickCell(name, u"Remove");
        const int row = page->frmSpData1->CurrentDataRow();
        if (t.RowCount() == 0) {
            EXPECT_EQ(row, -1);
            EXPECT_EQ(quickValues(), QStringList(5, QStringLiteral("0")));
        } else {
            ASSERT_GE(row, 0) << name.toStdString();
            EXPECT_EQ(page->frmSptm1->FilledItem(),
                      page->List().FindByName(t.Value(row, u"Name").toString()));
            EXPECT_NE(quickValues(), QStringList(5, QStringLiteral("0")));
        }
    }
}

// A load reads its files off the window thread and the rows come as they
// are read, in the files' order; a Cancel keeps the rows read. A save writes
// off the window thread and marks a row saved only once its file is written.
TEST_F(ViewPageTest, LoadAndSaveRunOffTheWindowThreadAndACancelKeepsTheRowsRead) {
    class TThreadReaders final : public TMeasurementFileReaders {
    public:
        bool ReadMeasurementFile(const QString& path, TSPTankItem* item, int option) override {
            noteThread();
            return FileMeasurementReaders().ReadMeasurementFile(path, item, option);
        }
        bool ReadSpectrumTextFile(const QString& path, TMeasureResult* result, int option,
                                  int unit) override {
            noteThread();
            return FileMeasurementReaders().ReadSpectrumTextFile(path, result, option, unit);
        }
        bool ReadMultiRecordFile(const QString& path, TSPTankItems& items) override {
            return FileMeasurementReaders().ReadMultiRecordFile(path, items);
        }
        bool ReadCompareFile(const QString& path, TSPTankItems& items) override {
            return FileMeasurementReaders().ReadCompareFile(path, items);
        }
        std::atomic<int> OnWindowThread{0};

    private:
        void noteThread() {
            if (QThread::currentThread() == qApp->thread()) ++OnWindowThread;
        }
    } readers;
    std::atomic<int> writtenOnWindowThread{0};
    services.Readers = &readers;
    services.WriteMeasurementFile = [&](const QString& path, const TSPTankItem& item) {
        if (QThread::currentThread() == qApp->thread()) ++writtenOnWindowThread;
        // The second file cannot be written.
        return !path.contains(QLatin1String("-001")) && WriteMeasurementFile(path, &item, '.');
    };
    const QString source = SpectrumFile("CIE_A");
    QStringList files;
    for (int i = 0; i < 200; ++i) {
        files << dir.filePath(QStringLiteral("spd%1.txt").arg(i, 3, 10, QLatin1Char('0')));
        ASSERT_TRUE(QFile::copy(source, files.back()));
    }
    // Cancel as soon as the first row comes.
    Page();
    bool cancelled = false;
    QObject::connect(page->frmSpData1->dbgTank->model(), &QAbstractItemModel::rowsInserted, [&] {
        if (cancelled) return;
        auto* wait = page->findChild<TWaitDialog*>();
        ASSERT_NE(wait, nullptr);
        wait->btnCancel->button(QDialogButtonBox::Cancel)->click();
        cancelled = true;
    });
    load(files);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(readers.OnWindowThread.load(), 0);
    const QStringList n = names();
    ASSERT_GE(n.size(), 1);
    EXPECT_LT(n.size(), files.size());
    EXPECT_EQ(page->frmSpData1->cdsSPTank.RowCount(), n.size());
    for (int i = 0; i < n.size(); ++i)
        EXPECT_EQ(n[i], QStringLiteral("%1_").arg(i, 4, 10, QLatin1Char('0')) + files[i]);
    EXPECT_EQ(page->CurrentItem(), page->List().Items.back().get());

    QTemporaryDir out;
    rec.Files.NextSave = out.filePath("run");
    rec.Boxes.Shown.clear();
    Page().SaveItemsToFiles(false);
    EXPECT_EQ(writtenOnWindowThread.load(), 0);
    const TDataTable& t = page->frmSpData1->cdsSPTank;
    for (int r = 0; r < t.RowCount(); ++r)
        EXPECT_EQ(t.Value(r, u"Saved").toString(), r == 1 ? "No" : "Yes") << r;
    ASSERT_EQ(rec.Boxes.Shown.size(), 1);
    EXPECT_TRUE(rec.Boxes.Shown[0].startsWith(Text("M_BIN_SAVE_FAIL")));
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files).size(), n.size() - 1);
}

// Saves and reports into a run name in use: one question for the run,
// whatever its files. Cancel writes and removes nothing; New Name asks for
// another name; Overwrite replaces every file of the earlier run of that
// name (more files, other widths of number), so that the folder holds files
// of one run only, and leaves files of other names alone.
TEST_F(ViewPageTest, ARunNameInUseIsAskedOnceAndItsFolderHoldsOneRun) {
    QStringList spectra;
    for (const char* name : {"CIE_A", "CIE_D65", "CIE_F2", "CIE_F11"})
        spectra << SpectrumFile(name);
    load(spectra + spectra + spectra);  // 12 rows
    ASSERT_EQ(page->List().Items.size(), 12u);
    QTemporaryDir out;
    const auto write = [&out](const QString& name) {
        QFile f(out.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
        f.write("old");
    };
    const auto files = [&out](const QString& pattern) {
        return QDir(out.path()).entryList({pattern}, QDir::Files, QDir::Name);
    };
    // ("ZIRI_run_x.txt" would be the file of a row whose ID ends in "_x".)
    const QStringList others = {"ZIRI_run notes.txt", "ZIRI_runner-000.txt", "ZIRI_run-12.txt"};
    const struct {
        const char* Name;
        QList<int> Choices;  // 0 Overwrite, 1 New Name, -1 Cancel
        bool Reports;
    } cases[] = {
        {"cancel", {-1}, false},
        {"new name", {1}, false},
        {"overwrite", {0}, false},
        {"reports: overwrite", {0}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QDir(out.path()).removeRecursively();
        QDir().mkpath(out.path());
        // An earlier run of 15 files, one of a still earlier run of 1,000
        // and more, and files of other names.
        for (int k = 0; k < 15; ++k)
            write(c.Reports ? QStringLiteral("run-%1_p1.pdf").arg(k + 1, 3, 10, QChar(u'0'))
                            : QStringLiteral("ZIRI_run-%1.txt").arg(k, 3, 10, QChar(u'0')));
        write(c.Reports ? QStringLiteral("run-1001.pdf") : QStringLiteral("ZIRI_run-1000.txt"));
        for (const QString& other : others) write(other);
        const QStringList before = files("*");
        rec.Boxes.Shown.clear();
        rec.Boxes.Kinds.clear();
        rec.Boxes.Choices = c.Choices;
        rec.Files.Calls.clear();
        rec.Files.Saves = {out.filePath("run"), out.filePath("fresh")};
        rec.Files.NextSave.clear();  // a third dialog is cancelled
        if (c.Reports) {
            Page().ExportReports(false, true);
        } else {
            Page().SaveItemsToFiles(false);
        }
        EXPECT_EQ(rec.Boxes.Kinds.count("choice"), 1) << rec.Boxes.Shown.join('|').toStdString();
        EXPECT_EQ(rec.Boxes.Kinds.count("question"), 0);
        const QString asked = rec.Boxes.Shown.value(0);
        EXPECT_TRUE(asked.startsWith(
            Text("M_WARNING") + ": " +
            Text("M_VIEW_RUN_NAME_USED")
                .arg("16", c.Reports ? "run" : "ZIRI_run", c.Reports ? "24" : "12")))
            << asked.toStdString();
        EXPECT_TRUE(asked.endsWith(" [" + Text("M_VIEW_RUN_OVERWRITE") + "|" +
                                   Text("M_VIEW_RUN_NEW_NAME") + "]"));
        if (c.Choices[0] == -1) {
            EXPECT_EQ(files("*"), before);
            EXPECT_EQ(rec.Files.Calls.size(), 1);
        } else if (c.Choices[0] == 1) {
            // The new name is free: written without a question.
            EXPECT_EQ(rec.Files.Calls.size(), 2);
            EXPECT_EQ(files("ZIRI_fresh-*.txt").size(), 12);
            EXPECT_EQ(files("ZIRI_run*"), QStringList(before).filter("ZIRI_run"));
        } else if (!c.Reports) {
            QStringList expected;
            for (int k = 0; k < 12; ++k)
                expected << QStringLiteral("ZIRI_run-%1.txt").arg(k, 3, 10, QChar(u'0'));
            QStringList run = files("ZIRI_run-*.txt");
            run.removeAll("ZIRI_run-12.txt");
            EXPECT_EQ(run, expected);
            for (const QString& name : expected) {
                const std::unique_ptr<TSPTankItem> back = NewTankItem();
                EXPECT_TRUE(
                    FileMeasurementReaders().ReadMeasurementFile(out.filePath(name), back.get(), 0))
                    << name.toStdString();
            }
            EXPECT_EQ(rec.Boxes.Shown.last(), Text("M_BIN_SAVE_DONE"));
        } else {
            QStringList run = files("run*.pdf");
            EXPECT_EQ(run.size(), 24) << run.join(' ').toStdString();
            EXPECT_EQ(run.first(), "run-001_p1.pdf");
            EXPECT_EQ(run.last(), "run-012_p2.pdf");
            EXPECT_EQ(rec.Boxes.Shown.last(), Text("M_BIN_SAVE_DONE"));
        }
        for (const QString& other : others)
            EXPECT_TRUE(QFileInfo::exists(out.filePath(other))) << other.toStdString();
        if (c.Choices[0] == 0 && !c.Reports)
            SaveBoxShot(QStringLiteral("view_save_run_name_in_use"), asked);
    }
    // Rows whose file an Overwrite removed are unsaved again, so that the
    // close asks about them; the rows written are saved.
    QDir(out.path()).removeRecursively();
    QDir().mkpath(out.path());
    rec.Boxes.Choices.clear();
    rec.Files.Saves = {out.filePath("day")};
    Page().SaveItemsToFiles(false);
    const TDataTable& t = page->frmSpData1->cdsSPTank;
    const auto saved = [&t] {
        QStringList values;
        for (int r = 0; r < t.RowCount(); ++r) values << t.Value(r, u"Saved").toString();
        return values;
    };
    EXPECT_EQ(saved().count("Yes"), 12);
    const QStringList n = names();
    clickCell(n[0], u"State");
    clickCell(n[1], u"State");
    ASSERT_EQ(page->GetListCounts().CheckedRows, 2);
    rec.Boxes.Choices = {0};
    rec.Files.Saves = {out.filePath("day")};
    Page().SaveItemsToFiles(true);
    EXPECT_EQ(files("*"), (QStringList{"ZIRI_day-000.txt", "ZIRI_day-001.txt"}));
    QStringList expected(12, QStringLiteral("No"));
    for (int r = 0; r < t.RowCount(); ++r)
        if (t.Value(r, u"Name").toString() == n[0] || t.Value(r, u"Name").toString() == n[1])
            expected[r] = QStringLiteral("Yes");
    EXPECT_EQ(saved(), expected);
}

// Overwrite of a run name in use writes the new run beside the earlier one
// and replaces it only when whole. Every write failing (as on a full disk),
// an earlier file that cannot be removed (the system answers "busy"):
// the folder holds the earlier run as it was, no row is marked saved, and
// the box says the earlier run is kept. A whole run replaces every file of
// the earlier one, also those whose rows' IDs held "_".
TEST_F(ViewPageTest, AnOverwrittenRunIsReplacedOnlyOnceTheNewOneIsWhole) {
    QStringList spectra;
    for (const char* name : {"CIE_A", "CIE_D65", "CIE_F2", "CIE_F11"})
        spectra << SpectrumFile(name);
    QTemporaryDir out;
    // The earlier run: 12 files, three of rows whose IDs held "_"
    // ("room_kitchen", "lamp_1", "lamp_A1"), or 12 reports of two pages.
    QStringList earlierFiles, earlierReports;
    for (int k = 0; k < 12; ++k) {
        const char* suffix = k == 3 ? "_kitche" : k == 4 ? "_" : k == 5 ? "_A" : "";
        earlierFiles << QStringLiteral("ZIRI_run-%1%2.txt")
                            .arg(k, 3, 10, QChar(u'0'))
                            .arg(QLatin1String(suffix));
        for (const char* p : {"_p1", "_p2"})
            earlierReports << QStringLiteral("run-%1%2.pdf")
                                  .arg(k + 1, 3, 10, QChar(u'0'))
                                  .arg(QLatin1String(p));
    }
    const auto folder = [&out] {
        QStringList entries;
        const QDir d(out.path());
        for (const QString& name :
             d.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name))
            entries << name + u'=' + full_disk::ReadAll(d.filePath(name)).left(3);
        return entries;
    };
    const auto savedRows = [this] {
        const TDataTable& t = page->frmSpData1->cdsSPTank;
        int saved = 0;
        for (int r = 0; r < t.RowCount(); ++r)
            if (t.Value(r, u"Saved").toString() == u"Yes") ++saved;
        return saved;
    };
    enum class TFault { None, WritesFail, Pinned };
    const struct {
        const char* Name;
        bool Reports;
        TFault Fault;
    } cases[] = {
        {"whole", false, TFault::None},
        {"every write fails", false, TFault::WritesFail},
        {"an earlier file cannot be removed", false, TFault::Pinned},
        {"reports: an earlier file cannot be removed", true, TFault::Pinned},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        page.reset();
        load(spectra + spectra + spectra);  // 12 rows, none saved
        ASSERT_EQ(page->List().Items.size(), 12u);
        QDir(out.path()).removeRecursively();
        QDir().mkpath(out.path());
        const QStringList& earlier = c.Reports ? earlierReports : earlierFiles;
        QStringList before;
        for (const QString& name : earlier) {
            QFile f(out.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("old");
            before << name + QStringLiteral("=old");
        }
        before.sort();
        std::unique_ptr<full_disk::TPinnedFile> pin;
        if (c.Fault == TFault::Pinned) {
            pin = std::make_unique<full_disk::TPinnedFile>(out.filePath(earlier[6]));
            if (!pin->Pinned()) GTEST_SKIP() << "cannot pin a file here";
        }
        std::unique_ptr<full_disk::TFileSizeLimit> limit;
        if (c.Fault == TFault::WritesFail) limit = std::make_unique<full_disk::TFileSizeLimit>(64);
        rec.Boxes.Shown.clear();
        rec.Boxes.Choices = {0};  // Overwrite
        rec.Files.NextSave = out.filePath("run");
        if (c.Reports) {
            Page().ExportReports(false, true);
        } else {
            Page().SaveItemsToFiles(false);
        }
        limit.reset();
        pin.reset();
        ASSERT_EQ(rec.Boxes.Shown.size(), 2) << rec.Boxes.Shown.join('|').toStdString();
        EXPECT_TRUE(rec.Boxes.Shown[0].contains(Text("M_VIEW_RUN_NAME_USED")
                                                    .arg(c.Reports ? "24" : "12",
                                                         c.Reports ? "run" : "ZIRI_run",
                                                         c.Reports ? "24" : "12")))
            << rec.Boxes.Shown[0].toStdString();
        const QString end = rec.Boxes.Shown[1];
        if (c.Fault == TFault::None) {
            QStringList expected;
            for (int k = 0; k < 12; ++k)
                expected << QStringLiteral("ZIRI_run-%1.txt=").arg(k, 3, 10, QChar(u'0'));
            QStringList now = folder();
            for (QString& e : now) e = e.left(e.indexOf(u'=') + 1);
            EXPECT_EQ(now, expected);
            EXPECT_EQ(end, Text("M_BIN_SAVE_DONE"));
            EXPECT_EQ(savedRows(), 12);
            continue;
        }
        EXPECT_EQ(folder(), before);
        EXPECT_EQ(savedRows(), 0);
        if (c.Fault == TFault::WritesFail) {
            EXPECT_TRUE(end.contains(Text("M_BIN_SAVE_FAIL"))) << end.toStdString();
            EXPECT_TRUE(end.endsWith(Text("M_VIEW_RUN_EARLIER_KEPT"))) << end.toStdString();
        } else {
            EXPECT_TRUE(end.contains(Text("M_VIEW_RUN_REMOVE_FAIL") + u'\n' +
                                     QDir::toNativeSeparators(out.filePath(earlier[6])) + ": "))
                << end.toStdString();
        }
    }
}

// Every file run of the page (the load, the save of a file each, the
// reports) stops after the file in hand on a Cancel and on the program's
// end (a termination): what was done is kept (rows, files marked saved,
// reports), the rest is not begun. A Cancel says how many of the run were
// written and that the rest were not; the program's end shows no box.
TEST_F(ViewPageTest, AFileRunStopsAfterTheFileInHandOnACancelOrTheProgramsEnd) {
    enum class TRun { Load, Save, Reports };
    constexpr int kFiles = 12;
    constexpr int kStopAt = 3;  // the file in hand when the run is stopped
    THookedReaders readers;
    services.Readers = &readers;
    std::atomic<int> filesBegun{0};
    std::function<void()> stop;  // on the run's thread
    const auto begin = [&] {
        if (++filesBegun == kStopAt && stop) stop();
    };
    readers.OnFile = [&](const QString&) { begin(); };
    services.WriteMeasurementFile = [&](const QString& path, const TSPTankItem& item) {
        begin();
        return WriteMeasurementFile(path, &item, '.');
    };
    reports.OnExport = begin;
    // A Cancel pressed on the window thread (a timer's tick) while the run's
    // thread waits with the file in hand.
    std::atomic<bool> inHand{false};
    std::atomic<bool> pressed{false};
    TRun running = TRun::Load;
    QTimer presser;
    QObject::connect(&presser, &QTimer::timeout, [&] {
        if (!inHand || pressed) return;
        // The report run's progress window, or the load's and save's.
        QAbstractButton* button =
            running == TRun::Reports
                ? static_cast<QAbstractButton*>(
                      page->findChild<QWidget*>("PrscBar")->findChild<QPushButton*>("btnCancel"))
                : page->findChild<TWaitDialog*>()->btnCancel->button(QDialogButtonBox::Cancel);
        button->click();
        pressed = true;
    });
    presser.start(5);
    const auto pressCancel = [&] {
        inHand = true;
        for (int i = 0; i < 5000 && !pressed; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_TRUE(pressed);
    };
    QStringList spectra;
    for (const char* name : {"CIE_A", "CIE_D65", "CIE_F2", "CIE_F11"})
        spectra << SpectrumFile(name);
    const QStringList twelve = spectra + spectra + spectra;
    const struct {
        const char* Name;
        TRun Run;
        bool Cancel;  // else the program's end
        bool Over;    // over an earlier run of the name, Overwrite chosen
    } cases[] = {
        {"load, Cancel", TRun::Load, true, false},
        {"load, end", TRun::Load, false, false},
        {"save, Cancel", TRun::Save, true, false},
        {"save, end", TRun::Save, false, false},
        {"reports, Cancel", TRun::Reports, true, false},
        {"reports, end", TRun::Reports, false, false},
        {"save over a run, Cancel", TRun::Save, true, true},
        {"save over a run, end", TRun::Save, false, true},
        {"reports over a run, Cancel", TRun::Reports, true, true},
        {"reports over a run, end", TRun::Reports, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        page.reset();
        Page();
        if (c.Run != TRun::Load) load(twelve);
        QTemporaryDir out;
        // The earlier run stays as it was, whatever became of this one.
        QStringList earlier;
        for (int k = 0; k < kFiles && c.Over; ++k) {
            earlier << (c.Run == TRun::Save
                            ? QStringLiteral("ZIRI_run-%1.txt").arg(k, 3, 10, QChar(u'0'))
                            : QStringLiteral("rep-%1_p1.pdf").arg(k + 1, 3, 10, QChar(u'0')));
            QFile f(out.filePath(earlier.back()));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("old");
        }
        rec.Boxes.Choices = {0};
        rec.Boxes.Shown.clear();
        filesBegun = 0;
        inHand = false;
        pressed = false;
        running = c.Run;
        stop = [&] {
            if (c.Cancel) {
                pressCancel();
            } else {
                ProgramEnding().store(true);
            }
        };
        switch (c.Run) {
            case TRun::Load:
                load(twelve);
                break;
            case TRun::Save:
                rec.Files.NextSave = out.filePath("run");
                page->SaveItemsToFiles(false);
                break;
            case TRun::Reports:
                rec.Files.NextSave = out.filePath("rep");
                page->ExportReports(false, true);
                break;
        }
        stop = nullptr;
        const bool ended = ProgramEnding().load();
        ProgramEnding().store(false);
        EXPECT_EQ(ended, !c.Cancel);
        EXPECT_EQ(filesBegun.load(), kStopAt);
        const QStringList written = QDir(out.path()).entryList(QDir::Files, QDir::Name);
        const TDataTable& t = page->frmSpData1->cdsSPTank;
        if (c.Over) {
            EXPECT_EQ(
                QDir(out.path())
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
                earlier);
            for (const QString& name : earlier)
                EXPECT_EQ(full_disk::ReadAll(out.filePath(name)), "old") << name.toStdString();
            for (int r = 0; r < t.RowCount(); ++r) EXPECT_EQ(t.Value(r, u"Saved").toString(), "No");
            ASSERT_FALSE(rec.Boxes.Shown.isEmpty());
            rec.Boxes.Shown.removeFirst();  // the question
        }
        switch (c.Over ? TRun::Load : c.Run) {
            case TRun::Load:
                if (c.Over) break;
                EXPECT_EQ(t.RowCount(), kStopAt);
                EXPECT_TRUE(rec.Boxes.Shown.isEmpty()) << rec.Boxes.Shown.join('|').toStdString();
                break;
            case TRun::Save: {
                EXPECT_EQ(written.size(), kStopAt);
                int saved = 0;
                for (int r = 0; r < t.RowCount(); ++r)
                    if (t.Value(r, u"Saved").toString() == u"Yes") ++saved;
                EXPECT_EQ(saved, kStopAt);
                break;
            }
            case TRun::Reports:
                EXPECT_EQ(written.size(), 2 * kStopAt) << written.join(' ').toStdString();
                break;
        }
        if (c.Run == TRun::Load) continue;
        if (!c.Cancel) {
            EXPECT_TRUE(rec.Boxes.Shown.isEmpty()) << rec.Boxes.Shown.join('|').toStdString();
            continue;
        }
        const char* key = c.Run == TRun::Save ? "M_VIEW_SAVE_STOPPED" : "M_VIEW_REPORTS_STOPPED";
        const QString stopped = Text(key).arg(QString::number(kStopAt), QString::number(kFiles),
                                              QString::number(kFiles - kStopAt));
        EXPECT_EQ(
            rec.Boxes.Shown,
            QStringList{c.Over ? stopped + u'\n' + Text("M_VIEW_RUN_EARLIER_KEPT") : stopped});
        if (c.Run == TRun::Save && !c.Over)
            SaveBoxShot(QStringLiteral("view_save_all_stopped"), rec.Boxes.Shown[0]);
    }
}

// The six toolbar pictures are drawn (no picture file is read), in both
// sizes, each its own, and the toolbar's buttons carry them.
TEST_F(ViewPageTest, ToolbarPicturesAreDrawn) {
    const TToolbarPicture all[] = {TToolbarPicture::Folder,   TToolbarPicture::Save,
                                   TToolbarPicture::Capture,  TToolbarPicture::ContinuousCapture,
                                   TToolbarPicture::AutoMode, TToolbarPicture::ManualMode};
    for (const int side : {32, 24}) {
        std::vector<QImage> drawn;
        for (TToolbarPicture which : all) {
            const QImage image = ToolbarPicture(which, side);
            ASSERT_EQ(image.size(), QSize(side, side));
            int opaque = 0, clear = 0;
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x) {
                    const int alpha = qAlpha(image.pixel(x, y));
                    if (alpha > 200) ++opaque;
                    if (alpha == 0) ++clear;
                }
            EXPECT_GT(opaque, side * side / 8) << side << " " << static_cast<int>(which);
            EXPECT_GT(clear, side * side / 20) << side << " " << static_cast<int>(which);
            for (const QImage& other : drawn) EXPECT_NE(image, other) << static_cast<int>(which);
            drawn.push_back(image);
        }
    }
    for (QToolButton* b : {Page().sbtnLoadData, page->sbtnSaveData, page->sbtnCapture,
                           page->sbtnConCapture, page->sbtnAuto, page->sbtnManual}) {
        EXPECT_FALSE(b->icon().isNull()) << b->objectName().toStdString();
        EXPECT_EQ(b->iconSize(), QSize(32, 32));
    }
}

TEST_F(ViewPageTest, PaneSizesLanguageAndPicture) {
    Page().resize(1001, 680);
    page->show();
    QApplication::processEvents();
    auto sizes = page->PaneSizes();
    EXPECT_EQ(sizes[1], 300);
    EXPECT_EQ(sizes[3], 300);
    IniFile ini(SettingsFilePath());
    ini.writeString("FRVIEW_SPLITTER", "SPLITTER2_MINSIZE", "not a number");
    ini.writeString("FRVIEW_SPLITTER", "SPLITTER6_MINSIZE", "350");
    ini.updateFile();
    page->LoadSplitterSizes();
    sizes = page->PaneSizes();
    EXPECT_EQ(sizes[1], 300);
    EXPECT_EQ(sizes[3], 350);
    page->SaveSplitterSizes();
    EXPECT_EQ(IniFile(SettingsFilePath()).readString("FRVIEW_SPLITTER", "SPLITTER6_MINSIZE", ""),
              "350");

    page->ApplyLanguage("DEU");
    EXPECT_EQ(page->sSpeedButton2->text(), "Avg captrue");
    EXPECT_EQ(page->findChild<QGroupBox*>("sGroupBox2")->title(), "CIE1931/CIE1976");
    const QImage picture = page->PagePicture();
    EXPECT_EQ(picture.size(), page->Panel1->size());
}

// The buttons with a drop-down menu keep room for the menu's arrow beside
// their captions in every language, in the page's room of the default
// window.
TEST_F(ViewPageTest, MenuButtonsShowTheirCaptionsBesideTheArrowInEveryLanguage) {
    TfrmView& p = Page();
    p.resize(TForm1::kDefaultWidth - TForm1::kTabThickness - 4, TForm1::kDefaultHeight - 8);
    p.show();
    const QList<QWidget*> buttons = {p.sbtnLoadData, p.sbtnSaveData, p.frmSpData1->ssbEdit,
                                     p.frmSpData1->ssbRemove};
    for (const QString& code : LanguageCodes()) {
        SCOPED_TRACE(code.toStdString());
        p.ApplyLanguage(code);
        QApplication::processEvents();
        EXPECT_EQ(TextsNotShownWhole(p, buttons), QStringList());
    }
}

TEST_F(ViewPageTest, FixedTextsStayInEveryLanguage) {
    for (const char* code : {"DEU", "JPN", "ENG"}) {
        SCOPED_TRACE(code);
        Page().ApplyLanguage(code);
        const auto entry = [this](const char* name) {
            return page->findChild<QAction*>(QLatin1String(name))->text();
        };
        EXPECT_EQ(entry("N5"), "[Multi Records To One File]");
        EXPECT_EQ(entry("loadF2"), "KX-2760 File");
        EXPECT_EQ(entry("miLoadMultiRecoeds"), "KX-2760 File (multiple)");
        EXPECT_EQ(page->sSpeedButton2->text(), "Avg captrue");
        EXPECT_EQ(page->findChild<QGroupBox*>("sGroupBox2")->title(), "CIE1931/CIE1976");
    }
}

// Captures over simulated instruments under the simulator's default light.
class ViewCaptureTest : public SimPageTest {
protected:
    void SetUp() override {
        EnsureApplication();
        SimPageTest::SetUp();
        timing.StopPollMs = 20;
        timing.BatchPauseMs = 10;
        timing.WorkerWaitMs = 100;
        timing.ControllerWaitMs = 100;
        timing.CaptureWaitMs = 20000;
        services.Timing = &timing;
        services.CaptureWaitMs = 20000;
    }
    void TearDown() override {
        page.reset();
        SimPageTest::TearDown();
    }
    std::vector<TDevice*> openThree() {
        std::vector<TDevice*> list;
        for (int n = 1; n <= 3; ++n) {
            std::shared_ptr<SimSpectrometer> sim;
            list.push_back(openDevice("RX410N", n, &sim));
            sims.push_back(sim);
        }
        return list;
    }
    TfrmView& Page() {
        if (!page)
            page = std::make_unique<TfrmView>(nullptr, &averaging, &sound, &mask, nullptr, nullptr,
                                              services);
        return *page;
    }
    // Runs drain ticks until a batch refreshed the items or the page stopped.
    void drainUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 400 && !done(); ++i) {
            QThread::msleep(10);
            page->DrainTick();
        }
    }

    TRecordedServices rec;
    TCaptureTiming timing;
    TViewServices services;
    std::int32_t averaging = 1;
    std::uint8_t sound = 1;
    std::uint8_t mask = 0;
    std::vector<std::shared_ptr<SimSpectrometer>> sims;
    std::unique_ptr<TfrmView> page;
};

TEST_F(ViewCaptureTest, ThreeInstrumentsMakeThreeItemsTheLastCurrent) {
    std::vector<TDevice*> devices = openThree();
    for (TDevice* d : devices) ASSERT_NE(d, nullptr);
    Page().SetDevices(&devices, 1, 0);
    TSPTankItem* last = page->CaptureOnce();
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(rec.Boxes.Shown.isEmpty()) << rec.Boxes.Shown.join('|').toStdString();
    QStringList n;
    for (TSPTankItem* i : page->List().View()) n << FieldText(i->Name);
    EXPECT_EQ(n, (QStringList{"0000", "0001", "0002"}));
    EXPECT_EQ(page->CurrentItem(), last);
    EXPECT_EQ(page->frmSptm1->CurrentItem(), last);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(page->List().DeviceItems[i], page->List().Items[i].get());
        EXPECT_EQ(page->frmSptm1->IsShown(n[i]), i == 2) << i;
        for (TOmlexCIE* cie : {page->frmCIE1->Cie1931(), page->frmCIE1->Cie1976()}) {
            ASSERT_NE(cie->FindPoint(n[i]), nullptr);
            EXPECT_EQ(cie->FindPoint(n[i])->Visible, i == 2 ? 1 : 0) << i;
        }
    }
    EXPECT_EQ(page->frmSpData1->cdsSPTank.RowCount(), 3);
    EXPECT_EQ(rec.Sounds.Beeps.size(), 1);
    // For a person: the page as it looks after the capture.
    if (const QByteArray shots = qgetenv("LUMORA_SHOTS_DIR"); !shots.isEmpty()) {
        page->resize(1001, 680);
        page->show();
        QApplication::processEvents();
        page->grab().save(QString::fromLocal8Bit(shots) + "/view_after_capture.png");
    }
    sound = 0;
    page->CaptureOnce();
    EXPECT_EQ(rec.Sounds.Beeps.size(), 1);
    EXPECT_EQ(page->List().Items.size(), 6u);
}

// A working day's list: each row keeps its values and measured spectrum but
// not the computation's work buffers; a hidden row's curve holds no drawing.
// Remove All Data empties the list, the table, the chart and both diagrams
// in one pass (one reset of the table, one drawing of each diagram), shows
// the quick view as before the first capture and hands the memory back.
TEST_F(ViewCaptureTest, RemoveAllDataClearsEveryPaneAtOnceAndShowsTheEmptyQuickView) {
    std::vector<TDevice*> devices = openThree();
    for (TDevice* d : devices) ASSERT_NE(d, nullptr);
    Page().SetDevices(&devices, 1, 0);
    TfrmBasic& basic = *page->frmQuickView1->frmBasic1;
    const auto shownValues = [&] {
        QStringList values;
        for (const QLabel* v : basic.slValue) values << v->text();
        return values;
    };
    const QStringList empty = shownValues();
    EXPECT_EQ(empty, QStringList(5, QStringLiteral("0")));
    for (int k = 0; k < 3; ++k) ASSERT_NE(page->CaptureOnce(), nullptr);
    ASSERT_EQ(page->List().Items.size(), 9u);
    TOmlexSptm& chart = *page->frmSptm1->Frame()->Sptm();
    for (TSPTankItem* item : page->List().View()) {
        const QString name = FieldText(item->Name);
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(SpcHasWorkBuffers(item->Result));
        EXPECT_EQ(item->Result->RawCount, 0);
        EXPECT_GT(SpcValidCount(item->Result->Spectrum), 0);
        EXPECT_GT(item->Result->Lux, 0.0f);
        QLineSeries* curve = chart.FindSeries(name);
        ASSERT_NE(curve, nullptr);
        const bool shown = page->frmSptm1->IsShown(name);
        EXPECT_EQ(curve->isVisible(), shown);
        EXPECT_EQ(curve->count() > 0, shown);
        EXPECT_FALSE(chart.SeriesPoints(curve).isEmpty());
    }
    EXPECT_NE(shownValues(), empty);

    int resets = 0, removed = 0;
    QAbstractItemModel* grid = page->frmSpData1->dbgTank->model();
    QObject::connect(grid, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(grid, &QAbstractItemModel::rowsRemoved, [&] { ++removed; });
    std::array<int, 2> drawn{};
    page->frmCIE1->Cie1931()->SetPaintedCallback([&] { ++drawn[0]; });
    page->frmCIE1->Cie1976()->SetPaintedCallback([&] { ++drawn[1]; });
    const int trims = HeapTrimCount();
    page->frmSpData1->miRemoveAllData->trigger();
    EXPECT_EQ(rec.Boxes.Shown,
              (QStringList{LanguageMessage(nullptr, "M_CONFIRMATION", {}) + ": " +
                           LanguageMessage(nullptr, "M_VIEW_REMOVE_ALL_ITEMS", {})}))
        << rec.Boxes.Shown.join('|').toStdString();
    EXPECT_TRUE(page->List().Items.empty());
    for (TSPTankItem* slot : page->List().DeviceItems) EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(page->frmSpData1->cdsSPTank.RowCount(), 0);
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_EQ((std::pair{resets, removed}), (std::pair{1, 0}));
    EXPECT_TRUE(chart.ItemSeries().empty());
    EXPECT_EQ(page->frmSptm1->CurrentItem(), nullptr);
    EXPECT_EQ(page->CurrentItem(), nullptr);
    for (TOmlexCIE* cie : {page->frmCIE1->Cie1931(), page->frmCIE1->Cie1976()})
        EXPECT_TRUE(cie->Points().empty());
    EXPECT_EQ(drawn, (std::array<int, 2>{1, 1}));
    EXPECT_EQ(shownValues(), empty);
    EXPECT_EQ(HeapTrimCount(), trims + 1);
    EXPECT_TRUE(WaitHeapTrimmed(20000));

    // The page goes on as after a start.
    ASSERT_NE(page->CaptureOnce(), nullptr);
    EXPECT_EQ(page->List().Items.size(), 3u);
    EXPECT_EQ(page->frmSpData1->cdsSPTank.RowCount(), 3);
    EXPECT_NE(shownValues(), empty);
}

TEST_F(ViewCaptureTest, SaturatedInstrumentsAreNamed) {
    std::vector<TDevice*> devices = openThree();
    float start = 0;
    std::vector<float> light = SimDefaultLight(&start);
    for (float& v : light) v *= 1000.0f;
    sims[1]->setLight(light, start);
    Page().SetDevices(&devices, 1, 0);
    page->SetExposureMode(false);
    page->cbExpTime->setCurrentIndex(page->cbExpTime->findText("1000 ms"));
    page->CaptureOnce();
    EXPECT_TRUE(rec.Boxes.Shown.contains(LanguageMessage(nullptr, "M_WARNING", QString()) + ": " +
                                         QString::fromLatin1(devices[1]->Serial) +
                                         " is overexposed."))
        << rec.Boxes.Shown.join('|').toStdString();
}

TEST_F(ViewCaptureTest, ExposureModesTypedTextsAndAveraging) {
    std::vector<TDevice*> devices = openThree();
    Page().SetDevices(&devices, 1, 0);
    EXPECT_EQ(page->cbExpTime->count(), 23);
    EXPECT_EQ(page->cbExpTime->currentText(), "100 ms");
    EXPECT_EQ(page->ReadExposureSetting(), 13);
    page->SetExposureMode(false);
    EXPECT_EQ(page->ReadExposureSetting(), 100);
    page->cbExpTime->setEditText("35");
    page->ExposureEntered();
    EXPECT_EQ(page->ExposureValue(), 35);
    // The worker's time carries its unit (the list's).
    EXPECT_EQ(page->CaptureScheduler()->Worker->Exposure.load().Time, TaggedExposure(35, false));
    page->cbExpTime->setEditText("mix up");
    page->ExposureEntered();
    EXPECT_TRUE(page->sSpeedButton2->isVisibleTo(page.get()));
    EXPECT_EQ(page->cbExpTime->currentText(), "35 ms");  // the time in force
    EXPECT_EQ(rec.Boxes.Shown.size(), 1);
    // Averaging 3 makes one item and beeps with the sound off.
    sound = 0;
    page->sComboBox1->setEditText("3");
    page->AveragedCapture();
    ASSERT_EQ(page->List().Items.size(), 1u);
    EXPECT_EQ(rec.Sounds.Beeps.size(), 1);
    // A count of 0 is refused before any capture.
    page->sComboBox1->setEditText("0");
    page->AveragedCapture();
    EXPECT_EQ(page->List().Items.size(), 1u);
    EXPECT_EQ(rec.Boxes.Shown.size(), 2);
}

TEST_F(ViewCaptureTest, ContinuousRefreshesInPlaceStopsAndEndsOnALostInstrument) {
    std::vector<TDevice*> devices = openThree();
    Page().SetDevices(&devices, 1, 0);
    int stamp = 0;
    page->List().Now = [&stamp] { return QDateTime(QDate(2026, 1, 1), QTime(0, 0, stamp++)); };
    page->ContinuousClicked(true);
    ASSERT_EQ(page->ContinuousCapture(), 1);
    ASSERT_EQ(page->List().Items.size(), 3u);
    const QString firstTime = FieldText(page->List().Items[2]->Time);
    drainUntil([&] { return FieldText(page->List().Items[2]->Time) != firstTime; });
    EXPECT_NE(FieldText(page->List().Items[2]->Time), firstTime);
    EXPECT_EQ(page->List().Items.size(), 3u);
    EXPECT_EQ(FieldText(page->List().Items[0]->Name), "0000");
    // The batch reached every pane: the diagrams' points and the quick view.
    for (TSPTankItem* item : page->List().View()) {
        const TCiePoint* p = page->frmCIE1->Cie1931()->FindPoint(FieldText(item->Name));
        ASSERT_NE(p, nullptr);
        EXPECT_FLOAT_EQ(p->C1, item->Result->Yxy[1]);
        EXPECT_FLOAT_EQ(p->C2, item->Result->Yxy[2]);
    }
    EXPECT_EQ(page->frmQuickView1->CurrentItem(), page->List().Items[2].get());
    page->ContinuousClicked(false);
    EXPECT_EQ(page->ContinuousCapture(), 0);
    EXPECT_FALSE(page->frmSptm1->IsShown("0000"));
    EXPECT_FALSE(page->frmSptm1->IsShown("0001"));
    EXPECT_TRUE(page->frmSptm1->IsShown("0002"));

    // Unplugging one instrument mid-run ends the run with the connection error.
    page->SetTimerEnabled(true);
    page->ContinuousClicked(true);
    ASSERT_EQ(page->ContinuousCapture(), 1);
    const QString lost = QString::fromLatin1(devices[1]->Serial);
    driver_.detach(sims[1]->usbSerial());
    drainUntil([&] { return page->ContinuousCapture() == 0; });
    EXPECT_EQ(page->ContinuousCapture(), 0);
    EXPECT_EQ(page->ConnectionError(), 1);
    EXPECT_FALSE(page->Timer1->isActive());
    // The box names the instrument that failed.
    EXPECT_TRUE(
        rec.Boxes.Shown.contains("Connection error! Please connect your devices again.\n" + lost))
        << rec.Boxes.Shown.join(u'|').toStdString();
    page->StopContinuousCapture();

    // Started again on the instruments left, the run is drained: its timer
    // runs and the items refresh.
    std::vector<TDevice*> left = {devices[0], devices[2]};
    page->SetDevices(&left, 1, 0);
    page->ContinuousClicked(true);
    ASSERT_EQ(page->ContinuousCapture(), 1);
    EXPECT_TRUE(page->Timer1->isActive());
    TSPTankItem* refreshed = page->List().DeviceItems[1];
    ASSERT_NE(refreshed, nullptr);
    const QString before = FieldText(refreshed->Time);
    for (int i = 0; i < 400 && FieldText(refreshed->Time) == before; ++i) {
        QThread::msleep(10);
        QApplication::processEvents();
    }
    EXPECT_NE(FieldText(refreshed->Time), before);

    // Stopped by the window (an instrument went): the buttons are idle again.
    EXPECT_TRUE(page->sbtnConCapture->isChecked());
    EXPECT_FALSE(page->sbtnCapture->isEnabled());
    page->ReleaseContinuousButton();
    page->StopContinuousCapture();
    EXPECT_FALSE(page->sbtnConCapture->isChecked());
    EXPECT_TRUE(page->sbtnCapture->isEnabled());
}

// The page keeps no device object: an instrument unplugged mid-run whose
// device the hot-plug pass frees before the page's next drain is named by the
// serial the run copied, and the run ends. Plugged in again, opened afresh by
// the next pass and handed over, it is captured by a new run.
TEST_F(ViewCaptureTest, InstrumentFreedByTheHotPlugPassBeforeTheDrainIsNamedFromTheRun) {
    std::vector<TDevice*> devices = openThree();
    Page().SetDevices(&devices, 1, 0);
    page->ContinuousClicked(true);
    ASSERT_EQ(page->ContinuousCapture(), 1);
    const QByteArray lost(devices[1]->Serial);
    const std::string usbSerial = sims[1]->usbSerial();
    driver_.detach(usbSerial);
    DevScanHotPlug();  // frees the device while the page still lists the instrument
    ASSERT_EQ(DevIndexBySerial(lost.constData()), -1);
    drainUntil([&] { return page->ContinuousCapture() == 0; });
    EXPECT_EQ(page->ConnectionError(), 1);
    EXPECT_EQ(rec.Boxes.Shown,
              QStringList{"Connection error! Please connect your devices again.\n" +
                          QString::fromLatin1(lost)});
    page->StopContinuousCapture();

    sims[1] = plug(model("RX410N", 2));
    DevScanHotPlug();
    std::vector<TDevice*> again = {DevGetByIndex(DevIndexBySerial("SIM00001")),
                                   DevGetByIndex(DevIndexBySerial(lost.constData())),
                                   DevGetByIndex(DevIndexBySerial("SIM00003"))};
    ASSERT_EQ(std::count(again.begin(), again.end(), nullptr), 0);
    page->SetDevices(&again, 1, 0);
    rec.Boxes.Shown.clear();
    page->ContinuousClicked(true);
    ASSERT_EQ(page->ContinuousCapture(), 1);
    TSPTankItem* item = page->List().DeviceItems[1];
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(FieldText(item->SN), QString::fromLatin1(lost));
    const QString before = FieldText(item->Time);
    int stamp = 100;
    page->List().Now = [&stamp] { return QDateTime(QDate(2026, 1, 1), QTime(0, 0, stamp++ % 60)); };
    drainUntil([&] { return FieldText(item->Time) != before; });
    EXPECT_NE(FieldText(item->Time), before);
    EXPECT_EQ(page->ContinuousCapture(), 1);
    EXPECT_TRUE(rec.Boxes.Shown.isEmpty()) << rec.Boxes.Shown.join(u'|').toStdString();
    page->ContinuousClicked(false);
}

// The first instrument's model starts the PFD-custom band: 350..800 nm for
// the HT500N, 380..780 nm otherwise; a band already set stays.
// Every item shows its own instrument's unit, whichever instrument comes
// first: an illuminance meter (RX410N) beside a luminance one (RX610T),
// after a single capture, after every refresh of a continuous run and after
// an averaged capture. The data list's illuminance columns name both kinds
// and each row's cells carry their own unit, whichever item was written
// last; the report names and units each item's own.
TEST_F(ViewCaptureTest, EveryItemShowsItsOwnInstrumentsUnit) {
    std::vector<TDevice*> devices{openDevice("RX410N", 1), openDevice("RX610T", 2)};
    for (TDevice* d : devices) ASSERT_NE(d, nullptr);
    const std::uint8_t units[] = {0, 1};
    Page().SetDevices(&devices, 1, 0);  // the pages' flag of the first one: illuminance
    const TDataTable& data = page->frmSpData1->cdsSPTank;
    const auto luxLabel = [&] { return data.FieldAt(data.FieldIndex(u"LUX")).DisplayLabel; };
    const auto expectOwnUnits = [&] {
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            const TSPTankItem* item = page->List().DeviceItems[i];
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->UnitFlag, units[i]);
            const std::vector<TFeatureField> fields = FeatureFields(*item, '.');
            const auto lux = std::find_if(fields.begin(), fields.end(),
                                          [](const auto& f) { return f.ValueLabel == u"vlux"; });
            ASSERT_NE(lux, fields.end());
            EXPECT_EQ(lux->Name, units[i] ? "Lv" : "LUX");
            EXPECT_TRUE(lux->Value.endsWith(units[i] ? " nits" : " lx"))
                << lux->Value.toStdString();
            const int row = ViewRowOf(data, FieldText(item->Name));
            for (const char16_t* field : {u"LUX", u"Lux-Scotopic", u"Lux-Photopic"})
                EXPECT_TRUE(
                    page->frmSpData1->CellText(row, field).endsWith(units[i] ? " nits" : " lx"));
        }
    };
    ASSERT_NE(page->CaptureOnce(), nullptr);
    expectOwnUnits();
    EXPECT_EQ(luxLabel(), "LUX / Lv");

    page->ContinuousClicked(true);
    ASSERT_EQ(page->ContinuousCapture(), 1);
    // Wrong flags: only a refresh from each instrument's record mends them.
    for (int i = 0; i < 2; ++i) page->List().DeviceItems[i]->UnitFlag = 1 - units[i];
    drainUntil([&] {
        return page->List().DeviceItems[0]->UnitFlag == 0 &&
               page->List().DeviceItems[1]->UnitFlag == 1;
    });
    page->ContinuousClicked(false);
    expectOwnUnits();
    EXPECT_EQ(luxLabel(), "LUX / Lv");

    std::vector<TDevice*> luminanceFirst{devices[1], devices[0]};
    page->SetDevices(&luminanceFirst, 0, 0);
    page->sComboBox1->setEditText("2");
    page->AveragedCapture();
    EXPECT_EQ(page->List().DeviceItems[0]->UnitFlag, 1);
    EXPECT_EQ(FieldText(page->List().DeviceItems[0]->SN), QString::fromLatin1(devices[1]->Serial));
}

// The averaged capture's record is stamped as a single capture's: an
// HT500N's time is in microseconds in the data list and in its file, and
// it carries its PFD-custom over the band in force, its position and ID.
TEST_F(ViewCaptureTest, AnAveragedCaptureIsStampedAsASingleCaptureIs) {
    const TPfdBand before = PfdBandInForce();
    SetPfdBandInForce({});
    std::vector<TDevice*> devices{openDevice("HT500N")};
    ASSERT_NE(devices[0], nullptr);
    Page().SetDevices(&devices, 1, 0);
    page->SetExposureMode(false);
    page->cbExpTime->setCurrentIndex(page->cbExpTime->findText("70000 us"));
    ASSERT_NE(page->CaptureOnce(), nullptr);
    const TMeasureResult single = *page->List().DeviceItems[0]->Result;
    page->sComboBox1->setEditText("2");
    page->AveragedCapture();
    const TSPTankItem* averaged = page->List().DeviceItems[0];
    ASSERT_NE(averaged->Result, nullptr);
    ASSERT_EQ(page->List().Items.size(), 2u);
    const TMeasureResult& r = *averaged->Result;
    EXPECT_EQ(r.IntegrationTime, 70000);
    EXPECT_EQ(r.TimeInMicroseconds, 1);
    EXPECT_EQ(averaged->UnitFlag, single.UnitFlag);
    EXPECT_EQ((TPfdBand{r.PfdCustomStart, r.PfdCustomEnd}), (TPfdBand{350, 800}));
    EXPECT_GT(single.PfdCustom, 0.0f);
    EXPECT_NEAR(r.PfdCustom, single.PfdCustom, 0.02 * single.PfdCustom);
    EXPECT_EQ(r.Position, single.Position);
    EXPECT_STREQ(r.IdText, single.IdText);

    TDataTable& t = page->frmSpData1->cdsSPTank;
    const int row = t.Locate(t.FieldIndex(u"Name"), FieldText(averaged->Name), false);
    ASSERT_GE(row, 0);
    EXPECT_EQ(t.Value(row, u"I-Time").toString(), "70000 us");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("averaged.txt");
    ASSERT_TRUE(WriteMeasurementFile(path, averaged, '.'));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("I-Time(us)")) << text.left(400).toStdString();
    EXPECT_FALSE(text.contains("I-Time(ms)"));
    SetPfdBandInForce(before);
}

TEST_F(ViewCaptureTest, FirstInstrumentStartsThePfdCustomBand) {
    const TPfdBand before = PfdBandInForce();
    struct Case {
        const char* model;
        int start, end;
    } cases[] = {{"HT500N", 350, 800}, {"RX610T", 380, 780}};
    int number = 1;
    for (const Case& c : cases) {
        SetPfdBandInForce({});
        std::vector<TDevice*> devices{openDevice(c.model, number++)};
        ASSERT_NE(devices[0], nullptr) << c.model;
        Page().SetDevices(&devices, 1, 0);
        EXPECT_EQ(PfdBandInForce(), (TPfdBand{c.start, c.end})) << c.model;
    }
    SetPfdBandInForce({400, 700});
    std::vector<TDevice*> ht{openDevice("HT500N", number++)};
    page->SetDevices(&ht, 1, 0);
    EXPECT_EQ(PfdBandInForce(), (TPfdBand{400, 700}));
    SetPfdBandInForce(before);
}

TEST_F(ViewCaptureTest, FactoryMakesTheViewPage) {
    TPagesFactory factory;
    TPageContext context;
    context.AveragingCount = &averaging;
    context.PassSound = &sound;
    context.MaskMissingOption = &mask;
    const std::unique_ptr<TViewPage> view(factory.CreateViewPage(context));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view.get(), factory.View);
    EXPECT_EQ(view->ContinuousCapture(), 0);
}

}  // namespace

namespace {

// Types a text into the exposure box as the keyboard does: all selected,
// the characters, then Enter when asked. The keys go to the box, which holds
// the focus and hands them to its line edit.
void TypeInto(QComboBox* box, const QString& text, bool enter) {
    box->setFocus(Qt::OtherFocusReason);
    box->lineEdit()->selectAll();
    QTest::keyClicks(box, text);
    if (enter) QTest::keyClick(box, Qt::Key_Return);
}

// A refused typed time never stands in the box: the box shows the time in
// force again, the worker keeps it, and a capture takes exactly what the
// box shows (microsecond and millisecond lists, Enter and Capture).
// One manual time chosen for instruments of both units: each instrument is
// sent the chosen time in its own unit (microseconds for the HT500N,
// milliseconds for the RX410N, RX410D and WN004), raised or lowered into its
// own range, and its item records the time it used, whichever instrument
// comes first (its list gives the unit of the choice): for the single, the
// averaged and the continuous capture. Before, the millisecond instruments
// were sent the number of microseconds (300 us became 300 ms, 70000 us
// wrapped in their 16-bit command to 4464 ms), and a microsecond instrument
// beside a millisecond one got a time 1000 times too short.
TEST_F(ViewCaptureTest, AChosenTimeReachesEachInstrumentInItsOwnUnitAndRange) {
    const std::vector<std::string> models{"HT500N", "RX410N", "RX410D", "WN004"};
    struct Choice {
        const char* entry;
        int sent[4];  // what each instrument is sent (and records), in the models' order
    };
    const struct Order {
        std::vector<int> order;  // positions in `models` as the page lists them
        Choice choices[3];
    } orders[] = {
        // The HT500N first: the microsecond list.
        {{0, 1, 2, 3},
         {{"300 us", {300, 6, 6, 6}},
          {"70000 us", {70000, 70, 70, 70}},
          {"1000000 us", {1000000, 1000, 1000, 1000}}}},
        // A millisecond instrument first: the millisecond list.
        {{1, 0, 2, 3},
         {{"6 ms", {6000, 6, 6, 6}},
          {"70 ms", {70000, 70, 70, 70}},
          {"1000 ms", {1000000, 1000, 1000, 1000}}}},
    };
    // A light dim enough that the longest time saturates no instrument (the
    // warnings stay out of the way).
    float start = 0;
    std::vector<float> light = SimDefaultLight(&start);
    for (float& v : light) v *= 0.02f;
    std::vector<TDevice*> opened;
    for (int i = 0; i < 4; ++i) {
        std::shared_ptr<SimSpectrometer> sim;
        opened.push_back(openDevice(models[i], i + 1, &sim));
        ASSERT_NE(opened.back(), nullptr) << models[i];
        sim->setLight(light, start);
        sims.push_back(sim);
    }
    for (const Order& o : orders) {
        std::vector<TDevice*> devices;
        for (int m : o.order) devices.push_back(opened[m]);
        page.reset();
        Page().SetDevices(&devices, 1, 0);
        page->SetExposureMode(false);
        // What instrument k (in the page's order) was sent and its item records.
        const auto expectSent = [&](const Choice& c, const char* capture) {
            for (int k = 0; k < 4; ++k) {
                const int m = o.order[k];
                SCOPED_TRACE(std::string(capture) + " " + c.entry + " " + models[m]);
                EXPECT_EQ(sims[m]->lastExposure(), static_cast<std::uint32_t>(c.sent[m]));
                const TSPTankItem* item = page->List().DeviceItems[k];
                ASSERT_NE(item, nullptr);
                EXPECT_EQ(item->Result->IntegrationTime, c.sent[m]);
                EXPECT_EQ(item->Result->TimeInMicroseconds, m == 0 ? 1 : 0);
            }
        };
        for (const Choice& c : o.choices) {
            ASSERT_GE(page->cbExpTime->findText(c.entry), 0) << c.entry;
            page->cbExpTime->setCurrentIndex(page->cbExpTime->findText(c.entry));
            ASSERT_NE(page->CaptureOnce(), nullptr) << c.entry;
            expectSent(c, "single");
        }
        EXPECT_TRUE(rec.Boxes.Shown.isEmpty()) << rec.Boxes.Shown.join('|').toStdString();

        // The averaged capture of the first instrument in its own unit.
        const Choice& middle = o.choices[1];
        page->cbExpTime->setCurrentIndex(page->cbExpTime->findText(middle.entry));
        page->sComboBox1->setEditText("2");
        page->AveragedCapture();
        EXPECT_EQ(sims[o.order[0]]->lastExposure(),
                  static_cast<std::uint32_t>(middle.sent[o.order[0]]));
        EXPECT_EQ(page->List().DeviceItems[0]->Result->IntegrationTime, middle.sent[o.order[0]]);

        // Continuous: started at the first choice, the last one chosen
        // during the run reaches every instrument in its own unit.
        const Choice& first = o.choices[0];
        const Choice& last = o.choices[2];
        page->cbExpTime->setCurrentIndex(page->cbExpTime->findText(first.entry));
        page->ContinuousClicked(true);
        ASSERT_EQ(page->ContinuousCapture(), 1);
        expectSent(first, "continuous start");
        page->cbExpTime->setCurrentIndex(page->cbExpTime->findText(last.entry));
        page->ExposureChosen();
        drainUntil([&] {
            for (int k = 0; k < 4; ++k)
                if (page->List().DeviceItems[k]->Result->IntegrationTime != last.sent[o.order[k]])
                    return false;
            return true;
        });
        page->ContinuousClicked(false);
        expectSent(last, "continuous");
        EXPECT_TRUE(rec.Boxes.Shown.isEmpty()) << rec.Boxes.Shown.join('|').toStdString();
    }
}

TEST_F(ViewCaptureTest, ARefusedTypedTimeLeavesTheTimeInForceInTheBoxAndTheCapture) {
    const struct {
        const char* model;
        const char* inForce;  // chosen from the list
        int time;
        const char* typed;
        bool enter;
    } cases[] = {
        {"RX610T", "5000 us", 5000, "abc", true},    {"RX610T", "5000 us", 5000, "250", true},
        {"RX610T", "20000 us", 20000, "abc", false}, {"RX410N", "10 ms", 10, "5", true},
        {"RX410N", "20 ms", 20, "abc", false},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + c.typed + (c.enter ? " Enter" : " Capture"));
        std::vector<TDevice*> devices{openDevice(c.model, ++number)};
        ASSERT_NE(devices[0], nullptr);
        page.reset();
        Page().SetDevices(&devices, 1, 0);
        page->show();
        page->sbtnManual->click();
        QComboBox* box = page->cbExpTime;
        box->setCurrentIndex(box->findText(QLatin1String(c.inForce)));
        emit box->activated(box->currentIndex());
        const int workerTime = TaggedExposure(c.time, devices[0]->LongExposure != 0);
        ASSERT_EQ(page->CaptureScheduler()->Worker->Exposure.load().Time, workerTime);
        rec.Boxes.Shown.clear();
        TypeInto(box, QLatin1String(c.typed), c.enter);
        if (!c.enter) page->sbtnCapture->click();
        ASSERT_EQ(rec.Boxes.Shown.size(), 1);
        // A number gives the range; a text that is no number is no time
        // outside it.
        EXPECT_EQ(rec.Boxes.Shown[0].contains("Allowed:"), std::string(c.typed) != "abc")
            << rec.Boxes.Shown[0].toStdString();
        EXPECT_EQ(box->currentText(), c.inForce);
        EXPECT_EQ(box->itemText(box->currentIndex()), c.inForce);
        if (number == 1) {
            SaveWidgetShot(QStringLiteral("view_exposure_refused"), page.get());
            SaveBoxShot(QStringLiteral("view_exposure_refused_box"), rec.Boxes.Shown[0]);
        }
        EXPECT_EQ(page->CaptureScheduler()->Worker->Exposure.load().Time, workerTime);
        EXPECT_EQ(page->ReadExposureSetting(), c.time);
        // The capture takes the time the box shows, without a word.
        const std::size_t before = page->List().Items.size();
        page->sbtnCapture->click();
        EXPECT_EQ(rec.Boxes.Shown.size(), 1) << rec.Boxes.Shown.join('|').toStdString();
        ASSERT_EQ(page->List().Items.size(), before + 1);
        EXPECT_EQ(page->ExposureValue(), c.time);
        EXPECT_EQ(page->List().Items.back()->Result->IntegrationTime, c.time);
        EXPECT_EQ(box->currentText(), c.inForce);
    }
}

}  // namespace
