// Logging runs over a simulated instrument, on the capture scheduler's real
// threads with short times: timer and counter runs, Stop and Start, failed
// batches and failed captures, the main window's stop, and ticks that never
// wait for a capture in progress.
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QLineSeries>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <ostream>
#include <sstream>
#include <thread>
#include <vector>

#include "app/capture/capture_tasks.h"
#include "app/settings/sp_lang.h"
#include "app/store/sp_tank_q.h"
#include "base/shims.h"
#include "device/model_traits.h"
#include "files/log_table.h"
#include "log/log_chart.h"
#include "log/log_page_fixture.h"
#include "support/driven_capture_clock.h"
#include "support/full_disk.h"
#include "support/sim_page_fixture.h"

namespace {

QString msg(const char* key) { return BuiltInEnglishMessage(QLatin1String(key)); }
QString titled(const char* title, const char* text) {
    return msg(title) + QStringLiteral(": ") + msg(text);
}
const QString kConnectionError =
    QStringLiteral("Connection error! Please connect your devices again.");

// The stopwatch's counter, moved by hand (1000 counts a second).
std::atomic<std::int64_t> gCounter{1000};
std::int64_t handCounter() { return gCounter.load(); }

class LogRunTest : public LogPageFixture, public SimPageTest {
protected:
    void SetUp() override {
        SimPageTest::SetUp();
        device = openDevice("RX410N");
        ASSERT_NE(device, nullptr);
        timing.FirstTickMs = 50;
        endDelayMs = 20;
    }
    void TearDown() override {
        page.reset();
        SpcSetCounterSource(nullptr);
        SimPageTest::TearDown();
    }

    // The page with the device handed over, manual 100 ms exposure and a
    // 500 ms interval: timer mode for `total` seconds, or counter mode.
    TframeLog& Ready(int counterSamples = 0, int totalSeconds = 2) {
        TframeLog& p = Page();
        p.SetDevice(device, 1, 0);
        p.tbtnLogManualClick();
        Schedule(counterSamples, totalSeconds);
        return p;
    }

    // The 500 ms interval and the run's length, as Ready sets them.
    void Schedule(int counterSamples, int totalSeconds) {
        TframeLog& p = Page();
        p.cbLogunit->setCurrentIndex(0);  // " ms"
        p.cbLogunitChange();              // interval "500"
        EXPECT_EQ(p.cbLogInterval->currentText(), "500");
        if (counterSamples > 0) {
            p.srbCount->setChecked(true);
            p.srbCountClick();
            p.cbCount->setEditText(QString::number(counterSamples));
            p.cbCountCheck();
        } else {
            p.cbLogTotalUnit->setCurrentIndex(0);  // " sec"
            p.cbLogTotalValue->setEditText(QString::number(totalSeconds));
            p.UpdateSchedule();
        }
    }

    // Runs the window thread's events until done() or about 20 s.
    bool runUntil(const std::function<bool()>& done) {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > 20000) return false;
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
        return true;
    }

    QList<int> ids() {
        QList<int> out;
        const TLogDataSet& d = page->DataSet();
        for (int r = 0; r < d.RecordCount(); ++r) out << static_cast<int>(d.Number(r, u"Id"));
        return out;
    }

    TDevice* device = nullptr;

public:
    // Capture hooks' state: it outlives the page whose threads read it.
    std::atomic<int> batches{0};
    std::mutex gate;
    std::condition_variable gateChanged;
    bool capturing = false, released = false;
};

// A schedule typed before the instrument is connected stays when it is
// connected (the lists were refilled to 1 min / 1 min and a run took one
// sample).
TEST_F(LogRunTest, ConnectingKeepsTheScheduleTheUserSet) {
    TframeLog& p = Page();
    p.cbLogunit->setCurrentIndex(p.cbLogunit->findText(" sec"));
    p.cbLogunitChange();
    p.cbLogInterval->setEditText("1");
    p.cbLogTotalUnit->setCurrentIndex(p.cbLogTotalUnit->findText(" sec"));
    p.cbLogTotalValue->setEditText("6");
    p.UpdateSchedule();
    const QString count = p.lblTotalCounts->text();
    ASSERT_EQ(p.IntervalSeconds(), 1.0);
    p.SetDevice(device, 1, 0);
    EXPECT_EQ(p.cbLogunit->currentText(), " sec");
    EXPECT_EQ(p.cbLogInterval->currentText(), "1");
    EXPECT_EQ(p.cbLogTotalUnit->currentText(), " sec");
    EXPECT_EQ(p.cbLogTotalValue->currentText(), "6");
    EXPECT_EQ(p.IntervalSeconds(), 1.0);
    EXPECT_EQ(p.lblTotalCounts->text(), count);
    EXPECT_GT(count.toInt(), 1);
}

