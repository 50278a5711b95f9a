#include "app/window/pictures.h"

#include <gtest/gtest.h>

#include <QImage>

// The tab pictures keep their file names, but what a drawn one shows follows
// the tab that shows it: the view tab's picture is not the checker's tick and
// the log tab's highlighted picture is not the binning tab's.
TEST(TabPictures, EachTabShowsItsOwnSubject) {
    EXPECT_EQ(TabImageName(1), QStringLiteral("checker"));
    EXPECT_EQ(TabImageName(8), QStringLiteral("bin-2"));
    EXPECT_NE(DrawTabImage(1), DrawTabImage(4));  // view / checker, not highlighted
    EXPECT_NE(DrawTabImage(8), DrawTabImage(9));  // log / binning, highlighted
    EXPECT_NE(DrawTabImage(1), DrawTabImage(7));  // the view tab before and after entry
    EXPECT_TRUE(DrawTabImage(20).isNull() || DrawTabImage(20).pixel(48, 48) == 0u);
}
