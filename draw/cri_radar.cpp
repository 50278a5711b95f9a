#include "draw/cri_radar.h"

#include <QFont>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

#include "draw/legible_colour.h"

const std::array<QColor, 15> kCriColours = {
    QColor(248, 191, 161), QColor(207, 190, 110), QColor(133, 185, 84),  QColor(12, 178, 166),
    QColor(59, 175, 222),  QColor(74, 165, 218),  QColor(163, 154, 199), QColor(226, 169, 188),
    QColor(220, 0, 40),    QColor(249, 245, 0),   QColor(0, 154, 102),   QColor(32, 89, 166),
    QColor(254, 240, 227), QColor(1, 144, 88),    QColor(253, 220, 185)};

namespace {

// Spoke k (R1 = 0 ... Ra = 15) points at k * 22.5 - 67.5 degrees, y down: Ra up.
QPointF onSpoke(const QPointF& centre, double radius, double spoke) {
    const double a = (spoke * 22.5 - 67.5) * M_PI / 180.0;
    return centre + QPointF(std::cos(a) * radius, std::sin(a) * radius);
}

QPolygonF ring(const QPointF& centre, double radius, bool onSpokes) {
    QPolygonF poly;
    for (int k = 0; k < 16; ++k) poly << onSpoke(centre, radius, onSpokes ? k : k - 0.5);
    poly << poly.front();
    return poly;
}

// The measured polygon and its vertex marks. The sectors under them range
// from dark to light, so each is drawn over a pixel-wide edge that stands
// out from its colour: over a sector close to the mark's colour (the dark
// line on the dark ground, the blue points on the blue sector) the edge
// shows, elsewhere the mark itself.
void drawPolygon(QPainter& p, const TCriRadarStyle& s, const std::array<QPoint, 16>& vertices) {
    p.setRenderHint(QPainter::Antialiasing, false);
    const auto sides = [&] {
        for (int k = 0; k < 16; ++k) p.drawLine(vertices[k], vertices[(k + 1) % 16]);
    };
    const auto points = [&] {
        for (const QPoint& q : vertices) p.drawRect(QRect(q.x() - 1, q.y() - 1, 2, 2));
    };
    p.setPen(QPen(EdgeAround(s.LineColour), 4));
    sides();
    p.setPen(QPen(s.LineColour, 2));
    sides();
    p.setPen(QPen(EdgeAround(s.PointColour), 6));
    points();
    p.setPen(QPen(s.PointColour, 4));
    points();
}

}  // namespace

TCriRadarStyle ScreenCriRadarStyle() { return {}; }

TCriRadarStyle PaperCriRadarStyle() {
    TCriRadarStyle s;
    s.RadiusFactor = 0.84745765;
    s.CornersOnSpokes = true;
    s.Rings = 10;
    s.OuterPen = 3;
    s.Background = Qt::white;
    s.RingColour = QColor(90, 90, 90);
    s.SpokeStyle = Qt::SolidLine;
    s.CriSector = QColor(200, 200, 200);
    s.SectorLighter = 115;
    s.LabelColour = Qt::black;
    s.LabelFamily = QStringLiteral("Carlito");
    s.LabelDivisor = 26;
    s.LabelRadius = 0.84745765 + 0.09;
    return s;
}

void DrawCriRadar(QPainter& p, const QRectF& box, const TCriRadarStyle& s,
                  const std::array<QPoint, 16>* vertices) {
    const double side = std::floor(std::min(box.width(), box.height()) / 2) * 2;
    if (side < 1) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.translate(box.topLeft());
    // Vertices of values far outside 0..100 stay inside the radar's square.
    p.setClipRect(QRectF(0, 0, side, side), Qt::IntersectClip);
    p.fillRect(QRectF(0, 0, side, side), s.Background);
    const QPointF centre(side / 2, side / 2);
    const double outer = side / 2 * s.RadiusFactor;
    // Sectors centred on their spokes.
    for (int k = 0; k < 16; ++k) {
        QPolygonF sector;
        if (s.CornersOnSpokes)
            sector << centre << (onSpoke(centre, outer, k - 1) + onSpoke(centre, outer, k)) / 2
                   << onSpoke(centre, outer, k)
                   << (onSpoke(centre, outer, k) + onSpoke(centre, outer, k + 1)) / 2;
        else
            sector << centre << onSpoke(centre, outer, k - 0.5) << onSpoke(centre, outer, k + 0.5);
        QColor fill = k < 15 ? kCriColours[static_cast<size_t>(k)] : s.CriSector;
        fill = fill.lighter(s.SectorLighter);
        p.setPen(s.CornersOnSpokes ? QPen(Qt::NoPen) : QPen(s.Background, 1));
        p.setBrush(fill);
        p.drawPolygon(sector);
    }
    p.setBrush(Qt::NoBrush);
    for (int step = 1; step <= s.Rings; ++step) {
        const bool last = step == s.Rings;
        p.setPen(QPen(s.RingColour, last ? s.OuterPen : 1, last ? Qt::SolidLine : Qt::DashLine));
        p.drawPolyline(ring(centre, outer * step / s.Rings, s.CornersOnSpokes));
    }
    p.setPen(QPen(s.RingColour, 1, s.SpokeStyle));
    for (int k = 0; k < 16; ++k) p.drawLine(centre, onSpoke(centre, outer, k));
    // Spoke names outside the edge.
    QFont font(s.LabelFamily);
    font.setPixelSize(std::max(8, static_cast<int>(side / s.LabelDivisor)));
    font.setBold(true);
    p.setFont(font);
    p.setPen(s.LabelColour);
    const double labelRadius =
        s.LabelRadius > 0 ? side / 2 * s.LabelRadius : (outer + side / 2) / 2 + side / 60.0;
    for (int k = 0; k < 16; ++k) {
        const QString text = k < 15 ? QStringLiteral("R%1").arg(k + 1) : QStringLiteral("CRI");
        const QPointF at = onSpoke(centre, labelRadius, k);
        p.drawText(QRectF(at.x() - side / 8.0, at.y() - side / 16.0, side / 4.0, side / 8.0),
                   Qt::AlignCenter, text);
    }
    if (vertices) drawPolygon(p, s, *vertices);
    p.restore();
}