TEST_F(LogRunTest, TimerRunTakesItsSamplesAndFinishes) {
    TframeLog& p = Ready(0, 2);
    // The quantity series come with the columns; this one is made here.
    if (!p.LogChart()->FindSeries("CCT")) p.LogChart()->AddQuantitySeries(&p.LogList(), "CCT", 4);
    EXPECT_EQ(p.lblTotalCounts->text(), "4");
    EXPECT_EQ(p.IntervalSeconds(), 0.5);
    p.tbtnLogGoClick();
    ASSERT_TRUE(p.Running());
    EXPECT_TRUE(p.tbtnLogGo->isChecked());
    EXPECT_FALSE(p.srbPeriod->isEnabled());
    EXPECT_FALSE(p.tbtnLogManual->isEnabled());
    EXPECT_EQ(p.CaptureScheduler()->PeriodMs.load(), 500);
    EXPECT_EQ(p.CaptureScheduler()->TargetCount.load(), 4);
    EXPECT_EQ(p.CaptureScheduler()->Worker->Exposure.load().Time, 100);
    EXPECT_EQ(p.CaptureScheduler()->Worker->Exposure.load().Mode, TExposureMode::Manual);
    ASSERT_TRUE(runUntil([&] { return p.LogFinished(); }));
    EXPECT_EQ(p.LogList().Items.size(), 4u);
    EXPECT_EQ(ids(), (QList<int>{1, 2, 3, 4}));
    // Every series took one point per sample at its record number.
    const QLineSeries* cct = p.LogChart()->FindSeries("CCT");
    ASSERT_NE(cct, nullptr);
    const QList<QPointF> points = p.LogChart()->SeriesPoints(cct);
    QList<double> xs;
    for (const QPointF& pt : points) xs << pt.x();
    EXPECT_EQ(xs, (QList<double>{1, 2, 3, 4}));
    EXPECT_NEAR(points.last().y(), p.DataSet().Number(3, u"CCT"), 1e-3);
    EXPECT_EQ(p.NextRecordIndex(), 5);
    EXPECT_EQ(p.lblRemainCounts->text(), "0");
    EXPECT_FALSE(p.Running());
    EXPECT_FALSE(p.tbtnLogGo->isChecked());
    EXPECT_TRUE(p.tbtnLogStop->isChecked());
    EXPECT_TRUE(p.srbPeriod->isEnabled());
    EXPECT_EQ(rec.Boxes.Shown, QStringList{titled("M_CONFIRMATION", "M_LOG_RECORD_IS_STOP")});
    EXPECT_EQ(p.lblStopTime->text(), "22:30:00");
    // For a person: the page after the run (written where LUMORA_SHOTS_DIR
    // says; under xvfb-run with QT_QPA_PLATFORM=xcb it is a real window).
    if (const QByteArray shots = qgetenv("LUMORA_SHOTS_DIR"); !shots.isEmpty()) {
        p.resize(1001, 680);
        p.show();
        QApplication::processEvents();
        p.LogChart()->Redraw();
        QApplication::processEvents();
        p.grab().save(QString::fromLocal8Bit(shots) + "/log_after_run.png");
    }
    // A finished log takes no new run until Delete.
    p.tbtnLogGoClick();
    EXPECT_FALSE(p.Running());
    EXPECT_EQ(rec.Boxes.Shown.last(), titled("M_WARNING", "M_LOG_DELETE_LOG_FIRST"));
}

TEST_F(LogRunTest, CounterRunTakesItsCount) {
    TframeLog& p = Ready(3);
    EXPECT_EQ(p.Mode(), 1);
    EXPECT_EQ(p.SampleCount(), 3);
    p.tbtnLogGoClick();
    ASSERT_TRUE(runUntil([&] { return p.LogFinished(); }));
    EXPECT_EQ(ids(), (QList<int>{1, 2, 3}));
    EXPECT_EQ(rec.Boxes.Shown, QStringList{titled("M_CONFIRMATION", "M_LOG_RECORD_IS_STOP")});
}

