// The measurement view: exposure rules and file names, capture of several
// simulated instruments (single, averaged, continuous, an instrument lost
// mid-run), loading, saving and reporting, pane sizes and language.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QSplitter>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include "app/capture/capture_tasks.h"
#include "app/capture/dispatch_devices.h"
#include "app/capture/engine_hooks.h"
#include "app/capture/measure_dispatch.h"
#include "app/recording_services.h"
#include "app/settings/ini_file.h"
#include "app/settings/sp_lang.h"
#include "app/store/data_table.h"
#include "app/store/measurement_reports.h"
#include "app/store/qr_item_info.h"
#include "colour/compute_all.h"
#include "colour/records.h"
#include "colour/result_ops.h"
#include "app/store/omlex_cds.h"
#include "device/device_api.h"
#include "device/device_list.h"
#include "device/device_manager.h"
#include "files/file_readers.h"
#include "files/measurement_file.h"
#include "pages/frm_sp_data.h"
#include "pages/frm_view.h"
#include "pages/omlex_cie.h"
#include "pages/frm_cie.h"
#include "pages/pages_fixture.h"
#include "pages/page_factory.h"
#include "app/settings/app_paths.h"
#include "pages/view_spectrum.h"
#include "sim/device_fixture.h"

namespace {

// Writes one PDF for model HT300N and two page files for any other model. It also records the user
// name of each successful export and counts ended batches.
class FakeReports final : public TMeasurementReports {
public:
    // Names derive from info.FileName. A FileName ending in "rep-002" gives "rep-002_p1.pdf" and
    // "rep-002_p2.pdf".
    QStringList ReportFiles(const TSPTankItem& item, const TQRItemInfo& info) const override {
        if (FieldText(item.Model) == QLatin1String("HT300N")) return {info.FileName + ".pdf"};
        return {info.FileName + "_p1.pdf", info.FileName + "_p2.pdf"};
    }
    bool ExportReport(const TSPTankItem& item, const TQRItemInfo& info) override {
        // Returns false at the first file that cannot be opened, and then records no user.
        for (const QString& f : ReportFiles(item, info)) {
            QFile out(f);
            if (!out.open(QIODevice::WriteOnly)) return false;
            out.write("%PDF-1.4\n");
        }
        Users << info.UserName;
        return true;
    }
    void EndBatch() override { ++Batches; }
    QStringList Users;
    int Batches = 0;
};

// Counts showings and writes "user1", "user2" and so on into the bound info. Each export thus
// carries the name from the showing that preceded it.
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
        // The hooks are saved first and restored in TearDown, so other tests see the previous
        // engine hooks.
        SetEngineHooks({&SpcComputeAll, &SpcImportSpectrumText});
        lang = std::make_unique<TSpLang>();
        langFile = std::make_unique<IniFile>(QStringLiteral(LUMORA_SOURCE_DIR "/resources/lang/glang.ini"));
        services.Readers = &FileMeasurementReaders();
        // Writes with '.' as the decimal separator, so saved files read back the same on any
        // locale.
        services.WriteMeasurementFile = [](const QString& path, const TSPTankItem& item) {
            return WriteMeasurementFile(path, &item, '.');
        };
        services.Reports = &reports;
        services.ReportInfo = &info;
        // Points configuration at the temporary directory, so settings written by the page do not
        // touch the user's own.
        qputenv("LUMORA_CONFIG_DIR", QFile::encodeName(dir.path()));
        services.CaptureWaitMs = 20000;
        // Short polling and pause intervals keep tests quick. The 20 s capture wait still leaves
        // room for slow machines.
        timing.StopPollMs = 20;
        timing.BatchPauseMs = 10;
        timing.WorkerWaitMs = 100;
        timing.ControllerWaitMs = 100;
        timing.CaptureWaitMs = 20000;
        services.Timing = &timing;
    }
    void TearDown() override {
        // The page is destroyed before the hooks are restored, so its teardown still runs under
        // the hooks it was built with.
        page.reset();
        SetEngineHooks(saved);
        qunsetenv("LUMORA_CONFIG_DIR");
    }
    TfrmView& Page() {
        // Built lazily, so a test can adjust services before the first use constructs the page.
        if (!page)
            page = std::make_unique<TfrmView>(nullptr, &averaging, &sound, &mask, langFile.get(), lang.get(), services);
        return *page;
    }
    QString Text(const char* key) const { return lang->GetMessage(QLatin1String(key)); }
    QString SpectrumFile(const char* name) {
        QFile in(QStringLiteral(LUMORA_SHARED_DIR "/testdata/spectra/%1.tsv").arg(QLatin1String(name)));
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        // Discards the first line of the .tsv file before the rest is copied into the temporary
        // .txt.
        in.readLine();
        const QString path = dir.filePath(QStringLiteral("%1.txt").arg(QLatin1String(name)));
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(in.readAll());
        return path;
    }
    // Loads spectra as milliwatts.
    void load(const QStringList& files) {
        rec.Files.NextOpenFiles = files;
        Page().LoadMeasurementFiles(1);
    }
    QStringList names() const {
        QStringList n;
        for (TSPTankItem* i : page->List().Items) n << FieldText(i->Name);
        return n;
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
    // Ten bytes including the zero byte, written with an explicit length so the zero byte does not
    // end the write.
    bad.write("\x00\x01garbage\xff", 10);
    bad.close();
    const QStringList files = {SpectrumFile("CIE_A"), dir.filePath("bad.txt"), SpectrumFile("CIE_D65"), SpectrumFile("CIE_F2")};
    load(files);
    // The bad file produces one warning and does not stop the remaining files from loading.
    EXPECT_EQ(rec.Boxes.Shown, QStringList{Text("M_WARNING") + ": " + Text("M_LOG_LOAD_WRONG_FILE")});
    ASSERT_EQ(page->List().Items.size(), 3u);
    // Numbers count loaded items only. The bad file uses none, so D65 is "0001_" and F2 is
    // "0002_".
    EXPECT_EQ(names(), (QStringList{"0000_" + files[0], "0001_" + files[2], "0002_" + files[3]}));
    for (TSPTankItem* i : page->List().Items) EXPECT_EQ(FieldText(i->Model), "SPD");
    EXPECT_EQ(page->CurrentItem(), page->List().Items.back());
    EXPECT_EQ(page->frmSpData1->cdsSPTank.RowCount(), 3);
    // The earlier items' marks are hidden, the newest shown.
    EXPECT_FALSE(page->frmSptm1->IsShown(names()[0]));
    EXPECT_TRUE(page->frmSptm1->IsShown(names()[2]));
}

