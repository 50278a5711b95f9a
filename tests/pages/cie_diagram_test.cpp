#include "pages/cie/cie_diagram.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <climits>
#include <cmath>
#include <limits>

#include "app/store/sp_tank_q.h"
#include "colour/records.h"
#include "colour/xy_to_uv.h"
#include "pages/shared/dense_image.h"
#include "support/default_locale_scope.h"
#include "support/pages_fixture.h"

namespace {

QImage Target(int side) {
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

// True when a pixel within `radius` of (x, y) has exactly the colour.
bool ColourNear(const QImage& image, int x, int y, QRgb colour, int radius = 1) {
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const QPoint p(x + dx, y + dy);
            if (image.rect().contains(p) && image.pixel(p) == (colour | 0xFF000000u)) return true;
        }
    return false;
}

// The diagram's chromaticity in its own coordinates.
QPointF OnDiagram(int kind, double x, double y) {
    if (kind == kCieKind1931) return {x, y};
    double u = 0, v = 0;
    XyToUv(x, y, u, v);
    return {u, v};
}

// The locus, read at 2856 K between its 2850 K and 2900 K points, is
// illuminant A's published chromaticity on both diagrams.
TEST(CieLocus, ReadAt2856KIsIlluminantA) {
    TPageResources resources;
    for (int kind : {kCieKind1931, kCieKind1976}) {
        QImage image = Target(200);
        TOmlexCIE cie(&image, kind);
        const auto& locus = cie.Locus();
        ASSERT_EQ(locus.size(), 580u);
        EXPECT_EQ(locus.front().Kelvin, 1000.0f);
        EXPECT_EQ(locus.back().Kelvin, 29950.0f);
        const auto& a = locus[(2850 - 1000) / 50];
        const auto& b = locus[(2900 - 1000) / 50];
        ASSERT_EQ(a.Kelvin, 2850.0f);
        const double f = 6.0 / 50;
        const QPointF published = OnDiagram(kind, 0.44757, 0.40745);
        EXPECT_NEAR(a.C1 + f * (b.C1 - a.C1), published.x(), 1e-4) << kind;
        EXPECT_NEAR(a.C2 + f * (b.C2 - a.C2), published.y(), 1e-4) << kind;
    }
}

// The locus, the point crosses (pen 3 when selected, else 2) are drawn at the
// mapped pixels on both diagrams.
TEST(CieDrawing, LocusAndPointCrossesAtTheMappedPixels) {
    TPageResources resources;
    for (int kind : {kCieKind1931, kCieKind1976}) {
        QImage image = Target(400);
        TOmlexCIE cie(&image, kind);
        const auto& a = cie.Locus()[(2850 - 1000) / 50];
        int px = 0, py = 0;
        ASSERT_TRUE(cie.ImagePixel(a.C1, a.C2, px, py));
        EXPECT_TRUE(ColourNear(image, px, py, qRgb(255, 0, 0))) << kind;

        const QPointF d65 = OnDiagram(kind, 0.3127, 0.3290);
        cie.AddPoint(QStringLiteral("0001"), 0x00FF00, d65.x(), d65.y());  // green
        ASSERT_TRUE(cie.ImagePixel(d65.x(), d65.y(), px, py));
        for (const QPoint& arm : {QPoint(-9, 0), QPoint(9, 0), QPoint(0, -9), QPoint(0, 9)})
            EXPECT_TRUE(ColourNear(image, px + arm.x(), py + arm.y(), qRgb(0, 255, 0))) << kind;
        // Width across the horizontal arm: 2 pixels, 3 when selected.
        const auto armWidth = [&] {
            int n = 0;
            for (int y = py - 4; y <= py + 4; ++y) n += image.pixel(px + 6, y) == qRgb(0, 255, 0);
            return n;
        };
        EXPECT_EQ(armWidth(), 2);
        cie.ToggleSelection(QStringLiteral("0001"));
        EXPECT_EQ(armWidth(), 3);
        cie.ToggleSelection(QStringLiteral("0001"));
        EXPECT_EQ(cie.SelectedPoint(), nullptr);
        EXPECT_EQ(armWidth(), 2);
    }
}

// On a screen at 200 % the diagram is drawn with twice the pixels each way,
// not enlarged: the same window pixels (mapping, pan, the mouse's), the
// cross's arm four screen pixels wide, and finer detail than the 100 %
// picture doubled.
TEST(CieDrawing, DrawnAtTheScreensPixelDensity) {
    TPageResources resources;
    QImage plain = Target(200);
    QImage dense = DenseImage(QSize(200, 200), 2);
    dense.fill(Qt::black);
    ASSERT_EQ(dense.size(), QSize(400, 400));
    TOmlexCIE atOne(&plain, kCieKind1931);
    TOmlexCIE atTwo(&dense, kCieKind1931);
    EXPECT_EQ(atTwo.DisplayedWidth(), atOne.DisplayedWidth());
    for (TOmlexCIE* cie : {&atOne, &atTwo})
        cie->AddPoint(QStringLiteral("0001"), 0x00FF00, 0.3127f, 0.3290f);
    int px = 0, py = 0, px1 = 0, py1 = 0;
    ASSERT_TRUE(atTwo.ImagePixel(0.3127, 0.3290, px, py));
    ASSERT_TRUE(atOne.ImagePixel(0.3127, 0.3290, px1, py1));
    EXPECT_EQ(QPoint(px, py), QPoint(px1, py1));
    int arm = 0;
    for (int y = 2 * py - 8; y <= 2 * py + 8; ++y)
        arm += dense.pixel(2 * px + 12, y) == qRgb(0, 255, 0);
    EXPECT_EQ(arm, 4);
    const QImage doubled = plain.scaled(400, 400);
    int differing = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x) differing += dense.pixel(x, y) != doubled.pixel(x, y);
    EXPECT_GT(differing, 400 * 400 / 20);
    // Dragging by window pixels pans both alike.
    atOne.ZoomIn();
    atTwo.ZoomIn();
    atOne.PanBy(-15, 10);
    atTwo.PanBy(-15, 10);
    EXPECT_EQ(atTwo.PanX(), atOne.PanX());
    EXPECT_EQ(atTwo.PanY(), atOne.PanY());
}

