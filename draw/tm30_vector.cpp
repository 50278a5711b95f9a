/*
 * Draws the TM-30 colour vector graphic with QPainter. DrawTm30VectorGraphic clips to the view,
 * lays down the background picture, draws the grid and then, for each hue bin, the reference and
 * test polygon edges and an arrow between the two points. Tm30VectorPoints fills the point arrays
 * from a measurement. HuePointToPixel and HuePointDrawable decide where each point lands and
 * whether it is drawn. The two style makers give the page's look and the report's look, and
 * DrawHueWheel paints a background of tinted sectors.
 */
#include "draw/tm30_vector.h"

#include <QPainter>
#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

#include "colour/records.h"
#include "draw/legible_colour.h"

namespace {

// Tm30VectorPoints writes this value into every point of a light without an Rf value, and
// HuePointDrawable rejects it.
constexpr float kMissing = -999.0f;

// Clamps to the int range before the cast, so a huge or infinite double never overflows it; NaN
// fails both tests and gives INT_MIN.
int truncToInt(double v) {
    if (!(v > static_cast<double>(INT_MIN))) return INT_MIN;
    if (!(v < static_cast<double>(INT_MAX))) return INT_MAX;
    return static_cast<int>(v);  // truncates toward zero
}

// The painter is already translated to the view, so 0 here is the view's left and top edge.
void drawGrid(QPainter& p, const QRectF& view, QSizeF size, const TTm30VectorStyle& style) {
    p.setPen(style.GridPen);
    const double w = size.width();
    const double h = size.height();
    const int viewW = truncToInt(view.width());
    const int viewH = truncToInt(view.height());
    const int wholeW = truncToInt(w);
    const int wholeH = truncToInt(h);
    switch (style.Grid) {
        case TTm30Grid::Sixths:
            for (int k = 1; k <= 7; ++k) {
                // With W = 600 the vertical lines fall at 100, 200, ... 700, and each runs the
                // full view height rather than only the drawing's.
                const int x = truncToInt(k * w / 6.0);
                const int y = truncToInt(k * h / 6.0);
                p.drawLine(x, 0, x, viewH);
                p.drawLine(0, y, viewW, y);
            }
            break;
        case TTm30Grid::WholeSteps: {
            // The step is an integer: W = 605 gives a step of 100 and lines at 1, 101, ... 601; a
            // line past the drawing's whole width is skipped.
            const int step = wholeW / 6;
            for (int k = 0; k <= 6; ++k) {
                const int x = 1 + k * step;
                if (x >= 0 && x <= wholeW) p.drawLine(x, 0, x, wholeH);
            }
            for (int k = 0; k <= 6; ++k) {
                const int y = 1 + k * step;
                if (y >= 0 && y <= wholeH) p.drawLine(0, y, wholeW, y);
            }
            break;
        }
    }
}

}  // namespace

// Maps -1.5..+1.5 across the drawing with y flipped: with W = H = 600, (0, 0) lands at (300, 300)
// and (-1.5, 1.5) lands at (0, 0).
QPoint HuePointToPixel(float x, float y, float w, float h) {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h))
        return QPoint(INT_MIN, INT_MIN);
    const double column = std::fabs((static_cast<double>(x) + 1.5) / 3.0) * w;
    const double row = std::fabs((static_cast<double>(y) - 1.5) / 3.0) * h;
    return QPoint(truncToInt(column), truncToInt(row));
}

bool HuePointDrawable(float x, float y) {
    return std::isfinite(x) && std::isfinite(y) && x != kMissing && y != kMissing;
}

