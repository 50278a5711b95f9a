#include <gtest/gtest.h>

#include <cstdlib>

// Under CTest every sanitizer variable of the test environment must arrive,
// not just the first one of the list.
TEST(TestEnvironment, AllVariablesReachTheTests) {
    if (!std::getenv("ASAN_OPTIONS")) GTEST_SKIP() << "not started by CTest";
    EXPECT_NE(std::getenv("UBSAN_OPTIONS"), nullptr);
    EXPECT_NE(std::getenv("LSAN_OPTIONS"), nullptr);
}
