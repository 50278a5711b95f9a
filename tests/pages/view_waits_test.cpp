// The long waits of the measurement view run on workers: while a silent
// instrument holds a single capture or a Stop, and while reports are
// written, the window thread goes on serving its events (a timer of the
// window counts them), and the page ends with what it made before: the same
// items, the same stop, the same report files and messages.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QToolButton>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/capture/capture_tasks.h"
#include "app/settings/ini_file.h"
#include "app/settings/sp_lang.h"
#include "app/store/qr_item_info.h"
#include "app/store/sp_tank_q.h"
#include "pages/view/view_page.h"
#include "reports/report_forms.h"
#include "sim/held_spectrometer.h"
#include "support/pages_fixture.h"
#include "support/recording_services.h"
#include "support/sim_page_fixture.h"

namespace {

// The program's report forms; the first report waits until the window
// thread has served a few events (never for good), so a writer on the
// window thread finds none served.
class TWindowGatedReports final : public TMeasurementReports {
public:
    explicit TWindowGatedReports(TMeasurementReports& forms) : forms_(forms) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            {
                std::lock_guard<std::mutex> g(mutex_);
                ++ticks_;
                if (exporting_) ++ticksWhileExporting_;
            }
            served_.notify_all();
        });
        timer_.start(5);
    }
    QStringList ReportFiles(const TSPTankItem& item, const TQRItemInfo& info,
                            int pdfFlag) const override {
        return forms_.ReportFiles(item, info, pdfFlag);
    }
    bool ExportReport(const TSPTankItem& item, const TQRItemInfo& info, int pdfFlag) override {
        {
            std::unique_lock<std::mutex> g(mutex_);
            exporting_ = true;
            const int from = ticks_;
            served_.wait_for(g, std::chrono::seconds(8), [&] { return ticks_ >= from + 5; });
        }
        const bool ok = forms_.ExportReport(item, info, pdfFlag);
        std::lock_guard<std::mutex> g(mutex_);
        exporting_ = false;
        return ok;
    }
    void EndBatch() override { forms_.EndBatch(); }
    int TicksWhileExporting() {
        std::lock_guard<std::mutex> g(mutex_);
        return ticksWhileExporting_;
    }

private:
    TMeasurementReports& forms_;
    QTimer timer_;
    std::mutex mutex_;  // guards the counts and exporting_
    std::condition_variable served_;
    int ticks_ = 0;
    int ticksWhileExporting_ = 0;
    bool exporting_ = false;
};

class ViewWaitsTest : public SimPageTest {
protected:
    void SetUp() override {
        EnsureApplication();
        SimPageTest::SetUp();
        ASSERT_TRUE(dir_.isValid());
        qputenv("LUMORA_CONFIG_DIR", QFile::encodeName(dir_.path()));
        timing_.StopPollMs = 50;  // a Stop waits up to 101 x 50 ms
        timing_.BatchPauseMs = 10;
        timing_.WorkerWaitMs = 100;
        timing_.ControllerWaitMs = 100;
        timing_.CaptureWaitMs = 20000;
        services_.Timing = &timing_;
        services_.CaptureWaitMs = 20000;
    }
    void TearDown() override {
        if (instrument_) instrument_->Release();
        page_.reset();
        ProgramEnding().store(false);
        SimPageTest::TearDown();
        qunsetenv("LUMORA_CONFIG_DIR");
    }
    void makePage() {
        instrument_ = THeldSpectrometer::Plug(driver_, model("RX610T", 1));
        DevScanHotPlug();
        devices_ = {DevGetByIndex(DevIndexBySerial("SIM00001"))};
        ASSERT_NE(devices_[0], nullptr);
        page_ = std::make_unique<TfrmView>(nullptr, &averaging_, &sound_, &mask_, &langFile_,
                                           &lang_, services_);
        page_->SetDevices(&devices_, 1, 0);
    }
    // A continuous run whose batch waits for the held instrument, stopped
    // and started again: its next Stop waits behind that batch. Null when
    // the run did not get there.
    TCaptureScheduler* runStartedBehindAHeldBatch() {
        makePage();
        page_->ContinuousClicked(true);
        TCaptureScheduler* scheduler = page_->CaptureScheduler();
        const std::int64_t first = scheduler->Worker->Batches.load();
        if (page_->ContinuousCapture() != 1 ||
            !drainUntil([&] { return scheduler->Worker->Batches.load() > first + 1; }))
            return nullptr;
        instrument_->Hold();
        if (!drainUntil([&] { return instrument_->HeldCommands() > 0; })) return nullptr;
        page_->ContinuousClicked(false);
        page_->StartContinuousCapture();
        return scheduler->Running.load() == 1 ? scheduler : nullptr;
    }
    // What a termination signal does to the capture waits.
    static void endProgram() { ProgramEnding().store(true); }