// A log run keeps its instrument's unit: the luminance meter's (RX610T)
// samples are Lv in nits, the illuminance meter's (RX410N) LUX in lx, in
// the items, the temporary file's titles and the report's units; the file
// read back keeps what its model says.
TEST_F(LogRunTest, EachRunKeepsItsOwnInstrumentsUnit) {
    const struct {
        const char* model;
        std::uint8_t unit;
        const char* title;     // of the illuminance column in the temporary file
        const char* melTitle;  // of the melanopic column there
        const char* name;      // of that quantity on the page and in the report
        const char* reportUnit;
        const char* exposure;  // chosen in manual mode
    } cases[] = {{"RX610T", 1, "Lv(nits)", "MEL(nits)", "Lv", " nits", "50000 us"},
                 {"RX410N", 0, "LUX(lx)", "MEL(lx)", "LUX", " lx", "50 ms"}};
    // The illuminance quantity among the plotted ones.
    QFile settings(config.filePath("tivon.ini"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[LOG_INFO]\nCOLUMN1=LUX\n");
    settings.close();
    QTemporaryDir files;
    int number = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        page.reset();
        TDevice* d = openDevice(c.model, ++number);
        ASSERT_NE(d, nullptr);
        TframeLog& p = Page();
        // As the main window hands an instrument over: its illuminance flag.
        p.SetDevice(d, c.unit == 0 ? 1 : 0, 0);
        p.tbtnLogManualClick();
        p.cbExpTime->setCurrentIndex(p.cbExpTime->findText(c.exposure));
        p.cbExpTimeCloseUp();
        Schedule(2, 0);
        p.sSaveDataInst->setChecked(true);
        const QString temporary = files.filePath(QString::fromLatin1(c.model));
        rec.Files.NextSave = temporary;
        p.tbtnLogGoClick();
        ASSERT_TRUE(runUntil([&] { return p.LogFinished(); }));
        ASSERT_EQ(p.LogList().Items.size(), 2u);
        for (const auto& item : p.LogList().Items) EXPECT_EQ(item->UnitFlag, c.unit);

        QFile file(temporary + ".xls");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        for (const char* title : {c.title, c.melTitle})
            EXPECT_TRUE(text.contains(QByteArray("\t") + title + "\t")) << title;
        TLogTankItems back;
        ASSERT_EQ(ReadLogTableFile(file.fileName(), back), kLogReadDone);
        ASSERT_EQ(back.size(), 2u);
        for (const auto& item : back)
            EXPECT_EQ(item->UnitFlag, ModelTraitsOf(FieldText(item->Model).toStdString()).Luminance)
                << FieldText(item->Model).toStdString();

        TLogReportColumns columns;
        p.FillReportSeries(columns);
        const auto illuminance = std::find_if(columns.begin(), columns.end(), [](const auto& col) {
            return col.Name == u"LUX" || col.Name == u"Lv";
        });
        ASSERT_NE(illuminance, columns.end());
        EXPECT_EQ(illuminance->Name, c.name);
        EXPECT_EQ(illuminance->Unit, c.reportUnit);
    }
}

// The hand-over of instruments opened through the device layer: the
// exposure list, its unit and the entry shown follow the instrument's sensor
// (microseconds for the long-exposure RX610T); 50000 us, like 50 ms, offers
// the " ms" intervals; a manual run gives the instrument the chosen entry in
// its unit, and the samples record it as such.
TEST_F(LogRunTest, HandOverAndManualRunUseTheInstrumentsExposureUnit) {
    const struct {
        const char* model;
        int entries;
        const char* first;
        const char* last;
        const char* shown;
        const char* chosen;
        std::uint32_t received;
        std::int16_t microseconds;
    } cases[] = {
        {"RX410N", 23, "6 ms", "1000 ms", "100 ms", "50 ms", 50, 0},
        {"RX610T", 35, "300 us", "1000000 us", "1000 us", "50000 us", 50000, 1},
    };
    int number = 1;  // the fixture's RX410N is number 1
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        rec.Boxes.Shown.clear();
        std::shared_ptr<SimSpectrometer> sim;
        device = openDevice(c.model, ++number, &sim);
        ASSERT_NE(device, nullptr);
        ASSERT_EQ(device->LongExposure, c.microseconds);
        TframeLog& p = Page();
        p.SetDevice(device, 1, 0);
        EXPECT_EQ(p.Device().Serial, QByteArray(device->Serial));
        QStringList entries;
        for (int i = 0; i < p.cbExpTime->count(); ++i) entries << p.cbExpTime->itemText(i);
        ASSERT_EQ(entries.size(), c.entries);
        EXPECT_EQ(entries.first(), c.first);
        EXPECT_EQ(entries.last(), c.last);
        EXPECT_EQ(p.cbExpTime->currentText(), c.shown);
        EXPECT_TRUE(p.AutoExposure());
        EXPECT_FALSE(p.cbExpTime->isEnabled());

        p.tbtnLogManualClick();
        const int chosen = p.cbExpTime->findText(c.chosen);
        ASSERT_GE(chosen, 0);
        p.cbExpTime->setCurrentIndex(chosen);
        p.cbExpTimeCloseUp();
        EXPECT_EQ(p.ExposureSetting(), static_cast<std::int32_t>(c.received));
        Schedule(2, 0);
        p.tbtnLogGoClick();
        ASSERT_TRUE(p.Running());
        EXPECT_EQ(p.CaptureScheduler()->Worker->Exposure.load().Mode, TExposureMode::Manual);
        EXPECT_EQ(p.CaptureScheduler()->Worker->Exposure.load().Time,
                  static_cast<std::int32_t>(c.received));
        ASSERT_TRUE(runUntil([&] { return p.LogFinished(); }));
        EXPECT_EQ(ids(), (QList<int>{1, 2}));
        EXPECT_EQ(rec.Boxes.Shown, QStringList{titled("M_CONFIRMATION", "M_LOG_RECORD_IS_STOP")});
        EXPECT_EQ(sim->lastExposure(), c.received);
        for (const auto& item : p.LogList().Items) {
            EXPECT_EQ(item->Result.IntegrationTime, static_cast<std::int32_t>(c.received));
            EXPECT_EQ(item->Result.TimeInMicroseconds, c.microseconds);
        }
        EXPECT_EQ(p.DataSet().Number(1, u"I-Time"), static_cast<double>(c.received));
        page.reset();
    }
}

// Stop keeps the log and the samples left; Start goes on with the next Id,
// and the stopwatch does not count the pause.
TEST_F(LogRunTest, StopThenStartGoesOnAtTheNextIdWithTheStopwatchResumed) {
    SpcSetCounterSource(&handCounter);
    TframeLog& p = Ready(0, 2);
    p.tbtnLogGoClick();
    ASSERT_TRUE(runUntil([&] { return p.DataSet().RecordCount() >= 2; }));
    gCounter += 5 * SpcCounterFrequency();
    p.tbtnLogStopClick();
    EXPECT_FALSE(p.Running());
    EXPECT_EQ(rec.Boxes.Shown, QStringList{titled("M_WARNING", "M_LOG_RECORD_IS_STOP")});
    EXPECT_FALSE(p.LogFinished());
    EXPECT_TRUE(p.srbPeriod->isEnabled());
    const int kept = p.DataSet().RecordCount();
    EXPECT_EQ(p.lblRemainCounts->text(), QString::number(4 - kept));
    // The counter stood still during the run so far; the stop came 5 s
    // after the first sample, the next start a minute later.
    const float before = p.Stopwatch().PauseMark;
    gCounter += 60 * SpcCounterFrequency();
    p.tbtnLogGoClick();
    ASSERT_TRUE(p.Running());
    EXPECT_NEAR(p.Stopwatch().Elapsed(), before, 1e-3);
    EXPECT_NEAR(before, 5.0, 1e-3);
    EXPECT_EQ(p.NextRecordIndex(), kept + 1);
    ASSERT_TRUE(runUntil([&] { return p.LogFinished(); }));
    EXPECT_EQ(ids(), (QList<int>{1, 2, 3, 4}));
}

