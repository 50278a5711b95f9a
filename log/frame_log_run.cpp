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
#include "pages/page_capture.h"
#include "pages/tm30_page_rules.h"

namespace {

constexpr char kModule[] = "log";
constexpr char kConnectionError[] = "Connection error! Please connect your devices again.";

QString fieldText(const char* field, std::size_t size) {
    return QString::fromLatin1(field, static_cast<int>(qstrnlen(field, size)));
}

std::int32_t truncToInt32(double v) {
    if (!(v > -2147483648.0)) return std::numeric_limits<std::int32_t>::min();
    if (!(v < 2147483648.0)) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(v);
}

// A whole number above 0 in a text of digits only; 0 otherwise.
std::int32_t positiveCount(const QString& text) {
    if (text.isEmpty()) return 0;
    for (QChar c : text)
        if (c < u'0' || c > u'9') return 0;
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok && n > 0 ? n : 0;
}

}  // namespace

void TframeLog::SetRunButtons(bool on) {
    tbtnLogGo->setChecked(on);
    tbtnLogStop->setChecked(!on);
    running_ = on;
}

void TframeLog::DrainRing() {
    if (!scheduler_ || !scheduler_->Worker || !scheduler_->Worker->Ring) return;
    TFFRing* ring = scheduler_->Worker->Ring;
    while (void* slot = ring->GetFilled()) ring->PutFree(slot);
}

// ---- Start ----------------------------------------------------------------------

void TframeLog::tbtnLogGoClick() {
    DrainRing();
    // The button shows the state of the run, not the click.
    tbtnLogGo->setChecked(running_);
    tbtnLogStop->setChecked(!running_);
    if (logFinished_) {
        warn("M_WARNING", "M_LOG_DELETE_LOG_FIRST");
        return;
    }
    if (!device_) {
        warn("M_WARNING", "M_DEV_CONNECT_FIRST");
        return;
    }
    if (running_) return;
    // A typed exposure reaches the instrument only when it fits it.
    if (!autoExposure_ &&
        !Tm30ExposureAccepted(ExposureValue(), illuminance_ != 0, longExposure())) {
        MessageBoxes().ShowWarning(WrongExposureText(message("M_VIEW_WRONG_EXPORE_TIME"),
                                                     message("M_ALLOWED_RANGE"), illuminance_ != 0,
                                                     longExposure()));
        return;
    }
    if (!TakeTypedSchedule()) return;
    if (!PrepareTemporaryFile()) return;
    if (cdsLOGTank.RecordCount() > 0) nextRecord_ = cdsLOGTank.RecordCount() + 1;
    if (schedule_.Mode == 0) {
        // The samples left: the full count after a schedule change, the
        // rest after a Stop.
        sampleCount_ = std::max<std::int32_t>(0, remainingCount_);
        if (sampleCount_ == 0) {
            SetRunButtons(false);
            EnableSettings(true);
            warn("M_CONFIRMATION", "M_LOG_RECORD_IS_STOP");
            return;
        }
    } else if (sampleCount_ <= 0) {
        sampleCount_ = positiveCount(cbCount->currentText());
        if (sampleCount_ == 0) {
            warn("M_CONFIRMATION", "M_VIEW_INPUT_POSITIVE_INTEGER");
            return;
        }
    }
    SetRunButtons(true);
    sampleTakenThisRun_ = false;
    endPending_ = false;
    StartCaptureRun();
    EnableSettings(false);
    lblStartTime->setText(clockText());
    ShowPredictedStopTime();
    LogInfo(kModule, QStringLiteral("run started: %1 samples every %2 s")
                         .arg(sampleCount_)
                         .arg(intervalSeconds_));
}

void TframeLog::StartCaptureRun() {
    // A stop posted by the last Stop or end that the controller has not
    // taken yet would cancel this start: it is taken first (the controller
    // answers a queued command at once, so this waits a moment at most).
    if (scheduler_->Running.load() != 0) ::StopCapture(scheduler_);
    // A failure left over from the last run (seen only after its samples)
    // is not this run's.
    AcknowledgeBatchFailure(scheduler_->Worker);
    TDevice* devices[1] = {device_};
    StartCapture(scheduler_, {.Mode = TCaptureRunMode::Timed,
                              .PeriodMs = std::max(1, truncToInt32(intervalSeconds_ * 1000.0)),
                              .Endless = false,
                              .TargetCount = sampleCount_,
                              .Exposure = {ExposureModeOf(autoExposure_), ExposureValue()},
                              .Devices = devices,
                              .Count = 1,
                              .AllocateResults = firstStart_});
    if (!firstSamplePending_) stopwatch_.Resume();
    firstStart_ = false;
    running_ = true;
    TmrRemain->start();
}

// The predicted end: now plus the remaining seconds, as a time of day.
void TframeLog::ShowPredictedStopTime() {
    const QTime now = services_.Now().time();
    const std::int64_t total = static_cast<std::int64_t>(now.hour()) * 3600 + now.minute() * 60 +
                               now.second() + std::max<std::int32_t>(0, remainingSeconds_);
    const auto h = static_cast<int>((total / 3600) % 24);
    const auto m = static_cast<int>((total % 3600) / 60);
    const auto s = static_cast<int>(total % 60);
    lblStopTime->setText(QString::asprintf("%02d:%02d:%02d", h, m, s));
}

// ---- The tick -------------------------------------------------------------------