// The pictures the build drew, decoded at mapped pixels: D65 near white, a
// red primary reddish, a chromaticity outside the horseshoe the backdrop.
TEST(CiePictures, GeneratedPicturesHoldTheHorseshoeAtTheMapping) {
    for (int kind : {kCieKind1931, kCieKind1976}) {
        const QString file =
            QStringLiteral(LUMORA_IMAGES_DIR "/") + QFileInfo(CieBackgroundFile(kind)).fileName();
        const QImage picture(file);
        ASSERT_FALSE(picture.isNull()) << file.toStdString();
        ASSERT_EQ(picture.width(), picture.height());
        const TCieMapping map(picture.width(), picture.height());
        const auto at = [&](double x, double y) {
            const QPointF c = OnDiagram(kind, x, y);
            int px = 0, py = 0;
            EXPECT_TRUE(map.ToPixel(c.x(), c.y(), px, py));
            return QColor(picture.pixel(px, py));
        };
        const QColor white = at(0.3127, 0.3290);
        EXPECT_GT(std::min({white.red(), white.green(), white.blue()}), 200) << kind;
        EXPECT_LT(std::max({white.red(), white.green(), white.blue()}) -
                      std::min({white.red(), white.green(), white.blue()}),
                  40)
            << kind;
        const QColor red = at(0.64, 0.33);
        EXPECT_GT(red.red(), red.green() + 80) << kind;
        EXPECT_GT(red.red(), red.blue() + 80) << kind;
        const QColor outside = at(0.1, 0.05);
        for (int channel : {outside.red(), outside.green(), outside.blue()})
            EXPECT_NEAR(channel, 0x3B, 8) << kind;
    }
}

