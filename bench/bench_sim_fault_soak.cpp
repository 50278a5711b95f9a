// Faults over a long continuous capture: 16 simulated RX610T instruments in
// continuous capture on the view page (its drain timer and the window's event
// loop running as in the program), and round after round one instrument
// misbehaves: it is pulled out (and the hot-plug pass, on a thread of its own
// as in the program, frees its device while the page still lists it), it
// stops answering a command, or it sends a damaged reply. Each round the run
// must go on untouched until the fault, then end with the connection error
// naming that instrument; the instrument is then plugged in again (or its
// fault cleared) and handed over anew.
//
// Figures: rounds run; early stops (the run ended before the round's fault);
// wrong names (the error named another instrument, or none); lost
// measurements (an instrument without a fault whose item was not refreshed
// by the batches before the fault). The run lasts LUMORA_FAULT_SOAK_SECONDS
// (default 600).
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <random>
#include <thread>

#include "app/capture/capture_tasks.h"
#include "app/capture/dispatch_devices.h"
#include "app/capture/engine_hooks.h"
#include "app/store/sp_tank_q.h"
#include "app/window/message_boxes.h"
#include "colour/compute_all.h"
#include "colour/result_ops.h"
#include "device/device_api.h"
#include "device/device_list.h"
#include "device/device_manager.h"
#include "pages/view/view_page.h"
#include "sim/sim_instrument.h"
#include "view_capture_bench.h"

namespace {

constexpr int kInstruments = 16;
constexpr char kConnectionError[] = "Connection error! Please connect your devices again.";

int soakSeconds() {
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("LUMORA_FAULT_SOAK_SECONDS", &ok);
    return ok && seconds > 0 ? seconds : 600;
}

void runFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until done() or the limit; true when done.
template <typename Done>
bool runUntil(Done done, int limitMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs) return false;
        runFor(20);
    }
    return true;
}

class TRecordedBoxes final : public TMessageBoxes {
public:
    void ShowBox(Kind, const QString&, const QString& text) override { Shown << text; }
    Answer AskOkCancel(const QString&, const QString&) override { return Ok; }
    QStringList Shown;
};

enum class TFault { Unplug, Stall, BadReply };

// The page over the instruments, as the main window hands them over: the
// devices held for the call.
void handOver(TfrmView& page) {
    std::vector<TDeviceGuard> held;
    std::vector<TDevice*> devices;
    for (int n = 1; n <= kInstruments; ++n) {
        held.push_back(DevHoldBySerial(SimSerial(n).c_str()));
        devices.push_back(held.back().get());
    }
    page.SetDevices(&devices, 1, 0);
}

