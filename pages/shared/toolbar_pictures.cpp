/*
 * Draws the toolbar and panel pictures with QPainter on transparent square images. ToolbarPicture
 * makes an antialiased image side pixels square and passes the painter and the side to one drawing
 * function for each enum value. Every drawing function gives its coordinates as fractions of the
 * side, so one drawing serves any size. drawOutline, drawFace and drawHand are shared helpers. The
 * painter keeps whatever pen, brush and transform the last call left, so the drawing functions set
 * what they need before they draw, and drawOutline uses the caller's. PartnerPicture redraws a
 * finished picture, inset, on a rounded plate of the same size.
 */
#include "pages/shared/toolbar_pictures.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

// A closed outline through points given as fractions of the side s.
void drawOutline(QPainter& p, double s, std::initializer_list<QPointF> points) {
    // Points are scaled by s. At s = 32 the point (0.5, 0.25) lands at (16, 8).
    QPainterPath path;
    for (const QPointF& q : points) {
        const QPointF at(s * q.x(), s * q.y());
        // The first point opens the path and the others add lines to it. closeSubpath then joins
        // the last point back to the first.
        if (path.elementCount() == 0)
            path.moveTo(at);
        else
            path.lineTo(at);
    }
    path.closeSubpath();
    p.drawPath(path);
}

// A folder: its back with the tab, the open front leaning forward.
void drawFolder(QPainter& p, double s) {
    // The pen width is a fraction of the side, so the outline keeps its weight: 0.96 pixel at 32.
    p.setPen(QPen(QColor(150, 110, 20), s * 0.03));
    p.setBrush(QColor(214, 160, 40));
    drawOutline(p, s,
                {{0.08, 0.22}, {0.38, 0.22}, {0.45, 0.3}, {0.9, 0.3}, {0.9, 0.82}, {0.08, 0.82}});
    // The front is drawn second, so it covers the lower part of the back.
    p.setBrush(QColor(250, 204, 80));
    drawOutline(p, s, {{0.16, 0.42}, {0.97, 0.42}, {0.86, 0.82}, {0.05, 0.82}});
}

// A diskette: body, label and shutter.
void drawSave(QPainter& p, double s) {
    p.setPen(QPen(QColor(20, 50, 110), s * 0.03));
    p.setBrush(QColor(50, 100, 190));
    drawOutline(p, s, {{0.12, 0.1}, {0.78, 0.1}, {0.9, 0.22}, {0.9, 0.9}, {0.12, 0.9}});
    // The label and the shutter have no outline.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(240, 240, 240));
    p.drawRect(QRectF(s * 0.24, s * 0.5, s * 0.54, s * 0.32));
    p.setBrush(QColor(190, 200, 215));
    p.drawRect(QRectF(s * 0.3, s * 0.1, s * 0.38, s * 0.24));
    p.setBrush(QColor(50, 100, 190));
    // A notch in the body's colour inside the shutter.
    p.drawRect(QRectF(s * 0.54, s * 0.13, s * 0.08, s * 0.17));
    p.setPen(QPen(QColor(150, 160, 175), s * 0.025));
    // Writing lines on the label.
    for (double y : {0.6, 0.68, 0.76})
        p.drawLine(QPointF(s * 0.3, s * y), QPointF(s * 0.72, s * y));
}

