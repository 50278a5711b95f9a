#include "base/thread_priority.h"

#include <gtest/gtest.h>

#include <thread>

#if defined(__linux__)
// A work thread lowered yields to the first thread by the set step; a
// thread it starts starts lowered and a second lowering leaves it there;
// the first thread keeps its value.
TEST(ThreadPriority, AWorkThreadIsLoweredOnceBelowTheFirstThread) {
    const int window = ThisThreadNiceness();
    int lowered = 0, again = 0, child = 0, childAgain = 0;
    bool ok = false;
    std::thread([&] {
        ok = LowerThisWorkThread();
        lowered = ThisThreadNiceness();
        ok = LowerThisWorkThread() && ok;
        again = ThisThreadNiceness();
        std::thread([&] {
            child = ThisThreadNiceness();
            LowerThisWorkThread();
            childAgain = ThisThreadNiceness();
        }).join();
    }).join();
    ASSERT_TRUE(ok);
    EXPECT_EQ(lowered, window + kWorkThreadNiceness);
    EXPECT_EQ(again, lowered);
    EXPECT_EQ(child, lowered);
    EXPECT_EQ(childAgain, lowered);
    EXPECT_EQ(ThisThreadNiceness(), window);
}
#endif
