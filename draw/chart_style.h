// The look of a chart the draw functions share: background, grid, axis and
// label colours and the fonts of the tick labels, marks and titles.
#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <vector>

struct TChartStyle {
    QColor Background = Qt::white;
    QColor Grid{225, 225, 225};
    Qt::PenStyle GridStyle = Qt::SolidLine;
    QColor Axis = Qt::black;
    QColor Labels = Qt::black;
    QFont Font;                   // tick labels
    QFont MarkFont;               // the bars' value marks
    QFont TitleFont;              // axis titles
    QString ValueSuffix;          // after each value label
    char DecimalSeparator = '.';  // of the value labels, as the values beside the chart
};
// The pages' charts: dark grey 0x3B3B3B, white labels, axes and a faint grid.
TChartStyle ScreenChartStyle();

// A value axis whose ends and step are numbers read at a glance: the step is
// 1, 2, 2.5 or 5 times a power of ten, the ends multiples of the step around
// lo..hi, at most maxSteps steps. A flat or empty range gets a band of one
// step around its value; a range that is not finite gives 0..1.
struct TNiceRange {
    double Bottom = 0, Top = 1, Step = 1;
};
TNiceRange NiceRange(double lo, double hi, int maxSteps);

// The values labelled on an axis: the multiples of the step from Bottom to Top.
std::vector<double> TickValues(const TNiceRange& range);

// The text of a tick value: at most four significant digits, no "-0", with
// the given decimal separator.
QString TickText(double value, char decimalSeparator = '.');

class QPainter;

// The plot area of a chart in box, with room at the left for the value
// labels and the left title and at the bottom for bottomRoom pixels of
// category or index labels and the bottom title; the background, the grid
// at the value ticks, the value labels, the titles and the axis lines drawn.
struct TPlotArea {
    QRectF Plot;
    TNiceRange Range;
    double ToY(double value) const {
        return Plot.bottom() - (value - Range.Bottom) / (Range.Top - Range.Bottom) * Plot.height();
    }
    // Where a value lies across, for a value axis along the bottom.
    double ToX(double value) const {
        return Plot.left() + (value - Range.Bottom) / (Range.Top - Range.Bottom) * Plot.width();
    }
};
TPlotArea DrawValueFrame(QPainter& p, const QRectF& box, const TNiceRange& range,
                         const QString& leftTitle, const QString& bottomTitle, double bottomRoom,
                         const TChartStyle& style);

// The axis titles of a chart in the box around the plot, in the title font
// and label colour: the bottom one centred under the plot at the box's
// bottom edge, the left one turned a quarter left at the box's left edge;
// pad is the room left between them and the edge. An empty title is left out.
void DrawAxisTitles(QPainter& p, const QRectF& box, const QRectF& plot, double pad,
                    const QString& leftTitle, const QString& bottomTitle, const TChartStyle& style);

// Whether a value is drawn: finite and not the missing mark -999.
bool IsDrawnValue(double value);
