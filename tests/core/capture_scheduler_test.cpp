#include "app/capture/capture_scheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/capture/capture_tasks.h"
#include "colour/records.h"
#include "fake_dispatch_devices.h"
#include "support/driven_capture_clock.h"

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t msSince(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

// Short limits for the tests; the waits that only bound an idle thread stay
// long, so a quit that relied on them would show.
TCaptureTiming fastTiming() {
    TCaptureTiming t;
    t.FirstTickMs = 30;
    t.ControllerWaitMs = 60000;
    t.WorkerWaitMs = 60000;
    t.HandOverWaitMs = 20;
    t.SlotPollMs = 1;
    t.BatchPauseMs = 1;
    t.DrainRetestMs = 20;
    t.StopPolls = 5000;
    t.StopPollMs = 1;
    t.CaptureWaitMs = 100;
    return t;
}

// Batch capture stand-in: every device's record gets Lux = 1000 x batch +
// index; the test decides failures, devices that fail, and can block a batch.
struct FakeBatch {
    std::atomic<int> batches{0};
    std::atomic<int> succeeded{0};  // batches past the failure check that succeeded
    std::atomic<bool> failAll{false};
    std::atomic<int> failDevice{-1};
    std::atomic<bool> block{false};
    std::atomic<bool> inside{false};
    TSpcEvent* release = SpcNewEvent();
    std::mutex mutex;  // guards times
    std::vector<std::int64_t> times;
    Clock::time_point start = Clock::now();

    ~FakeBatch() { SpcCloseHandle(release); }

    TCaptureHooks hooks() {
        TCaptureHooks h;
        h.Capture = [this](const int* indexes, std::uint8_t* bytes, TMeasureResult* const* results,
                           int count, int, int, int, int) {
            const int b = batches.fetch_add(1) + 1;
            {
                std::lock_guard<std::mutex> g(mutex);
                times.push_back(msSince(start));
            }
            if (block.load()) {
                inside.store(true);
                SpcWaitEvent(release, -1);
            }
            if (failAll.load()) return false;
            for (int i = 0; i < count; ++i) {
                bytes[i] = i == failDevice.load() ? 0 : 1;
                results[i]->Lux = static_cast<float>(1000 * b + indexes[i]);
            }
            succeeded.fetch_add(1);
            return true;
        };
        return h;
    }
};

struct SchedulerDeleter {
    void operator()(TCaptureScheduler* s) const { DestroyCaptureScheduler(s); }
};
using SchedulerPtr = std::unique_ptr<TCaptureScheduler, SchedulerDeleter>;

SchedulerPtr makeScheduler(FakeBatch& fake, const TCaptureTiming& timing = fastTiming()) {
    TCaptureHooks hooks = fake.hooks();
    return SchedulerPtr(CreateCaptureScheduler(&timing, &hooks));
}

void startContinuous(TCaptureScheduler* s, const std::vector<int>& indexes, bool allocate = true) {
    StartCapture(s, {.Mode = TCaptureRunMode::Continuous,
                     .PeriodMs = 2000,
                     .Endless = true,
                     .TargetCount = 10,
                     .Indexes = indexes.data(),
                     .Count = static_cast<int>(indexes.size()),
                     .AllocateResults = allocate});
}

void startTimed(TCaptureScheduler* s, int periodMs, int target, bool endless, int device = 0) {
    StartCapture(s, {.Mode = TCaptureRunMode::Timed,
                     .PeriodMs = periodMs,
                     .Endless = endless,
                     .TargetCount = target,
                     .Indexes = &device,
                     .Count = 1,
                     .AllocateResults = true});
}

template <typename Pred>
bool waitFor(Pred pred, int ms = 10000) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (!pred()) {
        if (Clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Drains one whole continuous batch; the values per device in order.
std::vector<float> drainBatch(TCaptureWorker* w, std::vector<int>* failed = nullptr,
                              std::vector<int>* sequences = nullptr) {
    std::vector<float> values;
    TDrainResult r = TDrainResult::Nothing;
    waitFor([&] {
        r = DrainCaptureBatch(w, 100, [&](const TCaptureSlot& slot) {
            values.push_back(slot.Result->Lux);
            if (failed && slot.Failed) failed->push_back(slot.Device);
            if (sequences) sequences->push_back(slot.Sequence);
        });
        return r == TDrainResult::Taken || r == TDrainResult::Failed;
    });
    return values;
}

// The logging page: drains one timed slot every few milliseconds.
class LogPage {
public:
    explicit LogPage(TCaptureWorker* w)
        : thread_([this, w] {
              while (!stop_.load()) {
                  if (DrainCaptureSlot(w, 100, [this](const TCaptureSlot& slot) {
                          last_.store(slot.Result->Lux);
                      }) == TDrainResult::Taken)
                      taken_.fetch_add(1);
                  std::this_thread::sleep_for(std::chrono::milliseconds(2));
              }
          }) {}
    ~LogPage() {
        stop_.store(true);
        thread_.join();
    }
    int taken() const { return taken_.load(); }
    float last() const { return last_.load(); }

private:
    std::atomic<bool> stop_{false};
    std::atomic<int> taken_{0};
    std::atomic<float> last_{0};
    std::thread thread_;
};

TEST(CaptureScheduler, ContinuousBatchesReachThePageInDeviceOrder) {
    FakeBatch fake;
    auto s = makeScheduler(fake);
    startContinuous(s.get(), {4, 9, 2});
    std::vector<int> seq;
    const auto first = drainBatch(s->Worker, nullptr, &seq);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(seq, (std::vector<int>{1, 2, 3}));
    const int b = static_cast<int>(first[0]) / 1000;
    EXPECT_EQ(first, (std::vector<float>{1000.0f * b + 4, 1000.0f * b + 9, 1000.0f * b + 2}));
    const auto second = drainBatch(s->Worker);
    ASSERT_EQ(second.size(), 3u);
    EXPECT_GT(second[0], first[0]);
    EXPECT_TRUE(StopCapture(s.get()));
    EXPECT_EQ(s->Running.load(), 0);
    EXPECT_TRUE(waitFor([&] { return s->Worker->Running.load() == 0; }));
}

// The records of a run (the slots handed to the page, megabytes of
// buffers) are made by the worker, never by the thread that starts the run
// (the window's). A run whose records cannot be made captures nothing and
// hands the page nothing; the next start makes them.
TEST(CaptureScheduler, RecordsAreMadeOffTheStartingThreadAndARunWithoutThemCapturesNothing) {
    FakeBatch fake;
    std::mutex mutex;  // guards makers
    std::vector<std::thread::id> makers;
    std::atomic<bool> noMemory{true};
    TCaptureHooks hooks = fake.hooks();
    hooks.NewRecord = [&]() -> TMeasureResult* {
        {
            std::lock_guard<std::mutex> g(mutex);
            makers.push_back(std::this_thread::get_id());
        }
        return noMemory.load() ? nullptr : SpcNewResult();
    };
    const TCaptureTiming timing = fastTiming();
    SchedulerPtr s(CreateCaptureScheduler(&timing, &hooks));
    const auto madeHere = [&] {
        std::lock_guard<std::mutex> g(mutex);
        return std::count(makers.begin(), makers.end(), std::this_thread::get_id());
    };
    startContinuous(s.get(), {0, 1});
    EXPECT_EQ(madeHere(), 0);
    // The worker has tried to make them and given the run up.
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard<std::mutex> g(mutex);
        return !makers.empty() && s->Worker->PendingStarts.load() == 0;
    }));
    EXPECT_EQ(fake.batches.load(), 0);
    EXPECT_EQ(DrainCaptureBatch(s->Worker, 100, nullptr), TDrainResult::Nothing);
    EXPECT_TRUE(StopCapture(s.get()));

    noMemory = false;
    startContinuous(s.get(), {0, 1});
    EXPECT_EQ(drainBatch(s->Worker).size(), 2u);
    EXPECT_TRUE(StopCapture(s.get()));
    EXPECT_EQ(madeHere(), 0);
}

