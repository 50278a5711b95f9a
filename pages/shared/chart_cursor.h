// The wavelength under the mouse on a spectrum chart, as the draggable
// markers and bands read it.
#pragma once

#include <QPointF>
#include <optional>

class QChart;

// The X value at `cursor` (chart coordinates) through the chart's first
// series, kept inside that series' x axis and truncated toward zero; none
// when the chart has no series or the value is not a number.
std::optional<int> CursorWavelength(QChart* chart, const QPointF& cursor);
