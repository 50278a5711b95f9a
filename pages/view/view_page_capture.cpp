// The capture side of the measurement view: exposure list and modes, the
// single, averaged and continuous captures, and the drain of the capture
// scheduler's batches.
#include <QComboBox>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <array>
#include <atomic>

#include "app/capture/capture_tasks.h"
#include "app/capture/exposure_units.h"
#include "app/capture/measure_dispatch.h"
#include "app/settings/app_log.h"
#include "app/window/message_boxes.h"
#include "app/window/window_wait.h"
#include "colour/records.h"
#include "colour/result_ops.h"
#include "device/device.h"
#include "device/device_api.h"
#include "pages/cie/cie_diagram.h"
#include "pages/shared/enter_key.h"
#include "pages/shared/exposure_box.h"
#include "pages/shared/page_capture.h"
#include "pages/view/held_panes.h"
#include "pages/view/quick_view.h"
#include "pages/view/view_page.h"
#include "pages/view/view_page_rules.h"
#include "pages/view/view_spectrum.h"

namespace {
constexpr char kModule[] = "view";
}  // namespace

void TfrmView::FillExposureList() {
    const TExposureList list = ViewExposureList(capture_.LongExposure());
    FillExposureBox(cbExpTime, list);
    capture_.ExposureShown(cbExpTime->currentText());
    SetExposureMode(true);
}

void TfrmView::SetExposureMode(bool automatic) {
    capture_.SetExposureMode(automatic);
    applyCaptureView();
}

void TfrmView::applyCaptureView() {
    const TViewCaptureView view = capture_.View();
    sbtnCapture->setEnabled(view.CaptureEnabled);
    sbtnConCapture->setChecked(view.ContinuousChecked);
    ShowExposureMode(view.Automatic, sbtnAuto, sbtnManual, cbExpTime);
    sSpeedButton2->setVisible(view.AveragingShown);
    sComboBox1->setVisible(view.AveragingShown);
}

int TfrmView::ReadExposureSetting() const {
    return ExposureBoxTime(capture_.Automatic(), cbExpTime, capture_.LongExposure());
}

int TfrmView::CaptureExposure(int time) const {
    return capture_.Automatic() ? time : TaggedExposure(time, capture_.LongExposure());
}

void TfrmView::setWorkerExposure(int time) {
    SetCaptureExposure(scheduler_, {ExposureModeOf(capture_.Automatic()), CaptureExposure(time)});
}

void TfrmView::ExposureChosen() {
    capture_.ExposureChosen(ReadExposureSetting(), cbExpTime->currentText());
    setWorkerExposure(capture_.Exposure());
}

void TfrmView::ShowExposureText(const QString& text) {
    // The entry of that text selected, so the box and its list agree.
    if (const int entry = cbExpTime->findText(text, Qt::MatchExactly); entry >= 0)
        cbExpTime->setCurrentIndex(entry);
    cbExpTime->setEditText(text);
}

bool TfrmView::ExposureEntered() {
    const TTypedExposure typed = capture_.ExposureTyped(cbExpTime->currentText());
    applyCaptureView();
    if (typed.SelectIndex >= 0) cbExpTime->setCurrentIndex(typed.SelectIndex);
    ShowExposureText(typed.BoxText);
    setWorkerExposure(typed.WorkerTime);
    if (!typed.Accepted) WarnWrongExposure(typed.Typed);
    return typed.Accepted;
}

bool TfrmView::takeTypedExposure() {
    // A time typed and not entered is taken as Enter takes it, or refused.
    return TakeTypedText(cbExpTime, [this] { return ExposureEntered(); });
}

void TfrmView::WarnWrongExposure(int typed) const {
    // With the range of the first instrument.
    MessageBoxes().ShowWarning(WrongExposureText([this](auto key) { return message(key); }, typed,
                                                 capture_.Illuminance(), capture_.LongExposure()));
}

