/*
 * Sets up the horizontal R1 to R15 bar chart, then replaces its bars and value axis for each
 * measurement shown.
 */
#include "pages/cri/cri_bar_frame.h"

#include <QVBoxLayout>

#include "app/store/sp_tank_q.h"
#include "pages/cri/cri_rules.h"
#include "pages/shared/chart_views.h"

TfrmCRI::TfrmCRI(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("frmCRI"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Chart3 = new TBarChartView(this);
    Chart3->setObjectName(QStringLiteral("Chart3"));
    layout->addWidget(Chart3);
    QFont labels(QStringLiteral("Tahoma"));
    labels.setPixelSize(10);
    Chart3->setFont(labels);
    TChartStyle style = ScreenChartStyle();
    style.Grid = Qt::white;
    style.GridStyle = Qt::DotLine;
    Chart3->SetStyle(style);
    TBarChart chart;
    chart.Orientation = Qt::Horizontal;
    for (int i = 1; i <= 15; ++i) chart.Categories << QStringLiteral("R%1").arg(i);
    chart.BarWidth = 0.9;
    chart.Marks = false;
    // The form's own start: fifteen bars at 50.
    chart.Bars = CriBars(nullptr);
    for (TBar& b : chart.Bars) b.Height = 50;
    chart.Min = 0;
    chart.Max = 100;
    chart.Step = CriAxisStep(0);
    Chart3->SetChart(chart);
}

void TfrmCRI::ShowCRI(const TSPTankItem* item) {
    // Starting from the current chart keeps the categories, orientation and the top of 100; only
    // the bars, the minimum and the label step change.
    TBarChart chart = Chart3->Chart();
    chart.Bars = CriBars(item ? item->Result : nullptr);
    chart.Min = CriAxisMinimum(chart.Bars);
    chart.Step = CriAxisStep(chart.Min);
    Chart3->SetChart(chart);
}

// A null item gives fifteen zero bars, so the axis runs from 0 to 100 in steps of 20.
void TfrmCRI::ClearCRI() { ShowCRI(nullptr); }