TEST_F(ViewPageTest, SavesRowsAsNumberedFilesThatReadBackEqual) {
    load({SpectrumFile("CIE_A"), SpectrumFile("CIE_D65"), SpectrumFile("CIE_F2")});
    rec.Boxes.Shown.clear();
    // "run" and "run.TXT" give the same file names, so the extension is matched regardless of
    // case. Each row becomes "ZIRI_run-NNN.txt" starting at 000.
    for (const char* chosen : {"run", "run.TXT"}) {
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        rec.Files.NextSave = dir.filePath(QLatin1String(chosen));
        Page().AskSaveItemsToFiles(false);
        for (int k = 0; k < 3; ++k) {
            const QString path = dir.filePath(QStringLiteral("ZIRI_run-%1.txt").arg(k, 3, 10, QLatin1Char('0')));
            ASSERT_TRUE(QFileInfo::exists(path)) << chosen << k;
            TSPTankItem* back = NewTankItem();
            EXPECT_TRUE(FileMeasurementReaders().ReadMeasurementFile(path, back, 0));
            // The read-back value is compared within 1e-4, because it passes through text.
            EXPECT_NEAR(back->Result->Yxy[1], page->List().Items[k]->Result->Yxy[1], 1e-4);
            FreeTankItem(back);
        }
        EXPECT_EQ(rec.Boxes.Shown.last(), Text("M_BIN_SAVE_DONE"));
    }
    // "ZIRI_" is not added twice; a refused 000 leaves 000 to the next row.
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path());
    QFile old(dir.filePath("ZIRI_x-000.txt"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // Cancel answers the overwrite question with no.
    rec.Boxes.NextAnswer = TMessageBoxes::Cancel;
    rec.Boxes.Shown.clear();
    rec.Files.NextSave = dir.filePath("ZIRI_x");
    Page().SaveItemsToFiles(false);
    const QString question = Text("M_WARNING") + ": " + Text("M_BIN_SAVE_OVERWRITE") + dir.filePath("ZIRI_x-000.txt") + "?";
    // Three identical questions mean each row in turn asks about 000. A refused number is not
    // consumed.
    EXPECT_EQ(rec.Boxes.Shown, (QStringList{question, question, question}));
    QStringList written = QDir(dir.path()).entryList({"*.txt"}, QDir::Files, QDir::Name);
    EXPECT_EQ(written, (QStringList{"ZIRI_x-000.txt"}));
    QFile check(dir.filePath("ZIRI_x-000.txt"));
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    // The refused file keeps its old contents.
    EXPECT_EQ(check.readAll(), "old");
}

TEST_F(ViewPageTest, NoRowsOrNoCheckedRowsSayNoDataSelected) {
    // With no rows at all, saving reports no data selected and removing all reports no data to
    // remove.
    Page().AskSaveItemsToFiles(false);
    Page().RemoveAllItems();
    EXPECT_EQ(rec.Boxes.Shown, (QStringList{Text("M_VIEW_NO_DATA_SELECTED"), Text("M_VIEW_NO_DATA_REMOVE")}));
    load({SpectrumFile("CIE_A")});
    rec.Boxes.Shown.clear();
    // With true, only checked rows count. The loaded row is not checked, so both calls report no
    // data selected.
    Page().AskSaveItemsToFiles(true);
    Page().RemoveCheckedItems();
    EXPECT_EQ(rec.Boxes.Shown, (QStringList{Text("M_VIEW_NO_DATA_SELECTED"), Text("M_VIEW_NO_DATA_SELECTED")}));
    // After every row is checked, the remove succeeds and empties both the list and the grid's
    // data set.
    Page().CheckAllItems();
    Page().RemoveCheckedItems();
    EXPECT_TRUE(page->List().Items.empty());
    EXPECT_EQ(page->frmSpData1->cdsSPTank.RowCount(), 0);
}

TEST_F(ViewPageTest, ReportsAreNumberedWithTheGaugeAndTheInfoDialogOnceOrPerReport) {
    load({SpectrumFile("CIE_A"), SpectrumFile("CIE_D65"), SpectrumFile("CIE_F2"), SpectrumFile("CIE_F11")});
    // Making the first item HT300N gives it a one-file report. UpdateRow carries the changed model
    // into the grid row.
    CopyToField(page->List().Items[0]->Model, u"HT300N");
    page->frmSpData1->Cds()->UpdateRow(page->List().Items[0]);
    for (const char* chosen : {"rep", "rep.PDF"}) {
        rec.Boxes.Shown.clear();
        info.Shown = 0;
        rec.Files.NextSave = dir.filePath(QLatin1String(chosen));
        rec.Boxes.NextAnswer = TMessageBoxes::Ok;  // one setting for all, and overwrite
        Page().ExportAllReportsClicked();
        EXPECT_EQ(info.Shown, 1) << chosen;
        // Report numbering starts at 001, unlike saved measurement files, which start at 000.
        EXPECT_TRUE(QFileInfo::exists(dir.filePath("rep-001.pdf")));
        for (int k = 2; k <= 4; ++k) {
            EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("rep-%1_p1.pdf").arg(k, 3, 10, QLatin1Char('0')))));
            EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("rep-%1_p2.pdf").arg(k, 3, 10, QLatin1Char('0')))));
        }
        EXPECT_EQ(rec.Boxes.Shown.last(), Text("M_BIN_SAVE_DONE"));
    }
    // Steps are pages written over 7 pages in all (1 + 2 + 2 + 2), truncated: 1/7 gives 14, 3/7
    // gives 42, 5/7 gives 71, 7/7 gives 100.
    EXPECT_EQ(page->GaugeSteps(), (std::vector<int>{0, 14, 42, 71, 100}));
    // Answered Cancel: the dialog for every report (no file exists for
    // "fresh", so no overwrite question).
    info.Shown = 0;
    rec.Boxes.NextAnswer = TMessageBoxes::Cancel;
    rec.Files.NextSave = dir.filePath("fresh");
    page->ExportAllReportsClicked();
    EXPECT_EQ(info.Shown, 0);  // Cancel also answers the run's question
    page->CheckAllItems();
    rec.Boxes.NextAnswer = TMessageBoxes::Ok;
    // With every row checked and Ok answered, this call shows the info dialog once for each of the
    // four reports.
    page->AskExportReports(true, true);
    EXPECT_EQ(info.Shown, 4);
}