// Every batch captures with an exposure one call set: mode changes beside
// a continuous run (the page's Auto and Manual buttons) never pair the
// manual mode with the automatic mode's placeholder time, which an
// instrument would take as a time of its own unit outside its range.
TEST(CaptureScheduler, EveryBatchTakesTheModeAndTimeOfOneChange) {
    static constexpr TCaptureExposure kAuto{TExposureMode::Auto, 13};
    static constexpr TCaptureExposure kManual{TExposureMode::Manual, 300};
    FakeBatch fake;
    std::atomic<int> batches{0};
    std::atomic<int> mixed{0};
    TCaptureHooks hooks = fake.hooks();
    hooks.Capture = [inner = hooks.Capture, &batches, &mixed](
                        const int* indexes, std::uint8_t* bytes, TMeasureResult* const* results,
                        int count, int autoExposure, int time, int averaging, int waitMs) {
        const auto isSet = [&](const TCaptureExposure& set) {
            return autoExposure == AutoExposureFlag(set.Mode) && time == set.Time;
        };
        if (!isSet(kAuto) && !isSet(kManual)) mixed.fetch_add(1);
        batches.fetch_add(1);
        return inner(indexes, bytes, results, count, autoExposure, time, averaging, waitMs);
    };
    const TCaptureTiming timing = fastTiming();
    SchedulerPtr s(CreateCaptureScheduler(&timing, &hooks));
    const int device = 0;
    StartCapture(s.get(), {.Mode = TCaptureRunMode::Continuous,
                           .Endless = true,
                           .Exposure = kAuto,
                           .Indexes = &device,
                           .Count = 1,
                           .AllocateResults = true});
    std::atomic<bool> done{false};
    std::thread presses([&] {
        for (long i = 0; !done.load(); ++i) SetCaptureExposure(s.get(), i % 2 ? kManual : kAuto);
    });
    while (batches.load() < 300) drainBatch(s->Worker);
    done = true;
    presses.join();
    EXPECT_TRUE(StopCapture(s.get()));
    EXPECT_EQ(mixed.load(), 0) << "of " << batches.load() << " batches";
}

