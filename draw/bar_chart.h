// A bar chart of bars that each take their own colour, on a category axis
// along the bottom and a value axis at the left: the grid at the value
// ticks, each bar's mark (its label text) above a positive bar and below a
// negative one, axis titles when given.
#pragma once

#include <QRectF>
#include <QString>
#include <QStringList>
#include <vector>

#include "draw/bar.h"
#include "draw/chart_style.h"

class QPainter;

struct TBarChart {
    std::vector<TBar> Bars;  // in category order (X is not read)
    QStringList Categories;  // one name per bar; fewer leave the rest unnamed
    double Min = 0, Max = 100;
    double Step = 0;     // the value labels' step; 0: a round one, Min and Max rounded out to it
    bool Fit = false;    // the value range fitted to the bars and zero instead
    double FitRoom = 0;  // a fitted range reaches this share of its span past the bars (for marks)
    QString BottomTitle, LeftTitle;
    bool Marks = true;
    bool TurnCategories = false;  // the names read upwards
    double BarWidth = 0.7;        // of a category's slot
    QString ValueSuffix;          // after each value label ("%" where the bars are percent)
    // Names that cannot all show whole side by side are thinned: every k-th
    // (k = 1, 2, 5, 10, ...) shows, counted from the first as number 1.
    bool ThinCategories = false;
    // Marks wider than a slot would run into their neighbours: then all of
    // them read upwards.
    bool TurnWideMarks = false;
    // Horizontal bars lie along a value axis at the bottom, the first
    // category at the top, its name at the left; their marks right of a
    // positive bar and left of a negative one.
    Qt::Orientation Orientation = Qt::Vertical;
};

// What a bar chart drew where, for its callers and tests.
struct TBarChartLayout {
    TPlotArea Area;
    QStringList Ticks;  // the value labels, bottom up
    struct TText {
        int Bar = 0;
        QString Text;
        QRectF Box;  // on the painter's coordinates, turned texts included
    };
    std::vector<TText> Names;  // the category names drawn
    std::vector<TText> Marks;  // the marks drawn
    bool MarksTurned = false;
    int NameStep = 1;
    Qt::Orientation Orientation = Qt::Vertical;
    // The centre of bar i's slot: across for vertical bars, down for
    // horizontal ones.
    double SlotCentre(int bar, int count) const {
        return Orientation == Qt::Vertical
                   ? Area.Plot.left() + (bar + 0.5) * Area.Plot.width() / count
                   : Area.Plot.top() + (bar + 0.5) * Area.Plot.height() / count;
    }
    // Where a value lies along the value axis.
    double ValueAt(double value) const {
        return Orientation == Qt::Vertical ? Area.ToY(value) : Area.ToX(value);
    }
};

// A bar whose height is not finite or is the missing mark -999 is not drawn
// (its mark stays as given).
TBarChartLayout DrawBarChart(QPainter& p, const QRectF& box, const TBarChart& chart,
                             const TChartStyle& style);