// The meter's head: a dark body with the lens, light falling in.
void drawMeter(QPainter& p, double s, double scale, QPointF origin) {
    // Maps fractions of the scaled side to points offset from origin. At scale 0.7 the meter fills
    // the top-left 70 percent, which leaves the lower right for the ring of drawRepeat.
    const auto at = [&](double x, double y) {
        return origin + QPointF(s * scale * x, s * scale * y);
    };
    // Pen widths and radii follow u, so they shrink with scale too.
    const double u = s * scale;
    p.setPen(QPen(QColor(30, 30, 30), u * 0.03));
    p.setBrush(QColor(70, 75, 85));
    p.drawRoundedRect(QRectF(at(0.08, 0.3), QSizeF(u * 0.84, u * 0.56)), u * 0.08, u * 0.08);
    p.drawRect(QRectF(at(0.3, 0.2), QSizeF(u * 0.3, u * 0.12)));
    // The gradient's centre sits up and to the left of the lens centre (0.46, 0.54 against 0.5,
    // 0.58), so the light side of the lens is at the top left.
    QRadialGradient glass(at(0.46, 0.54), u * 0.2);
    glass.setColorAt(0, QColor(170, 220, 255));
    glass.setColorAt(1, QColor(20, 70, 140));
    p.setBrush(glass);
    p.drawEllipse(at(0.5, 0.58), u * 0.2, u * 0.2);
    // Round caps on two short strokes above the body's top right.
    p.setPen(QPen(QColor(255, 210, 60), u * 0.05, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(at(0.82, 0.06), at(0.72, 0.2));
    p.drawLine(at(0.95, 0.14), at(0.8, 0.24));
}

// Two arrows chasing each other round a circle: repeated capture.
void drawRepeat(QPainter& p, double s) {
    // The ring spans 0.52 to 0.94 of the side: the lower right corner.
    const QRectF ring(s * 0.52, s * 0.52, s * 0.42, s * 0.42);
    p.setPen(QPen(QColor(60, 190, 90), s * 0.07, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. This
    // arc runs from 30 to 150 degrees and the next from 210 to 330, which leaves two gaps of 60
    // degrees.
    p.drawArc(ring, 30 * 16, 120 * 16);
    p.drawArc(ring, 210 * 16, 120 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 190, 90));
    const QPointF c = ring.center();
    const double r = ring.width() / 2;
    for (double angle : {150.0, 330.0}) {
        const double a = qDegreesToRadians(angle);
        // y is negated because screen y grows downward while the angles count counterclockwise. At
        // 150 degrees the tip is the left end of the upper arc.
        const QPointF tip = c + QPointF(r * std::cos(a), -r * std::sin(a));
        // This is the derivative of (cos a, -sin a). At 150 degrees it is (-0.5, 0.87): down and
        // to the left, into the gap.
        const QPointF along(-std::sin(a), -std::cos(a));  // direction of travel
        // across points outward along the radius. The head's base spans 0.8 h on each side of the
        // ring.
        const QPointF across(std::cos(a), -std::sin(a));
        // 3.2 pixels at a side of 32.
        const double h = s * 0.1;
        QPainterPath head;
        head.moveTo(tip + along * h);
        head.lineTo(tip + across * h * 0.8);
        head.lineTo(tip - across * h * 0.8);
        head.closeSubpath();
        p.drawPath(head);
    }
}

// A mode letter on a round badge (A automatic, M manual).
void drawMode(QPainter& p, double s, const QString& letter, const QColor& colour) {
    // The rim is the badge colour darkened by darker(160).
    p.setPen(QPen(colour.darker(160), s * 0.04));
    p.setBrush(colour);
    p.drawEllipse(QPointF(s * 0.5, s * 0.5), s * 0.4, s * 0.4);
    QFont font;
    font.setBold(true);
    // The letter is half the side, truncated: 16 pixels at 32, 12 at 24.
    font.setPixelSize(static_cast<int>(s * 0.5));
    p.setFont(font);
    p.setPen(Qt::white);
    // Centred in the whole square, which is also the badge's centre.
    p.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, letter);
}

// A waste bin: lid with its handle, a tapering body with ribs.
void drawDelete(QPainter& p, double s) {
    p.setPen(QPen(QColor(120, 30, 30), s * 0.03));
    p.setBrush(QColor(200, 60, 55));
    // The body tapers from 0.56 of the side at the top to 0.4 at the bottom.
    drawOutline(p, s, {{0.22, 0.3}, {0.78, 0.3}, {0.7, 0.92}, {0.3, 0.92}});
    p.drawRect(QRectF(s * 0.14, s * 0.18, s * 0.72, s * 0.1));
    // With the brush cleared, the handle is only outlined, in the lid's pen.
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(s * 0.4, s * 0.08, s * 0.2, s * 0.1));
    // Light ribs inside the body, with round ends.
    p.setPen(QPen(QColor(250, 200, 195), s * 0.05, Qt::SolidLine, Qt::RoundCap));
    for (double x : {0.38, 0.5, 0.62})
        p.drawLine(QPointF(s * x, s * 0.4), QPointF(s * x, s * 0.82));
}

// A green triangle pointing forward: start.
void drawStart(QPainter& p, double s) {
    // Round joins soften the triangle's three corners.
    p.setPen(QPen(QColor(20, 110, 45), s * 0.04, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(60, 180, 90));
    drawOutline(p, s, {{0.22, 0.12}, {0.88, 0.5}, {0.22, 0.88}});
}

// A red square: stop.
void drawStop(QPainter& p, double s) {
    p.setPen(QPen(QColor(130, 25, 25), s * 0.04));
    p.setBrush(QColor(210, 55, 50));
    // A square 0.68 of the side, with margins of 0.16 on every edge.
    p.drawRoundedRect(QRectF(s * 0.16, s * 0.16, s * 0.68, s * 0.68), s * 0.08, s * 0.08);
}

// A cog wheel with eight teeth and a hole: settings.
void drawSetting(QPainter& p, double s) {
    const QPointF c(s * 0.5, s * 0.5);
    const double outer = s * 0.44, inner = s * 0.32;
    QPainterPath wheel;
    const int teeth = 8;
    // 32 points, 11.25 degrees apart. Points with i % 4 equal to 1 or 2 lie on the outer radius
    // and the rest on the inner one. For example, i = 5 is at 56.25 degrees on the outer radius.
    for (int i = 0; i < teeth * 4; ++i) {
        // Each tooth: rise, top, fall, gap, a quarter of its pitch each.
        const double a = qDegreesToRadians(360.0 * i / (teeth * 4));
        const double r = (i % 4 == 1 || i % 4 == 2) ? outer : inner;
        const QPointF pt = c + QPointF(r * std::cos(a), r * std::sin(a));
        if (i == 0)
            wheel.moveTo(pt);
        else
            wheel.lineTo(pt);
    }
    wheel.closeSubpath();
    // The hole is a second subpath. Odd-even fill leaves the area inside both subpaths unpainted.
    wheel.addEllipse(c, s * 0.12, s * 0.12);
    wheel.setFillRule(Qt::OddEvenFill);
    p.setPen(QPen(QColor(60, 65, 75), s * 0.03));
    p.setBrush(QColor(130, 140, 155));
    p.drawPath(wheel);
}

// A rising line with square marks on its points: marks on the chart.
void drawMarks(QPainter& p, double s) {
    // The corners of the rising line, from lower left to upper right.
    const QPointF points[] = {
        {s * 0.12, s * 0.78}, {s * 0.38, s * 0.5}, {s * 0.62, s * 0.62}, {s * 0.88, s * 0.2}};
    p.setPen(QPen(QColor(40, 90, 170), s * 0.06, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(points, 4);
    p.setPen(QPen(QColor(120, 70, 10), s * 0.03));
    p.setBrush(QColor(250, 190, 50));
    const double h = s * 0.1;
    // Each mark is a square of side 2 h, centred on its point.
    for (const QPointF& pt : points) p.drawRect(QRectF(pt - QPointF(h, h), QSizeF(2 * h, 2 * h)));
}

// A round face with hour ticks, the hands at ten past ten, and the face
// of a stopwatch when it has a crown.
void drawFace(QPainter& p, double s, const QPointF& c, double r, const QColor& rim) {
    // The floor of 1 pixel keeps the rim visible at small sides. At 16, 0.07 gives 1.12 pixels.
    p.setPen(QPen(rim, std::max(1.0, s * 0.07)));
    p.setBrush(QColor(250, 250, 245));
    p.drawEllipse(c, r, r);
    p.setPen(QPen(QColor(90, 90, 90), std::max(1.0, s * 0.04)));
    // h is 0, 3, 6 and 9: ticks at twelve, three, six and nine only.
    for (int h = 0; h < 12; h += 3) {
        const double a = qDegreesToRadians(30.0 * h);
        // Angles run clockwise from twelve o'clock: sin gives x and -cos gives y.
        const QPointF out(std::sin(a), -std::cos(a));
        p.drawLine(c + out * r * 0.72, c + out * r * 0.9);
    }
}

// degrees count clockwise from twelve. width is a fraction of the side, with a floor of 1 pixel.
void drawHand(QPainter& p, double s, const QPointF& c, double length, double degrees, double width,
              const QColor& colour) {
    const double a = qDegreesToRadians(degrees);
    p.setPen(QPen(colour, std::max(1.0, s * width), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c, c + QPointF(std::sin(a), -std::cos(a)) * length);
}

// A clock: the sampling schedule.
void drawClock(QPainter& p, double s) {
    const QPointF c(s * 0.5, s * 0.5);
    const double r = s * 0.42;
    drawFace(p, s, c, r, QColor(40, 90, 170));
    // 300 degrees points at ten o'clock for the short hand, and 60 degrees points at two for the
    // long one.
    drawHand(p, s, c, r * 0.5, 300, 0.08, QColor(30, 30, 30));
    drawHand(p, s, c, r * 0.75, 60, 0.06, QColor(30, 30, 30));
}

// A stopwatch: crown and button on top, one red hand.
void drawStopwatch(QPainter& p, double s) {
    // The centre sits below the middle to leave room for the crown above.
    const QPointF c(s * 0.5, s * 0.57);
    const double r = s * 0.38;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 75, 85));
    p.drawRect(QRectF(s * 0.42, s * 0.04, s * 0.16, s * 0.12));
    // The button is placed above the face in coordinates centred on c and turned 45 degrees. save
    // and restore keep that transform off the face drawn next.
    p.save();
    p.translate(c);
    p.rotate(45);
    p.drawRect(QRectF(-s * 0.06, -r - s * 0.12, s * 0.12, s * 0.1));
    p.restore();
    drawFace(p, s, c, r, QColor(70, 75, 85));
    drawHand(p, s, c, r * 0.78, 40, 0.07, QColor(210, 50, 45));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(210, 50, 45));
    // The red hub covers the hand's inner end.
    p.drawEllipse(c, s * 0.06, s * 0.06);
}

// Tally marks, four strokes and one across: counting samples.
void drawTally(QPainter& p, double s) {
    // The floor of 1.5 pixels keeps the strokes apart and visible at 16.
    p.setPen(QPen(QColor(50, 60, 75), std::max(1.5, s * 0.09), Qt::SolidLine, Qt::RoundCap));
    for (const double x : {0.2, 0.38, 0.56, 0.74})
        p.drawLine(QPointF(s * x, s * 0.18), QPointF(s * x, s * 0.82));
    p.setPen(QPen(QColor(210, 70, 40), std::max(1.5, s * 0.09), Qt::SolidLine, Qt::RoundCap));
    // The red stroke crosses all four from lower left to upper right.
    p.drawLine(QPointF(s * 0.08, s * 0.72), QPointF(s * 0.92, s * 0.28));
}

// The sun: a yellow disc with eight rays (the light quantities).
void drawSun(QPainter& p, double s) {
    const QPointF c(s * 0.5, s * 0.5);
    p.setPen(QPen(QColor(240, 150, 20), std::max(1.0, s * 0.08), Qt::SolidLine, Qt::RoundCap));
    // Eight rays, 45 degrees apart. Each runs from 0.32 to 0.46 of the side from the centre,
    // outside the disc of radius 0.24.
    for (int i = 0; i < 8; ++i) {
        const double a = qDegreesToRadians(45.0 * i);
        const QPointF out(std::cos(a), std::sin(a));
        p.drawLine(c + out * s * 0.32, c + out * s * 0.46);
    }
    p.setPen(QPen(QColor(230, 140, 20), std::max(1.0, s * 0.04)));
    p.setBrush(QColor(255, 205, 40));
    // The disc is drawn after the rays.
    p.drawEllipse(c, s * 0.24, s * 0.24);
}

// A green leaf with its vein (the photon flux quantities of plant light).
void drawLeaf(QPainter& p, double s) {
    QPainterPath leaf;
    // Two cubic curves run from the stem at the lower left to the tip at the upper right and back.
    leaf.moveTo(s * 0.14, s * 0.86);
    leaf.cubicTo(s * 0.1, s * 0.4, s * 0.4, s * 0.1, s * 0.9, s * 0.1);
    leaf.cubicTo(s * 0.9, s * 0.6, s * 0.6, s * 0.9, s * 0.14, s * 0.86);
    p.setPen(QPen(QColor(30, 110, 40), std::max(1.0, s * 0.05)));
    p.setBrush(QColor(80, 175, 70));
    p.drawPath(leaf);
    p.setPen(QPen(QColor(200, 240, 180), std::max(1.0, s * 0.05), Qt::SolidLine, Qt::RoundCap));
    // The vein runs along the diagonal between stem and tip.
    p.drawLine(QPointF(s * 0.2, s * 0.8), QPointF(s * 0.78, s * 0.22));
}

// A value axis with its ticks and a line climbing beside it.
void drawValueAxis(QPainter& p, double s) {
    // The axes and the line share one width, at least 1 pixel.
    const double w = std::max(1.0, s * 0.09);
    p.setPen(QPen(QColor(50, 55, 65), w, Qt::SolidLine, Qt::SquareCap));
    // The vertical and horizontal axes meet at (0.2, 0.9).
    p.drawLine(QPointF(s * 0.2, s * 0.08), QPointF(s * 0.2, s * 0.9));
    p.drawLine(QPointF(s * 0.2, s * 0.9), QPointF(s * 0.94, s * 0.9));
    // The ticks stick out to the left of the vertical axis.
    for (const double y : {0.25, 0.5, 0.72})
        p.drawLine(QPointF(s * 0.06, s * y), QPointF(s * 0.2, s * y));
    p.setPen(QPen(QColor(40, 120, 210), w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF line[] = {
        {s * 0.32, s * 0.74}, {s * 0.55, s * 0.5}, {s * 0.7, s * 0.6}, {s * 0.9, s * 0.2}};
    p.drawPolyline(line, 4);
}

// Four quadrangle bins side by side, leaning like the bins along the
// Planckian locus, and a measured point in one of them.
void drawBinQuads(QPainter& p, double s) {
    // Indexed by row * 2 + col.
    const QColor fills[] = {QColor(250, 190, 70), QColor(120, 200, 120), QColor(110, 170, 230),
                            QColor(230, 120, 110)};
    p.setPen(QPen(QColor(50, 55, 65), std::max(1.0, s * 0.035)));
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 2; ++col) {
            // The cells are 0.4 wide and 0.38 tall. Row 1, column 1 starts at x 0.5, y 0.5.
            const double x = 0.1 + 0.4 * col, y = 0.12 + 0.38 * row;
            const double lean = 0.08;
            p.setBrush(fills[row * 2 + col]);
            // Only the top edge is shifted right by lean, so each bin is a parallelogram. The
            // right column's top corner reaches 0.98 of the side.
            drawOutline(p, s,
                        {{x + lean, y}, {x + 0.4 + lean, y}, {x + 0.4, y + 0.38}, {x, y + 0.38}});
        }
    }
    p.setPen(QPen(Qt::white, std::max(1.0, s * 0.03)));
    p.setBrush(QColor(20, 20, 20));
    // The point at (0.66, 0.32) lies in the top right bin.
    p.drawEllipse(QPointF(s * 0.66, s * 0.32), s * 0.07, s * 0.07);
}

// Three stepped ellipses round one centre, tilted as on the diagram.
void drawBinEllipses(QPainter& p, double s) {
    p.save();
    p.translate(s * 0.5, s * 0.5);
    // A negative angle turns counterclockwise on screen, because y grows downward.
    p.rotate(-30);
    p.setBrush(Qt::NoBrush);
    const QColor steps[] = {QColor(40, 90, 170), QColor(60, 150, 90), QColor(210, 110, 30)};
    // Largest first, unfilled. k = 3 gives radii of 0.45 and 0.26 of the side, and k = 1 gives
    // 0.15 and 0.1.
    for (int k = 3; k >= 1; --k) {
        p.setPen(QPen(steps[k - 1], std::max(1.0, s * 0.06)));
        p.drawEllipse(QPointF(0, 0), s * 0.15 * k, s * 0.08 * k + s * 0.02);
    }
    // The centre dot is drawn after the restore, at the same centre in untransformed coordinates.
    p.restore();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 20, 20));
    p.drawEllipse(QPointF(s * 0.5, s * 0.5), s * 0.06, s * 0.06);
}

}  // namespace

