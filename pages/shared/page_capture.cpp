/*
 * Keeps a copy of an instrument handed to a page and finds the instrument again by its serial when
 * it captures. A capture either blocks under a wait window (CapturePageResult through
 * MeasureUnderCaptureWait) or runs on a worker that posts a step back to the page
 * (TPageCaptureRun). Failed and refused captures are sorted by result byte into TCaptureFailures,
 * TRunFailure and TRunLeftOut, which build the box and log texts. TPageCaptureRun shares a
 * mutex-guarded page pointer with its worker, so a page destroyed before the capture ends gets no
 * step, while shared ownership frees the record either way.
 */
#include "pages/shared/page_capture.h"

#include <QApplication>
#include <QMetaObject>
#include <QObject>
#include <exception>
#include <mutex>
#include <string>

#include "app/capture/capture_scheduler.h"
#include "app/capture/capture_tasks.h"
#include "app/capture/measure_dispatch.h"
#include "app/pages.h"
#include "app/settings/app_log.h"
#include "app/settings/sp_lang.h"
#include "app/window/device_page_rules.h"
#include "app/window/message_boxes.h"
#include "app/window/window_wait.h"
#include "colour/records.h"
#include "device/capture_stop.h"
#include "device/device.h"
#include "device/device_api.h"
#include "pages/shared/exposure_range.h"

namespace {
// Copies a fixed-size char field up to its first NUL and never past its N bytes, so a field filled
// to the end gives N bytes.
template <std::size_t N>
QByteArray fieldText(const char (&field)[N]) {
    return QByteArray(field, static_cast<qsizetype>(qstrnlen(field, N)));
}
}  // namespace

TPageDevice PageDeviceOf(const TDevice* device, int edition) {
    TPageDevice kept;
    // A null device leaves Present false, so the copy tests false.
    if (!device) return kept;
    kept.Present = true;
    kept.Serial = fieldText(device->Serial);
    kept.ModelName = fieldText(device->ModelName);
    kept.ShownName = DisplayModelName(edition, kept.ModelName);
    kept.Edition = edition;
    kept.LongExposure = device->LongExposure != 0;
    kept.StartNm = device->StartNm;
    kept.EndNm = device->EndNm;
    return kept;
}

QString ItemModelName(const QByteArray& serial, const QByteArray& shownName, int edition) {
    // The buffer is zero-filled and sized like the device's model field. With an empty serial or a
    // failed lookup, the kept shown name is used instead.
    char name[sizeof(TDevice::ModelName)] = {};
    if (serial.isEmpty() || !DevModelNameBySerial(serial.constData(), name, sizeof name))
        return QString::fromLatin1(shownName);
    return QString::fromLatin1(DisplayModelName(edition, QByteArray(name)));
}

QString ItemModelName(const TPageDevice& device) {
    return ItemModelName(device.Serial, device.ShownName, device.Edition);
}

int PageDeviceIndex(const TPageDevice& device) {
    TDispatchDevices* devices = DispatchDevices();
    // Gives -1 without a dispatch list, a present device or a serial. Otherwise the index is
    // looked up again by serial, never through a kept device object.
    if (!devices || !device || device.Serial.isEmpty()) return -1;
    return devices->IndexBySerial(device.Serial.constData());
}

TPageCaptureRequest PageCaptureRequest(const TPageDevice& device, bool automatic, int exposure,
                                       const std::int32_t* averaging) {
    return {.Device = device,
            .Exposure = {ExposureModeOf(automatic), exposure},
            .Averaging = averaging ? *averaging : 1};
}

bool MeasurePageRequest(const TPageCaptureRequest& request, TMeasureResult* record,
                        TCaptureRefusal* refusal) {
    // Reset first, so a caller sees None when the index lookup fails and MeasureDevice never runs.
    if (refusal != nullptr) *refusal = TCaptureRefusal::None;
    const int index = PageDeviceIndex(request.Device);
    return index >= 0 && MeasureDevice(index, record, AutoExposureFlag(request.Exposure.Mode),
                                       request.Exposure.Time, request.Averaging, refusal);
}

QString CaptureRefusalText(TCaptureRefusal refusal, const QString& serial,
                           const std::function<QString(const QString&)>& message) {
    if (refusal == TCaptureRefusal::None) return QString();
    // The paragraph a capture of several instruments shows for it.
    TCaptureFailures failures;
    failures.Add(CaptureFailureByte(refusal), serial);
    // Keys arrive as Latin-1 C strings and are widened for the page's lookup.
    return failures.Text([&](const char* key) { return message(QString::fromLatin1(key)); });
}