// A missing picture file is drawn by the program: the diagram starts all the
// same, with the horseshoe at the same place.
TEST(CiePictures, MissingPictureIsDrawnAtRunTime) {
    TPageResources resources(false);
    QImage image = Target(300);
    TOmlexCIE cie(&image, kCieKind1976);
    ASSERT_FALSE(cie.Background().isNull());
    int px = 0, py = 0;
    const QPointF d65 = OnDiagram(kCieKind1976, 0.3127, 0.3290);
    ASSERT_TRUE(cie.ImagePixel(d65.x(), d65.y(), px, py));
    EXPECT_GT(QColor(image.pixel(px + 3, py + 3)).lightness(), 180);
}

// 10, 20 and 160 grid intervals at steps 0, 4 and 18; at step 0 every line
// shows, labelled "0" to "0.9" on both axes.
TEST(CieGrid, IntervalsAndLabelsByZoomStep) {
    TPageResources resources;
    QImage image = Target(400);
    TOmlexCIE cie(&image, kCieKind1931);
    QStringList vertical, horizontal;
    for (const TCieGridLine& line : cie.GridLines())
        (line.Vertical ? vertical : horizontal) << line.Label;
    const QStringList tenths = {"0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9"};
    EXPECT_EQ(vertical, tenths);
    EXPECT_EQ(horizontal, tenths);
    {
        // On a comma system the labels read as the reports' diagrams do.
        const TDefaultLocaleScope comma(QLocale(QLocale::German, QLocale::Germany));
        QStringList shown;
        for (const TCieGridLine& line : cie.GridLines())
            if (line.Vertical) shown << line.Label;
        EXPECT_EQ(shown, QStringList(
                             {"0", "0,1", "0,2", "0,3", "0,4", "0,5", "0,6", "0,7", "0,8", "0,9"}));
    }

    // Deeper zoom: the labels are i / n of the step's interval count n.
    const struct { int step, intervals; } cases[] = {{4, 20}, {18, 160}};
    for (const auto& c : cases) {
        while (cie.ZoomStep() < c.step) cie.ZoomIn();
        const auto lines = cie.GridLines();
        ASSERT_FALSE(lines.empty()) << c.step;
        for (const TCieGridLine& line : lines) {
            const double value = line.Label.toDouble();
            const double i = value * c.intervals;
            EXPECT_NEAR(i, std::round(i), 1e-9) << line.Label.toStdString();
            EXPECT_EQ(line.Label, QString::number(std::round(i) / c.intervals, 'g', 15));
        }
        // Neighbouring vertical lines are one interval apart.
        std::vector<int> xs;
        for (const TCieGridLine& line : lines)
            if (line.Vertical) xs.push_back(line.Position);
        ASSERT_GE(xs.size(), 2u);
        const double interval =
            (cie.DisplayedWidth() - cie.DisplayedWidth() * 32.0 / 512) / c.intervals;
        EXPECT_NEAR(xs[1] - xs[0], interval, 1.0) << c.step;
    }
}

// Changes between BeginUpdate and EndUpdate draw once, at the outer end,
// and the picture is the one the changes would have drawn one by one.
TEST(CieDrawing, HeldChangesDrawOnceAtTheEnd) {
    TPageResources resources;
    QImage image = Target(300), direct = Target(300);
    TOmlexCIE cie(&image, kCieKind1931), reference(&direct, kCieKind1931);
    for (TOmlexCIE* c : {&cie, &reference}) {
        c->AddPoint("a", 0x0000FF, 0.3f, 0.3f);
        c->AddPoint("b", 0x00FF00, 0.4f, 0.4f);
    }
    const int count = cie.ComposeCount();
    cie.BeginUpdate();
    cie.BeginUpdate();
    cie.SetPointCoordinates("a", 0.45f, 0.41f);
    cie.SetPointColor("b", 0xFF00FF);
    cie.HidePoint("b");
    cie.EndUpdate();
    EXPECT_EQ(cie.ComposeCount(), count);
    cie.EndUpdate();
    EXPECT_EQ(cie.ComposeCount(), count + 1);
    cie.EndUpdate();  // unpaired: nothing
    EXPECT_EQ(cie.ComposeCount(), count + 1);
    reference.SetPointCoordinates("a", 0.45f, 0.41f);
    reference.SetPointColor("b", 0xFF00FF);
    reference.HidePoint("b");
    EXPECT_EQ(image, direct);
    // Nothing changed while held: no drawing at the end.
    cie.BeginUpdate();
    cie.EndUpdate();
    EXPECT_EQ(cie.ComposeCount(), count + 1);
}