TEST(CaptureScheduler, TwoInstancesRunIndependently) {
    FakeBatch fakeA, fakeB;
    auto a = makeScheduler(fakeA);
    auto b = makeScheduler(fakeB);
    startContinuous(a.get(), {1});
    startTimed(b.get(), 20, 0, true, 7);
    LogPage page(b->Worker);
    EXPECT_EQ(drainBatch(a->Worker).size(), 1u);
    ASSERT_TRUE(waitFor([&] { return fakeB.batches.load() >= 3; }));
    EXPECT_TRUE(StopCapture(a.get()));
    // A batch that had begun before the stop still ends.
    ASSERT_TRUE(waitFor([&] { return a->Worker->Running.load() == 0; }));
    const int aBatches = fakeA.batches.load();
    // B keeps ticking with A stopped; A's worker gets none of B's ticks.
    const int bNow = fakeB.batches.load();
    ASSERT_TRUE(waitFor([&] { return fakeB.batches.load() >= bNow + 3; }));
    EXPECT_EQ(fakeA.batches.load(), aBatches);
    EXPECT_EQ(a->Ticks.load(), 0);
    ASSERT_TRUE(waitFor([&] { return page.taken() >= 3; }));
    EXPECT_EQ(static_cast<int>(page.last()) % 1000, 7);
    EXPECT_TRUE(StopCapture(b.get()));
}

using DrivenClock = TDrivenCaptureClock;

// A timed run on the driven clock: the test moves the time, lets the
// controller and the worker finish what fell due and drains like the
// logging page.
class DrivenRun {
public:
    DrivenRun() {
        TCaptureHooks hooks = fake.hooks();
        hooks.Clock = &clock;
        TCaptureTiming timing = fastTiming();
        timing.FirstTickMs = 1000;  // the program's delay
        scheduler.reset(CreateCaptureScheduler(&timing, &hooks));
    }
    void start(int devices, int periodMs, int target, bool endless) {
        TCaptureScheduler* s = scheduler.get();
        std::vector<int> indexes(static_cast<std::size_t>(devices));
        for (int i = 0; i < devices; ++i) indexes[static_cast<std::size_t>(i)] = i;
        StartCapture(s, {.Mode = TCaptureRunMode::Timed,
                         .PeriodMs = periodMs,
                         .Endless = endless,
                         .TargetCount = target,
                         .Indexes = indexes.data(),
                         .Count = devices,
                         .AllocateResults = true});
        step(0);
    }
    // Moves the clock; returns once every batch that fell due has run and
    // its slots were drained.
    void step(std::int64_t ms) {
        clock.Advance(ms);
        ASSERT_TRUE(clock.Settle());
        ASSERT_TRUE(waitFor([&] { return scheduler->Worker->Running.load() == 0; }));
        while (DrainCaptureSlot(scheduler->Worker, 100, nullptr) == TDrainResult::Taken) {
        }
    }
    std::int64_t ticks() const { return scheduler->Ticks.load(); }

