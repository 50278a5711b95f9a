// The TM-30 page's save and report decisions, driven without widgets.
#include <gtest/gtest.h>

#include "pages/tm30/tm30_page_rules.h"

namespace {

TEST(Tm30SaveRules, SavePathTakesTheMeasurementFileExtension) {
    // Each case pairs the path a user chose with the expected save path: only the last suffix
    // becomes .xls ("lamp.b.txt" gives "lamp.b.xls"), a name without one gains .xls, and an
    // existing .xls stays.
    const struct {
        const char* chosen;
        const char* path;
    } cases[] = {
        {"/data/lamp.pdf", "/data/lamp.xls"},
        {"/data/lamp", "/data/lamp.xls"},
        {"/data/lamp.b.txt", "/data/lamp.b.xls"},
        {"/data/lamp.xls", "/data/lamp.xls"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Tm30SavePath(QString::fromLatin1(c.chosen)), QString::fromLatin1(c.path))
            << c.chosen;
}

TEST(Tm30SaveRules, OverwriteQuestionNamesBothPagesAndOutcomeHasItsKey) {
    // Expected text: the verb, then both page paths joined by ", ", then "?".
    EXPECT_EQ(Tm30OverwriteQuestion("Replace", "/r/a_p1.pdf", "/r/a_p2.pdf"),
              "Replace /r/a_p1.pdf, /r/a_p2.pdf?");
    // Success and failure map to the two save-result message keys.
    EXPECT_EQ(Tm30SaveOutcomeKey(true), "M_BIN_SAVE_DONE");
    EXPECT_EQ(Tm30SaveOutcomeKey(false), "M_BIN_SAVE_FAIL");
}

}  // namespace