TEST_F(ViewPageTest, GaugeCountsPagesAsWritten) {
    load({SpectrumFile("CIE_A"), SpectrumFile("CIE_D65")});
    CopyToField(page->List().Items[0]->Model, u"HT300N");
    page->frmSpData1->Cds()->UpdateRow(page->List().Items[0]);
    rec.Files.NextSave = dir.filePath("g");
    page->ExportReports(false, true);
    // Three pages in all: the single-file report gives 1/3, truncated to 33, then the two-page one
    // gives 100.
    EXPECT_EQ(page->GaugeSteps(), (std::vector<int>{0, 33, 100}));
}

TEST_F(ViewPageTest, PaneSizesLanguageAndPicture) {
    Page().resize(1001, 680);
    page->show();
    QApplication::processEvents();
    auto sizes = page->PaneSizes();
    // Panes 1 and 3 start at 300 before any setting is read.
    EXPECT_EQ(sizes[1], 300);
    EXPECT_EQ(sizes[3], 300);
    IniFile ini(SettingsFilePath());
    // The unreadable value leaves pane 1 at 300, while the valid 350 is applied to pane 3.
    ini.writeString("FRVIEW_SPLITTER", "SPLITTER2_MINSIZE", "not a number");
    ini.writeString("FRVIEW_SPLITTER", "SPLITTER6_MINSIZE", "350");
    ini.updateFile();
    page->LoadSplitterSizes();
    sizes = page->PaneSizes();
    EXPECT_EQ(sizes[1], 300);
    EXPECT_EQ(sizes[3], 350);
    page->SaveSplitterSizes();
    EXPECT_EQ(IniFile(SettingsFilePath()).readString("FRVIEW_SPLITTER", "SPLITTER6_MINSIZE", ""), "350");

    page->ApplyLanguage("DEU");
    // The expected texts are whatever the shipped DEU section holds, spelling included.
    EXPECT_EQ(page->sSpeedButton2->text(), "Avg captrue");
    EXPECT_EQ(page->findChild<QGroupBox*>("sGroupBox2")->title(), "CIE1931/CIE1976");
    const QImage picture = page->PagePicture();
    EXPECT_EQ(picture.size(), page->Panel1->size());
}

