#include "app/capture/capture_scheduler.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>

#include "app/capture/capture_tasks.h"
#include "colour/records.h"

namespace {

std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void sleepMs(int ms) {
    if (ms <= 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int defaultIndexOf(TDevice* device) {
    TDispatchDevices* api = DispatchDevices();
    return api != nullptr && device != nullptr ? api->IndexOf(device) : -1;
}

// Pauses the worker; a command for the worker ends the pause early.
void workerPause(TCaptureWorker* w, int ms) {
    if (ms > 0) SpcWaitEvent(w->Wake, ms);
}

void returnSlots(TCaptureWorker* w, TCaptureSlot* const* slots, int n) {
    for (int i = 0; i < n; ++i) w->Ring->PutFree(slots[i]);
}

TMeasureResult* newRecord(TCaptureWorker* w) {
    return w->Hooks.NewRecord ? w->Hooks.NewRecord() : SpcNewResult();
}

// Makes the slots and their records that do not exist yet (once, then they
// are reused); true when every slot has its record.
bool makeSlots(TCaptureWorker* w) {
    if (w->Slots == nullptr) {
        w->Slots = new (std::nothrow) TCaptureSlot[kCaptureSlotCount];
        if (w->Slots == nullptr) return false;
        for (int i = 0; i < kCaptureSlotCount; ++i) w->Slots[i] = {0, nullptr, 0, 0, 0, 0, {}};
    }
    bool made = true;
    for (int i = 0; i < kCaptureSlotCount; ++i) {
        // A slot without its record was never handed to the page.
        if (w->Slots[i].Result == nullptr) w->Slots[i].Result = newRecord(w);
        made = made && w->Slots[i].Result != nullptr;
    }
    return made;
}

// One run of batches on the worker thread: one batch in timed mode, batches
// until stopped in continuous mode, ended early by a failed batch.
void runCaptureBatches(TCaptureWorker* w) {
    TCaptureRunConfig run;
    {
        std::lock_guard<std::mutex> g(w->Lock);
        run = w->Run;
        w->Run.ResetRing = false;
        w->Run.AllocateResults = false;
    }
    // Records are allocated once and reused; every record the run needs
    // exists. Without every slot the run captures nothing.
    for (int i = 0; i < kCaptureMaxDevices; ++i)
        if (w->Results[i] == nullptr) w->Results[i] = newRecord(w);
    const int count = makeSlots(w) ? std::clamp(run.DeviceCount, 0, kCaptureMaxDevices) : 0;
    if (run.ResetRing) {
        // A new run: the worker is the only producer, so slots of the previous
        // run can no longer be in a batch. The consumer holds HandOver only
        // for a drain.
        while (!w->HandOver.try_lock_for(
            std::chrono::milliseconds(std::max(1, w->Timing.HandOverWaitMs))))
            if (w->Quit.load() != 0) return;
        w->Ring->Clear();
        for (int i = 0; i < 2 * count; ++i) w->Ring->PutFree(&w->Slots[i]);
        w->BatchDone.store(0);
        w->HandOver.unlock();
    }
    if (count == 0) return;
    for (int i = 0; i < kCaptureMaxDevices; ++i)
        if (i < count && w->Results[i] == nullptr)
            return;  // out of memory: nothing can be captured

    const TBatchCapture& capture = w->Hooks.Capture;
    do {
        if (w->Quit.load() != 0 || w->StopRequested.load() != 0) break;
        w->LoopPasses.fetch_add(1);
        // The previous batch has not been drained yet: wait for the page (or
        // a stop) instead of re-testing at full speed.
        if (w->Continuous.load() != 0 && w->BatchDone.load() != 0) {
            SpcWaitEvent(w->Drained, w->Timing.DrainRetestMs);
            continue;
        }

        // Free slots first, without HandOver, so a consumer can keep
        // returning slots while the worker waits for them.
        TCaptureSlot* taken[kCaptureMaxDevices];
        int n = 0;
        const std::int64_t slotDeadline = nowMs() + w->Timing.HandOverWaitMs;
        while (n < count) {
            if (auto* s = static_cast<TCaptureSlot*>(w->Ring->GetFree())) {
                taken[n++] = s;
                continue;
            }
            if (nowMs() >= slotDeadline || w->StopRequested.load() != 0 || w->Quit.load() != 0)
                break;
            sleepMs(w->Timing.SlotPollMs);
        }
        if (n < count) {
            returnSlots(w, taken, n);
            continue;  // a timed run ends here (Continuous 0); no batch this tick
        }
        if (!w->HandOver.try_lock_for(
                std::chrono::milliseconds(std::max(0, w->Timing.HandOverWaitMs)))) {
            returnSlots(w, taken, n);
            continue;
        }
        // HandOver is held for the batch: slot numbering, capture, copy, publish.
        for (int i = 0; i < count; ++i) {
            const std::int32_t seq = w->SlotCounter.fetch_add(1) + 1;
            taken[i]->Sequence = seq;
            taken[i]->Device = i;
            taken[i]->Failed = 0;
            taken[i]->Outcome = 0;
            taken[i]->Run = run.Run;
            std::memcpy(taken[i]->Serial, run.Serials[i], kCaptureSerialSize);
        }
        std::uint8_t bytes[kCaptureMaxDevices] = {};
        w->Batches.fetch_add(1);
        const TCaptureExposure exposure = w->Exposure.load();
        const bool ok =
            capture(run.DeviceIndexes, bytes, w->Results, count, AutoExposureFlag(exposure.Mode),
                    exposure.Time, 1, w->Timing.CaptureWaitMs);
        if (!ok) {
            // The slots go back to the free list; the failure stays published
            // until the consumer has seen it.
            returnSlots(w, taken, n);
            w->FailedRun.store(run.Run);
            w->FailurePending.store(1);
            w->LastBatchOk.store(0);
            SpcResetEvent(w->Drained);
            w->BatchDone.store(1);
            w->HandOver.unlock();
            break;
        }
        // One slot per device; a device whose capture failed hands over its
        // slot marked failed, so the page always gets a whole batch.
        for (int i = 0; i < count; ++i) {
            taken[i]->Outcome = bytes[i];
            if (bytes[i] == kCaptureDone)
                SpcCopyResult(taken[i]->Result, w->Results[i]);
            else
                taken[i]->Failed = 1;
            w->Ring->PutFilled(taken[i]);
        }
        SpcResetEvent(w->Drained);
        w->BatchDone.store(1);
        w->HandOver.unlock();
        if (w->Continuous.load() != 0) workerPause(w, w->Timing.BatchPauseMs);
    } while (w->Continuous.load() != 0);
}

unsigned captureWorkerThread(TCaptureWorker* w) {
    while (w->Quit.load() == 0) {
        if (!SpcWaitEvent(w->Wake, w->Timing.WorkerWaitMs)) continue;
        SpcResetEvent(w->Wake);
        std::uint16_t command = 0;
        while (w->Quit.load() == 0 && w->Commands->Pop(&command)) {
            if (command == kCaptureCmdStart) {
                runCaptureBatches(w);
                w->Running.store(0);
                w->PendingStarts.fetch_sub(1);
            } else if (command == kCaptureCmdQuit) {
                w->Quit.store(1);
            }
        }
    }
    return 0;
}

void beginCapture(TCaptureScheduler* s) {
    TCaptureWorker* w = s->Worker;
    if (s->Continuous.load() != 0) {
        s->NextTickMs = -1;
        s->ContinuousRun.store(1);
        w->Continuous.store(1);
        StartWorkerBatch(w, s->DeviceCount.load());
    } else {
        // The timer: no batch before the first tick.
        s->NextTickMs = s->Clock->NowMs() + std::max(0, s->Timing.FirstTickMs);
        s->ContinuousRun.store(0);
        w->Continuous.store(0);
    }
}

void onCaptureTick(TCaptureScheduler* s) {
    TCaptureWorker* w = s->Worker;
    // The slots of the batches already run, not of the one posted now (read
    // before the post, so a worker that is quick to start it cannot count
    // it); ">=" so that a run of several devices, whose counter steps by the
    // device count, still ends.
    const std::int32_t taken = w->SlotCounter.load();
    StartWorkerBatch(w, s->DeviceCount.load());
    if (s->Endless.load() == 0 && taken >= s->TargetCount.load()) s->Running.store(0);
}

unsigned captureSchedulerThread(TCaptureScheduler* s) {
    TCaptureWorker* w = s->Worker;
    TCaptureClock& clock = *s->Clock;
    while (s->Quit.load() == 0) {
        if (clock.WaitEvent(s->Wake, s->NextTickMs, s->Timing.ControllerWaitMs)) {
            SpcResetEvent(s->Wake);
            std::uint16_t command = 0;
            while (s->Quit.load() == 0 && s->Commands->Pop(&command)) {
                if (command == kCaptureCmdStart) {
                    // The run is on whatever came before: a stop posted
                    // earlier (by the end of the last run) and taken only
                    // now must not leave this run without its ticks.
                    s->Running.store(1);
                    s->StartsTaken.fetch_add(1);
                    w->SlotCounter.store(0);
                    beginCapture(s);
                } else if (command == kCaptureCmdStop) {
                    s->NextTickMs = -1;
                    // The worker learns of the stop before StopCapture can
                    // return, so no batch begins after it returned.
                    if (s->ContinuousRun.load() != 0) {
                        w->StopRequested.store(1);
                        SpcSetEvent(w->Drained);
                    }
                    s->Running.store(0);
                    if (s->ContinuousRun.load() != 0) StopCaptureWorker(w);
                } else if (command == kCaptureCmdQuit) {
                    s->Quit.store(1);
                }
            }
        }
        if (s->Quit.load() == 0 && s->NextTickMs >= 0 && clock.NowMs() >= s->NextTickMs) {
            const int period = s->PeriodMs.load();
            if (period > 0) {
                const std::int64_t now = clock.NowMs();
                while (s->NextTickMs <= now)
                    s->NextTickMs += period;  // missed ticks are not made up
            } else {
                s->NextTickMs = -1;  // no period: a single tick
            }
            s->Ticks.fetch_add(1);
            if (s->Running.load() != 0) onCaptureTick(s);
        }
    }
    QuitCaptureWorker(w);
    if (w->Thread.joinable()) w->Thread.join();
    w->DeviceWorkers->Quit();
    return 0;
}

class TSteadyCaptureClock final : public TCaptureClock {
public:
    std::int64_t NowMs() override { return nowMs(); }
    bool WaitEvent(TSpcEvent* event, std::int64_t untilMs, int maxWaitMs) override {
        std::int64_t wait = maxWaitMs;
        if (untilMs >= 0) wait = std::clamp<std::int64_t>(untilMs - nowMs(), 0, wait);
        return SpcWaitEvent(event, static_cast<int>(wait));
    }
};

}  // namespace

TCaptureClock& SteadyCaptureClock() {
    static TSteadyCaptureClock clock;
    return clock;
}

TCaptureWorker* CreateCaptureWorker(const TCaptureTiming* timing, const TCaptureHooks* hooks) {
    auto* w = new TCaptureWorker;
    if (timing != nullptr) w->Timing = *timing;
    if (hooks != nullptr) w->Hooks = *hooks;
    w->DeviceWorkers = new TDeviceWorkers;
    if (!w->Hooks.Capture) {
        TDeviceWorkers* workers = w->DeviceWorkers;
        w->Hooks.Capture = [workers](const int* indexes, std::uint8_t* resultBytes,
                                     TMeasureResult* const* results, int count, int autoExposure,
                                     int exposureTime, int averaging, int waitMs) {
            return MeasureDevicesSync(indexes, resultBytes, results, count, autoExposure,
                                      exposureTime, averaging, waitMs, workers, nullptr,
                                      &ProgramEnding());
        };
    }
    if (!w->Hooks.IndexOf) w->Hooks.IndexOf = defaultIndexOf;
    w->Ring = new TFFRing;
    w->Commands = new TMsgQ;
    w->Wake = SpcNewEvent();
    w->Drained = SpcNewEvent();
    w->Thread = std::thread(captureWorkerThread, w);
    return w;
}

void DestroyCaptureWorker(TCaptureWorker* worker) {
    if (worker == nullptr) return;
    QuitCaptureWorker(worker);
    if (worker->Thread.joinable()) worker->Thread.join();
    delete worker->DeviceWorkers;  // after the thread that hands them tasks
    for (auto*& r : worker->Results) {
        SpcFreeResult(r);
        r = nullptr;
    }
    if (worker->Slots != nullptr) {
        for (int i = 0; i < kCaptureSlotCount; ++i) SpcFreeResult(worker->Slots[i].Result);
        delete[] worker->Slots;
    }
    delete worker->Ring;
    delete worker->Commands;
    SpcCloseHandle(worker->Wake);
    SpcCloseHandle(worker->Drained);
    delete worker;
}

TCaptureScheduler* CreateCaptureScheduler(const TCaptureTiming* timing,
                                          const TCaptureHooks* hooks) {
    auto* s = new TCaptureScheduler;
    if (timing != nullptr) s->Timing = *timing;
    s->Clock = hooks != nullptr && hooks->Clock != nullptr ? hooks->Clock : &SteadyCaptureClock();
    s->Commands = new TMsgQ;
    s->Wake = SpcNewEvent();
    s->Worker = CreateCaptureWorker(timing, hooks);
    s->Thread = std::thread(captureSchedulerThread, s);
    return s;
}

void JoinCaptureScheduler(TCaptureScheduler* scheduler) {
    if (scheduler == nullptr) return;
    QuitCaptureScheduler(scheduler);
    // The controller joins the worker's thread before it ends.
    if (scheduler->Thread.joinable()) scheduler->Thread.join();
}

void DestroyCaptureScheduler(TCaptureScheduler* scheduler) {
    if (scheduler == nullptr) return;
    JoinCaptureScheduler(scheduler);
    DestroyCaptureWorker(scheduler->Worker);
    delete scheduler->Commands;
    SpcCloseHandle(scheduler->Wake);
    delete scheduler;
}

void StartCapture(TCaptureScheduler* scheduler, const TCaptureRequest& request) {
    if (scheduler == nullptr) return;
    const int count = std::clamp(request.Count, 0, kCaptureMaxDevices);
    TCaptureWorker* w = scheduler->Worker;
    int indexes[kCaptureMaxDevices];
    for (int i = 0; i < count; ++i) {
        if (request.Devices != nullptr) {
            indexes[i] = request.Devices[i] != nullptr ? w->Hooks.IndexOf(request.Devices[i]) : -1;
        } else {
            indexes[i] = request.Indexes != nullptr ? request.Indexes[i] : -1;
        }
    }
    scheduler->Continuous = request.Mode == TCaptureRunMode::Continuous ? 1 : 0;
    scheduler->Endless = request.Endless ? 1 : 0;
    scheduler->PeriodMs = request.PeriodMs;
    scheduler->TargetCount = request.TargetCount;
    SetCaptureExposure(scheduler, request.Exposure);
    {
        std::lock_guard<std::mutex> g(scheduler->Lock);
        scheduler->DeviceCount.store(count);
        scheduler->Running.store(1);
        // The worker makes the slots at its first run (not on the thread
        // that starts it).
        std::lock_guard<std::mutex> r(w->Lock);
        w->Run.DeviceCount = count;
        // From here on the drains hand over only what this run captures.
        w->Run.Run = w->StartedRun.fetch_add(1) + 1;
        for (int i = 0; i < kCaptureMaxDevices; ++i) {
            w->Run.DeviceIndexes[i] = i < count ? indexes[i] : -1;
            char* serial = w->Run.Serials[i];
            std::memset(serial, 0, kCaptureSerialSize);
            if (i < count && request.Serials != nullptr && request.Serials[i] != nullptr)
                std::strncpy(serial, request.Serials[i], kCaptureSerialSize - 1);
        }
        w->Run.ResetRing = true;
        w->Run.AllocateResults = request.AllocateResults;
    }
    PostSchedulerCommand(scheduler, kCaptureCmdStart);
}

static_assert(std::atomic<TCaptureExposure>::is_always_lock_free);

void SetCaptureExposure(TCaptureScheduler* scheduler, const TCaptureExposure& exposure) {
    if (scheduler != nullptr) scheduler->Worker->Exposure.store(exposure);
}

bool StopCapture(TCaptureScheduler* scheduler) {
    if (scheduler == nullptr) return true;
    PostStopCommand(scheduler);
    for (int i = 0; i < scheduler->Timing.StopPolls; ++i) {
        if (scheduler->Running.load() == 0) return true;
        sleepMs(scheduler->Timing.StopPollMs);
    }
    return scheduler->Running.load() == 0;
}

void QuitCaptureScheduler(TCaptureScheduler* scheduler) {
    if (scheduler == nullptr) return;
    // The flag as well as the command: a full queue must not lose the quit.
    scheduler->Quit.store(1);
    PostSchedulerCommand(scheduler, kCaptureCmdQuit);
}

void PostSchedulerCommand(TCaptureScheduler* scheduler, std::uint16_t command) {
    scheduler->Commands->Push(command);  // a full queue loses the command
    SpcSetEvent(scheduler->Wake);
}

void PostStopCommand(TCaptureScheduler* scheduler) {
    PostSchedulerCommand(scheduler, kCaptureCmdStop);
}

bool PostWorkerCommand(TCaptureWorker* worker, std::uint16_t command) {
    const bool queued = worker->Commands->Push(command);
    SpcSetEvent(worker->Wake);
    return queued;
}

void QuitCaptureWorker(TCaptureWorker* worker) {
    worker->StopRequested.store(1);
    worker->Quit.store(1);
    SpcSetEvent(worker->Drained);
    PostWorkerCommand(worker, kCaptureCmdQuit);
}

void StartWorkerBatch(TCaptureWorker* worker, int deviceCount) {
    worker->DeviceCount.store(deviceCount);
    {
        std::lock_guard<std::mutex> g(worker->Lock);
        worker->Running.store(1);
        worker->StopRequested.store(0);
    }
    // Counted before the post, so that the worker never finishes a batch
    // that is not counted yet.
    worker->PendingStarts.fetch_add(1);
    if (!PostWorkerCommand(worker, kCaptureCmdStart)) worker->PendingStarts.fetch_sub(1);
}

bool StopCaptureWorker(TCaptureWorker* worker) {
    worker->StopRequested.store(1);
    SpcSetEvent(worker->Drained);  // ends a wait for the page's drain
    for (int i = 0; i < worker->Timing.StopPolls; ++i) {
        if (worker->Running.load() == 0) return true;
        sleepMs(worker->Timing.StopPollMs);
    }
    return worker->Running.load() == 0;
}

void AcknowledgeBatchFailure(TCaptureWorker* worker) {
    worker->FailurePending.store(0);
    worker->LastBatchOk.store(1);
}

bool CaptureRunEnded(const TCaptureScheduler* scheduler) {
    // A start still in the controller's queue (behind a stop it takes first)
    // is a run to come. Once the last start is taken, Running is 0 only after
    // a stop or the run's end, after which no tick posts a batch; every batch
    // posted before is counted in PendingStarts.
    if (scheduler->StartsTaken.load() != scheduler->Worker->StartedRun.load()) return false;
    return scheduler->Running.load() == 0 && scheduler->Worker->PendingStarts.load() == 0;
}

namespace {
// A failure published by a run before the last one started is that run's:
// it is seen and dropped (the caller holds HandOver). True when a failure of
// the current run is pending.
bool currentRunFailed(TCaptureWorker* worker) {
    if (worker->LastBatchOk.load() != 0) return false;
    if (worker->FailedRun.load() == worker->StartedRun.load()) return true;
    AcknowledgeBatchFailure(worker);
    return false;
}

// Takes the next filled slot of the current run; slots an earlier run
// filled go back to the free list on the way.
TCaptureSlot* takeCurrentSlot(TCaptureWorker* worker) {
    const std::int32_t current = worker->StartedRun.load();
    while (auto* s = static_cast<TCaptureSlot*>(worker->Ring->GetFilled())) {
        if (s->Run == current) return s;
        worker->Ring->PutFree(s);
    }
    return nullptr;
}
}  // namespace

TDrainResult DrainCaptureBatch(TCaptureWorker* worker, int waitMs,
                               const std::function<void(const TCaptureSlot& slot)>& onSlot) {
    if (worker->BatchDone.load() == 0) return TDrainResult::Nothing;
    if (!worker->HandOver.try_lock_for(std::chrono::milliseconds(std::max(0, waitMs))))
        return TDrainResult::Busy;
    const int count =
        std::clamp(static_cast<int>(worker->DeviceCount.load()), 0, kCaptureMaxDevices);
    TCaptureSlot* taken[kCaptureMaxDevices];
    int n = 0;
    while (n < count) {
        TCaptureSlot* s = takeCurrentSlot(worker);
        if (s == nullptr) break;
        taken[n++] = s;
    }
    TDrainResult result = TDrainResult::Taken;
    if (currentRunFailed(worker)) {
        AcknowledgeBatchFailure(worker);
        result = TDrainResult::Failed;
    } else if (n == count) {
        if (onSlot)
            for (int i = 0; i < n; ++i) onSlot(*taken[i]);
    } else {
        result = TDrainResult::Nothing;  // not a whole batch: nothing is shown
    }
    // Slots the consumer took go back in every case, so no batch, whole or
    // not, can hold the worker up for good.
    returnSlots(worker, taken, n);
    worker->BatchDone.store(0);
    SpcSetEvent(worker->Drained);
    worker->HandOver.unlock();
    return result;
}

TDrainResult DrainCaptureSlot(TCaptureWorker* worker, int waitMs,
                              const std::function<void(const TCaptureSlot& slot)>& onSlot,
                              bool samplesFirst) {
    if (!worker->HandOver.try_lock_for(std::chrono::milliseconds(std::max(0, waitMs))))
        return TDrainResult::Busy;
    TCaptureSlot* s = takeCurrentSlot(worker);
    TDrainResult result = TDrainResult::Nothing;
    if (currentRunFailed(worker) && !(samplesFirst && s != nullptr)) {
        AcknowledgeBatchFailure(worker);
        result = TDrainResult::Failed;
    } else if (s != nullptr) {
        if (onSlot) onSlot(*s);
        result = TDrainResult::Taken;
    }
    if (s != nullptr) worker->Ring->PutFree(s);
    worker->HandOver.unlock();
    return result;
}