// Zoom at the ends changes nothing and does not redraw; a zoom keeps the
// picture point under the centre.
TEST(CieZoom, EndsDoNothingAndZoomKeepsTheCentre) {
    TPageResources resources;
    QImage image = Target(400);
    TOmlexCIE cie(&image, kCieKind1931);
    int count = cie.ComposeCount();
    EXPECT_EQ(cie.ZoomOut(), 1.0f);
    EXPECT_EQ(cie.ComposeCount(), count);

    // The chromaticity under the image centre.
    const auto centre = [&] {
        const TCieMapping map(cie.DisplayedWidth(), cie.DisplayedHeight());
        return map.ToChromaticity(200 + static_cast<int>(cie.PanX()),
                                  200 + static_cast<int>(cie.PanY()));
    };
    cie.ZoomIn();
    cie.ZoomIn();
    cie.PanBy(-40, 25);
    for (int i = 0; i < 20; ++i) {
        const QPointF before = centre();
        const float oldFactor = cie.ZoomFactor();
        cie.ZoomIn();
        if (cie.ZoomFactor() == oldFactor) break;
        int px = 0, py = 0;
        ASSERT_TRUE(cie.ImagePixel(before.x(), before.y(), px, py));
        // The pixel grid of the steps rounds by a pixel or two.
        EXPECT_NEAR(px, 200, 2) << cie.ZoomStep();
        EXPECT_NEAR(py, 200, 2) << cie.ZoomStep();
    }
    ASSERT_EQ(cie.ZoomStep(), 18);
    count = cie.ComposeCount();
    const float panX = cie.PanX(), panY = cie.PanY();
    EXPECT_EQ(cie.ZoomIn(), 35.0f);
    EXPECT_EQ(cie.ComposeCount(), count);
    EXPECT_EQ(cie.PanX(), panX);
    EXPECT_EQ(cie.PanY(), panY);

    const QPointF before = centre();
    cie.ZoomOut();
    int px = 0, py = 0;
    ASSERT_TRUE(cie.ImagePixel(before.x(), before.y(), px, py));
    EXPECT_NEAR(px, 200, 2);
    EXPECT_NEAR(py, 200, 2);
    // Fit: step 0, the picture width on the image.
    cie.ZoomFit();
    EXPECT_EQ(cie.ZoomStep(), 0);
    EXPECT_EQ(cie.DisplayedWidth(), 400);
    EXPECT_EQ(cie.PanX(), 0.0f);
}

// A pan, by drag or at once, stops at 0 and at the largest offset of each
// axis, also for the largest moves an int holds.
TEST(CiePan, StopsAtZeroAndAtTheMaximum) {
    TPageResources resources;
    QImage image = Target(300);
    TOmlexCIE cie(&image, kCieKind1976);
    for (int i = 0; i < 6; ++i) cie.ZoomIn();
    const float maxX = cie.DisplayedWidth() - 300.0f, maxY = cie.DisplayedHeight() - 300.0f;
    ASSERT_GT(maxX, 0);
    cie.BeginDrag(100, 100);
    cie.DragTo(100 + 5000, 100 + 5000);  // picture follows the mouse right and down
    EXPECT_EQ(cie.PanX(), 0.0f);
    EXPECT_EQ(cie.PanY(), 0.0f);
    cie.DragTo(100 - 20, 100 - 10);  // 5020 and 5010 back: past the far edges
    EXPECT_EQ(cie.PanX(), maxX);
    EXPECT_EQ(cie.PanY(), maxY);
    cie.EndDrag();
    cie.DragTo(0, 0);  // not dragging: nothing moves
    cie.PanBy(INT_MIN, INT_MIN);
    EXPECT_EQ(cie.PanX(), maxX);
    EXPECT_EQ(cie.PanY(), maxY);
    cie.PanBy(INT_MAX, INT_MAX);
    EXPECT_EQ(cie.PanX(), 0.0f);
    EXPECT_EQ(cie.PanY(), 0.0f);
    cie.PanBy(-7, -3);
    EXPECT_EQ(cie.PanX(), 7.0f);
    EXPECT_EQ(cie.PanY(), 3.0f);
}

