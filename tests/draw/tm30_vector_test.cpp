// The TM-30 colour vector graphic as the page and the report draw it: the
// point mapping, the arrow heads, the colour tables, and the one drawing in
// both styles, with missing and not-a-number points.
#include "draw/tm30_vector.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>
#include <limits>

#include "colour/records.h"
#include "draw/draw_support.h"

namespace {

struct PixelCase {
    float x, y, w, h;
    QPoint expected;
};

TEST(HuePointToPixel, EdgesCentreAndMirror) {
    const PixelCase cases[] = {
        {0.0f, 0.0f, 280, 280, {140, 140}},
        {1.5f, 1.5f, 280, 280, {280, 0}},
        {-1.5f, -1.5f, 280, 280, {0, 280}},
        {0.0f, 0.0f, 281, 279, {140, 139}},   // truncated halves
        {-2.25f, 0.0f, 300, 300, {75, 150}},  // beyond -1.5 mirrored: |(-0.75) / 3| * 300
        {0.75f, -0.75f, 400, 200, {300, 150}},
    };
    for (const PixelCase& c : cases) {
        EXPECT_EQ(HuePointToPixel(c.x, c.y, c.w, c.h), c.expected) << c.x << "," << c.y;
    }
    EXPECT_FALSE(HuePointDrawable(std::numeric_limits<float>::quiet_NaN(), 0.0f));
    EXPECT_FALSE(HuePointDrawable(0.0f, -999.0f));
    EXPECT_TRUE(HuePointDrawable(-1.2f, 1.4f));
    // Huge coordinates stay within int range instead of overflowing.
    EXPECT_EQ(HuePointToPixel(1e30f, 0.0f, 280, 280).x(), std::numeric_limits<int>::max());
}

// Black pixels of a white image after drawing an arrow head with a 1 px pen.
QImage ArrowImage(int sx, int sy, int tx, int ty, int length, int angle) {
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 1));
    DrawArrowHead(p, sx, sy, tx, ty, length, angle);
    return image;
}

bool Black(const QImage& image, int x, int y) { return image.pixel(x, y) == qRgb(0, 0, 0); }

TEST(DrawArrowHead, StrokesBackFromTheTip) {
    // Pointing right: strokes to (42, 45) and (42, 54) from (50, 50).
    QImage right = ArrowImage(10, 50, 50, 50, 9, 30);
    EXPECT_TRUE(Black(right, 42, 45));
    EXPECT_TRUE(Black(right, 42, 54));
    EXPECT_FALSE(Black(right, 55, 50));
    EXPECT_FALSE(Black(right, 30, 50));  // the shaft is not part of the head

    // Zero length points at -90 degrees: both strokes go below the tip, 30 degrees
    // either side of the vertical, ending at (45, 57) and (54, 57).
    QImage zero = ArrowImage(50, 50, 50, 50, 9, 30);
    EXPECT_TRUE(Black(zero, 45, 57));
    EXPECT_TRUE(Black(zero, 54, 57));
    for (int y = 35; y < 50; ++y) EXPECT_FALSE(Black(zero, 50, y)) << y;

    // Straight down (dx 0, dy > 0) is 90 degrees: strokes above the tip.
    QImage down = ArrowImage(50, 10, 50, 60, 20, 40);
    EXPECT_TRUE(Black(down, 37,
                      44));  // 60 + 20 sin(230 deg) = 44.7 -> 44; 50 + 20 cos(230 deg) = 37.1 -> 37
    EXPECT_TRUE(Black(down, 62, 44));
}

TEST(Tm30Colours, TablesAndClamping) {
    EXPECT_EQ(HueBinColor(1), QColor(155, 82, 92));
    EXPECT_EQ(HueBinColor(16), QColor(196, 128, 155));
    EXPECT_EQ(SampleColor(1), QColor(255, 186, 182));  // stored 263 186 182
    EXPECT_EQ((SampleColorTriple(1)), (std::array<int, 3>{263, 186, 182}));
    EXPECT_EQ(SampleColor(53), QColor(0, 130, 91));
    EXPECT_EQ(SampleColor(99), QColor(192, 79, 107));
    EXPECT_EQ(SampleColor(0), QColor(0, 0, 0));
    EXPECT_EQ(SampleColor(100), QColor(0, 0, 0));
}

