// One capture of a page's single instrument.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "app/capture/capture_scheduler.h"
#include "app/capture/capture_tasks.h"
#include "app/capture/measure_dispatch.h"

class QObject;
class QWidget;
class TPageScheduler;
struct TDevice;
struct TMeasureResult;

// What a page keeps of an instrument handed to it: the texts and facts it
// shows, copied while the main window hands the device over (for that one
// call the device is held). The hot-plug pass may free the device object at
// any moment after, so the page never keeps it: a capture looks the
// instrument up by its serial when it runs.
struct TPageDevice {
    bool Present = false;  // an instrument was handed over
    QByteArray Serial;     // serial text of the device information
    QByteArray ModelName;  // the device's own (what it can do follows it)
    // The name the device tree and the product picture show for it
    // (DisplayModelName in the page's edition): its captures' items carry
    // it into the data lists, files and reports.
    QByteArray ShownName;
    int Edition = 0;  // the edition of the page that keeps it
    bool LongExposure = false;
    std::int32_t StartNm = 0;
    std::int32_t EndNm = 0;
    explicit operator bool() const { return Present; }
};
// The copy of a device object the caller holds (nothing for null), named
// as the given edition shows it.
TPageDevice PageDeviceOf(const TDevice* device, int edition);
// The name a capture's item carries: the one the device tree shows for the
// instrument now (a capture may have given it its sub-model's name), read
// under the device-list lock; its shown name when it has gone.
QString ItemModelName(const TPageDevice& device);
// The same for an instrument kept by its serial text and shown name.
QString ItemModelName(const QByteArray& serial, const QByteArray& shownName, int edition);
// The instrument's device index now (looked up under the device-list lock);
// -1 when it has gone.
int PageDeviceIndex(const TPageDevice& device);

// One capture of a page's single instrument.
struct TPageCaptureRequest {
    TPageDevice Device;
    TCaptureExposure Exposure;
    int Averaging = 1;
};

// The request of a page's capture in the given mode and time, averaged by
// the count the main window keeps (none: 1).
TPageCaptureRequest PageCaptureRequest(const TPageDevice& device, bool automatic, int exposure,
                                       const std::int32_t* averaging);

// Captures the request's instrument into the record (MeasureDevice on the
// instrument's index, looked up by its serial when it runs); false when the
// instrument has gone or the capture failed; refusal (when given) then says
// why an engine capture in sync mode was refused.
bool MeasurePageRequest(const TPageCaptureRequest& request, TMeasureResult* record,
                        TCaptureRefusal* refusal = nullptr);
// The message of a capture the engine refused, naming the instrument
// (`serial`): its calibration data could not be read, or a dark calibration
// is needed; empty for TCaptureRefusal::None.
QString CaptureRefusalText(TCaptureRefusal refusal, const QString& serial,
                           const std::function<QString(const QString&)>& message);

// Runs `measure` off the window thread under a wait that shows after a
// moment and names the instrument `serial` (the page's `message` texts); a
// Cancel (Escape, the wait window's close) or the program's end stops the
// instrument's work at its next frame (a TCaptureStop in force while
// `measure` runs). Whether a Cancel was asked.
bool MeasureUnderCaptureWait(QWidget* parent, const QString& serial,
                             const std::function<QString(const QString&)>& message,
                             const std::function<void()>& measure);

// Checks that an instrument is there and that a typed exposure fits it (in
// the instrument's own unit: lux with illuminance), then measures off the
// window thread, under a wait whose Cancel (Escape, its close) stops the
// instrument's work at its next frame. On any failure the page's message is
// shown and null is returned: nothing is kept and nothing beeps (a Cancel
// says nothing).
TMeasureResult* CapturePageResult(const TPageCaptureRequest& request, bool illuminance,
                                  const char* module,
                                  const std::function<QString(const QString&)>& message);

// What a capture of several instruments tells of those that gave no
// measurement: a paragraph per reason, each naming its instruments.
class TCaptureFailures {
public:
    // The instrument's result byte as MeasureDevicesSync left it:
    // kCaptureNoAnswer (preset by the page, its wait ran out),
    // kCaptureInstrumentBusy, kCaptureNoCalibration and kCaptureNeedsDark
    // (refused by the engine in sync mode), kCaptureUpdating (refused: the
    // instrument takes a firmware update), or failed (anything else).
    void Add(std::uint8_t resultByte, const QString& name);
    bool Empty() const {
        return failed_.isEmpty() && silent_.isEmpty() && busy_.isEmpty() &&
               noCalibration_.isEmpty() && needsDark_.isEmpty() && updating_.isEmpty();
    }
    // The box's text in the user's language.
    QString Text(const std::function<QString(const char* key)>& message) const;
    // The log's line: every name with its reason.
    QString LogText() const;

private:
    QStringList failed_;
    QStringList silent_;
    QStringList busy_;
    QStringList noCalibration_;
    QStringList needsDark_;
    QStringList updating_;
};

