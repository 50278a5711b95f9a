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
#include "app/capture/measure_dispatch.h"
#include "app/settings/app_log.h"
#include "app/window/message_boxes.h"
#include "app/window/window_wait.h"
#include "colour/records.h"
#include "colour/result_ops.h"
#include "device/device.h"
#include "pages/exposure_box.h"
#include "pages/frm_quick_view.h"
#include "pages/frm_view.h"
#include "pages/omlex_cie.h"
#include "pages/page_capture.h"
#include "pages/view_page_rules.h"
#include "pages/view_spectrum.h"

namespace {
constexpr char kModule[] = "view";
constexpr char kConnectionError[] = "Connection error! Please connect your devices again.";

// Holds the diagrams' redraws while a batch is taken; they draw at Release,
// or when the holder goes (also when something thrown leaves the tick).
class THeldDiagrams {
public:
    THeldDiagrams(TOmlexCIE* a, TOmlexCIE* b) : cies_{a, b} {
        for (TOmlexCIE* c : cies_) c->BeginUpdate();
    }
    ~THeldDiagrams() { Release(); }
    THeldDiagrams(const THeldDiagrams&) = delete;
    THeldDiagrams& operator=(const THeldDiagrams&) = delete;
    void Release() {
        for (TOmlexCIE*& c : cies_) {
            if (c) c->EndUpdate();
            c = nullptr;
        }
    }

private:
    std::array<TOmlexCIE*, 2> cies_;
};
}  // namespace

void TfrmView::FillExposureList() {
    const bool longExposure = devices_[0] && devices_[0]->LongExposure != 0;
    const TExposureList list = ViewExposureList(longExposure);
    FillExposureBox(cbExpTime, list);
    SetExposureMode(true);
}

void TfrmView::SetExposureMode(bool automatic) {
    automatic_ = automatic;
    ShowExposureMode(automatic, sbtnAuto, sbtnManual, cbExpTime);
}

int TfrmView::ReadExposureSetting() const {
    QStringList items;
    for (int i = 0; i < cbExpTime->count(); ++i) items << cbExpTime->itemText(i);
    const QString text = cbExpTime->currentText();
    return ViewExposureSetting(automatic_, items.indexOf(text), items, text,
                               devices_[0] && devices_[0]->LongExposure != 0);
}

void TfrmView::ExposureChosen() {
    exposure_ = ReadExposureSetting();
    SetCaptureExposureTime(scheduler_, exposure_);
}

void TfrmView::ExposureEntered() {
    const bool longExposure = devices_[0] && devices_[0]->LongExposure != 0;
    const TTypedExposure typed =
        CheckTypedExposure(cbExpTime->currentText(), illuminance_ != 0, longExposure);
    if (typed.ShowAveraging) {
        sSpeedButton2->setVisible(*typed.ShowAveraging);
        sComboBox1->setVisible(*typed.ShowAveraging);
    }
    if (typed.SelectIndex >= 0) cbExpTime->setCurrentIndex(typed.SelectIndex);
    cbExpTime->setEditText(typed.BoxText);
    SetCaptureExposureTime(scheduler_, typed.WorkerTime);
    if (!typed.Accepted) {
        warnWrongExposure();
        return;
    }
    exposure_ = typed.Value;
}

void TfrmView::warnWrongExposure() const {
    MessageBoxes().ShowWarning(WrongExposureText(message("M_VIEW_WRONG_EXPORE_TIME"),
                                                 message("M_ALLOWED_RANGE"), illuminance_ != 0,
                                                 devices_[0] && devices_[0]->LongExposure != 0));
}

void TfrmView::BeepIfEnabled() {
    if (captureSound_ && *captureSound_) Beep();
}

void TfrmView::CaptureClicked() {
    if (deviceIndexes_[0] == -1 || deviceCount_ == 0) {
        MessageBoxes().ShowWarning(message("M_DEV_CONNECT_FIRST"));
        return;
    }
    CaptureOnce();
}

