// Frees what it is handed on a thread of its own, so that the window thread
// does not wait while thousands of records are taken apart. A value handed
// over belongs to the freeing thread alone: nothing else may point into it.
// The thread starts with the first value and is joined by the destructor,
// which frees whatever is still waiting.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

class TLateFree {
public:
    TLateFree() = default;
    ~TLateFree();
    TLateFree(const TLateFree&) = delete;
    TLateFree& operator=(const TLateFree&) = delete;

    // Takes the value over whole; it is destroyed on the freeing thread.
    template <typename T>
    void Free(T&& value) {
        hand(std::make_unique<THeld<std::decay_t<T>>>(std::forward<T>(value)));
    }
    // Waits until everything handed over so far is freed.
    void Drain();

private:
    struct TAny {
        virtual ~TAny() = default;
    };
    template <typename T>
    struct THeld final : TAny {
        explicit THeld(T&& value) : Value(std::move(value)) {}
        T Value;
    };

    void hand(std::unique_ptr<TAny> held);
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable freed_;
    std::vector<std::unique_ptr<TAny>> waiting_;
    bool busy_ = false;
    bool stop_ = false;
    std::thread thread_;
};
