/*
 * Draws a bar chart into a box and returns where things went: the plot area with its value range,
 * the tick texts, and the box of each value mark and category name drawn. DrawBarChart first
 * settles the value range, from the bars, from the chart's own step, or rounded by NiceRange. It
 * then hands horizontal charts to drawHorizontal and draws vertical ones itself inside the frame
 * DrawValueFrame lays out. Each bar fills from the zero line, clamped into the range, to its
 * clamped height, and values IsDrawnValue rejects get no bar.
 */
#include "draw/bar_chart.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// Every step-th name shows (1, 2, 5, 10, 20, 50, ...) so that each shown one
// has need pixels of slots.
int NameStep(double slot, double need) {
    // Zero, negative or NaN slot widths all fail this test and show every name.
    if (!(slot > 0)) return 1;
    // Steps run 1, 2, 5 in each decade until that many slots are wide enough. With 12-pixel slots
    // and a 40-pixel need, 12 and 24 fall short and 60 fits, giving 5.
    for (int decade = 1; decade < 100000; decade *= 10)
        for (const int f : {1, 2, 5})
            if (slot * f * decade >= need) return f * decade;
    return 100000;
}

// Horizontal bars: the value axis along the bottom, the names at the left,
// the first bar at the top.
TBarChartLayout drawHorizontal(QPainter& p, const QRectF& box, const TBarChart& chart,
                               const TChartStyle& style, const TNiceRange& range) {
    TBarChartLayout layout;
    layout.Orientation = Qt::Horizontal;
    const int n = static_cast<int>(chart.Bars.size());
    const QFontMetricsF fm(style.Font, p.device());
    const QFontMetricsF mm(style.MarkFont, p.device());
    const QFontMetricsF tm(style.TitleFont, p.device());
    const std::vector<double> ticks = TickValues(range);
    double tickWidth = 0;
    for (const double v : ticks) {
        layout.Ticks << TickText(v, style.DecimalSeparator) + style.ValueSuffix;
        tickWidth = std::max(tickWidth, fm.horizontalAdvance(layout.Ticks.back()));
    }
    double namesWidth = 0;
    for (const QString& name : chart.Categories)
        namesWidth = std::max(namesWidth, fm.horizontalAdvance(name));
    const double pad = std::max(2.0, fm.height() * 0.3);
    const double left =
        box.left() + pad + (chart.LeftTitle.isEmpty() ? 0 : tm.height() + pad) + namesWidth + pad;
    // Half the widest tick text is kept on the right, so a tick text centred on the plot's right
    // edge still fits.
    const double right = box.right() - pad - tickWidth / 2;
    const double top = box.top() + pad;
    const double bottom = box.bottom() - pad - fm.height() - 2 -
                          (chart.BottomTitle.isEmpty() ? 0 : tm.height() + pad);
    // The plot is kept at least one pixel wide and high, so a box too small for its margins still
    // gives a non-empty area.
    layout.Area = {
        QRectF(QPointF(left, top), QPointF(std::max(left + 1, right), std::max(top + 1, bottom))),
        range};
    const TPlotArea& area = layout.Area;
    const QRectF& plot = area.Plot;
    p.save();
    p.fillRect(box, style.Background);
    p.setFont(style.Font);
    for (size_t i = 0; i < ticks.size(); ++i) {
        const double x = area.ToX(ticks[i]);
        p.setPen(QPen(style.Grid, 1, style.GridStyle));
        p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        p.setPen(style.Labels);
        p.drawText(QRectF(x - tickWidth, plot.bottom() + 2, 2 * tickWidth, fm.height()),
                   Qt::AlignHCenter | Qt::AlignTop, layout.Ticks[static_cast<int>(i)]);
    }
    DrawAxisTitles(p, box, plot, pad, chart.LeftTitle, chart.BottomTitle, style);
    p.setRenderHint(QPainter::Antialiasing, false);
    const double slot = n > 0 ? plot.height() / n : 0;
    // The zero line is clamped into the range, so when the range starts above zero the bars grow
    // from the plot's left edge.
    const double zero = area.ToX(std::clamp(0.0, range.Bottom, range.Top));
    for (int i = 0; i < n; ++i) {
        const TBar& bar = chart.Bars[static_cast<size_t>(i)];
        const double centre = layout.SlotCentre(i, n);
        const bool drawn = IsDrawnValue(bar.Height);
        // Values outside the range are cut at its edge. An undrawn value places its mark at zero.
        const double x = area.ToX(drawn ? std::clamp(bar.Height, range.Bottom, range.Top) : 0.0);
        const double h = slot * chart.BarWidth;
        if (drawn && x != zero)
            p.fillRect(QRectF(QPointF(std::min(x, zero), centre - h / 2),
                              QPointF(std::max(x, zero), centre + h / 2)),
                       bar.Color);
        if (chart.Marks && !bar.Label.isEmpty()) {
            const double width = mm.horizontalAdvance(bar.Label) + 2;
            // The mark of a negative bar goes left of its end; any other mark goes right of its
            // end.
            const bool before = drawn && bar.Height < 0;
            QRectF markBox(before ? x - 2 - width : x + 2, centre - mm.height() / 2, width,
                           mm.height());
            // The mark is pulled back inside the plot. The left check comes last, so a mark wider
            // than the plot starts at the plot's left edge.
            if (markBox.right() > plot.right()) markBox.moveRight(plot.right());
            if (markBox.left() < plot.left()) markBox.moveLeft(plot.left());
            p.setFont(style.MarkFont);
            p.setPen(style.Labels);
            p.drawText(markBox, Qt::AlignCenter, bar.Label);
            layout.Marks.push_back({i, bar.Label, markBox});
        }
        // Horizontal charts show every name, right-aligned against the plot with pad between. Only
        // bars with a category get one.
        if (i < chart.Categories.size()) {
            const QString& name = chart.Categories[i];
            const double nameWidth = fm.horizontalAdvance(name);
            const QRectF nameBox(plot.left() - pad - nameWidth, centre - fm.height() / 2, nameWidth,
                                 fm.height());
            p.setFont(style.Font);
            p.setPen(style.Labels);
            p.drawText(nameBox.adjusted(-2, 0, 2, 0), Qt::AlignCenter, name);
            layout.Names.push_back({i, name, nameBox});
        }
    }
    p.setPen(QPen(style.Axis, 1));
    p.drawLine(plot.bottomLeft(), plot.topLeft());
    p.drawLine(plot.bottomLeft(), plot.bottomRight());
    p.restore();
    return layout;
}

}  // namespace

