/*
 * Implements the platform layer on the C and C++ standard libraries: C allocation, UTF-16 file
 * names converted to UTF-8 for fopen, a recursive mutex behind the lock handle, manual-reset
 * events on mutexes and condition variables, std::thread handles, an affinity-aware core count, a
 * nanosecond steady counter, calendar-time cells and a byte-swapped double read. Process-wide
 * state is limited to the event wake-up condition and its mutex, the replaceable counter source
 * and the counter's start time. SpcSetEvent holds the process-wide mutex while it sets an event
 * and notifies the shared condition, which SpcWaitAllEvents sleeps on.
 */
#include "base/shims.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#ifdef __linux__
#include <sched.h>
#endif

// A request for zero bytes still allocates one byte, so a null result means only that the
// allocation failed, and every block can go to SpcFree.
void* SpcAlloc(std::size_t size) { return std::calloc(1, size == 0 ? 1 : size); }

void* SpcAllocUnzeroed(std::size_t size) { return std::malloc(size == 0 ? 1 : size); }

void SpcFree(void* block) { std::free(block); }

namespace {

// UTF-16 to UTF-8, replacing unpaired surrogates with U+FFFD.
std::string utf16ToUtf8(const char16_t* s) {
    std::string out;
    if (!s) return out;
    for (std::size_t i = 0; s[i]; ++i) {
        char32_t c = s[i];
        // A high surrogate followed by a low one combines into one code point and consumes both
        // units; e.g. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A high surrogate
        // at the end sees the terminating 0 as its partner, which fails the low-range test.
        if (c >= 0xD800 && c <= 0xDBFF && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        // Encodes the code point in 1 to 4 bytes chosen by its range; 0x1F600 takes the four-byte
        // branch and gives F0 9F 98 80.
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

std::FILE* SpcOpenFileW(const char16_t* path, const char16_t* mode) {
    if (!path || !mode) return nullptr;
    // The mode's converted string is held in a local so its buffer outlives the call, while the
    // path's temporary lives to the end of the full expression.
    std::string m = utf16ToUtf8(mode);
    return std::fopen(utf16ToUtf8(path).c_str(), m.c_str());
}

struct TSpcLockImpl {
    std::recursive_mutex mutex;  // the critical section itself
};

void SpcInitLock(TSpcLock* lock) {
    // Allocates only when impl is null, so a second init keeps the existing mutex; the lock must
    // start zeroed or default-constructed for this test to hold.
    if (!lock->impl) lock->impl = new TSpcLockImpl;
}
void SpcDeleteLock(TSpcLock* lock) {
    delete lock->impl;
    lock->impl = nullptr;
}
// Recursive mutex: the holding thread may lock again and must unlock as many times as it locked.
void SpcLock(TSpcLock* lock) { lock->impl->mutex.lock(); }
void SpcUnlock(TSpcLock* lock) { lock->impl->mutex.unlock(); }
bool SpcTryLock(TSpcLock* lock) { return lock->impl->mutex.try_lock(); }

// Manual-reset event. A wait for one event sleeps on the event's own
// condition; a wait for several sleeps on one process-wide condition, which
// every set notifies while holding its mutex, so no wake-up is lost.
class TSpcEvent {
public:
    void set() {
        {
            std::lock_guard<std::mutex> g(mutex_);
            signalled_ = true;
        }
        // Waiters test signalled_ under the event's mutex before sleeping, so a notify sent after
        // the mutex is released still cannot be missed.
        cv_.notify_all();
    }
    void reset() {
        std::lock_guard<std::mutex> g(mutex_);
        signalled_ = false;
    }
    bool isSet() {
        std::lock_guard<std::mutex> g(mutex_);
        return signalled_;
    }
    bool wait(int timeoutMs) {
        std::unique_lock<std::mutex> g(mutex_);
        // A negative time-out waits with no limit; the predicate form absorbs spurious wake-ups
        // and returns at once when the event is already set.
        if (timeoutMs < 0) {
            cv_.wait(g, [&] { return signalled_; });
            return true;
        }
        return cv_.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return signalled_; });
    }

    // Function-local statics, created on first use with thread-safe initialisation and shared by
    // every event.
    static std::condition_variable& anyChanged() {
        static std::condition_variable cv;
        return cv;
    }
    static std::mutex& anyChangedMutex() {  // guards the wake-up of multi-event waits
        static std::mutex m;
        return m;
    }

private:
    std::mutex mutex_;  // guards signalled_
    std::condition_variable cv_;
    bool signalled_ = false;
};

TSpcEvent* SpcNewEvent() { return new TSpcEvent; }
void SpcCloseHandle(TSpcEvent* event) { delete event; }
void SpcSetEvent(TSpcEvent* event) {
    // The shared mutex is held across the set and the notify, so a SpcWaitAllEvents caller between
    // checking its events and going to sleep cannot miss this change.
    std::lock_guard<std::mutex> g(TSpcEvent::anyChangedMutex());
    event->set();
    TSpcEvent::anyChanged().notify_all();
}
void SpcResetEvent(TSpcEvent* event) { event->reset(); }
bool SpcWaitEvent(TSpcEvent* event, int timeoutMs) { return event->wait(timeoutMs); }

bool SpcWaitAllEvents(TSpcEvent* const* events, int count, int timeoutMs) {
    // With count 0 the check succeeds at once; each event's own mutex is taken in turn while the
    // shared mutex is held.
    auto allSet = [&] {
        for (int i = 0; i < count; ++i)
            if (!events[i]->isSet()) return false;
        return true;
    };
    std::unique_lock<std::mutex> g(TSpcEvent::anyChangedMutex());
    if (timeoutMs < 0) {
        TSpcEvent::anyChanged().wait(g, allSet);
        return true;
    }
    // wait_for returns the predicate's last value, so the result is true only when every event was
    // set before the time-out.
    return TSpcEvent::anyChanged().wait_for(g, std::chrono::milliseconds(timeoutMs), allSet);
}

struct TSpcThread {
    std::thread thread;
};

int SpcStartThread(TSpcThreadRoutine routine, void* param, TSpcThread** handle) {
    // The handle is cleared before the other checks, so every failure below leaves *handle null.
    if (handle == nullptr) return -1;
    *handle = nullptr;
    if (routine == nullptr) return -1;
    auto* t = new (std::nothrow) TSpcThread;
    if (t == nullptr) return -1;
    try {
        // std::thread reports a failure to create the thread by throwing std::system_error; the
        // routine's return value is discarded.
        t->thread = std::thread([routine, param] { routine(param); });
    } catch (const std::system_error&) {
        delete t;
        return -1;
    }
    *handle = t;
    return 0;
}

void SpcJoinThread(TSpcThread* thread) {
    if (!thread) return;
    if (thread->thread.joinable()) thread->thread.join();
    delete thread;
}

unsigned SpcUsableCores() {
#ifdef __linux__
    // The affinity set of the calling thread (id 0); std::max keeps the result at least 1 in both
    // branches, since hardware_concurrency may report 0.
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
#endif
    // No set to read (or more cores than a set holds): the machine's cores.
    return std::max(1u, std::thread::hardware_concurrency());
}

namespace {
// Null means the steady clock; atomic so a test may swap the source while other threads read the
// counter.
std::atomic<TSpcCounterSource> gCounterSource{nullptr};
const auto kProcessStart = std::chrono::steady_clock::now();
}  // namespace

// The rate is fixed at nanoseconds; a replaced source must count at this rate too, since only the
// reading is replaced.
std::int64_t SpcCounterFrequency() { return 1000000000LL; }

std::int64_t SpcCounterNow() {
    if (auto src = gCounterSource.load()) return src();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() -
                                                                kProcessStart)
        .count();
}

void SpcSetCounterSource(TSpcCounterSource source) { gCounterSource.store(source); }

float SpcTimerStart(TSpcTimer* timer) {
    timer->Frequency = SpcCounterFrequency();
    timer->Counter = SpcCounterNow();
    // Seconds since process start; e.g. Counter 1500000000 at frequency 1e9 gives 1.5.
    return static_cast<float>(timer->Counter) / static_cast<float>(timer->Frequency);
}

// Same reading as SpcTimerStart: both refresh the timer and return absolute seconds, so the
// difference of two returns is the elapsed time.
float SpcTimerNow(TSpcTimer* timer) {
    timer->Frequency = SpcCounterFrequency();
    timer->Counter = SpcCounterNow();
    return static_cast<float>(timer->Counter) / static_cast<float>(timer->Frequency);
}

int SpcMillisecondsNow() {
    // Divides before scaling, in double: 2500000000 counts become 2.5 s, then 2500 ms.
    return static_cast<int>(static_cast<double>(SpcCounterNow()) /
                            static_cast<double>(SpcCounterFrequency()) * 1000.0);
}

void SpcBusyWaitMicroseconds(unsigned n) {
    const std::int64_t f = SpcCounterFrequency();
    const std::int64_t c0 = SpcCounterNow();
    float elapsed;
    do {
        // A short volatile countdown between counter readings; the wait ends on the first reading
        // at or past n microseconds, so it may overrun by one spin.
        volatile int k = 2000;
        while (k > 0) k = k - 1;
        elapsed = static_cast<float>(SpcCounterNow() - c0) / static_cast<float>(f);
    } while (elapsed < static_cast<float>(n) * 1e-6f);
}

TSpcTimestamp* SpcNewTimestamp() {
    // SpcAlloc zeroes the cell, so Seconds reads 0 until SpcTimeNow stores the time; free it with
    // SpcFreeTimestamp.
    return static_cast<TSpcTimestamp*>(SpcAlloc(sizeof(TSpcTimestamp)));
}
void SpcFreeTimestamp(TSpcTimestamp* cell) { SpcFree(cell); }
void SpcTimeNow(TSpcTimestamp* cell) { cell->Seconds = std::time(nullptr); }
double SpcSecondsSince(const TSpcTimestamp* cell) {
    return std::difftime(std::time(nullptr), cell->Seconds);
}

double SpcReadSwappedDouble(const void* bytes) {
    const auto* b = static_cast<const unsigned char*>(bytes);
    // Each 4-byte half is assembled little-endian and the first half becomes the high word; e.g.
    // bytes 00 00 F0 3F 00 00 00 00 give bits 0x3FF0000000000000, the double 1.0.
    std::uint64_t hi = std::uint64_t(b[0]) | std::uint64_t(b[1]) << 8 | std::uint64_t(b[2]) << 16 |
                       std::uint64_t(b[3]) << 24;
    std::uint64_t lo = std::uint64_t(b[4]) | std::uint64_t(b[5]) << 8 | std::uint64_t(b[6]) << 16 |
                       std::uint64_t(b[7]) << 24;
    std::uint64_t bits = hi << 32 | lo;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}
