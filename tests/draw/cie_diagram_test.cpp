// The chromaticity diagram's geometry: the Planckian locus and the
// isotemperature lines from the engine's Planck functions against Robertson's
// published lines, and the one mapping with its zoom; the marks' crosses.
#include "draw/cie_diagram.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <vector>

#include "colour/std_tables.h"
#include "draw/legible_colour.h"

namespace {

// Robertson's isotemperature lines of 50, 100, ... 600 mired (CIE 1960 u, v
// and the slope dv/du) and the same lines in CIE 1931 (x, y, dy/dx).
struct TPublishedLine {
    int Kelvin;
    double U, V, SlopeUv, X, Y, SlopeXy;
};
constexpr TPublishedLine kPublished[] = {
    {20000, 0.18388, 0.27709, -0.32675, 0.25645, 0.25763, -1.01403},
    {10000, 0.19032, 0.29326, -0.47888, 0.28063, 0.28828, -1.93507},
    {6667, 0.19962, 0.30921, -0.70471, 0.31101, 0.32116, -6.18336},
    {5000, 0.21142, 0.32312, -1.0182, 0.3451, 0.35162, 11.17883},
    {4000, 0.22511, 0.33439, -1.4512, 0.38045, 0.37676, 3.6873},
    {3333, 0.2401, 0.34308, -2.0637, 0.41502, 0.39535, 2.44455},
    {2857, 0.25591, 0.34951, -2.9641, 0.44746, 0.40742, 1.92863},
    {2500, 0.27218, 0.35407, -4.3633, 0.47701, 0.41368, 1.64291},
    {2222, 0.28863, 0.35714, -6.7262, 0.50338, 0.41525, 1.45962},
    {2000, 0.30505, 0.35907, -11.324, 0.52669, 0.41331, 1.33101},
    {1818, 0.32129, 0.36011, -23.325, 0.54712, 0.40882, 1.23522},
    {1667, 0.33724, 0.36051, -116.45, 0.56508, 0.40271, 1.16074}};

TEST(CieLoci, PlanckianLocusPassesRobertsonsPoints) {
    for (int kind : {kCieKind1931, kCieKind1976}) {
        const std::vector<TPlanckPoint>& locus = PlanckianLocus(kind);
        ASSERT_EQ(locus.size(), static_cast<size_t>(kPlanckLocusPoints));
        EXPECT_EQ(locus.front().Kelvin, 1000.0f);
        EXPECT_EQ(locus.back().Kelvin, 29950.0f);
        for (const TPublishedLine& r : kPublished) {
            if (r.Kelvin % 50 != 0) continue;
            const TPlanckPoint& q = locus[(r.Kelvin - 1000) / 50];
            ASSERT_EQ(q.Kelvin, static_cast<float>(r.Kelvin));
            EXPECT_NEAR(q.C1, kind == kCieKind1931 ? r.X : r.U, 2e-4) << r.Kelvin;
            EXPECT_NEAR(q.C2, kind == kCieKind1931 ? r.Y : 1.5 * r.V, 2e-4) << r.Kelvin;
        }
    }
}

// The lines lie on the locus at Robertson's points with Robertson's slopes:
// dv/du in CIE 1960, 1.5 times that on the CIE 1976 diagram, the converted
// slope on the CIE 1931 diagram; each points toward positive Duv (up).
TEST(CieLoci, IsotemperatureLinesAreRobertsons) {
    const TRobertsonLine* robertson = SpcRobertsonLines();
    for (int kind : {kCieKind1931, kCieKind1976}) {
        const std::vector<TIsotemperatureLine> lines = IsotemperatureLines(kind);
        ASSERT_EQ(lines.size(), 12u);
        for (size_t i = 0; i < lines.size(); ++i) {
            const TPublishedLine& r = kPublished[i];
            const TIsotemperatureLine& l = lines[i];
            EXPECT_EQ(l.Kelvin, r.Kelvin);
            EXPECT_EQ(l.Text, QString::number(r.Kelvin) + "K");
            const bool xy = kind == kCieKind1931;
            EXPECT_NEAR(l.Point.x(), xy ? r.X : r.U, 2e-4) << r.Kelvin;
            EXPECT_NEAR(l.Point.y(), xy ? r.Y : 1.5 * r.V, 2e-4) << r.Kelvin;
            EXPECT_NEAR(std::hypot(l.Direction.x(), l.Direction.y()), 1.0, 1e-9);
            EXPECT_GT(l.Direction.y(), 0) << r.Kelvin;
            // Slopes compared as angles: the steep ones near 90 degrees too.
            const double published = std::atan(xy ? r.SlopeXy : 1.5 * r.SlopeUv);
            double angle = std::atan2(l.Direction.y(), l.Direction.x());
            if (angle > M_PI / 2) angle -= M_PI;
            EXPECT_NEAR(angle, published, 0.01) << kind << " " << r.Kelvin;
        }
        // The engine's own Robertson table agrees on the CIE 1960 slopes.
        for (int k = 0; k < kRobertsonLineCount; ++k) {
            if (robertson[k].Mired % 50 != 0 || robertson[k].Mired == 0 ||
                robertson[k].Mired > 600 || kind != kCieKind1976)
                continue;
            const TIsotemperatureLine& l = lines[robertson[k].Mired / 50 - 1];
            double angle = std::atan2(l.Direction.y(), l.Direction.x());
            if (angle > M_PI / 2) angle -= M_PI;
            EXPECT_NEAR(angle, std::atan(1.5 * robertson[k].T), 0.01) << robertson[k].Mired;
        }
    }
}

TEST(CieMapping, CalibrationZoomAndInverse) {
    const TCieMapping map(512, 400);
    // m = 400: the origin 25 in from the left and 15.625 up from the bottom.
    EXPECT_EQ(map.ToPixelF(0, 0), QPointF(25, 400 - 15.625));
    EXPECT_EQ(map.ToPixelF(1, 1), QPointF(512, 0));
    EXPECT_EQ(map.PictureRect(), QRectF(0, 0, 512, 400));
    const QPointF c = map.ToChromaticity(300, 200);
    EXPECT_NEAR(map.ToPixelF(c.x(), c.y()).x(), 300, 1e-9);
    EXPECT_NEAR(map.ToPixelF(c.x(), c.y()).y(), 200, 1e-9);
    // Ten times around a point: the point on the given pixel, distances ten
    // times as long, the picture enlarged about it.
    const TCieMapping zoom = map.Zoomed(10, 0.3, 0.4, QPointF(50, 60));
    EXPECT_NEAR(zoom.ToPixelF(0.3, 0.4).x(), 50, 1e-9);
    EXPECT_NEAR(zoom.ToPixelF(0.3, 0.4).y(), 60, 1e-9);
    const QPointF d = zoom.ToPixelF(0.31, 0.41) - zoom.ToPixelF(0.3, 0.4);
    const QPointF e = map.ToPixelF(0.31, 0.41) - map.ToPixelF(0.3, 0.4);
    EXPECT_NEAR(d.x(), 10 * e.x(), 1e-9);
    EXPECT_NEAR(d.y(), 10 * e.y(), 1e-9);
    EXPECT_NEAR(zoom.ToPixelF(1, 1).x(), zoom.PictureRect().right(), 1e-9);
    EXPECT_NEAR(zoom.ToPixelF(1, 1).y(), zoom.PictureRect().top(), 1e-9);
    EXPECT_NEAR(zoom.PictureRect().width(), 5120, 1e-9);
    const TCieMapping moved = map.Moved(7, -3);
    EXPECT_EQ(moved.ToPixelF(0.5, 0.5), map.ToPixelF(0.5, 0.5) + QPointF(7, -3));
    // Positions far out or not finite give no pixel.
    int px = 1, py = 2;
    EXPECT_FALSE(map.ToPixel(NAN, 0.3, px, py));
    EXPECT_FALSE(map.ToPixel(1e9, 0.3, px, py));
    EXPECT_EQ(px, 1);
    EXPECT_EQ(py, 2);
}

// The whole-pixel crosses of thousands of marks are copies of one drawing
// per colour and width: every pixel as the two pens' four lines of each mark,
// drawn in the marks' order, paint it. Light and dark marks (their edges
// black and white), the selected width, marks of a hundred colours, marks
// on top of each other, marks half outside the image, on a diagram moved by
// whole pixels as a pan moves it (clipped to the image) and on one not moved.
TEST(CieMarks, CrossesPaintThePixelsOfTheirLines) {
    const QColor colours[] = {Qt::red,
                              Qt::white,
                              Qt::black,
                              QColor(0, 200, 0),
                              QColor(20, 20, 200),
                              Qt::yellow,
                              QColor(128, 128, 128)};
    std::vector<TCieMark> marks;
    for (int i = 0; i < 140; ++i)
        marks.push_back(
            {0.012 * (i % 70), 0.0135 * ((i * 17) % 70), colours[i % 7], i % 9 == 0 ? 3.0 : 2.0});
    // More colours than the drawing keeps pictures of.
    for (int i = 0; i < 90; ++i)
        marks.push_back(
            {0.1 + 0.007 * i, 0.6 - 0.005 * i, QColor(i * 2, 250 - i * 2, (i * 37) % 256), 2.0});
    marks.push_back({0.3, 0.3, Qt::blue, 2});
    marks.push_back({0.3, 0.3, Qt::white, 3});  // over the one before
    marks.push_back({NAN, 0.3, Qt::red, 2});    // not drawn
    QImage ground(16, 16, QImage::Format_RGB32);
    ground.fill(QColor(90, 60, 30));
    TCieDiagramStyle style;
    style.MarkHalf = 10;
    const TCieMapping map(420, 380);
    for (const QPoint pan : {QPoint(0, 0), QPoint(-37, 23)}) {
        SCOPED_TRACE(pan.x());
        const auto draw = [&](const std::vector<TCieMark>& drawn, QImage& into) {
            into.fill(Qt::darkGray);
            QPainter p(&into);
            p.translate(pan);
            p.setClipRect(QRect(-pan, into.size()));
            DrawCieDiagram(p, 0, map, ground, style, drawn, {});
        };
        QImage copied(300, 280, QImage::Format_RGB32), lines(copied.size(), QImage::Format_RGB32);
        draw(marks, copied);
        draw({}, lines);
        QPainter p(&lines);
        p.translate(pan);
        p.setClipRect(QRect(-pan, lines.size()));
        const int a = static_cast<int>(style.MarkHalf);
        for (const TCieMark& m : marks) {
            int x = 0, y = 0;
            if (!CieMarkDrawable(m.C1, m.C2) || !map.ToPixel(m.C1, m.C2, x, y)) continue;
            const QPen edge(EdgeAround(m.Colour), m.Width + 2 * std::max(1.0, m.Width / 4));
            for (const QPen& pen : {edge, QPen(m.Colour, m.Width)}) {
                p.setPen(pen);
                p.drawLine(x - a, y, x + a, y);
                p.drawLine(x, y - a, x, y + a);
            }
        }
        p.end();
        EXPECT_TRUE(copied == lines);
    }
}

// Marks drawn in whole pixels over each other: the picture is that of the
// marks drawn one after the other, whichever marks come again later at the
// same pixel (the one drawn last shows on top, a wider one under it shows
// around it).
TEST(CieMarks, AMarkDrawnAgainShowsAsDrawnLast) {
    const QColor red(255, 0, 0), blue(0, 0, 255), green(0, 160, 0);
    const auto mark = [](double x, QColor colour, double width) {
        return TCieMark{x, 0.4, colour, width};
    };
    const auto picture = [](const std::vector<TCieMark>& marks) {
        QImage image(200, 200, QImage::Format_RGB32);
        QImage background(8, 8, QImage::Format_RGB32);
        background.fill(QColor(90, 90, 90));
        TCieDiagramStyle style;
        style.Planckian = QPen(Qt::NoPen);
        QPainter p(&image);
        DrawCieDiagram(p, kCieKind1931, TCieMapping(200, 200), background, style, marks);
        return image;
    };
    struct TCase {
        std::vector<TCieMark> Drawn, Same;
        bool OrderShows;  // the picture of the first two marks alone differs
    } cases[] = {
        {{mark(0.4, red, 2), mark(0.4, blue, 3), mark(0.4, red, 2)},
         {mark(0.4, blue, 3), mark(0.4, red, 2)},
         true},
        {{mark(0.4, red, 2), mark(0.405, green, 2), mark(0.4, red, 2), mark(0.405, green, 2)},
         {mark(0.4, red, 2), mark(0.405, green, 2)},
         false},
        {{mark(0.4, red, 2), mark(0.4, red, 3), mark(0.4, red, 2)},
         {mark(0.4, red, 3), mark(0.4, red, 2)},
         true},
    };
    for (const TCase& c : cases) {
        const QImage drawn = picture(c.Drawn);
        EXPECT_EQ(drawn, picture(c.Same));
        // Not the picture of the first of the repeated marks kept on top.
        const std::vector<TCieMark> firstTwo(c.Drawn.begin(), c.Drawn.begin() + 2);
        if (c.OrderShows) {
            EXPECT_NE(drawn, picture(firstTwo));
        }
    }
}

}  // namespace
