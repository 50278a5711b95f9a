// Worker threads of the multi-device captures: one TSyncModeTask per
// captured instrument, one TDarkTask per dark calibration, and the calls that
// run one task per device and wait for all of them together. A task runs on
// a thread of its own (TTaskThreads) or, for a capture scheduler, on the
// scheduler's long-lived worker of its instrument (TDeviceWorkers).
//
// Ownership: every task thread belongs to a TTaskThreads or a TDeviceWorkers,
// which joins it; no task thread is ever detached. A task owns its record,
// result byte and event (shared by its thread and the caller), so a caller
// that stops waiting never has a worker writing into its memory. The late
// task stays with its owner (a device worker that is still inside one when
// its scheduler quits goes to the program's retired workers), which joins it
// before the instrument library it works on is shut down (JoinCaptureTasks).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "app/capture/measure_dispatch.h"
#include "device/capture_stop.h"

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
// Stops and joins every capture and dark task (the late ones of timed-out
// waits included: each ends at its next frame) and ends every device worker
// (those of live schedulers start again at their next task); a capture on a
// thread of its own (a page's, waited for on the window thread) ends at its
// next frame before this returns. Called before the instrument library shuts
// down (the program's close).
void JoinCaptureTasks();

// A task as a device worker runs it: Execute, or Cancel for a task the worker
// will not run (its workers were ended first); either sets the task's event.
class TWorkerTask {
public:
    virtual ~TWorkerTask() = default;
    virtual void Execute() = 0;
    virtual void Cancel() = 0;
};

// Long-lived worker threads of one capture scheduler, one per instrument
// (device index): each runs the tasks handed to it in turn, so a capture
// starts no thread. A worker lives until Quit (or until JoinCaptureTasks ends
// it; the next task starts it again). Quit joins the idle workers at once; a
// worker still inside a task (the late capture of a silent instrument) goes
// to the program's retired workers, which JoinCaptureTasks joins, so quitting
// never waits for an instrument that does not answer.
class TDeviceWorkers {
public:
    TDeviceWorkers();
    ~TDeviceWorkers();  // Quit
    TDeviceWorkers(const TDeviceWorkers&) = delete;
    TDeviceWorkers& operator=(const TDeviceWorkers&) = delete;

    // Queues the task on the worker of the device (started when it has none);
    // false when no thread could be started (the task then never runs).
    bool Run(int deviceIndex, std::shared_ptr<TWorkerTask> task);
    // Ends every worker: tasks not begun are cancelled, idle workers joined,
    // busy ones retired. Run starts new workers afterwards.
    void Quit();
    // Worker threads alive.
    int Threads();

    struct TWorker;

private:
    friend void JoinCaptureTasks();
    // Takes every worker out with its quit set (for JoinCaptureTasks).
    std::vector<std::shared_ptr<TWorker>> takeAll();

    std::mutex mutex_;  // guards workers_
    std::vector<std::shared_ptr<TWorker>> workers_;
};

class TSyncModeTask : public TWorkerTask {
public:
    TSyncModeTask();  // event created not signalled, own record
    ~TSyncModeTask();
    TSyncModeTask(const TSyncModeTask&) = delete;
    TSyncModeTask& operator=(const TSyncModeTask&) = delete;

    void SetParams(int deviceIndex, int averaging, int exposureTime, int autoExposure);
    // MeasureDevice into the task's record, result byte, then the event; a
    // task given up before it began only sets its event.
    void Execute() override;
    // Result byte 0, then the event.
    void Cancel() override;
    // Its caller no longer waits: a task that has not begun never begins,
    // one that runs stops at its next frame (capture_stop.h).
    void Abandon();
    // True while the task waits for an earlier capture on its instrument to
    // end.
    bool WaitingForInstrument() const { return stop_.WaitingForInstrument(); }
    // Runs Execute on a thread of the owner that keeps the task alive; false
    // when the thread could not be created (the task then never runs).
    static bool Start(const std::shared_ptr<TSyncModeTask>& task,
                      TTaskThreads& owner = CaptureTaskThreads());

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
    std::atomic<int> state_{0};  // 0 not begun, 1 begun, 2 given up
    TCaptureStop stop_;          // requested by Abandon and by the program's end
};

class TDarkTask {
public:
    TDarkTask();
    ~TDarkTask();
    TDarkTask(const TDarkTask&) = delete;
    TDarkTask& operator=(const TDarkTask&) = delete;

