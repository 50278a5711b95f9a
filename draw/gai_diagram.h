// The GAI diagram: one measurement as a point of CRI Ra (across, 0..100) and
// GAI (up, 0..120), with the recommended region CRI 80..100, GAI 80..100
// filled and its four edges drawn as lines across the chart.
#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <optional>

#include "draw/chart_style.h"

class QPainter;

// The diagram's point (CRI Ra, GAI): a GAI above 120 at 120. None when
// either value is missing (-999) or not a number.
std::optional<QPointF> GaiPoint(float ra, float gai);

struct TGaiDiagramStyle {
    TChartStyle Chart;  // background, grid, axes, labels, fonts
    QColor MinorGrid;   // the dotted lines between the labelled ones
    QColor Region{0xFF, 0x80, 0x80};
    QColor Lines{0xA4, 0x00, 0x00};  // CRI 80 and 100, GAI 80 and 100
    QColor Point{0x80, 0xFF, 0x00};
    double PointHalf = 6;  // half the diagonal of the point's diamond
};
// The quick view's: dark grey, white labels and dotted grid.
TGaiDiagramStyle ScreenGaiDiagramStyle();

// Where a value pair lies in the diagram drawn into a box.
struct TGaiPlot {
    QRectF Plot;
    QPointF ToPixel(QPointF criGai) const {
        return QPointF(Plot.left() + criGai.x() / 100.0 * Plot.width(),
                       Plot.bottom() - criGai.y() / 120.0 * Plot.height());
    }
};

// Draws the diagram into box with the point (from GaiPoint; none draws the
// chart alone). A point outside the axes is cut off half a point beyond the
// plot's edge: one at CRI 100 or GAI 120 shows whole, as does the label
// "100" under the plot's right edge.
TGaiPlot DrawGaiDiagram(QPainter& p, const QRectF& box, const std::optional<QPointF>& point,
                        const TGaiDiagramStyle& style);
