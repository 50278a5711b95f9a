/*
 * Maps a mouse position on a spectrum chart to a whole wavelength through the chart's first series
 * and its horizontal value axis.
 */
#include "pages/shared/chart_cursor.h"

#include <QChart>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

std::optional<int> CursorWavelength(QChart* chart, const QPointF& cursor) {
    if (!chart || chart->series().isEmpty()) return std::nullopt;
    QAbstractSeries* first = chart->series().front();
    double x = chart->mapToValue(cursor, first).x();
    if (!std::isfinite(x)) return std::nullopt;
    // A drag beyond the plot area stops at the axis range.
    const auto axes = chart->axes(Qt::Horizontal, first);
    if (!axes.isEmpty())
        if (auto* axis = qobject_cast<QValueAxis*>(axes.front()))
            x = std::clamp(x, axis->min(), axis->max());
    // The ±1e9 clamp keeps the value inside int range before the cast, even when no value axis
    // limited it.
    return static_cast<int>(std::trunc(std::clamp(x, -1e9, 1e9)));
}
