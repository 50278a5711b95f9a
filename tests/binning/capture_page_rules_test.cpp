// The capture start the binning and checker pages share, without widgets:
// automatic or manual exposure checked against the instrument's range, one
// capture at a time, and its end.
#include "binning/capture_page_rules.h"

#include <gtest/gtest.h>

namespace {

QString keyText(const QString& key) { return key; }

// Only the partner's edition takes the partner's pictures and the raised
// value panels.
TEST(CapturePageRules, EditionLook) {
    for (int edition : {0, 1, 2, 4})
        EXPECT_EQ(EditionLookFor(edition), (TEditionLook{false, false})) << edition;
    EXPECT_EQ(EditionLookFor(3), (TEditionLook{true, true}));
}

TEST(CapturePageRules, ManualTimesAreCheckedAgainstTheInstrumentsRange) {
    const struct {
        std::uint8_t unitFlag;
        bool longExposure;
        bool automatic;
        int boxTime;
        bool start;
        const char* range;  // the allowed range a refusal names
    } cases[] = {
        {1, false, false, 1000, true, ""},
        {1, false, false, 1001, false, "6 ms to 1000 ms."},
        {0, false, false, 20000, true, ""},
        {0, false, false, 5, false, "6 ms to 20000 ms."},
        {0, true, false, 250, false, "300 us to 1000000 us."},
        {0, true, false, 300, true, ""},
        {1, false, true, 13, true, ""},
    };
    for (const auto& c : cases) {
        TCapturePageRules rules(keyText, 0);
        rules.SetDevice(true, c.longExposure, c.unitFlag, 0);
        rules.SetExposureMode(c.automatic);
        const TCaptureStart start = rules.StartCapture(c.boxTime);
        EXPECT_EQ(start.Start, c.start) << c.boxTime;
        EXPECT_EQ(rules.Capturing(), c.start);
        if (c.start) {
            EXPECT_EQ(start.Automatic, c.automatic);
            EXPECT_EQ(start.Exposure, c.boxTime);
        } else {
            EXPECT_EQ(start.Notice.Kind, TPageNotice::Warning);
            EXPECT_EQ(start.Notice.Text,
                      QStringLiteral("M_VIEW_WRONG_EXPORE_TIME Allowed: ") + c.range);
        }
    }
}

TEST(CapturePageRules, OneCaptureAtATimeAndItsEnd) {
    TCapturePageRules rules(keyText, 0);
    EXPECT_FALSE(rules.StartCapture(13).Start);  // no instrument
    rules.SetDevice(true, false, 0, 0);
    ASSERT_TRUE(rules.StartCapture(13).Start);
    EXPECT_EQ(rules.StartCapture(13), TCaptureStart{});
    EXPECT_EQ(rules.CaptureFailed(), (TPageNotice{TPageNotice::Error, {}, "M_CAPTURE_FAILED"}));
    EXPECT_FALSE(rules.Capturing());
    EXPECT_EQ(rules.SaturationNotice("S1").Kind, TPageNotice::Question);
    EXPECT_EQ(rules.SaturationNotice("S1").Title, "M_WARNING");
    // A new instrument's list comes back in automatic mode.
    rules.SetExposureMode(false);
    rules.SetDevice(true, true, 0, 0);
    EXPECT_EQ(rules.ResetExposure().Items.size(), 35);
    EXPECT_TRUE(rules.AutoExposure());
}

}  // namespace
