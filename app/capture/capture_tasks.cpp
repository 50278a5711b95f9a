#include "app/capture/capture_tasks.h"

#include <chrono>
#include <system_error>
#include <thread>

#include "app/capture/measure_dispatch.h"
#include "colour/records.h"
#include "colour/shims.h"

void TCaptureTaskCount::add() {
    std::lock_guard<std::mutex> g(mutex_);
    ++running_;
}

void TCaptureTaskCount::remove() {
    std::lock_guard<std::mutex> g(mutex_);
    if (--running_ == 0) idle_.notify_all();
}

int TCaptureTaskCount::running() {
    std::lock_guard<std::mutex> g(mutex_);
    return running_;
}

bool TCaptureTaskCount::waitIdle(int waitMs) {
    std::unique_lock<std::mutex> g(mutex_);
    return idle_.wait_for(g, std::chrono::milliseconds(waitMs < 0 ? 0 : waitMs), [this] { return running_ == 0; });
}

TCaptureTaskCount& CaptureTaskRegistry() {
    static TCaptureTaskCount registry;
    return registry;
}

namespace {

template <typename Task>
bool startTask(const std::shared_ptr<Task>& task) {
    if (!task || task->Event() == nullptr) return false;
    CaptureTaskRegistry().add();
    try {
        std::thread([task = std::shared_ptr<Task>(task)]() mutable {
            task->Execute();
            task.reset();  // the last owner frees the task
            CaptureTaskRegistry().remove();
        }).detach();
    } catch (const std::system_error&) {
        CaptureTaskRegistry().remove();
        return false;
    }
    return true;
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

bool TSyncModeTask::Start(const std::shared_ptr<TSyncModeTask>& task) {
    if (task && task->record_ == nullptr) return false;
    return startTask(task);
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

bool TDarkTask::Start(const std::shared_ptr<TDarkTask>& task) { return startTask(task); }
