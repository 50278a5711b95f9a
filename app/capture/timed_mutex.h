// A mutex with a bounded wait, built on a plain mutex and a condition
// variable. std::timed_mutex waits through a clock-based lock call that
// ThreadSanitizer does not follow (it then reports every unlock as one of an
// unlocked mutex); this one it follows. Usable with std::unique_lock.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

class TTimedMutex {
public:
    void lock() {
        std::unique_lock<std::mutex> g(mutex_);
        free_.wait(g, [this] { return !locked_; });
        locked_ = true;
    }
    bool try_lock() {
        std::lock_guard<std::mutex> g(mutex_);
        if (locked_) return false;
        locked_ = true;
        return true;
    }
    template <class Rep, class Period>
    bool try_lock_for(const std::chrono::duration<Rep, Period>& wait) {
        std::unique_lock<std::mutex> g(mutex_);
        if (!free_.wait_for(g, wait, [this] { return !locked_; })) return false;
        locked_ = true;
        return true;
    }
    void unlock() {
        {
            std::lock_guard<std::mutex> g(mutex_);
            locked_ = false;
        }
        free_.notify_one();
    }

private:
    std::mutex mutex_;  // guards locked_
    std::condition_variable free_;
    bool locked_ = false;
};