    FakeBatch fake;
    DrivenClock clock;
    SchedulerPtr scheduler;
};

TEST(CaptureScheduler, TimedModeFirstTickAfterTheDelayThenEveryPeriod) {
    DrivenRun run;
    run.start(1, 5000, 0, true);
    // The first tick 1000 ms after the start, then one every 5000 ms; a
    // millisecond earlier there is none.
    const struct {
        std::int64_t StepMs;
        std::int64_t Ticks;
    } steps[] = {{999, 0}, {1, 1}, {4999, 1}, {1, 2}, {4999, 2}, {1, 3}};
    std::int64_t now = 0;
    for (const auto& step : steps) {
        run.step(step.StepMs);
        now += step.StepMs;
        EXPECT_EQ(run.ticks(), step.Ticks) << "at " << now << " ms";
        EXPECT_EQ(run.fake.batches.load(), step.Ticks) << "at " << now << " ms";
    }
    EXPECT_TRUE(StopCapture(run.scheduler.get()));
}

// A counted run: every tick reads the slots of the batches already run; the
// tick that finds the target still posts its batch and ends the run, and
// later ticks start nothing.
TEST(CaptureScheduler, TargetCountEndsTheTimedRunAfterTheTickThatFindsIt) {
    const struct {
        int Devices;
        int Target;
        int Batches;
    } cases[] = {
        {1, 3, 4},  // ticks find 0, 1, 2, 3
        {1, 0, 1},  // the first tick finds the target
        {2, 3, 3},  // ticks find 0, 2, 4: the counter steps past the target
        {2, 4, 3},  // ticks find 0, 2, 4
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Devices << " device(s), target " << c.Target);
        DrivenRun run;
        run.start(c.Devices, 100, c.Target, false);
        run.step(1000);
        for (int tick = 1; tick < c.Batches + 2; ++tick) run.step(100);
        EXPECT_EQ(run.ticks(), c.Batches + 2);
        EXPECT_EQ(run.fake.batches.load(), c.Batches);
        EXPECT_EQ(run.scheduler->Running.load(), 0);
        EXPECT_EQ(run.scheduler->Worker->SlotCounter.load(), c.Batches * c.Devices);
        EXPECT_TRUE(StopCapture(run.scheduler.get()));
    }
}

TEST(CaptureScheduler, StopDuringABatchReturnsAtOnceAndTheBatchIsStillHandedOver) {
    FakeBatch fake;
    fake.block = true;
    auto s = makeScheduler(fake);
    startContinuous(s.get(), {0, 1});
    ASSERT_TRUE(waitFor([&] { return fake.inside.load(); }));
    EXPECT_TRUE(StopCapture(s.get()));
    EXPECT_EQ(fake.batches.load(), 1);  // the batch is still capturing
    EXPECT_EQ(s->Worker->BatchDone.load(), 0);
    SpcSetEvent(fake.release);
    EXPECT_EQ(drainBatch(s->Worker).size(), 2u);
    EXPECT_TRUE(waitFor([&] { return s->Worker->Running.load() == 0; }));
    EXPECT_EQ(fake.batches.load(), 1);
}

TEST(CaptureScheduler, QuitEndsBothThreadsAtOnce) {
    FakeBatch fake;
    TCaptureTiming t = fastTiming();  // idle waits of 60 s
    for (bool run : {false, true}) {
        auto s = makeScheduler(fake, t);
        if (run) {
            startContinuous(s.get(), {0, 1, 2});
            ASSERT_TRUE(waitFor([&] { return s->Worker->BatchDone.load() != 0; }));
        }
        const auto t0 = Clock::now();
        s.reset();  // quit, join, free (the page's stop is skipped on purpose)
        EXPECT_LT(msSince(t0), 5000);
    }
}

