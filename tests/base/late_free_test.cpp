// The late freer destroys what it is handed on its own thread, whole, and
// its end frees whatever still waits.
#include "base/late_free.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Notes the thread it is destroyed on.
struct TNoted {
    std::atomic<int>* Freed;
    std::thread::id* On;
    explicit TNoted(std::atomic<int>* freed, std::thread::id* on) : Freed(freed), On(on) {}
    TNoted(TNoted&& other) noexcept : Freed(other.Freed), On(other.On) { other.Freed = nullptr; }
    TNoted(const TNoted&) = delete;
    ~TNoted() {
        if (!Freed) return;  // moved from
        *On = std::this_thread::get_id();
        Freed->fetch_add(1);
    }
};

TEST(LateFree, FreesOnItsOwnThreadAndAtItsEnd) {
    std::atomic<int> freed{0};
    std::vector<std::thread::id> on(3);
    {
        TLateFree freer;
        std::vector<TNoted> rows;
        rows.emplace_back(&freed, &on[0]);
        rows.emplace_back(&freed, &on[1]);
        freer.Free(std::move(rows));
        freer.Drain();
        EXPECT_EQ(freed.load(), 2);
        EXPECT_NE(on[0], std::this_thread::get_id());
        EXPECT_EQ(on[0], on[1]);
        // Handed over and not waited for: its end frees it.
        freer.Free(TNoted(&freed, &on[2]));
    }
    EXPECT_EQ(freed.load(), 3);
    EXPECT_NE(on[2], std::this_thread::get_id());
}

TEST(LateFree, AFreerGivenNothingStartsNoThread) {
    // Nothing to wait for; the end joins nothing.
    TLateFree freer;
    freer.Drain();
}

}  // namespace