bool MeasureUnderCaptureWait(QWidget* parent, const QString& serial,
                             const std::function<QString(const QString&)>& message,
                             const std::function<void()>& measure) {
    TWaitDialog wait(parent);
    wait.setWindowTitle(message(QStringLiteral("M_FORM_PROCESS")));
    wait.SetText(message(QStringLiteral("M_WAIT_CAPTURE")));
    wait.SetLines({message(QStringLiteral("M_WAIT_NO_ANSWER")).arg(serial)});
    wait.ShowCancel();
    TCaptureStop stop(&ProgramEnding());
    RunOffWindowThread(
        [&] {
            // The stop is in force on the worker thread, where measure runs, for exactly the
            // length of the call.
            const TCaptureStopScope stopScope(&stop);
            measure();
        },
        {.Progress = &wait, .ShowAfterMs = kWaitShowAfterMs, .Tick = [&] {
             // The tick polls Cancel on the window thread and passes it to the worker as a stop
             // request.
             if (wait.CancelAsked()) stop.Request();
         }});
    // A Cancel can come after measure has already succeeded, so callers also check whether it
    // measured.
    return wait.CancelAsked();
}

TMeasureResult* CapturePageResult(const TPageCaptureRequest& request, bool illuminance,
                                  const char* module,
                                  const std::function<QString(const QString&)>& message) {
    const TPageDevice& device = request.Device;
    const int exposure = request.Exposure.Time;
    if (!device) {
        MessageBoxes().ShowWarning(message(QStringLiteral("M_DEV_CONNECT_FIRST")));
        return nullptr;
    }
    // Only manual exposures are checked against the range; an automatic request passes whatever
    // Time it carries.
    if (request.Exposure.Mode == TExposureMode::Manual &&
        !ExposureAccepted(exposure, illuminance, device.LongExposure)) {
        MessageBoxes().ShowWarning(
            WrongExposureText(message, exposure, illuminance, device.LongExposure));
        return nullptr;
    }
    TMeasureResult* result = SpcNewResult();
    // No record could be allocated: nothing is shown.
    if (!result) return nullptr;
    TCaptureRefusal refusal = TCaptureRefusal::None;
    bool measured = false;
    const bool cancelled = MeasureUnderCaptureWait(
        QApplication::activeWindow(), QString::fromLatin1(device.Serial), message,
        [&] { measured = MeasurePageRequest(request, result, &refusal); });
    // A capture that succeeded is kept even after a late Cancel. Only a failed capture is silenced
    // by a Cancel or the program's end.
    if (!measured && (cancelled || ProgramEnding().load())) {
        // Stopped by the user or the program's end: nothing to tell.
        SpcFreeResult(result);
        return nullptr;
    }
    if (!measured) {
        SpcFreeResult(result);
        const QString serial = QString::fromLatin1(device.Serial);
        LogWarning(module, QStringLiteral("capture of %1 failed").arg(serial));
        // An engine refusal names its reason; any other failure falls back to the generic
        // failed-capture text.
        const QString refused = CaptureRefusalText(refusal, serial, message);
        MessageBoxes().ShowError(refused.isEmpty() ? message(QStringLiteral("M_CAPTURE_FAILED"))
                                                   : refused);
        return nullptr;
    }
    return result;
}

namespace {

// Forwards each call to the scheduler's free functions and does not own the scheduler.
class TCaptureSchedulerHandle final : public TPageScheduler {
public:
    explicit TCaptureSchedulerHandle(TCaptureScheduler* s) : s_(s) {}
    bool StopCapture() override { return ::StopCapture(s_); }
    void QuitCaptureScheduler() override { ::QuitCaptureScheduler(s_); }
    void JoinCaptureScheduler() override { ::JoinCaptureScheduler(s_); }

private:
    TCaptureScheduler* s_;
};

}  // namespace

void TCaptureFailures::Add(std::uint8_t resultByte, const QString& name) {
    // Any byte not matched below counts as a plain failure.
    if (resultByte == kCaptureNoAnswer)
        silent_ << name;
    else if (resultByte == kCaptureInstrumentBusy)
        busy_ << name;
    else if (resultByte == kCaptureNoCalibration)
        noCalibration_ << name;
    else if (resultByte == kCaptureNeedsDark)
        needsDark_ << name;
    else if (resultByte == kCaptureUpdating)
        updating_ << name;
    else
        failed_ << name;
}

