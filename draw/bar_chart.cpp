#include "draw/bar_chart.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

void DrawBarChart(QPainter& p, const QRectF& box, const TBarChart& chart,
                  const TChartStyle& style) {
    const int n = static_cast<int>(chart.Bars.size());
    TNiceRange range{chart.Min, chart.Max, (chart.Max - chart.Min) / 5};
    if (chart.Fit || !(chart.Max > chart.Min)) {
        double lo = 0, hi = 0;
        for (const TBar& bar : chart.Bars)
            if (IsDrawnValue(bar.Height)) {
                lo = std::min(lo, bar.Height);
                hi = std::max(hi, bar.Height);
            }
        range = NiceRange(lo, hi > lo ? hi : lo + 1, 6);
    } else {
        range = NiceRange(chart.Min, chart.Max, 6);
    }
    // Room for the marks above the highest bar.
    const QFontMetricsF mm(style.MarkFont, p.device());
    const QFontMetricsF fm(style.Font, p.device());
    double categoryRoom = fm.height() + 2;
    if (chart.TurnCategories) {
        categoryRoom = 0;
        for (const QString& name : chart.Categories)
            categoryRoom = std::max(categoryRoom, fm.horizontalAdvance(name) + 4);
    }
    const TPlotArea area =
        DrawValueFrame(p, box, range, chart.LeftTitle, chart.BottomTitle, categoryRoom, style);
    if (n == 0) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    const QRectF& plot = area.Plot;
    const double slot = plot.width() / n;
    const double zero = area.ToY(std::clamp(0.0, range.Bottom, range.Top));
    for (int i = 0; i < n; ++i) {
        const TBar& bar = chart.Bars[static_cast<size_t>(i)];
        const double centre = plot.left() + (i + 0.5) * slot;
        const bool drawn = IsDrawnValue(bar.Height);
        const double v = drawn ? std::clamp(bar.Height, range.Bottom, range.Top) : 0.0;
        const double y = area.ToY(v);
        const double w = slot * chart.BarWidth;
        if (drawn && y != zero)
            p.fillRect(QRectF(QPointF(centre - w / 2, std::min(y, zero)),
                              QPointF(centre + w / 2, std::max(y, zero))),
                       bar.Color);
        if (chart.Marks && !bar.Label.isEmpty()) {
            p.setFont(style.MarkFont);
            p.setPen(style.Labels);
            const double width = std::max(slot, mm.horizontalAdvance(bar.Label) + 2);
            const bool below = drawn && bar.Height < 0;
            QRectF markBox(centre - width / 2, below ? y + 1 : y - mm.height() - 1, width,
                           mm.height());
            // Kept inside the plot.
            if (markBox.top() < plot.top() - mm.height() / 2) markBox.moveTop(plot.top());
            if (markBox.bottom() > plot.bottom()) markBox.moveBottom(plot.bottom());
            p.drawText(markBox, Qt::AlignCenter, bar.Label);
        }
        if (i < chart.Categories.size()) {
            p.setFont(style.Font);
            p.setPen(style.Labels);
            const QString& name = chart.Categories[i];
            if (chart.TurnCategories) {
                p.save();
                p.translate(centre, plot.bottom() + 2);
                p.rotate(-90);
                p.drawText(QRectF(-categoryRoom, -fm.height() / 2, categoryRoom - 2, fm.height()),
                           Qt::AlignRight | Qt::AlignVCenter, name);
                p.restore();
            } else {
                p.drawText(QRectF(centre - slot, plot.bottom() + 2, 2 * slot, fm.height()),
                           Qt::AlignHCenter | Qt::AlignTop, name);
            }
        }
    }
    p.restore();
}
