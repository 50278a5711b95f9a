// The transmission page's range, band and width decisions, driven without
// widgets.
#include <gtest/gtest.h>

#include "pages/transmission/transmission_rules.h"

namespace {

TEST(TransmRangeRules, FixedRangeReadsTheEndFirstAndKeepsWithinTheRange) {
    struct Case {
        const char* start;
        const char* end;
        int gotEnd;    // -1: refused
        int gotStart;  // -1: refused
        bool reversed;
    } cases[] = {
        {"400", "700", 700, 400, false},      {"300", "900", 780, 380, false},
        {"700", "400", 400, 700, true},       {"400", "x", -1, -1, false},
        {"x", "700", 700, -1, false},         {"-400", "700", 700, -1, false},
        {"400", "1234567890", -1, -1, false}, {"900", "500", 500, 380, true},
    };
    for (const Case& c : cases) {
        const TTransmTypedRange typed =
            CheckTransmRange(QString::fromLatin1(c.start), QString::fromLatin1(c.end), 380, 780);
        const std::string where = std::string(c.start) + ".." + c.end;
        EXPECT_EQ(typed.End.value_or(-1), c.gotEnd) << where;
        EXPECT_EQ(typed.Start.value_or(-1), c.gotStart) << where;
        EXPECT_EQ(typed.Reversed, c.reversed) << where;
    }
}

TEST(TransmRangeRules, BandNeedsAWholeWidthAndACentreThatKeepsItInside) {
    struct Case {
        const char* centre;
        const char* width;
        int gotWidth;  // -1: refused
        int centreOut;
    } cases[] = {
        {"550", "10", 10, 550},
        {"385", "10", 10, 500},
        {"390", "10", 10, 390},
        {"775", "5", 5, 775},
        {"776", "5", 5, 500},
        {"abc", "5", -1, 500},  // a centre that is no number is refused
        {"550", "0", -1, 500},
        {"550", "51", -1, 500},
        {"550", "5,5", 6, 550},  // the width read as the width box reads it
        {"550", "50", 50, 550},
        // A decimal point or comma is kept (the nearest whole nm), never
        // dropped: 55,0 is 55 nm, outside the range, not 550.
        {"550,4", "10", 10, 550},
        {"449.5 nm", "10", 10, 450},
        {"55,0", "10", 10, 500},
    };
    for (const Case& c : cases) {
        const TTransmTypedBand typed =
            CheckTransmBand(QString::fromLatin1(c.centre), QString::fromLatin1(c.width), 380, 780);
        const std::string where = std::string(c.centre) + " +- " + c.width;
        EXPECT_EQ(typed.Width.value_or(-1), c.gotWidth) << where;
        EXPECT_EQ(typed.CentreNotNumber, std::string(c.centre) == "abc") << where;
        if (typed.Width) {
            EXPECT_EQ(typed.Centre, c.centreOut) << where;
        }
    }
}

TEST(TransmRangeRules, WidthFromTheListOrTypedStaysWithinOneToFifty) {
    EXPECT_EQ(TransmWidthList(), (QStringList{"1", "5", "10", "20", "50"}));
    EXPECT_EQ(TransmChosenWidth("20", true), 20);
    EXPECT_EQ(TransmChosenWidth("7 nm", false), 7);
    EXPECT_EQ(TransmChosenWidth("w 7", false), 1);  // no number: no letter is dropped
    EXPECT_EQ(TransmChosenWidth("1,5", false), 2);  // never 15
    EXPECT_EQ(TransmChosenWidth("70", false), 1);
    EXPECT_EQ(TransmChosenWidth("", false), 1);

    TTransmTypedWidth typed = CheckTransmWidth("12 nm");
    EXPECT_TRUE(typed.Accepted);
    EXPECT_EQ(typed.Width, 12);
    EXPECT_EQ(typed.Text, "12");
    for (const char* refused : {"0", "51", "", "-3"}) {
        typed = CheckTransmWidth(QString::fromLatin1(refused));
        EXPECT_FALSE(typed.Accepted) << refused;
        EXPECT_EQ(typed.Width, 1) << refused;
        EXPECT_EQ(typed.Text, "1") << refused;
    }
}

TEST(TransmRangeRules, RangeModeEnablesOneSetOfControls) {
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
    EXPECT_EQ(xs, (QList<double>{498, 498, 499, 500, 501, 502, 502}));
    // A centre off the arrays draws only the two ends.
    for (int centre : {379, 781}) {
        points = TransmBandPoints(centre, 5, 380);
        ASSERT_EQ(points.size(), 2) << centre;
        EXPECT_EQ(points[0].x(), centre - 5);
        EXPECT_EQ(points[1].x(), centre + 5);
    }
    EXPECT_EQ(TransmBandPoints(780, 1, 380).size(), 5);
}

}  // namespace
