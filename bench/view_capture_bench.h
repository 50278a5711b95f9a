// What the view page's capture benchmarks share: an offscreen QApplication,
// message boxes and sounds that never wait for a user, and the view page in
// continuous capture on simulated RX610T instruments (automatic exposure,
// every quantity computed, the program's own scheduler timing).
#pragma once

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFile>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/capture/capture_scheduler.h"
#include "app/capture/capture_tasks.h"
#include "app/capture/dispatch_devices.h"
#include "app/capture/engine_hooks.h"
#include "app/window/message_boxes.h"
#include "colour/compute_all.h"
#include "colour/result_ops.h"
#include "pages/view/view_page.h"
#include "support/bench_instruments.h"

// The resident size of the process in bytes (0 where /proc is missing).
inline double ResidentBytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() * 1024.0;
    return 0;
}

// What the program's event loop does between two clicks: the window drawn,
// and the objects given up for later deletion deleted. A pass of the loop
// leaves what its own events post for the next one (a chart's change posts
// the scene's update, which posts the view's drawing): passes run until one
// finds nothing to do, so that the drawing a command causes is in its time.
inline void RunViewEventLoop() {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    for (int pass = 0; pass < 50; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!dispatcher || !dispatcher->processEvents(QEventLoop::AllEvents)) break;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

inline QApplication& ViewBenchApplication() {
    static int argc = 1;
    static char name[] = "bench_view";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// No box may wait for a user here.
class TQuietBoxes final : public TMessageBoxes {
public:
    void ShowBox(Kind, const QString&, const QString&) override { ++Shown; }
    Answer AskOkCancel(const QString&, const QString&) override {
        ++Shown;
        return Ok;
    }
    int Shown = 0;
};

class TQuietSounds final : public TSounds {
public:
    void Beep(int, int) override {}
};

// The view page shown at 1001 x 680 with `count` simulated instruments in
// continuous capture (or, without `continuous`, connected and idle for
// single captures); Error is empty when the run started.
class TViewCaptureBench {
public:
    explicit TViewCaptureBench(int count, bool simLogging = false, bool continuous = true,
                               TViewServices services = TViewServices())
        : instruments_(count, simLogging), saved_(EngineHooks()), continuous_(continuous) {
        ViewBenchApplication();
        SetMessageBoxes(&boxes_);
        SetSounds(&sounds_);
        devices_ = instruments_.Devices;
        SetDispatchDevices(&api_);
        SetEngineHooks({&SpcComputeAll, &SpcImportSpectrumText});
        page_ = std::make_unique<TfrmView>(nullptr, &averaging_, &sound_, &mask_, nullptr, nullptr,
                                           std::move(services));
        page_->resize(1001, 680);
        page_->show();
        QApplication::processEvents();
        if (std::find(devices_.begin(), devices_.end(), nullptr) != devices_.end()) {
            Error = "an instrument did not open";
            return;
        }
        page_->SetDevices(&devices_, 1, 0);
        if (!continuous) return;
        page_->ContinuousClicked(true);
        if (page_->ContinuousCapture() != 1 ||
            page_->List().Items.size() != static_cast<std::size_t>(count))
            Error = "no continuous run";
    }
    ~TViewCaptureBench() {
        if (continuous_) page_->ContinuousClicked(false);
        page_.reset();
        WaitCaptureTasksIdle(20000);
        SetEngineHooks(saved_);
        SetDispatchDevices(nullptr);
        SetSounds(nullptr);
        SetMessageBoxes(nullptr);
    }
    TViewCaptureBench(const TViewCaptureBench&) = delete;
    TViewCaptureBench& operator=(const TViewCaptureBench&) = delete;

    TfrmView& Page() { return *page_; }
    bool Running() { return page_->ContinuousCapture() == 1; }
    std::string Error;

private:
    TBenchInstruments instruments_;
    TEngineHooks saved_;
    bool continuous_;
    TQuietBoxes boxes_;
    TQuietSounds sounds_;
    TDeviceApiDispatch api_;
    std::vector<TDevice*> devices_;
    std::int32_t averaging_ = 1;
    std::uint8_t sound_ = 0, mask_ = 0;
    std::unique_ptr<TfrmView> page_;
};
