#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>

#include "bins/bin_mgr.h"
#include "colour/xy_to_uv.h"
#include "pages/cie/cie_diagram.h"
#include "support/pages_fixture.h"

namespace {

const QRgb kBinRgb = qRgb(0x00, 0x54, 0xFF);  // 0xFF5400 as a colour value

bool BinColourNear(const QImage& image, QPoint p) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (image.rect().contains(p + QPoint(dx, dy)) &&
                image.pixel(p + QPoint(dx, dy)) == kBinRgb)
                return true;
    return false;
}

TBinQuad Quad(const char* name, float x0, float y0, float x1, float y1) {
    TBinQuad q;
    SetBinName(q.Name, name);
    q.P[0] = {x0, y0};
    q.P[1] = {x1, y0};
    q.P[2] = {x1, y1};
    q.P[3] = {x0, y1};
    return q;
}

TBinEllipse Ellipse(const char* name, float cx, float cy, float a, float b, float angle) {
    TBinEllipse e;
    SetBinName(e.Name, name);
    e.Cx = cx;
    e.Cy = cy;
    e.A = a;
    e.B = b;
    e.Angle = angle;
    return e;
}

// The pixel of a CIE 1931 chromaticity on the diagram.
QPoint PixelOf(const TOmlexCIE& cie, double x, double y) {
    double c1 = x, c2 = y;
    if (cie.Kind() == kCieKind1976) XyToUv(x, y, c1, c2);
    int px = -1, py = -1;
    EXPECT_TRUE(cie.ImagePixel(c1, c2, px, py));
    return {px, py};
}

// Bin corners and the steps of a rotated ellipse, stored in CIE 1931, are
// drawn at their mapped pixels, on the 1976 diagram at their u', v'; one view
// at a time.
TEST(CieBins, CornersAndEllipseStepsAtTheMappedPixels) {
    TPageResources resources;
    for (int kind : {kCieKind1931, kCieKind1976}) {
        QImage image(500, 500, QImage::Format_RGB32);
        TOmlexCIE cie(&image, kind);
        cie.ZoomIn();
        cie.ZoomIn();
        cie.SetBin(Quad("B1", 0.40f, 0.38f, 0.44f, 0.42f), 0);
        const TBinEllipse e = Ellipse("4000", 0.38f, 0.38f, 0.012f, 0.006f, 30.0f);
        cie.SetEllipse(e, 0);
        cie.SelectBinView(false);
        EXPECT_TRUE(cie.BinView());
        for (const auto& c : {std::pair{0.40, 0.38}, {0.44, 0.38}, {0.44, 0.42}, {0.40, 0.42}})
            EXPECT_TRUE(BinColourNear(image, PixelOf(cie, c.first, c.second))) << kind;
        const double th = 30 * std::numbers::pi / 180;
        const QPoint stepOneAtZero =
            PixelOf(cie, e.Cx + e.A * std::cos(th), e.Cy + e.A * std::sin(th));
        EXPECT_FALSE(BinColourNear(image, stepOneAtZero)) << kind;

        cie.SelectBinView(true);
        EXPECT_TRUE(cie.EllipseView());
        EXPECT_FALSE(BinColourNear(image, PixelOf(cie, 0.44, 0.42))) << kind;
        EXPECT_TRUE(BinColourNear(image, stepOneAtZero)) << kind;
        // Step 3 at 90 degrees: 3 b across the rotated axis.
        EXPECT_TRUE(BinColourNear(
            image, PixelOf(cie, e.Cx - std::sin(th) * 3 * e.B, e.Cy + std::cos(th) * 3 * e.B)))
            << kind;
        cie.SetEllipseStep(2);
        cie.Redraw();
        EXPECT_FALSE(BinColourNear(
            image, PixelOf(cie, e.Cx - std::sin(th) * 3 * e.B, e.Cy + std::cos(th) * 3 * e.B)))
            << kind;
    }
}

// The classifications are copied into the caller's buffer and never past the
// size given (the buffers are exactly that size, so ASan sees any overrun).
TEST(CieBins, FindBinsAndEllipseStepStayInTheBuffer) {
    TPageResources resources;
    QImage image(200, 200, QImage::Format_RGB32);
    TOmlexCIE cie(&image, kCieKind1931);
    cie.SetBin(Quad("FIRSTBIN", 0.30f, 0.30f, 0.40f, 0.40f), 0);
    cie.SetBin(Quad("SECONDBIN", 0.35f, 0.35f, 0.45f, 0.45f), 1);
    cie.SetEllipse(Ellipse("5000", 0.345f, 0.35f, 0.01f, 0.005f, 0.0f), 0);
    const struct {
        int size;
        const char* bins;
        const char* step;
    } cases[] = {
        {64, "FIRSTBIN,SECONDBIN", "1.5"}, {9, "FIRSTBIN", "1.5"}, {3, "FI", "1."}, {1, "", ""}};
    for (const auto& c : cases) {
        auto buffer = std::make_unique<char[]>(static_cast<size_t>(c.size));
        EXPECT_TRUE(cie.FindBins(buffer.get(), c.size, 0.36f, 0.36f));
        EXPECT_STREQ(buffer.get(), c.bins) << c.size;
        EXPECT_TRUE(cie.GetEllipseStep(buffer.get(), c.size, 0.36f, 0.35f));
        EXPECT_STREQ(buffer.get(), c.step) << c.size;
    }
    char none[8];
    std::memset(none, 'x', sizeof none);
    EXPECT_FALSE(cie.FindBins(none, sizeof none, 0.6f, 0.2f));
    EXPECT_STREQ(none, "");
    EXPECT_TRUE(cie.FindBins(nullptr, 0, 0.36f, 0.36f));  // found; no buffer, nothing written
}

// A full table of 200 bins and 200 ellipses draws at every zoom step, bad
// records among them drawing nothing; slots past the table are refused.
TEST(CieBins, FullTableWithBadRecordsDraws) {
    TPageResources resources;
    QImage image(300, 300, QImage::Format_RGB32);
    TOmlexCIE cie(&image, kCieKind1976);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int i = 0; i < TOmlexCIE::kBinCapacity; ++i) {
        const float x = 0.25f + 0.001f * i, y = 0.3f + 0.0005f * i;
        TBinQuad q = Quad("Q", x, y, x + 0.01f, y + 0.01f);
        TBinEllipse e = Ellipse("E", x, y, 0.004f, 0.002f, static_cast<float>(i));
        if (i % 50 == 7) q.P[2] = {nan, -999.0f};
        if (i % 50 == 9) e.A = std::numeric_limits<float>::infinity();
        if (i % 50 == 11) e.Cx = -999.0f;
        cie.SetBin(q, i);
        cie.SetEllipse(e, i);
    }
    cie.SetBin(Quad("over", 0, 0, 1, 1), TOmlexCIE::kBinCapacity);
    EXPECT_EQ(cie.BinTable().BinCount(), 200u);
    EXPECT_EQ(cie.BinTable().EllipseCount(), 200u);
    for (bool ellipses : {false, true}) {
        cie.ZoomFit();
        cie.SelectBinView(ellipses);
        int drawn = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) drawn += image.pixel(x, y) == kBinRgb;
        EXPECT_GT(drawn, 100) << ellipses;
        for (int step = 0; step < 18; ++step) cie.ZoomIn();
        cie.PanBy(-200, -100);
    }
}

}  // namespace
