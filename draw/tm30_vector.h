// The TM-30 colour vector graphic: the hue-bin points on a -1.5..+1.5 plot
// over a hue-wheel picture, a grid, the reference polygon, the test polygon
// and one arrow per hue bin from the reference to the test point. The TM-30
// page and its report draw it with this one function, each at its own size
// and in its own style (the colours their legends show come from the style).
#pragma once

#include <QColor>
#include <QImage>
#include <QPen>
#include <QPoint>
#include <QRectF>
#include <QSizeF>
#include <array>

#include "draw/tm30_colours.h"

class QPainter;
struct TMeasureResult;

using THuePoints = std::array<std::array<float, 2>, kHueBinCount>;

// The hue-bin points of a measurement as the page and the report draw them:
// the record's reference and test points, or every point missing (-999, so
// that the graphic marks nothing) for a light without TM-30 values (Rf no
// value or not a number).
void Tm30VectorPoints(const TMeasureResult& result, THuePoints& reference, THuePoints& test);

// Pixel of a hue point (x, y) in a W x H drawing: column trunc(|(x + 1.5) / 3| * W),
// row trunc(|(y - 1.5) / 3| * H). Results beyond the int range are held at
// its bounds; a point that is not finite gives (INT_MIN, INT_MIN), which
// HuePointDrawable rejects.
QPoint HuePointToPixel(float x, float y, float w, float h);
// False for a point that is not finite or that holds the missing-value mark.
bool HuePointDrawable(float x, float y);

// Two strokes of length `length` from the tip (tx, ty) back at +-halfAngle
// degrees around the arrow's direction from (sx, sy), with the painter's pen.
// A zero-length arrow points at -90 degrees (the strokes go below the tip).
void DrawArrowHead(QPainter& painter, int sx, int sy, int tx, int ty, int length, int halfAngle);

// Where the grid lines lie in a W x H drawing.
enum class TTm30Grid {
    Sixths,      // at trunc(k * W / 6) and trunc(k * H / 6), k = 1..7, across the whole view
    WholeSteps,  // at 1 + k * (W div 6), k = 0..6, both ways, within the drawing
};

struct TTm30VectorStyle {
    QPen GridPen{Qt::black, 1, Qt::DotLine};
    TTm30Grid Grid = TTm30Grid::Sixths;
    QColor Reference{0, 0, 255};
    QColor Test{255, 0, 0};
    QColor Arrow{0, 255, 170};
    double PolygonWidth = 2;
    double ArrowWidth = 2;
    int ArrowLength = 9;
    int ArrowHalfAngle = 30;
    // Each line over a rim that stands out from its colour (the page's
    // lines over the pale and the saturated hue bins alike).
    bool Rims = false;
};
// The page: dotted black grid in sixths, lines of 2 px, green arrows with
// heads of 9 px at 30 degrees, every line over its rim.
TTm30VectorStyle ScreenTm30VectorStyle();
// The report: grey grid of 3 px in whole steps, polygons of 8 px, black
// arrows of 4 px with heads of 20 px at 40 degrees.
TTm30VectorStyle PaperTm30VectorStyle();

// The graphic in view (a rectangle of the painter, drawing clipped to it):
// the background picture stretched to the W x H drawing (size) with its top
// left at the view's top left moved by -offset (the page's pan), then the
// grid and, when both point sets are given, the two polygons and the arrows
// at HuePointToPixel of the drawing, from the view's top left. A point that
// is not drawable leaves out the lines that end in it. A null background
// draws none.
void DrawTm30VectorGraphic(QPainter& p, const QRectF& view, const QImage& background, QSizeF size,
                           QPointF offset, const THuePoints* reference, const THuePoints* test,
                           const TTm30VectorStyle& style);

// The square hue-wheel picture: sixteen hue-bin sectors around a light unit
// circle.
QImage DrawHueWheel(int size);
// The page draws the wheel when the picture file is missing; the picture
// generator writes it as kHueWheelFile at kHueWheelSide pixels.
inline constexpr int kHueWheelSide = 600;
inline constexpr char kHueWheelFile[] = "images/tm30image.jpg";
