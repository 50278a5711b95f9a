// Continuous and timed capture of the connected instruments on two plain
// threads per scheduler: the controller takes start, stop and quit commands
// and decides when batches run (back to back, or on its own timer); the
// worker captures every device of the run at once and hands one slot per
// device to the page through a TFFRing under the hand-over mutex.
//
// The program's batch capture runs each instrument's capture on a worker
// thread of that instrument which lives as long as the scheduler
// (TDeviceWorkers), so a batch starts no thread.
//
// Ownership: the page owns the scheduler (CreateCaptureScheduler,
// DestroyCaptureScheduler); the scheduler owns its worker; the worker owns
// the 32 slots and their records, its 16 result records, ring, queue, mutex,
// events and device workers. The worker thread makes the records and slots
// at its first run (megabytes of buffers), so a start never waits for them.
// Both threads are joined before anything they use is freed; quitting the
// scheduler ends its device workers (one still inside a late capture is
// retired and joined by JoinCaptureTasks).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "app/capture/timed_mutex.h"
#include "base/shims.h"
#include "device/msg_queue.h"

struct TDevice;
struct TMeasureResult;
class TDeviceWorkers;

constexpr int kCaptureMaxDevices = 16;
constexpr int kCaptureSlotCount = 32;
// Room for an instrument's serial text in a slot (the device's own field size).
constexpr int kCaptureSerialSize = 32;

constexpr std::uint16_t kCaptureCmdStart = 1;
constexpr std::uint16_t kCaptureCmdStop = 2;
constexpr std::uint16_t kCaptureCmdQuit = 4;

// Captures count devices at once: result byte i = 1 when device i was
// captured into results[i]. False when the batch as a whole failed (a
// capture did not end within the time limit). Signature of MeasureDevicesSync
// with its time limit.
using TBatchCapture = std::function<bool(
    const int* indexes, std::uint8_t* resultBytes, TMeasureResult* const* results, int count,
    int autoExposure, int exposureTime, int averaging, int waitMs)>;
// Device index of a device object (DevIndexBySerial of its serial); -1 when none.
using TDeviceIndexLookup = std::function<int(TDevice* device)>;

// Every time limit and pause of a scheduler. The defaults are those of the
// program; tests shorten them.
struct TCaptureTiming {
    int FirstTickMs = 1000;       // timed mode: first batch this long after the start
    int ControllerWaitMs = 3000;  // controller's idle wait before it re-tests Quit
    int WorkerWaitMs = 1000;      // worker's idle wait before it re-tests Quit
    int HandOverWaitMs = 50;      // worker's wait for the hand-over mutex and for free slots
    int SlotPollMs = 10;          // pause between tries for a free slot
    int BatchPauseMs = 150;       // continuous mode: pause after each batch
    int DrainRetestMs = 20;  // continuous mode: longest wait for the page's drain before re-testing
    int StopPolls = 101;     // StopCapture and StopCaptureWorker: tries ...
    int StopPollMs = 100;    // ... this far apart
    int CaptureWaitMs = 60000;  // limit of one batch's capture
};

// The controller's clock: the time its timer runs on, and the wait on its
// wake-up event until a time of that clock. The program's clock is the
// steady clock (SteadyCaptureClock); tests drive one by hand.
class TCaptureClock {
public:
    virtual ~TCaptureClock() = default;
    virtual std::int64_t NowMs() = 0;
    // Waits until the event is set or the clock reaches untilMs (-1: no
    // time); the steady clock also gives up after maxWaitMs. True when the
    // event is set.
    virtual bool WaitEvent(TSpcEvent* event, std::int64_t untilMs, int maxWaitMs) = 0;
};
TCaptureClock& SteadyCaptureClock();

// Hooks of a scheduler: how a batch is captured, how device objects map to
// device indexes, which clock the timer runs on and how the worker makes its
// records (null when there is no memory; freed with SpcFreeResult). Empty
// members take the program's own (MeasureDevicesSync on the scheduler's
// device workers, the device API of the dispatch, the steady clock and
// SpcNewResult); a clock given here must outlive the scheduler.
struct TCaptureHooks {
    TBatchCapture Capture;
    TDeviceIndexLookup IndexOf;
    TCaptureClock* Clock = nullptr;
    std::function<TMeasureResult*()> NewRecord;
};

// How a capture sets its exposure.
enum class TExposureMode : std::uint8_t {
    Manual,  // the given time
    Auto,    // the instrument finds the time
};

// The exposure of a capture: its mode and the time in the instrument's own
// unit, or tagged with its unit (read in both modes; the manual one captures
// with it). Set and read as one value, so that a batch beside a change never
// pairs one exposure's mode with another's time (the manual mode with the
// automatic mode's placeholder time); aligned to its size, so that the one
// atomic word holding it needs no lock.
struct alignas(8) TCaptureExposure {
    TExposureMode Mode = TExposureMode::Manual;
    std::int32_t Time = 0;
    bool operator==(const TCaptureExposure&) const = default;
};
constexpr TExposureMode ExposureModeOf(bool automatic) {
    return automatic ? TExposureMode::Auto : TExposureMode::Manual;
}
// The instrument calls' auto-exposure flag of a mode (1: auto).
constexpr int AutoExposureFlag(TExposureMode mode) { return mode == TExposureMode::Auto ? 1 : 0; }