QImage ToolbarPicture(TToolbarPicture which, int side) {
    // A transparent fill, so only the drawn shapes are opaque.
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = side;
    switch (which) {
        case TToolbarPicture::Folder:
            drawFolder(p, s);
            break;
        case TToolbarPicture::Save:
            drawSave(p, s);
            break;
        case TToolbarPicture::Capture:
            // Scale 1.0 at the origin: the meter fills the whole square.
            drawMeter(p, s, 1.0, QPointF(0, 0));
            break;
        case TToolbarPicture::ContinuousCapture:
            // A smaller meter, with the ring drawn over its lower right corner.
            drawMeter(p, s, 0.7, QPointF(0, 0));
            drawRepeat(p, s);
            break;
        case TToolbarPicture::AutoMode:
            drawMode(p, s, QStringLiteral("A"), QColor(40, 150, 90));
            break;
        case TToolbarPicture::ManualMode:
            drawMode(p, s, QStringLiteral("M"), QColor(200, 110, 30));
            break;
        case TToolbarPicture::Delete:
            drawDelete(p, s);
            break;
        case TToolbarPicture::Start:
            drawStart(p, s);
            break;
        case TToolbarPicture::Stop:
            drawStop(p, s);
            break;
        case TToolbarPicture::Setting:
            drawSetting(p, s);
            break;
        case TToolbarPicture::Marks:
            drawMarks(p, s);
            break;
        case TToolbarPicture::Clock:
            drawClock(p, s);
            break;
        case TToolbarPicture::Stopwatch:
            drawStopwatch(p, s);
            break;
        case TToolbarPicture::Tally:
            drawTally(p, s);
            break;
        case TToolbarPicture::Sun:
            drawSun(p, s);
            break;
        case TToolbarPicture::Leaf:
            drawLeaf(p, s);
            break;
        case TToolbarPicture::ValueAxis:
            drawValueAxis(p, s);
            break;
        case TToolbarPicture::BinQuads:
            drawBinQuads(p, s);
            break;
        case TToolbarPicture::BinEllipses:
            drawBinEllipses(p, s);
            break;
    }
    return image;
}

