#include "app/store/heap_trim.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "app/capture/capture_tasks.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

constexpr int kTrimDelayMs = 500;

std::atomic<bool> gTrimRunning{false};
std::atomic<int> gTrims{0};

// The trim's thread owner, joined at the program's end.
TTaskThreads& trimThreads() {
    static TTaskThreads threads;
    return threads;
}

}  // namespace

void TrimHeapSoon() {
    if (gTrimRunning.exchange(true)) return;
    gTrims.fetch_add(1);
    const bool started = trimThreads().Start([] {
        // The trim holds the allocator's lock while it walks the heap: the
        // window draws the cleared page first.
        std::this_thread::sleep_for(std::chrono::milliseconds(kTrimDelayMs));
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
        gTrimRunning.store(false);
    });
    if (!started) gTrimRunning.store(false);
}

bool WaitHeapTrimmed(int waitMs) { return trimThreads().WaitIdle(waitMs); }

int HeapTrimCount() { return gTrims.load(); }