// How a scheduler runs its batches.
enum class TCaptureRunMode : std::uint8_t {
    Continuous,  // batch after batch until stopped; the page drains each batch
    Timed,       // one batch per timer tick; the page takes one slot at a time
};

// One run of a scheduler, as a page starts it.
struct TCaptureRequest {
    TCaptureRunMode Mode = TCaptureRunMode::Timed;
    // Timed runs: the timer's period (0: a single tick), and whether the run
    // goes on until stopped or ends at the tick that finds TargetCount
    // samples taken.
    int PeriodMs = 0;
    bool Endless = false;
    int TargetCount = 0;
    TCaptureExposure Exposure{};
    // The instruments of the run (at most 16) in the page's order: device
    // objects, or device indexes where Devices is null. A device object is
    // only looked up (under the device-list lock) while StartCapture runs;
    // the scheduler keeps none.
    TDevice* const* Devices = nullptr;
    const int* Indexes = nullptr;
    int Count = 0;
    // The instruments' serial texts in the same order (may be null): the run
    // copies them, and every slot carries its instrument's, so a failed slot
    // is named without the device object.
    const char* const* Serials = nullptr;
    // Allocate the worker's result records anew (the worker makes the slots
    // at its first run whatever this says).
    bool AllocateResults = false;
};

// One buffer handed to a page.
struct TCaptureSlot {
    std::int32_t Sequence;   // worker's slot counter when the worker took the slot
    TMeasureResult* Result;  // the slot's own record
    std::int32_t Device;     // position of the device in the run (0 .. count - 1)
    std::int32_t Failed;     // 1: the device's capture failed; Result holds nothing new
    std::uint8_t Outcome;    // the device's result byte: kCaptureDone, or why it failed
    std::int32_t Run;        // number of the run whose batch filled it (StartCapture counts)
    char Serial[kCaptureSerialSize];  // serial text of its instrument, copied at the run's start
};

struct TCaptureRunConfig {
    int DeviceCount = 0;
    int DeviceIndexes[kCaptureMaxDevices] = {};
    std::int32_t Run = 0;  // the run's number (TCaptureWorker::StartedRun)
    char Serials[kCaptureMaxDevices][kCaptureSerialSize] = {};
    bool ResetRing = false;  // refill the free list before the next batch
    bool AllocateResults = false;
};

struct TCaptureWorker {
    std::atomic<std::int32_t> Running{0};
    std::atomic<std::int32_t> StopRequested{0};
    std::atomic<std::int32_t> Continuous{0};
    TFFRing* Ring = nullptr;
    // The exposure of the next batches (StartCapture, SetCaptureExposure):
    // each batch reads it once, mode and time together.
    std::atomic<TCaptureExposure> Exposure{TCaptureExposure{}};
    std::atomic<std::int32_t> SlotCounter{0};
    std::atomic<std::int32_t> DeviceCount{0};
    // Number of the last run StartCapture began (counts from 1). A batch, a
    // slot or a failure of an earlier run is never handed to the page: a
    // batch the last run left behind, or its failure, is dropped by the
    // first drain of the next.
    std::atomic<std::int32_t> StartedRun{0};
    // Per-device records that the batch capture fills; worker thread only.
    TMeasureResult* Results[kCaptureMaxDevices] = {};
    // The 32 slots handed to the page through Ring, each with its record:
    // made by the worker thread at its first run (a record that could not be
    // made is tried again at the next run; a run without all of them
    // captures nothing). Written by the worker thread only; the page reaches
    // a slot only through Ring.
    TCaptureSlot* Slots = nullptr;
    // Result of the batches: 0 after a failed batch until the consumer has
    // seen it (AcknowledgeBatchFailure); written under HandOver.
    std::atomic<std::uint8_t> LastBatchOk{1};
    std::atomic<std::uint8_t> FailurePending{0};
    std::atomic<std::int32_t> FailedRun{0};  // run of the published failure; under HandOver
    std::atomic<std::int32_t> Quit{0};
    // Start commands posted (StartWorkerBatch) and not finished yet; one
    // that the full queue lost is not counted. Lowered after the batch's
    // slots or failure were published.
    std::atomic<std::int32_t> PendingStarts{0};
    TMsgQ* Commands = nullptr;
    // Held by whoever touches the filled slots, LastBatchOk and BatchDone.
    TTimedMutex HandOver;
    // Guards Run (the configuration of the next run, written by StartCapture).
    std::mutex Lock;
    TCaptureRunConfig Run;
    TSpcEvent* Wake = nullptr;
    TSpcEvent* Drained = nullptr;  // set by the consumer when it clears BatchDone
    std::thread Thread;
    std::atomic<std::uint8_t> BatchDone{0};