// Captures over simulated instruments under the simulator's default light.
class ViewCaptureTest : public DeviceSimTest {
protected:
    // The device layer is initialised and its list built before the dispatch is bound to the
    // simulated API. Engine hooks are saved for TearDown.
    void SetUp() override {
        EnsureApplication();
        DeviceSimTest::SetUp();
        DevInitialize(0, kHotPlugIntervalMs);
        DevListChanged();
        saved = EngineHooks();
        SetEngineHooks({&SpcComputeAll, &SpcImportSpectrumText});
        SetDispatchDevices(&api);
        timing.StopPollMs = 20;
        timing.BatchPauseMs = 10;
        timing.WorkerWaitMs = 100;
        timing.ControllerWaitMs = 100;
        timing.CaptureWaitMs = 20000;
        services.Timing = &timing;
        services.CaptureWaitMs = 20000;
    }
    // The page is destroyed and capture tasks are awaited before the dispatch is unbound and the
    // device layer shut down. Otherwise a late task could reach a detached API.
    void TearDown() override {
        page.reset();
        EXPECT_TRUE(WaitCaptureTasksIdle(20000));
        SetDispatchDevices(nullptr);
        SetEngineHooks(saved);
        DevShutdown();
        DeviceSimTest::TearDown();
    }
    // Plugs three RX410N simulators with indices 1 to 3 and rescans after each. Each device is
    // then looked up by its serial, so list order matches plug order.
    std::vector<TDevice*> openThree() {
        std::vector<TDevice*> list;
        for (int n = 1; n <= 3; ++n) {
            SimModel m = model("RX410N", n);
            sims.push_back(plug(m));
            DevScanHotPlug();
            list.push_back(DevGetByIndex(DevIndexBySerial(m.serial.c_str())));
        }
        return list;
    }
    TfrmView& Page() {
        // Built without a language file or language object, so messages use the built-in texts
        // checked below.
        if (!page) page = std::make_unique<TfrmView>(nullptr, &averaging, &sound, &mask, nullptr, nullptr, services);
        return *page;
    }
    // Runs drain ticks until a batch refreshed the items or the page stopped.
    void drainUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 400 && !done(); ++i) {
            QThread::msleep(10);
            page->DrainTick();
        }
    }

    TDeviceApiDispatch api;
    TEngineHooks saved;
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
    for (TSPTankItem* i : page->List().Items) n << FieldText(i->Name);
    // One item per instrument, named from 0000 in device order.
    EXPECT_EQ(n, (QStringList{"0000", "0001", "0002"}));
    EXPECT_EQ(page->CurrentItem(), last);
    EXPECT_EQ(page->frmSptm1->CurrentItem(), last);
    for (int i = 0; i < 3; ++i) {
        // DeviceItems maps each instrument index to the item it produced. Only the newest item's
        // mark is shown.
        EXPECT_EQ(page->List().DeviceItems[i], page->List().Items[i]);
        EXPECT_EQ(page->frmSptm1->IsShown(n[i]), i == 2) << i;
    }
    EXPECT_EQ(page->frmSpData1->cdsSPTank.RowCount(), 3);
    // One beep for the whole capture of three instruments.
    EXPECT_EQ(rec.Sounds.Beeps.size(), 1);
    // For a person: the page as it looks after the capture.
    if (const QByteArray shots = qgetenv("LUMORA_SHOTS_DIR"); !shots.isEmpty()) {
        page->resize(1001, 680);
        page->show();
        QApplication::processEvents();
        page->grab().save(QString::fromLocal8Bit(shots) + "/view_after_capture.png");
    }
    // The page reads the sound flag through its pointer, so the next capture makes no beep.
    sound = 0;
    page->CaptureOnce();
    EXPECT_EQ(rec.Sounds.Beeps.size(), 1);
    // A second single capture appends three new items rather than replacing the earlier ones.
    EXPECT_EQ(page->List().Items.size(), 6u);
}

