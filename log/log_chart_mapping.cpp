/*
 * Maps record/value pairs to pixels of the chart's plot and places value-mark labels, all from one
 * copy of the plot rectangle and axis ranges taken at construction.
 */
#include "log/log_chart_mapping.h"

#include <algorithm>

TLogChartMapping::TLogChartMapping(const QRectF& plot, double xMin, double xMax, double yMin,
                                   double yMax)
    : plot_(plot), xMin_(xMin), xMax_(xMax), yMin_(yMin), yMax_(yMax) {}

bool TLogChartMapping::Shows(QPointF value) const {
    return value.x() >= xMin_ && value.x() <= xMax_ && value.y() >= yMin_ && value.y() <= yMax_;
}

QPointF TLogChartMapping::Position(QPointF value) const {
    const double xSpan = xMax_ - xMin_;
    const double ySpan = yMax_ - yMin_;
    // A zero or negative span puts every value at the plot's left or bottom edge; otherwise y with
    // range 0..10 on a 200-pixel plot puts 5 at 100 pixels below the top.
    const double x = xSpan > 0 ? (value.x() - xMin_) * (plot_.width() / xSpan) : 0;
    const double y = ySpan > 0 ? (value.y() - yMin_) * -(plot_.height() / ySpan) + plot_.height()
                               : plot_.height();
    return plot_.topLeft() + QPointF(x, y);
}

QRectF TLogChartMapping::LabelBox(QPointF at, QSizeF size, double gap) const {
    double top = at.y() - gap - size.height();
    if (top < plot_.top()) top = at.y() + gap;
    // The outer max wins when a label is wider than the plot, so it starts at the plot's left.
    const double left =
        std::max(plot_.left(), std::min(at.x() - size.width() / 2, plot_.right() - size.width()));
    return QRectF(QPointF(left, top), size);
}