void TframeLog::TmrRemainTimer() {
    if (sampleCount_ == 0) {
        TmrRemain->stop();
        return;
    }
    if (sampleTakenThisRun_)
        remainingSeconds_ = truncToInt32(durationAtFirstSample_ - stopwatch_.Elapsed());
    TakeSample();
    if (remainingSeconds_ >= 0) ShowRemainingTime();
}

void TframeLog::TakeSample() {
    takingSamples_ = true;
    TakeSlotSamples();
    takingSamples_ = false;
    // A warning of a sample shows from the event loop, outside this tick:
    // with the hand-over free and the tick's timer able to fire again, the
    // worker goes on capturing and the ticks go on taking samples while the
    // box is open.
    if (!heldWarning_.isEmpty())
        QMetaObject::invokeMethod(
            this,
            [this, text = std::exchange(heldWarning_, QString())] {
                MessageBoxes().ShowWarning(message("M_WARNING"), text);
            },
            Qt::QueuedConnection);
}

void TframeLog::TakeSlotSamples() {
    if (!running_) {
        if (sampleCount_ == 0 && !endPending_) endCheck();
        return;
    }
    bool failed = false;
    // Tried without waiting: while the worker captures, the tick takes
    // nothing. Samples captured before a failed batch are taken first.
    const TDrainResult r = DrainCaptureSlot(
        scheduler_->Worker, 0,
        [&](const TCaptureSlot& slot) {
            if (slot.Failed != 0 || !slot.Result) {
                failed = true;
                return;
            }
            sampleTakenThisRun_ = true;
            if (firstSamplePending_) {
                stopwatch_.Start();
                durationAtFirstSample_ = remainingSeconds_;
                firstSamplePending_ = false;
            }
            --sampleCount_;
            AddSample(slot.Result);
        },
        true);
    if (r == TDrainResult::Busy || r == TDrainResult::Nothing) return;
    if (r == TDrainResult::Failed || failed) {
        failRun();
        endCheck();
        return;
    }
    // The last sample is in: the end check follows shortly, off this tick.
    if (sampleCount_ == 0) {
        TmrRemain->setInterval(100);
        endPending_ = true;
        endTimer_->start();
    }
}

void TframeLog::AddSample(const TMeasureResult* result) {
    const QString model =
        device_ ? fieldText(device_->ModelName, sizeof device_->ModelName) : QString();
    const QString serial = device_ ? fieldText(device_->Serial, sizeof device_->Serial) : QString();
    TLogTankItem* item = logList_.AddMeasurement(result, model, serial);
    if (item) {
        unsaved_ = true;
        AppendTemporaryLine(item);
        logCds_->AppendRecord(item, nextRecord_);
        logChart_->AddRecordPoints(logCds_.get(), nextRecord_, illuminance_ != 0);
        ++nextRecord_;
    }
    tempHeaderDue_ = false;
    ShowRemainingCount(sampleCount_);
    AfterSample();
    if (!fixedY_) logChart_->SetYAutomatic();
}

// A failed batch (the capture timed out) or a failed capture of the
// instrument: no sample is made of it, the samples so far stay.
void TframeLog::failRun() {
    LogWarning(kModule, QStringLiteral("capture failed; the run ends after %1 samples")
                            .arg(cdsLOGTank.RecordCount()));
    TmrRemain->stop();
    SetRunButtons(false);
    connectionLost_ = true;
    if (!firstSamplePending_) stopwatch_.Pause();
    sampleTakenThisRun_ = false;
    PostStopCommand(scheduler_);
    sampleCount_ = 0;
    MessageBoxes().ShowError(QString::fromLatin1(kConnectionError));
}

void TframeLog::endCheck() {
    endPending_ = false;
    if (sampleCount_ != 0) return;
    TmrRemain->stop();
    ShowRemainingCount(0);
    SetRunButtons(false);
    lblStopTime->setText(clockText());
    EnableSettings(true);
    sampleTakenThisRun_ = false;
    PostStopCommand(scheduler_);
    if (!firstSamplePending_) stopwatch_.Pause();
    warn("M_CONFIRMATION", "M_LOG_RECORD_IS_STOP");
    logFinished_ = true;
    LogInfo(kModule, QStringLiteral("run finished with %1 records").arg(cdsLOGTank.RecordCount()));
}

// ---- Stop -----------------------------------------------------------------------

void TframeLog::tbtnLogStopClick() {
    if (!device_) {
        warn("M_WARNING", "M_DEV_CONNECT_FIRST");
        SetRunButtons(false);
        return;
    }
    if (!running_ || logFinished_ || endPending_) {
        tbtnLogGo->setChecked(running_);
        tbtnLogStop->setChecked(!running_);
        return;
    }
    stopwatch_.Pause();
    TmrRemain->stop();
    EnableSettings(true);
    sampleTakenThisRun_ = false;
    PostStopCommand(scheduler_);
    SetRunButtons(false);
    lblStopTime->setText(clockText());
    warn("M_WARNING", "M_LOG_RECORD_IS_STOP");
    DrainRing();
}

// From the main window (the device list changed, or it disconnects): the run
// ends without a message and the log stays; the scheduler is idle when this
// returns true.
bool TframeLog::StopLogging() {
    if (running_ && !firstSamplePending_) stopwatch_.Pause();
    running_ = false;
    endPending_ = false;
    endTimer_->stop();
    TmrRemain->stop();
    sampleTakenThisRun_ = false;
    EnableSettings(true);
    return StopCaptureOffWindowThread(this, scheduler_, message("M_FORM_PROCESS"),
                                      message("M_WAIT_STOP"));
}