TBarChartLayout DrawBarChart(QPainter& p, const QRectF& box, const TBarChart& chart,
                             const TChartStyle& chartStyle) {
    TChartStyle style = chartStyle;
    if (!chart.ValueSuffix.isEmpty()) style.ValueSuffix = chart.ValueSuffix;
    const int n = static_cast<int>(chart.Bars.size());
    TNiceRange range{chart.Min, chart.Max, (chart.Max - chart.Min) / 5};
    // A fitted range, or one whose given maximum is not above its minimum, is taken from the drawn
    // bars with zero always inside. Heights 3 and 8 with FitRoom 0.1 give lo 0, hi 8, room 0.8 and
    // NiceRange(0, 8.8, 6).
    if (chart.Fit || !(chart.Max > chart.Min)) {
        double lo = 0, hi = 0;
        for (const TBar& bar : chart.Bars)
            if (IsDrawnValue(bar.Height)) {
                lo = std::min(lo, bar.Height);
                hi = std::max(hi, bar.Height);
            }
        // No drawn bars, or only zeros, give the range 0 to 1 instead of an empty one.
        if (!(hi > lo)) hi = lo + 1;
        const double room = (hi - lo) * chart.FitRoom;
        // Room is added only on a side away from zero, so bars still start at the zero line.
        range = NiceRange(lo < 0 ? lo - room : lo, hi > 0 ? hi + room : hi, 6);
    } else if (chart.Step > 0 && (chart.Max - chart.Min) / chart.Step <= 1000) {
        range = {chart.Min, chart.Max, chart.Step};
    } else {
        range = NiceRange(chart.Min, chart.Max, 6);
    }
    if (chart.Orientation == Qt::Horizontal) return drawHorizontal(p, box, chart, style, range);
    // Room for the marks above the highest bar.
    const QFontMetricsF mm(style.MarkFont, p.device());
    const QFontMetricsF fm(style.Font, p.device());
    // Room under the plot for the names is one text line, or, for turned names, the widest name
    // plus 4, since they stand upright.
    double categoryRoom = fm.height() + 2;
    if (chart.TurnCategories) {
        categoryRoom = 0;
        for (const QString& name : chart.Categories)
            categoryRoom = std::max(categoryRoom, fm.horizontalAdvance(name) + 4);
    }
    TBarChartLayout layout;
    layout.Area =
        DrawValueFrame(p, box, range, chart.LeftTitle, chart.BottomTitle, categoryRoom, style);
    for (const double v : TickValues(range))
        layout.Ticks << TickText(v, style.DecimalSeparator) + style.ValueSuffix;
    if (n == 0) return layout;
    const TPlotArea& area = layout.Area;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    const QRectF& plot = area.Plot;
    const double slot = plot.width() / n;
    // Turned names stand one line high side by side; flat ones one name wide.
    if (chart.ThinCategories) {
        // Turned names need one line height per shown slot; flat ones need the widest name's
        // width. 4 pixels are added as a gap.
        double need = fm.height();
        if (!chart.TurnCategories)
            for (const QString& name : chart.Categories)
                need = std::max(need, fm.horizontalAdvance(name));
        layout.NameStep = NameStep(slot, need + 4);
    }
    // One mark wider than its slot turns every mark, so all marks read the same way.
    if (chart.Marks && chart.TurnWideMarks)
        for (const TBar& bar : chart.Bars)
            if (!bar.Label.isEmpty() && mm.horizontalAdvance(bar.Label) + 2 > slot)
                layout.MarksTurned = true;
    const double zero = area.ToY(std::clamp(0.0, range.Bottom, range.Top));
    for (int i = 0; i < n; ++i) {
        const TBar& bar = chart.Bars[static_cast<size_t>(i)];
        const double centre = layout.SlotCentre(i, n);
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
            const bool below = drawn && bar.Height < 0;
            if (layout.MarksTurned) {
                // Reading upwards from the bar's end (downwards below a negative bar).
                const double length = mm.horizontalAdvance(bar.Label) + 2;
                // The turned box is one line wide and as tall as the text. It stands above the
                // bar's end or hangs below a negative one, and is then kept between the plot's top
                // and bottom.
                QRectF markBox(centre - mm.height() / 2, below ? y + 1 : y - 1 - length,
                               mm.height(), length);
                if (markBox.top() < plot.top()) markBox.moveTop(plot.top());
                if (markBox.bottom() > plot.bottom()) markBox.moveBottom(plot.bottom());
                p.save();
                // Rotating by -90 about the box's bottom-left corner makes text drawn in an
                // unrotated box of length by line height read upwards inside markBox.
                p.translate(markBox.left(), markBox.bottom());
                p.rotate(-90);
                p.drawText(QRectF(0, 0, length, mm.height()), Qt::AlignCenter, bar.Label);
                p.restore();
                layout.Marks.push_back({i, bar.Label, markBox});
            } else {
                const double width = std::max(slot, mm.horizontalAdvance(bar.Label) + 2);
                QRectF markBox(centre - width / 2, below ? y + 1 : y - mm.height() - 1, width,
                               mm.height());
                // Kept inside the plot.
                if (markBox.top() < plot.top() - mm.height() / 2) markBox.moveTop(plot.top());
                if (markBox.bottom() > plot.bottom()) markBox.moveBottom(plot.bottom());
                p.drawText(markBox, Qt::AlignCenter, bar.Label);
                const double textWidth = mm.horizontalAdvance(bar.Label);
                layout.Marks.push_back(
                    {i, bar.Label,
                     QRectF(centre - textWidth / 2, markBox.top(), textWidth, markBox.height())});
            }
        }
        // Only every NameStep-th name is drawn, counting the first slot as 1: with a step of 5,
        // the names of bars 4, 9, 14 and so on show.
        if (i < chart.Categories.size() && (i + 1) % layout.NameStep == 0) {
            p.setFont(style.Font);
            p.setPen(style.Labels);
            const QString& name = chart.Categories[i];
            const double nameWidth = fm.horizontalAdvance(name);
            if (chart.TurnCategories) {
                p.save();
                p.translate(centre, plot.bottom() + 2);
                p.rotate(-90);
                // Rotated about a point 2 pixels under the slot centre, the right-aligned name
                // ends 4 pixels below the plot and reads upwards.
                p.drawText(QRectF(-categoryRoom, -fm.height() / 2, categoryRoom - 2, fm.height()),
                           Qt::AlignRight | Qt::AlignVCenter, name);
                p.restore();
                layout.Names.push_back(
                    {i, name,
                     QRectF(centre - fm.height() / 2, plot.bottom() + 4, fm.height(), nameWidth)});
            } else {
                // A flat name is centred in a box two slots wide. The recorded box is the name's
                // own width.
                p.drawText(QRectF(centre - slot, plot.bottom() + 2, 2 * slot, fm.height()),
                           Qt::AlignHCenter | Qt::AlignTop, name);
                layout.Names.push_back(
                    {i, name,
                     QRectF(centre - nameWidth / 2, plot.bottom() + 2, nameWidth, fm.height())});
            }
        }
    }
    p.restore();
    return layout;
}