QString TCaptureFailures::Text(const std::function<QString(const char* key)>& message) const {
    QStringList paragraphs;
    const auto add = [&](const char* key, const QStringList& names) {
        if (!names.isEmpty())
            paragraphs << message(key) + QStringLiteral("\n") + names.join(QStringLiteral(", "));
    };
    // The paragraphs come in a fixed order, plain failures first. An empty list adds nothing, so
    // no failures give an empty text.
    add("M_CAPTURE_FAILED", failed_);
    add("M_CAPTURE_NO_ANSWER", silent_);
    add("M_CAPTURE_BUSY", busy_);
    add("M_CAPTURE_NO_CALIBRATION", noCalibration_);
    add("M_CAPTURE_NEEDS_DARK", needsDark_);
    add("M_CAPTURE_UPDATING", updating_);
    return paragraphs.join(QStringLiteral("\n\n"));
}

QString TCaptureFailures::LogText() const {
    // Plain failures carry no reason. The others get an English reason in the log, whatever the
    // user's language.
    QStringList names = failed_;
    for (const QString& name : silent_) names << name + QStringLiteral(" (no answer in time)");
    for (const QString& name : busy_)
        names << name + QStringLiteral(" (busy with an earlier capture)");
    for (const QString& name : noCalibration_)
        names << name + QStringLiteral(" (refused: calibration data not read)");
    for (const QString& name : needsDark_)
        names << name + QStringLiteral(" (refused: dark calibration needed)");
    for (const QString& name : updating_)
        names << name + QStringLiteral(" (refused: taking a firmware update)");
    return names.join(QStringLiteral(", "));
}

bool IsCaptureRefusal(std::uint8_t resultByte) {
    return resultByte == kCaptureNoCalibration || resultByte == kCaptureNeedsDark ||
           resultByte == kCaptureUpdating;
}

void TRunFailure::AddSlot(std::uint8_t resultByte, const QString& name) {
    // A refusal keeps its own reason, an unnamed failure marks the whole batch, and a name already
    // noted is not added again.
    if (IsCaptureRefusal(resultByte))
        refused_.Add(resultByte, name);
    else if (name.isEmpty())
        batchFailed_ = true;
    else if (!failed_.contains(name))
        failed_ << name;
}

QString TRunFailure::Text(const std::function<QString(const char* key)>& message) const {
    QStringList paragraphs;
    if (batchFailed_ || !failed_.isEmpty()) {
        // With only batchFailed_, the connection error stands alone; named failures follow it on
        // the next line.
        paragraphs << QString::fromLatin1(kConnectionError) +
                          (failed_.isEmpty() ? QString()
                                             : QStringLiteral("\n") + failed_.join(u", "));
    }
    if (!refused_.Empty()) paragraphs << refused_.Text(message);
    return paragraphs.join(QStringLiteral("\n\n"));
}

QString TRunFailure::LogText() const {
    QStringList names = failed_;
    // The refusals' log line is appended as a single comma-joined element.
    if (!refused_.Empty()) names << refused_.LogText();
    return names.join(QStringLiteral(", "));
}

void TRunLeftOut::Add(const QString& name) {
    // Ignored when already named in an earlier box or already waiting, so each instrument is named
    // once per run.
    if (!named_.contains(name) && !news_.contains(name)) news_ << name;
}

QString TRunLeftOut::TakeText(const std::function<QString(const char* key)>& message) {
    if (news_.isEmpty()) return QString();
    const QString text = message("M_RUN_GOES_ON") + QStringLiteral("\n") + news_.join(u", ");
    // Moves the waiting names into the named ones, so the next TakeText names only later arrivals.
    named_ << news_;
    news_.clear();
    return text;
}

QString OverExposureText(const QString& format, const QString& serial) {
    // A translated format without %1 could not carry the serial, so the built-in English text is
    // filled instead.
    const bool usable = format.contains(QLatin1String("%1"));
    return (usable ? format : BuiltInEnglishMessage(QStringLiteral("M_OVER_EXPOSED"))).arg(serial);
}

std::unique_ptr<TPageScheduler> NewPageScheduler(TCaptureScheduler* scheduler) {
    return std::make_unique<TCaptureSchedulerHandle>(scheduler);
}

bool StopCaptureOffWindowThread(QWidget* page, TCaptureScheduler* scheduler, const QString& caption,
                                const QString& text) {
    // An idle scheduler answers at once: no thread for it.
    if (scheduler == nullptr || scheduler->Running.load() == 0) return ::StopCapture(scheduler);
    TWaitDialog wait(page);
    wait.setWindowTitle(caption);
    wait.SetText(text);
    bool stopped = false;
    // The worker writes stopped; it is read only after RunOffWindowThread returns.
    RunOffWindowThread([scheduler, &stopped] { stopped = ::StopCapture(scheduler); },
                       {.Progress = &wait, .ShowAfterMs = kWaitShowAfterMs});
    return stopped;
}

