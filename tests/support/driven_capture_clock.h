// A capture scheduler's clock in a test's hand, for pages whose runs sample
// at an interval: time moves only by Advance; Settle returns once the
// controller has seen the new time, handled what fell due and waits again,
// and BatchesDone once the worker has finished every batch posted to it.
// Hold keeps the controller from taking its commands until Release, as a
// controller that is slow to wake would.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "app/capture/capture_scheduler.h"
#include "base/shims.h"

class TDrivenCaptureClock final : public TCaptureClock {
public:
    std::int64_t NowMs() override {
        std::lock_guard<std::mutex> g(mutex_);
        return now_;
    }
    bool WaitEvent(TSpcEvent* event, std::int64_t untilMs, int) override {
        std::unique_lock<std::mutex> g(mutex_);
        for (;;) {
            if (!held_ && SpcWaitEvent(event, 0)) return true;
            if (untilMs >= 0 && now_ >= untilMs) return false;
            waiting_ = true;
            seen_ = generation_;
            changed_.notify_all();
            changed_.wait_for(g, std::chrono::milliseconds(1));  // also polls the event
            waiting_ = false;
        }
    }
    void Advance(std::int64_t ms) {
        std::lock_guard<std::mutex> g(mutex_);
        now_ += ms;
        ++generation_;
        changed_.notify_all();
    }
    // Returns once the controller waits with its commands held; false when
    // it did not come back to its wait within 10 s.
    bool Hold() {
        {
            std::lock_guard<std::mutex> g(mutex_);
            held_ = true;
        }
        Advance(0);
        return Settle();
    }
    void Release() {
        std::lock_guard<std::mutex> g(mutex_);
        held_ = false;
        ++generation_;
        changed_.notify_all();
    }
    // False when the controller did not come back to its wait within 10 s.
    bool Settle() {
        std::unique_lock<std::mutex> g(mutex_);
        return changed_.wait_for(g, std::chrono::seconds(10),
                                 [this] { return waiting_ && seen_ == generation_; });
    }
    // Advance, Settle, then the worker's batches done (their slots handed
    // over); false when either took more than 10 s.
    bool Step(TCaptureScheduler* scheduler, std::int64_t ms) {
        Advance(ms);
        return Settle() && BatchesDone(scheduler);
    }
    static bool BatchesDone(TCaptureScheduler* scheduler) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (scheduler->Worker->PendingStarts.load() != 0) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

private:
    std::mutex mutex_;  // guards the fields below
    std::condition_variable changed_;
    std::int64_t now_ = 0;
    std::int64_t generation_ = 0;
    std::int64_t seen_ = -1;
    bool waiting_ = false;
    bool held_ = false;
};
