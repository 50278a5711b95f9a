#include "app/capture/capture_tasks.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <system_error>
#include <vector>

#include "base/shims.h"
#include "colour/records.h"

TTaskThreads::~TTaskThreads() { JoinAll(); }

void TTaskThreads::takeEndedLocked(std::list<TEntry>& ended) {
    for (auto it = threads_.begin(); it != threads_.end();) {
        const auto next = std::next(it);
        if (it->Done) ended.splice(ended.end(), threads_, it);
        it = next;
    }
}

bool TTaskThreads::Start(std::function<void()> work) {
    std::list<TEntry> ended;
    bool started = true;
    {
        std::lock_guard<std::mutex> g(mutex_);
        takeEndedLocked(ended);
        TEntry& entry = threads_.emplace_back();
        try {
            // The entry stays in the list until its thread has been joined.
            entry.Thread = std::thread([this, &entry, work = std::move(work)] {
                work();
                std::lock_guard<std::mutex> done(mutex_);
                entry.Done = true;
                if (--running_ == 0) idle_.notify_all();
            });
            ++running_;
        } catch (const std::system_error&) {
            threads_.pop_back();
            started = false;
        }
    }
    for (TEntry& e : ended) e.Thread.join();
    return started;
}

int TTaskThreads::Running() {
    std::lock_guard<std::mutex> g(mutex_);
    return running_;
}

bool TTaskThreads::WaitIdle(int waitMs) {
    std::unique_lock<std::mutex> g(mutex_);
    return idle_.wait_for(g, std::chrono::milliseconds(waitMs < 0 ? 0 : waitMs),
                          [this] { return running_ == 0; });
}

void TTaskThreads::JoinAll() {
    for (;;) {
        std::list<TEntry> all;
        {
            std::lock_guard<std::mutex> g(mutex_);
            if (threads_.empty()) return;
            all.splice(all.end(), threads_);
        }
        // A thread that has not ended yet still writes its entry's Done flag;
        // the entry lives in `all` until the join below.
        for (TEntry& e : all) e.Thread.join();
    }
}

TTaskThreads& CaptureTaskThreads() {
    static TTaskThreads owner;
    return owner;
}

struct TDeviceWorkers::TWorker {
    int Device = -1;
    std::thread Thread;
    std::mutex Mutex;  // guards the fields below
    std::condition_variable Wake;
    std::deque<std::shared_ptr<TWorkerTask>> Queue;
    bool Quit = false;
    bool Busy = false;   // inside a task
    bool Ended = false;  // the loop has returned
};

namespace {

using TWorkerPtr = std::shared_ptr<TDeviceWorkers::TWorker>;

// Workers per set beyond which idle workers of other instruments are ended.
constexpr std::size_t kKeptDeviceWorkers = 16;

// Every set of device workers of the program, the workers retired while
// inside a task, and the count of tasks queued or running on any worker.
// Lock order: Mutex, then a set's mutex, then a worker's; PendingMutex is
// taken alone.
struct TWorkerRegistry {
    std::mutex Mutex;  // guards Live and Retired
    std::vector<TDeviceWorkers*> Live;
    std::vector<TWorkerPtr> Retired;
    std::mutex PendingMutex;
    std::condition_variable Idle;
    int Pending = 0;

