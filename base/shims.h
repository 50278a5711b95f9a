// Thin platform layer of the instrument library: memory, files, locks,
// events, threads, the high-resolution counter and calendar time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>

// Memory (C allocation). SpcAlloc zeroes the block; SpcAllocUnzeroed leaves
// it as it comes, for blocks whose every byte read is written first. Both
// are freed with SpcFree.
void* SpcAlloc(std::size_t size);
void* SpcAllocUnzeroed(std::size_t size);
void SpcFree(void* block);

// Opens a file by 16-bit path and mode ("rb", "wb" ...); null on failure.
std::FILE* SpcOpenFileW(const char16_t* path, const char16_t* mode);

// Re-entrant lock (a critical section). Works inside zeroed C memory:
// SpcInitLock must come before the first SpcLock, SpcDeleteLock last.
struct TSpcLockImpl;
struct TSpcLock {
    TSpcLockImpl* impl = nullptr;
};
void SpcInitLock(TSpcLock* lock);
void SpcDeleteLock(TSpcLock* lock);
void SpcLock(TSpcLock* lock);
void SpcUnlock(TSpcLock* lock);
// Takes the lock when no other thread holds it; false (not taken) otherwise.
bool SpcTryLock(TSpcLock* lock);

// Scoped holder of a TSpcLock.
class TSpcLockGuard {
public:
    explicit TSpcLockGuard(TSpcLock* lock) : lock_(lock) { SpcLock(lock_); }
    ~TSpcLockGuard() { SpcUnlock(lock_); }
    TSpcLockGuard(const TSpcLockGuard&) = delete;
    TSpcLockGuard& operator=(const TSpcLockGuard&) = delete;

private:
    TSpcLock* lock_;
};

// Manual-reset event, initially not signalled.
class TSpcEvent;
TSpcEvent* SpcNewEvent();
void SpcCloseHandle(TSpcEvent* event);
void SpcSetEvent(TSpcEvent* event);
void SpcResetEvent(TSpcEvent* event);
// Waits until the event is signalled; false on time-out. timeoutMs < 0 waits forever.
bool SpcWaitEvent(TSpcEvent* event, int timeoutMs);
// Waits until all events are signalled; false on time-out. timeoutMs < 0 waits forever.
bool SpcWaitAllEvents(TSpcEvent* const* events, int count, int timeoutMs);

// Threads. The routine gets the parameter. The caller owns the thread
// through its handle and must end it with SpcJoinThread: no thread is ever
// detached. 0 when the thread runs; -1 (nothing started, *handle null) when
// there is no routine or handle, or no thread could be created.
using TSpcThreadRoutine = unsigned (*)(void* param);
struct TSpcThread;
int SpcStartThread(TSpcThreadRoutine routine, void* param, TSpcThread** handle);
// Joins the thread and frees its block; null is ignored.
void SpcJoinThread(TSpcThread* thread);
// The cores the calling thread may run on: its CPU affinity set, which it
// takes from the process (as taskset or a container narrows it), at least 1.
// Work that spreads over threads takes this many, not the machine's cores.
unsigned SpcUsableCores();

// High-resolution counter: a steady clock counted from process start.
struct TSpcTimer {
    std::int64_t Frequency;  // counts per second
    std::int64_t Counter;    // last reading
};
float SpcTimerStart(TSpcTimer* timer);
float SpcTimerNow(TSpcTimer* timer);
int SpcMillisecondsNow();
void SpcBusyWaitMicroseconds(unsigned n);
// Counter readings; tests may replace the source (null restores the clock).
std::int64_t SpcCounterFrequency();
std::int64_t SpcCounterNow();
using TSpcCounterSource = std::int64_t (*)();
void SpcSetCounterSource(TSpcCounterSource source);

// Calendar-time cells (seconds of the C library's time value; 64-bit here).
struct TSpcTimestamp {
    std::time_t Seconds;
};
TSpcTimestamp* SpcNewTimestamp();
void SpcFreeTimestamp(TSpcTimestamp* cell);
void SpcTimeNow(TSpcTimestamp* cell);
double SpcSecondsSince(const TSpcTimestamp* cell);

// The double whose high half is the first 4 bytes and low half the next 4,
// each half little-endian.
double SpcReadSwappedDouble(const void* bytes);
