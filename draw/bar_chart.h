// A bar chart of bars that each take their own colour, on a category axis
// along the bottom and a value axis at the left: the grid at the value
// ticks, each bar's mark (its label text) above a positive bar and below a
// negative one, axis titles when given.
#pragma once

#include <QRectF>
#include <QStringList>
#include <vector>

#include "draw/bar.h"
#include "draw/chart_style.h"

class QPainter;

struct TBarChart {
    std::vector<TBar> Bars;  // in category order (X is not read)
    QStringList Categories;  // one name per bar; fewer leave the rest unnamed
    double Min = 0, Max = 100;
    bool Fit = false;  // the value range fitted to the bars and zero instead
    QString BottomTitle, LeftTitle;
    bool Marks = true;
    bool TurnCategories = false;  // the names read upwards
    double BarWidth = 0.7;        // of a category's slot
};

// A bar whose height is not finite or is the missing mark -999 is not drawn
// (its mark stays as given).
void DrawBarChart(QPainter& p, const QRectF& box, const TBarChart& chart, const TChartStyle& style);