TEST_F(ViewCaptureTest, SaturatedInstrumentsAreNamed) {
    std::vector<TDevice*> devices = openThree();
    float start = 0;
    std::vector<float> light = SimDefaultLight(&start);
    // Scaling the light by 1000 on the second simulator only, with a manual 1000 ms exposure,
    // saturates that instrument alone.
    for (float& v : light) v *= 1000.0f;
    sims[1]->setLight(light, start);
    Page().SetDevices(&devices, 1, 0);
    page->SetExposureMode(false);
    page->cbExpTime->setCurrentIndex(page->cbExpTime->findText("1000 ms"));
    page->CaptureOnce();
    EXPECT_TRUE(rec.Boxes.Shown.contains(LanguageMessage(nullptr, "M_WARNING", QString()) + ": " + QString::fromLatin1(devices[1]->Serial) + " is over exporsure."))
        << rec.Boxes.Shown.join('|').toStdString();
}

TEST_F(ViewCaptureTest, ExposureModesTypedTextsAndAveraging) {
    std::vector<TDevice*> devices = openThree();
    Page().SetDevices(&devices, 1, 0);
    // The list has 23 entries and defaults to 100 ms. The setting reads 13 in automatic mode and
    // 100 once manual.
    EXPECT_EQ(page->cbExpTime->count(), 23);
    EXPECT_EQ(page->cbExpTime->currentText(), "100 ms");
    EXPECT_EQ(page->ReadExposureSetting(), 13);
    page->SetExposureMode(false);
    EXPECT_EQ(page->ReadExposureSetting(), 100);
    page->cbExpTime->setEditText("35");
    page->ExposureEntered();
    EXPECT_EQ(page->ExposureValue(), 35);
    // An accepted typed time reaches the capture worker's exposure time.
    EXPECT_EQ(page->CaptureScheduler()->Worker->ExposureTime.load(), 35);
    page->cbExpTime->setEditText("mix up");
    page->ExposureEntered();
    EXPECT_TRUE(page->sSpeedButton2->isVisibleTo(page.get()));
    // Unparsable text restores the box to 100 ms, and shows one message.
    EXPECT_EQ(page->cbExpTime->currentText(), "100 ms");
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
    // The refused count adds the second message and no item.
    EXPECT_EQ(rec.Boxes.Shown.size(), 2);
}

