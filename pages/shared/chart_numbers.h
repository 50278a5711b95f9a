// The numbers of a Qt chart's axes in the system's number format, as the
// values shown beside the chart: its decimal separator, no digit groups.
#pragma once

class QChart;

void LocalizeChartNumbers(QChart* chart);