void BM_SimFaultSoakSixteenContinuous(benchmark::State& state) {
    const int seconds = soakSeconds();
    for (auto _ : state) {
        TBenchInstruments instruments(kInstruments);
        ViewBenchApplication();
        TRecordedBoxes boxes;
        TQuietSounds sounds;
        SetMessageBoxes(&boxes);
        SetSounds(&sounds);
        TDeviceApiDispatch api;
        SetDispatchDevices(&api);
        const TEngineHooks saved = EngineHooks();
        SetEngineHooks({&SpcComputeAll, &SpcImportSpectrumText});
        std::int32_t averaging = 1;
        std::uint8_t sound = 0, mask = 0;
        auto page = std::make_unique<TfrmView>(nullptr, &averaging, &sound, &mask, nullptr, nullptr,
                                               TViewServices());
        page->resize(1001, 680);
        page->show();
        int stamp = 0;
        page->List().Now = [&stamp] {
            ++stamp;
            return QDateTime(QDate(2026, 1, 1 + stamp / 86400), QTime(0, 0).addSecs(stamp % 86400));
        };
        handOver(*page);
        page->SetTimerEnabled(true);

        std::mt19937 random(20261215);
        int rounds = 0, earlyStops = 0, wrongNames = 0, lost = 0, noStart = 0, notEnded = 0;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < static_cast<qint64>(seconds) * 1000) {
            boxes.Shown.clear();
            page->ClearConnectionError();
            page->ContinuousClicked(true);
            if (page->ContinuousCapture() != 1) {
                ++noStart;
                std::fprintf(stderr, "round %d: no run: %s\n", rounds + 1,
                             boxes.Shown.join(u'|').toLocal8Bit().constData());
                page->ReleaseContinuousButton();
                page->StopContinuousCapture();
                handOver(*page);
                continue;
            }
            // The run before the fault: every item refreshed.
            std::vector<QString> times;
            for (int i = 0; i < kInstruments; ++i)
                times.push_back(page->List().DeviceItems[i]
                                    ? FieldText(page->List().DeviceItems[i]->Time)
                                    : QString());
            QElapsedTimer running;
            running.start();
            runUntil([&] { return page->ContinuousCapture() == 0; }, 1500);
            if (page->ContinuousCapture() == 0) {
                ++earlyStops;
                std::fprintf(stderr, "round %d: the run ended after %lld ms before any fault: %s\n",
                             rounds + 1, static_cast<long long>(running.elapsed()),
                             boxes.Shown.join(u'|').toLocal8Bit().constData());
            } else {
                for (int i = 0; i < kInstruments; ++i) {
                    const TSPTankItem* item = page->List().DeviceItems[i];
                    if (!item || FieldText(item->Time) == times[i]) ++lost;
                }
            }

            const int target = static_cast<int>(random() % kInstruments);
            const auto fault = static_cast<TFault>(rounds % 3);
            const std::string usbSerial = instruments.Sims[target]->usbSerial();
            std::thread pass;
            switch (fault) {
                case TFault::Unplug:
                    instruments.Driver().detach(usbSerial);
                    // The hot-plug thread's pass frees the device while the
                    // page still lists the instrument.
                    pass = std::thread([] { DevScanHotPlug(); });
                    break;
                case TFault::Stall:
                    instruments.Sims[target]->addFault({SimFaultKind::NoReply, 0, 1});
                    break;
                case TFault::BadReply:
                    instruments.Sims[target]->addFault({SimFaultKind::WrongMagic, 0, 1});
                    break;
            }
            if (!runUntil([&] { return page->ContinuousCapture() == 0; }, 30000)) ++notEnded;
            if (pass.joinable()) pass.join();
            const QString expected = QString::fromLatin1(kConnectionError) + u'\n' +
                                     QString::fromStdString(SimSerial(target + 1));
            if (page->ContinuousCapture() == 0 && !boxes.Shown.contains(expected)) {
                ++wrongNames;
                std::fprintf(stderr, "round %d: target %s, said: %s\n", rounds + 1,
                             SimSerial(target + 1).c_str(),
                             boxes.Shown.join(u'|').toLocal8Bit().constData());
            }
            page->ReleaseContinuousButton();
            page->StopContinuousCapture();
            page->RemoveAllItems();
            // The instrument back: plugged in again and opened by the next
            // pass, or its fault gone.
            instruments.Sims[target]->clearFaults();
            if (fault == TFault::Unplug) {
                instruments.Driver().attach(instruments.Sims[target]);
                DevScanHotPlug();
            }
            DevListChanged();
            handOver(*page);
            ++rounds;
        }
        page->ContinuousClicked(false);
        page.reset();
        WaitCaptureTasksIdle(20000);
        JoinCaptureTasks();
        SetEngineHooks(saved);
        SetDispatchDevices(nullptr);
        SetSounds(nullptr);
        SetMessageBoxes(nullptr);
        state.counters["seconds"] = seconds;
        state.counters["rounds"] = rounds;
        state.counters["early_stops"] = earlyStops;
        state.counters["wrong_names"] = wrongNames;
        state.counters["lost_measurements"] = lost;
        state.counters["runs_not_started"] = noStart;
        state.counters["runs_not_ended"] = notEnded;
    }
}
BENCHMARK(BM_SimFaultSoakSixteenContinuous)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