    ~TWorkerRegistry() {
        // Workers retired late in the program's life are joined before exit.
        for (TWorkerPtr& w : Retired)
            if (w->Thread.joinable()) w->Thread.join();
    }
    void taskQueued() {
        std::lock_guard<std::mutex> g(PendingMutex);
        ++Pending;
    }
    void taskEnded() {
        std::lock_guard<std::mutex> g(PendingMutex);
        if (--Pending == 0) Idle.notify_all();
    }
};

TWorkerRegistry& workerRegistry() {
    static TWorkerRegistry registry;
    return registry;
}

void deviceWorkerLoop(const TWorkerPtr& w) {
    TWorkerRegistry& registry = workerRegistry();
    for (;;) {
        std::shared_ptr<TWorkerTask> task;
        std::deque<std::shared_ptr<TWorkerTask>> cancelled;
        {
            std::unique_lock<std::mutex> g(w->Mutex);
            w->Wake.wait(g, [&] { return w->Quit || !w->Queue.empty(); });
            if (w->Quit) {
                cancelled.swap(w->Queue);
            } else {
                task = std::move(w->Queue.front());
                w->Queue.pop_front();
                w->Busy = true;
            }
        }
        if (!task) {
            for (auto& t : cancelled) {
                t->Cancel();
                t.reset();
                registry.taskEnded();
            }
            std::lock_guard<std::mutex> g(w->Mutex);
            w->Ended = true;
            return;
        }
        task->Execute();
        task.reset();  // the worker's share goes before the task counts as ended
        registry.taskEnded();
        std::lock_guard<std::mutex> g(w->Mutex);
        w->Busy = false;
    }
}

// Sets the quit of each worker; returns those inside a task, joins the others.
std::vector<TWorkerPtr> quitWorkers(std::vector<TWorkerPtr>& workers) {
    std::vector<TWorkerPtr> busy;
    for (TWorkerPtr& w : workers) {
        {
            std::lock_guard<std::mutex> g(w->Mutex);
            w->Quit = true;
            if (w->Busy) busy.push_back(w);
        }
        w->Wake.notify_all();
    }
    for (TWorkerPtr& w : workers)
        if (std::find(busy.begin(), busy.end(), w) == busy.end() && w->Thread.joinable())
            w->Thread.join();
    return busy;
}

// Hands busy workers to the retired ones and joins the retired that ended.
void retireWorkers(std::vector<TWorkerPtr> busy) {
    std::vector<TWorkerPtr> ended;
    {
        TWorkerRegistry& registry = workerRegistry();
        std::lock_guard<std::mutex> g(registry.Mutex);
        auto& retired = registry.Retired;
        for (auto it = retired.begin(); it != retired.end();) {
            bool done;
            {
                std::lock_guard<std::mutex> wg((*it)->Mutex);
                done = (*it)->Ended;
            }
            if (done) {
                ended.push_back(std::move(*it));
                it = retired.erase(it);
            } else {
                ++it;
            }
        }
        for (TWorkerPtr& w : busy) retired.push_back(std::move(w));
    }
    for (TWorkerPtr& w : ended)
        if (w->Thread.joinable()) w->Thread.join();
}

}  // namespace

TDeviceWorkers::TDeviceWorkers() {
    TWorkerRegistry& registry = workerRegistry();
    std::lock_guard<std::mutex> g(registry.Mutex);
    registry.Live.push_back(this);
}

TDeviceWorkers::~TDeviceWorkers() {
    {
        TWorkerRegistry& registry = workerRegistry();
        std::lock_guard<std::mutex> g(registry.Mutex);
        registry.Live.erase(std::remove(registry.Live.begin(), registry.Live.end(), this),
                            registry.Live.end());
    }
    Quit();
}

bool TDeviceWorkers::Run(int deviceIndex, std::shared_ptr<TWorkerTask> task) {
    if (!task) return false;
    std::vector<TWorkerPtr> idle;
    TWorkerPtr worker;
    {
        std::lock_guard<std::mutex> g(mutex_);
        for (const TWorkerPtr& w : workers_)
            if (w->Device == deviceIndex) worker = w;
        if (!worker) {
            if (workers_.size() >= kKeptDeviceWorkers) {
                // Workers of instruments no longer captured end when idle.
                for (auto it = workers_.begin(); it != workers_.end();) {
                    bool free;
                    {
                        std::lock_guard<std::mutex> wg((*it)->Mutex);
                        free = !(*it)->Busy && (*it)->Queue.empty();
                    }
                    if (free) {
                        idle.push_back(std::move(*it));
                        it = workers_.erase(it);
                    } else {
                        ++it;
                    }
                }
            }
            worker = std::make_shared<TWorker>();
            worker->Device = deviceIndex;
            try {
                worker->Thread = std::thread(deviceWorkerLoop, worker);
            } catch (const std::system_error&) {
                worker.reset();
            }
            if (worker) workers_.push_back(worker);
        }
        if (worker) {
            workerRegistry().taskQueued();
            {
                std::lock_guard<std::mutex> wg(worker->Mutex);
                worker->Queue.push_back(std::move(task));
            }
            worker->Wake.notify_one();
        }
    }
    if (!idle.empty()) retireWorkers(quitWorkers(idle));
    return worker != nullptr;
}

