#include "app/window/progress_window.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <thread>

#include "app/capture/capture_tasks.h"
#include "app/dialogs.h"
#include "app/settings/app_log.h"
#include "app/update/firmware_update.h"
#include "app/window/message_boxes.h"
#include "app/window/window_wait.h"

namespace {

// How often the download is followed: its progress shown, its end taken.
constexpr int kDownloadTickMs = 100;

QString messageText(const char* key) {
    const QString k = QString::fromLatin1(key);
    const TMessageText& texts = DialogMessageText();
    return texts ? texts(k) : k;
}

}  // namespace

// A download in progress: its thread alone writes the result, then Done;
// the window reads the result once Done is set.
struct TPrscBar::TDownload {
    UpdateServerSettings Settings;  // the caller's; the cancel flag the thread sees is Cancel
    FirmwareUpdateRequest Request;
    std::string FirmwareFile;
    std::unique_ptr<UpdateInstrument> Instrument;
    DownloadProgress Progress;
    std::atomic<bool> Cancel{false};
    bool CancelledByUser = false;  // window thread only
    FirmwareDownload Result;       // written by the thread before Done
    std::atomic<bool> Done{false};
    std::thread Thread;

    ~TDownload() {
        Cancel.store(true);
        if (Thread.joinable()) Thread.join();
    }
};

TPrscBar::TPrscBar(QWidget* owner, Timing timing)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), timing_(timing) {
    setObjectName(QStringLiteral("PrscBar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    sGauge1 = new QProgressBar(this);
    sGauge1->setObjectName(QStringLiteral("sGauge1"));
    sGauge1->setRange(0, 100);
    sGauge1->setValue(0);
    sGauge1->setFormat(QStringLiteral("%p%"));
    sGauge1->setTextVisible(true);
    layout->addWidget(sGauge1, 1);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setFixedHeight(kHeight);
    btnCancel->hide();
    layout->addWidget(btnCancel);
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        if (download_) {
            CancelDownload();
        } else {
            runCancel_ = true;
            btnCancel->setEnabled(false);
        }
    });
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(timing_.TickMs);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    DownloadTimer = new QTimer(this);
    DownloadTimer->setObjectName(QStringLiteral("DownloadTimer"));
    DownloadTimer->setInterval(kDownloadTickMs);
    connect(DownloadTimer, &QTimer::timeout, this, [this] { DownloadTimerTimer(); });
    fitTitle();
    if (owner) {
        const QRect g = owner->geometry();
        move(g.left() + g.width() / 2, g.top() + g.height() / 2);
    }
}

TPrscBar::~TPrscBar() {
    Timer1->stop();
    DownloadTimer->stop();
    download_.reset();  // stops and joins
    thread_.reset();    // joins
}

bool TPrscBar::Running() const { return thread_ && !thread_->Finished(); }

bool TPrscBar::Updating() const { return Timer1->isActive() || Downloading(); }

bool TPrscBar::Downloading() const { return download_ != nullptr; }

bool TPrscBar::CutRequested() const { return thread_ && thread_->StopRequested(); }

void TPrscBar::joinForTermination(const std::function<void()>& join, bool painted) {
    // No tick may show an end box or start an update meanwhile.
    Timer1->stop();
    DownloadTimer->stop();
    if (painted)
        RunOffWindowThread(join, {.Progress = this});
    else
        join();
}

void TPrscBar::CutAfterCurrentFile(bool painted) {
    if (!thread_) return;
    thread_->RequestStop();
    joinForTermination([this] { thread_->Join(); }, painted);
}

void TPrscBar::WaitForThread() {
    WaitForDownload();
    if (thread_) thread_->Join();
}

void TPrscBar::closeEvent(QCloseEvent* event) {
    // The window goes by itself at the end it shows; the user's close (Alt+F4
    // while it has focus) never hides an update that goes on. During the
    // download it is the Cancel; during the transfer, which cannot be cut
    // without leaving the instrument half written, it is refused with why.
    if (!Updating()) {
        QWidget::closeEvent(event);
        return;
    }
    event->ignore();
    if (Downloading()) {
        CancelDownload();
        return;
    }
    MessageBoxes().ShowWarning(messageText("M_UPDATE_WINDOW_CLOSE_REFUSED"));
}

void TPrscBar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowTitleChange || event->type() == QEvent::FontChange)
        fitTitle();
}

void TPrscBar::fitTitle() {
    // Title bars draw their text in a bold face between an icon and up to
    // three buttons, a margin at each end. While the window shows it only
    // grows, so that it does not jump from one file's title to the next.
    QFont bold = font();
    bold.setBold(true);
    const int text = QFontMetrics(bold).horizontalAdvance(windowTitle());
    const int margins = 4 * style()->pixelMetric(QStyle::PM_TitleBarHeight) + 16;
    const int least = isVisible() ? std::max(kWidth, width()) : kWidth;
    setFixedSize(std::max(least, text + margins), kHeight);
}

