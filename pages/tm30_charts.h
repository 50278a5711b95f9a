// The charts of the TM-30 page: bars coloured one by one, and the Rf-Rg plot.
#pragma once

#include <vector>

#include <QChartView>
#include <QString>
#include <QStringList>

#include "pages/tm30_page_rules.h"

class QBarSet;
class QBarCategoryAxis;
class QLineSeries;
class QScatterSeries;
class QStackedBarSeries;
class QValueAxis;

// A bar chart whose bars each take their own colour: one bar set per bar in
// a stacked series (each set is zero except at its own category).
class TColourBarChart final : public QChartView {
public:
    TColourBarChart(int count, const QStringList& categories, QWidget* parent = nullptr);
    // New bars (at most the chart's count, in category order).
    void SetBars(const std::vector<TBar>& bars);
    void SetValueRange(double min, double max);
    // Scales the value axis to the bars (and zero).
    void FitValueRange();
    void SetTitles(const QString& bottom, const QString& left);
    void SetLabelsVisible(bool on);
    bool LabelsVisible() const;
    QBarSet* Set(int i) const { return sets_.at(static_cast<size_t>(i)); }
    QValueAxis* ValueAxis() const { return valueAxis_; }
    QBarCategoryAxis* CategoryAxis() const { return categoryAxis_; }

private:
    QStackedBarSeries* series_ = nullptr;
    std::vector<QBarSet*> sets_;
    QBarCategoryAxis* categoryAxis_ = nullptr;
    QValueAxis* valueAxis_ = nullptr;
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
