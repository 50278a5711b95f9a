// The data-logging page in the main window over a simulated instrument, the
// instrument library's hot-plug thread and the page's capture threads on a
// controller clock in the test's hand: what the user does on the device tab
// and on the log page, and what the page then takes.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeWidget>
#include <memory>

#include "app/capture/capture_tasks.h"
#include "app/capture/dispatch_devices.h"
#include "app/capture/engine_hooks.h"
#include "app/store/log_item.h"
#include "app/window/main_window.h"
#include "colour/compute_all.h"
#include "core/core_folders.h"
#include "dialogs/dialog_factory.h"
#include "files/file_fixture.h"
#include "files/log_table.h"
#include "log/frame_log.h"
#include "log/log_page_fixture.h"
#include "log/log_report.h"
#include "pages/page_factory.h"
#include "support/driven_capture_clock.h"
#include "support/recording_services.h"
#include "support/sim_instruments.h"
#include "support/sim_window.h"

namespace {

const QString kConnectionError =
    QStringLiteral("Connection error! Please connect your devices again.");

class LogInMainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureLogApplication();
        savedHooks = EngineHooks();
        TEngineHooks engine = savedHooks;
        engine.ComputeAll = &SpcComputeAll;
        SetEngineHooks(engine);
        SetDispatchDevices(&api);
        timing = QuickLogTiming();
        hooks.Clock = &clock;
        // The report form outlives the window, as in the program.
        pages.LogReport = [this](const TPageContext& context) -> TLogReport* {
            logReport = std::make_unique<TlogReportForm>(context.LangFile, context.Lang);
            return logReport.get();
        };
        pages.LogPage = [this](const TPageContext& context, TLogReport* report) -> TLogPage* {
            TLogPageServices services;
            services.Timing = &timing;
            services.Hooks = &hooks;
            services.EndCheckDelayMs = 20;
            logPage = new TframeLog(context, report, services);
            return logPage;
        };
    }
    void TearDown() override {
        if (form) {
            EXPECT_TRUE(form->close());
        }
        form.reset();
        EXPECT_TRUE(WaitCaptureTasksIdle(20000));
        SetDispatchDevices(nullptr);
        SetEngineHooks(savedHooks);
    }
    // The hot-plug thread has seen the bus and the window has refreshed.
    void refresh() {
        ASSERT_TRUE(TSimInstruments::TwoPasses());
        form->TimerDevRefreshTimer();
    }
    // On the device tab: the only instrument selected and connected, then
    // back on the log page.
    void connectInstrument() {
        form->pcMain->setCurrentWidget(form->tsDEVICE);
        ASSERT_EQ(form->tvDeviceList->topLevelItemCount(), 1);
        form->tvDeviceList->setCurrentItem(form->tvDeviceList->topLevelItem(0));
        form->btnConnectClick();
        ASSERT_EQ(form->ConnectState, 1);
        form->pcMain->setCurrentWidget(form->fsLOG);
        ASSERT_EQ(form->pcMain->currentWidget(), form->fsLOG);
    }
    // The clock moved: the batches that fell due run, then one tick of the page.
    void step(std::int64_t ms) {
        ASSERT_TRUE(clock.Step(logPage->CaptureScheduler(), ms));
        logPage->TmrRemainTimer();
    }
    // Counter mode, 10 samples, the interval in milliseconds.
    void countTenSamples() {
        logPage->cbLogunit->setCurrentIndex(logPage->cbLogunit->findText(" ms"));
        logPage->cbLogunitChange();
        logPage->srbCount->setChecked(true);
        logPage->srbCountClick();
        logPage->cbCount->setEditText("10");
        logPage->cbCountCheck();
    }
    void start() {
        logPage->tbtnLogGoClick();
        ASSERT_TRUE(logPage->Running());
        step(0);
        step(timing.FirstTickMs);
    }

    TCoreFolders folders;  // the program's folders, temporary ones
    TRecordedServices rec;
    TDeviceApiDispatch api;
    TEngineHooks savedHooks;
    TCaptureTiming timing;
    TDrivenCaptureClock clock;
    TCaptureHooks hooks;
    TSimInstruments sim;
    TPagesFactory pages;
    TDialogs dialogs;
    std::unique_ptr<TlogReportForm> logReport;
    TframeLog* logPage = nullptr;  // the window's
    std::unique_ptr<TForm1> form;
};

