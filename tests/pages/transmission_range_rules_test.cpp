// The transmission page's range, band and width decisions, driven without
// widgets.
#include <gtest/gtest.h>

#include <string>

#include "pages/transmission/transmission_rules.h"

namespace {

// Each case runs against the limits 380 and 780, so 380..780 and 500..500 are taken, while any
// bound outside them is refused rather than cut back.
TEST(TransmRangeRules, FixedRangeTakesWholeWavelengthsWithinTheRangeOrRefusesThem) {
    struct Case {
        const char* start;
        const char* end;
        const char* fault;  // null: taken
    } cases[] = {
        {"400", "700", nullptr},
        {"380", "780", nullptr},
        {"500", "500", nullptr},
        {"300", "900", "M_OUT_OF_RANGE"},  // never cut to the range in silence
        {"400", "781", "M_OUT_OF_RANGE"},
        {"700", "400", "M_START_BELOW_END"},
        {"400", "x", "M_NOT_A_NUMBER"},
        {"x", "700", "M_NOT_A_NUMBER"},
        {"-400", "700", "M_OUT_OF_RANGE"},
        {"400,5", "700", "M_NOT_A_WHOLE_NUMBER"},
        {"400", "1234567890", "M_OUT_OF_RANGE"},
    };
    for (const Case& c : cases) {
        const TTransmTypedRange typed =
            CheckTransmRange(QString::fromLatin1(c.start), QString::fromLatin1(c.end), 380, 780);
        const std::string where = std::string(c.start) + ".." + c.end;
        EXPECT_EQ(typed.Accepted, c.fault == nullptr) << where;
        // A null fault on either side becomes "taken", so two nulls compare equal and no
        // std::string is ever built from a null pointer.
        EXPECT_EQ(std::string(typed.Fault ? typed.Fault : "taken"),
                  std::string(c.fault ? c.fault : "taken"))
            << where;
        // Start and End are only compared for accepted cases, whose texts are all plain whole
        // numbers that std::stoi can read.
        if (typed.Accepted) {
            EXPECT_EQ(typed.Start, std::stoi(c.start)) << where;
            EXPECT_EQ(typed.End, std::stoi(c.end)) << where;
        }
    }
}

// The band must fit inside 380..780, so the allowed centres shrink by the width at each end: width
// 10 allows 390..770 (385 refused, 390 taken) and width 5 allows 385..775 (775 taken, 776
// refused).
TEST(TransmRangeRules, BandNeedsAWholeWidthAndACentreThatKeepsItInside) {
    struct Case {
        const char* centre;
        const char* width;
        int gotWidth;   // -1: refused
        int centreOut;  // -1: outside, refused with the centres allowed
    } cases[] = {
        {"550", "10", 10, 550},
        {"385", "10", 10, -1},
        {"390", "10", 10, 390},
        {"775", "5", 5, 775},
        {"776", "5", 5, -1},
        {"1.000", "5", 5, -1},  // 1 nm or 1000 nm: outside either way
        {"0", "5", 5, -1},
        {"6.00", "5", 5, -1},
        {"abc", "5", -1, 0},  // a centre that is no number is refused
        {"550", "0", -1, 0},
        {"550", "51", -1, 0},
        {"550", "5,5", 6, 550},  // the width read as the width box reads it
        {"550", "50", 50, 550},
        // A decimal point or comma is kept (the nearest whole nm), never
        // dropped: 55,0 is 55 nm, outside the range, not 550.
        {"550,4", "10", 10, 550},
        {"449.5 nm", "10", 10, 450},
        {"55,0", "10", 10, -1},
    };
    for (const Case& c : cases) {
        const TTransmTypedBand typed =
            CheckTransmBand(QString::fromLatin1(c.centre), QString::fromLatin1(c.width), 380, 780);
        const std::string where = std::string(c.centre) + " +- " + c.width;
        // A refused width reads as -1 here through value_or, which matches the -1 in gotWidth.
        EXPECT_EQ(typed.Width.value_or(-1), c.gotWidth) << where;
        // Only the "abc" case counts as a centre that is no number; "0" and "1.000" are numbers
        // that fall outside.
        EXPECT_EQ(typed.CentreNotNumber, std::string(c.centre) == "abc") << where;
        // When the width is refused, none of the centre results are checked.
        if (typed.Width) {
            EXPECT_EQ(typed.CentreOutside, c.centreOut < 0) << where;
            if (c.centreOut >= 0) {
                EXPECT_EQ(typed.Centre, c.centreOut) << where;
            }
            // For width 10 this gives a least centre of 390 and a most centre of 770.
            EXPECT_EQ(typed.LeastCentre, 380 + *typed.Width) << where;
            EXPECT_EQ(typed.MostCentre, 780 - *typed.Width) << where;
        }
    }
}

// A width picked from the list is used as it is; a typed width that has no leading number or falls
// outside 1..50 becomes 1, and "1,5" rounds to 2.
TEST(TransmRangeRules, WidthFromTheListOrTypedStaysWithinOneToFifty) {
    EXPECT_EQ(TransmWidthList(), (QStringList{"1", "5", "10", "20", "50"}));
    EXPECT_EQ(TransmChosenWidth("20", true), 20);
    EXPECT_EQ(TransmChosenWidth("7 nm", false), 7);
    EXPECT_EQ(TransmChosenWidth("w 7", false), 1);  // no number: no letter is dropped
    EXPECT_EQ(TransmChosenWidth("1,5", false), 2);  // never 15
    EXPECT_EQ(TransmChosenWidth("70", false), 1);
    EXPECT_EQ(TransmChosenWidth("", false), 1);

    // A unit after the number is dropped, and Text holds only the digits.
    TTransmTypedWidth typed = CheckTransmWidth("12 nm");
    EXPECT_TRUE(typed.Accepted);
    EXPECT_EQ(typed.Width, 12);
    EXPECT_EQ(typed.Text, "12");
    // Every refused entry, including the empty text, resets both the width and its text to 1.
    for (const char* refused : {"0", "51", "", "-3"}) {
        typed = CheckTransmWidth(QString::fromLatin1(refused));
        EXPECT_FALSE(typed.Accepted) << refused;
        EXPECT_EQ(typed.Width, 1) << refused;
        EXPECT_EQ(typed.Text, "1") << refused;
    }
}

TEST(TransmRangeRules, RangeModeEnablesOneSetOfControls) {
    // true selects the fixed range, which turns on only the range controls; false turns on only
    // the band controls.
    const TTransmRangeModeView fixed = TransmRangeMode(true);
    EXPECT_FALSE(fixed.BandMode);
    EXPECT_TRUE(fixed.RangeControls);
    EXPECT_FALSE(fixed.BandControls);
    const TTransmRangeModeView band = TransmRangeMode(false);
    EXPECT_TRUE(band.BandMode);
    EXPECT_FALSE(band.RangeControls);
    EXPECT_TRUE(band.BandControls);
}

}  // namespace

namespace {

TEST(TransmRangeRules, BandOutlineCoversTheBandWhileItsCentreIsOnTheArrays) {
    QList<QPointF> points = TransmBandPoints(500, 2, 380);
    QList<double> xs;
    for (const QPointF& p : points) {
        xs << p.x();
        EXPECT_EQ(p.y(), 100);
    }
    // Both ends appear twice, with each whole nm between them once, so 500 with width 2 gives 7
    // points.
    EXPECT_EQ(xs, (QList<double>{498, 498, 499, 500, 501, 502, 502}));
    // A centre off the arrays draws only the two ends.
    for (int centre : {379, 781}) {
        // For 379 and 781 the outline keeps only the two ends, centre minus and plus the width.
        points = TransmBandPoints(centre, 5, 380);
        ASSERT_EQ(points.size(), 2) << centre;
        EXPECT_EQ(points[0].x(), centre - 5);
        EXPECT_EQ(points[1].x(), centre + 5);
    }
    // Centre 780 with width 1 gives 779 twice, 780, and 781 twice, which makes 5 points.
    EXPECT_EQ(TransmBandPoints(780, 1, 380).size(), 5);
}

}  // namespace
