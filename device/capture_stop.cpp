#include "device/capture_stop.h"

#include <chrono>

namespace {

thread_local TCaptureStop* tCurrentStop = nullptr;
std::atomic<int> gStopAll{0};

// How often a capture waiting for its instrument looks at its own stop,
// which is set from another thread without waking it.
constexpr std::chrono::milliseconds kClaimStopLook{20};

}  // namespace

TCaptureStopScope::TCaptureStopScope(TCaptureStop* stop) : previous_(tCurrentStop) {
    tCurrentStop = stop;
}

TCaptureStopScope::~TCaptureStopScope() { tCurrentStop = previous_; }

bool DevCaptureStopRequested() {
    return gStopAll.load() > 0 || (tCurrentStop != nullptr && tCurrentStop->Requested());
}

void DevStopAllCaptures(bool on) { gStopAll.fetch_add(on ? 1 : -1); }

bool TCaptureClaim::Acquire() {
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock<std::mutex> lock(mutex_);
    if (depth_ > 0 && owner_ == self) {
        ++depth_;
        return true;
    }
    TCaptureStop* stop = tCurrentStop;
    while (depth_ > 0) {
        if (DevCaptureStopRequested()) {
            if (stop) stop->waiting_.store(false);
            return false;
        }
        if (stop) stop->waiting_.store(true);
        released_.wait_for(lock, kClaimStopLook);
    }
    if (stop) stop->waiting_.store(false);
    if (DevCaptureStopRequested()) return false;
    owner_ = self;
    depth_ = 1;
    return true;
}

void TCaptureClaim::Release() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (depth_ == 0 || owner_ != std::this_thread::get_id()) return;
        if (--depth_ > 0) return;
        owner_ = std::thread::id();
    }
    released_.notify_all();
}
