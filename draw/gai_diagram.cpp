#include "draw/gai_diagram.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

std::optional<QPointF> GaiPoint(float ra, float gai) {
    if (!IsDrawnValue(ra) || !IsDrawnValue(gai)) return std::nullopt;
    return QPointF(ra, gai > 120.0f ? 120.0 : gai);
}

TGaiDiagramStyle ScreenGaiDiagramStyle() {
    TGaiDiagramStyle style;
    style.Chart = ScreenChartStyle();
    // The major grid dotted and opaque, the minor one the pages' faint grid.
    style.Chart.Grid = Qt::white;
    style.Chart.GridStyle = Qt::DotLine;
    style.MinorGrid = QColor(255, 255, 255, 90);
    return style;
}

TGaiPlot DrawGaiDiagram(QPainter& p, const QRectF& box, const std::optional<QPointF>& point,
                        const TGaiDiagramStyle& style) {
    const TChartStyle& chart = style.Chart;
    const QFontMetricsF fm(chart.Font, p.device());
    // Room right of the plot for half the label "100" under its edge and
    // half a point at CRI 100, beyond the room the value frame leaves there
    // (its padding and a character's width).
    const double frameRoom = std::max(2.0, fm.height() * 0.3) + fm.averageCharWidth();
    const double need =
        std::max(fm.horizontalAdvance(QStringLiteral("100")) / 2, style.PointHalf) + 2;
    p.fillRect(box, chart.Background);
    const TPlotArea area = DrawValueFrame(
        p, box.adjusted(0, 0, -std::max(0.0, need - frameRoom), 0), TNiceRange{0, 120, 20},
        QStringLiteral("GAI"), QStringLiteral("CRI"), fm.height() + 2, chart);
    const TGaiPlot plot{area.Plot};
    const QRectF& r = plot.Plot;
    p.save();
    // Minor grid: every 10 of CRI and every 5 of GAI between the labelled lines.
    p.setPen(QPen(style.MinorGrid, 1, Qt::DotLine));
    for (int v = 10; v < 100; v += 20)
        p.drawLine(plot.ToPixel(QPointF(v, 0)), plot.ToPixel(QPointF(v, 120)));
    for (int v = 5; v < 120; v += 5)
        if (v % 20 != 0) p.drawLine(plot.ToPixel(QPointF(0, v)), plot.ToPixel(QPointF(100, v)));
    // The CRI grid and labels.
    p.setFont(chart.Font);
    for (int v = 0; v <= 100; v += 20) {
        const QPointF bottom = plot.ToPixel(QPointF(v, 0));
        if (v > 0) {
            p.setPen(QPen(chart.Grid, 1, chart.GridStyle));
            p.drawLine(bottom, plot.ToPixel(QPointF(v, 120)));
        }
        p.setPen(chart.Labels);
        p.drawText(QRectF(bottom.x() - 30, r.bottom() + 2, 60, fm.height()),
                   Qt::AlignHCenter | Qt::AlignTop, QString::number(v));
    }
    p.setClipRect(r, Qt::IntersectClip);
    // The recommended region and its edges.
    p.fillRect(QRectF(plot.ToPixel(QPointF(80, 100)), plot.ToPixel(QPointF(100, 80))),
               style.Region);
    p.setPen(QPen(style.Lines, 1));
    for (const double cri : {80.0, 100.0})
        p.drawLine(plot.ToPixel(QPointF(cri, 0)), plot.ToPixel(QPointF(cri, 100)));
    for (const double gai : {80.0, 100.0})
        p.drawLine(plot.ToPixel(QPointF(0, gai)), plot.ToPixel(QPointF(100, gai)));
    p.restore();
    p.save();
    p.setPen(QPen(chart.Axis, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
    p.restore();
    p.save();
    // The point whole at the plot's edges (CRI 100, GAI 120).
    p.setClipRect(r.adjusted(-style.PointHalf, -style.PointHalf, style.PointHalf, style.PointHalf),
                  Qt::IntersectClip);
    const double d = style.PointHalf;
    const QPointF at = point ? plot.ToPixel(*point) : QPointF();
    // A point far off the plot is left out rather than cut.
    if (point && std::isfinite(at.x()) && std::isfinite(at.y()) &&
        r.adjusted(-d, -d, d, d).contains(at)) {
        const QPolygonF diamond{QPointF(at.x(), at.y() - d), QPointF(at.x() + d, at.y()),
                                QPointF(at.x(), at.y() + d), QPointF(at.x() - d, at.y())};
        p.setPen(Qt::NoPen);
        p.setBrush(style.Point);
        p.drawPolygon(diamond);
    }
    p.restore();
    return plot;
}