// Duplicate names: each lookup finds the first; removing takes the first,
// then the other; removing the selected point clears the selection.
TEST(CiePoints, DuplicateNamesAndSelection) {
    TPageResources resources;
    QImage image = Target(200);
    TOmlexCIE cie(&image, kCieKind1931);
    const QString name = QStringLiteral("0001");
    cie.AddPoint(name, 0x0000FF, 0.3f, 0.3f);
    cie.AddPoint(name, 0xFF0000, 0.4f, 0.4f);
    EXPECT_EQ(cie.IndexOfPoint(name), 0);
    cie.SetPointColor(name, 0x00FF00);
    EXPECT_EQ(cie.Points()[0]->Colour, 0x00FF00u);
    EXPECT_EQ(cie.Points()[1]->Colour, 0xFF0000u);
    cie.ToggleSelection(name);
    EXPECT_EQ(cie.SelectedPoint(), cie.Points()[0].get());
    EXPECT_EQ(cie.RemovePoint(name), 0);
    ASSERT_EQ(cie.Points().size(), 1u);
    EXPECT_EQ(cie.Points()[0]->Colour, 0xFF0000u);
    EXPECT_EQ(cie.SelectedPoint(), nullptr);
    cie.RemovePoint(name);
    EXPECT_TRUE(cie.Points().empty());
    const int count = cie.ComposeCount();
    cie.RemovePoint(name);
    cie.SetPointColor(name, 1);
    cie.HidePoint(name);
    EXPECT_EQ(cie.ComposeCount(), count);  // unknown names redraw nothing
    EXPECT_EQ(cie.IndexOfPoint(QStringLiteral("0001 ")), -1);
}

// Points of measurement items: x, y on the 1931 diagram, u', v' on the 1976
// one; an update moves and recolours the point.
TEST(CiePoints, MeasurementItemsByKind) {
    TPageResources resources;
    const std::unique_ptr<TSPTankItem> item = NewTankItem();
    ASSERT_NE(item, nullptr);
    CopyToField(item->Name, u"0007");
    item->Color = 0x123456;
    item->Result->Yxy[1] = 0.31f;
    item->Result->Yxy[2] = 0.32f;
    item->Result->Yupvp[1] = 0.19f;
    item->Result->Yupvp[2] = 0.47f;
    QImage a = Target(200), b = Target(200);
    TOmlexCIE cie1931(&a, kCieKind1931), cie1976(&b, kCieKind1976);
    cie1931.AddMeasurementPoint(*item);
    cie1976.AddMeasurementPoint(*item);
    EXPECT_EQ(cie1931.FindPoint(QStringLiteral("0007"))->C1, 0.31f);
    EXPECT_EQ(cie1976.FindPoint(QStringLiteral("0007"))->C2, 0.47f);
    item->Result->Yupvp[1] = 0.21f;
    item->Color = 0x00FF00;
    cie1976.UpdateMeasurementPoint(*item);
    const TCiePoint* moved = cie1976.FindPoint(QStringLiteral("0007"));
    EXPECT_EQ(moved->C1, 0.21f);
    EXPECT_EQ(moved->Colour, 0x00FF00u);
    int px = 0, py = 0;
    ASSERT_TRUE(cie1976.ImagePixel(0.21, 0.47, px, py));
    EXPECT_TRUE(ColourNear(b, px + 8, py, qRgb(0, 255, 0)));
}