TEST(CaptureScheduler, FailedDeviceHandsOverItsSlotMarkedFailed) {
    FakeBatch fake;
    fake.failDevice = 1;
    auto s = makeScheduler(fake);
    startContinuous(s.get(), {0, 1, 2});
    for (int k = 0; k < 3; ++k) {
        std::vector<int> failed;
        EXPECT_EQ(drainBatch(s->Worker, &failed).size(), 3u);
        EXPECT_EQ(failed, std::vector<int>{1});
    }
    EXPECT_EQ(s->Worker->LastBatchOk.load(), 1);
    EXPECT_TRUE(StopCapture(s.get()));
}

TEST(CaptureScheduler, FailedContinuousBatchIsReportedAndReturnsItsSlots) {
    FakeBatch fake;
    fake.failAll = true;
    auto s = makeScheduler(fake);
    startContinuous(s.get(), {0, 1, 2});
    EXPECT_TRUE(waitFor(
        [&] { return DrainCaptureBatch(s->Worker, 100, nullptr) == TDrainResult::Failed; }));
    EXPECT_TRUE(waitFor([&] { return s->Worker->Running.load() == 0; }));
    EXPECT_EQ(fake.batches.load(), 1);  // the run ended with the failed batch
    // The hand-over mutex is free and all six slots are back in the free list.
    ASSERT_TRUE(s->Worker->HandOver.try_lock());
    int free = 0;
    std::vector<void*> slots;
    while (void* slot = s->Worker->Ring->GetFree()) slots.push_back(slot), ++free;
    for (void* slot : slots) s->Worker->Ring->PutFree(slot);
    s->Worker->HandOver.unlock();
    EXPECT_EQ(free, 6);
    EXPECT_TRUE(StopCapture(s.get()));
    // A new run after reconnecting works again.
    fake.failAll = false;
    startContinuous(s.get(), {0, 1, 2}, false);
    EXPECT_EQ(drainBatch(s->Worker).size(), 3u);
    EXPECT_TRUE(StopCapture(s.get()));
}

// What a run leaves behind is not the next run's. A failed batch nobody
// drained (the page had stopped its drain: the stop was on its way) does not
// end the next run at its first drain, and a slot names the instrument by
// the serial its own run copied, whatever the page lists by then.
TEST(CaptureScheduler, ARunsLeftoversAreNotTheNextRuns) {
    FakeBatch fake;
    auto s = makeScheduler(fake);
    fake.failAll = true;
    startContinuous(s.get(), {0, 1, 2});
    ASSERT_TRUE(waitFor([&] { return s->Worker->FailurePending.load() == 1; }));
    EXPECT_TRUE(StopCapture(s.get()));
    ASSERT_TRUE(waitFor([&] { return s->Worker->Running.load() == 0; }));

    const auto run = [&](const std::vector<int>& indexes, const char* const* serials) {
        StartCapture(s.get(), {.Mode = TCaptureRunMode::Continuous,
                               .Endless = true,
                               .Indexes = indexes.data(),
                               .Count = static_cast<int>(indexes.size()),
                               .Serials = serials});
    };
    // Slots of each run, "serial" or "serial failed", until a batch is taken.
    using Names = std::vector<std::string>;
    const auto drained = [&] {
        Names seen;
        TDrainResult r = TDrainResult::Nothing;
        waitFor([&] {
            seen.clear();
            r = DrainCaptureBatch(s->Worker, 100, [&](const TCaptureSlot& slot) {
                seen.push_back(std::string(slot.Serial) + (slot.Failed ? " failed" : ""));
            });
            return r == TDrainResult::Taken || r == TDrainResult::Failed;
        });
        return r == TDrainResult::Failed ? Names{"batch failed"} : seen;
    };
    fake.failAll = false;
    fake.failDevice = 1;
    const char* first[3] = {"SIM00001", "SIM00002", "SIM00003"};
    run({0, 1, 2}, first);
    EXPECT_EQ(drained(), (Names{"SIM00001", "SIM00002 failed", "SIM00003"}));
    // The run's next batch waits for a drain that never comes.
    ASSERT_TRUE(waitFor([&] { return s->Worker->BatchDone.load() == 1; }));
    EXPECT_TRUE(StopCapture(s.get()));
    ASSERT_TRUE(waitFor([&] { return s->Worker->Running.load() == 0; }));

    fake.failDevice = -1;
    const char* second[2] = {"SIM00004", "SIM00002"};
    run({3, 1}, second);
    EXPECT_EQ(drained(), (Names{"SIM00004", "SIM00002"}));
    EXPECT_TRUE(StopCapture(s.get()));
}