// A log run with its temporary file; the instrument pulled out (the run ends
// with the connection error and the window disconnects at its next refresh),
// plugged in again and connected, the log deleted and a new run started: the
// page still holds the manual exposure and the 500 ms counter schedule the
// user set, and the run takes one sample at each tick of that interval.
TEST_F(LogInMainWindowTest, NewRunAfterAnUnplugAndAReplugTakesItsSamplesAtItsInterval) {
    auto instrument = sim.AttachWithPhysics("RX610T", 1);
    form = MakeSimWindow(sim, pages, dialogs, 1);
    refresh();
    connectInstrument();
    ASSERT_NE(logPage, nullptr);  // built by the connect

    logPage->tbtnLogManualClick();
    const QString exposure = logPage->cbExpTime->currentText();
    EXPECT_EQ(exposure, "1000 us");
    countTenSamples();
    ASSERT_EQ(logPage->IntervalSeconds(), 0.5);
    QTemporaryDir files;
    logPage->sSaveDataInst->setChecked(true);
    rec.Files.NextSave = files.filePath("first");
    start();
    step(500);
    ASSERT_EQ(logPage->DataSet().RecordCount(), 2);

    ASSERT_TRUE(sim.driver.detach("SIM00001"));
    ASSERT_TRUE(TSimInstruments::TwoPasses());  // closed and freed
    step(500);
    EXPECT_EQ(logPage->ConnectionError(), 1);
    EXPECT_TRUE(rec.Boxes.Shown.contains(kConnectionError))
        << rec.Boxes.Shown.join(u'|').toStdString();
    form->TimerDevRefreshTimer();
    ASSERT_EQ(form->ConnectState, 0);
    EXPECT_EQ(logPage->ConnectionError(), 0);
    EXPECT_FALSE(logPage->Device());

    sim.driver.attach(instrument);
    refresh();
    connectInstrument();
    EXPECT_TRUE(logPage->Device());
    EXPECT_FALSE(logPage->AutoExposure());
    EXPECT_EQ(logPage->cbExpTime->currentText(), exposure);
    EXPECT_EQ(logPage->cbLogunit->currentText(), " ms");
    EXPECT_EQ(logPage->cbLogInterval->currentText(), "500");
    EXPECT_EQ(logPage->IntervalSeconds(), 0.5);
    rec.Boxes.NextAnswer = TMessageBoxes::Ok;  // the unsaved samples go
    logPage->tbtnDeleteLogClick();
    ASSERT_TRUE(logPage->LogList().Items.empty());
    rec.Boxes.Shown.clear();
    rec.Files.NextSave = files.filePath("second");

    start();
    EXPECT_EQ(logPage->CaptureScheduler()->PeriodMs.load(), 500);
    EXPECT_EQ(logPage->CaptureScheduler()->Worker->Exposure.load().Mode, TExposureMode::Manual);
    EXPECT_EQ(logPage->CaptureScheduler()->Worker->Exposure.load().Time, 1000);
    for (int sample = 2; sample <= 4; ++sample) {
        step(499);
        EXPECT_EQ(logPage->DataSet().RecordCount(), sample - 1) << "a sample before its time";
        step(1);
        EXPECT_EQ(logPage->DataSet().RecordCount(), sample) << "no sample at the interval";
    }
    EXPECT_TRUE(logPage->Running());
    EXPECT_EQ(rec.Boxes.Shown,
              QStringList{"Confirmation: Assign a location to create a temporary file."});
    TLogTankItems written;
    ASSERT_EQ(ReadLogTableFile(files.filePath("second.xls"), written), kLogReadDone);
    EXPECT_EQ(written.size(), 4u);
    // For a person: the window during the new run (written where
    // LUMORA_SHOTS_DIR says).
    if (const QByteArray shots = qgetenv("LUMORA_SHOTS_DIR"); !shots.isEmpty()) {
        form->resize(TForm1::kDefaultWidth, TForm1::kDefaultHeight);
        form->show();
        QApplication::processEvents();
        form->grab().save(QString::fromLocal8Bit(shots) + "/log_run_after_replug.png");
    }
    EXPECT_TRUE(logPage->StopLogging());
}

