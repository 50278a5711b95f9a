// Where the main window opens and its least size, for screens of any size
// given as their available area.
#include "app/window/window_size_rules.h"

#include <gtest/gtest.h>

namespace {

// A window frame of a title bar and thin borders.
const QMargins kFrame(2, 26, 2, 2);

TEST(WindowSizeRules, TheLeastSizeIsTheDesignsWhereTheScreenHoldsIt) {
    struct TCase {
        QRect Available;
        QMargins Frame;
        QSize Minimum;
    };
    const TCase cases[] = {
        {QRect(0, 0, 1920, 1040), kFrame, QSize(1024, 736)},
        {QRect(0, 0, 1366, 740), kFrame, QSize(1024, 712)},
        // 1280 x 720, and 2560 x 1440 at 200 %, less a panel of 32.
        {QRect(0, 32, 1280, 688), kFrame, QSize(1024, 660)},
        {QRect(0, 0, 1280, 720), QMargins(), QSize(1024, 720)},
        {QRect(0, 0, 800, 600), QMargins(), QSize(800, 600)},
        {QRect(), kFrame, QSize(1, 1)},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(WindowMinimumFor(c.Available, c.Frame), c.Minimum) << c.Available.height();
}

// The frame of the placed window lies wholly on the area, whatever was
// saved and wherever the window was.
TEST(WindowSizeRules, TheWindowOpensWithinTheAreaItOpensOn) {
    struct TCase {
        const char* What;
        QSize Saved;
        std::optional<QPoint> At;
        QRect Available;
        QRect Client;
    };
    const QRect laptop(0, 0, 1366, 740);
    const TCase cases[] = {
        {"kept from a desktop screen", QSize(1900, 1150), std::nullopt, laptop,
         QRect(2, 26, 1362, 712)},
        {"the default size, lower with its frame", QSize(1024, 742), std::nullopt, laptop,
         QRect(171, 26, 1024, 712)},
        {"below the least size: raised", QSize(800, 600), std::nullopt, QRect(0, 0, 1920, 1080),
         QRect(448, 184, 1024, 736)},
        {"a place off the area: moved the least", QSize(1024, 742), QPoint(900, -40), laptop,
         QRect(340, 26, 1024, 712)},
        {"a place on the area: kept as far as the size allows", QSize(1100, 700), QPoint(100, 30),
         laptop, QRect(100, 26, 1100, 712)},
        {"a second screen to the right", QSize(1900, 1150), QPoint(10, 10),
         QRect(1920, 0, 1280, 1024), QRect(1922, 26, 1276, 996)},
        {"a screen below the least size", QSize(1024, 742), std::nullopt, QRect(0, 0, 1280, 720),
         QRect(128, 26, 1024, 692)},
    };
    for (const TCase& c : cases) {
        const TWindowPlacement placed = WindowPlacementFor(c.Saved, c.At, c.Available, kFrame);
        EXPECT_EQ(placed.Client, c.Client) << c.What;
        EXPECT_TRUE(c.Available.contains(placed.Client.marginsAdded(kFrame))) << c.What;
        EXPECT_EQ(placed.Minimum, WindowMinimumFor(c.Available, kFrame)) << c.What;
    }
}

}  // namespace
