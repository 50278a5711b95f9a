/*
 * Paints the CRI radar background: sixteen coloured sectors from the centre out to a 16-sided
 * outline, dashed rings at quarter steps, dotted spokes and white labels outside. Every size comes
 * from TCriRadarGeometry of the target, so the picture is a square of even side at the target's
 * top left.
 */
#include "pages/cri_radar.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>

#include "pages/cri_rules.h"

namespace {

const QColor kDark(0x3B, 0x3B, 0x3B);

QPointF onCircle(const QPointF& centre, double radius, double degrees) {
    const double a = degrees * M_PI / 180.0;
    return centre + QPointF(std::cos(a) * radius, std::sin(a) * radius);
}

// The 16-gon of the given radius: corners halfway between the spokes.
QPolygonF ring(const QPointF& centre, double radius) {
    QPolygonF p;
    for (int i = 0; i < TCriRadarGeometry::kSpokes; ++i)
        p << onCircle(centre, radius, TCriRadarGeometry::SpokeAngle(i) - 11.25);
    p << p.front();
    return p;
}

}  // namespace

void DrawCriRadarBackground(QPainter& painter, const QRect& target) {
    const TCriRadarGeometry g(target.width(), target.height());
    // An odd side loses a pixel; for example, 301 gives half 150 and side 300.
    const int side = 2 * g.Half();
    if (side < 1) return;
    // save and restore keep the translation, pens and font from leaking into the caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.translate(target.topLeft());
    painter.fillRect(QRect(0, 0, side, side), kDark);
    const QPointF centre(g.Half(), g.Half());
    // Unlike R100, this radius is not truncated; for example, half 200 gives 148.5.
    const double outer = g.Half() * TCriRadarGeometry::kRadiusFactor;

    // Sectors: triangles from the centre to two neighbouring outer corners.
    painter.setPen(QPen(kDark, 1));
    for (int i = 0; i < TCriRadarGeometry::kSpokes; ++i) {
        const double a = TCriRadarGeometry::SpokeAngle(i);
        QPolygonF sector;
        sector << centre << onCircle(centre, outer, a - 11.25)
               << onCircle(centre, outer, a + 11.25);
        // Spoke 15, the CRI spoke, has no table colour and is painted light grey.
        const QColor c = i < 15 ? ColorOfTColor(kCriBarColors[i]) : QColor(0xE6, 0xE6, 0xE6);
        painter.setBrush(c);
        painter.drawPolygon(sector);
    }
    // Rings at 25, 50, 75 (dashed) and 100 (solid), spokes dotted.
    painter.setBrush(Qt::NoBrush);
    for (int step = 1; step <= 4; ++step) {
        QPen pen(QColor(0x60, 0x60, 0x60), step == 4 ? 2 : 1,
                 step == 4 ? Qt::SolidLine : Qt::DashLine);
        painter.setPen(pen);
        // Each step adds a quarter of the outer radius; only step 4 is solid and 2 pixels wide.
        painter.drawPolyline(ring(centre, outer * step / 4.0));
    }
    painter.setPen(QPen(QColor(0x60, 0x60, 0x60), 1, Qt::DotLine));
    for (int i = 0; i < TCriRadarGeometry::kSpokes; ++i)
        painter.drawLine(centre, onCircle(centre, outer, TCriRadarGeometry::SpokeAngle(i)));

    // Labels outside the outer ring.
    QFont font(QStringLiteral("Tahoma"));
    // Side 400 gives a 14-pixel font; small pictures keep at least 8 pixels.
    font.setPixelSize(std::max(8, side / 28));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // Halfway between the outer ring and the square's edge, plus a small margin; side 400 gives
    // 174.25 + 6.67, about 180.9.
    const double labelRadius = (outer + g.Half()) / 2.0 + side / 60.0;
    for (int i = 0; i < TCriRadarGeometry::kSpokes; ++i) {
        const QString text = i < 15 ? QStringLiteral("R%1").arg(i + 1) : QStringLiteral("CRI");
        const QPointF at = onCircle(centre, labelRadius, TCriRadarGeometry::SpokeAngle(i));
        // The box is a quarter of the side wide and an eighth high, centred on the label point, so
        // AlignCenter puts the text there.
        const QRectF box(at.x() - side / 8.0, at.y() - side / 16.0, side / 4.0, side / 8.0);
        painter.drawText(box, Qt::AlignCenter, text);
    }
    painter.restore();
}

QImage CriRadarBackground(int width, int height) {
    // An RGB32 image at one pixel per window pixel, filled dark so that the area outside the
    // square matches.
    if (width < 1 || height < 1) return QImage();
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(kDark);
    QPainter painter(&image);
    DrawCriRadarBackground(painter, QRect(0, 0, width, height));
    return image;
}