bool TfrmView::refused(const TViewCaptureStep& step) {
    if (step.Go()) return false;
    if (step.WrongExposure) {
        // A typed time the capture refused leaves the box: it shows the
        // exposure in force, which the next capture takes.
        ShowExposureText(capture_.BoxInForce());
        WarnWrongExposure(step.Exposure);
    } else {
        MessageBoxes().ShowWarning(message(step.Refusal));
    }
    return true;
}

void TfrmView::CaptureClicked() {
    if (!capture_.Connected()) {
        MessageBoxes().ShowWarning(message("M_DEV_CONNECT_FIRST"));
        return;
    }
    if (!takeTypedExposure()) return;
    CaptureOnce();
}

TSPTankItem* TfrmView::CaptureOnce() { return captureAll(false); }

TSPTankItem* TfrmView::captureAll(bool runStart) {
    runStartRefusals_.clear();
    captureFlags_.fill(1);
    const TViewCaptureStep step =
        capture_.Capture(ReadExposureSetting(), averagingCount_ ? *averagingCount_ : 1);
    if (refused(step)) return nullptr;
    const int exposure = CaptureExposure(step.Exposure);
    const int count = capture_.DeviceCount();
    std::vector<TMeasureResult*> results(static_cast<std::size_t>(count), nullptr);
    for (auto& r : results) r = SpcNewResult();
    const auto freeAll = [&results] {
        for (TMeasureResult* r : results) SpcFreeResult(r);
    };
    if (std::find(results.begin(), results.end(), nullptr) != results.end()) {
        freeAll();
        return nullptr;
    }
    const int averaging = step.Averaging;
    // A task that does not finish in time leaves its byte as set here (no
    // answer), so a timed-out instrument makes no item.
    std::fill(captureFlags_.begin(), captureFlags_.begin() + count, kCaptureNoAnswer);
    MeasureOffWindowThread(results, count, exposure, averaging);
    TCaptureFailures failures;  // every instrument that made no item, for the log
    TCaptureFailures told;      // those the box names now
    std::vector<TRefusedInstrument> refusals;
    TSPTankItem* last = nullptr;
    // The chart's marker grid and the diagrams draw once for every
    // instrument's item, and the data list's grid moves once, to the last
    // row added (each move lays out a grid of thousands of rows).
    THeldPanes held(frmSptm1, cie1931(), cie1976(), frmSpData1);
    for (int i = 0; i < count; ++i) {
        const QString serial = deviceName(i);
        if (captureFlags_[i] != 1) {
            failures.Add(captureFlags_[i], serial);
            if (runStart && IsCaptureRefusal(captureFlags_[i]))
                refusals.push_back({captureFlags_[i], serial});
            else
                told.Add(captureFlags_[i], serial);
            continue;
        }
        TSPTankItem* item = list_.AddMeasurement(results[i], ItemModelName(devices_[i]), serial);
        if (!item) {
            failures.Add(0, serial);
            told.Add(0, serial);
            continue;
        }
        // The item's unit came with its record, from its own instrument.
        list_.DeviceItems[i] = item;
        putForward(item, true);
        last = item;
    }
    held.Release();
    if (last && captureSound_ && *captureSound_) Beep();
    for (int i = 0; i < count; ++i) {
        if (IsSaturated(results[i]))
            MessageBoxes().AskOkCancel(message("M_WARNING"),
                                       OverExposureText(message("M_OVER_EXPOSED"),
                                                        QString::fromLatin1(devices_[i].Serial)));
    }
    freeAll();
    // The first capture of a continuous run that starts: the run's first
    // batch meets the engine's refusals again, and the run's end names them
    // (once). Without a run they are told now.
    if (last)
        runStartRefusals_ = std::move(refusals);
    else
        told = failures;
    if (!failures.Empty()) {
        LogWarning(kModule, QStringLiteral("capture failed: %1").arg(failures.LogText()));
        // A capture the program's end or a Cancel cut short ends as a
        // Stop: no box.
        if (!told.Empty() && !ProgramEnding().load() && !captureCancelled_)
            MessageBoxes().ShowError(told.Text([this](const char* key) { return message(key); }));
    }
    return last;
}

