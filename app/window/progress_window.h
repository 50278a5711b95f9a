// The update's progress window and the start of a firmware update: the
// download of a model's files from the firmware server, then the update
// thread that sends them, followed by the window every tick.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/update/update_service.h"
#include "app/update/update_settings.h"
#include "app/update/update_thread.h"

class QProgressBar;
class QPushButton;
class QTimer;

// The firmware download of the connect sequence: the files of model
// (firmware version `version`, standard or EU channel), fetched into
// downloadFolder.
struct FirmwareUpdateRequest {
    std::string model;
    std::string version;
    bool standardChannel = true;
    std::string downloadFolder;
};

class TPrscBar : public QWidget {
public:
    struct Timing {
        int TickMs = 2000;   // interval of Timer1
        int SettleMs = 500;  // pause after the gauge reached its end
    };

    // Places the window's top-left corner at the centre of the owner. The
    // window is 237 x 29, wider when its title needs it.
    explicit TPrscBar(QWidget* owner, Timing timing);
    explicit TPrscBar(QWidget* owner) : TPrscBar(owner, Timing()) {}
    ~TPrscBar() override;

    // Shows the window (not modal), starts the update thread on the job and
    // enables the timer; the notes shown at the end are the job's. One update
    // at a time: false while one runs.
    bool StartUpdate(UpdateJob job, std::unique_ptr<UpdateInstrument> instrument);
    // Follows the update's state (Timer1's tick).
    void Timer1Timer();
    // The update thread has work left.
    bool Running() const;
    // From the start of a download or an update until its end has been
    // shown (the thread may have ended, its end box not shown yet).
    bool Updating() const;

    // Starts the download of the request's files on a thread of its own and
    // returns at once: the window goes on answering meanwhile, the progress
    // window shows the file being fetched and a Cancel that ends the
    // download (its part file kept for the next try). Its tick follows the
    // download; once it has ended, the update of exactly the files it
    // fetched (in the server's order) starts on `instrument`, or a box says
    // why not (a failure, the Cancel) and Ended is called. The settings'
    // cancel flag, seen at a tick, ends it without a box. False with the
    // reason when no download was started (no firmware server: false with
    // an empty reason).
    bool StartDownload(const UpdateServerSettings& settings, const FirmwareUpdateRequest& request,
                       std::unique_ptr<UpdateInstrument> instrument, std::string* error);
    // From StartDownload until the download's end has been handled.
    bool Downloading() const;
    // The Cancel of the download.
    void CancelDownload();
    // Follows the download (DownloadTimer's tick).
    void DownloadTimerTimer();
    // Waits until the download's thread has ended, then handles its end as
    // its tick does (tests).
    void WaitForDownload();
    // The program ends during the download: it stops (its part file kept)
    // and its thread is joined as CutAfterCurrentFile joins; no update
    // starts and no box is shown. The file being fetched when it stopped,
    // empty when it had ended already.
    std::string CutDownload(bool painted = false);
    // The program ends: no further file is begun, the one being sent ends
    // (within its transfer's time limits), and the thread is joined, with
    // the windows painted meanwhile when `painted` (a window being destroyed
    // joins at once). The state then tells Cut with the files not sent in
    // its notes, or the run's own end when it came first; no end box is
    // shown.
    void CutAfterCurrentFile(bool painted = false);
    // CutAfterCurrentFile has told the thread (any thread may ask).
    bool CutRequested() const;
    // Waits until the update thread has ended, after the download that
    // starts it (tests).
    void WaitForThread();

    UpdateState& State() { return state_; }
    // The gauge's value (-999 after a failure).
    int GaugeValue() const { return gauge_; }
    // Sets the gauge (percent; below 0 shows an empty gauge). The view's
    // report runs show their progress with it.
    void SetGauge(int value);

    // A run of the view's reports shows the Cancel as well, captioned
    // `cancel`: RunCancelAsked is true once it was pressed, until the next
    // ShowRunCancel; EndRunCancel takes the button away.
    void ShowRunCancel(const QString& cancel);
    bool RunCancelAsked() const { return runCancel_; }
    void EndRunCancel();

    // Called after the end of an update has been shown.
    std::function<void()> Ended;
    // The instrument the end box names before its text (empty: none named).
    QString Instrument;

    // Follows a firmware download: the file being fetched in the title, its
    // share in the gauge.
    void ShowDownload(const DownloadProgress& progress);

    QProgressBar* sGauge1;
    QPushButton* btnCancel;  // shown during the download and a report run
    QTimer* Timer1;
    QTimer* DownloadTimer;  // follows the download

protected:
    // A new title widens the window until the title shows whole.
    void changeEvent(QEvent* event) override;
    // The user's close while an update is open: the download's Cancel, or
    // refused with its reason during the transfer.
    void closeEvent(QCloseEvent* event) override;

private:
    struct TDownload;
    // Hides the window and shows the end box (an error box when `failed`).
    void finish(const QString& message, bool failed);
    // An end whose box waits behind another box: the title and gauge say
    // that the transfer has ended (or failed) meanwhile.
    void showTransferEnded(UpdatePhase phase);
    // Joins a thread the program's end has told to stop.
    void joinForTermination(const std::function<void()>& join, bool painted);
    // The end of the download: the update starts, or the box says why not.
    void downloadEnded();
    // A download that fetched nothing the update can send: the box and the
    // log say why (the server lacks the version's file, or holds it too
    // large to send).
    void refuseDownload(const TDownload& d);
    void fitTitle();

    static constexpr int kWidth = 237;  // the client area at the least
    static constexpr int kHeight = 29;
    Timing timing_;
    UpdateState state_;
    std::unique_ptr<UpdateInstrument> instrument_;
    std::unique_ptr<Updatefw> thread_;
    std::unique_ptr<TDownload> download_;  // from StartDownload until its end is handled
    int gauge_ = 0;
    bool runCancel_ = false;  // the Cancel of a report run was pressed
    QString lastShown_;       // name of the file last shown
};
