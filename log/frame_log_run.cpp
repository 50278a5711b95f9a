// The logging run: Start, the 100 ms tick that takes one captured sample at
// a time from the page's capture scheduler, the countdown, the end of a run
// and Stop. Everything here runs on the window thread and never waits: the
// hand-over mutex is only tried, the stop of the scheduler is posted, and
// the end check after the last sample follows on a single-shot timer.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <cmath>
#include <limits>

#include "app/capture/capture_scheduler.h"
#include "app/settings/app_log.h"
#include "app/store/number_check.h"
#include "app/window/message_boxes.h"
#include "colour/records.h"
#include "device/device.h"
#include "log/frame_log.h"
#include "log/log_chart.h"
#include "pages/shared/enter_key.h"
#include "pages/shared/exposure_range.h"
#include "pages/shared/page_capture.h"

namespace {

constexpr char kModule[] = "log";

}  // namespace

void TframeLog::DrainRing() {
    if (!scheduler_ || !scheduler_->Worker || !scheduler_->Worker->Ring) return;
    TFFRing* ring = scheduler_->Worker->Ring;
    while (void* slot = ring->GetFilled()) ring->PutFree(slot);
}

// ---- Start ----------------------------------------------------------------------

void TframeLog::tbtnLogGoClick() {
    // A time typed and not entered is taken as Enter takes it, or refused.
    if (!rules_.Running() && !TakeTypedText(cbExpTime, [this] { return cbExpTimeEnter(); })) return;
    const bool illuminance = rules_.Illuminance() != 0;
    const int exposure = ExposureValue();
    const TLogDecision start =
        rules_.StartClick(ExposureAccepted(exposure, illuminance, longExposure()));
    applyView();
    if (start.What == TLogDecision::Refused) warn(start.Message);
    if (start.What == TLogDecision::WrongExposure)
        MessageBoxes().ShowWarning(WrongExposureText([this](auto key) { return message(key); },
                                                     exposure, illuminance, longExposure()));
    if (start.What != TLogDecision::Go) return;
    if (!TakeTypedSchedule()) return;
    if (!PrepareTemporaryFile()) return;
    if (const TLogMessage refused = rules_.TakeRunCount(cdsLOGTank.RecordCount())) {
        warn(refused);
        return;
    }
    // Only a run that starts drains the ring: a click on Start during a run
    // must not drop a sample the run is waiting for.
    DrainRing();
    rules_.RunStarting();
    // A time typed and not confirmed is the run's exposure, so also the choice.
    rememberExposureChoice();
    StartCaptureRun();
    rules_.RunStarted(clockText(), services_.Now().time());
    applyView();
    LogInfo(kModule, QStringLiteral("run started: %1 samples every %2 s")
                         .arg(rules_.SampleCount())
                         .arg(rules_.IntervalSeconds()));
}

void TframeLog::StartCaptureRun() {
    // A stop posted by the last Stop or end that the controller has not
    // taken yet would cancel this start: it is taken first (the controller
    // answers a queued command at once, so this waits a moment at most).
    if (scheduler_->Running.load() != 0) ::StopCapture(scheduler_);
    // A failure left over from the last run (seen only after its samples)
    // is not this run's.
    AcknowledgeBatchFailure(scheduler_->Worker);
    // The instrument as it is listed now, named by the serial the run copies.
    const int indexes[1] = {PageDeviceIndex(device_)};
    const char* serials[1] = {device_.Serial.constData()};
    StartCapture(scheduler_, {.Mode = TCaptureRunMode::Timed,
                              .PeriodMs = rules_.CapturePeriodMs(),
                              .Endless = false,
                              .TargetCount = rules_.SampleCount(),
                              .Exposure = {ExposureModeOf(rules_.AutoExposure()), ExposureValue()},
                              .Indexes = indexes,
                              .Count = 1,
                              .Serials = serials,
                              .AllocateResults = rules_.TakeFirstStart()});
    if (rules_.StopwatchRunning()) stopwatch_.Resume();
    rules_.CaptureStarted();
    TmrRemain->start();
}

void TframeLog::ShowPredictedStopTime() {
    rules_.PredictStopTime(services_.Now().time());
    applyView();
}

// ---- The tick -------------------------------------------------------------------

void TframeLog::TmrRemainTimer() {
    // The tick takes what the worker captured: a box of it (the run's end,
    // a failed capture) waits its turn in the queue of boxes, never over an
    // offer, an update's end box or another box; the samples show at once.
    const TBoxesWaitTheirTurn boxes(this);
    if (!rules_.Tick(stopwatch_.Elapsed())) {
        TmrRemain->stop();
        return;
    }
    TakeSample();
    rules_.TickDone();
    applyView();
}

void TframeLog::TakeSample() {
    takingSamples_ = true;
    TakeSlotSamples();
    takingSamples_ = false;
    // A warning of a sample shows from the event loop, outside this tick:
    // with the hand-over free and the tick's timer able to fire again, the
    // worker goes on capturing and the ticks go on taking samples while the
    // box is open. It waits for its turn in the queue of boxes: never over
    // an offer, an update's end box or another box.
    if (!heldWarning_.isEmpty())
        QMetaObject::invokeMethod(
            this,
            [this, text = std::exchange(heldWarning_, QString())] {
                QueueBox(this,
                         [this, text] { MessageBoxes().ShowWarning(message("M_WARNING"), text); });
            },
            Qt::QueuedConnection);
}

