// Worker threads of the multi-device captures: one TSyncModeTask per
// captured instrument, one TDarkTask per dark calibration, and the calls that
// run one task per device and wait for all of them together.
//
// Ownership: every task thread belongs to a TTaskThreads, which joins it; no
// task thread is ever detached. A task owns its record, result byte and event
// (shared by its thread and the caller), so a caller that stops waiting never
// has a worker writing into its memory. The late task stays with its owner,
// which joins it before the instrument library it works on is shut down
// (JoinCaptureTasks).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "app/capture/measure_dispatch.h"

struct TMeasureResult;
class TSpcEvent;

// Owner of short-lived worker threads: starts them, counts those that still
// run and joins them (finished ones whenever a new one starts, all of them
// on JoinAll and on destruction).
class TTaskThreads {
public:
    TTaskThreads() = default;
    ~TTaskThreads();  // JoinAll
    TTaskThreads(const TTaskThreads&) = delete;
    TTaskThreads& operator=(const TTaskThreads&) = delete;

    // Runs work on a new thread owned here; false when no thread could be
    // started (work then never runs).
    bool Start(std::function<void()> work);
    // Threads whose work has not ended.
    int Running();
    // Waits until no work runs; false when some still runs after waitMs.
    bool WaitIdle(int waitMs);
    // Joins every thread, also those started meanwhile, until none is left.
    void JoinAll();

private:
    struct TEntry {
        std::thread Thread;
        bool Done = false;  // set by the thread as its last step (under mutex_)
    };
    // Moves the entries of ended threads into `ended` (caller holds mutex_).
    void takeEndedLocked(std::list<TEntry>& ended);

    std::mutex mutex_;  // guards threads_ and running_
    std::condition_variable idle_;
    std::list<TEntry> threads_;
    int running_ = 0;
};

// The owner of the capture and dark tasks of the program.
TTaskThreads& CaptureTaskThreads();
// Joins every capture and dark task (the late ones of timed-out waits
// included). Called before the instrument library shuts down.
void JoinCaptureTasks();

class TSyncModeTask {
public:
    TSyncModeTask();  // event created not signalled, own record
    ~TSyncModeTask();
    TSyncModeTask(const TSyncModeTask&) = delete;
    TSyncModeTask& operator=(const TSyncModeTask&) = delete;

    void SetParams(int deviceIndex, int averaging, int exposureTime, int autoExposure);
    // MeasureDevice into the task's record, result byte, then the event.
    void Execute();
    // Runs Execute on a thread of the owner that keeps the task alive; false
    // when the thread could not be created (the task then never runs).
    static bool Start(const std::shared_ptr<TSyncModeTask>& task, TTaskThreads& owner = CaptureTaskThreads());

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
    static bool Start(const std::shared_ptr<TDarkTask>& task, TTaskThreads& owner = CaptureTaskThreads());

    TSpcEvent* Event() const { return event_; }
    std::uint8_t ResultByte() const { return resultByte_; }

private:
    TSpcEvent* event_;
    std::uint8_t resultByte_ = 0;
    int deviceIndex_ = -1;
};

// Captures count devices at once, one task per device, waiting at most
// waitMs for all of them. Each task captures into a record of its own and
// the call copies it into results[i] when the task has finished in time,
// so a late task never writes into the caller's memory. Result byte i is
// that device's MeasureDevice result (left as the caller set it for a task
// that did not finish). False when a task could not be started or not every
// task finished in time.
bool MeasureDevicesSync(const int* indexes, std::uint8_t* resultBytes, TMeasureResult* const* results, int count,
                        int autoExposure, int exposureTime, int averaging, int waitMs = kCaptureWaitMs);
// Dark calibration of count devices at once; false when a task could not
// be started, the wait ran out or any device's dark calibration failed.
bool DarkCalibrateDevices(const int* indexes, int count, int waitMs = kCaptureWaitMs);

// Capture and dark tasks that have not ended yet (late tasks of timed-out
// waits included).
int CaptureTasksRunning();
// Waits until no task runs; false when some still run after waitMs.
bool WaitCaptureTasksIdle(int waitMs);