void DrawArrowHead(QPainter& painter, int sx, int sy, int tx, int ty, int length, int halfAngle) {
    const double dx = static_cast<double>(tx) - sx;
    const double dy = static_cast<double>(ty) - sy;
    double theta;
    // A vertical arrow takes 90 degrees when it runs down the screen and -90 otherwise, which
    // includes the zero-length arrow.
    if (dx == 0.0) {
        theta = dx < dy ? 90.0 : -90.0;
    } else {
        theta = std::atan2(dy, dx) * 180.0 / std::numbers::pi;
    }
    for (const int side : {halfAngle, -halfAngle}) {
        // Both strokes point back from the tip: for an arrow to the right (theta 0) with halfAngle
        // 30, they leave at 210 and 150 degrees, one above the shaft and one below it.
        const double a = (theta + 180.0 + side) * std::numbers::pi / 180.0;
        const int ex = truncToInt(tx + length * std::cos(a));
        const int ey = truncToInt(ty + length * std::sin(a));
        painter.drawLine(tx, ty, ex, ey);
    }
}

void Tm30VectorPoints(const TMeasureResult& result, THuePoints& reference, THuePoints& test) {
    // Whether the light is rated is decided once, from Rf alone (the 0 always passes its test): an
    // Rf of -999 or NaN blanks all 16 points of both sets.
    const bool rated = HuePointDrawable(result.Rf, 0.0f);
    for (int i = 0; i < kHueBinCount; ++i) {
        for (int k = 0; k < 2; ++k) {
            reference[i][k] = rated ? result.Tm30RefHuePoint[i][k] : kMissing;
            test[i][k] = rated ? result.Tm30TestHuePoint[i][k] : kMissing;
        }
    }
}

TTm30VectorStyle ScreenTm30VectorStyle() {
    TTm30VectorStyle style;
    style.Rims = true;
    return style;
}

// Sets only the fields where the report differs from the defaults; Rims stays false, so the report
// draws no rims.
TTm30VectorStyle PaperTm30VectorStyle() {
    TTm30VectorStyle style;
    style.GridPen = QPen(QColor(160, 160, 164), 3);
    style.Grid = TTm30Grid::WholeSteps;
    style.Arrow = Qt::black;
    style.PolygonWidth = 8;
    style.ArrowWidth = 4;
    style.ArrowLength = 20;
    style.ArrowHalfAngle = 40;
    return style;
}