// A log stopped after 6 samples and never saved: closing the window asks
// first, as captured measurements not saved do, and Cancel keeps the window
// and the log; Delete Log asks too. Saved, the log asks nothing. A log whose
// samples are all in a temporary log file is on disk: closing asks nothing.
TEST_F(LogInMainWindowTest, ClosingWithAnUnsavedLogAsksFirst) {
    sim.AttachWithPhysics("RX610T", 1);
    form = MakeSimWindow(sim, pages, dialogs, 1);
    refresh();
    connectInstrument();
    ASSERT_NE(logPage, nullptr);
    countTenSamples();
    ASSERT_FALSE(logPage->sSaveDataInst->isChecked());
    const int intervalMs = static_cast<int>(logPage->IntervalSeconds() * 1000);
    ASSERT_GT(intervalMs, 0);
    start();
    for (int sample = 2; sample <= 6; ++sample) step(intervalMs);
    ASSERT_EQ(logPage->LogList().Items.size(), 6u);
    logPage->tbtnLogStopClick();
    ASSERT_FALSE(logPage->Running());
    EXPECT_EQ(logPage->UnsavedCount(), 6);

    const QString question = form->MessageText("M_CONFIRMATION") + ": " +
                             form->MessageText("M_LOG_CLOSE_UNSAVED").arg(6);
    rec.Boxes.Shown.clear();
    rec.Boxes.NextAnswer = TMessageBoxes::Cancel;
    EXPECT_FALSE(form->close());
    EXPECT_EQ(rec.Boxes.Shown, QStringList{question});
    EXPECT_EQ(logPage->LogList().Items.size(), 6u);
    // Alt+F4 and the title bar's button close the window the same way.
    rec.Boxes.Shown.clear();
    QCloseEvent event;
    QApplication::sendEvent(form.get(), &event);
    EXPECT_FALSE(event.isAccepted());
    EXPECT_EQ(rec.Boxes.Shown, QStringList{question});
    // Delete Log asks before the samples go.
    rec.Boxes.Shown.clear();
    logPage->tbtnDeleteLogClick();
    EXPECT_EQ(rec.Boxes.Shown, QStringList{form->MessageText("M_WARNING") + ": " +
                                           form->MessageText("M_LOG_DELETE_UNSAVED")});
    EXPECT_EQ(logPage->LogList().Items.size(), 6u);

    // Saved: nothing to ask about.
    QTemporaryDir files;
    rec.Files.NextSave = files.filePath("kept");
    rec.Boxes.NextAnswer = TMessageBoxes::Ok;
    logPage->SaveLog(0);
    EXPECT_EQ(logPage->UnsavedCount(), 0);
    // A new run written to a temporary log file: its samples are on disk.
    logPage->sSaveDataInst->setChecked(true);
    rec.Files.NextSave = files.filePath("run");
    start();
    step(intervalMs);
    logPage->tbtnLogStopClick();
    EXPECT_EQ(logPage->LogList().Items.size(), 8u);
    EXPECT_EQ(logPage->UnsavedCount(), 0);
    rec.Boxes.Shown.clear();
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(rec.Boxes.Shown.isEmpty()) << rec.Boxes.Shown.join(u'|').toStdString();
    form.reset();
}

