#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <cmath>
#include <limits>
#include <memory>

#include "app/store/sp_tank_q.h"
#include "colour/records.h"
#include "pages/cri/cri_bar_frame.h"
#include "pages/cri/cri_radar_frame.h"
#include "pages/cri/cri_rules.h"
#include "pages/cri/gai_frame.h"
#include "pages/shared/chart_views.h"
#include "support/pages_fixture.h"

namespace {

using TItem = std::unique_ptr<TSPTankItem>;

TItem CriItem(float ra, float ri, float gai = 100.0f) {
    TItem item(NewTankItem());
    item->Result->CriRa = ra;
    for (float& r : item->Result->CriR) r = ri;
    item->Result->Gai = gai;
    return item;
}

// Colour of the frame's pixel at a value along bar i, as the frame paints it.
QColor PixelAt(TBarChartView* view, double value, int bar) {
    const QImage shot = view->grab().toImage();
    const TBarChartLayout& layout = view->Layout();
    return shot.pixelColor(QPoint(static_cast<int>(layout.ValueAt(value)),
                                  static_cast<int>(layout.SlotCentre(bar, 15))));
}

class CriBarTest : public ::testing::Test {
protected:
    void Show() {
        frame.resize(420, 360);
        frame.show();
        QApplication::processEvents();
    }
    const TBar& Bar(int i) const { return frame.Chart3->Chart().Bars.at(static_cast<size_t>(i)); }
    // The value axis as drawn.
    TNiceRange Drawn() {
        frame.Chart3->grab();
        return frame.Chart3->Layout().Area.Range;
    }

    bool app = (EnsureApplication(), true);
    TfrmCRI frame;
};

TEST_F(CriBarTest, ClearLeavesFifteenZeroBarsInTheTableColours) {
    frame.ClearCRI();
    ASSERT_EQ(frame.Chart3->Chart().Bars.size(), 15u);
    for (int i = 0; i < 15; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Bar(i).Label, QStringLiteral("R%1").arg(i + 1));
        EXPECT_EQ(Bar(i).Height, 0.0);
        EXPECT_EQ(Bar(i).Color, ColorOfTColor(kCriBarColors[i]));
    }
    EXPECT_EQ(Drawn().Bottom, 0.0);
    EXPECT_EQ(Drawn().Top, 100.0);
    EXPECT_EQ(ColorOfTColor(0x2800DC), QColor(0xDC, 0x00, 0x28));  // R9 is red
}

TEST_F(CriBarTest, BarsShowR1OnTopInTheirColoursAndNegativeValuesExtendTheAxis) {
    TItem item = CriItem(80, 90);
    item->Result->CriR[8] = -42;  // R9
    frame.ShowCRI(item.get());
    Show();
    EXPECT_EQ(Drawn().Bottom, -50.0);
    EXPECT_EQ(Drawn().Top, 100.0);
    // The value labels at multiples of the frame's step from zero, up to 100.
    EXPECT_EQ(frame.Chart3->Layout().Ticks, QStringList({"-50", "0", "50", "100"}));
    frame.ShowCRI(CriItem(80, 30).get());
    EXPECT_EQ(Drawn().Bottom, 0.0);
    EXPECT_EQ(frame.Chart3->Layout().Ticks, QStringList({"0", "20", "40", "60", "80", "100"}));
    frame.ShowCRI(item.get());
    // R1 on top, R15 at the bottom, each name beside its own bar.
    const auto& names = frame.Chart3->Layout().Names;
    ASSERT_EQ(names.size(), 15u);
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(names[i].Text, QStringLiteral("R%1").arg(i + 1));
        EXPECT_NEAR(names[i].Box.center().y(), frame.Chart3->Layout().SlotCentre(i, 15), 0.5);
        EXPECT_LE(names[i].Box.right(), frame.Chart3->Layout().Area.Plot.left());
        if (i > 0) {
            EXPECT_LT(names[i - 1].Box.bottom(), names[i].Box.bottom());
        }
    }
    for (int i : {0, 1, 7, 14}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(PixelAt(frame.Chart3, 45, i), ColorOfTColor(kCriBarColors[i]));
    }
    EXPECT_EQ(PixelAt(frame.Chart3, -21, 8), QColor(0xDC, 0x00, 0x28));
    // Past the end of a bar the dark background shows.
    EXPECT_EQ(PixelAt(frame.Chart3, 95, 0), QColor(0x3B, 0x3B, 0x3B));
}

