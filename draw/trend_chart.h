// A trend chart: the values in record order as a line in one colour (with a
// point mark on each value while the marks stand apart), the record index
// along the bottom in whole numbers, the value axis fitted to the values.
// Values that are not finite or are the missing mark -999 are left out.
#pragma once

#include <QColor>
#include <QRectF>
#include <vector>

#include "draw/chart_style.h"

class QPainter;

void DrawTrendChart(QPainter& p, const QRectF& box, const std::vector<float>& values,
                    const QColor& colour, const TChartStyle& style);
