/*
 * Computes value axes and draws the shared frame of the value charts. NiceRange picks round ends
 * and a step, TickValues lists the step's multiples and TickText formats them. DrawValueFrame
 * measures the tick labels and titles to place the plot rectangle. It then draws the background,
 * grid, labels, titles and axes between save and restore, and returns the TPlotArea whose ToY and
 * ToX map values into that rectangle.
 */
#include "draw/chart_style.h"

#include <QString>
#include <cmath>

TNiceRange NiceRange(double lo, double hi, int maxSteps) {
    // A range that is not finite or is reversed returns the default 0..1 with step 1.
    if (!std::isfinite(lo) || !std::isfinite(hi) || lo > hi) return {};
    maxSteps = std::max(maxSteps, 1);
    double span = hi - lo;
    if (!(span > 0)) {
        // A flat series: a band around its value.
        const double pad = std::max(std::fabs(hi) * 0.1, 1e-6);
        lo -= pad;
        hi += pad;
        span = hi - lo;
    }
    // The search starts at the power of ten below the span per step and tries 1, 2, 2.5 and 5
    // before growing tenfold, at most 12 times. For 3..47 in 5 steps, power 1 needs too many
    // steps; step 10 gives 0..50 in 5 steps.
    double power = std::pow(10.0, std::floor(std::log10(span / maxSteps)));
    for (int guard = 0; guard < 12; ++guard, power *= 10)
        for (const double m : {1.0, 2.0, 2.5, 5.0}) {
            const double step = m * power;
            // The 1e-9 tolerance keeps an end already on a multiple from being rounded outward a
            // whole step.
            const double bottom = std::floor(lo / step + 1e-9) * step;
            // The top is at least one step above the bottom.
            const double top = std::max(std::ceil(hi / step - 1e-9) * step, bottom + step);
            if ((top - bottom) / step <= maxSteps + 1e-9) return {bottom, top, step};
        }
    // When no candidate fits, the raw ends are returned with a single step spanning them.
    return {lo, hi, span};
}

std::vector<double> TickValues(const TNiceRange& range) {
    std::vector<double> values;
    // An invalid step or more than 1000 ticks gives no ticks at all, so loops and labels stay
    // bounded.
    if (!(range.Step > 0) || !std::isfinite(range.Bottom) || !std::isfinite(range.Top) ||
        (range.Top - range.Bottom) / range.Step > 1000)
        return values;
    const double first = std::ceil(range.Bottom / range.Step - 1e-9) * range.Step;
    for (int i = 0;; ++i) {
        const double v = first + i * range.Step;
        if (v > range.Top + range.Step * 1e-9) break;
        values.push_back(v);
    }
    return values;
}

QString TickText(double value, char decimalSeparator) {
    // Rounding-noise values are set to zero so they print as "0", not as a tiny exponent or "-0".
    if (std::fabs(value) < 1e-12) value = 0;
    return QString::number(value, 'g', 4).replace(QLatin1Char('.'), QLatin1Char(decimalSeparator));
}

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

TChartStyle ScreenChartStyle() {
    TChartStyle style;
    style.Background = QColor(0x3B, 0x3B, 0x3B);
    style.Grid = QColor(255, 255, 255, 90);
    style.Axis = Qt::white;
    style.Labels = Qt::white;
    return style;
}

bool IsDrawnValue(double value) { return std::isfinite(value) && value != -999.0; }

void DrawAxisTitles(QPainter& p, const QRectF& box, const QRectF& plot, double pad,
                    const QString& leftTitle, const QString& bottomTitle,
                    const TChartStyle& style) {
    const QFontMetricsF tm(style.TitleFont, p.device());
    p.setFont(style.TitleFont);
    p.setPen(style.Labels);
    if (!bottomTitle.isEmpty())
        p.drawText(QRectF(plot.left(), box.bottom() - pad - tm.height(), plot.width(), tm.height()),
                   Qt::AlignCenter, bottomTitle);
    if (!leftTitle.isEmpty()) {
        p.save();
        // The origin moves to the box's left edge and the plot's vertical centre, and the rotation
        // makes the title read upward, centred along the plot's height.
        p.translate(box.left() + pad, plot.center().y());
        p.rotate(-90);
        p.drawText(QRectF(-plot.height() / 2, 0, plot.height(), tm.height()), Qt::AlignCenter,
                   leftTitle);
        p.restore();
    }
}

TPlotArea DrawValueFrame(QPainter& p, const QRectF& box, const TNiceRange& range,
                         const QString& leftTitle, const QString& bottomTitle, double bottomRoom,
                         const TChartStyle& style) {
    p.save();
    p.fillRect(box, style.Background);
    const QFontMetricsF fm(style.Font, p.device());
    const QFontMetricsF tm(style.TitleFont, p.device());
    const std::vector<double> ticks = TickValues(range);
    double labelWidth = 0;
    for (const double v : ticks)
        labelWidth = std::max(labelWidth, fm.horizontalAdvance(TickText(v, style.DecimalSeparator) +
                                                               style.ValueSuffix));
    // The padding grows with the label font but is never below 2 px.
    const double pad = std::max(2.0, fm.height() * 0.3);
    const double left =
        box.left() + pad + (leftTitle.isEmpty() ? 0 : tm.height() + pad) + labelWidth + pad;
    // Half a label height above the plot keeps the top tick label inside the box.
    const double top = box.top() + fm.height() / 2 + pad;
    const double bottom =
        box.bottom() - pad - bottomRoom - (bottomTitle.isEmpty() ? 0 : tm.height() + pad);
    const double right = box.right() - pad - fm.averageCharWidth();
    // The plot is kept at least 1 px tall so it never inverts when the box is too small.
    TPlotArea area{QRectF(QPointF(left, top), QPointF(right, std::max(top + 1, bottom))), range};
    // Grid and value labels.
    p.setFont(style.Font);
    for (const double v : ticks) {
        const double y = area.ToY(v);
        p.setPen(QPen(style.Grid, 1, style.GridStyle));
        p.drawLine(QPointF(left, y), QPointF(right, y));
        p.setPen(style.Labels);
        // Each label is right-aligned in a slot ending one pad left of the plot, 4 px wider than
        // the widest label.
        p.drawText(
            QRectF(left - pad - labelWidth - 4, y - fm.height() / 2, labelWidth + 4, fm.height()),
            Qt::AlignRight | Qt::AlignVCenter,
            TickText(v, style.DecimalSeparator) + style.ValueSuffix);
    }
    DrawAxisTitles(p, box, area.Plot, pad, leftTitle, bottomTitle, style);
    // The axis lines are drawn last, over the grid lines at the range's ends.
    p.setPen(QPen(style.Axis, 1));
    p.drawLine(area.Plot.bottomLeft(), area.Plot.topLeft());
    p.drawLine(area.Plot.bottomLeft(), area.Plot.bottomRight());
    p.restore();
    return area;
}
