#include "base/shims.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "base/bounded_mutex.h"
#include "support/narrowed_affinity.h"

TEST(Shims, ReadSwappedDouble) {
    const unsigned char one[8] = {0x00, 0x00, 0xF0, 0x3F, 0, 0, 0, 0};
    EXPECT_EQ(SpcReadSwappedDouble(one), 1.0);
}

TEST(Shims, BusyWaitAndTimers) {
    TSpcTimer t;
    float a = SpcTimerStart(&t);
    SpcBusyWaitMicroseconds(0);
    SpcBusyWaitMicroseconds(200);
    float b = SpcTimerNow(&t);
    EXPECT_GE(b - a, 150e-6f);
    EXPECT_EQ(t.Frequency, SpcCounterFrequency());
    SpcFree(nullptr);
}

namespace {
std::int64_t gFakeCounter = 0;
std::int64_t fakeCounter() { return gFakeCounter; }
}  // namespace

// The usable cores are those of the affinity set (as taskset narrows it),
// not the machine's, for the thread and the threads it starts, and come
// back with the set.
TEST(Shims, UsableCoresFollowTheAffinitySet) {
    const unsigned all = SpcUsableCores();
    EXPECT_GE(all, 1u);
    EXPECT_LE(all, std::max(1u, std::thread::hardware_concurrency()));
    for (const unsigned cores : {1u, 2u}) {
        SCOPED_TRACE(cores);
        const TNarrowedAffinity narrowed(static_cast<int>(cores));
        if (!narrowed.Narrowed()) GTEST_SKIP() << "fewer than " << cores << " cores to run on";
        EXPECT_EQ(SpcUsableCores(), cores);
        unsigned started = 0;
        std::thread([&] { started = SpcUsableCores(); }).join();
        EXPECT_EQ(started, cores);
    }
    EXPECT_EQ(SpcUsableCores(), all);
}

TEST(Shims, InjectableCounter) {
    SpcSetCounterSource(fakeCounter);
    gFakeCounter = 2500000000LL;  // 2.5 s
    EXPECT_EQ(SpcMillisecondsNow(), 2500);
    SpcSetCounterSource(nullptr);
}

TEST(Shims, TimestampSecondsSince) {
    TSpcTimestamp* c = SpcNewTimestamp();
    SpcTimeNow(c);
    c->Seconds -= 5;
    EXPECT_NEAR(SpcSecondsSince(c), 5.0, 1.0);
    SpcFreeTimestamp(c);
}

TEST(Shims, LockIsReentrant) {
    TSpcLock lock{};
    SpcInitLock(&lock);
    SpcLock(&lock);
    SpcLock(&lock);  // same thread enters again, like a critical section
    SpcUnlock(&lock);
    SpcUnlock(&lock);
    std::atomic<bool> entered{false};
    std::thread other([&] {
        TSpcLockGuard g(&lock);
        entered = true;
    });
    other.join();
    EXPECT_TRUE(entered);
    SpcDeleteLock(&lock);
}

TEST(Shims, ManualResetEvents) {
    TSpcEvent* a = SpcNewEvent();
    TSpcEvent* b = SpcNewEvent();
    EXPECT_FALSE(SpcWaitEvent(a, 0));
    SpcSetEvent(a);
    EXPECT_TRUE(SpcWaitEvent(a, 0));
    EXPECT_TRUE(SpcWaitEvent(a, 0));  // stays set until reset
    TSpcEvent* both[] = {a, b};
    EXPECT_FALSE(SpcWaitAllEvents(both, 2, 10));
    const TSpcThreadRoutine setEvent = [](void* p) -> unsigned {
        SpcSetEvent(static_cast<TSpcEvent*>(p));
        return 0;
    };
    // A thread is only started with a handle to join it by.
    EXPECT_EQ(SpcStartThread(setEvent, b, nullptr), -1);
    TSpcThread* t = nullptr;
    ASSERT_EQ(SpcStartThread(setEvent, b, &t), 0);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(SpcWaitAllEvents(both, 2, 5000));
    SpcJoinThread(t);
    SpcResetEvent(a);
    EXPECT_FALSE(SpcWaitEvent(a, 0));
    SpcCloseHandle(a);
    SpcCloseHandle(b);
}

TEST(Shims, OpenFileByWidePath) {
    EXPECT_EQ(SpcOpenFileW(u"/nonexistent/\u00e9.txt", u"rb"), nullptr);
    std::FILE* f = SpcOpenFileW(u"/proc/self/status", u"rb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
}

TEST(Shims, BoundedMutexWaitsAreBoundedAndTheHolderMayTakeItAgain) {
    TBoundedMutex m;
    ASSERT_TRUE(m.lockFor(0));
    ASSERT_TRUE(m.try_lock());  // the holder again
    bool other = true;
    std::thread([&] {
        other = m.try_lock_for(std::chrono::milliseconds(5));
        m.unlock();  // not the holder: ignored
    }).join();
    EXPECT_FALSE(other);
    m.unlock();
    std::thread([&] { other = m.try_lock(); }).join();
    EXPECT_FALSE(other);  // still held once
    m.unlock();
    // Free now: a waiting thread gets it once the holder lets go.
    std::unique_lock<TBoundedMutex> held(m);
    std::atomic<bool> taken{false};
    std::thread waiter([&] {
        m.lock();
        taken = true;
        m.unlock();
    });
    held.unlock();
    waiter.join();
    EXPECT_TRUE(taken);
    EXPECT_TRUE(m.lockFor(-1));
    m.unlock();
}
