// The charts of the TM-30 page: bars coloured one by one, and the Rf-Rg plot.
#pragma once

#include <QChartView>
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <vector>

#include "pages/colour_bar.h"

class QBarSet;
class QGraphicsSimpleTextItem;
class QBarCategoryAxis;
class QLineSeries;
class QScatterSeries;
class QAbstractBarSeries;
class QValueAxis;

// A bar chart whose bars each take their own colour: one bar set per bar in
// a stacked series (each set is zero except at its own category). Vertical
// bars stand on a bottom category axis; horizontal bars lie along a bottom
// value axis, the first category at the top.
//
// The marks are the bars' own label texts, drawn over the plot: above a
// positive bar and below a negative one (right and left of horizontal bars),
// kept inside the plot area. A bar with an empty label has no mark. Marks too
// wide for their slot run upwards so that neighbours stay apart.
class TColourBarChart final : public QChartView {
public:
    TColourBarChart(int count, const QStringList& categories, QWidget* parent = nullptr,
                    Qt::Orientation bars = Qt::Vertical);
    // New bars (at most the chart's count, in category order).
    void SetBars(const std::vector<TBar>& bars);
    void SetValueRange(double min, double max);
    // Scales the value axis to the bars (and zero), its ticks at round
    // steps from zero.
    void FitValueRange();
    // Value-axis labels followed by `suffix` ("%" where the bars are percent).
    void SetValueSuffix(const QString& suffix);
    // Category names that cannot all show whole side by side are thinned:
    // every k-th name (k = 1, 2, 5, 10, ...) shows, the others stay empty.
    void SetThinnedNames(bool on);
    // The category names as shown (empty where thinned out).
    QStringList ShownNames() const;
    void SetTitles(const QString& bottom, const QString& left);
    void SetLabelsVisible(bool on);
    bool LabelsVisible() const;
    void SetLabelsColor(const QColor& color);
    void SetLabelsFont(const QFont& font);
    // The mark of bar i (its text, place and turn in chart coordinates).
    const QGraphicsSimpleTextItem* Mark(int bar) const {
        return marks_.at(static_cast<size_t>(bar));
    }
    QBarSet* Set(int i) const { return sets_.at(static_cast<size_t>(i)); }
    // The category slot of bar i (its position on the category axis).
    int Slot(int bar) const;
    QValueAxis* ValueAxis() const { return valueAxis_; }
    QBarCategoryAxis* CategoryAxis() const { return categoryAxis_; }

private:
    QAbstractBarSeries* series_ = nullptr;
    std::vector<QBarSet*> sets_;
    QBarCategoryAxis* categoryAxis_ = nullptr;
    QValueAxis* valueAxis_ = nullptr;
    bool reversed_ = false;
    bool horizontal_ = false;
    bool marksVisible_ = false;
    std::vector<QGraphicsSimpleTextItem*> marks_;
    QStringList names_;  // the categories' names in slot order
    QString valueSuffix_;
    bool thinned_ = false;
    int nameStep_ = 1;           // every nameStep_-th name shows
    double titlePointSize_ = 0;  // the value-axis title's own size

    void PlaceMarks();
    void ThinNames();
    void FitValueTitle();
    void ApplyValueFormat();
};

// Rf across (50..100), Rg up (60..140), the line Rg = 100 and one point.
class TRfRgChart final : public QChartView {
public:
    explicit TRfRgChart(QWidget* parent = nullptr);
    void SetPoint(float rf, float rg, const QString& label);
    void SetLabelsVisible(bool on);
    bool LabelsVisible() const;
    QScatterSeries* Point() const { return point_; }

private:
    QScatterSeries* point_ = nullptr;
    QLineSeries* line_ = nullptr;
};

// Dark chart colours of the pages: background 0x3B3B3B, white labels and grid.
void ApplyDarkChartStyle(QChart* chart);
// A chart that fills its view edge to edge on the dark background, without
// the view's frame or rounded corners.
void DarkChartFrame(QChartView* view);