namespace {
// Held while a worker posts a page's step and taken by the step first.
std::mutex& stepPostLock() {
    // One lock serves every run on every page; a worker holds it only while posting.
    static std::mutex lock;
    return lock;
}
}  // namespace

// What the worker and the page share: the page, cleared when the run goes.
struct TPageCaptureRun::TShared {
    std::mutex Mutex;
    // Guarded by Mutex; null once the run is destroyed.
    QObject* Page = nullptr;
};

TPageCaptureRun::TPageCaptureRun(QObject* page) : shared_(std::make_shared<TShared>()) {
    shared_->Page = page;
}

TPageCaptureRun::~TPageCaptureRun() {
    // A step posted already is dropped with the page's posted events.
    std::lock_guard<std::mutex> lock(shared_->Mutex);
    // Taking Mutex waits out a worker that is posting at this moment. After that, a worker that
    // finishes finds null and posts nothing.
    shared_->Page = nullptr;
}

bool TPageCaptureRun::Start(const TPageCaptureRequest& request, TDone done, TMeasure measure) {
    // A second Start while a capture runs, or a Start without done, is refused before anything is
    // allocated.
    if (running_ || !done) return false;
    // The refusal of the default capture reaches the step through it.
    auto refusal = std::make_shared<TCaptureRefusal>(TCaptureRefusal::None);
    if (!measure)
        measure = [refusal](const TPageCaptureRequest& r, TMeasureResult* record) {
            return MeasurePageRequest(r, record, refusal.get());
        };
    // The record lives as long as the last holder of this pointer: the
    // worker, then the posted step (run or dropped).
    std::shared_ptr<TMeasureResult> record(SpcNewResult(), [](TMeasureResult* r) {
        if (r) SpcFreeResult(r);
    });
    // Allocation failed: running_ stays false and no worker starts.
    if (!record) return false;
    running_ = true;
    std::shared_ptr<TShared> shared = shared_;
    // The step writes running_ and refusal_ through these pointers on the page's thread; the
    // worker only hands the pointers on.
    bool* running = &running_;
    TCaptureRefusal* refusalOut = &refusal_;
    // Cleared at each start, so LastRefusal never reports an earlier capture's reason.
    refusal_ = TCaptureRefusal::None;
    const bool started = CaptureTaskThreads().Start([shared, record, running, refusal, refusalOut,
                                                     request, measure = std::move(measure),
                                                     done = std::move(done)]() mutable {
        bool measured = false;
        // The program's end stops the capture at its next frame.
        TCaptureStop stop(&ProgramEnding());
        const TCaptureStopScope stopScope(&stop);
        try {
            // An exception leaves measured false, but the step is still posted, so running_ is
            // cleared and done learns of the failure.
            measured = measure(request, record.get());
        } catch (const std::exception& e) {
            LogWarning("capture", QStringLiteral("capture failed: %1").arg(e.what()));
        } catch (...) {
            LogWarning("capture", QStringLiteral("capture failed"));
        }
        std::lock_guard<std::mutex> lock(shared->Mutex);
        // The run was destroyed: nothing is posted, and the record goes with the last copy of this
        // closure.
        if (!shared->Page) return;
        // The page is alive while the lock is held: its run clears
        // Page under this lock before the page's posted events go.
        std::lock_guard<std::mutex> post(stepPostLock());
        // The lock order is Mutex, then stepPostLock. The step takes only stepPostLock, so the two
        // cannot deadlock. The queued connection runs the step on the page object's thread.
        QMetaObject::invokeMethod(
            shared->Page,
            [page = shared->Page, record, running, refusal, refusalOut, measured,
             done = std::move(done)] {
                // Taking the lock the post was made under orders the
                // worker's writes (this step's captures among them)
                // before the step in a way that ThreadSanitizer sees;
                // Qt's queue lock it cannot.
                { std::lock_guard<std::mutex> sync(stepPostLock()); }
                *running = false;
                *refusalOut = *refusal;
                // The page shows the result at once; a box of it (the
                // capture failed, the instrument saturated) waits its turn
                // in the queue of boxes, never over an offer, an update's
                // end box or another box.
                const TBoxesWaitTheirTurn boxes(page);
                // done runs after running_ is cleared, so done may Start the next capture.
                done(record.get(), measured);
            },
            Qt::QueuedConnection);
    });
    // No thread started: running_ is reset so that a later Start is not refused.
    if (!started) running_ = false;
    return started;
}