// Bad input draws nothing and overflows nothing: non-finite, missing (-999)
// and huge coordinates; an image of no size; names beyond 255 characters.
TEST(CieBadInput, DrawsNothingAndCutsNames) {
    TPageResources resources;
    QImage image = Target(300);
    TOmlexCIE cie(&image, kCieKind1931);
    for (int step = 0; step < 19; step += 6) {
        while (cie.ZoomStep() < step) cie.ZoomIn();
        cie.Redraw();
        const QImage clean = image.copy();
        const float nan = std::numeric_limits<float>::quiet_NaN(),
                    inf = std::numeric_limits<float>::infinity();
        const float bad[][2] = {{nan, 0.3f},  {0.3f, inf},    {-inf, -inf},
                                {-999, -999}, {1e30f, 1e30f}, {-3e9f, 0.3f}};
        for (const auto& c : bad) cie.AddPoint(QStringLiteral("bad"), 0x00FF00, c[0], c[1]);
        EXPECT_EQ(image, clean) << step;
        while (cie.IndexOfPoint(QStringLiteral("bad")) >= 0) cie.RemovePoint(QStringLiteral("bad"));
    }

    const QString longName(300, QLatin1Char('n'));
    cie.AddPoint(longName, 1, 0.3f, 0.3f);
    EXPECT_EQ(cie.Points().back()->Name.size(), 255);
    EXPECT_EQ(cie.IndexOfPoint(longName), 0);

    QImage none;
    TOmlexCIE empty(&none, kCieKind1976);
    empty.AddPoint(QStringLiteral("a"), 1, 0.2f, 0.4f);
    empty.ZoomIn();
    empty.PanBy(5, 5);
    empty.ZoomFit();
    EXPECT_TRUE(none.isNull());
    EXPECT_TRUE(empty.GridLines().empty());
}

}  // namespace
namespace {

// Zoomed in on either diagram and panned anywhere, the grid labels read
// their values whole (none cut at the image's edge, none over another) and
// the diagram's colours stay inside the plot: the label strips at the left
// and the bottom hold only the backdrop and the labels' white text.
TEST(CieGrid, ZoomedLabelsReadWholeAndColoursStayInsideThePlot) {
    TPageResources resources;
    for (const int kind : {kCieKind1931, kCieKind1976}) {
        QImage image = Target(246);
        TOmlexCIE cie(&image, kind);
        for (int step = 1; step < TOmlexCIE::kZoomSteps; ++step) {
            cie.ZoomIn();
            for (const QPoint pan : {QPoint(0, 0), QPoint(37, -23), QPoint(-5000, 5000)}) {
                cie.PanBy(pan.x(), pan.y());
                const std::string where = "kind " + std::to_string(kind) + " step " +
                                          std::to_string(step) + " pan " + std::to_string(pan.x());
                const QRect plot = cie.PlotRect();
                ASSERT_TRUE(image.rect().contains(plot)) << where;
                ASSERT_GT(plot.width(), image.width() / 2) << where;
                const auto lines = cie.GridLines();
                const auto labels = cie.GridLabels();
                int vertical = 0, horizontal = 0;
                for (size_t a = 0; a < labels.size(); ++a) {
                    const TCieGridLabel& label = labels[a];
                    (label.Vertical ? vertical : horizontal)++;
                    EXPECT_TRUE(image.rect().contains(label.Box)) << where;
                    EXPECT_FALSE(plot.intersects(label.Box)) << where;
                    // Each label stands by a grid line of its own value.
                    bool found = false;
                    for (const TCieGridLine& line : lines)
                        found =
                            found || (line.Vertical == label.Vertical && line.Label == label.Text &&
                                      (label.Vertical ? label.Box.left() == line.Position + 5
                                                      : label.Box.top() == line.Position - 14));
                    EXPECT_TRUE(found) << label.Text.toStdString() << " " << where;
                    for (size_t b = a + 1; b < labels.size(); ++b)
                        EXPECT_FALSE(label.Box.intersects(labels[b].Box))
                            << label.Text.toStdString() << " and " << labels[b].Text.toStdString()
                            << " " << where;
                }
                EXPECT_GE(vertical, 2) << where;
                EXPECT_GE(horizontal, 2) << where;
                // Outside the plot: no colour, only greys.
                int coloured = 0;
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x) {
                        if (plot.contains(x, y)) continue;
                        const QColor c = image.pixelColor(x, y);
                        if (std::max({c.red(), c.green(), c.blue()}) -
                                std::min({c.red(), c.green(), c.blue()}) >
                            12)
                            ++coloured;
                    }
                EXPECT_EQ(coloured, 0) << where;
            }
        }
    }
}

}  // namespace
