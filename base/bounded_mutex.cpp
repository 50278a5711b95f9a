/*
 * Takes and releases a TBoundedMutex: the owner taking it again only raises depth_, and any other
 * thread waits on free_ until depth_ is zero or the deadline passes. Unlock wakes one waiter once
 * depth_ falls to zero.
 */
#include "base/bounded_mutex.h"

bool TBoundedMutex::acquire(const std::chrono::steady_clock::time_point* deadline) {
    std::unique_lock<std::mutex> g(mutex_);
    const std::thread::id me = std::this_thread::get_id();
    if (depth_ > 0 && owner_ == me) {
        ++depth_;
        return true;
    }
    const auto isFree = [this] { return depth_ == 0; };
    if (deadline == nullptr)
        free_.wait(g, isFree);
    else if (!free_.wait_until(g, *deadline, isFree))
        return false;
    owner_ = me;
    depth_ = 1;
    return true;
}

void TBoundedMutex::unlock() {
    {
        std::lock_guard<std::mutex> g(mutex_);
        if (depth_ == 0 || owner_ != std::this_thread::get_id()) return;  // not ours
        if (--depth_ > 0) return;
        owner_ = std::thread::id();
    }
    // Notified after the guard is released, so the woken waiter need not block on mutex_.
    free_.notify_one();
}