    // Drains batches (as the page's timer does) until pred holds.
    template <typename Pred>
    bool drainUntil(Pred pred) {
        for (int i = 0; i < 4000; ++i) {
            if (pred()) return true;
            page_->DrainTick();
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return pred();
    }

    QTemporaryDir dir_;
    TRecordedServices rec_;
    TCaptureTiming timing_;
    TViewServices services_;
    TSpLang lang_;
    IniFile langFile_{QStringLiteral(LUMORA_SOURCE_DIR "/resources/lang/glang.ini")};
    std::int32_t averaging_ = 1;
    std::uint8_t sound_ = 0;
    std::uint8_t mask_ = 0;
    std::shared_ptr<THeldSpectrometer> instrument_;
    std::vector<TDevice*> devices_;
    std::unique_ptr<TfrmView> page_;
};

TEST_F(ViewWaitsTest, ACaptureOfAnInstrumentThatAnswersLateKeepsTheWindowServing) {
    makePage();
    instrument_->Hold();
    const TWindowTicks ticks(instrument_.get(), 5);
    TSPTankItem* item = page_->CaptureOnce();
    // The window let the instrument go: the capture is the one it answered.
    EXPECT_GE(ticks.HeldTicks(), 5);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(page_->List().Items.size(), 1u);
    EXPECT_EQ(FieldText(item->SN), "SIM00001");
    ASSERT_NE(item->Result, nullptr);
    EXPECT_GT(item->Result->Spectrum->Count, 0);
    EXPECT_TRUE(rec_.Boxes.Shown.isEmpty()) << rec_.Boxes.Shown.join('|').toStdString();
}

TEST_F(ViewWaitsTest, ACaptureOfASilentInstrumentWaitsOutItsLimitWithTheWindowServing) {
    services_.CaptureWaitMs = 1000;
    makePage();
    instrument_->Hold();
    const TWindowTicks ticks(instrument_.get(), INT_MAX);  // never let go by the window
    EXPECT_EQ(page_->CaptureOnce(), nullptr);
    EXPECT_GT(ticks.HeldTicks(), 0);
    // No item; the box says that the instrument did not answer in time.
    EXPECT_TRUE(page_->List().Items.empty());
    ASSERT_EQ(rec_.Boxes.Shown.size(), 1);
    EXPECT_EQ(rec_.Boxes.Shown[0], lang_.GetMessage(QStringLiteral("M_CAPTURE_NO_ANSWER")) +
                                       QStringLiteral("\nSIM00001"));
    instrument_->Release();
}

// A Stop waits for the controller to take it; a controller still waiting
// for a batch of a silent instrument (the Stop before it, then a new start)
// takes it only once the batch has ended.
TEST_F(ViewWaitsTest, StopBehindABatchOfASilentInstrumentKeepsTheWindowServing) {
    TCaptureScheduler* scheduler = runStartedBehindAHeldBatch();
    ASSERT_NE(scheduler, nullptr);

    const TWindowTicks ticks(instrument_.get(), 5);
    EXPECT_TRUE(page_->StopContinuousCapture());
    EXPECT_GE(ticks.HeldTicks(), 5);
    // Stopped, as a Stop without a wait leaves it.
    EXPECT_EQ(scheduler->Running.load(), 0);
    EXPECT_EQ(page_->ContinuousCapture(), 0);
    EXPECT_TRUE(drainUntil([&] { return scheduler->Worker->Running.load() == 0; }));
    EXPECT_EQ(page_->List().Items.size(), 1u);
    EXPECT_TRUE(rec_.Boxes.Shown.isEmpty()) << rec_.Boxes.Shown.join('|').toStdString();
}

// The start of a continuous run while another caller's transfer is held in
// the instrument (under the instrument's lock): the window thread does not
// wait for that transfer, so the start returns while the held command still
// waits. A start that waited would return only once the hold ends (let go
// here afterwards, or after the instrument's own 8 s limit).
TEST_F(ViewWaitsTest, StartWhileAnInstrumentIsHeldInATransferReturnsAtOnce) {
    makePage();
    const int index = DevIndexBySerial("SIM00001");
    instrument_->Hold();
    std::thread transfer([index] { DevMeasure(nullptr, index, 1, 0); });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (instrument_->HeldCommands() == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GT(instrument_->HeldCommands(), 0);

    page_->StartContinuousCapture();
    const int passed = instrument_->PassedHeldCommands();
    instrument_->Release();
    transfer.join();
    EXPECT_EQ(passed, 0) << "Start waited for the held transfer";
    EXPECT_EQ(page_->ContinuousCapture(), 1);
    // The run captures the instrument once it answers again.
    TCaptureScheduler* scheduler = page_->CaptureScheduler();
    EXPECT_TRUE(drainUntil([&] { return scheduler->Worker->Batches.load() > 1; }));
    page_->ContinuousClicked(false);
    EXPECT_EQ(page_->ContinuousCapture(), 0);
    EXPECT_TRUE(rec_.Boxes.Shown.isEmpty()) << rec_.Boxes.Shown.join('|').toStdString();
}

// The program's end (a termination signal sets the flag from the window
// thread while a wait runs) ends the capture waits at once: a capture and a
// Stop of a continuous run behind a silent instrument return while its held
// command still waits, and they end as a Stop does, without a box.
TEST_F(ViewWaitsTest, TheProgramsEndEndsACaptureWaitForASilentInstrument) {
    makePage();
    instrument_->Hold();
    const TWindowTicks end(instrument_.get(), 3, endProgram);
    EXPECT_EQ(page_->CaptureOnce(), nullptr);
    EXPECT_EQ(instrument_->PassedHeldCommands(), 0) << "the capture waited for the instrument";
    EXPECT_TRUE(page_->List().Items.empty());
    EXPECT_TRUE(rec_.Boxes.Shown.isEmpty()) << rec_.Boxes.Shown.join('|').toStdString();
}

TEST_F(ViewWaitsTest, TheProgramsEndEndsAStopBehindABatchOfASilentInstrument) {
    TCaptureScheduler* scheduler = runStartedBehindAHeldBatch();
    ASSERT_NE(scheduler, nullptr);

    const TWindowTicks end(instrument_.get(), 3, endProgram);
    EXPECT_TRUE(page_->StopContinuousCapture());
    EXPECT_EQ(instrument_->PassedHeldCommands(), 0) << "the Stop waited for the instrument";
    EXPECT_EQ(page_->ContinuousCapture(), 0);
    EXPECT_EQ(scheduler->Running.load(), 0);
    EXPECT_TRUE(drainUntil([&] { return scheduler->Worker->Running.load() == 0; }));
    EXPECT_EQ(instrument_->PassedHeldCommands(), 0);
    EXPECT_TRUE(rec_.Boxes.Shown.isEmpty()) << rec_.Boxes.Shown.join('|').toStdString();
}

TEST_F(ViewWaitsTest, ReportsAreWrittenWithTheWindowServingAndGiveTheSameFiles) {
    TMeasurementReportForms forms;
    TWindowGatedReports reports(forms);
    services_.Reports = &reports;
    makePage();
    for (int i = 0; i < 2; ++i) ASSERT_NE(page_->CaptureOnce(), nullptr);
    rec_.Files.NextSave = dir_.filePath("lamp.pdf");
    page_->ExportReports(false, true);
    EXPECT_GE(reports.TicksWhileExporting(), 5);
    // Two pages for each of the two items, numbered as before.
    for (const char* name :
         {"lamp-001_p1.pdf", "lamp-001_p2.pdf", "lamp-002_p1.pdf", "lamp-002_p2.pdf"}) {
        const QFileInfo file(dir_.filePath(QLatin1String(name)));
        EXPECT_TRUE(file.exists()) << name;
        EXPECT_GT(file.size(), 1000) << name;
        QFile f(file.filePath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        EXPECT_TRUE(f.read(5).startsWith("%PDF-")) << name;
    }
    EXPECT_EQ(page_->ListRules().GaugeSteps(), (std::vector<int>{0, 50, 100}));
    ASSERT_FALSE(rec_.Boxes.Shown.isEmpty());
    EXPECT_EQ(rec_.Boxes.Shown.back(), lang_.GetMessage(QStringLiteral("M_BIN_SAVE_DONE")));
}

}  // namespace
