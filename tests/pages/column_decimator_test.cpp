#include "pages/shared/column_decimator.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>

namespace {

void EnsureApplication() {
    static int argc = 1;
    static char name[] = "test_pages";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
}

// A noisy line with spikes: x = 1..n.
QList<QPointF> NoisyLine(int n, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0, 1);
    QList<QPointF> out;
    for (int k = 1; k <= n; ++k) {
        double y = std::sin(k * 0.0007) * 10 + noise(random);
        if (k % 9973 == 0) y += 500;  // rare single-sample spikes
        out.append(QPointF(k, y));
    }
    return out;
}

int ColumnOf(double x, double from, double to, int columns) {
    return std::clamp(static_cast<int>((x - from) * columns / (to - from)), 0, columns - 1);
}

// Every column of the range keeps the samples with its lowest and highest
// value; the nearest samples outside the range are kept; nothing else
// outside; ascending x; at most two a column.
void ExpectColumnsKept(const QList<QPointF>& samples, double from, double to, int columns) {
    const QList<QPointF> drawn = PlotColumnPoints(samples, from, to, columns);
    ASSERT_TRUE(std::is_sorted(drawn.begin(), drawn.end(),
                               [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); }));
    struct TColumn {
        double Low = std::numeric_limits<double>::infinity();
        double High = -std::numeric_limits<double>::infinity();
        int Count = 0;
    };
    std::map<int, TColumn> full, kept;
    const auto add = [&](std::map<int, TColumn>& into, const QPointF& p) {
        TColumn& c = into[ColumnOf(p.x(), from, to, columns)];
        ++c.Count;
        c.Low = std::min(c.Low, p.y());
        c.High = std::max(c.High, p.y());
    };
    double before = -std::numeric_limits<double>::infinity();
    double after = std::numeric_limits<double>::infinity();
    for (const QPointF& p : samples) {
        if (p.x() < from) before = std::max(before, p.x());
        if (p.x() > to) after = std::min(after, p.x());
        if (p.x() >= from && p.x() <= to) add(full, p);
    }
    int outside = 0;
    for (const QPointF& p : drawn) {
        if (p.x() < from || p.x() > to) {
            EXPECT_TRUE(p.x() == before || p.x() == after) << p.x();
            ++outside;
            continue;
        }
        add(kept, p);
        // A drawn point is a sample.
        EXPECT_TRUE(
            std::binary_search(samples.begin(), samples.end(), p,
                               [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); }));
    }
    EXPECT_EQ(outside, (std::isfinite(before) ? 1 : 0) + (std::isfinite(after) ? 1 : 0));
    ASSERT_EQ(kept.size(), full.size());
    for (const auto& [column, f] : full) {
        const TColumn& k = kept[column];
        EXPECT_EQ(k.Low, f.Low) << column;
        EXPECT_EQ(k.High, f.High) << column;
        EXPECT_LE(k.Count, 2) << column;
        if (f.Count <= 2) {
            EXPECT_EQ(k.Count, f.Count) << column;
        }
    }
}

}  // namespace

TEST(ColumnDecimation, EveryColumnKeepsItsExtremes) {
    const QList<QPointF> day = NoisyLine(86400, 1);
    struct TCase {
        double From, To;
        int Columns;
    } cases[] = {
        {0.5, 86400.5, 900},     // a whole day on a wide plot
        {0.5, 131072.5, 900},    // the page's doubled record window
        {0.5, 86400.5, 37},      // a narrow plot
        {20000.25, 20500, 900},  // zoomed in: fewer samples than columns
        {50000, 51000.5, 301},   // zoomed, samples on column edges
        {-100, 10, 50},          // the range's start before the first sample
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.From << ".." << c.To << " / " << c.Columns);
        ExpectColumnsKept(day, c.From, c.To, c.Columns);
        EXPECT_LE(PlotColumnPoints(day, c.From, c.To, c.Columns).size(), 2 * c.Columns + 2);
    }
    // The rare spikes all stay on the drawn line.
    const QList<QPointF> drawn = PlotColumnPoints(day, 0.5, 86400.5, 900);
    EXPECT_EQ(
        std::count_if(drawn.begin(), drawn.end(), [](const QPointF& p) { return p.y() > 400; }),
        86400 / 9973);
}

