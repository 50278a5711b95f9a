// Where the log page's trend chart puts a value on its plot: the plot's
// rectangle and the ranges of the record and value axes, mapped as Qt
// Charts maps the points of a series on those axes. The chart's value marks
// take their places from here; no other code of the chart turns values
// into pixels.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

class TLogChartMapping {
public:
    TLogChartMapping(const QRectF& plot, double xMin, double xMax, double yMin, double yMax);

    const QRectF& Plot() const { return plot_; }
    // Whether a value lies inside both axes' ranges (their ends included).
    bool Shows(QPointF value) const;
    // The pixel of a value: the record axis from the plot's left to its
    // right, the value axis from its bottom to its top.
    QPointF Position(QPointF value) const;
    // The box of a label of `size` for the point at pixel `at`: centred
    // over the point with `gap` pixels between them; under the point where
    // the plot's top would cut it, moved in where a side would.
    QRectF LabelBox(QPointF at, QSizeF size, double gap) const;

private:
    QRectF plot_;
    double xMin_, xMax_, yMin_, yMax_;
};
