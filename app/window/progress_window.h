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
class QTimer;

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
    // From the start of an update until its end has been shown (the thread
    // may have ended, its end box not shown yet).
    bool Updating() const;
    // The program ends: no further file is begun, the one being sent ends
    // (within its transfer's time limits), and the thread is joined. The
    // state then tells Cut with the files not sent in its notes, or the
    // run's own end when it came first.
    void CutAfterCurrentFile();
    // CutAfterCurrentFile has told the thread (any thread may ask).
    bool CutRequested() const;
    // Waits until the update thread has ended (tests and shutdown).
    void WaitForThread();

    UpdateState& State() { return state_; }
    // The gauge's value (-999 after a failure).
    int GaugeValue() const { return gauge_; }
    // Sets the gauge (percent; below 0 shows an empty gauge). The view's
    // report runs show their progress with it.
    void SetGauge(int value);

    // Called after the end of an update has been shown.
    std::function<void()> Ended;
    // The instrument the end box names before its text (empty: none named).
    QString Instrument;

    // Follows a firmware download: the file being fetched in the title, its
    // share in the gauge.
    void ShowDownload(const DownloadProgress& progress);

    QProgressBar* sGauge1;
    QTimer* Timer1;

protected:
    // A new title widens the window until the title shows whole.
    void changeEvent(QEvent* event) override;

private:
    void finish(const QString& message);
    void fitTitle();

    static constexpr int kWidth = 237;  // the client area at the least
    static constexpr int kHeight = 29;
    Timing timing_;
    UpdateState state_;
    std::unique_ptr<UpdateInstrument> instrument_;
    std::unique_ptr<Updatefw> thread_;
    int gauge_ = 0;
    QString lastShown_;  // name of the file last shown
};

// The firmware download of the connect sequence: downloads the files of
// model (firmware version `version`, standard or EU channel) into
// downloadFolder and starts the update on bar, sending to instrument (the
// application passes a DeviceUpdateInstrument of the instrument the check
// was made for). The download runs off the window thread, which goes on
// serving its events meanwhile, and bar shows its progress; the settings'
// cancel flag ends it. Without a firmware server nothing happens (false,
// empty error); a failed download gives false and the error to show.
struct FirmwareUpdateRequest {
    std::string model;
    std::string version;
    bool standardChannel = true;
    std::string downloadFolder;
};
bool DownloadFirmware(TPrscBar& bar, const UpdateServerSettings& settings,
                      const FirmwareUpdateRequest& request,
                      std::unique_ptr<UpdateInstrument> instrument, std::string* error);