// A day of one value (a steady lamp) and of two (a step): the drawn line
// runs from the first sample to the last without a gap wider than a column,
// whatever the plot's width.
TEST(ColumnDecimation, AFlatLineRunsThroughEveryColumnToTheLastSample) {
    QList<QPointF> steady, step;
    for (int k = 1; k <= 86400; ++k) {
        steady.append(QPointF(k, 2856));
        step.append(QPointF(k, k < 77000 ? 2856 : 3000));
    }
    for (const QList<QPointF>* line : {&steady, &step}) {
        for (const int columns : {400, 575, 880, 900, 1289}) {
            SCOPED_TRACE(testing::Message()
                         << (line == &steady ? "steady" : "step") << " / " << columns);
            const QList<QPointF> drawn = PlotColumnPoints(*line, 0.5, 86400.5, columns);
            ASSERT_FALSE(drawn.isEmpty());
            EXPECT_EQ(drawn.first(), line->first());
            EXPECT_EQ(drawn.last(), line->last());
            EXPECT_LE(drawn.size(), 2 * columns + 2);
            const double perColumn = 86400.0 / columns;
            for (qsizetype i = 1; i < drawn.size(); ++i)
                ASSERT_LE(drawn[i].x() - drawn[i - 1].x(), perColumn + 1) << drawn[i - 1].x();
            ExpectColumnsKept(*line, 0.5, 86400.5, columns);
        }
    }
}

TEST(ColumnDecimation, FewSamplesUnsortedOrNoRangeStayWhole) {
    const QList<QPointF> few = NoisyLine(401, 2);
    EXPECT_EQ(PlotColumnPoints(few, 0, 402, 800), few);
    QList<QPointF> unsorted = NoisyLine(5000, 3);
    std::swap(unsorted[10], unsorted[4000]);
    EXPECT_EQ(PlotColumnPoints(unsorted, 0, 5001, 10), unsorted);
    const QList<QPointF> many = NoisyLine(5000, 4);
    EXPECT_EQ(PlotColumnPoints(many, 10, 10, 100), many);
    EXPECT_EQ(PlotColumnPoints(many, 0, 5001, 0), many);
    EXPECT_EQ(PlotColumnPoints(many, 0, std::nan(""), 100), many);
    EXPECT_TRUE(PlotColumnPoints({}, 0, 10, 100).isEmpty());
}

TEST(ColumnDecimation, PointsWithoutAValueAreKept) {
    QList<QPointF> line = NoisyLine(10000, 5);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    line[5000].setY(nan);
    line[5001].setY(nan);
    const QList<QPointF> drawn = PlotColumnPoints(line, 0.5, 10000.5, 100);
    EXPECT_EQ(std::count_if(drawn.begin(), drawn.end(),
                            [](const QPointF& p) { return std::isnan(p.y()); }),
              2);
    ExpectColumnsKept(NoisyLine(10000, 5), 0.5, 10000.5, 100);
}

// The decimator on a shown chart: the series gets few points, the samples
// stay whole, and a resize, a zoom and showing a hidden line redraw it.
TEST(ColumnDecimation, ChartLinesFollowThePlotWidthAndTheZoom) {
    EnsureApplication();
    auto* chart = new QChart;
    QChartView view(chart);
    view.resize(800, 500);
    chart->legend()->hide();
    auto* axisX = new QValueAxis;
    auto* axisY = new QValueAxis;
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);
    axisX->setRange(0.5, 86400.5);
    axisY->setRange(-20, 520);
    auto* series = new QLineSeries;
    auto* hidden = new QLineSeries;
    for (QLineSeries* s : {series, hidden}) {
        chart->addSeries(s);
        s->attachAxis(axisX);
        s->attachAxis(axisY);
    }
    hidden->setVisible(false);
    view.show();
    QApplication::processEvents();
    TColumnDecimator lines(chart, axisX);
    const QList<QPointF> day = NoisyLine(86400, 6);
    lines.SetSamples(series, day);
    lines.SetSamples(hidden, day);
    EXPECT_EQ(lines.Samples(series), day);
    const auto columns = [&] { return static_cast<int>(std::ceil(chart->plotArea().width())); };
    EXPECT_EQ(series->points(), PlotColumnPoints(day, 0.5, 86400.5, columns()));
    const qsizetype wide = series->count();
    EXPECT_LE(wide, 2 * columns() + 2);

    view.resize(400, 500);
    QApplication::processEvents();
    EXPECT_EQ(series->points(), PlotColumnPoints(day, 0.5, 86400.5, columns()));
    EXPECT_LT(series->count(), wide);

    axisX->setRange(1000, 1100);  // zoomed in: every sample there, and one each side
    EXPECT_EQ(series->count(), 103);
    EXPECT_EQ(series->points().front(), day[998]);
    EXPECT_EQ(series->points().back(), day[1100]);

    lines.AppendSample(series, QPointF(1100.5, 7));
    EXPECT_TRUE(lines.Stale(series));
    EXPECT_EQ(lines.Samples(series).size(), 86401);
    lines.Refresh(series);
    EXPECT_FALSE(lines.Stale(series));

    // The hidden line is drawn when shown, for the plot as it is then.
    hidden->setVisible(true);
    EXPECT_EQ(hidden->points(), PlotColumnPoints(day, 1000, 1100, columns()));
    lines.Forget(hidden);
    EXPECT_TRUE(lines.Samples(hidden).isEmpty());
}