TEST(CaptureScheduler, TimedFailureStaysUntilSeenAndLoggingGoesOn) {
    FakeBatch fake;
    fake.failAll = true;
    auto s = makeScheduler(fake);
    startTimed(s.get(), 20, 0, true);
    // The first batch has failed (not merely started) before the light comes back.
    ASSERT_TRUE(waitFor([&] { return s->Worker->LastBatchOk.load() == 0; }));
    fake.failAll = false;
    // Later ticks succeed and fill both slots, yet the page still learns of
    // the failure first; the failed batch's slots were not lost.
    ASSERT_TRUE(waitFor([&] { return fake.batches.load() >= 3; }));
    EXPECT_EQ(s->Worker->LastBatchOk.load(), 0);
    EXPECT_EQ(DrainCaptureSlot(s->Worker, 100, nullptr), TDrainResult::Failed);
    int taken = 0;
    EXPECT_TRUE(waitFor([&] {
        if (DrainCaptureSlot(s->Worker, 100, nullptr) == TDrainResult::Taken) ++taken;
        return taken >= 4;
    }));
    EXPECT_TRUE(StopCapture(s.get()));
}

// The logging page takes the samples captured before a failed batch first
// and learns of the failure once none is left.
TEST(CaptureScheduler, TimedSamplesBeforeAFailureAreTakenFirstWhenAsked) {
    FakeBatch fake;
    auto s = makeScheduler(fake);
    startTimed(s.get(), 20, 0, true);
    // Both slots filled; one taken, so that the worker can run the next batch.
    // (A batch counted but not yet past its failure check would fail too.)
    ASSERT_TRUE(waitFor([&] { return fake.succeeded.load() >= 2; }));
    fake.failAll = true;
    ASSERT_EQ(DrainCaptureSlot(s->Worker, 100, nullptr, true), TDrainResult::Taken);
    ASSERT_TRUE(waitFor([&] { return s->Worker->LastBatchOk.load() == 0; }));
    EXPECT_EQ(DrainCaptureSlot(s->Worker, 100, nullptr, true), TDrainResult::Taken);
    EXPECT_EQ(DrainCaptureSlot(s->Worker, 100, nullptr, true), TDrainResult::Failed);
    EXPECT_EQ(s->Worker->LastBatchOk.load(), 1);
    EXPECT_TRUE(StopCapture(s.get()));
}

TEST(CaptureScheduler, TimedTickFindsTheHandOverTakenAndCapturesNothing) {
    FakeBatch fake;
    auto s = makeScheduler(fake);
    startTimed(s.get(), 10, 0, true);
    ASSERT_TRUE(waitFor([&] { return fake.batches.load() >= 1; }));
    {
        std::unique_lock<TTimedMutex> page(
            s->Worker->HandOver);  // a page drains for longer than the worker waits
        const int batches = fake.batches.load();
        const auto ticks = s->Ticks.load();
        EXPECT_TRUE(waitFor([&] { return s->Ticks.load() >= ticks + 3; }));
        EXPECT_EQ(fake.batches.load(), batches);
    }
    int taken = 0;
    EXPECT_TRUE(waitFor([&] {
        if (DrainCaptureSlot(s->Worker, 100, nullptr) == TDrainResult::Taken) ++taken;
        return taken >= 3;
    }));
    EXPECT_TRUE(StopCapture(s.get()));
}

