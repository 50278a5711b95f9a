#include "draw/legible_colour.h"

#include <gtest/gtest.h>

// The contrast ratio as the web's accessibility guidelines define it, and a
// colour moved just as far as it needs to stand out from its ground: the
// same way round (lighter on a dark ground, darker on a light one), its hue
// and alpha kept, unchanged where it already stands out.
TEST(LegibleColour, ContrastAndTheLeastMoveThatReadsOnTheGround) {
    EXPECT_NEAR(ContrastRatio(Qt::white, Qt::black), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(QColor(255, 0, 0), QColor(59, 59, 59)), 2.80, 0.01);
    EXPECT_NEAR(ContrastRatio(QColor(0, 0, 255), QColor(59, 59, 59)), 1.30, 0.01);
    struct Case {
        QColor colour, ground;
        double ratio;
    };
    const Case cases[] = {
        {QColor(255, 0, 0), QColor(59, 59, 59), kTextContrast},
        {QColor(0, 0, 255), QColor(0x2E, 0x30, 0x3A), kMarkContrast},
        {QColor(40, 210, 60), Qt::white, kMarkContrast},
        {QColor(255, 255, 128, 200), Qt::white, kMarkContrast},
        {QColor(0, 0, 0), QColor(59, 59, 59), kMarkContrast},
    };
    for (const Case& c : cases) {
        const QColor shown = LegibleOn(c.colour, c.ground, c.ratio);
        EXPECT_GE(ContrastRatio(shown, c.ground), c.ratio) << c.colour.name().toStdString();
        EXPECT_LT(ContrastRatio(shown, c.ground), c.ratio + 0.3) << c.colour.name().toStdString();
        EXPECT_EQ(shown.alpha(), c.colour.alpha());
        const bool dark = RelativeLuminance(c.ground) < 0.18;
        EXPECT_EQ(RelativeLuminance(shown) > RelativeLuminance(c.colour), dark);
        if (c.colour.hsvHue() >= 0) {
            EXPECT_NEAR(shown.hsvHue(), c.colour.hsvHue(), 2);
        }
    }
    // Already standing out: unchanged.
    EXPECT_EQ(LegibleOn(QColor(0, 255, 0), QColor(59, 59, 59), kTextContrast), QColor(0, 255, 0));
    // A mark's edge over many colours: the end that stands out more from it.
    EXPECT_EQ(EdgeAround(QColor(0, 0, 255)), QColor(Qt::white));
    EXPECT_EQ(EdgeAround(QColor(59, 59, 59)), QColor(Qt::white));
    EXPECT_EQ(EdgeAround(QColor(255, 255, 0)), QColor(Qt::black));
}
