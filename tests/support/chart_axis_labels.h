// Reading a chart's value labels as the user sees them.
#pragma once

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QGraphicsTextItem>
#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <utility>
#include <vector>

// A chart in an 800 x 500 view, its legend hidden.
struct TChartInView {
    QChart* Chart = new QChart;  // the view's
    QChartView View{Chart};
    TChartInView() {
        Chart->legend()->hide();
        View.resize(800, 500);
    }
    void Show() {
        View.show();
        QApplication::processEvents();
    }
};

// A dot system and a comma system, for QLocale::setDefault.
inline std::vector<QLocale> DotAndCommaSystems() {
    return {QLocale::c(), QLocale(QLocale::German)};
}

// The value labels a chart view shows beside its plot: those left of the
// plot bottom up, those below it left to right.
inline QStringList ChartAxisLabels(QChartView& view, Qt::Orientation axis) {
    const QRectF plot = view.chart()->plotArea();
    std::vector<std::pair<double, QString>> found;
    for (QGraphicsItem* item : view.scene()->items()) {
        const auto* text = dynamic_cast<QGraphicsTextItem*>(item);
        if (!text || !text->isVisible() || text->toPlainText().isEmpty()) continue;
        const QRectF box = text->sceneBoundingRect();
        if (axis == Qt::Vertical && box.right() <= plot.left() + 1 &&
            box.center().y() <= plot.bottom() + 1 && box.center().y() >= plot.top() - 1)
            found.emplace_back(-box.center().y(), text->toPlainText());
        if (axis == Qt::Horizontal && box.top() >= plot.bottom() - 1 &&
            box.center().x() >= plot.left() - 1 && box.center().x() <= plot.right() + 1 &&
            box.bottom() <= plot.bottom() + 2 * box.height())
            found.emplace_back(box.center().x(), text->toPlainText());
    }
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList labels;
    for (const auto& [at, text] : found) labels << text;
    return labels;
}