QImage PartnerPicture(const QImage& picture) {
    QImage image(picture.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF whole(0, 0, picture.width(), picture.height());
    // Sizes follow the smaller side, so a picture that is not square still gets a plate that fits.
    const double side = std::min(whole.width(), whole.height());
    const double corner = side * 0.2;
    const QColor accent = PartnerAccent();
    p.setPen(QPen(accent.darker(150), std::max(1.0, side * 0.04)));
    // A vertical gradient: lighter at the top, the plain accent colour at the bottom.
    QLinearGradient plate(whole.topLeft(), whole.bottomLeft());
    plate.setColorAt(0, accent.lighter(150));
    plate.setColorAt(1, accent);
    p.setBrush(plate);
    // The inset of at least half a pixel keeps the plate's outline inside the image. At 32 the
    // edge is 0.64 pixel and the pen is 1.28.
    const double edge = std::max(0.5, side * 0.02);
    p.drawRoundedRect(whole.adjusted(edge, edge, -edge, -edge), corner, corner);
    const double inset = side * 0.12;
    // The picture is scaled into a square inset by 0.12 of the side on each edge: 24.32 pixels at
    // 32. The smooth transform hint smooths that scaling.
    p.drawImage(whole.adjusted(inset, inset, -inset, -inset), picture);
    return image;
}
