#include "base/late_free.h"

#include <chrono>

namespace {
constexpr int kDelayMs = 300;
}  // namespace

TLateFree::~TLateFree() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void TLateFree::hand(std::unique_ptr<TAny> held) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        waiting_.push_back(std::move(held));
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
}

void TLateFree::Drain() {
    std::unique_lock<std::mutex> lock(mutex_);
    freed_.wait(lock, [this] { return waiting_.empty() && !busy_; });
}

void TLateFree::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !waiting_.empty(); });
        if (waiting_.empty()) return;  // stopped with nothing left
        // The window finishes its command and draws first: freeing beside it
        // would contend for the allocator's lock.
        wake_.wait_for(lock, std::chrono::milliseconds(kDelayMs), [this] { return stop_; });
        std::vector<std::unique_ptr<TAny>> batch;
        batch.swap(waiting_);
        busy_ = true;
        lock.unlock();
        batch.clear();  // the values are destroyed here, outside the lock
        lock.lock();
        busy_ = false;
        freed_.notify_all();
    }
}
