#include "app/window/pictures.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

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

// A tab picture is drawn at the screen's density, not stretched from the
// 96 x 96 one: its lines stay as sharp as at 100 %.
TEST(TabPictures, AreDrawnAtTheScreensDensity) {
    const QImage plain = DrawTabImage(4);
    EXPECT_EQ(plain.size(), QSize(96, 96));
    for (const qreal ratio : {1.5, 2.0}) {
        const QImage dense = DrawTabImage(4, ratio);
        EXPECT_EQ(dense.size(), QSize(96, 96) * ratio) << ratio;
        EXPECT_DOUBLE_EQ(dense.devicePixelRatio(), ratio);
        const QImage stretched =
            plain.scaled(dense.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Pixels that are neither ground nor line (the blur of a stretch).
        const auto blurred = [](const QImage& image) {
            int n = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    if (c.alpha() == 255 && c.red() > 90 && c.red() < 230) ++n;
                }
            return n;
        };
        EXPECT_LT(blurred(dense), blurred(stretched) * 0.8) << ratio;
    }
}

// A picture decoded ahead is handed over once, with the pixels a direct read
// gives; a second take, or a file not decoded ahead, is read on the spot.
TEST(PictureDecoding, HandsOverWhatADirectReadGives) {
    QTemporaryDir dir;
    const QString a = dir.filePath("a.png"), b = dir.filePath("b.png");
    ASSERT_TRUE(DrawTabImage(1).save(a));
    ASSERT_TRUE(DrawTabImage(4).save(b));
    {
        const TPictureDecoding decoding({a, dir.filePath("missing.png")});
        EXPECT_EQ(TakePicture(a), QImage(a));
        EXPECT_EQ(TakePicture(a), QImage(a));
        EXPECT_EQ(TakePicture(b), QImage(b));
        EXPECT_TRUE(TakePicture(dir.filePath("missing.png")).isNull());
    }
    // Gone: every read is direct.
    EXPECT_EQ(TakePicture(b), QImage(b));
    // One not taken from is joined when it goes.
    { const TPictureDecoding untouched({a, b}); }
}
