/*
 * Draws a line chart of a series of values. The drawable values set the range that DrawValueFrame
 * frames, and the record indices are labelled under the plot. The line breaks at missing values,
 * and when there is room a dot marks each value.
 */
#include "draw/trend_chart.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

void DrawTrendChart(QPainter& p, const QRectF& box, const std::vector<float>& values,
                    const QColor& colour, const TChartStyle& style) {
    double lo = 0, hi = 0;
    bool any = false;
    for (const float v : values) {
        if (!IsDrawnValue(v)) continue;
        lo = any ? std::min<double>(lo, v) : v;
        hi = any ? std::max<double>(hi, v) : v;
        any = true;
    }
    // With no drawable value, the frame gets a default range.
    const TNiceRange range = any ? NiceRange(lo, hi, 4) : TNiceRange{};
    const QFontMetricsF fm(style.Font, p.device());
    const TPlotArea area = DrawValueFrame(p, box, range, QString(), QString(), fm.height(), style);
    const QRectF& plot = area.Plot;
    // With one value or none, the divisor stays nonzero, so a single value sits at the left edge.
    const double last = values.size() > 1 ? static_cast<double>(values.size() - 1) : 1.0;
    const auto toX = [&](double i) { return plot.left() + i / last * plot.width(); };
    p.save();
    // Record numbers: whole steps, at most ten.
    const TNiceRange index = NiceRange(0, last, 10);
    // The step is rounded to a whole number of at least 1, so every label is a record number.
    const double step = std::max(1.0, std::round(index.Step));
    p.setFont(style.Font);
    p.setPen(style.Labels);
    // The 1e-9 keeps the last label when the repeated sum rounds slightly past last.
    for (double i = 0; i <= last + 1e-9; i += step) {
        const double x = toX(i);
        p.drawText(QRectF(x - 40, plot.bottom() + 1, 80, fm.height()),
                   Qt::AlignHCenter | Qt::AlignTop, QString::number(static_cast<long long>(i)));
    }
    // The clip is widened by 3 px so that marks and the line's width at the plot's edges are not
    // cut off.
    p.setClipRect(plot.adjusted(-3, -3, 3, 3));
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath line;
    bool open = false;
    std::vector<QPointF> points;
    for (size_t i = 0; i < values.size(); ++i) {
        // A missing value ends the current subpath, so the line breaks rather than joining across
        // the gap.
        if (!IsDrawnValue(values[i])) {
            open = false;
            continue;
        }
        const QPointF at(toX(static_cast<double>(i)), area.ToY(values[i]));
        if (open)
            line.lineTo(at);
        else
            line.moveTo(at);
        open = true;
        points.push_back(at);
    }
    p.setPen(QPen(colour, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(line);
    // The marks while they stand apart.
    if (static_cast<double>(values.size()) * 6 <= plot.width()) {
        p.setBrush(colour);
        p.setPen(Qt::NoPen);
        for (const QPointF& at : points) p.drawEllipse(at, 2.0, 2.0);
    }
    p.restore();
}
