/*
 * Drives WaitForFile with a counting pause callback, creating the file before the wait or during a
 * chosen pause, and checks both the answer and how many 20 ms pauses were taken.
 */
#include "files/wait_for_file.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// One scenario: the wait's timeout, when the file appears, and the answer and pause count
// WaitForFile must give.
struct WaitCase {
    const char* name;
    std::int32_t timeoutMs;
    int createAtPause;  // -1: already there; 0: never; n: created during pause n
    bool expected;
    int expectedPauses;
};

class WaitForFileTest : public ::testing::TestWithParam<WaitCase> {};

TEST_P(WaitForFileTest, PausesAndAnswer) {
    const WaitCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("page.jpg");
    const auto create = [&] {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    if (c.createAtPause < 0) create();
    int pauses = 0;
    // The callback stands in for sleeping: it checks each pause asks for 20 ms, counts it, and
    // creates the file at the chosen pause so the next existence test sees it.
    const bool found = WaitForFile(path, c.timeoutMs, [&](std::int32_t ms) {
        EXPECT_EQ(ms, 20);
        ++pauses;
        if (pauses == c.createAtPause) create();
    });
    EXPECT_EQ(found, c.expected);
    EXPECT_EQ(pauses, c.expectedPauses);
}

// A 3000 ms timeout allows 3000 / 20 = 150 pauses; a file made during pause 150 is still found, so
// a test follows the last pause, while 19 ms or a negative timeout gives one test and no pause.
INSTANTIATE_TEST_SUITE_P(Cases, WaitForFileTest,
                         ::testing::Values(WaitCase{"ThereAtOnce", 3000, -1, true, 0},
                                           WaitCase{"NeverCreated", 3000, 0, false, 150},
                                           WaitCase{"FoundAtTheLastTest", 3000, 150, true, 150},
                                           WaitCase{"FoundHalfway", 3000, 10, true, 10},
                                           WaitCase{"BelowOnePauseTestsOnce", 19, 0, false, 0},
                                           WaitCase{"NegativeTestsOnce", -40, 0, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WaitForFile, EmptyPathIsNeverThere) {
    EXPECT_FALSE(WaitForFile(QString(), 40, [](std::int32_t) {}));
}

}  // namespace
