#include "app/window/progress_window.h"

#include <QEvent>
#include <QFontMetrics>
#include <QProgressBar>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include "app/window/message_boxes.h"
#include "app/window/window_wait.h"

TPrscBar::TPrscBar(QWidget* owner, Timing timing)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), timing_(timing) {
    setObjectName(QStringLiteral("PrscBar"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    sGauge1 = new QProgressBar(this);
    sGauge1->setObjectName(QStringLiteral("sGauge1"));
    sGauge1->setRange(0, 100);
    sGauge1->setValue(0);
    sGauge1->setFormat(QStringLiteral("%p%"));
    sGauge1->setTextVisible(true);
    layout->addWidget(sGauge1);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(timing_.TickMs);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    fitTitle();
    if (owner) {
        const QRect g = owner->geometry();
        move(g.left() + g.width() / 2, g.top() + g.height() / 2);
    }
}

TPrscBar::~TPrscBar() {
    Timer1->stop();
    thread_.reset();  // joins
}

bool TPrscBar::Running() const { return thread_ && !thread_->Finished(); }

bool TPrscBar::Updating() const { return Timer1->isActive(); }

bool TPrscBar::CutRequested() const { return thread_ && thread_->StopRequested(); }

void TPrscBar::CutAfterCurrentFile() {
    if (!thread_) return;
    thread_->RequestStop();
    thread_->Join();
}

void TPrscBar::WaitForThread() {
    if (thread_) thread_->Join();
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

void TPrscBar::finish(const QString& message) {
    if (timing_.SettleMs > 0) QThread::msleep(static_cast<unsigned long>(timing_.SettleMs));
    close();
    Timer1->stop();
    QString text = Instrument.isEmpty() ? message : Instrument + QStringLiteral(": ") + message;
    for (const std::string& note : state_.notes())
        text += QLatin1Char('\n') + QString::fromStdString(note);
    // The thread has published its end, its last write: it is joined only
    // when it has ended, never waited for here (a thread still finishing
    // is joined by the next start or the window's end).
    if (thread_ && thread_->Finished()) thread_->Join();
    MessageBoxes().ShowMessage(text);
    if (Ended) Ended();
}

void TPrscBar::Timer1Timer() {
    const QString current = QString::fromStdString(state_.currentFile());
    if (current != lastShown_) {
        setWindowTitle(current + QStringLiteral("  updating..."));
        SetGauge(0);
        lastShown_ = current;
    }
    // One read: the state of one moment.
    switch (state_.Phase.load()) {
        case UpdatePhase::Sending:
            SetGauge(std::min(100, gauge_ + state_.ProgressStep.load()));
            break;
        case UpdatePhase::FileSent:
            SetGauge(100);
            if (timing_.SettleMs > 0) QThread::msleep(static_cast<unsigned long>(timing_.SettleMs));
            break;
        case UpdatePhase::Failed:
            SetGauge(-999);
            finish(lastShown_ + QStringLiteral("  update error."));
            break;
        case UpdatePhase::Cut:
            SetGauge(-999);
            finish(lastShown_ + QStringLiteral("  update cut."));
            break;
        case UpdatePhase::Done:
            SetGauge(100);
            finish(QStringLiteral("FW update finish, Please restart device."));
            break;
    }
}

bool DownloadFirmware(TPrscBar& bar, const UpdateServerSettings& settings,
                      const FirmwareUpdateRequest& request,
                      std::unique_ptr<UpdateInstrument> instrument, std::string* error) {
    if (error) error->clear();
    if (settings.ftpHost.empty()) return false;  // no firmware server: skipped quietly
    const auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (bar.Running()) return fail("an update is already running");
    const std::string firmwareFile = FirmwareFileNameFor(request.model, request.version);
    DownloadProgress progress;
    progress.startFile(firmwareFile);
    bar.ShowDownload(progress);
    bar.show();
    FirmwareDownload d;
    RunOffWindowThread(
        [&] {
            d = DownloadFirmwareFiles(settings, request.model, request.standardChannel,
                                      firmwareFile, request.downloadFolder, &progress);
        },
        {.Progress = &bar, .Tick = [&bar, &progress] { bar.ShowDownload(progress); }});
    if (!d.ok) {
        bar.hide();
        return fail(d.error);
    }
    // The program ends: no update begins.
    if (settings.cancel && settings.cancel->load()) {
        bar.hide();
        return false;
    }
    UpdateJob job;
    job.model = request.model;
    job.firmwareFileName = firmwareFile;
    job.downloadFolder = request.downloadFolder;
    job.names = EnumerateDownloads(request.downloadFolder);
    job.notes = d.refused;
    if (!bar.StartUpdate(std::move(job), std::move(instrument)))
        return fail("an update is already running");
    return true;
}
