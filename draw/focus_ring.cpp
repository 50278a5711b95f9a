/*
 * Strokes one path twice, a solid white line and then black dashes over it, so the ring alternates
 * black and white along the inside of the rectangle.
 */
#include "draw/focus_ring.h"

#include <QPainter>
#include <QPen>

void DrawFocusRing(QPainter& p, const QRectF& rect, double radius) {
    const double half = kFocusRingWidth / 2.0;
    // The pen is centred on the path, so insetting by half its width (1 px for 2 px) keeps the
    // whole stroke inside rect; a rect too small for this draws nothing.
    const QRectF line = rect.adjusted(half, half, -half, -half);
    if (line.width() <= 0 || line.height() <= 0) return;
    p.save();
    p.setBrush(Qt::NoBrush);
    const auto trace = [&] {
        if (radius > 0)
            p.drawRoundedRect(line, radius, radius);
        else
            p.drawRect(line);
    };
    p.setPen(QPen(Qt::white, kFocusRingWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    trace();
    QPen dashes(Qt::black, kFocusRingWidth, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    dashes.setDashPattern({2, 2});  // in pen widths: 4 px black, 4 px white
    p.setPen(dashes);
    trace();
    p.restore();
}
