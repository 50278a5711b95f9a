// The pages' bar charts and Rf-Rg plot: small widgets that paint through the
// same drawing functions as the reports, in the pages' dark style and at the
// widget's size.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include "draw/bar_chart.h"
#include "draw/chart_style.h"

class TBarChartView final : public QWidget {
public:
    explicit TBarChartView(QWidget* parent = nullptr);
    // The bars, names, range and titles drawn (the marks as MarksVisible says).
    void SetChart(const TBarChart& chart);
    const TBarChart& Chart() const { return chart_; }
    void SetBars(const std::vector<TBar>& bars);
    void SetMarksVisible(bool on);
    bool MarksVisible() const { return chart_.Marks; }
    // A title over the chart (none when empty).
    void SetTitle(const QString& title);
    // Where the last paint put the plot, names and marks.
    const TBarChartLayout& Layout() const { return layout_; }
    // The colours drawn (the screen's unless set); the fonts are the widget's.
    void SetStyle(const TChartStyle& style);
    TChartStyle Style() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TBarChart chart_;
    TChartStyle style_ = ScreenChartStyle();
    QString title_;
    TBarChartLayout layout_;
};

// Rf across (50..100), Rg up (60..140), the line Rg = 100 and one blue point
// with its label.
class TRfRgView final : public QWidget {
public:
    explicit TRfRgView(QWidget* parent = nullptr);
    void SetPoint(double rf, double rg, const QString& label);
    void SetLabelsVisible(bool on);
    bool LabelsVisible() const { return labelsVisible_; }
    double Rf() const { return rf_; }
    double Rg() const { return rg_; }
    // Where the last paint put the point's label (empty when it drew none).
    QRectF LabelBox() const { return labelBox_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double rf_ = -999, rg_ = -999;
    QString label_;
    bool labelsVisible_ = true;
    QRectF labelBox_;
};

// The TM-30 page's charts (bars set by the page): the Rf,hj hue bars 0..100,
// the chroma shift bars in percent fitted to the bars, and the fidelity of
// the 99 samples 0..100 with their names turned and thinned, without marks.
TBarChart Tm30RfHueChart();
TBarChart Tm30ChromaShiftChart();
TBarChart Tm30SampleChart();