    void SetDevice(int deviceIndex);
    // The engine's dark sequence when the device's SyncMode is set, else the
    // instrument's own dark command; result byte (kCaptureDone, 0, or
    // kCaptureNoCalibration), then the event.
    void Execute();
    // Its caller no longer waits: the sequence stops at its next frame and
    // its dark does not count (true), unless the dark was already whole and
    // counted (false).
    bool Abandon() { return stop_.Request(); }
    static bool Start(const std::shared_ptr<TDarkTask>& task,
                      TTaskThreads& owner = CaptureTaskThreads());

    TSpcEvent* Event() const { return event_; }
    std::uint8_t ResultByte() const { return resultByte_; }

private:
    TSpcEvent* event_;
    std::uint8_t resultByte_ = 0;
    int deviceIndex_ = -1;
    TCaptureStop stop_;  // requested by Abandon and by the program's end
};

// Result byte of a device whose capture (or dark calibration) ended well;
// 0 is a failure without a known reason.
constexpr std::uint8_t kCaptureDone = 1;
// Result byte a caller may preset for a device whose capture does not end
// in time (MeasureDevicesSync leaves it as it is then).
constexpr std::uint8_t kCaptureNoAnswer = 2;
// Result byte of a device whose capture was still waiting for an earlier
// capture on its instrument to end when the wait of MeasureDevicesSync ran
// out (the instrument is busy, it did not fail to answer).
constexpr std::uint8_t kCaptureInstrumentBusy = 3;
// Result bytes of a device whose engine refused (TCaptureRefusal): its
// calibration data could not be read; a dark calibration is needed.
constexpr std::uint8_t kCaptureNoCalibration = 4;
constexpr std::uint8_t kCaptureNeedsDark = 5;
// Result byte of a device whose capture was refused: it is taking a firmware update.
constexpr std::uint8_t kCaptureUpdating = 6;
// The result byte of a failed capture with its refusal.
std::uint8_t CaptureFailureByte(TCaptureRefusal refusal);
// The result byte of a dark calibration: kCaptureDone, kCaptureNoCalibration
// for an engine dark (sync mode) whose engine failed for its calibration
// data (engineFailure, a TEngFailure), else 0.
std::uint8_t DarkOutcomeByte(bool done, bool engine, std::int32_t engineFailure);

// Captures count devices at once, one task per device, waiting at most
// waitMs for all of them. Each task captures into a record of its own and
// the call copies it into results[i] when the task has finished in time,
// so a late task never writes into the caller's memory. Result byte i is
// that device's MeasureDevice result (left as the caller set it for a task
// that did not finish, kCaptureInstrumentBusy for one that was still
// waiting for an earlier capture on its instrument). False when a task could
// not be started or not every task finished in time. A task that did not
// finish is abandoned: its work stops at its next frame, and a capture on
// the same instrument waits for that. With workers, each task runs on its
// instrument's worker there (a task still queued when the wait runs out
// never begins), else on a new thread of CaptureTaskThreads. With answered, byte i is set
// to 1 while the call waits, as soon as device i's task has ended (for a
// window that shows the instruments' state). With abort, the wait ends as
// soon as it is set, as a wait that ran out does.
bool MeasureDevicesSync(const int* indexes, std::uint8_t* resultBytes,
                        TMeasureResult* const* results, int count, int autoExposure,
                        int exposureTime, int averaging, int waitMs = kCaptureWaitMs,
                        TDeviceWorkers* workers = nullptr,
                        std::atomic<std::uint8_t>* answered = nullptr,
                        const std::atomic<bool>* abort = nullptr);
// Dark calibration of count devices at once. Byte i of outcomes (when
// given) tells device i's end: kCaptureDone (its dark counts: it ended
// well, or it was whole before the wait ran out or was ended by abort),
// kCaptureNoCalibration (its engine's calibration data could not be read),
// kCaptureUpdating (refused: the instrument takes a firmware update),
// kCaptureNoAnswer (not ended in time or stopped: its sequence stops at its
// next frame and its dark does not count) or 0 (failed, or its task could
// not be started). True exactly when every device's outcome is
// kCaptureDone.
bool DarkCalibrateDevices(const int* indexes, int count, int waitMs = kCaptureWaitMs,
                          const std::atomic<bool>* abort = nullptr,
                          std::uint8_t* outcomes = nullptr);

// Set when the program is told to end (a termination signal): the program's
// capture waits watch it and end at once, so a run ends as Stop ends it
// however long its instruments would keep it. The captures still running
// end into their own records and are joined at the close. Never cleared by
// the program.
std::atomic<bool>& ProgramEnding();

// Capture and dark tasks that have not ended yet (late tasks of timed-out
// waits included, and tasks queued on or running on device workers).
int CaptureTasksRunning();
// Waits until no task runs; false when some still run after waitMs.
bool WaitCaptureTasksIdle(int waitMs);