QImage Graphic(int side, const THuePoints* reference, const THuePoints* test,
               const TTm30VectorStyle& style, const QImage& background = QImage()) {
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    DrawTm30VectorGraphic(p, QRectF(0, 0, side, side), background, QSizeF(side, side), QPointF(),
                          reference, test, style);
    return image;
}

QPoint Middle(const std::array<float, 2>& a, const std::array<float, 2>& b, int side) {
    return (HuePointToPixel(a[0], a[1], side, side) + HuePointToPixel(b[0], b[1], side, side)) / 2;
}

// The colour at the point or, for a line of 2 px, beside it.
bool Near(const QImage& image, QPoint at, const QColor& colour) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (image.pixel(at + QPoint(dx, dy)) == colour.rgb()) return true;
    return false;
}

// The page and the report draw the same polygons and arrows, each in the
// colours and widths of its style.
TEST(Tm30VectorGraphic, BothStylesDrawThePolygonsAndArrowsAtTheirPixels) {
    EnsureDrawApp();
    const THuePoints reference = HueCircle(1.0f);
    const THuePoints test = HueCircle(1.2f);
    for (const TTm30VectorStyle& style : {ScreenTm30VectorStyle(), PaperTm30VectorStyle()}) {
        SCOPED_TRACE(style.PolygonWidth);
        const QImage image = Graphic(460, &reference, &test, style);
        for (int i = 0; i < kHueBinCount; ++i) {
            const int j = (i + 1) % kHueBinCount;
            EXPECT_TRUE(Near(image, Middle(reference[i], reference[j], 460), style.Reference)) << i;
            EXPECT_TRUE(Near(image, Middle(test[i], test[j], 460), style.Test)) << i;
            EXPECT_TRUE(Near(image, Middle(reference[i], test[i], 460), style.Arrow)) << i;
        }
    }
    EXPECT_EQ(ScreenTm30VectorStyle().Arrow, QColor(0, 255, 170));
    EXPECT_EQ(PaperTm30VectorStyle().Arrow, QColor(Qt::black));
    // The report's polygons are four times as wide as the page's.
    const auto blue = [&](const TTm30VectorStyle& style) {
        return CountColour(Graphic(460, &reference, &test, style), qRgb(0, 0, 255));
    };
    EXPECT_GT(blue(PaperTm30VectorStyle()), 3 * blue(ScreenTm30VectorStyle()));
}

TEST(Tm30VectorGraphic, GridOfEachStyle) {
    EnsureDrawApp();
    // The page: dotted black lines at trunc(k * 280 / 6).
    const QImage screen = Graphic(280, nullptr, nullptr, ScreenTm30VectorStyle());
    for (const int x : {46, 93, 140, 186, 233}) {
        int black = 0;
        for (int y = 0; y < 280; ++y) black += screen.pixel(x, y) == qRgb(0, 0, 0);
        EXPECT_GT(black, 40) << x;
        EXPECT_LT(black, 240) << x;
    }
    // The report: solid grey lines 3 wide at 1 + k * (460 div 6).
    const QImage paper = Graphic(460, nullptr, nullptr, PaperTm30VectorStyle());
    for (const int x : {1 + 76, 1 + 3 * 76, 1 + 5 * 76})
        for (const int y : {40, 200, 420}) EXPECT_EQ(paper.pixel(x, y), qRgb(160, 160, 164)) << x;
    EXPECT_EQ(paper.pixel(40, 40), qRgb(255, 255, 255));
}