TEST(CaptureScheduler, StalledConsumerLeavesTheWorkerIdle) {
    FakeBatch fake;
    auto s = makeScheduler(fake);
    std::vector<int> all;
    for (int i = 0; i < 16; ++i) all.push_back(i);
    startContinuous(s.get(), all);
    ASSERT_TRUE(waitFor([&] { return s->Worker->BatchDone.load() != 0; }));
    const auto start = Clock::now();
    const auto passes = s->Worker->LoopPasses.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the page does not drain
    const auto after = s->Worker->LoopPasses.load();
    const std::int64_t elapsed = msSince(start);
    EXPECT_EQ(fake.batches.load(), 1);
    // One pass per 20 ms wait, not a spin. The waits never end early, so
    // however late this thread wakes, the passes stay within the time.
    EXPECT_LE(after - passes, elapsed / fastTiming().DrainRetestMs + 2);
    EXPECT_EQ(drainBatch(s->Worker).size(), 16u);
    EXPECT_EQ(drainBatch(s->Worker).size(), 16u);
    EXPECT_TRUE(StopCapture(s.get()));
}

// The scheduler on the dispatch: three instruments, one of which never
// answers; the batch fails after the (short) limit and the page is told.
TEST(CaptureScheduler, SilentInstrumentFailsTheBatchThroughTheDispatch) {
    FakeDispatchDevices api;
    DispatchFixtureScope scope(&api);
    api.add(0, "RX410N", 258);
    api.add(1, "RX410N", 258).Hang = true;
    api.add(2, "RX410N", 258);
    TCaptureTiming t = fastTiming();
    t.CaptureWaitMs = 50;
    auto s = SchedulerPtr(CreateCaptureScheduler(&t, nullptr));
    TDevice* devices[3] = {FakeDispatchDevices::object(0), FakeDispatchDevices::object(1),
                           FakeDispatchDevices::object(2)};
    StartCapture(s.get(), {.Mode = TCaptureRunMode::Continuous,
                           .Endless = true,
                           .Devices = devices,
                           .Count = 3,
                           .AllocateResults = true});
    EXPECT_TRUE(waitFor(
        [&] { return DrainCaptureBatch(s->Worker, 100, nullptr) == TDrainResult::Failed; }));
    EXPECT_TRUE(StopCapture(s.get()));
    s.reset();
    api.releaseHangs();
    EXPECT_TRUE(WaitCaptureTasksIdle(10000));
}

TEST(CaptureScheduler, ContinuousCaptureThroughTheDispatch) {
    FakeDispatchDevices api;
    DispatchFixtureScope scope(&api);
    for (int i = 0; i < 4; ++i) api.add(i, "RX410N", 259).Level = 10 * (i + 1);
    TCaptureTiming t = fastTiming();
    t.CaptureWaitMs = 10000;
    auto s = SchedulerPtr(CreateCaptureScheduler(&t, nullptr));
    const int indexes[4] = {3, 2, 1, 0};
    StartCapture(s.get(), {.Mode = TCaptureRunMode::Continuous,
                           .Endless = true,
                           .Exposure = {TExposureMode::Auto, 13},
                           .Indexes = indexes,
                           .Count = 4,
                           .AllocateResults = true});
    EXPECT_EQ(drainBatch(s->Worker), (std::vector<float>{40, 30, 20, 10}));
    EXPECT_TRUE(StopCapture(s.get()));
    s.reset();
    EXPECT_TRUE(WaitCaptureTasksIdle(10000));
    EXPECT_EQ(api.log().front().substr(2), "Averaged ae=1 exp=13 n=1");
}

