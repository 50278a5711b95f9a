// The numbers of a Qt chart's axes in the system's number format, as the
// values shown beside the chart: its decimal separator, no digit groups.
#pragma once

#include <QString>

class QChart;

void LocalizeChartNumbers(QChart* chart);

// Label formats a chart with localized numbers can read: it reads only a
// format with a precision ("%.2f", "%.6g"); any other ("%g", "%d") leaves
// every label of its axis empty.
QString WholeNumberLabelFormat();        // 350, 400, 450
QString SignificantDigitsLabelFormat();  // up to six digits, as "%g" writes