void TfrmView::tellRunStartRefusals() {
    if (runStartRefusals_.empty()) return;
    TCaptureFailures refused;
    for (const TRefusedInstrument& r : runStartRefusals_) refused.Add(r.ResultByte, r.Serial);
    runStartRefusals_.clear();
    if (!ProgramEnding().load())
        MessageBoxes().ShowError(refused.Text([this](const char* key) { return message(key); }));
}

QString TfrmView::deviceName(int i) const {
    return devices_[i] ? QString::fromLatin1(devices_[i].Serial) : QString::number(i);
}

void TfrmView::refreshDeviceIndexes() {
    for (int i = 0; i < kCaptureMaxDevices; ++i)
        deviceIndexes_[i] = devices_[i] ? PageDeviceIndex(devices_[i]) : -1;
}

void TfrmView::MeasureOffWindowThread(const std::vector<TMeasureResult*>& results, int count,
                                      int exposure, int averaging) {
    // The worker has its own copies of what it reads; the flags and records
    // are the page's again once it has been joined.
    struct TJob {
        std::array<int, kCaptureMaxDevices> Indexes{};
        std::array<std::uint8_t, kCaptureMaxDevices> Flags{};
        std::array<std::atomic<std::uint8_t>, kCaptureMaxDevices> Answered{};
    } job;
    refreshDeviceIndexes();
    job.Indexes = deviceIndexes_;
    job.Flags = captureFlags_;
    QStringList serials;
    for (int i = 0; i < count; ++i) serials << deviceName(i);
    TWaitDialog wait(this);
    wait.setWindowTitle(message("M_FORM_PROCESS"));
    wait.SetText(message("M_WAIT_CAPTURE"));
    const auto showState = [&] {
        QStringList lines;
        for (int i = 0; i < count; ++i)
            lines << message(job.Answered[i].load() != 0 ? "M_WAIT_ANSWERED" : "M_WAIT_NO_ANSWER")
                         .arg(serials[i]);
        wait.SetLines(lines);
    };
    // Cancel (Escape, the wait window's close) or the program's end stops
    // the instruments' work at its next frame.
    wait.ShowCancel();
    std::atomic<bool> stop{false};
    const auto tick = [&] {
        showState();
        if (wait.CancelAsked() || ProgramEnding().load()) stop.store(true);
    };
    const int autoExposure = capture_.Automatic() ? 1 : 0;
    const int waitMs = services_.CaptureWaitMs;
    RunOffWindowThread(
        [&job, &results, &stop, count, autoExposure, exposure, averaging, waitMs] {
            MeasureDevicesSync(job.Indexes.data(), job.Flags.data(), results.data(), count,
                               autoExposure, exposure, averaging, waitMs, nullptr,
                               job.Answered.data(), &stop);
        },
        {.Progress = &wait, .ShowAfterMs = kWaitShowAfterMs, .Tick = tick});
    captureCancelled_ = wait.CancelAsked();
    captureFlags_ = job.Flags;
}

