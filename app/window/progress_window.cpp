#include "app/window/progress_window.h"

#include <QProgressBar>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include "app/window/message_boxes.h"

TPrscBar::TPrscBar(QWidget* owner, Timing timing)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), timing_(timing) {
    setObjectName(QStringLiteral("PrscBar"));
    setFixedSize(237, 29);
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

void TPrscBar::WaitForThread() {
    if (thread_) thread_->Join();
}

bool TPrscBar::StartUpdate(UpdateJob job, std::unique_ptr<UpdateInstrument> instrument) {
    if (Running() || !instrument) return false;
    thread_.reset();
    instrument_ = std::move(instrument);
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
    QString text = message;
    for (const std::string& note : state_.notes())
        text += QLatin1Char('\n') + QString::fromStdString(note);
    MessageBoxes().ShowMessage(text);
}

void TPrscBar::Timer1Timer() {
    const QString current = QString::fromStdString(state_.currentFile());
    if (current != lastShown_) {
        setWindowTitle(current + QStringLiteral("  updating..."));
        SetGauge(0);
        lastShown_ = current;
    }
    const bool busy = state_.UpdateBusy.load() == 1;
    const bool stepOk = state_.UpdateStepOk.load() == 1;
    if (busy && !stepOk) {
        SetGauge(std::min(100, gauge_ + state_.ProgressStep.load()));
    } else if (!busy && !stepOk) {
        SetGauge(-999);
        finish(lastShown_ + QStringLiteral("  update error."));
        return;
    } else if (stepOk && !busy) {
        SetGauge(100);
        if (timing_.SettleMs > 0) QThread::msleep(static_cast<unsigned long>(timing_.SettleMs));
    }
    if (state_.UpdateDone.load() == 1 && stepOk && !busy) {
        SetGauge(100);
        finish(QStringLiteral("FW update finish, Please restart device."));
    }
}

bool DownloadFirmware(TPrscBar& bar, const UpdateServerSettings& settings,
                      const FirmwareUpdateRequest& request,
                      std::unique_ptr<UpdateInstrument> instrument, std::string* error) {
    if (error) error->clear();
    if (settings.ftpHost.empty()) return false;  // no firmware server: skipped quietly
    const std::string firmwareFile = FirmwareFileNameFor(request.model, request.version);
    const FirmwareDownload d = DownloadFirmwareFiles(
        settings, request.model, request.standardChannel, firmwareFile, request.downloadFolder);
    if (!d.ok) {
        if (error) *error = d.error;
        return false;
    }
    UpdateJob job;
    job.model = request.model;
    job.firmwareFileName = firmwareFile;
    job.downloadFolder = request.downloadFolder;
    job.names = EnumerateDownloads(request.downloadFolder);
    if (!bar.StartUpdate(std::move(job), std::move(instrument))) {
        if (error) *error = "an update is already running";
        return false;
    }
    for (const std::string& r : d.refused) bar.State().addNote(r);
    return true;
}
