// Many line curves on one plot, as the spectrum page's chart shows the items'
// spectra: each curve its points joined by straight segments with its pen.
// Thousands of them can be drawn in vertical strips by several threads at
// once, into the same picture a single painter would draw.
#pragma once

#include <QList>
#include <QPen>
#include <QPointF>
#include <QSizeF>
#include <vector>

class QPainter;

// A curve as a chart series holds it: its points in axis units, its pen.
struct TLineCurve {
    QList<QPointF> Points;
    QPen Pen;
};

// The plot's size and its axes: X0..X1 from left to right, Y0..Y1 from the
// bottom up.
struct TLinePlot {
    QSizeF Size;
    double X0 = 0, X1 = 1, Y0 = 0, Y1 = 1;
};

// The most strips DrawLineCurves cuts a plot into (more cost more than they
// share out).
constexpr int kMaxLineStrips = 16;

// Draws the curves in order, in the plot's own coordinates (its top left at
// the painter's origin), with the painter's hints and clip (the caller's
// business: the plot, as the strips are clipped to it);
// a point that does not land on a finite position breaks its curve's line.
// With `strips` above 1 and a painter of the raster engine on an image or a
// pixmap, the target's columns are cut into that many vertical strips (at
// most kMaxLineStrips, each at least 16 device pixels wide), each drawn by a
// thread of its own (all joined before the call returns) on an image of its
// own columns and a margin of 32 device pixels on either side, and the
// strips' columns are laid onto the painter in one picture: over a clear
// plot (as the chart's picture) it is the one-painter picture but for a few
// pixels a level or two apart (a segment mapped with a strip's own offset,
// or cut by its image's side, lands a little differently). When an image
// cannot be had, the one painter draws the curves. Returns the strips drawn
// (1: the one painter drew them).
int DrawLineCurves(QPainter& painter, const TLinePlot& plot, const std::vector<TLineCurve>& curves,
                   int strips = 1);
