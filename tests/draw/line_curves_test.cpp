// Many curves drawn in strips by several threads give the picture one painter
// draws (a level or two apart in a few pixels).
#include "draw/line_curves.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>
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
// pixels, as the chart's picture of them is drawn; `cut` the strips that drew
// them.
QImage Draw(const std::vector<TLineCurve>& curves, double ratio, int strips, int* cut) {
    QImage image(QSize(431, 257) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(10.5, 7.25);
    const TLinePlot plot{QSizeF(400.3, 230.6), 0, 100, 0, 1};
    painter.setClipRect(QRectF(QPointF(0, 0), plot.Size));
    *cut = DrawLineCurves(painter, plot, curves, strips);
    return image;
}

TEST(LineCurves, StripsDrawTheOnePainterPicture) {
    const std::vector<TLineCurve> curves = VariedCurves();
    // Asked, and drawn: never more than kMaxLineStrips.
    struct TCase {
        double Ratio;
        int Strips, Cut;
    };
    for (const TCase& c : {TCase{1, 2, 2}, TCase{1, 7, 7}, TCase{1, 16, 16}, TCase{2, 3, 3},
                           TCase{1.25, 5, 5}, TCase{2, 64, kMaxLineStrips}}) {
        SCOPED_TRACE(testing::Message() << "ratio " << c.Ratio << ", strips " << c.Strips);
        int one = 0, cut = 0;
        const QImage serial = Draw(curves, c.Ratio, 1, &one);
        const QImage strips = Draw(curves, c.Ratio, c.Strips, &cut);
        EXPECT_EQ(one, 1);
        EXPECT_EQ(cut, c.Cut);
        // Each strip maps the plot with its own offset: a segment can land
        // a level or two apart in a few pixels, never more.
        int drawn = 0, differ = 0, most = 0;
        for (int y = 0; y < serial.height(); ++y)
            for (int x = 0; x < serial.width(); ++x) {
                const QRgb a = serial.pixel(x, y), b = strips.pixel(x, y);
                drawn += a != 0;
                differ += a != b;
                most = std::max({most, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                 std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            }
        EXPECT_GT(drawn, serial.width() * serial.height() / 4);
        EXPECT_LT(differ, drawn / 100);
        EXPECT_LE(most, 3);
    }
}

}  // namespace
