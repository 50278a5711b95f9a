// The CIE frame's decisions, driven without widgets.
#include "pages/cie/cie_rules.h"

#include <gtest/gtest.h>

#include "draw/cie_diagram.h"
#include "pages/shared/square_image.h"

namespace {

// The side is min(w, h) minus 19, rounded down to even and kept at 0 or more, centred by integer
// halving: 265x327 gives 246 at (9, 40), 22x40 gives 3 → 2 at (10, 19), and -5x10 gives 0 at (-2,
// 5).
TEST(CiePageRules, ImageIsTheLargestEvenSquareInsideThePanelCentred) {
    const struct {
        int w, h, side, left, top;
    } cases[] = {
        {265, 327, 246, 9, 40}, {100, 300, 80, 10, 110}, {400, 120, 100, 150, 10},
        {20, 20, 0, 10, 10},    {22, 40, 2, 10, 19},     {19, 50, 0, 9, 25},
        {-5, 10, 0, -2, 5},
    };
    for (const auto& c : cases) {
        const QRect place = FitSquareImage(c.w, c.h);
        EXPECT_EQ(place.width(), c.side) << c.w << "x" << c.h;
        EXPECT_EQ(place, QRect(c.left, c.top, c.side, c.side)) << c.w << "x" << c.h;
    }
}

// The rules start with 1931 shown, and ZoomReaches is true only for the kind last passed to Show.
TEST(CiePageRules, ZoomReachesOnlyTheShownDiagram) {
    TCiePageRules rules;
    EXPECT_EQ(rules.Shown(), kCieKind1931);
    EXPECT_TRUE(rules.ZoomReaches(kCieKind1931));
    EXPECT_FALSE(rules.ZoomReaches(kCieKind1976));
    rules.Show(kCieKind1976);
    EXPECT_FALSE(rules.ZoomReaches(kCieKind1931));
    EXPECT_TRUE(rules.ZoomReaches(kCieKind1976));
    rules.Show(kCieKind1931);
    EXPECT_TRUE(rules.ZoomReaches(kCieKind1931));
}

}  // namespace