void TDeviceWorkers::Quit() {
    std::vector<TWorkerPtr> all;
    {
        std::lock_guard<std::mutex> g(mutex_);
        all.swap(workers_);
    }
    retireWorkers(quitWorkers(all));
}

int TDeviceWorkers::Threads() {
    std::lock_guard<std::mutex> g(mutex_);
    return static_cast<int>(workers_.size());
}

std::vector<TWorkerPtr> TDeviceWorkers::takeAll() {
    std::lock_guard<std::mutex> g(mutex_);
    std::vector<TWorkerPtr> all;
    all.swap(workers_);
    return all;
}

void JoinCaptureTasks() {
    // Nobody waits for what is joined here: it ends at its next frame.
    DevStopAllCaptures(true);
    CaptureTaskThreads().JoinAll();
    std::vector<TWorkerPtr> all;
    {
        TWorkerRegistry& registry = workerRegistry();
        std::lock_guard<std::mutex> g(registry.Mutex);
        for (TDeviceWorkers* set : registry.Live) {
            std::vector<TWorkerPtr> taken = set->takeAll();
            all.insert(all.end(), taken.begin(), taken.end());
        }
        all.insert(all.end(), registry.Retired.begin(), registry.Retired.end());
        registry.Retired.clear();
    }
    // Busy workers end after their task: joined here as well.
    for (TWorkerPtr& w : quitWorkers(all))
        if (w->Thread.joinable()) w->Thread.join();
    // Captures on threads of their own (a page's capture waited for on the
    // window thread) end at their next frame too before the stop is lifted.
    DevWaitCapturesEnded();
    DevStopAllCaptures(false);
}

namespace {

template <typename Task>
bool startTask(const std::shared_ptr<Task>& task, TTaskThreads& owner) {
    if (!task || task->Event() == nullptr) return false;
    // The thread keeps the task alive until it has run: a caller that stops
    // waiting drops its share, the thread frees the task when it ends.
    return owner.Start([task = std::shared_ptr<Task>(task)]() mutable {
        task->Execute();
        task.reset();
    });
}

}  // namespace

TSyncModeTask::TSyncModeTask()
    : event_(SpcNewEvent()), record_(SpcNewResult()), stop_(&ProgramEnding()) {}

TSyncModeTask::~TSyncModeTask() {
    SpcCloseHandle(event_);
    if (record_ != nullptr) SpcFreeResult(record_);
}

void TSyncModeTask::SetParams(int deviceIndex, int averaging, int exposureTime, int autoExposure) {
    deviceIndex_ = deviceIndex;
    averaging_ = averaging;
    exposureTime_ = exposureTime;
    autoExposure_ = static_cast<std::uint8_t>(autoExposure != 0 ? 1 : 0);
}

void TSyncModeTask::Execute() {
    int notBegun = 0;
    if (!state_.compare_exchange_strong(notBegun, 1)) {
        SpcSetEvent(event_);  // given up: nobody waits for a capture any more
        return;
    }
    const TCaptureStopScope stopScope(&stop_);
    TCaptureRefusal refusal = TCaptureRefusal::None;
    const bool ok = record_ != nullptr && MeasureDevice(deviceIndex_, record_, autoExposure_,
                                                        exposureTime_, averaging_, &refusal);
    resultByte_ = ok ? kCaptureDone : CaptureFailureByte(refusal);
    SpcSetEvent(event_);
}