TEST_F(ViewCaptureTest, ContinuousRefreshesInPlaceStopsAndEndsOnALostInstrument) {
    std::vector<TDevice*> devices = openThree();
    Page().SetDevices(&devices, 1, 0);
    int stamp = 0;
    // Each call advances the clock by one second, so every refresh writes a different Time text
    // into its item.
    page->List().Now = [&stamp] { return QDateTime(QDate(2026, 1, 1), QTime(0, 0, stamp++)); };
    page->ContinuousClicked(true);
    ASSERT_EQ(page->ContinuousCapture(), 1);
    ASSERT_EQ(page->List().Items.size(), 3u);
    const QString firstTime = FieldText(page->List().Items[2]->Time);
    // Waits until the third item's time changes. This shows it was refreshed in place while the
    // count stays at three.
    drainUntil([&] { return FieldText(page->List().Items[2]->Time) != firstTime; });
    EXPECT_NE(FieldText(page->List().Items[2]->Time), firstTime);
    EXPECT_EQ(page->List().Items.size(), 3u);
    EXPECT_EQ(FieldText(page->List().Items[0]->Name), "0000");
    page->ContinuousClicked(false);
    EXPECT_EQ(page->ContinuousCapture(), 0);
    EXPECT_FALSE(page->frmSptm1->IsShown("0000"));
    EXPECT_FALSE(page->frmSptm1->IsShown("0001"));
    EXPECT_TRUE(page->frmSptm1->IsShown("0002"));

    // Unplugging one instrument mid-run ends the run with the connection error.
    page->SetTimerEnabled(true);
    page->ContinuousClicked(true);
    ASSERT_EQ(page->ContinuousCapture(), 1);
    // Unplugging the second simulator mid-run is expected to end the run with the connection
    // error.
    driver_.detach(sims[1]->usbSerial());
    drainUntil([&] { return page->ContinuousCapture() == 0; });
    EXPECT_EQ(page->ContinuousCapture(), 0);
    EXPECT_EQ(page->ConnectionError(), 1);
    EXPECT_FALSE(page->Timer1->isActive());
    EXPECT_TRUE(rec.Boxes.Shown.contains("Connection error! Please connect your devices again."));
    // Stopping again after the run has already ended is called here as cleanup.
    page->StopContinuousCapture();
}

TEST_F(ViewCaptureTest, FactoryMakesTheViewPage) {
    TPagesFactory factory;
    TPageContext context;
    context.AveragingCount = &averaging;
    context.PassSound = &sound;
    context.MaskMissingOption = &mask;
    // The factory keeps the page it made in View, and the test deletes it itself.
    TViewPage* view = factory.CreateViewPage(context);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view, factory.View);
    EXPECT_EQ(view->ContinuousCapture(), 0);
    delete factory.View;
}

}  // namespace
