// The spectrum fill: each point's band in its own colour, bad values as 0,
// nothing outside the plot.
#include "draw/spectrum_chart.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>

#include "colour/wavelength_color.h"
#include "draw/draw_support.h"

namespace {

QColor Wavelength(float nm) {
    const TColor c = WavelengthToColor(nm);
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

// 380..780 nm at 1 nm over 800 pixels (2 pixels a nanometre) on white.
QImage Fill(const TSpectrumCurve& curve, double top = 2) {
    QImage image(820, 220, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    DrawSpectrumFill(p, TSpectrumFrame{QRectF(10, 10, 800, 200), 380, 780, 0, top}, curve);
    return image;
}

TSpectrumCurve Flat(double value) {
    TSpectrumCurve curve;
    for (int nm = 380; nm <= 780; ++nm) {
        curve.Points.emplace_back(nm, value);
        curve.ColourNm.push_back(static_cast<float>(nm));
    }
    return curve;
}

TEST(SpectrumFill, EachBandInItsWavelengthsColour) {
    EnsureDrawApp();
    TSpectrumCurve curve = Flat(1);
    curve.Opacity = 1;
    const QImage image = Fill(curve);
    for (int nm : {450, 500, 555, 600, 700}) {
        // The middle of the band of nm, halfway up the fill.
        const int x = 10 + (nm - 380) * 2;
        EXPECT_EQ(QColor(image.pixel(x, 160)), Wavelength(static_cast<float>(nm))) << nm;
    }
    // Above the curve (value 1 of 2): white.
    EXPECT_EQ(image.pixel(400, 50), qRgb(255, 255, 255));
    // 20 % transparent by default: over white each channel lifts by a fifth.
    const QImage faded = Fill(Flat(1));
    const QColor want = Wavelength(600);
    const QColor got(faded.pixel(10 + 220 * 2, 160));
    EXPECT_NEAR(got.red(), want.red() * 0.8 + 255 * 0.2, 2);
    EXPECT_NEAR(got.green(), want.green() * 0.8 + 255 * 0.2, 2);
    EXPECT_NEAR(got.blue(), want.blue() * 0.8 + 255 * 0.2, 2);
    // The caller's own colours.
    TSpectrumCurve own = Flat(1);
    own.Opacity = 1;
    for (int nm = 380; nm <= 780; ++nm) own.Colours.push_back(QColor(nm - 300, 10, 20));
    EXPECT_EQ(QColor(Fill(own).pixel(10 + 120 * 2, 160)), QColor(200, 10, 20));
}

TEST(SpectrumFill, BadValuesCountAsZeroAndNothingLeavesThePlot) {
    EnsureDrawApp();
    // -999 and NaN at 500 nm: a gap down to 0 there, the rest filled.
    for (double bad : {-999.0, std::nan(""), static_cast<double>(INFINITY)}) {
        TSpectrumCurve curve = Flat(1);
        curve.Opacity = 1;
        curve.Points[120].setY(bad);
        const QImage image = Fill(curve);
        EXPECT_EQ(image.pixel(10 + 120 * 2, 160), qRgb(255, 255, 255)) << bad;
        EXPECT_NE(image.pixel(10 + 100 * 2, 160), qRgb(255, 255, 255)) << bad;
    }
    // Nothing but bad values or zeros: nothing drawn.
    for (double bad : {0.0, -999.0, std::nan("")}) {
        const QImage image = Fill(Flat(bad));
        for (int x = 0; x < image.width(); x += 7)
            ASSERT_EQ(image.pixel(x, 209), qRgb(255, 255, 255)) << bad << " " << x;
    }
    // Values far above the axis stay inside the plot.
    const QImage high = Fill(Flat(1e30));
    for (int x = 0; x < high.width(); x += 5) {
        ASSERT_EQ(high.pixel(x, 5), qRgb(255, 255, 255)) << x;
        ASSERT_EQ(high.pixel(x, 215), qRgb(255, 255, 255)) << x;
    }
    EXPECT_NE(high.pixel(400, 15), qRgb(255, 255, 255));
    // Fewer than two points: nothing.
    TSpectrumCurve one;
    one.Points = {QPointF(500, 1)};
    one.ColourNm = {500};
    EXPECT_EQ(Fill(one).pixel(10 + 120 * 2, 200), qRgb(255, 255, 255));
}

}  // namespace