void TSyncModeTask::Cancel() {
    resultByte_ = 0;
    SpcSetEvent(event_);
}

void TSyncModeTask::Abandon() {
    int notBegun = 0;
    state_.compare_exchange_strong(notBegun, 2);
    stop_.Request();
}

bool TSyncModeTask::Start(const std::shared_ptr<TSyncModeTask>& task, TTaskThreads& owner) {
    if (task && task->record_ == nullptr) return false;
    return startTask(task, owner);
}

TDarkTask::TDarkTask() : event_(SpcNewEvent()), stop_(&ProgramEnding()) {}

TDarkTask::~TDarkTask() { SpcCloseHandle(event_); }

void TDarkTask::SetDevice(int deviceIndex) { deviceIndex_ = deviceIndex; }

void TDarkTask::Execute() {
    std::uint8_t outcome = 0;
    {
        const TCaptureStopScope stopScope(&stop_);
        TDispatchDevices* api = DispatchDevices();
        // A dark sequence is a capture of its own: never beside another.
        const THeldDevice device(api, deviceIndex_, TClaim::Capture);
        if (device.refusedForUpdate()) outcome = kCaptureUpdating;
        if (device.held()) {
            const bool engine = device.fields().SyncMode != 0;
            const bool ok =
                engine ? api->EngineDarkCalibrate(deviceIndex_) : api->DarkCalibrate(deviceIndex_);
            outcome =
                DarkOutcomeByte(ok, engine, ok || !engine ? 0 : api->EngineFailure(deviceIndex_));
        }
    }
    resultByte_ = outcome;
    SpcSetEvent(event_);
}

bool TDarkTask::Start(const std::shared_ptr<TDarkTask>& task, TTaskThreads& owner) {
    return startTask(task, owner);
}

namespace {

// Waits for all n events at most waitMs, in slices: after each slice the
// events set meanwhile are marked in answered (when given), and the wait
// ends early once abort (when given) is set. True when all were set.
bool waitAllEvents(TSpcEvent* const* events, int n, int waitMs, std::atomic<std::uint8_t>* answered,
                   const std::atomic<bool>* abort) {
    if (answered == nullptr && abort == nullptr)
        return SpcWaitAllEvents(events, n, waitMs < 0 ? 0 : waitMs);
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(0, waitMs));
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        const bool allDone =
            SpcWaitAllEvents(events, n, static_cast<int>(std::clamp<long long>(left, 0, 50)));
        if (answered != nullptr)
            for (int i = 0; i < n; ++i)
                if (answered[i].load() == 0 && SpcWaitEvent(events[i], 0)) answered[i].store(1);
        if (allDone) return true;
        if (left <= 0 || (abort != nullptr && abort->load())) return false;
    }
}

}  // namespace

std::atomic<bool>& ProgramEnding() {
    static std::atomic<bool> ending{false};
    return ending;
}

