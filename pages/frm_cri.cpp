/*
 * Builds the CRI bar chart on TColourBarChart with Qt Charts axes, and for each item shown
 * replaces the bars, the value range and the tick interval.
 */
#include "pages/frm_cri.h"

#include <QBarCategoryAxis>
#include <QVBoxLayout>
#include <QValueAxis>

#include "app/store/sp_tank_q.h"
#include "pages/cri_rules.h"
#include "pages/tm30_charts.h"

namespace {

QStringList barNames() {
    QStringList names;
    for (int i = 1; i <= 15; ++i) names << QStringLiteral("R%1").arg(i);
    return names;
}

}  // namespace

TfrmCRI::TfrmCRI(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("frmCRI"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Chart3 = new TColourBarChart(15, barNames(), this, Qt::Horizontal);
    Chart3->setObjectName(QStringLiteral("Chart3"));
    layout->addWidget(Chart3);
    QBarCategoryAxis* names = Chart3->CategoryAxis();
    names->setGridLineVisible(false);
    QFont labels(QStringLiteral("Tahoma"));
    labels.setPixelSize(10);
    names->setLabelsFont(labels);
    names->setTruncateLabels(false);
    QValueAxis* values = Chart3->ValueAxis();
    // Dynamic ticks anchored at 0 put labels on multiples of the interval, which ShowCRI changes
    // along with the range.
    values->setTickType(QValueAxis::TicksDynamic);
    values->setTickAnchor(0);
    values->setTickInterval(20);
    values->setTruncateLabels(false);
    DarkChartFrame(Chart3);
    // This pen is set after DarkChartFrame, so it is the last one applied to the grid.
    QPen grid(Qt::white, 1, Qt::DotLine);
    values->setGridLinePen(grid);
    values->setLabelFormat(QStringLiteral("%d"));
    // The form's own start: fifteen bars at 50.
    std::vector<TBar> bars = CriBars(nullptr);
    for (TBar& b : bars) b.Height = 50;
    // The range stays 0 to 100, with interval 20, until the first ShowCRI.
    Chart3->SetBars(bars);
    Chart3->SetValueRange(0, 100);
}

void TfrmCRI::ShowCRI(const TSPTankItem* item) {
    const std::vector<TBar> bars = CriBars(item ? item->Result : nullptr);
    Chart3->SetBars(bars);
    const double minimum = CriAxisMinimum(bars);
    Chart3->SetValueRange(minimum, 100);
    // The interval follows the minimum; for example, a minimum of -30 gives 50, which keeps the
    // labels apart.
    Chart3->ValueAxis()->setTickInterval(CriAxisStep(minimum));
}

void TfrmCRI::ClearCRI() { ShowCRI(nullptr); }
