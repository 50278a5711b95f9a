/*
 * Draws the TM-30 Rf-Rg plot. DrawValueFrame lays out the frame with the Rg axis from 60 to 140 in
 * steps of 10. This code then adds the Rf grid and labels from 50 to 100, the dashed Rg 100 line,
 * the point and its label, and last the plot's border, so the border lies over them.
 */
#include "draw/rf_rg_plot.h"

#include <QFontMetricsF>
#include <QPainter>

#include "draw/legible_colour.h"

QRectF DrawRfRgPlot(QPainter& p, const QRectF& box, double rf, double rg, const QString& label,
                    const QColor& pointColour, const TChartStyle& style, const QString& rfTitle,
                    const QString& rgTitle) {
    // Metrics for the painter's device, so that label heights match what is drawn on it.
    const QFontMetricsF fm(style.Font, p.device());
    const TPlotArea area =
        DrawValueFrame(p, box, TNiceRange{60, 140, 10}, rgTitle, rfTitle, fm.height() + 2, style);
    const QRectF& plot = area.Plot;
    // Rf 50 lands on the left edge and 100 on the right; Rf 75 lands midway.
    const auto toX = [&](double v) { return plot.left() + (v - 50) / 50 * plot.width(); };
    QRectF labelBox;
    p.save();
    p.setFont(style.Font);
    for (int v = 50; v <= 100; v += 10) {
        const double x = toX(v);
        p.setPen(QPen(style.Grid, 1));
        p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        p.setPen(style.Labels);
        p.drawText(QRectF(x - 30, plot.bottom() + 2, 60, fm.height()),
                   Qt::AlignHCenter | Qt::AlignTop, QString::number(v));
    }
    p.setPen(QPen(QColor(160, 160, 160), 1, Qt::DashLine));
    p.drawLine(QPointF(plot.left(), area.ToY(100)), QPointF(plot.right(), area.ToY(100)));
    if (IsDrawnValue(rf) && IsDrawnValue(rg) && rf >= 50 && rf <= 100 && rg >= 60 && rg <= 140) {
        const QPointF at(toX(rf), area.ToY(rg));
        // On a ground it hardly differs from (the pages' dark grey), the
        // point lies on a rim that stands out from it, as the diagrams'
        // points do.
        if (ContrastRatio(pointColour, style.Background) < kMarkContrast)
            p.fillRect(QRectF(at.x() - 7, at.y() - 7, 14, 14), EdgeAround(pointColour));
        p.fillRect(QRectF(at.x() - 5, at.y() - 5, 10, 10), pointColour);
        if (!label.isEmpty()) {
            p.setPen(style.Labels);
            const double w = fm.horizontalAdvance(label) + 4;
            QRectF text(at.x() - w / 2, at.y() - 8 - fm.height(), w, fm.height());
            // Kept inside the box.
            if (text.right() > box.right()) text.moveRight(box.right());
            if (text.left() < box.left()) text.moveLeft(box.left());
            // A label that would reach above the box's top goes 8 pixels below the point instead.
            if (text.top() < box.top()) text.moveTop(at.y() + 8);
            p.drawText(text, Qt::AlignCenter, label);
            labelBox = text;
        }
    }
    p.setPen(QPen(style.Axis, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(plot);
    // Restores the caller's pen, brush and font.
    p.restore();
    return labelBox;
}
