/*
 * Implements the two lock-guarded hand-off structures. TMsgQ stores commands in eight slots
 * indexed by two free-running 16-bit counters. TFFRing moves buffer pointers between a free deque
 * and a filled deque, both guarded by one lock. Every public call takes the lock for its whole
 * body, and the *Locked helpers assume it is already held.
 */
#include "device/msg_queue.h"

namespace {
constexpr std::uint16_t kQueueDepth = 8;
}

TMsgQ::TMsgQ() { SpcInitLock(&lock_); }
TMsgQ::~TMsgQ() { SpcDeleteLock(&lock_); }

// Both counters wrap at 65536, a multiple of 16, so their difference modulo 16 survives the wrap.
// At most eight messages wait, so that difference is 0 only when the queue is empty.
bool TMsgQ::emptyLocked() const { return (readCount_ % 16) == (writeCount_ % 16); }

// Same slot index with bit 3 differing means the counters are eight apart. For example, read 3 and
// write 11 give full, while read 5 and write 5 give empty.
bool TMsgQ::fullLocked() const {
    return (readCount_ % kQueueDepth) == (writeCount_ % kQueueDepth) &&
           ((readCount_ ^ writeCount_) & 0x8) != 0;
}

bool TMsgQ::IsEmpty() {
    TSpcLockGuard g(&lock_);
    return emptyLocked();
}

bool TMsgQ::IsFull() {
    TSpcLockGuard g(&lock_);
    return fullLocked();
}

bool TMsgQ::Push(std::uint16_t message) {
    TSpcLockGuard g(&lock_);
    if (fullLocked()) return false;
    slots_[writeCount_ % kQueueDepth] = message;
    ++writeCount_;
    return true;
}

// A null message pointer still removes the oldest message, discarding it.
bool TMsgQ::Pop(std::uint16_t* message) {
    TSpcLockGuard g(&lock_);
    if (emptyLocked()) return false;
    std::uint16_t m = slots_[readCount_ % kQueueDepth];
    ++readCount_;
    if (message) *message = m;
    return true;
}

TFFRing::TFFRing() { SpcInitLock(&lock_); }
TFFRing::~TFFRing() { SpcDeleteLock(&lock_); }

void TFFRing::Put(std::deque<void*>& list, void* item) {
    TSpcLockGuard g(&lock_);
    list.push_back(item);
}

void* TFFRing::Get(std::deque<void*>& list) {
    TSpcLockGuard g(&lock_);
    if (list.empty()) return nullptr;
    void* item = list.front();
    list.pop_front();
    return item;
}

void TFFRing::PutFree(void* buffer) { Put(free_, buffer); }
void TFFRing::PutFilled(void* buffer) { Put(filled_, buffer); }
void* TFFRing::GetFree() { return Get(free_); }
void* TFFRing::GetFilled() { return Get(filled_); }

void TFFRing::Clear() {
    TSpcLockGuard g(&lock_);
    free_.clear();
    filled_.clear();
}
