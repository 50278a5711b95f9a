#include "pages/tm30/tm30_vector.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

#include "draw/draw_support.h"
#include "pages/shared/square_image.h"
#include "pages/tm30/tm30_vector_panel.h"
#include "reports/tm30_report.h"
#include "support/pages_fixture.h"

namespace {

TEST(FitSquareImage, EvenSquareCentredInThePanel) {
    EXPECT_EQ(FitSquareImage(400, 300), QRect(60, 10, 280, 280));
    EXPECT_EQ(FitSquareImage(401, 300), QRect(60, 10, 280, 280));
    EXPECT_EQ(FitSquareImage(300, 402), QRect(10, 61, 280, 280));
    EXPECT_EQ(FitSquareImage(20, 20).size(), QSize(0, 0));
}

class VectorView : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureApplication();
        view.SetPicture(DrawHueWheel(600));
        view.SetViewSize(QSize(280, 280));
        view.ResetView();
    }
    TTm30VectorView view;
};

TEST_F(VectorView, BeforeDataOnlyBackgroundAndDottedGrid) {
    ASSERT_TRUE(view.NoData());
    const QImage image = view.Compose();
    ASSERT_EQ(image.size(), QSize(280, 280));
    EXPECT_EQ(CountColour(image, qRgb(255, 0, 0)), 0);
    EXPECT_EQ(CountColour(image, qRgb(0, 0, 255)), 0);
    EXPECT_EQ(CountColour(image, qRgb(0, 255, 170)), 0);
    // Grid at trunc(k * 280 / 6): x 46, 93, 140, 186, 233; dotted, so some
    // pixels of the line are black and some are not.
    for (const int x : {46, 93, 140, 186, 233}) {
        int black = 0;
        for (int y = 0; y < 280; ++y) black += image.pixel(x, y) == qRgb(0, 0, 0);
        EXPECT_GT(black, 40) << x;
        EXPECT_LT(black, 240) << x;
    }
}

TEST_F(VectorView, PolygonsAndArrowsAtTheirPixels) {
    view.SetPoints(HueCircle(1.0f), HueCircle(1.2f));
    const QImage image = view.Compose();
    EXPECT_GT(CountColour(image, qRgb(0, 0, 255)), 100);
    EXPECT_GT(CountColour(image, qRgb(255, 0, 0)), 100);
    EXPECT_GT(CountColour(image, qRgb(0, 255, 170)), 20);
    // Each reference point and test point lies on its line.
    const THuePoints ref = HueCircle(1.0f);
    const QPoint p = HuePointToPixel(ref[0][0], ref[0][1], 280, 280);
    bool blueNear = false;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            blueNear |= image.pixel(p.x() + dx, p.y() + dy) == qRgb(0, 0, 255);
    EXPECT_TRUE(blueNear);
}

// At 200 % the view is composed with twice the pixels each way, its
// picture scaled to them, and keeps its pan in window pixels.
TEST_F(VectorView, ComposedAtTheScreensPixelDensity) {
    view.SetPoints(HueCircle(1.0f), HueCircle(1.2f));
    const QImage plain = view.Compose();
    view.SetPixelRatio(2);
    const QImage dense = view.Compose();
    ASSERT_EQ(dense.size(), QSize(560, 560));
    EXPECT_EQ(dense.devicePixelRatio(), 2.0);
    EXPECT_EQ(dense.deviceIndependentSize(), QSizeF(280, 280));
    EXPECT_EQ(view.OffsetX(), 0.0f);
    // The polygons twice as long and drawn twice as wide: about four times
    // the pixels of the plain view.
    const int plainBlue = CountColour(plain, qRgb(0, 0, 255));
    const int denseBlue = CountColour(dense, qRgb(0, 0, 255));
    EXPECT_GT(denseBlue, 3 * plainBlue);
    EXPECT_LT(denseBlue, 5 * plainBlue);
    // Finer than the plain view doubled.
    EXPECT_NE(dense, plain.scaled(560, 560));
}