// Missing (-999), not-a-number and far-off points: only the lines between
// drawable points, nothing drawn past the view, never a fault.
TEST(Tm30VectorGraphic, BadPointsDrawOnlyTheLinesBetweenGoodOnes) {
    EnsureDrawApp();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const float bad : {-999.0f, nan, inf}) {
        THuePoints missing{};
        for (auto& point : missing) point = {bad, bad};
        for (const TTm30VectorStyle& style : {ScreenTm30VectorStyle(), PaperTm30VectorStyle()}) {
            const THuePoints reference = HueCircle(1.0f);
            QImage image = Graphic(300, &reference, &missing, style);
            EXPECT_EQ(CountColour(image, style.Test.rgb()), 0) << bad;
            EXPECT_EQ(CountColour(image, style.Arrow.rgb()), 0) << bad;
            EXPECT_GT(CountColour(image, style.Reference.rgb()), 100) << bad;
            image = Graphic(300, &missing, &missing, style);
            EXPECT_EQ(CountColour(image, style.Reference.rgb()), 0) << bad;
        }
    }
    // One bad point leaves out its two edges and its arrow only.
    THuePoints reference = HueCircle(1.0f);
    reference[3] = {nan, 0.0f};
    const THuePoints test = HueCircle(1.2f);
    const TTm30VectorStyle style = ScreenTm30VectorStyle();
    const QImage image = Graphic(460, &reference, &test, style);
    EXPECT_FALSE(Near(image, Middle(reference[2], HueCircle(1.0f)[3], 460), style.Reference));
    EXPECT_TRUE(Near(image, Middle(reference[5], reference[6], 460), style.Reference));
    // Points far beyond the plot are cut at the view.
    THuePoints far = HueCircle(1.0f);
    far[0] = {1e30f, -1e30f};
    const QImage cut = Graphic(200, &far, &far, style);
    EXPECT_EQ(cut.size(), QSize(200, 200));
}

// A light without TM-30 values (its hue points left at 0 by the method's
// refusal) marks nothing: no arrow head at the centre, on the page or in
// the report; a rated light's points are its record's.
TEST(Tm30VectorGraphic, ALightWithoutTm30ValuesMarksNothing) {
    EnsureDrawApp();
    TMeasureResult* r = SpcNewResult();
    ASSERT_TRUE(r);
    for (const float rf : {kNotAvailable, std::numeric_limits<float>::quiet_NaN()}) {
        r->Rf = rf;
        THuePoints reference{}, test{};
        Tm30VectorPoints(*r, reference, test);
        for (const TTm30VectorStyle& style : {ScreenTm30VectorStyle(), PaperTm30VectorStyle()}) {
            const QImage image = Graphic(300, &reference, &test, style);
            EXPECT_EQ(CountColour(image, style.Arrow.rgb()), 0) << rf;
            EXPECT_EQ(CountColour(image, style.Test.rgb()), 0) << rf;
            EXPECT_EQ(CountColour(image, style.Reference.rgb()), 0) << rf;
        }
    }
    const THuePoints circle = HueCircle(1.0f);
    for (int i = 0; i < kHueBinCount; ++i)
        for (int k = 0; k < 2; ++k)
            r->Tm30RefHuePoint[i][k] = r->Tm30TestHuePoint[i][k] = circle[i][k];
    r->Rf = 91.0f;
    THuePoints reference{}, test{};
    Tm30VectorPoints(*r, reference, test);
    EXPECT_EQ(reference, circle);
    EXPECT_EQ(test, circle);
    SpcFreeResult(r);
}

// The page's pan moves the background picture, not the polygons.
TEST(Tm30VectorGraphic, PanMovesThePictureOnly) {
    EnsureDrawApp();
    QImage background(200, 400, QImage::Format_RGB32);
    background.fill(Qt::yellow);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) background.setPixel(x, y, qRgb(0, 128, 0));
    const THuePoints reference = HueCircle(1.0f);
    const TTm30VectorStyle style = ScreenTm30VectorStyle();
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    DrawTm30VectorGraphic(p, QRectF(0, 0, 200, 200), background, QSizeF(200, 400), QPointF(0, 150),
                          &reference, &reference, style);
    p.end();
    EXPECT_EQ(image.pixel(5, 20), qRgb(0, 128, 0));    // the picture's row 170
    EXPECT_EQ(image.pixel(5, 60), qRgb(255, 255, 0));  // its row 210
    // The polygon at HuePointToPixel of the 200 x 400 drawing, from the view's top.
    const QPoint r0 = HuePointToPixel(reference[0][0], reference[0][1], 200, 400);
    const QPoint r1 = HuePointToPixel(reference[1][0], reference[1][1], 200, 400);
    ASSERT_LT((r0 + r1).y() / 2, 200);
    EXPECT_TRUE(Near(image, (r0 + r1) / 2, style.Test));  // drawn over the reference
}

}  // namespace