void TfrmView::AveragedCapture() {
    if (!takeTypedExposure()) return;
    const TViewCaptureStep step = capture_.AveragedCapture(
        static_cast<bool>(devices_[0]), ReadExposureSetting(), sComboBox1->currentText());
    if (refused(step)) return;
    const int exposure = CaptureExposure(step.Exposure);
    const int n = step.Averaging;
    TMeasureResult* result = SpcNewResult();
    if (!result) return;
    // n captures of the instrument: on a worker under the capture's wait, as
    // the single capture (a Cancel ends them with nothing to tell).
    bool measured = false;
    TCaptureRefusal refusal = TCaptureRefusal::None;
    const TPageDevice device = devices_[0];
    const auto pageMessage = [this](const QString& key) {
        return message(key.toLatin1().constData());
    };
    const int autoExposure = capture_.Automatic() ? 1 : 0;
    const bool cancelled = MeasureUnderCaptureWait(
        this, QString::fromLatin1(device.Serial), pageMessage,
        [&measured, &refusal, serial = device.Serial, result, autoExposure, exposure, n] {
            // Held for the captures; an instrument that has gone fails them.
            const TDeviceGuard held = DevHoldBySerial(serial.constData());
            measured =
                held && MeasureAveraged(held.get(), result, autoExposure, exposure, n, &refusal);
        });
    if (!measured && cancelled) {
        SpcFreeResult(result);
        return;
    }
    if (!measured) {
        SpcFreeResult(result);
        const QString serial = QString::fromLatin1(device.Serial);
        const QString refused = CaptureRefusalText(refusal, serial, pageMessage);
        MessageBoxes().ShowError(refused.isEmpty()
                                     ? message("M_CAPTURE_FAILED") + QStringLiteral("\n") + serial
                                     : refused);
        return;
    }
    TSPTankItem* item =
        list_.AddMeasurement(result, ItemModelName(device), QString::fromLatin1(device.Serial));
    if (item) {
        list_.DeviceItems[0] = item;
        putForward(item, true);
    }
    Beep();  // whatever the sound option says
    SpcFreeResult(result);
}

void TfrmView::ReleaseContinuousButton() {
    selection_.SetFirstContinuous(nullptr);
    capture_.ReleaseContinuous();
    applyCaptureView();
}

void TfrmView::ContinuousClicked(bool pressed) {
    switch (capture_.ContinuousPressed(pressed)) {
        case TContinuousStep::Refused:
            MessageBoxes().ShowWarning(message("M_DEV_CONNECT_FIRST"));
            applyCaptureView();
            return;
        case TContinuousStep::CaptureFirst:
            if (!takeTypedExposure()) {
                ReleaseContinuousButton();
                return;
            }
            selection_.SetFirstContinuous(captureAll(true));
            if (selection_.FirstContinuous()) frmSptm1->ClearFill();
            capture_.ContinuousFirstCapture(selection_.FirstContinuous() != nullptr);
            applyCaptureView();
            if (selection_.FirstContinuous()) StartContinuousCapture();
            return;
        case TContinuousStep::Stop:
            break;
    }
    selection_.SetFirstContinuous(nullptr);
    applyCaptureView();
    StopContinuousCapture();
    hideRunCurves();
    // Stopped before any batch said how its instruments are now.
    tellRunStartRefusals();
}

void TfrmView::hideRunCurves() {
    // The marker grid refilled once for all of them.
    const THeldPanes held(frmSptm1, nullptr, nullptr);
    for (int i = 0; i + 1 < capture_.DeviceCount(); ++i)
        if (TSPTankItem* item = list_.DeviceItems[i]) frmSptm1->HideItem(FieldText(item->Name));
}

void TfrmView::tellLeftOut() {
    const QString names = leftOut_.LogText();
    if (names.isEmpty()) return;
    LogInfo(kModule, QStringLiteral("continuous capture goes on without %1 (taking a firmware "
                                    "update)")
                         .arg(names));
    MessageBoxes().ShowWarning(leftOut_.TakeText([this](const char* key) { return message(key); }));
}

void TfrmView::StartContinuousCapture() {
    // The run captures the instruments as they are listed now and names a
    // failed one by the serial it copies here.
    refreshDeviceIndexes();
    runCount_ = capture_.DeviceCount();
    leftOut_.Clear();
    std::array<const char*, kCaptureMaxDevices> serials{};
    for (int i = 0; i < kCaptureMaxDevices; ++i) serials[i] = devices_[i].Serial.constData();
    StartCapture(scheduler_, {.Mode = TCaptureRunMode::Continuous,
                              .Endless = true,
                              .Exposure = {ExposureModeOf(capture_.Automatic()),
                                           CaptureExposure(ReadExposureSetting())},
                              .Indexes = deviceIndexes_.data(),
                              .Count = capture_.DeviceCount(),
                              .Serials = serials.data(),
                              .AllocateResults = capture_.FirstStart()});
    capture_.ContinuousStarted();
    // A failed batch stopped the drain: the new run is drained again while
    // the page is shown.
    if (capture_.TimerWanted() && !Timer1->isActive()) Timer1->start();
}