// Two instruments connected and the log page shown: a trip to the view page
// and back connects the second one and drops it again, handing the first to
// the log page each time. The Samples, Time and Interval panel still
// describes the log on the page afterwards: a loaded log of 16 samples a
// second apart, and a run of 12 stopped after 5, which Start then goes on
// with the 7 left.
TEST_F(LogInMainWindowTest, APageTripKeepsTheCountersOfTheLogOnThePage) {
    sim.AttachWithPhysics("RX610T", 1);
    sim.AttachWithPhysics("TS140N", 2);
    form = MakeSimWindow(sim, pages, dialogs, 1);
    ASSERT_TRUE(ConnectEveryListed(*form));
    ASSERT_EQ(form->ConnectedDevices.size(), 2u);
    form->pcMain->setCurrentWidget(form->fsLOG);
    ASSERT_NE(logPage, nullptr);
    const auto counters = [&] {
        return QStringList{logPage->lblInterval->text(), logPage->lblTotalCounts->text(),
                           logPage->lblRemainCounts->text(), logPage->lblTotaltime->text(),
                           logPage->lblRemain->text()};
    };
    const auto trip = [&] {
        form->pcMain->setCurrentWidget(form->fsVIEW);
        EXPECT_EQ(form->ConnectedDevices.size(), 2u);
        form->pcMain->setCurrentWidget(form->fsLOG);
        EXPECT_EQ(form->ConnectedDevices.size(), 1u);
    };

    QTemporaryDir files;
    {
        std::vector<std::unique_ptr<TLogTankItem>> kept;
        std::vector<TLogTankItem*> samples;
        const QDateTime first(QDate(2026, 12, 15), QTime(9, 0), Qt::UTC);
        for (int i = 0; i < 16; ++i) {
            kept.push_back(files_test::LogItemOf(files_test::fixedItem(u"RX610T")));
            CopyToField(kept.back()->Time, first.addSecs(i).toString("yyyy/MM/dd_HH:mm:ss"));
            samples.push_back(kept.back().get());
        }
        ASSERT_TRUE(WriteLogTableFile(files.filePath("sixteen.txt"), samples, 0, '.'));
    }
    rec.Files.NextOpen = files.filePath("sixteen.txt");
    logPage->tbtnLoadLogClick();
    ASSERT_EQ(logPage->LogList().Items.size(), 16u);
    const QStringList loaded = counters();
    EXPECT_EQ(loaded, (QStringList{"1  sec", "16", "0", "00:00:15", "00:00:00"}));
    trip();
    EXPECT_EQ(counters(), loaded);

    rec.Boxes.NextAnswer = TMessageBoxes::Ok;
    logPage->tbtnDeleteLogClick();
    ASSERT_TRUE(logPage->LogList().Items.empty());
    // Timer mode, 5 sec over 1 min: 12 samples.
    logPage->cbLogunit->setCurrentIndex(logPage->cbLogunit->findText(" sec"));
    logPage->cbLogunitChange();
    logPage->cbLogInterval->setCurrentIndex(logPage->cbLogInterval->findText("5"));
    logPage->UpdateSchedule();
    ASSERT_EQ(logPage->lblTotalCounts->text(), "12");
    start();
    for (int sample = 2; sample <= 5; ++sample) step(5000);
    ASSERT_EQ(logPage->LogList().Items.size(), 5u);
    logPage->tbtnLogStopClick();
    ASSERT_FALSE(logPage->Running());
    const QStringList stopped = counters();
    EXPECT_EQ(stopped.mid(0, 3), (QStringList{"5  sec", "12", "7"}));
    trip();
    EXPECT_EQ(counters(), stopped);
    start();
    EXPECT_EQ(logPage->CaptureScheduler()->TargetCount.load(), 7);
    EXPECT_TRUE(logPage->StopLogging());
}

}  // namespace