// A missing value (-999) draws no bar and does not stretch the axis to
// -1000 (which flattened every measured bar); a value that is not a number
// shows as 0.
TEST_F(CriBarTest, MissingAndNonNumberValuesDrawNoBar) {
    TItem item = CriItem(-999, 80);
    item->Result->CriR[0] = -999;
    item->Result->CriR[2] = std::numeric_limits<float>::quiet_NaN();
    frame.ShowCRI(item.get());
    Show();
    EXPECT_EQ(Bar(0).Height, -999.0);
    EXPECT_EQ(Bar(2).Height, 0.0);
    EXPECT_EQ(Drawn().Bottom, 0.0);
    const QColor background(0x3B, 0x3B, 0x3B);
    EXPECT_EQ(PixelAt(frame.Chart3, 1, 0), background);
    EXPECT_EQ(PixelAt(frame.Chart3, 1, 2), background);
    EXPECT_EQ(PixelAt(frame.Chart3, 50, 1), ColorOfTColor(kCriBarColors[1]));
}

TEST(CriRadarGeometryTest, VerticesAtHandComputedPixels) {
    const TCriRadarGeometry g(300, 300);  // half 150, R100 = trunc(150 * 0.7425) = 111
    ASSERT_EQ(g.Half(), 150);
    ASSERT_EQ(g.R100(), 111);
    struct Case {
        int spoke;
        float value;
        QPoint at;
    };
    const Case cases[] = {
        {3, 100, {261, 150}},  // R4 points right: 150 + 111
        {11, 100, {39, 150}},  // R12 points left
        {3, 0, {150, 150}},    // 0 is the centre
        {3, -50, {94, 150}},   // opposite side: trunc(150 - 55.5)
        {3, -150, {16, 150}},  // trunc(150 - 166.5) = -16, mirrored
        {7, 100, {150, 261}},  // R8 points down
        {1, 100, {228, 71}},   // R2 at -45 degrees: trunc(150 + 78.49), trunc(150 - 78.49)
        {15, 100, {149, 39}},  // Ra straight up: cos(270) is a hair below 0
        {3, std::numeric_limits<float>::quiet_NaN(), {150, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spoke);
        SCOPED_TRACE(c.value);
        EXPECT_EQ(g.Vertex(c.spoke, c.value), c.at);
    }
    // Huge values stay sound integers, far outside the picture.
    EXPECT_GT(g.Vertex(3, 1e30f).x(), 600);
    EXPECT_GT(g.Vertex(3, -1e30f).x(), 600);
    EXPECT_EQ(TCriRadarGeometry(500, 300).R100(), 111);
}

class CriRadarTest : public ::testing::Test {
protected:
    void Resize(int w, int h) {
        frame.resize(w, h);
        frame.show();
        QApplication::processEvents();
    }
    bool app = (EnsureApplication(), true);
    TTfrmCRI2 frame;
};

TEST_F(CriRadarTest, ResizeCentresTheSquareAndDrawsTheVerticesInBlue) {
    Resize(500, 300);
    EXPECT_EQ(frame.Image1->geometry(), QRect(100, 0, 300, 300));
    EXPECT_EQ(frame.Image2->geometry(), QRect(100, 0, 300, 300));
    const QImage empty = frame.Composition();
    ASSERT_EQ(empty.size(), QSize(300, 300));

    TItem item = CriItem(100, 0);
    item->Result->CriR[3] = 100;   // R4: (261, 150)
    item->Result->CriR[11] = -50;  // R12 on the right: trunc(150 + 55.5) = 205
    item->Result->CriR[7] = -150;  // R8 mirrored up: |trunc(150 - 166.5)| = 16
    frame.ShowItem(item.get());
    const QImage& img = frame.Composition();
    const QColor blue(0, 0, 255);
    EXPECT_EQ(img.pixelColor(261, 150), blue);
    EXPECT_EQ(img.pixelColor(205, 150), blue);
    EXPECT_EQ(img.pixelColor(150, 16), blue);
    EXPECT_EQ(img.pixelColor(150, 150), blue);  // the zero spokes meet at the centre
    EXPECT_EQ(img.pixelColor(149, 39), blue);   // Ra 100 straight up
    EXPECT_NE(empty.pixelColor(261, 150), blue);
    // Without an item only the background shows.
    frame.ShowItem(nullptr);
    EXPECT_EQ(frame.Composition(), empty);
}

TEST_F(CriRadarTest, MissingAndNonNumberValuesDrawWithinThePicture) {
    Resize(200, 200);
    TItem item = CriItem(80, std::numeric_limits<float>::quiet_NaN());
    item->Result->CriR[0] = std::numeric_limits<float>::infinity();
    frame.ShowItem(item.get());
    EXPECT_EQ(frame.Composition().size(), QSize(200, 200));
    frame.ShowItem(nullptr);
}

// A light without an index (a grow light, a deep red LED) shows the radar's
// background alone, as the report does: no polygon drawn from no value.
TEST_F(CriRadarTest, ALightWithoutAnIndexDrawsNoPolygon) {
    Resize(200, 200);
    const QImage empty = frame.Composition();
    for (const float ra : {-999.0f, std::numeric_limits<float>::quiet_NaN()}) {
        TItem item = CriItem(ra, -999);
        frame.ShowItem(item.get());
        EXPECT_EQ(frame.Composition(), empty) << ra;
    }
    frame.ShowItem(nullptr);
}

class GaiTest : public ::testing::Test {
protected:
    // The frame as shown, and where its values lie: the frame draws through
    // DrawGaiDiagram, so the same drawing into an image of its size gives
    // the same plot.
    QImage Shown(TGaiPlot& plot) {
        frame.resize(400, 400);
        frame.show();
        QApplication::processEvents();
        plot = Plot();
        return frame.grab().toImage();
    }
    // Where the frame's values lie at its present size.
    TGaiPlot Plot() {
        QImage drawn(frame.size(), QImage::Format_RGB32);
        QPainter p(&drawn);
        TGaiDiagramStyle style = ScreenGaiDiagramStyle();
        style.Chart.Font = frame.font();
        style.Chart.TitleFont = frame.font();
        return DrawGaiDiagram(p, QRectF(drawn.rect()), frame.Point(), style);
    }
    bool app = (EnsureApplication(), true);
    TfrmGAI frame;
};

TEST_F(GaiTest, RegionAndPointAsCriAndGai) {
    TItem high = CriItem(85, 0, 130);
    frame.ShowGAI(high.get());
    EXPECT_EQ(frame.Point(), QPointF(85, 120));
    TItem edge = CriItem(85, 0, 120);
    frame.ShowGAI(edge.get());
    EXPECT_EQ(frame.Point(), QPointF(85, 120));

    TItem inside = CriItem(85, 0, 95);
    frame.ShowGAI(inside.get());
    TGaiPlot plot;
    QImage img = Shown(plot);
    const QPoint at = plot.ToPixel(QPointF(85, 95)).toPoint();
    EXPECT_EQ(img.pixelColor(at), QColor(0x80, 0xFF, 0x00));
    // Beside the point, still inside the region, its colour; outside it the background.
    EXPECT_EQ(img.pixelColor(plot.ToPixel(QPointF(95, 85)).toPoint()), QColor(0xFF, 0x80, 0x80));
    EXPECT_EQ(img.pixelColor(plot.ToPixel(QPointF(45, 63)).toPoint()), QColor(0x3B, 0x3B, 0x3B));
    // The region's edges run across the chart as dark red lines: GAI 80 at CRI 33.
    const QColor line = img.pixelColor(plot.ToPixel(QPointF(33, 80)).toPoint());
    EXPECT_GT(line.red() - line.green(), 50);
    EXPECT_EQ(line.green(), line.blue());

    frame.ClearGAI();
    EXPECT_FALSE(frame.Point());
    img = Shown(plot);
    EXPECT_EQ(img.pixelColor(at), QColor(0xFF, 0x80, 0x80));
    frame.ClearGAI();  // nothing left to remove
}

// At the quick view's size: the label "100" under the plot's right edge and
// a point at CRI 100 show whole, about as much of the point as at CRI 50.
TEST_F(GaiTest, TheLabel100AndAPointAtCri100ShowWhole) {
    frame.resize(240, 190);
    frame.show();
    const auto pointPixels = [&](float ra) {
        TItem item = CriItem(ra, 0, 60);
        frame.ShowGAI(item.get());
        QApplication::processEvents();
        const QImage img = frame.grab().toImage();
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixelColor(x, y) == QColor(0x80, 0xFF, 0x00)) ++n;
        return n;
    };
    const int whole = pointPixels(50);
    EXPECT_GT(whole, 40);
    // As many as at CRI 50 but for the smoothing at another pixel phase;
    // a point cut at the plot's edge shows half.
    EXPECT_GT(pointPixels(100), whole * 4 / 5);
    frame.ClearGAI();
    const TGaiPlot plot = Plot();
    const QFontMetricsF fm(frame.font());
    EXPECT_LE(plot.Plot.right() + fm.horizontalAdvance(QStringLiteral("100")) / 2 + 1,
              frame.width());
}

TEST_F(GaiTest, MissingValuesGiveNoPoint) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (auto [ra, gai] :
         {std::pair{-999.0f, 80.0f}, {85.0f, -999.0f}, {nan, 80.0f}, {85.0f, nan}}) {
        TItem item = CriItem(ra, 0, gai);
        frame.ShowGAI(item.get());
        EXPECT_FALSE(frame.Point());
    }
    frame.ShowGAI(nullptr);
    EXPECT_FALSE(frame.Point());
}

}  // namespace