TSPTankItem* TfrmView::CaptureOnce() {
    captureFlags_.fill(1);
    if (deviceIndexes_[0] == -1 || deviceCount_ == 0) {
        MessageBoxes().ShowWarning(message("M_DEV_CONNECT_FIRST"));
        return nullptr;
    }
    const int exposure = ReadExposureSetting();
    // A typed exposure that is no number in the instrument's range never
    // reaches the instruments.
    if (!automatic_ && !Tm30ExposureAccepted(exposure, illuminance_ != 0,
                                             devices_[0] && devices_[0]->LongExposure != 0)) {
        warnWrongExposure();
        return nullptr;
    }
    exposure_ = exposure;
    const int count = deviceCount_;
    std::vector<TMeasureResult*> results(static_cast<std::size_t>(count), nullptr);
    for (auto& r : results) r = SpcNewResult();
    const auto freeAll = [&results] {
        for (TMeasureResult* r : results) SpcFreeResult(r);
    };
    if (std::find(results.begin(), results.end(), nullptr) != results.end()) {
        freeAll();
        return nullptr;
    }
    const int averaging = averagingCount_ && *averagingCount_ > 0 ? *averagingCount_ : 1;
    // A task that does not finish in time leaves its byte as set here: 2
    // marks "no answer", so a timed-out instrument makes no item.
    std::fill(captureFlags_.begin(), captureFlags_.begin() + count, std::uint8_t{2});
    MeasureOffWindowThread(results, count, exposure, averaging);
    QStringList failed;
    TSPTankItem* last = nullptr;
    for (int i = 0; i < count; ++i) {
        const QString serial =
            devices_[i] ? QString::fromLatin1(devices_[i]->Serial) : QString::number(i);
        if (captureFlags_[i] != 1) {
            failed << serial;
            continue;
        }
        TSPTankItem* item = list_.AddMeasurement(
            results[i], devices_[i] ? QString::fromLatin1(devices_[i]->ModelName) : QString(),
            serial);
        if (!item) {
            failed << serial;
            continue;
        }
        item->UnitFlag = illuminance_ ? 0 : 1;
        list_.DeviceItems[i] = item;
        putForward(item, true);
        last = item;
    }
    if (last) BeepIfEnabled();
    for (int i = 0; i < count; ++i) {
        if (IsSaturated(results[i]))
            MessageBoxes().AskOkCancel(
                message("M_WARNING"),
                OverExposureText(devices_[i] ? QString::fromLatin1(devices_[i]->Serial)
                                             : QString()));
    }
    freeAll();
    if (!failed.isEmpty()) {
        LogWarning(kModule,
                   QStringLiteral("capture failed: %1").arg(failed.join(QStringLiteral(", "))));
        // A capture the program's end cut short ends as a Stop: no box.
        if (!ProgramEnding().load())
            MessageBoxes().ShowError(message("M_CAPTURE_FAILED") + QStringLiteral("\n") +
                                     failed.join(QStringLiteral(", ")));
    }
    return last;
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
    job.Indexes = deviceIndexes_;
    job.Flags = captureFlags_;
    QStringList serials;
    for (int i = 0; i < count; ++i)
        serials << (devices_[i] ? QString::fromLatin1(devices_[i]->Serial) : QString::number(i));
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
    showState();
    const int autoExposure = automatic_ ? 1 : 0;
    const int waitMs = services_.CaptureWaitMs;
    RunOffWindowThread(
        [&job, &results, count, autoExposure, exposure, averaging, waitMs] {
            MeasureDevicesSync(job.Indexes.data(), job.Flags.data(), results.data(), count,
                               autoExposure, exposure, averaging, waitMs, nullptr,
                               job.Answered.data(), &ProgramEnding());
        },
        {.Progress = &wait, .ShowAfterMs = kWaitShowAfterMs, .Tick = showState});
    captureFlags_ = job.Flags;
}

void TfrmView::AveragedCapture() {
    if (deviceIndexes_[0] == -1 || deviceCount_ == 0 || !devices_[0]) {
        MessageBoxes().ShowWarning(message("M_DEV_CONNECT_FIRST"));
        return;
    }
    bool ok = false;
    const int n = sComboBox1->currentText().trimmed().toInt(&ok);
    const int exposure = ReadExposureSetting();
    // A count of 0 would divide by zero; a typed time out of range is refused.
    if (!ok || n < 1) {
        MessageBoxes().ShowWarning(message("M_VIEW_INPUT_POSITIVE_INTEGER"));
        return;
    }
    if (!automatic_ &&
        !Tm30ExposureAccepted(exposure, illuminance_ != 0, devices_[0]->LongExposure != 0)) {
        warnWrongExposure();
        return;
    }
    exposure_ = exposure;
    TMeasureResult* result = SpcNewResult();
    if (!result) return;
    // n captures of the instrument: on a worker, as the single capture.
    bool measured = false;
    {
        TDevice* device = devices_[0];
        const int autoExposure = automatic_ ? 1 : 0;
        TWaitDialog wait(this);
        wait.setWindowTitle(message("M_FORM_PROCESS"));
        wait.SetText(message("M_WAIT_CAPTURE"));
        wait.SetLines({message("M_WAIT_NO_ANSWER").arg(QString::fromLatin1(device->Serial))});
        RunOffWindowThread(
            [&measured, device, result, autoExposure, exposure, n] {
                measured = MeasureAveraged(device, result, autoExposure, exposure, n);
            },
            {.Progress = &wait, .ShowAfterMs = kWaitShowAfterMs});
    }
    if (!measured) {
        SpcFreeResult(result);
        MessageBoxes().ShowError(message("M_CAPTURE_FAILED") + QStringLiteral("\n") +
                                 QString::fromLatin1(devices_[0]->Serial));
        return;
    }
    TSPTankItem* item = list_.AddMeasurement(result, QString::fromLatin1(devices_[0]->ModelName),
                                             QString::fromLatin1(devices_[0]->Serial));
    if (item) {
        list_.DeviceItems[0] = item;
        putForward(item, true);
    }
    Beep();  // whatever the sound option says
    SpcFreeResult(result);
}

