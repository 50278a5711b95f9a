/*
 * Tests two lock-free-style handoff structures under single- and multi-threaded use. TMsgQ is a
 * fixed queue of eight 16-bit messages: Push fails when full, Pop fails when empty and leaves its
 * output alone, and its counters must survive passing 65536. TFFRing keeps two first-in, first-out
 * lists of buffer pointers, one free and one filled, returning null from an empty list. The
 * threaded tests have producers and consumers pass items through each structure and then check
 * counts and sums, so a lost, duplicated or torn item shows up.
 */
#include "device/msg_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(MsgQ, HoldsEightMessagesInOrder) {
    TMsgQ q;
    EXPECT_TRUE(q.IsEmpty());
    for (std::uint16_t i = 0; i < 8; ++i) EXPECT_TRUE(q.Push(100 + i));
    EXPECT_TRUE(q.IsFull());
    EXPECT_FALSE(q.Push(999));
    std::uint16_t m = 0;
    ASSERT_TRUE(q.Pop(&m));
    EXPECT_EQ(m, 100);
    // Popping one message frees exactly one slot, so 108 fits again and comes out last.
    EXPECT_TRUE(q.Push(108));
    for (std::uint16_t i = 1; i <= 8; ++i) {
        ASSERT_TRUE(q.Pop(&m));
        EXPECT_EQ(m, 100 + i);
    }
    EXPECT_FALSE(q.Pop(&m));
    EXPECT_EQ(m, 108);  // untouched by the failed pop
}

TEST(MsgQ, CountersWrapAt65536) {
    TMsgQ q;
    std::uint16_t m = 0;
    // 65539 push/pop pairs carry the 16-bit counters past their wrap point with the queue empty.
    for (int i = 0; i < 65536 + 3; ++i) {
        ASSERT_TRUE(q.Push(static_cast<std::uint16_t>(i)));
        ASSERT_TRUE(q.Pop(&m));
        ASSERT_EQ(m, static_cast<std::uint16_t>(i));
    }
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_FALSE(q.IsFull());
    for (std::uint16_t i = 0; i < 8; ++i) EXPECT_TRUE(q.Push(i));
    EXPECT_FALSE(q.Push(8));
    // Full and empty stay apart across the wrap of a partly filled queue.
    for (int round = 0; round < 20000; ++round) {
        ASSERT_TRUE(q.Pop(&m));
        ASSERT_TRUE(q.Push(m));
        ASSERT_TRUE(q.IsFull());
    }
}

TEST(MsgQ, ConcurrentProducersLoseNothing) {
    TMsgQ q;
    constexpr int kPerThread = 5000;
    std::atomic<int> received{0};
    std::atomic<long> sum{0};
    std::atomic<bool> done{false};
    std::thread consumer([&] {
        std::uint16_t m;
        // Keeps draining after done is set until the queue is empty, so messages pushed just
        // before the flag are still counted.
        while (!done || !q.IsEmpty()) {
            if (q.Pop(&m)) {
                ++received;
                sum += m;
            }
        }
    });
    std::vector<std::thread> producers;
    for (int t = 0; t < 3; ++t) {
        producers.emplace_back([&] {
            for (int i = 0; i < kPerThread; ++i) {
                while (!q.Push(static_cast<std::uint16_t>(i % 1000))) std::this_thread::yield();
            }
        });
    }
    for (auto& p : producers) p.join();
    // Set only after every producer has joined, so all pushes are done before the consumer's final
    // empty check.
    done = true;
    consumer.join();
    EXPECT_EQ(received.load(), 3 * kPerThread);
    long expected = 0;
    for (int i = 0; i < kPerThread; ++i) expected += i % 1000;
    // Each producer sends i % 1000 for i below kPerThread, so the expected sum is three times one
    // producer's.
    EXPECT_EQ(sum.load(), 3 * expected);
}

TEST(FFRing, ListsKeepInsertionOrder) {
    TFFRing r;
    int a = 1, b = 2, c = 3;
    EXPECT_EQ(r.GetFilled(), nullptr);
    EXPECT_EQ(r.GetFree(), nullptr);
    r.PutFilled(&a);
    r.PutFilled(&b);
    r.PutFree(&c);
    EXPECT_EQ(r.GetFilled(), &a);
    EXPECT_EQ(r.GetFilled(), &b);
    EXPECT_EQ(r.GetFilled(), nullptr);
    EXPECT_EQ(r.GetFree(), &c);
}

TEST(FFRing, ClearEmptiesBothListsAndLeavesTheBuffers) {
    TFFRing r;
    std::vector<int> buffers(4, 7);
    r.PutFree(&buffers[0]);
    r.PutFree(&buffers[1]);
    r.PutFilled(&buffers[2]);
    r.PutFilled(&buffers[3]);
    r.Clear();
    EXPECT_EQ(r.GetFree(), nullptr);
    EXPECT_EQ(r.GetFilled(), nullptr);
    for (int v : buffers) EXPECT_EQ(v, 7);
}

// A producer fills free buffers and hands them over; two consumers drain
// them and give them back. Every buffer is owned by exactly one side at a
// time (run under the thread sanitizer too).
TEST(FFRing, ProducerConsumer) {
    // Each payload word is set to the sequence number, so a slot handed out while still being
    // written or read shows mixed values.
    struct Slot {
        int sequence = -1;
        int payload[64] = {};
    };
    constexpr int kSlots = 6;
    constexpr int kItems = 20000;
    std::vector<Slot> slots(kSlots);
    TFFRing ring;
    // All six slots start on the free list; the producer can only work with slots the consumers
    // have returned.
    for (auto& s : slots) ring.PutFree(&s);
    std::atomic<int> consumed{0};
    std::atomic<long> checksum{0};
    std::atomic<bool> bad{false};

    std::thread producer([&] {
        for (int i = 0; i < kItems;) {
            auto* s = static_cast<Slot*>(ring.GetFree());
            if (!s) {
                std::this_thread::yield();
                continue;
            }
            s->sequence = i;
            for (int& p : s->payload) p = i;
            ring.PutFilled(s);
            ++i;
        }
    });
    auto consume = [&] {
        // Both consumers stop once the shared count reaches kItems.
        while (consumed.load() < kItems) {
            auto* s = static_cast<Slot*>(ring.GetFilled());
            if (!s) {
                std::this_thread::yield();
                continue;
            }
            for (int p : s->payload) {
                if (p != s->sequence) bad = true;
            }
            checksum += s->sequence;
            ++consumed;
            ring.PutFree(s);
        }
    };
    std::thread c1(consume), c2(consume);
    producer.join();
    c1.join();
    c2.join();
    EXPECT_FALSE(bad.load());
    EXPECT_EQ(consumed.load(), kItems);
    // Sequences 0..19999 sum to 19999*20000/2 = 199990000.
    EXPECT_EQ(checksum.load(), static_cast<long>(kItems) * (kItems - 1) / 2);
    int back = 0;
    while (ring.GetFree()) ++back;
    EXPECT_EQ(back, kSlots);
}