void DrawTm30VectorGraphic(QPainter& p, const QRectF& view, const QImage& background, QSizeF size,
                           QPointF offset, const THuePoints* reference, const THuePoints* test,
                           const TTm30VectorStyle& style) {
    // An empty view leaves the painter untouched; every other path ends in restore, so the
    // translate, clip and hints set below do not reach the caller.
    if (view.isEmpty()) return;
    p.save();
    p.translate(view.topLeft());
    p.setClipRect(QRectF(QPointF(0, 0), view.size()), Qt::IntersectClip);
    // The lines join whole pixels (HuePointToPixel), drawn without smoothing.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(Qt::NoBrush);
    // A null picture or a drawing with no area skips only the background; the grid and the lines
    // are still drawn.
    if (!background.isNull() && size.width() > 0 && size.height() > 0) {
        // The pan moves the picture by whole pixels.
        const QPointF at(std::trunc(-offset.x()), std::trunc(-offset.y()));
        // In window pixels: a picture scaled for a dense screen holds more.
        const QSizeF scaled = background.deviceIndependentSize();
        // A picture within one pixel of the drawing's size is drawn as it is, without resampling;
        // a 600 px wheel on a 400 px drawing is instead stretched with smoothing.
        if (std::fabs(scaled.width() - size.width()) < 1 &&
            std::fabs(scaled.height() - size.height()) < 1) {
            p.drawImage(at, background);  // scaled already
        } else {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRectF(at, size), background);
        }
    }
    drawGrid(p, view, size, style);
    if (reference && test) {
        const float w = static_cast<float>(size.width());
        const float h = static_cast<float>(size.height());
        const auto pixel = [&](const std::array<float, 2>& a) {
            return HuePointToPixel(a[0], a[1], w, h);
        };
        const auto drawable = [](const std::array<float, 2>& a) {
            return HuePointDrawable(a[0], a[1]);
        };
        // A rim is the line's edge colour (white or black, whichever stands
        // out more from the line) one pixel wider on each side, drawn under
        // every line first: over a hue bin close to a line's colour the rim
        // shows, elsewhere the line itself.
        const auto pen = [&](const QColor& colour, double width, bool rim) {
            return rim ? QPen(EdgeAround(colour), width + 2, Qt::SolidLine)
                       : QPen(colour, width, Qt::SolidLine);
        };
        // The rims are drawn first in a pass of their own, so every rim lies under every line and
        // a later rim cannot cover an earlier line where they cross.
        for (const bool rim : {true, false}) {
            if (rim && !style.Rims) continue;
            const QPen referencePen = pen(style.Reference, style.PolygonWidth, rim);
            const QPen testPen = pen(style.Test, style.PolygonWidth, rim);
            const QPen arrowPen = pen(style.Arrow, style.ArrowWidth, rim);
            for (int i = 0; i < kHueBinCount; ++i) {
                // Wraps to bin 0, so the polygon closes from the last bin back to the first.
                const int j = (i + 1) % kHueBinCount;
                const auto& r0 = (*reference)[i];
                const auto& r1 = (*reference)[j];
                const auto& t0 = (*test)[i];
                const auto& t1 = (*test)[j];
                if (drawable(r0) && drawable(r1)) {
                    p.setPen(referencePen);
                    p.drawLine(pixel(r0), pixel(r1));
                }
                if (drawable(t0) && drawable(t1)) {
                    p.setPen(testPen);
                    p.drawLine(pixel(t0), pixel(t1));
                }
                // The arrow runs from a bin's reference point to its test point, with the head at
                // the test end; it needs only those two points, not the neighbours.
                if (drawable(r0) && drawable(t0)) {
                    p.setPen(arrowPen);
                    const QPoint from = pixel(r0);
                    const QPoint to = pixel(t0);
                    p.drawLine(from, to);
                    DrawArrowHead(p, from.x(), from.y(), to.x(), to.y(), style.ArrowLength,
                                  style.ArrowHalfAngle);
                }
            }
        }
    }
    p.restore();
}

// Returns a null image when the size is not positive or the image cannot be allocated.
QImage DrawHueWheel(int size) {
    if (size <= 0) return QImage();
    QImage wheel(size, size, QImage::Format_RGB32);
    if (wheel.isNull()) return wheel;
    wheel.fill(QColor(235, 235, 235));
    QPainter p(&wheel);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(size / 2.0, size / 2.0);
    const double unit = size / 3.0;  // the plot spans three units
    // The sectors reach 1.45 units, inside the plot's 1.5 edge: with size 600 a unit is 200 px, so
    // the sector circle has a radius of 290.
    const QRectF outer(centre.x() - 1.45 * unit, centre.y() - 1.45 * unit, 2.9 * unit, 2.9 * unit);
    p.setPen(Qt::NoPen);
    for (int bin = 1; bin <= kHueBinCount; ++bin) {
        // Bin j spans (j - 1) * 22.5 to j * 22.5 degrees, counter-clockwise from the right.
        QColor c = HueBinColor(bin);
        // Each colour is moved halfway to white: (255, 0, 0) becomes (255, 127, 127).
        c = QColor((c.red() + 255) / 2, (c.green() + 255) / 2, (c.blue() + 255) / 2);
        p.setBrush(c);
        p.drawPie(outer, (bin - 1) * 360, 360);  // sixteenths of a degree: 22.5 degrees = 360
    }
    // A light disc inside the reference circle keeps the polygons readable.
    p.setBrush(QColor(255, 255, 255, 170));
    p.drawEllipse(centre, unit, unit);
    p.setBrush(Qt::NoBrush);
    // The outline grows with the picture: 2 px at size 600, and never thinner than 1.
    p.setPen(QPen(QColor(90, 90, 90), std::max(1.0, size / 300.0)));
    p.drawEllipse(centre, unit, unit);
    return wheel;
}