void TfrmView::SetCaptureButtons(bool running) {
    sbtnCapture->setEnabled(!running);
    sbtnConCapture->setChecked(running);
}

void TfrmView::ReleaseContinuousButton() {
    firstContinuousItem_ = nullptr;
    SetCaptureButtons(false);
}

void TfrmView::ContinuousClicked(bool pressed) {
    if (deviceIndexes_[0] == -1 || deviceCount_ == 0) {
        MessageBoxes().ShowWarning(message("M_DEV_CONNECT_FIRST"));
        sbtnConCapture->setChecked(false);
        return;
    }
    if (pressed) {
        firstContinuousItem_ = CaptureOnce();
        if (firstContinuousItem_) {
            frmSptm1->ClearFill();
            SetCaptureButtons(true);
            StartContinuousCapture();
        } else {
            SetCaptureButtons(false);
        }
        return;
    }
    firstContinuousItem_ = nullptr;
    SetCaptureButtons(false);
    StopContinuousCapture();
    for (int i = 0; i + 1 < deviceCount_; ++i)
        if (TSPTankItem* item = list_.DeviceItems[i]) frmSptm1->HideItem(FieldText(item->Name));
}

void TfrmView::StartContinuousCapture() {
    StartCapture(scheduler_, {.Mode = TCaptureRunMode::Continuous,
                              .Endless = true,
                              .Exposure = {ExposureModeOf(automatic_), ReadExposureSetting()},
                              .Devices = devices_.data(),
                              .Count = deviceCount_,
                              .AllocateResults = firstStart_});
    firstStart_ = false;
    continuous_ = 1;
    // A failed batch stopped the drain: the new run is drained again while
    // the page is shown.
    if (timerWanted_ && !Timer1->isActive()) Timer1->start();
}

bool TfrmView::StopContinuousCapture() {
    continuous_ = 0;
    return StopCaptureOffWindowThread(this, scheduler_, message("M_FORM_PROCESS"),
                                      message("M_WAIT_STOP"));
}

void TfrmView::DrainTick() {
    // While a wait of the window runs (a report export reads the items) the
    // batch waits for the next tick.
    if (continuous_ != 1 || WindowThreadWaiting()) return;
    bool slotFailed = false;
    QStringList failedNames;
    TSPTankItem* last = nullptr;
    // The diagrams draw once for the whole batch; the quick view and the
    // chart's peak show what the batch's last item left them.
    THeldDiagrams held{cie1931(), cie1976()};
    const TDrainResult r =
        DrainCaptureBatch(scheduler_->Worker, 100, [&](const TCaptureSlot& slot) {
            if (slot.Failed || slot.Device < 0 || slot.Device >= kCaptureMaxDevices) {
                slotFailed = true;
                if (slot.Device >= 0 && slot.Device < kCaptureMaxDevices && devices_[slot.Device]) {
                    const char* serial = devices_[slot.Device]->Serial;
                    failedNames << QString::fromLatin1(
                        serial, static_cast<int>(qstrnlen(serial, sizeof devices_[0]->Serial)));
                }
                return;
            }
            TSPTankItem* item = list_.DeviceItems[slot.Device];
            if (!item) return;
            list_.FillFromResult(item, slot.Result);
            updateItemPanes(item);
            // Showing a curve refills the marker grid: only for one hidden.
            const QString name = FieldText(item->Name);
            if (!frmSptm1->IsShown(name)) frmSptm1->ShowItem(name);
            last = item;
        });
    held.Release();
    if (last) {
        frmQuickView1->ShowItem(last, illuminance_ != 0);
        // The marker values of the replotted curves, once for the batch.
        if (frmSptm1->CurrentItem())
            frmSptm1->SearchPeak(frmSptm1->CurrentItem());
        else
            frmSptm1->RefreshMarkerGrid();
    }
    if (r != TDrainResult::Failed && !slotFailed) return;
    // A failed batch or an instrument gone: the run ends.
    SetCaptureButtons(false);
    Timer1->stop();
    continuous_ = 0;
    connectionError_ = 1;
    PostStopCommand(scheduler_);
    // The run ends for all; the user is told which instruments failed.
    failedNames.removeDuplicates();
    MessageBoxes().ShowError(
        QString::fromLatin1(kConnectionError) +
        (failedNames.isEmpty() ? QString() : QStringLiteral("\n") + failedNames.join(u", ")));
    for (int i = 0; i + 1 < deviceCount_; ++i)
        if (TSPTankItem* item = list_.DeviceItems[i]) frmSptm1->HideItem(FieldText(item->Name));
}
