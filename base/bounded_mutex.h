// A mutex whose waits can be bounded, built on a plain mutex and a condition
// variable. std::timed_mutex waits through a clock-based lock call that
// ThreadSanitizer does not follow (it then reports every unlock as one of an
// unlocked mutex); this one it follows. Like the platform mutexes it stands
// in for, the thread that holds it may take it again (each take needs its
// unlock); an unlock by a thread that does not hold it is ignored. Usable
// with std::unique_lock.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class TBoundedMutex {
public:
    void lock() { acquire(nullptr); }
    bool try_lock() {
        const auto now = std::chrono::steady_clock::now();
        return acquire(&now);
    }
    template <class Rep, class Period>
    bool try_lock_for(const std::chrono::duration<Rep, Period>& wait) {
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::ceil<std::chrono::steady_clock::duration>(wait);
        return acquire(&deadline);
    }
    // try_lock_for in milliseconds (a negative wait is none).
    bool lockFor(int milliseconds) {
        return try_lock_for(std::chrono::milliseconds(milliseconds < 0 ? 0 : milliseconds));
    }
    void unlock();

private:
    // Waits until the mutex is free or ours, up to the deadline (none: for
    // ever); true when taken.
    bool acquire(const std::chrono::steady_clock::time_point* deadline);

    std::mutex mutex_;  // guards owner_ and depth_
    std::condition_variable free_;
    std::thread::id owner_;
    int depth_ = 0;  // takes by owner_ not yet unlocked
};
