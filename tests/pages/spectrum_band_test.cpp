#include "pages/spectrum/spectrum_band.h"

#include <gtest/gtest.h>

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QValueAxis>

#include "support/pages_fixture.h"

namespace {

// A percent chart over 380..780 nm with a transmission curve as its first
// series and the band shown on the same axes.
class RangeBandTest : public ::testing::Test {
protected:
    RangeBandTest() {
        curve->append(380, 40);
        curve->append(780, 60);
        chart->addSeries(curve);
        axisX->setRange(380, 780);
        axisY->setRange(0, 100);
        chart->addAxis(axisX, Qt::AlignBottom);
        chart->addAxis(axisY, Qt::AlignLeft);
        curve->attachAxis(axisX);
        curve->attachAxis(axisY);
        view.resize(700, 400);
        band = std::make_unique<TOmlexSptmArea>(chart);
    }
    void Show() {
        chart->addSeries(band->Mark().Series);
        band->Mark().Series->attachAxis(axisX);
        band->Mark().Series->attachAxis(axisY);
        view.show();
        QApplication::processEvents();
    }
    QPointF At(double nm, double percent) {
        return chart->mapToPosition(QPointF(nm, percent), curve);
    }
    std::pair<double, double> Span() {
        const auto points = band->Mark().Series->upperSeries()->points();
        return {points.front().x(), points.back().x()};
    }

    bool app = (EnsureApplication(), true);  // before the first widget
    QChart* chart = new QChart;
    QChartView view{chart};
    QLineSeries* curve = new QLineSeries;
    QValueAxis* axisX = new QValueAxis;
    QValueAxis* axisY = new QValueAxis;
    std::unique_ptr<TOmlexSptmArea> band;
};

TEST_F(RangeBandTest, PlacementSpansAroundTheCentre) {
    EXPECT_EQ(band->Mark().Name, QStringLiteral("range_mark"));
    EXPECT_EQ(Span(), std::make_pair(560.0, 610.0));
    EXPECT_EQ(band->Mark().Wavelength, 560);
    band->SetRangeMark(500, 5);
    EXPECT_EQ(Span(), std::make_pair(495.0, 505.0));
    EXPECT_EQ(band->Mark().Wavelength, 500);
}

// A click beside the band starts nothing; on it the drag begins (wider pen),
// the band follows the mouse and stops at the axis range; any click ends it.
TEST_F(RangeBandTest, DragProtocol) {
    band->SetRangeMark(500, 5);
    Show();
    band->ChartMouseDown(At(600, 50).x(), At(600, 50).y(), 1);
    EXPECT_FALSE(band->Dragging());
    band->DragMark(5, At(650, 50));
    EXPECT_EQ(band->Mark().Wavelength, 500);

    band->ChartMouseDown(At(501, 50).x(), At(501, 50).y(), 1);
    ASSERT_TRUE(band->Dragging());
    EXPECT_EQ(band->Mark().Series->pen().width(), 2);
    band->DragMark(5, At(650.6, 50));
    EXPECT_EQ(band->Mark().Wavelength, 650);
    EXPECT_EQ(Span(), std::make_pair(645.0, 655.0));
    band->DragMark(5, At(2000, 50));  // beyond the plot area
    EXPECT_EQ(band->Mark().Wavelength, 780);

    band->ChartMouseDown(0, 0, 1);  // anywhere
    EXPECT_FALSE(band->Dragging());
    EXPECT_EQ(band->Mark().Series->pen().width(), 1);
}

TEST_F(RangeBandTest, HiddenBandCannotBeGrabbed) {
    band->SetRangeMark(500, 5);
    Show();
    band->Mark().Series->setVisible(false);
    band->ChartMouseDown(At(500, 50).x(), At(500, 50).y(), 1);
    EXPECT_FALSE(band->Dragging());
}

}  // namespace
