// Many curves drawn in strips by several threads give the picture one painter
// draws, pixel for pixel.
#include "draw/line_curves.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <limits>

namespace {

// 200 curves of 120 points across and beyond the plot (0..100 by 0..1), some
// broken by missing values, with pens of width 1 and 2 in see-through
// colours.
std::vector<TLineCurve> VariedCurves() {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<TLineCurve> curves;
    for (int c = 0; c < 200; ++c) {
        TLineCurve curve;
        for (int i = 0; i < 120; ++i) {
            const double x = -5 + i * 0.92 + c * 0.003;
            double y = 0.5 + 0.6 * std::sin(x * (0.05 + c * 0.001) + c) + 0.002 * (i % 7);
            if (c % 9 == 4 && i % 31 == 17) y = nan;
            if (c % 13 == 6 && i == 60) y = inf;
            curve.Points.append(QPointF(x, y));
        }
        QPen pen(QColor::fromHsv(c * 37 % 360, 200, 180, c % 3 ? 255 : 140));
        pen.setWidth(c % 4 == 1 ? 2 : 1);
        curve.Pen = pen;
        curves.push_back(curve);
    }
    return curves;
}

// The curves on a clear image, in a plot whose top left falls between
// pixels, as the chart's item cache paints them.
QImage Draw(const std::vector<TLineCurve>& curves, double ratio, int strips) {
    QImage image(QSize(431, 257) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(10.5, 7.25);
    const TLinePlot plot{QSizeF(400.3, 230.6), 0, 100, 0, 1};
    painter.setClipRect(QRectF(QPointF(0, 0), plot.Size));
    DrawLineCurves(painter, plot, curves, strips);
    return image;
}

TEST(LineCurves, StripsDrawTheOnePainterPicture) {
    const std::vector<TLineCurve> curves = VariedCurves();
    struct TCase {
        double Ratio;
        int Strips;
    };
    for (const TCase& c : {TCase{1, 2}, TCase{1, 7}, TCase{1, 16}, TCase{2, 3}, TCase{1.25, 5}}) {
        SCOPED_TRACE(testing::Message() << "ratio " << c.Ratio << ", strips " << c.Strips);
        const QImage serial = Draw(curves, c.Ratio, 1);
        const QImage strips = Draw(curves, c.Ratio, c.Strips);
        int drawn = 0, differ = 0;
        for (int y = 0; y < serial.height(); ++y)
            for (int x = 0; x < serial.width(); ++x) {
                drawn += serial.pixel(x, y) != 0;
                differ += serial.pixel(x, y) != strips.pixel(x, y);
            }
        EXPECT_GT(drawn, serial.width() * serial.height() / 4);
        EXPECT_EQ(differ, 0);
    }
}

}  // namespace