bool MeasureDevicesSync(const int* indexes, std::uint8_t* resultBytes,
                        TMeasureResult* const* results, int count, int autoExposure,
                        int exposureTime, int averaging, int waitMs, TDeviceWorkers* workers,
                        std::atomic<std::uint8_t>* answered, const std::atomic<bool>* abort) {
    if (count <= 0) return true;
    if (indexes == nullptr || resultBytes == nullptr || results == nullptr) return false;
    std::vector<std::shared_ptr<TSyncModeTask>> tasks;
    std::vector<TSpcEvent*> events;
    tasks.reserve(count);
    events.reserve(count);
    bool started = true;
    for (int i = 0; i < count; ++i) {
        auto task = std::make_shared<TSyncModeTask>();
        task->SetParams(indexes[i], averaging, exposureTime, autoExposure != 0 ? 1 : 0);
        const bool queued = workers != nullptr
                                ? task->Record() != nullptr && task->Event() != nullptr &&
                                      workers->Run(indexes[i], task)
                                : TSyncModeTask::Start(task);
        if (!queued) {
            started = false;
            break;
        }
        events.push_back(task->Event());
        tasks.push_back(std::move(task));
    }
    const bool allDone =
        waitAllEvents(events.data(), static_cast<int>(events.size()), waitMs, answered, abort);
    // Results of the tasks that have ended; a late task keeps writing only
    // into its own record and stays with its owner until joined.
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        if (!SpcWaitEvent(tasks[i]->Event(), 0)) {
            // Nobody waits for it any more: one still queued never begins,
            // one that runs stops at its next frame, into its own record.
            if (tasks[i]->WaitingForInstrument()) resultBytes[i] = kCaptureInstrumentBusy;
            tasks[i]->Abandon();
            continue;
        }
        resultBytes[i] = tasks[i]->ResultByte();
        if (tasks[i]->ResultByte() == kCaptureDone && results[i] != nullptr)
            SpcCopyResult(results[i], tasks[i]->Record());
    }
    return started && allDone;
}

bool DarkCalibrateDevices(const int* indexes, int count, int waitMs, const std::atomic<bool>* abort,
                          std::uint8_t* outcomes) {
    if (count <= 0) return true;
    if (indexes == nullptr) return false;
    if (outcomes != nullptr) std::fill(outcomes, outcomes + count, std::uint8_t{0});
    std::vector<std::shared_ptr<TDarkTask>> tasks;
    std::vector<TSpcEvent*> events;
    bool started = true;
    for (int i = 0; i < count; ++i) {
        auto task = std::make_shared<TDarkTask>();
        task->SetDevice(indexes[i]);
        if (!TDarkTask::Start(task)) {
            started = false;
            break;
        }
        events.push_back(task->Event());
        tasks.push_back(std::move(task));
    }
    waitAllEvents(events.data(), static_cast<int>(events.size()), waitMs, nullptr, abort);
    // One rule for the whole and each instrument: the calibration succeeded
    // exactly when every instrument's dark counts.
    bool allOk = started;
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        std::uint8_t outcome = kCaptureDone;
        if (SpcWaitEvent(tasks[i]->Event(), 0))
            outcome = tasks[i]->ResultByte();
        else if (tasks[i]->Abandon())
            outcome = kCaptureNoAnswer;  // its sequence stops at its next frame
        if (outcomes != nullptr) outcomes[i] = outcome;
        allOk = allOk && outcome == kCaptureDone;
    }
    return allOk;
}

std::uint8_t CaptureFailureByte(TCaptureRefusal refusal) {
    switch (refusal) {
        case TCaptureRefusal::NoCalibration:
            return kCaptureNoCalibration;
        case TCaptureRefusal::NeedsDark:
            return kCaptureNeedsDark;
        case TCaptureRefusal::Updating:
            return kCaptureUpdating;
        case TCaptureRefusal::None:
            break;
    }
    return 0;
}

std::uint8_t DarkOutcomeByte(bool done, bool engine, std::int32_t engineFailure) {
    if (done) return kCaptureDone;
    if (engine && CaptureRefusalOf(engineFailure) == TCaptureRefusal::NoCalibration)
        return kCaptureNoCalibration;
    return 0;
}

int CaptureTasksRunning() {
    TWorkerRegistry& registry = workerRegistry();
    int pending;
    {
        std::lock_guard<std::mutex> g(registry.PendingMutex);
        pending = registry.Pending;
    }
    return CaptureTaskThreads().Running() + pending;
}

bool WaitCaptureTasksIdle(int waitMs) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, waitMs));
    if (!CaptureTaskThreads().WaitIdle(waitMs)) return false;
    TWorkerRegistry& registry = workerRegistry();
    std::unique_lock<std::mutex> g(registry.PendingMutex);
    return registry.Idle.wait_until(g, deadline, [&] { return registry.Pending == 0; });
}
