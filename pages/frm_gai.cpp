/*
 * A chart widget that plots one measurement as a single point of CRI Ra against GAI, over a shaded
 * square and four reference lines. The constructor builds every series and both fixed axes,
 * attaches each series to both axes, then calls DrawReference to put the reference shapes in
 * place. ShowGAI replaces the scatter series' contents with zero or one point taken from an item's
 * result. ClearGAI removes that point again.
 */
#include "pages/frm_gai.h"

#include <QAreaSeries>
#include <QLineSeries>
#include <QScatterSeries>
#include <QVBoxLayout>
#include <QValueAxis>

#include "app/store/sp_tank_q.h"
#include "colour/records.h"
#include "pages/cri_rules.h"
#include "pages/tm30_charts.h"

namespace {

// Labels every `step`, dotted minor grid lines every `minorStep`.
QValueAxis* fixedAxis(const char* title, double max, double step, double minorStep) {
    auto* axis = new QValueAxis;
    axis->setTitleText(QString::fromLatin1(title));
    axis->setRange(0, max);
    axis->setTickType(QValueAxis::TicksDynamic);
    // The anchor at 0 puts labelled ticks at whole multiples of `step` counted from the axis
    // origin.
    axis->setTickAnchor(0);
    axis->setTickInterval(step);
    // This is the number of minor ticks between two labels, for example 20 / 10 - 1 = 1 on the CRI
    // axis and 20 / 5 - 1 = 3 on the GAI axis.
    axis->setMinorTickCount(static_cast<int>(step / minorStep) - 1);
    axis->setTruncateLabels(false);
    axis->setLabelFormat(QStringLiteral("%d"));
    return axis;
}

}  // namespace

TfrmGAI::TfrmGAI(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("frmGAI"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* chart = new QChart;
    // The region's two edges belong to the region.
    sArea = new QAreaSeries;
    sArea->setUpperSeries(new QLineSeries(sArea));
    sArea->setLowerSeries(new QLineSeries(sArea));
    sArea->setColor(ColorOfTColor(0x8080FF));
    sArea->setPen(Qt::NoPen);
    chart->addSeries(sArea);
    for (QLineSeries** s : {&Series1, &Series2, &Series3, &Series4}) {
        *s = new QLineSeries;
        (*s)->setColor(ColorOfTColor(0x0000A4));
        chart->addSeries(*s);
    }
    GAI = new QScatterSeries;
    GAI->setName(QStringLiteral("GAI"));
    GAI->setColor(ColorOfTColor(0x00FF80));
    GAI->setBorderColor(ColorOfTColor(0x00FF80));
    GAI->setMarkerShape(QScatterSeries::MarkerShapeRotatedRectangle);
    GAI->setMarkerSize(12);  // six pixels each way from the point
    GAI->setPointLabelsVisible(false);
    chart->addSeries(GAI);

    AxisCri = fixedAxis("CRI", 100, 20, 10);
    AxisGai = fixedAxis("GAI", 120, 20, 5);
    chart->addAxis(AxisCri, Qt::AlignBottom);
    chart->addAxis(AxisGai, Qt::AlignLeft);
    // Only the series added above are attached here, so a series added later would need its own
    // attachAxis calls to share these axes.
    for (QAbstractSeries* s : chart->series()) {
        s->attachAxis(AxisCri);
        s->attachAxis(AxisGai);
    }
    ApplyDarkChartStyle(chart);
    // The grid pens are set after the dark style, so these pens are the last ones applied to both
    // axes.
    for (QValueAxis* axis : {AxisCri, AxisGai}) {
        axis->setGridLinePen(QPen(Qt::white, 1, Qt::DotLine));
        axis->setMinorGridLinePen(QPen(QColor(255, 255, 255, 90), 1, Qt::DotLine));
    }
    Chart4 = new QChartView(chart, this);
    Chart4->setObjectName(QStringLiteral("Chart4"));
    DarkChartFrame(Chart4);
    layout->addWidget(Chart4);
    DrawReference();
}

void TfrmGAI::DrawReference() {
    // The upper edge at 100 and the lower edge at 80, both spanning CRI 80..100, fill the
    // recommended square.
    sArea->upperSeries()->replace(QList<QPointF>{{80, 100}, {100, 100}});
    sArea->lowerSeries()->replace(QList<QPointF>{{80, 80}, {100, 80}});
    Series1->replace(QList<QPointF>{{80, 0}, {80, 100}});
    Series2->replace(QList<QPointF>{{100, 0}, {100, 100}});
    Series3->replace(QList<QPointF>{{0, 80}, {100, 80}});
    Series4->replace(QList<QPointF>{{0, 100}, {100, 100}});
}

void TfrmGAI::ShowGAI(const TSPTankItem* item) {
    QList<QPointF> points;
    if (item && item->Result) {
        if (const std::optional<QPointF> p = GaiPoint(item->Result->CriRa, item->Result->Gai))
            points << *p;
    }
    // Replacing with an empty list clears any earlier point, so a missing item or result leaves
    // the chart with no point.
    GAI->replace(points);
}

void TfrmGAI::ClearGAI() {
    // ShowGAI leaves at most one point in the series, so removing index 0 empties it.
    if (GAI->count() > 0) GAI->remove(0);
}
