#include "app/capture/capture_tasks.h"

#include <chrono>
#include <system_error>
#include <vector>

#include "colour/records.h"
#include "colour/shims.h"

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
    return idle_.wait_for(g, std::chrono::milliseconds(waitMs < 0 ? 0 : waitMs), [this] { return running_ == 0; });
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

void JoinCaptureTasks() { CaptureTaskThreads().JoinAll(); }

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

TSyncModeTask::TSyncModeTask() : event_(SpcNewEvent()), record_(SpcNewResult()) {}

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
    const bool ok = record_ != nullptr && MeasureDevice(deviceIndex_, record_, autoExposure_, exposureTime_, averaging_);
    resultByte_ = ok ? 1 : 0;
    SpcSetEvent(event_);
}

bool TSyncModeTask::Start(const std::shared_ptr<TSyncModeTask>& task, TTaskThreads& owner) {
    if (task && task->record_ == nullptr) return false;
    return startTask(task, owner);
}

TDarkTask::TDarkTask() : event_(SpcNewEvent()) {}

TDarkTask::~TDarkTask() { SpcCloseHandle(event_); }

void TDarkTask::SetDevice(int deviceIndex) { deviceIndex_ = deviceIndex; }

void TDarkTask::Execute() {
    bool ok = false;
    if (TDispatchDevices* api = DispatchDevices()) {
        TDispatchDeviceFields fields;
        if (api->Hold(deviceIndex_, &fields)) {
            ok = fields.SyncMode != 0 ? api->EngineDarkCalibrate(deviceIndex_) : api->DarkCalibrate(deviceIndex_);
            api->Release(deviceIndex_);
        }
    }
    resultByte_ = ok ? 1 : 0;
    SpcSetEvent(event_);
}

bool TDarkTask::Start(const std::shared_ptr<TDarkTask>& task, TTaskThreads& owner) { return startTask(task, owner); }

bool MeasureDevicesSync(const int* indexes, std::uint8_t* resultBytes, TMeasureResult* const* results, int count,
                        int autoExposure, int exposureTime, int averaging, int waitMs) {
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
        if (!TSyncModeTask::Start(task)) {
            started = false;
            break;
        }
        events.push_back(task->Event());
        tasks.push_back(std::move(task));
    }
    const bool allDone =
        SpcWaitAllEvents(events.data(), static_cast<int>(events.size()), waitMs < 0 ? 0 : waitMs);
    // Results of the tasks that have ended; a late task keeps writing only
    // into its own record and stays with its owner until joined.
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        if (!SpcWaitEvent(tasks[i]->Event(), 0)) continue;
        resultBytes[i] = tasks[i]->ResultByte();
        if (tasks[i]->ResultByte() != 0 && results[i] != nullptr) SpcCopyResult(results[i], tasks[i]->Record());
    }
    return started && allDone;
}

bool DarkCalibrateDevices(const int* indexes, int count, int waitMs) {
    if (count <= 0) return true;
    if (indexes == nullptr) return false;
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
    if (!SpcWaitAllEvents(events.data(), static_cast<int>(events.size()), waitMs < 0 ? 0 : waitMs)) return false;
    bool allOk = started;
    for (const auto& task : tasks) allOk = allOk && task->ResultByte() != 0;
    return allOk;
}

int CaptureTasksRunning() { return CaptureTaskThreads().Running(); }

bool WaitCaptureTasksIdle(int waitMs) { return CaptureTaskThreads().WaitIdle(waitMs); }
