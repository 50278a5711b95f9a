/*
 * Draws a spectrum as a coloured area. TSpectrumFrame maps (nm, value) to pixels. DrawSpectrumFill
 * builds one path under the curve and fills it with a gradient of one colour band per point.
 * DrawSpectrumChart fits the value axis and draws the background, title, frame and wavelength
 * grid, then the fill and the two axis lines over it. Missing or non-finite values are drawn as 0
 * through drawnValue.
 */
#include "draw/spectrum_chart.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "colour/wavelength_color.h"

namespace {

QColor fillColour(const TSpectrumCurve& curve, size_t i) {
    QColor colour;
    if (!curve.Colours.empty()) {
        colour = curve.Colours[i];
    } else {
        const TColor c = WavelengthToColor(curve.ColourNm[i]);
        // The wavelength colour holds red in the low byte, then green, then blue.
        colour = QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                        static_cast<int>((c >> 16) & 0xFF));
    }
    colour.setAlphaF(std::clamp(curve.Opacity, 0.0, 1.0));
    return colour;
}

double drawnValue(double v) { return IsDrawnValue(v) ? v : 0.0; }

}  // namespace

QPointF TSpectrumFrame::ToPixel(double nm, double value) const {
    // An empty or reversed axis range counts as 1 wide, avoiding division by zero. With 380..780
    // nm, 580 nm lands halfway across.
    const double w = X1 > X0 ? X1 - X0 : 1.0, h = Y1 > Y0 ? Y1 - Y0 : 1.0;
    return {Plot.left() + (nm - X0) / w * Plot.width(),
            Plot.bottom() - (value - Y0) / h * Plot.height()};
}

void DrawSpectrumFill(QPainter& p, const TSpectrumFrame& frame, const TSpectrumCurve& curve) {
    const size_t n = std::min(curve.Points.size(),
                              curve.Colours.empty() ? curve.ColourNm.size() : curve.Colours.size());
    // There is no fill for fewer than two points, or when every value counts as 0.
    if (n < 2 || std::none_of(curve.Points.begin(), curve.Points.begin() + n,
                              [](const QPointF& q) { return drawnValue(q.y()) != 0; }))
        return;
    constexpr double kFar = 1e6;
    // The fill's base is value 0, or the axis bottom when that is above 0.
    const double base = frame.ToPixel(frame.X0, std::max(frame.Y0, 0.0)).y();
    // One area under the whole curve, its brush a horizontal gradient of a
    // band per point in the point's colour: no seams between the bands at any
    // zoom.
    QPainterPath area;
    double first = 0, last = 0;
    bool open = false;
    for (size_t i = 0; i < n; ++i) {
        const QPointF& q = curve.Points[i];
        if (!std::isfinite(q.x())) continue;
        QPointF at = frame.ToPixel(q.x(), drawnValue(q.y()));
        // A huge value is kept within a million pixels of the origin.
        at.setY(std::clamp(at.y(), -kFar, kFar));
        if (!open) {
            area.moveTo(at.x(), base);
            first = at.x();
            open = true;
        }
        area.lineTo(at);
        last = at.x();
    }
    // The gradient needs a positive span, so a curve with a single finite x, or one whose last x
    // is not right of its first, draws nothing.
    if (!open || !(last > first)) return;
    area.lineTo(last, base);
    area.closeSubpath();
    QLinearGradient gradient(first, 0, last, 0);
    QGradientStops stops;
    const auto at = [&](size_t i) {
        return (frame.ToPixel(curve.Points[i].x(), 0).x() - first) / (last - first);
    };
    constexpr double kEdge = 1e-7;
    for (size_t i = 0; i < n; ++i) {
        const double x = at(i);
        if (!std::isfinite(x)) continue;
        const double from = i > 0 && std::isfinite(at(i - 1)) ? (at(i - 1) + x) / 2 : x;
        const double to = i + 1 < n && std::isfinite(at(i + 1)) ? (x + at(i + 1)) / 2 : x;
        const QColor colour = fillColour(curve, i);
        // A band starts a hair after the previous band's end, so neighbouring colours change at
        // the midpoint instead of blending across bands. For example, points at 0, 0.5 and 1 give
        // bands 0..0.25, 0.25..0.75 and 0.75..1.
        const double a = std::clamp(i > 0 ? from + kEdge : from, 0.0, 1.0);
        const double b = std::clamp(to, 0.0, 1.0);
        // A stop before the last one would break the rising order, so that point's colour is
        // skipped.
        if (!stops.isEmpty() && a < stops.back().first) continue;
        stops.append({a, colour});
        if (b > a) stops.append({b, colour});
    }
    gradient.setStops(stops);
    p.save();
    p.setClipRect(frame.Plot, Qt::IntersectClip);
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawPath(area);
    p.restore();
}

void DrawSpectrumChart(QPainter& p, const QRectF& box, const TSpectrumChart& chart,
                       const TChartStyle& style) {
    double top = chart.Top;
    if (!(top > 0) || !std::isfinite(top)) {
        double high = 0;
        for (const QPointF& q : chart.Curve.Points) high = std::max(high, drawnValue(q.y()));
        // A Top of 0, a negative Top or NaN fits the axis 5 % above the highest value: 200 gives
        // 210, and no positive value gives 1.
        top = high > 0 ? high * 1.05 : 1.0;
    }
    p.save();
    p.fillRect(box, style.Background);
    const QFontMetricsF fm(style.Font, p.device());
    const QFontMetricsF tm(style.TitleFont, p.device());
    // At most ten value steps, each at least two label heights high.
    const double plotHeight = box.height() - 2 * tm.height() - 2 * fm.height();
    const TNiceRange range =
        NiceRange(0, top, std::clamp(static_cast<int>(plotHeight / (2 * fm.height())), 2, 10));
    QRectF frameBox = box;
    if (!chart.Title.isEmpty()) {
        p.setFont(style.TitleFont);
        p.setPen(style.Labels);
        p.drawText(QRectF(box.left(), box.top() + 2, box.width(), tm.height()), Qt::AlignCenter,
                   chart.Title);
        frameBox.setTop(box.top() + tm.height() + 2);
    }
    const TPlotArea area =
        DrawValueFrame(p, frameBox, range, QString(), chart.BottomTitle, fm.height() + 4, style);
    const TSpectrumFrame frame{area.Plot, chart.X0, chart.X1, range.Bottom, range.Top};
    // Wavelength grid lines and labels.
    const double tick = chart.TickNm > 0 ? chart.TickNm : 20.0;
    // The grid is skipped past 200 labels, for example 380..780 nm with TickNm 1 (400 labels).
    if (chart.X1 > chart.X0 && (chart.X1 - chart.X0) / tick <= 200) {
        p.setFont(style.Font);
        for (const double nm : TickValues({chart.X0, chart.X1, tick})) {
            const double x = frame.ToPixel(nm, 0).x();
            p.setPen(QPen(style.Grid, 1));
            p.drawLine(QPointF(x, area.Plot.top()), QPointF(x, area.Plot.bottom()));
            p.setPen(style.Labels);
            p.drawText(QRectF(x - 30, area.Plot.bottom() + 3, 60, fm.height()),
                       Qt::AlignHCenter | Qt::AlignTop, TickText(nm));
        }
    }
    // The fill goes over the grid, and the axis lines over the fill.
    DrawSpectrumFill(p, frame, chart.Curve);
    p.setPen(QPen(style.Axis, 1));
    p.drawLine(area.Plot.bottomLeft(), area.Plot.bottomRight());
    p.drawLine(area.Plot.bottomLeft(), area.Plot.topLeft());
    p.restore();
}