// Each instrument is captured on one worker thread of its own for as long
// as the scheduler lives; JoinCaptureTasks ends them (before the instrument
// library shuts down) and the next batch starts new ones.
TEST(CaptureScheduler, EachInstrumentKeepsItsWorkerThreadUntilTheTasksAreJoined) {
    FakeDispatchDevices api;
    DispatchFixtureScope scope(&api);
    for (int i = 0; i < 3; ++i) api.add(i, "RX410N", 259);
    TCaptureTiming t = fastTiming();
    t.CaptureWaitMs = 10000;
    auto s = SchedulerPtr(CreateCaptureScheduler(&t, nullptr));
    startContinuous(s.get(), {0, 1, 2});
    for (int batch = 0; batch < 4; ++batch) EXPECT_EQ(drainBatch(s->Worker).size(), 3u);
    EXPECT_TRUE(StopCapture(s.get()));
    // The batch under way when the stop came ends first.
    ASSERT_TRUE(waitFor([&] { return s->Worker->Running.load() == 0; }));
    EXPECT_EQ(s->Worker->DeviceWorkers->Threads(), 3);
    std::vector<std::thread::id> first;
    for (int i = 0; i < 3; ++i) {
        const auto ids = api.captureThreads(i);
        ASSERT_GE(ids.size(), 4u);
        EXPECT_EQ(std::count(ids.begin(), ids.end(), ids.front()), static_cast<long>(ids.size()))
            << i;
        EXPECT_NE(ids.front(), std::this_thread::get_id());
        EXPECT_EQ(std::count(first.begin(), first.end(), ids.front()), 0) << i;
        first.push_back(ids.front());
    }

    JoinCaptureTasks();
    EXPECT_EQ(s->Worker->DeviceWorkers->Threads(), 0);
    EXPECT_EQ(CaptureTasksRunning(), 0);
    const std::size_t before = api.captureThreads(1).size();
    startContinuous(s.get(), {0, 1, 2});
    // The first drain may take a batch the stopped run left behind.
    for (int batch = 0; batch < 2; ++batch) EXPECT_EQ(drainBatch(s->Worker).size(), 3u);
    EXPECT_TRUE(StopCapture(s.get()));
    ASSERT_TRUE(waitFor([&] { return s->Worker->Running.load() == 0; }));
    EXPECT_EQ(s->Worker->DeviceWorkers->Threads(), 3);
    const auto again = api.captureThreads(1);
    ASSERT_GT(again.size(), before);
    EXPECT_EQ(std::count(again.begin() + static_cast<long>(before), again.end(), again.back()),
              static_cast<long>(again.size() - before));
    s.reset();
    EXPECT_TRUE(WaitCaptureTasksIdle(10000));
}

// A silent instrument holds its worker: the next batch's capture of it waits
// behind the late one and is given up when the batch runs out of time, so the
// instrument is asked once. Quitting the scheduler does not wait for it; the
// late capture writes only into its own record and is joined by
// JoinCaptureTasks once it ends.
TEST(CaptureScheduler, CaptureQueuedBehindASilentInstrumentIsGivenUpAndQuitDoesNotWait) {
    FakeDispatchDevices api;
    DispatchFixtureScope scope(&api);
    api.add(0, "RX410N", 258);
    api.add(1, "RX410N", 258).Hang = true;
    TCaptureTiming t = fastTiming();
    t.CaptureWaitMs = 300;  // long enough for the first capture to begin on a loaded machine
    auto s = SchedulerPtr(CreateCaptureScheduler(&t, nullptr));
    for (int run = 0; run < 2; ++run) {
        startContinuous(s.get(), {0, 1});
        EXPECT_TRUE(waitFor(
            [&] { return DrainCaptureBatch(s->Worker, 100, nullptr) == TDrainResult::Failed; }));
        EXPECT_TRUE(StopCapture(s.get()));
    }
    s.reset();  // returns although device 1 still hangs
    EXPECT_GE(CaptureTasksRunning(), 1);
    api.releaseHangs();
    EXPECT_TRUE(WaitCaptureTasksIdle(10000));
    JoinCaptureTasks();
    const auto log = api.log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "1 Measure ae=0 exp=0"), 1);
}

}  // namespace

namespace {

// The program joins a page's scheduler before the instrument library shuts
// down, while the page (and the scheduler) live on: after the join no
// capture starts and none is still inside the library.
TEST(CaptureSchedulerJoin, NoCaptureRunsAfterTheJoinAndTheSchedulerIsFreedLater) {
    FakeBatch fake;
    SchedulerPtr s = makeScheduler(fake);
    fake.block.store(true);
    startContinuous(s.get(), {0, 1});
    ASSERT_TRUE(waitFor([&] { return fake.inside.load(); }));
    std::atomic<bool> released{false};
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        released.store(true);
        SpcSetEvent(fake.release);
    });
    JoinCaptureScheduler(s.get());
    // The capture inside the library had ended before the join returned.
    EXPECT_TRUE(released.load());
    const int batches = fake.batches.load();
    EXPECT_FALSE(s->Thread.joinable());
    release.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(fake.batches.load(), batches);
    JoinCaptureScheduler(s.get());  // again: nothing to do
    s.reset();
}

}  // namespace
