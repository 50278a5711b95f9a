#include "device/capture_stop.h"

#include <set>

namespace {

thread_local TCaptureStop* tCurrentStop = nullptr;
std::atomic<int> gStopAll{0};

// Captures in progress (TCaptureStopScope objects alive, on any thread).
std::mutex gScopesMutex;  // guards gScopes
std::condition_variable gScopesEnded;
int gScopes = 0;

// The claims some capture waits for, so that DevStopAllCaptures can wake
// them. Lock order: a stop's waitMutex_ or gWaitedMutex, then a claim's
// mutex_; a waiter registers while it holds neither of its claim's locks.
std::mutex gWaitedMutex;  // guards gWaited
std::multiset<TCaptureClaim*> gWaited;

// Registers a claim as waited for (by this thread's capture, when it has a
// stop) for the object's life.
class TWaitRegistration {
public:
    TWaitRegistration(TCaptureClaim* claim, TCaptureStop* stop, TCaptureClaim** stopSlot,
                      std::mutex* stopMutex)
        : claim_(claim), slot_(stopSlot), stopMutex_(stopMutex) {
        {
            std::lock_guard<std::mutex> g(gWaitedMutex);
            gWaited.insert(claim_);
        }
        if (stop != nullptr) {
            std::lock_guard<std::mutex> g(*stopMutex_);
            *slot_ = claim_;
        }
    }
    ~TWaitRegistration() {
        if (slot_ != nullptr) {
            std::lock_guard<std::mutex> g(*stopMutex_);
            *slot_ = nullptr;
        }
        std::lock_guard<std::mutex> g(gWaitedMutex);
        gWaited.erase(gWaited.find(claim_));
    }
    TWaitRegistration(const TWaitRegistration&) = delete;
    TWaitRegistration& operator=(const TWaitRegistration&) = delete;

private:
    TCaptureClaim* claim_;
    TCaptureClaim** slot_;
    std::mutex* stopMutex_;
};

}  // namespace

bool TCaptureStop::Request() {
    int state = kRunning;
    if (!state_.compare_exchange_strong(state, kStopRequested) && state == kCommitted) return false;
    // The registration ends under waitMutex_ before the claim's wait
    // returns, so a claim seen here is still alive.
    std::lock_guard<std::mutex> g(waitMutex_);
    if (waitingOn_ != nullptr) waitingOn_->wake();
    return true;
}

bool TCaptureStop::Commit() {
    if (alsoWhen_ && alsoWhen_->load()) return false;
    int state = kRunning;
    return state_.compare_exchange_strong(state, kCommitted) || state == kCommitted;
}

TCaptureStopScope::TCaptureStopScope(TCaptureStop* stop) : previous_(tCurrentStop) {
    tCurrentStop = stop;
    std::lock_guard<std::mutex> g(gScopesMutex);
    ++gScopes;
}

TCaptureStopScope::~TCaptureStopScope() {
    tCurrentStop = previous_;
    {
        std::lock_guard<std::mutex> g(gScopesMutex);
        --gScopes;
    }
    gScopesEnded.notify_all();
}

void DevWaitCapturesEnded() {
    std::unique_lock<std::mutex> g(gScopesMutex);
    gScopesEnded.wait(g, [] { return gScopes == 0; });
}

bool DevCaptureStopRequested() {
    return gStopAll.load() > 0 || (tCurrentStop != nullptr && tCurrentStop->Requested());
}

bool DevCaptureCommit() {
    if (gStopAll.load() > 0) return false;
    return tCurrentStop == nullptr || tCurrentStop->Commit();
}

void DevStopAllCaptures(bool on) {
    gStopAll.fetch_add(on ? 1 : -1);
    if (!on) return;
    std::lock_guard<std::mutex> g(gWaitedMutex);
    for (TCaptureClaim* claim : gWaited) claim->wake();
}

void TCaptureClaim::wake() {
    // Taken so that a waiter between its look at the stop and its sleep
    // cannot miss the notification.
    { std::lock_guard<std::mutex> lock(mutex_); }
    released_.notify_all();
}

bool TCaptureClaim::Acquire() {
    const std::thread::id self = std::this_thread::get_id();
    TCaptureStop* stop = tCurrentStop;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (depth_ > 0 && owner_ == self) {
            ++depth_;
            return true;
        }
    }
    const TWaitRegistration registration(this, stop, stop ? &stop->waitingOn_ : nullptr,
                                         stop ? &stop->waitMutex_ : nullptr);
    std::unique_lock<std::mutex> lock(mutex_);
    while (depth_ > 0) {
        if (DevCaptureStopRequested()) {
            if (stop) stop->waiting_.store(false);
            return false;
        }
        if (stop) stop->waiting_.store(true);
        released_.wait(lock);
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