bool TfrmView::StopContinuousCapture() {
    capture_.ContinuousStopped();
    const bool stopped = StopCaptureOffWindowThread(this, scheduler_, message("M_FORM_PROCESS"),
                                                    message("M_WAIT_STOP"));
    // However the run ends (its Stop, an instrument leaving the bus, the
    // close), the refusals its first capture held are told.
    tellRunStartRefusals();
    return stopped;
}

void TfrmView::DrainTick() {
    // What the worker captured shows at once; the box of a failed run waits
    // its turn in the queue of boxes, never over an offer, an update's end
    // box or another box.
    const TBoxesWaitTheirTurn boxes(this);
    // While a wait of the window runs (a report export reads the items) the
    // batch waits for the next tick.
    if (!capture_.DrainTakesBatch(WindowThreadWaiting())) return;
    bool slotFailed = false;
    TRunFailure failure;
    TSPTankItem* last = nullptr;
    // The chart's marker grid and the diagrams draw once for the whole
    // batch; the quick view and the chart's peak show what the batch's last
    // item left them.
    THeldPanes held(frmSptm1, cie1931(), cie1976());
    const TDrainResult r =
        DrainCaptureBatch(scheduler_->Worker, 100, [&](const TCaptureSlot& slot) {
            if (slot.Failed || slot.Device < 0 || slot.Device >= kCaptureMaxDevices) {
                // Named by what the slot carries: the serial its run copied.
                const int length = static_cast<int>(qstrnlen(slot.Serial, sizeof slot.Serial));
                const QString serial = QString::fromLatin1(slot.Serial, length);
                // One taking a firmware update is left out; the others go on.
                if (slot.Failed && TRunLeftOut::LeavesOut(slot.Outcome, runCount_)) {
                    leftOut_.Add(serial);
                    return;
                }
                slotFailed = true;
                failure.AddSlot(slot.Outcome, serial);
                return;
            }
            TSPTankItem* item = list_.DeviceItems[slot.Device];
            if (!item) return;
            list_.FillFromResult(item, slot.Result);
            updateItemPanes(item);
            // Showing a curve refills the marker grid (once for the batch):
            // only for one hidden.
            const QString name = FieldText(item->Name);
            if (!frmSptm1->IsShown(name)) frmSptm1->ShowItem(name);
            last = item;
        });
    // The batch's slots tell every instrument as it is now.
    if (r == TDrainResult::Taken) runStartRefusals_.clear();
    if (last) {
        frmQuickView1->ShowItem(last, capture_.Illuminance());
        // The marker values of the replotted curves, once for the batch.
        if (frmSptm1->CurrentItem())
            frmSptm1->SearchPeak(frmSptm1->CurrentItem());
        else
            frmSptm1->RefreshMarkerGrid();
    }
    held.Release();
    if (r != TDrainResult::Failed && !slotFailed) {
        tellLeftOut();
        return;
    }
    if (r == TDrainResult::Failed) {
        failure.AddBatch();
        // No slot told of the instruments the run's first capture found refused.
        for (const TRefusedInstrument& refused : runStartRefusals_)
            failure.AddSlot(refused.ResultByte, refused.Serial);
        runStartRefusals_.clear();
    }
    // Left out in this last batch: the run's end names it with its reason.
    for (const QString& name : leftOut_.News()) failure.AddSlot(kCaptureUpdating, name);
    leftOut_.Clear();
    // A failed batch or an instrument gone: the run ends.
    capture_.DrainFailed();
    applyCaptureView();
    Timer1->stop();
    PostStopCommand(scheduler_);
    // The run ends for all; the user is told which instruments failed and why.
    LogWarning(kModule, QStringLiteral("continuous capture ended: %1").arg(failure.LogText()));
    MessageBoxes().ShowError(failure.Text([this](const char* key) { return message(key); }));
    hideRunCurves();
}