    TCaptureTiming Timing;
    TCaptureHooks Hooks;
    // One capture thread per instrument for the program's batch capture
    // (also for a hook that captures through MeasureDevicesSync).
    TDeviceWorkers* DeviceWorkers = nullptr;
    // Counters for tests and benchmarks.
    std::atomic<std::int64_t> Batches{0};     // batch captures started
    std::atomic<std::int64_t> LoopPasses{0};  // passes of the continuous loop
};

struct TCaptureScheduler {
    std::atomic<std::int32_t> Running{0};
    // The run's request, written by StartCapture.
    std::atomic<std::int32_t> Continuous{0};
    std::atomic<std::int32_t> Endless{0};
    std::atomic<std::int32_t> PeriodMs{0};
    std::atomic<std::int32_t> TargetCount{0};
    TCaptureWorker* Worker = nullptr;
    std::atomic<std::int32_t> DeviceCount{0};
    std::atomic<std::int32_t> ContinuousRun{0};
    std::atomic<std::int32_t> Quit{0};
    // Start commands the controller has taken (each StartCapture posts one,
    // which Worker->StartedRun counts).
    std::atomic<std::int32_t> StartsTaken{0};
    TMsgQ* Commands = nullptr;
    // Held by StartCapture while it prepares a run.
    std::mutex Lock;
    TSpcEvent* Wake = nullptr;
    std::thread Thread;
    // Controller thread only: the timed run's next tick (on Clock, ms); -1
    // when no timer runs.
    std::int64_t NextTickMs = -1;
    TCaptureClock* Clock = nullptr;  // not owned

    TCaptureTiming Timing;
    std::atomic<std::int64_t> Ticks{0};  // timer ticks handled
};

// Creates a scheduler and its worker with both threads running (null
// timing or hooks take the defaults).
TCaptureScheduler* CreateCaptureScheduler(const TCaptureTiming* timing = nullptr,
                                          const TCaptureHooks* hooks = nullptr);
// Quits (when not done yet), joins both threads and frees everything.
void DestroyCaptureScheduler(TCaptureScheduler* scheduler);
TCaptureWorker* CreateCaptureWorker(const TCaptureTiming* timing = nullptr,
                                    const TCaptureHooks* hooks = nullptr);
void DestroyCaptureWorker(TCaptureWorker* worker);

// Prepares the requested run and posts start.
void StartCapture(TCaptureScheduler* scheduler, const TCaptureRequest& request);
// Changes the exposure of a run's next batches, mode and time at once.
void SetCaptureExposure(TCaptureScheduler* scheduler, const TCaptureExposure& exposure);
// Posts stop and waits for Running to clear; true when it cleared.
bool StopCapture(TCaptureScheduler* scheduler);
void QuitCaptureScheduler(TCaptureScheduler* scheduler);
// Quits (when not done yet) and waits until both threads have ended; the
// scheduler stays until DestroyCaptureScheduler. The program calls it before
// the instrument library shuts down, so no thread of a scheduler talks to an
// instrument after that.
void JoinCaptureScheduler(TCaptureScheduler* scheduler);
void PostSchedulerCommand(TCaptureScheduler* scheduler, std::uint16_t command);
void PostStopCommand(TCaptureScheduler* scheduler);
// False when the worker's queue was full and the command is lost.
bool PostWorkerCommand(TCaptureWorker* worker, std::uint16_t command);
void QuitCaptureWorker(TCaptureWorker* worker);
void StartWorkerBatch(TCaptureWorker* worker, int deviceCount);
bool StopCaptureWorker(TCaptureWorker* worker);

// What a page's drain found.
enum class TDrainResult {
    Nothing,  // no batch (continuous) or no slot (timed) waiting
    Busy,     // the hand-over mutex was not free within the wait
    Failed,   // a batch failed: show the connection error; the failure is acknowledged
    Taken,    // slots were handed to the callback and returned to the free list
};
// Continuous mode (view page): when BatchDone is set, takes the batch's one
// slot per device and hands each to the callback (in device order; a slot
// may be marked Failed), returns them to the free list and clears BatchDone.
TDrainResult DrainCaptureBatch(TCaptureWorker* worker, int waitMs,
                               const std::function<void(const TCaptureSlot& slot)>& onSlot);
// Timed mode (logging page): takes one filled slot. A failed batch is
// answered first; with samplesFirst the slots still filled are taken first
// and the failure is answered once none is left (no good sample is lost).
TDrainResult DrainCaptureSlot(TCaptureWorker* worker, int waitMs,
                              const std::function<void(const TCaptureSlot& slot)>& onSlot,
                              bool samplesFirst = false);
// Marks a failed batch as seen (the caller holds HandOver): LastBatchOk is 1 again.
void AcknowledgeBatchFailure(TCaptureWorker* worker);
// No batch of the scheduler's run will come any more: the controller has
// taken the run's start and runs it no more (stopped, or its timed run found
// its target), and the worker has finished every batch posted to it. Read
// before a drain, it tells that what the drain finds is all the run has
// left. Called by the thread that starts the runs.
bool CaptureRunEnded(const TCaptureScheduler* scheduler);
