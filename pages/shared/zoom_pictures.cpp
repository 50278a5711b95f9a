/*
 * Draws the three zoom button pictures into a transparent square image with one round-capped pen a
 * tenth of the side wide: index 2 is four corner marks around a small square, and indices 0 and 1
 * are a magnifier with a stroke across its glass.
 */
#include "pages/shared/zoom_pictures.h"

#include <QPainter>

QImage DrawZoomPicture(int index, int side, const QColor& ink) {
    if (index < 0 || index > 2 || side < 8) return {};
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    const double s = side;
    QPen pen(ink, s / 10, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    if (index == 2) {
        // A frame with a corner mark in each corner.
        const double a = s * 0.18, b = s * 0.82, l = s * 0.22;
        // Each corner's dx and dy point its two strokes inward: the corner at (b, a) draws left
        // and down.
        const struct {
            double x, y;
            int dx, dy;
        } corners[] = {{a, a, 1, 1}, {b, a, -1, 1}, {a, b, 1, -1}, {b, b, -1, -1}};
        for (const auto& c : corners) {
            p.drawLine(QPointF(c.x, c.y), QPointF(c.x + c.dx * l, c.y));
            p.drawLine(QPointF(c.x, c.y), QPointF(c.x, c.y + c.dy * l));
        }
        p.drawRect(QRectF(s * 0.36, s * 0.36, s * 0.28, s * 0.28));
        return image;
    }
    // A magnifier with a plus or a minus in its glass.
    const QPointF centre(s * 0.42, s * 0.42);
    const double r = s * 0.28;
    p.drawEllipse(centre, r, r);
    p.drawLine(QPointF(s * 0.62, s * 0.62), QPointF(s * 0.88, s * 0.88));
    const double m = r * 0.55;
    p.drawLine(QPointF(centre.x() - m, centre.y()), QPointF(centre.x() + m, centre.y()));
    // Index 1 stops at the horizontal stroke, which makes the minus; index 0 adds the vertical
    // stroke for the plus.
    if (index == 0)
        p.drawLine(QPointF(centre.x(), centre.y() - m), QPointF(centre.x(), centre.y() + m));
    return image;
}