// The box of a run whose instruments must be connected again.
inline constexpr char kConnectionError[] = "Connection error! Please connect your devices again.";

// A result byte of a refused capture, which no reconnection mends: the
// engine refused it in sync mode, or the instrument takes a firmware update.
bool IsCaptureRefusal(std::uint8_t resultByte);

// The box of a continuous or timed run that ended on a failed batch: the
// connection error for the instruments that failed (named after it when
// known; alone for a batch that failed as a whole), and a paragraph per
// reason for those refused (IsCaptureRefusal), which no reconnection mends.
class TRunFailure {
public:
    // A failed slot of the run's last batch, with its result byte.
    void AddSlot(std::uint8_t resultByte, const QString& name);
    // The whole batch failed (no slot tells which instrument).
    void AddBatch() { batchFailed_ = true; }
    QString Text(const std::function<QString(const char* key)>& message) const;
    QString LogText() const;

private:
    bool batchFailed_ = false;
    QStringList failed_;
    TCaptureFailures refused_;
};

// The instruments a run of several goes on without: a capture refused
// because the instrument takes a firmware update leaves it out of the run
// (no reconnection is asked for, the others go on capturing), and each is
// named once in the run, in a box of its own.
class TRunLeftOut {
public:
    // A failed slot that leaves its instrument out rather than ending the
    // run: refused for an update, in a run that has others to capture.
    static bool LeavesOut(std::uint8_t resultByte, int runCount) {
        return resultByte == kCaptureUpdating && runCount > 1;
    }
    // Notes the instrument as left out.
    void Add(const QString& name);
    // The box naming those left out that it has not named yet (empty:
    // none); they count as named from now on.
    QString TakeText(const std::function<QString(const char* key)>& message);
    // Those left out that no box has named yet.
    const QStringList& News() const { return news_; }
    // The log's line of the same instruments (before TakeText).
    QString LogText() const { return news_.join(QStringLiteral(", ")); }
    // A new run: nobody named yet.
    void Clear() {
        named_.clear();
        news_.clear();
    }

private:
    QStringList named_;
    QStringList news_;
};

// The warning shown when a capture of the instrument `serial` saturated:
// `format`, the text of "M_OVER_EXPOSED" in the user's language, filled
// with the serial (the English text when the format has no place for it).
QString OverExposureText(const QString& format, const QString& serial);

// A page's capture scheduler as the main window stops it at close (the
// scheduler is not owned).
std::unique_ptr<TPageScheduler> NewPageScheduler(TCaptureScheduler* scheduler);

// StopCapture of a page's scheduler (which waits up to its stop polls for
// a batch in progress) on a worker thread, while the window goes on serving
// its events; a wait window over the page shows `text` when the stop takes
// more than a moment. The scheduler's answer: true when it stopped.
bool StopCaptureOffWindowThread(QWidget* page, TCaptureScheduler* scheduler, const QString& caption,
                                const QString& text);

// One capture of a page's instrument on a worker thread, so that the window
// goes on serving its events while the instrument measures (an exposure of
// up to 20 s times the averaging). The worker measures into a record of its
// own; the page's next step then runs on the thread of the page's object
// with that record, which is freed after it. A page destroyed before that
// step takes no step: the record is freed all the same. The worker belongs
// to CaptureTaskThreads (joined before the instrument library shuts down).
class TPageCaptureRun {
public:
    // `page`: the object whose thread takes the step (the page itself).
    explicit TPageCaptureRun(QObject* page);
    ~TPageCaptureRun();
    TPageCaptureRun(const TPageCaptureRun&) = delete;
    TPageCaptureRun& operator=(const TPageCaptureRun&) = delete;

    using TMeasure =
        std::function<bool(const TPageCaptureRequest& request, TMeasureResult* record)>;
    using TDone = std::function<void(TMeasureResult* record, bool measured)>;
    // Runs measure (MeasurePageRequest when empty) with the request and a
    // new record on a worker, then done on the page's thread with the record
    // and measure's answer. False (nothing runs) while a capture runs,
    // without a record or when no thread starts.
    bool Start(const TPageCaptureRequest& request, TDone done, TMeasure measure = {});
    // From Start until its step has run.
    bool Running() const { return running_; }
    // Why the last capture (of MeasurePageRequest) was refused by the
    // engine; set before its step runs.
    TCaptureRefusal LastRefusal() const { return refusal_; }

private:
    struct TShared;
    std::shared_ptr<TShared> shared_;
    bool running_ = false;
    TCaptureRefusal refusal_ = TCaptureRefusal::None;
};
