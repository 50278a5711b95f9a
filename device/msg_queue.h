// TMsgQ: at most eight 16-bit commands for a thread; TFFRing: free and
// filled buffers passed between a producer and its consumers. Neither owns
// what it passes, and no operation waits for data.
#pragma once

#include <cstdint>
#include <deque>

#include "base/shims.h"

// A thread-safe queue of 16-bit commands.
class TMsgQ {
public:
    TMsgQ();
    ~TMsgQ();
    TMsgQ(const TMsgQ&) = delete;
    TMsgQ& operator=(const TMsgQ&) = delete;

    // False (message dropped) when eight messages wait.
    bool Push(std::uint16_t message);
    // False when empty; else the oldest message.
    bool Pop(std::uint16_t* message);
    bool IsEmpty();
    bool IsFull();

private:
    bool emptyLocked() const;
    bool fullLocked() const;

    TSpcLock lock_;                 // guards slots_ and both counters
    std::uint16_t slots_[32] = {};  // only the first 8 are used
    std::uint16_t readCount_ = 0;   // messages taken; runs freely, wraps at 65536
    std::uint16_t writeCount_ = 0;  // messages added
};

// The ring of result buffers a capture worker hands to the pages.
class TFFRing {
public:
    TFFRing();
    ~TFFRing();  // frees the lists, not the buffers
    TFFRing(const TFFRing&) = delete;
    TFFRing& operator=(const TFFRing&) = delete;

    void PutFree(void* buffer);
    void PutFilled(void* buffer);
    // Oldest item of the list, null when it is empty.
    void* GetFree();
    void* GetFilled();
    // Empties both lists; the buffers are not freed.
    void Clear();

private:
    void Put(std::deque<void*>& list, void* item);
    void* Get(std::deque<void*>& list);

    TSpcLock lock_;           // guards both lists
    std::deque<void*> free_;  // insertion order
    std::deque<void*> filled_;
};