TEST_F(VectorView, MissingPointsDrawNothingOfTheirs) {
    THuePoints test = HueCircle(1.1f);
    for (auto& point : test) point = {-999.0f, -999.0f};
    THuePoints reference = HueCircle(1.0f);
    reference[3] = {std::numeric_limits<float>::quiet_NaN(), 0.0f};
    view.SetPoints(reference, test);
    const QImage image = view.Compose();
    EXPECT_EQ(CountColour(image, qRgb(255, 0, 0)), 0);
    EXPECT_EQ(CountColour(image, qRgb(0, 255, 170)), 0);
    EXPECT_GT(CountColour(image, qRgb(0, 0, 255)), 50);  // the other reference edges
}

TEST_F(VectorView, SquarePictureStaysPutWhileDragging) {
    EXPECT_FLOAT_EQ(view.OffsetX(), 0.0f);
    EXPECT_FLOAT_EQ(view.OffsetY(), 0.0f);
    const QImage before = view.Compose();
    for (const QPoint d : {QPoint(30, -20), QPoint(-50, 40), QPoint(5, 5)}) {
        view.PanView(d.x(), d.y());
        EXPECT_FLOAT_EQ(view.OffsetX(), 0.0f);
        EXPECT_FLOAT_EQ(view.OffsetY(), 0.0f);
    }
    EXPECT_EQ(view.Compose(), before);
}

TEST(VectorViewPan, TallPictureClampsWithinItsHeight) {
    EnsureApplication();
    TTm30VectorView view;
    view.SetPicture(QImage(600, 900, QImage::Format_RGB32));
    view.SetViewSize(QSize(280, 280));
    view.ResetView();  // scaled 280 x 420, centred: offset y (280 - 420) / 2
    EXPECT_FLOAT_EQ(view.OffsetY(), -70.0f);
    struct Step {
        int dy;
        float offsetY;
    } steps[] = {{-50, -20.0f}, {-500, 140.0f}, {30, 110.0f}, {200, 0.0f}, {-140, 140.0f}};
    for (const Step& s : steps) {
        view.PanView(0, s.dy);
        EXPECT_FLOAT_EQ(view.OffsetY(), s.offsetY) << s.dy;
        EXPECT_FLOAT_EQ(view.OffsetX(), 0.0f);
    }
}

TEST(VectorViewPan, NoPictureDrawsNothing) {
    EnsureApplication();
    TTm30VectorView view;
    view.SetViewSize(QSize(100, 100));
    view.ResetView();
    view.PanView(10, 10);
    EXPECT_EQ(view.Scale(), 0.0f);
    const QImage image = view.Compose();
    EXPECT_EQ(CountColour(image, qRgb(255, 255, 255)), 100 * 100);
}

// The build draws the wheel into the program's images/ with the diagrams;
// the page then loads that file rather than drawing its own.
TEST(HueWheelPicture, BuildDrawsItAndThePageLoadsIt) {
    TPageResources resources;
    const QImage built(QStringLiteral(LUMORA_IMAGES_DIR "/") +
                       QFileInfo(QLatin1String(kHueWheelFile)).fileName());
    ASSERT_FALSE(built.isNull());
    ASSERT_EQ(built.size(), QSize(kHueWheelSide, kHueWheelSide));
    // The JPEG of the drawn wheel: every pixel within the coder's loss at quality 90.
    const QImage drawn = DrawHueWheel(kHueWheelSide).convertToFormat(QImage::Format_RGB32);
    const QImage file = built.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    int worst = 0;
    for (int y = 0; y < kHueWheelSide; ++y) {
        for (int x = 0; x < kHueWheelSide; ++x) {
            const QRgb a = drawn.pixel(x, y), b = file.pixel(x, y);
            for (int d : {qRed(a) - qRed(b), qGreen(a) - qGreen(b), qBlue(a) - qBlue(b)}) {
                sum += std::abs(d);
                worst = std::max(worst, std::abs(d));
            }
        }
    }
    EXPECT_LT(sum / (3.0 * kHueWheelSide * kHueWheelSide), 1.5);
    EXPECT_LT(worst, 60);  // edges of the sectors ring a little, nothing more
    // With the file installed the page shows its pixels, not a wheel of its own.
    const QImage loaded = LoadTm30Picture().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(loaded, file);
    EXPECT_NE(loaded, drawn);
}

}  // namespace
