// Worker threads of the multi-device captures: one TSyncModeTask per
// captured instrument, one TDarkTask per dark calibration. A task runs on a
// detached thread that shares the task with the caller; the task owns its
// record, result byte and event, so a caller that stops waiting never has a
// worker writing into its memory: the last owner frees the task.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

struct TMeasureResult;
class TSpcEvent;

// Counts the task threads that have not ended.
class TCaptureTaskCount {
public:
    void add();
    void remove();
    int running();
    bool waitIdle(int waitMs);

private:
    std::mutex mutex_;  // guards running_
    std::condition_variable idle_;
    int running_ = 0;
};
TCaptureTaskCount& CaptureTaskRegistry();

class TSyncModeTask {
public:
    TSyncModeTask();  // event created not signalled, own record
    ~TSyncModeTask();
    TSyncModeTask(const TSyncModeTask&) = delete;
    TSyncModeTask& operator=(const TSyncModeTask&) = delete;

    void SetParams(int deviceIndex, int averaging, int exposureTime, int autoExposure);
    // MeasureDevice into the task's record, result byte, then the event.
    void Execute();
    // Runs Execute on a new thread that keeps the task alive; false when the
    // thread could not be created (the task then never runs).
    static bool Start(const std::shared_ptr<TSyncModeTask>& task);

    TSpcEvent* Event() const { return event_; }
    // Read only after the event is set.
    std::uint8_t ResultByte() const { return resultByte_; }
    TMeasureResult* Record() const { return record_; }

private:
    TSpcEvent* event_;
    std::uint8_t autoExposure_ = 0;
    std::uint8_t resultByte_ = 0;
    int exposureTime_ = 0;
    int deviceIndex_ = -1;
    int averaging_ = 1;
    TMeasureResult* record_;
};

class TDarkTask {
public:
    TDarkTask();
    ~TDarkTask();
    TDarkTask(const TDarkTask&) = delete;
    TDarkTask& operator=(const TDarkTask&) = delete;

    void SetDevice(int deviceIndex);
    // The engine's dark sequence when the device's SyncMode is set, else the
    // instrument's own dark command; result byte, then the event.
    void Execute();
    static bool Start(const std::shared_ptr<TDarkTask>& task);

    TSpcEvent* Event() const { return event_; }
    std::uint8_t ResultByte() const { return resultByte_; }

private:
    TSpcEvent* event_;
    std::uint8_t resultByte_ = 0;
    int deviceIndex_ = -1;
};