void TPrscBar::ShowDownload(const DownloadProgress& progress) {
    const std::string file = progress.file();
    if (!file.empty())
        setWindowTitle(QString::fromStdString(file) + QStringLiteral("  downloading..."));
    SetGauge(std::max(0, progress.percent()));
}

bool TPrscBar::StartUpdate(UpdateJob job, std::unique_ptr<UpdateInstrument> instrument) {
    if (Running() || !instrument) return false;
    thread_.reset();
    instrument_ = std::move(instrument);
    state_.restartNotes(std::move(job.notes));
    job.notes.clear();
    lastShown_.clear();
    SetGauge(0);
    show();
    thread_ = std::make_unique<Updatefw>(std::move(job), *instrument_, state_);
    thread_->Start();
    Timer1->start();
    return true;
}

void TPrscBar::SetGauge(int value) {
    gauge_ = value;
    if (value < sGauge1->minimum())
        sGauge1->reset();
    else
        sGauge1->setValue(std::min(value, sGauge1->maximum()));
}

void TPrscBar::finish(const QString& message, bool failed) {
    if (timing_.SettleMs > 0) QThread::msleep(static_cast<unsigned long>(timing_.SettleMs));
    Timer1->stop();
    hide();
    QString text = Instrument.isEmpty() ? message : Instrument + QStringLiteral(": ") + message;
    for (const std::string& note : state_.notes())
        text += QLatin1Char('\n') + QString::fromStdString(note);
    // The thread has published its end, its last write: it is joined only
    // when it has ended, never waited for here (a thread still finishing
    // is joined by the next start or the window's end).
    if (thread_ && thread_->Finished()) thread_->Join();
    if (failed)
        MessageBoxes().ShowError(text);
    else
        MessageBoxes().ShowMessage(text);
    if (Ended) Ended();
}

void TPrscBar::Timer1Timer() {
    // One read: the state of one moment. An end read after the wait's check
    // would open its box over another one.
    const UpdatePhase phase = state_.Phase.load();
    // The end box waits while another box is open; the window says
    // meanwhile that the transfer has ended.
    if (UpdateEnded(phase) && BoxMustWait()) {
        showTransferEnded(phase);
        return;
    }
    const QString current = QString::fromStdString(state_.currentFile());
    if (current != lastShown_) {
        setWindowTitle(current + QStringLiteral("  updating..."));
        SetGauge(0);
        lastShown_ = current;
    }
    switch (phase) {
        case UpdatePhase::Sending: {
            // The share of the file the instrument has taken, when it tells;
            // otherwise a step a tick, as long as the file takes at its rate.
            const float share = instrument_ ? instrument_->sentShare() : -1.0f;
            if (share >= 0.0f)
                SetGauge(std::clamp(static_cast<int>(share * 100.0f), 0, 100));
            else
                SetGauge(std::min(100, gauge_ + state_.ProgressStep.load()));
            break;
        }
        case UpdatePhase::FileSent:
            SetGauge(100);
            if (timing_.SettleMs > 0) QThread::msleep(static_cast<unsigned long>(timing_.SettleMs));
            break;
        case UpdatePhase::Failed:
            SetGauge(-999);
            finish(lastShown_ + QStringLiteral("  update error."), true);
            break;
        case UpdatePhase::Cut:
            SetGauge(-999);
            finish(lastShown_ + QStringLiteral("  update cut."), true);
            break;
        case UpdatePhase::Done:
            SetGauge(100);
            finish(QStringLiteral("FW update finish, Please restart device."), false);
            break;
    }
}

void TPrscBar::showTransferEnded(UpdatePhase phase) {
    const QString file = QString::fromStdString(state_.currentFile());
    if (phase == UpdatePhase::Done) {
        setWindowTitle(file + QStringLiteral("  transfer ended"));
        SetGauge(100);
    } else {
        setWindowTitle(file + (phase == UpdatePhase::Cut ? QStringLiteral("  update cut.")
                                                         : QStringLiteral("  update error.")));
        SetGauge(-999);
    }
    lastShown_ = file;
}

bool TPrscBar::StartDownload(const UpdateServerSettings& settings,
                             const FirmwareUpdateRequest& request,
                             std::unique_ptr<UpdateInstrument> instrument, std::string* error) {
    if (error) error->clear();
    if (settings.ftpHost.empty()) return false;  // no firmware server: skipped quietly
    if (Updating() || Running() || !instrument) {
        if (error) *error = "an update is already running";
        return false;
    }
    auto download = std::make_unique<TDownload>();
    download->Settings = settings;
    download->Request = request;
    download->FirmwareFile = FirmwareFileNameFor(request.model, request.version);
    download->Instrument = std::move(instrument);
    download->Progress.startFile(download->FirmwareFile);
    UpdateServerSettings threadSettings = settings;
    threadSettings.cancel = &download->Cancel;
    TDownload* d = download.get();
    download->Thread = std::thread([d, threadSettings] {
        d->Result =
            DownloadFirmwareFiles(threadSettings, d->Request.model, d->Request.standardChannel,
                                  d->FirmwareFile, d->Request.downloadFolder, &d->Progress);
        d->Done.store(true, std::memory_order_release);
    });
    download_ = std::move(download);
    btnCancel->setText(messageText("M_CANCEL"));
    btnCancel->setEnabled(true);
    btnCancel->show();
    ShowDownload(download_->Progress);
    show();
    DownloadTimer->start();
    return true;
}