void TframeLog::TakeSlotSamples() {
    if (!rules_.Running()) {
        if (rules_.SampleCount() == 0 && !rules_.EndPending()) endCheck();
        return;
    }
    bool failed = false;
    TRunFailure failure;
    // Read before the drain: once the scheduler has ended its run, what the
    // drain finds is all the run gets.
    const bool captureEnded = CaptureRunEnded(scheduler_);
    // Tried without waiting: while the worker captures, the tick takes
    // nothing. Samples captured before a failed batch are taken first.
    const TDrainResult r = DrainCaptureSlot(
        scheduler_->Worker, 0,
        [&](const TCaptureSlot& slot) {
            if (slot.Failed != 0 || !slot.Result) {
                failed = true;
                // A refusal names the instrument and why; any other failure
                // asks for the connection again.
                failure.AddSlot(slot.Outcome, IsCaptureRefusal(slot.Outcome)
                                                  ? QString::fromLatin1(device_.Serial)
                                                  : QString());
                return;
            }
            if (rules_.SampleArrived()) stopwatch_.Start();
            AddSample(slot.Result);
        },
        true);
    if (r == TDrainResult::Nothing && captureEnded) {
        captureEndedEarly();
        return;
    }
    if (r == TDrainResult::Busy || r == TDrainResult::Nothing) return;
    if (r == TDrainResult::Failed || failed) {
        if (r == TDrainResult::Failed) failure.AddBatch();
        failRun(failure);
        endCheck();
        return;
    }
    // The last sample is in: the end check follows shortly, off this tick.
    if (rules_.LastSampleIn()) {
        TmrRemain->setInterval(100);
        endTimer_->start();
    }
}

void TframeLog::AddSample(const TMeasureResult* result) {
    const QString model = ItemModelName(device_);
    const QString serial = QString::fromLatin1(device_.Serial);
    TLogTankItem* item = logList_.AddMeasurement(result, model, serial);
    bool inTemporaryFile = false;
    if (item) {
        inTemporaryFile = AppendTemporaryLine(item);
        logCds_->AppendRecord(item, rules_.NextRecord());
        logChart_->AddRecordPoints(logCds_.get(), rules_.NextRecord(), rules_.Illuminance() != 0);
    }
    rules_.SampleAdded(item != nullptr, inTemporaryFile);
    applyView();
    tempHeaderDue_ = false;
    AfterSample();
    if (!rules_.FixedY()) logChart_->SetYAutomatic();
}

// A failed batch (the capture timed out) or a failed capture of the
// instrument: no sample is made of it, the samples so far stay.
void TframeLog::failRun(const TRunFailure& failure) {
    LogWarning(kModule, QStringLiteral("capture failed (%1); the run ends after %2 samples")
                            .arg(failure.LogText())
                            .arg(cdsLOGTank.RecordCount()));
    TmrRemain->stop();
    if (rules_.RunFailed()) stopwatch_.Pause();
    applyView();
    PostStopCommand(scheduler_);
    MessageBoxes().ShowError(failure.Text([this](const char* key) { return message(key); }));
}

// The scheduler ended its run while samples are still due (no batch of it
// will come): rather than wait for them for good, the run stops as a Stop
// stops it, the samples left stay for the next Start, and the user hears why.
void TframeLog::captureEndedEarly() {
    LogWarning(kModule, QStringLiteral("the capture ended with %1 samples still due; the run stops")
                            .arg(rules_.SampleCount()));
    TmrRemain->stop();
    if (rules_.CaptureEnded(clockText())) stopwatch_.Pause();
    PostStopCommand(scheduler_);
    warn("M_WARNING", "M_LOG_CAPTURE_ENDED");
}

void TframeLog::endCheck() {
    const TBoxesWaitTheirTurn boxes(this);  // after the last sample, off the tick
    if (!rules_.EndCheck(clockText())) return;
    TmrRemain->stop();
    PostStopCommand(scheduler_);
    if (rules_.StopwatchRunning()) stopwatch_.Pause();
    warn("M_CONFIRMATION", "M_LOG_RECORD_IS_STOP");
    LogInfo(kModule, QStringLiteral("run finished with %1 records").arg(cdsLOGTank.RecordCount()));
}

// ---- Stop -----------------------------------------------------------------------

void TframeLog::tbtnLogStopClick() {
    const TLogDecision stop = rules_.StopClick(clockText());
    applyView();
    if (stop.What == TLogDecision::Refused) warn(stop.Message);
    if (stop.What != TLogDecision::Go) return;
    stopwatch_.Pause();
    TmrRemain->stop();
    PostStopCommand(scheduler_);
    warn(stop.Message);
    DrainRing();
}

// From the main window (the device list changed, or it disconnects): the run
// ends without a message and the log stays; the scheduler is idle when this
// returns true.
bool TframeLog::StopLogging() {
    if (rules_.StopLogging()) stopwatch_.Pause();
    endTimer_->stop();
    TmrRemain->stop();
    applyView();
    return StopCaptureOffWindowThread(this, scheduler_, message("M_FORM_PROCESS"),
                                      message("M_WAIT_STOP"));
}