// The samples left after a Stop are the run's own state: the label only
// shows them, and what it shows is never read back.
TEST_F(LogRunTest, StartAfterStopTakesTheSamplesLeftFromTheRunNotFromItsLabel) {
    TframeLog& p = Ready(0, 2);
    p.tbtnLogGoClick();
    ASSERT_TRUE(runUntil([&] { return p.DataSet().RecordCount() >= 1; }));
    p.tbtnLogStopClick();
    const int kept = p.DataSet().RecordCount();
    ASSERT_LT(kept, 4);
    EXPECT_EQ(p.RemainingCount(), 4 - kept);
    p.lblRemainCounts->setText(QStringLiteral("n/a"));
    rec.Boxes.Shown.clear();
    p.tbtnLogGoClick();
    ASSERT_TRUE(p.Running());
    EXPECT_EQ(p.SampleCount(), 4 - kept);
    EXPECT_EQ(p.CaptureScheduler()->TargetCount.load(), 4 - kept);
    ASSERT_TRUE(runUntil([&] { return p.LogFinished(); }));
    EXPECT_EQ(ids(), (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(p.RemainingCount(), 0);
    EXPECT_EQ(p.lblRemainCounts->text(), "0");
}

// A batch that timed out and a capture that failed at once end the run the
// same way: the connection error, the samples so far kept, the log finished.
TEST_F(LogRunTest, FailedBatchesAndFailedCapturesEndTheRunWithTheConnectionError) {
    for (const bool timedOut : {true, false}) {
        SCOPED_TRACE(timedOut ? "batch timed out" : "capture failed");
        rec.Boxes.Shown.clear();
        batches = 0;
        hooks.Capture = [this, timedOut](
                            const int* indexes, std::uint8_t* bytes, TMeasureResult* const* results,
                            int count, int autoExposure, int exposure, int averaging, int waitMs) {
            if (++batches <= 2)
                return MeasureDevicesSync(indexes, bytes, results, count, autoExposure, exposure,
                                          averaging, waitMs);
            if (timedOut) return false;
            bytes[0] = 0;
            return true;
        };
        TframeLog& p = Ready(0, 3);
        p.tbtnLogGoClick();
        ASSERT_TRUE(runUntil([&] { return p.LogFinished(); }));
        EXPECT_EQ(ids(), (QList<int>{1, 2}));
        EXPECT_EQ(p.ConnectionError(), 1);
        EXPECT_FALSE(p.Running());
        EXPECT_EQ(rec.Boxes.Shown, (QStringList{kConnectionError,
                                                titled("M_CONFIRMATION", "M_LOG_RECORD_IS_STOP")}));
        page.reset();
    }
}

// The main window's stop when the device list changed: no message, the
// buttons as they were, the log kept.
TEST_F(LogRunTest, DeviceListChangeStopsSilently) {
    TframeLog& p = Ready(10);
    p.tbtnLogGoClick();
    ASSERT_TRUE(runUntil([&] { return p.DataSet().RecordCount() >= 1; }));
    EXPECT_TRUE(p.StopLogging());
    EXPECT_EQ(p.Logging(), 0);
    EXPECT_EQ(p.CaptureScheduler()->Running.load(), 0);
    EXPECT_TRUE(rec.Boxes.Shown.isEmpty()) << rec.Boxes.Shown.join('|').toStdString();
    EXPECT_TRUE(p.tbtnLogGo->isChecked());
    EXPECT_FALSE(p.LogFinished());
    const int kept = p.DataSet().RecordCount();
    for (int i = 0; i < 5; ++i) p.TmrRemainTimer();
    EXPECT_EQ(p.DataSet().RecordCount(), kept);
}

// The widgets only show the rules' view state: after each event of a run,
// its Stop, the main window's stop and Delete, every control the rules
// decide about shows what their view says.
void ExpectWidgetsShowTheView(const TframeLog& p) {
    const TLogPageView& v = p.Rules().View();
    const std::vector<bool> flags = {p.tbtnLogGo->isChecked(),       p.tbtnLogStop->isChecked(),
                                     p.tbtnLogAuto->isChecked(),     p.tbtnLogManual->isChecked(),
                                     p.tbtnLogAuto->isEnabled(),     p.cbExpTime->isEnabled(),
                                     p.srbPeriod->isEnabled(),       p.cbLogInterval->isEnabled(),
                                     p.spLogMode0->isVisibleTo(&p),  p.spLogMode1->isVisibleTo(&p),
                                     p.cbLogtmMinValue->isEnabled(), p.ssbMark->isChecked()};
    const std::vector<bool> viewFlags = {
        v.GoChecked,       v.StopChecked,        v.AutoChecked,     v.ManualChecked,
        v.AutoEnabled,     v.ExposureBoxEnabled, v.SettingsEnabled, v.SettingsEnabled,
        v.TimerPanelShown, v.CounterPanelShown,  v.YLimitsEnabled,  v.MarksChecked};
    EXPECT_EQ(flags, viewFlags);
    const QStringList texts = {p.lblInterval->text(),     p.lblTotalCounts->text(),
                               p.lblRemainCounts->text(), p.lblTotaltime->text(),
                               p.lblRemain->text(),       p.lblStartTime->text(),
                               p.lblStopTime->text()};
    EXPECT_EQ(texts, (QStringList{v.IntervalText, v.TotalCountsText, v.RemainCountsText,
                                  v.TotalTimeText, v.RemainText, v.StartTimeText, v.StopTimeText}));
    for (int i = 0; i < kLogQuantities; ++i) {
        EXPECT_EQ(p.lLogV[i]->text(), v.QuantityNames[i]) << i;
        EXPECT_EQ(p.scbLogV[i]->isChecked(), v.Ticked[static_cast<std::size_t>(i)]) << i;
    }
}

TEST_F(LogRunTest, TheWidgetsShowTheRulesViewThroughRunsStopsAndDelete) {
    TframeLog& p = Ready(0, 3);
    ExpectWidgetsShowTheView(p);
    p.scbLogV[2]->click();
    p.ssbMark->click();
    ExpectWidgetsShowTheView(p);
    p.tbtnLogGoClick();
    ASSERT_TRUE(p.Running());
    ExpectWidgetsShowTheView(p);
    ASSERT_TRUE(runUntil([&] { return p.DataSet().RecordCount() >= 1; }));
    ExpectWidgetsShowTheView(p);
    p.tbtnLogStopClick();
    ExpectWidgetsShowTheView(p);
    p.tbtnLogGoClick();
    ASSERT_TRUE(p.Running());
    EXPECT_TRUE(p.StopLogging());
    ExpectWidgetsShowTheView(p);
    p.tbtnLogGoClick();
    ASSERT_TRUE(runUntil([&] { return p.LogFinished(); }));
    ExpectWidgetsShowTheView(p);
    rec.Boxes.NextAnswer = TMessageBoxes::Ok;  // delete the unsaved samples
    p.tbtnDeleteLogClick();
    EXPECT_TRUE(p.LogList().Items.empty());
    ExpectWidgetsShowTheView(p);
    p.srbCount->click();
    ExpectWidgetsShowTheView(p);
}

// While the worker captures it holds the hand-over; a tick then takes
// nothing, shows nothing and returns at once.
TEST_F(LogRunTest, TicksReturnPromptlyWhileACaptureHoldsTheHandOver) {
    hooks.Capture = [this](const int* indexes, std::uint8_t* bytes, TMeasureResult* const* results,
                           int count, int autoExposure, int exposure, int averaging, int waitMs) {
        {
            std::unique_lock<std::mutex> lock(gate);
            capturing = true;
            gateChanged.notify_all();
            gateChanged.wait(lock, [this] { return released; });
        }
        return MeasureDevicesSync(indexes, bytes, results, count, autoExposure, exposure, averaging,
                                  waitMs);
    };
    // The gate opens whatever happens below, so that the page can stop.
    struct Opener {
        LogRunTest* t;
        ~Opener() {
            {
                std::lock_guard<std::mutex> lock(t->gate);
                t->released = true;
            }
            t->gateChanged.notify_all();
        }
    } opener{this};
    TframeLog& p = Ready(2);
    p.tbtnLogGoClick();
    {
        std::unique_lock<std::mutex> lock(gate);
        ASSERT_TRUE(
            gateChanged.wait_for(lock, std::chrono::seconds(20), [this] { return capturing; }));
    }
    // A tick that waited for the capture would return only once the gate
    // opens: a watchdog opens it after a long while, and the ticks must
    // have returned before that.
    bool ticksDone = false;
    bool openedByWatchdog = false;
    std::thread watchdog([this, &ticksDone, &openedByWatchdog] {
        std::unique_lock<std::mutex> lock(gate);
        if (!gateChanged.wait_for(lock, std::chrono::seconds(30), [&] { return ticksDone; }))
            openedByWatchdog = true;
        released = true;
        gateChanged.notify_all();
    });
    for (int i = 0; i < 10; ++i) p.TmrRemainTimer();
    EXPECT_EQ(p.DataSet().RecordCount(), 0);
    EXPECT_TRUE(rec.Boxes.Shown.isEmpty());
    {
        std::lock_guard<std::mutex> lock(gate);
        ticksDone = true;
    }
    gateChanged.notify_all();
    watchdog.join();
    EXPECT_FALSE(openedByWatchdog) << "a tick waited for the capture";
    ASSERT_TRUE(runUntil([&] { return p.LogFinished(); }));
    EXPECT_EQ(ids(), (QList<int>{1, 2}));
}

// A warning of the run left open (a line of the temporary file could not be
// written) holds nothing up: the box is shown with the capture hand-over
// free, and the run goes on taking samples on its schedule while it is open.
TEST_F(LogRunTest, AWarningLeftOpenKeepsTheRunSampling) {
    TframeLog& p = Ready(0, 6);
    p.sSaveDataInst->setChecked(true);
    QTemporaryDir dir;
    rec.Files.NextSave = dir.filePath("run");
    int atOpen = -1, atClose = -1;
    rec.Boxes.WhileOpen = [&](const QString& text) {
        if (atOpen >= 0 || !text.contains(dir.filePath("run.xls"))) return;
        atOpen = p.DataSet().RecordCount();
        QEventLoop box;
        QTimer::singleShot(1700, &box, &QEventLoop::quit);
        box.exec();
        atClose = p.DataSet().RecordCount();
    };
    {
        // Every line of the temporary file fails (64 bytes hold no line).
        const full_disk::TFileSizeLimit limit(64);
        p.tbtnLogGoClick();
        ASSERT_TRUE(p.Running());
        ASSERT_TRUE(runUntil([&] { return atClose >= 0; }));
    }
    rec.Boxes.WhileOpen = nullptr;
    // 1.7 s at a 500 ms interval: three samples while the box was open.
    EXPECT_GE(atClose - atOpen, 2)
        << atOpen << " -> " << atClose << " " << rec.Boxes.Shown.join(u'|').toStdString();
    ASSERT_TRUE(runUntil([&] { return p.LogFinished(); }));
    // The warning, told once in the run.
    EXPECT_EQ(rec.Boxes.Shown.filter(dir.filePath("run.xls")).size(), 1)
        << rec.Boxes.Shown.join(u'|').toStdString();
}

// The page keeps no device object: a sample captured before the instrument
// was unplugged and taken after the hot-plug pass freed its device is kept
// under the serial the page copied at the hand-over; the captures that fail
// after it end the run with the connection error.
TEST_F(LogRunTest, SampleTakenAfterTheHotPlugPassFreedTheDeviceIsKept) {
    const QByteArray serial(device->Serial);
    const std::string usbSerial(device->UsbSerial);
    TframeLog& p = Ready(10);
    p.tbtnLogGoClick();
    ASSERT_TRUE(p.Running());
    // A sample captured and handed over; the window's events (the ticks that
    // take it) wait.
    TCaptureWorker* worker = p.CaptureScheduler()->Worker;
    QElapsedTimer clock;
    clock.start();
    while (worker->SlotCounter.load() < 1 && clock.elapsed() < 20000) QThread::msleep(2);
    ASSERT_GE(worker->SlotCounter.load(), 1);
    ASSERT_TRUE(worker->HandOver.try_lock_for(std::chrono::seconds(20)));
    worker->HandOver.unlock();
    driver_.detach(usbSerial);
    DevScanHotPlug();
    ASSERT_EQ(DevIndexBySerial(serial.constData()), -1);
    device = nullptr;  // freed

    ASSERT_TRUE(runUntil([&] { return p.LogFinished(); }));
    ASSERT_GE(ids().size(), 1);
    EXPECT_EQ(FieldText(p.LogList().Items.front()->SN), QString::fromLatin1(serial));
    EXPECT_EQ(p.ConnectionError(), 1);
    EXPECT_TRUE(rec.Boxes.Shown.contains(kConnectionError))
        << rec.Boxes.Shown.join(u'|').toStdString();
}

// Runs on the controller's clock in the test's hand: each step moves it,
// lets the batches that fell due run, then ticks the page once.
class LogRunOnDrivenClockTest : public LogRunTest {
protected:
    void SetUp() override {
        LogRunTest::SetUp();
        hooks.Clock = &clock;
    }
    void step(std::int64_t ms) {
        ASSERT_TRUE(clock.Step(page->CaptureScheduler(), ms));
        page->TmrRemainTimer();
    }
    // Start, then the first tick of the run (the scheduler's first delay).
    void start() {
        page->tbtnLogGoClick();
        ASSERT_TRUE(page->Running());
        step(0);
        step(timing.FirstTickMs);
    }
    // The next samples, each at the interval and not a millisecond before.
    void expectSamplesAtTheInterval(int from, int to) {
        for (int sample = from; sample <= to; ++sample) {
            step(499);
            EXPECT_EQ(page->DataSet().RecordCount(), sample - 1) << "a sample before its time";
            step(1);
            EXPECT_EQ(page->DataSet().RecordCount(), sample) << "no sample at the interval";
        }
    }

    TDrivenCaptureClock clock;
};

// The run that follows an unplug and a replug: the first run ends with the
// connection error when its instrument is pulled and freed by the hot-plug
// pass; the error is cleared, logging stopped and the instrument taken from
// the page as the main window does; plugged in again, it is handed over, the
// log deleted and a new run started. That run keeps the exposure and the
// 500 ms interval the user set (the hand-over once fell back to automatic
// exposure, which offers no millisecond interval, and so to one sample a
// minute) and takes one sample at each tick of its interval, into its
// temporary file too.
TEST_F(LogRunOnDrivenClockTest, NewRunAfterAnUnplugAndAReplugTakesItsSamplesAtItsInterval) {
    std::shared_ptr<SimSpectrometer> sim;
    device = openDevice("RX410N", 2, &sim);
    ASSERT_NE(device, nullptr);
    const QByteArray serial(device->Serial);
    const std::string usbSerial(device->UsbSerial);
    TframeLog& p = Ready(10);
    QTemporaryDir files;
    p.sSaveDataInst->setChecked(true);
    rec.Files.NextSave = files.filePath("first");
    start();
    step(500);
    ASSERT_EQ(ids(), (QList<int>{1, 2}));

    driver_.detach(usbSerial);
    DevScanHotPlug();
    ASSERT_EQ(DevIndexBySerial(serial.constData()), -1);
    device = nullptr;  // freed
    step(500);
    ASSERT_EQ(p.ConnectionError(), 1);
    EXPECT_TRUE(rec.Boxes.Shown.contains(kConnectionError));
    p.ClearDevice();
    p.ClearConnectionError();
    EXPECT_TRUE(p.StopLogging());

    driver_.attach(sim);
    DevScanHotPlug();
    const int index = DevIndexBySerial(serial.constData());
    ASSERT_GE(index, 0);
    p.SetDevice(DevGetByIndex(index), 1, 0);
    EXPECT_FALSE(p.AutoExposure());
    EXPECT_EQ(p.cbExpTime->currentText(), "100 ms");
    EXPECT_EQ(p.cbLogInterval->currentText(), "500");
    EXPECT_EQ(p.cbLogunit->currentText(), " ms");
    EXPECT_EQ(p.IntervalSeconds(), 0.5);
    rec.Boxes.NextAnswer = TMessageBoxes::Ok;  // the unsaved samples go
    p.tbtnDeleteLogClick();
    ASSERT_TRUE(p.LogList().Items.empty());
    rec.Boxes.Shown.clear();
    rec.Files.NextSave = files.filePath("second");

    start();
    EXPECT_EQ(p.CaptureScheduler()->PeriodMs.load(), 500);
    EXPECT_EQ(p.CaptureScheduler()->Worker->Exposure.load().Time, 100);
    EXPECT_EQ(p.CaptureScheduler()->Worker->Exposure.load().Mode, TExposureMode::Manual);
    EXPECT_EQ(ids(), QList<int>{1});
    expectSamplesAtTheInterval(2, 4);
    EXPECT_TRUE(p.Running());
    EXPECT_EQ(p.RemainingCount(), 6);
    EXPECT_EQ(FieldText(p.LogList().Items.front()->SN), QString::fromLatin1(serial));
    EXPECT_EQ(rec.Boxes.Shown,
              QStringList{"Confirmation: Assign a location to create a temporary file."});
    TLogTankItems written;
    ASSERT_EQ(ReadLogTableFile(files.filePath("second.xls"), written), kLogReadDone);
    EXPECT_EQ(written.size(), 4u);
}

// A run started right after the last one ended takes its samples, also when
// the scheduler's controller takes the stop of that end only after the new
// start (it once took the stop as this run's, and the run waited for good
// without a word). A click on Start during the run leaves a sample waiting
// for the page where it is.
TEST_F(LogRunOnDrivenClockTest, StartRightAfterTheEndOfARunIsNotUndoneByThatEndsStop) {
    TframeLog& p = Ready(2);
    start();
    ASSERT_TRUE(clock.Step(p.CaptureScheduler(), 500));  // captured, not taken yet
    p.tbtnLogGoClick();
    p.TmrRemainTimer();
    ASSERT_EQ(ids(), (QList<int>{1, 2}));
    // The tick that finds the target ends the scheduler's run; the page's
    // end check then posts its stop, which the controller does not take yet.
    step(500);
    ASSERT_EQ(p.CaptureScheduler()->Running.load(), 0);
    ASSERT_TRUE(clock.Hold());
    ASSERT_TRUE(runUntil([&] { return p.LogFinished(); }));
    rec.Boxes.NextAnswer = TMessageBoxes::Ok;
    p.tbtnDeleteLogClick();
    rec.Boxes.Shown.clear();
    p.tbtnLogGoClick();
    ASSERT_TRUE(p.Running());
    clock.Release();
    step(0);
    step(timing.FirstTickMs);
    EXPECT_EQ(ids(), QList<int>{1});
    expectSamplesAtTheInterval(2, 2);
    EXPECT_TRUE(rec.Boxes.Shown.isEmpty()) << rec.Boxes.Shown.join(u'|').toStdString();
}

// A box the run's tick asks for from what its worker captured, while
// another box is open (an update's offer, its end box, a page's box).
enum class TTickBox { ASamplesWarning, TheRunsEnd, ACaptureEndedEarly, AFailedCapture };

void PrintTo(TTickBox row, std::ostream* out) {
    switch (row) {
        case TTickBox::ASamplesWarning:
            *out << "ASamplesWarning";
            break;
        case TTickBox::TheRunsEnd:
            *out << "TheRunsEnd";
            break;
        case TTickBox::ACaptureEndedEarly:
            *out << "ACaptureEndedEarly";
            break;
        case TTickBox::AFailedCapture:
            *out << "AFailedCapture";
            break;
    }
}

class BoxOfTheRunsTick : public LogRunOnDrivenClockTest,
                         public ::testing::WithParamInterface<TTickBox> {
protected:
    // The run as it is before the box opens; its box's text (empty: an
    // error box, whatever it says).
    QString prepare() {
        switch (GetParam()) {
            case TTickBox::AFailedCapture:
                hooks.Capture = [this](const int* indexes, std::uint8_t* bytes,
                                       TMeasureResult* const* results, int count, int autoExposure,
                                       int exposure, int averaging, int waitMs) {
                    return !failCaptures.load() &&
                           MeasureDevicesSync(indexes, bytes, results, count, autoExposure,
                                              exposure, averaging, waitMs);
                };
                Ready(4);
                start();
                return QString();
            case TTickBox::ASamplesWarning:
                Ready(4);
                page->sSaveDataInst->setChecked(true);
                rec.Files.NextSave = files.filePath("run");
                start();
                return msg("M_WARNING") + QStringLiteral(": ") + msg("M_LOG_TEMP_FILE_WRITE_FAIL") +
                       QStringLiteral(" ") + files.filePath("run.xls");
            case TTickBox::TheRunsEnd:
                Ready(2);
                start();
                return titled("M_CONFIRMATION", "M_LOG_RECORD_IS_STOP");
            case TTickBox::ACaptureEndedEarly:
                Ready(4);
                start();
                return titled("M_WARNING", "M_LOG_CAPTURE_ENDED");
        }
        return {};
    }
    // What happens while the box is open: a second sample is taken, then
    // the tick asks for its box.
    void whileOpen() {
        switch (GetParam()) {
            case TTickBox::ASamplesWarning: {
                const full_disk::TFileSizeLimit limit(64);
                step(500);
                break;
            }
            case TTickBox::TheRunsEnd:
                step(500);
                break;
            case TTickBox::AFailedCapture:
                failCaptures = true;
                step(500);
                break;
            case TTickBox::ACaptureEndedEarly:
                step(500);
                PostStopCommand(page->CaptureScheduler());
                step(0);
                step(500);
                break;
        }
    }
    QTemporaryDir files;
    std::atomic<bool> failCaptures{false};
};

// The box waits in the queue of boxes and opens once the box open before it
// has closed, never over it; the run's samples show at once meanwhile.
TEST_P(BoxOfTheRunsTick, WaitsForTheBoxOpenBeforeIt) {
    const QString box = prepare();
    ASSERT_EQ(ids(), QList<int>{1});
    rec.Boxes.Shown.clear();
    QStringList shownWhileOpen;
    QList<int> samplesWhileOpen;
    rec.Boxes.WhileOpen = [&](const QString& text) {
        if (text != QStringLiteral("Offer")) return;
        whileOpen();
        // The window's events go on while the box is open.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 300) QApplication::processEvents(QEventLoop::AllEvents, 10);
        shownWhileOpen = rec.Boxes.Shown;
        samplesWhileOpen = ids();
    };
    MessageBoxes().ShowMessage(QStringLiteral("Offer"));
    rec.Boxes.WhileOpen = nullptr;
    EXPECT_EQ(shownWhileOpen, QStringList{QStringLiteral("Offer")});
    // A failed capture makes no sample.
    const QList<int> samples =
        GetParam() == TTickBox::AFailedCapture ? QList<int>{1} : QList<int>{1, 2};
    EXPECT_EQ(samplesWhileOpen, samples);
    ASSERT_TRUE(runUntil([&] { return rec.Boxes.Shown.size() == 2; }));
    if (box.isEmpty())
        EXPECT_EQ(rec.Boxes.Kinds.last(), "error");
    else
        EXPECT_EQ(rec.Boxes.Shown, (QStringList{QStringLiteral("Offer"), box}));
}

INSTANTIATE_TEST_SUITE_P(EveryBox, BoxOfTheRunsTick,
                         ::testing::Values(TTickBox::ASamplesWarning, TTickBox::TheRunsEnd,
                                           TTickBox::ACaptureEndedEarly, TTickBox::AFailedCapture),
                         [](const ::testing::TestParamInfo<TTickBox>& info) {
                             std::ostringstream name;
                             PrintTo(info.param, &name);
                             return name.str();
                         });

// A run whose scheduler takes no more samples (here a stop the page did not
// ask for) ends and says why instead of waiting for good: it stops as Stop
// stops it, the samples so far stay, and the next Start takes the samples
// left at the interval.
TEST_F(LogRunOnDrivenClockTest, ARunWhoseCaptureEndsEarlyStopsAndSaysWhy) {
    TframeLog& p = Ready(4);
    start();
    step(500);
    ASSERT_EQ(ids(), (QList<int>{1, 2}));
    PostStopCommand(p.CaptureScheduler());
    step(0);
    ASSERT_EQ(p.CaptureScheduler()->Running.load(), 0);
    step(500);
    EXPECT_FALSE(p.Running());
    EXPECT_FALSE(p.tbtnLogGo->isChecked());
    EXPECT_TRUE(p.srbPeriod->isEnabled());
    EXPECT_FALSE(p.LogFinished());
    EXPECT_EQ(p.ConnectionError(), 0);
    EXPECT_EQ(p.RemainingCount(), 2);
    EXPECT_EQ(rec.Boxes.Shown, QStringList{titled("M_WARNING", "M_LOG_CAPTURE_ENDED")});
    EXPECT_EQ(rec.Boxes.Kinds, QStringList{"warning"});
    for (int i = 0; i < 3; ++i) p.TmrRemainTimer();
    EXPECT_EQ(rec.Boxes.Shown.size(), 1);

    p.tbtnLogGoClick();
    ASSERT_TRUE(p.Running());
    step(0);
    step(timing.FirstTickMs);
    EXPECT_EQ(ids(), (QList<int>{1, 2, 3}));
    expectSamplesAtTheInterval(4, 4);
    ASSERT_TRUE(runUntil([&] { return p.LogFinished(); }));
    EXPECT_EQ(rec.Boxes.Shown.last(), titled("M_CONFIRMATION", "M_LOG_RECORD_IS_STOP"));
}

}  // namespace