void TPrscBar::ShowRunCancel(const QString& cancel) {
    runCancel_ = false;
    btnCancel->setText(cancel);
    btnCancel->setEnabled(true);
    btnCancel->show();
}

void TPrscBar::EndRunCancel() { btnCancel->hide(); }

void TPrscBar::CancelDownload() {
    if (!download_) return;
    download_->CancelledByUser = true;
    download_->Cancel.store(true);
    btnCancel->setEnabled(false);
}

void TPrscBar::DownloadTimerTimer() {
    if (!download_) return;
    ShowDownload(download_->Progress);
    const std::atomic<bool>* callerCancel = download_->Settings.cancel;
    if ((callerCancel && callerCancel->load()) || ProgramEnding().load())
        download_->Cancel.store(true);
    if (!download_->Done.load(std::memory_order_acquire) || BoxMustWait()) return;
    downloadEnded();
}

void TPrscBar::WaitForDownload() {
    if (!download_) return;
    if (download_->Thread.joinable()) download_->Thread.join();
    downloadEnded();
}

std::string TPrscBar::CutDownload(bool painted) {
    if (!download_) return {};
    const bool ended = download_->Done.load(std::memory_order_acquire);
    std::string file = ended ? std::string() : download_->Progress.file();
    download_->Cancel.store(true);
    TDownload* d = download_.get();
    joinForTermination(
        [d] {
            if (d->Thread.joinable()) d->Thread.join();
        },
        painted);
    download_.reset();  // what was fetched stays for the next try
    btnCancel->hide();
    hide();
    return file;
}

void TPrscBar::refuseDownload(const TDownload& d) {
    const QString file = QString::fromStdString(d.FirmwareFile);
    const QString version = QString::fromStdString(d.Request.version);
    const QString model = QString::fromStdString(d.Request.model);
    QStringList refused;
    for (const std::string& note : d.Result.refused) refused << QString::fromStdString(note);
    LogWarning("update", QStringLiteral("firmware download of %1 %2: nothing the update can send "
                                        "(looked for %3; refused: %4)")
                             .arg(model, version, file,
                                  refused.isEmpty() ? QStringLiteral("none")
                                                    : refused.join(QStringLiteral("; "))));
    // The server holds the file, too large to send: said as it is.
    const bool tooLarge = std::find(d.Result.tooLarge.begin(), d.Result.tooLarge.end(),
                                    d.FirmwareFile) != d.Result.tooLarge.end();
    const QString reason =
        tooLarge ? messageText("M_UPDATE_FILE_TOO_LARGE")
                       .arg(version, model)
                       .arg(static_cast<qulonglong>(kUpdateImageBufferSize / (1024 * 1024)))
                 : messageText("M_UPDATE_NO_FILE_FOR_VERSION").arg(version, model);
    const QString named = Instrument.isEmpty() ? QString() : Instrument + QStringLiteral(": ");
    MessageBoxes().ShowError(named + file + QStringLiteral("\n") + reason);
}

void TPrscBar::downloadEnded() {
    DownloadTimer->stop();
    std::unique_ptr<TDownload> d = std::move(download_);
    if (d->Thread.joinable()) d->Thread.join();
    btnCancel->hide();
    const bool stopped = d->Cancel.load() && !d->CancelledByUser;
    // A download that ended, or that the user cancelled, starts no update.
    if (!d->Result.ok || d->Cancel.load()) {
        hide();
        const QString named = Instrument.isEmpty() ? QString() : Instrument + QStringLiteral(": ");
        if (d->CancelledByUser)
            MessageBoxes().ShowMessage(named + messageText("M_UPDATE_DOWNLOAD_CANCELLED"));
        else if (!stopped && !d->Result.error.empty())
            MessageBoxes().ShowError(named + QStringLiteral("Firmware download failed: ") +
                                     QString::fromStdString(d->Result.error));
        if (Ended) Ended();
        return;
    }
    // A server without the version's firmware file, nor any other file the
    // update can send (it holds another version's): nothing is sent, and the
    // box says which version the server lacks.
    const bool sendable = std::any_of(
        d->Result.downloaded.begin(), d->Result.downloaded.end(), [&d](const std::string& name) {
            return IsPlainFileName(name) && IsSendableName(name, d->FirmwareFile);
        });
    if (!sendable) {
        hide();
        refuseDownload(*d);
        if (Ended) Ended();
        return;
    }
    // Exactly the files this download fetched, in the server's order: what
    // an earlier run left in the folder is never sent.
    UpdateJob job;
    job.model = d->Request.model;
    job.firmwareFileName = d->FirmwareFile;
    job.downloadFolder = d->Request.downloadFolder;
    job.names = d->Result.downloaded;
    job.notes = d->Result.refused;
    if (!StartUpdate(std::move(job), std::move(d->Instrument))) {
        hide();
        if (Ended) Ended();
    }
}
