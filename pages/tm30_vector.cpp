/*
 * Draws the TM-30 vector graphic without widgets. It holds fixed colour tables for the hue bins
 * and samples, maps hue coordinates to pixels, draws the grid, polygons and arrows, and paints a
 * hue wheel for a background. The plot spans three units on each axis, so one unit is a third of
 * the drawing size in both HuePointToPixel and DrawHueWheel. TTm30VectorView keeps the picture,
 * view size and pan, rebuilds the scaled picture in each setter and composes background and
 * overlay into a fresh image.
 */
#include "pages/tm30_vector.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

namespace {

constexpr int kHueBinRgb[kHueBinCount][3] = {
    {155, 82, 92},   {174, 103, 87}, {195, 131, 79},  {209, 172, 102},
    {171, 158, 94},  {136, 154, 94}, {97, 141, 98},   {86, 186, 158},
    {110, 169, 161}, {52, 128, 135}, {68, 121, 151},  {150, 164, 200},
    {131, 129, 157}, {121, 93, 138}, {156, 126, 148}, {196, 128, 155},
};

// Stored as the colour table holds them; some components exceed 255.
constexpr int kSampleRgb[kSampleCount][3] = {
    {263, 186, 182}, {221, 101, 115}, {99, 59, 60},    {220, 136, 127}, {191, 68, 75},
    {159, 96, 87},   {164, 56, 59},   {157, 59, 60},   {75, 62, 57},    {273, 131, 99},
    {211, 92, 61},   {238, 102, 66},  {144, 77, 54},   {205, 163, 142}, {214, 150, 122},
    {157, 87, 57},   {157, 94, 58},   {168, 113, 82},  {228, 145, 78},  {231, 123, 47},
    {286, 183, 88},  {262, 159, 67},  {264, 217, 169}, {278, 208, 120}, {225, 149, 31},
    {281, 204, 97},  {199, 165, 116}, {110, 90, 53},   {259, 201, 93},  {175, 142, 92},
    {261, 208, 98},  {216, 170, 54},  {255, 214, 142}, {167, 139, 45},  {107, 94, 55},
    {214, 187, 157}, {118, 108, 56},  {234, 207, 145}, {86, 78, 60},    {123, 112, 75},
    {234, 213, 175}, {153, 168, 59},  {162, 180, 64},  {71, 63, 56},    {117, 143, 70},
    {147, 160, 101}, {167, 165, 122}, {162, 195, 129}, {87, 112, 67},   {104, 132, 97},
    {120, 140, 108}, {62, 103, 69},   {0, 130, 91},    {201, 218, 190}, {184, 209, 184},
    {87, 185, 156},  {0, 151, 125},   {0, 141, 121},   {200, 217, 195}, {226, 214, 197},
    {171, 185, 171}, {160, 153, 144}, {83, 76, 72},    {13, 150, 151},  {60, 96, 96},
    {0, 112, 123},   {0, 120, 134},   {119, 153, 159}, {119, 120, 122}, {133, 176, 196},
    {48, 83, 104},   {187, 179, 174}, {67, 139, 175},  {69, 63, 60},    {51, 77, 102},
    {67, 109, 163},  {86, 100, 129},  {67, 99, 152},   {176, 169, 190}, {159, 145, 178},
    {108, 89, 139},  {232, 206, 205}, {187, 163, 180}, {73, 60, 64},    {106, 86, 100},
    {177, 137, 176}, {112, 74, 115},  {182, 122, 160}, {115, 70, 101},  {135, 78, 115},
    {215, 185, 174}, {164, 112, 129}, {192, 141, 151}, {131, 67, 92},   {211, 144, 157},
    {236, 166, 175}, {167, 94, 111},  {223, 111, 133}, {192, 79, 107},
};

// A coordinate equal to this value marks a point with no data, and such points are left out of the
// drawing.
constexpr float kMissing = -999.0f;

// Converts with saturation: values at or past either limit become INT_MIN or INT_MAX instead of
// overflowing the cast, and NaN becomes INT_MIN.
int truncToInt(double v) {
    if (!(v > static_cast<double>(INT_MIN))) return INT_MIN;
    if (!(v < static_cast<double>(INT_MAX))) return INT_MAX;
    return static_cast<int>(v);  // truncates toward zero
}

}  // namespace

QColor HueBinColor(int bin) {
    // Bins run from 1 to kHueBinCount, and any other number gives black.
    if (bin < 1 || bin > kHueBinCount) return QColor(0, 0, 0);
    const int* c = kHueBinRgb[bin - 1];
    return QColor(c[0], c[1], c[2]);
}

std::array<int, 3> SampleColorTriple(int sample) {
    // Samples are numbered from 1, and out-of-range numbers give all zeros.
    if (sample < 1 || sample > kSampleCount) return {0, 0, 0};
    const int* c = kSampleRgb[sample - 1];
    return {c[0], c[1], c[2]};
}

QColor SampleColor(int sample) {
    const std::array<int, 3> c = SampleColorTriple(sample);
    // Components above 255 are cut to 255 here, while SampleColorTriple keeps them as stored.
    return QColor(std::min(c[0], 255), std::min(c[1], 255), std::min(c[2], 255));
}

QPoint HuePointToPixel(float x, float y, float w, float h) {
    // Non-finite input yields a point far outside any view.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h))
        return QPoint(INT_MIN, INT_MIN);
    // x from −1.5 to 1.5 runs left to right over w, and y from 1.5 to −1.5 runs top to bottom over
    // h. Example: with w = h = 300, (0, 0) maps to (150, 150) and (1.5, −1.5) maps to (300, 300).
    const double column = std::fabs((static_cast<double>(x) + 1.5) / 3.0) * w;
    const double row = std::fabs((static_cast<double>(y) - 1.5) / 3.0) * h;
    return QPoint(truncToInt(column), truncToInt(row));
}

bool HuePointDrawable(float x, float y) {
    return std::isfinite(x) && std::isfinite(y) && x != kMissing && y != kMissing;
}

void DrawArrowHead(QPainter& painter, int sx, int sy, int tx, int ty, int length, int halfAngle) {
    const double dx = static_cast<double>(tx) - sx;
    const double dy = static_cast<double>(ty) - sy;
    double theta;
    // A vertical shaft gets ±90 degrees directly, 90 when the tip lies below the start.
    if (dx == 0.0) {
        theta = dx < dy ? 90.0 : -90.0;
    } else {
        theta = std::atan2(dy, dx) * 180.0 / std::numbers::pi;
    }
    // Each barb leaves the tip back along the shaft, turned halfAngle to either side. Example: a
    // shaft pointing right with length 10 and halfAngle 30 gives barb ends about 8.7 left of the
    // tip and 5 above and below it.
    for (const int side : {halfAngle, -halfAngle}) {
        const double a = (theta + 180.0 + side) * std::numbers::pi / 180.0;
        const int ex = truncToInt(tx + length * std::cos(a));
        const int ey = truncToInt(ty + length * std::sin(a));
        painter.drawLine(tx, ty, ex, ey);
    }
}

void DrawVectorOverlay(QPainter& painter, QSize view, float w, float h, const THuePoints* reference,
                       const THuePoints* test, const TVectorOverlayStyle& style) {
    painter.save();
    // The clip keeps lines and points beyond the view from drawing outside it. save and restore
    // give the caller back its clip, pen and hints.
    painter.setClipRect(QRect(QPoint(0, 0), view));
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (style.Grid) {
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        // Lines fall every sixth of w and h, half a unit apart, with the centre lines at k = 3.
        for (int k = 1; k <= 7; ++k) {
            const int x = truncToInt(k * static_cast<double>(w) / 6.0);
            const int y = truncToInt(k * static_cast<double>(h) / 6.0);
            painter.drawLine(x, 0, x, view.height());
            painter.drawLine(0, y, view.width(), y);
        }
    }
    if (reference && test) {
        const auto pixel = [&](const std::array<float, 2>& p) {
            return HuePointToPixel(p[0], p[1], w, h);
        };
        const auto drawable = [](const std::array<float, 2>& p) {
            return HuePointDrawable(p[0], p[1]);
        };
        for (int i = 0; i < kHueBinCount; ++i) {
            // j wraps the last bin to the first, which closes each polygon.
            const int j = (i + 1) % kHueBinCount;
            const auto& r0 = (*reference)[i];
            const auto& r1 = (*reference)[j];
            const auto& t0 = (*test)[i];
            const auto& t1 = (*test)[j];
            // A segment is drawn only when both of its ends have data, so a bin without data
            // leaves gaps on both sides.
            if (drawable(r0) && drawable(r1)) {
                painter.setPen(QPen(QColor(0, 0, 255), style.PenWidth, Qt::SolidLine));
                painter.drawLine(pixel(r0), pixel(r1));
            }
            if (drawable(t0) && drawable(t1)) {
                painter.setPen(QPen(QColor(255, 0, 0), style.PenWidth, Qt::SolidLine));
                painter.drawLine(pixel(t0), pixel(t1));
            }
            // The arrow runs from a bin's reference point to its test point, with the head at the
            // test end.
            if (drawable(r0) && drawable(t0)) {
                painter.setPen(QPen(QColor(0, 255, 170), style.PenWidth, Qt::SolidLine));
                const QPoint from = pixel(r0);
                const QPoint to = pixel(t0);
                painter.drawLine(from, to);
                DrawArrowHead(painter, from.x(), from.y(), to.x(), to.y(), style.ArrowLength,
                              style.ArrowHalfAngle);
            }
        }
    }
    painter.restore();
}

QImage DrawHueWheel(int size) {
    if (size <= 0) return QImage();
    QImage wheel(size, size, QImage::Format_RGB32);
    // If the image cannot be allocated, the null image is returned without painting.
    if (wheel.isNull()) return wheel;
    wheel.fill(QColor(235, 235, 235));
    QPainter p(&wheel);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(size / 2.0, size / 2.0);
    const double unit = size / 3.0;  // the plot spans three units
    // The coloured ring reaches 1.45 units, just inside the 1.5-unit edge of the plot.
    const QRectF outer(centre.x() - 1.45 * unit, centre.y() - 1.45 * unit, 2.9 * unit, 2.9 * unit);
    p.setPen(Qt::NoPen);
    for (int bin = 1; bin <= kHueBinCount; ++bin) {
        // Bin j spans (j - 1) * 22.5 to j * 22.5 degrees, counter-clockwise from the right.
        QColor c = HueBinColor(bin);
        // Each bin colour is mixed halfway with white, so a component of 100 becomes 177.
        c = QColor((c.red() + 255) / 2, (c.green() + 255) / 2, (c.blue() + 255) / 2);
        p.setBrush(c);
        p.drawPie(outer, (bin - 1) * 360, 360);  // sixteenths of a degree: 22.5 degrees = 360
    }
    // A light disc inside the reference circle keeps the polygons readable.
    p.setBrush(QColor(255, 255, 255, 170));
    p.drawEllipse(centre, unit, unit);
    p.setBrush(Qt::NoBrush);
    // The outline's width grows with the wheel and is at least one pixel: a 600-pixel wheel gets
    // 2.
    p.setPen(QPen(QColor(90, 90, 90), std::max(1.0, size / 300.0)));
    p.drawEllipse(centre, unit, unit);
    return wheel;
}

QRect FitVectorImage(int w, int h) {
    // The side is the smaller dimension less 19, rounded down to even and never negative. Example:
    // 400 by 300 gives side 280 at (60, 10).
    int side = (std::min(w, h) - 19) & ~1;
    if (side < 0) side = 0;
    return QRect((w - side) / 2, (h - side) / 2, side, side);
}

void TTm30VectorView::SetPicture(QImage picture) {
    picture_ = std::move(picture);
    scaleBackground();
}

void TTm30VectorView::SetViewSize(QSize size) {
    view_ = size;
    scaleBackground();
}

void TTm30VectorView::scaleBackground() {
    scaled_ = QImage();
    // The scale is picture width over view width, so the scaled picture always fills the view's
    // width.
    scale_ = view_.width() > 0
                 ? static_cast<float>(picture_.width()) / static_cast<float>(view_.width())
                 : 0.0f;
    if (scale_ == 0.0f || picture_.isNull()) return;
    // A hair over the quotient, so a picture that fits exactly is not one pixel short.
    const int w = static_cast<int>(picture_.width() / scale_ + 1e-3f);
    const int h = static_cast<int>(picture_.height() / scale_ + 1e-3f);
    if (w <= 0 || h <= 0) return;
    scaled_ = picture_.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void TTm30VectorView::ResetView() {
    if (scale_ == 0.0f) return;
    offsetX_ = (view_.width() - picture_.width() / scale_) / 2.0f;
    offsetY_ = (view_.height() - picture_.height() / scale_) / 2.0f;
}

void TTm30VectorView::clampOffsets() {
    if (scaled_.isNull()) return;
    // An offset past the far edge is pulled back so the view ends at the picture's right or bottom
    // edge.
    if (view_.width() + offsetX_ > scaled_.width())
        offsetX_ = static_cast<float>(scaled_.width() - view_.width());
    if (view_.height() + offsetY_ >= scaled_.height())
        offsetY_ = static_cast<float>(scaled_.height() - view_.height());
}

void TTm30VectorView::PanView(int dx, int dy) {
    if (scale_ == 0.0f) return;
    // Each limit is the drawn size minus the view, for example 100 for a 400-high drawing in a 300
    // view.
    const int maxX = static_cast<int>(picture_.width() / scale_ - view_.width() + 1e-3f);
    const int maxY = static_cast<int>(picture_.height() / scale_ - view_.height() + 1e-3f);
    // A positive drag lowers the offset, floored at 0, and a negative one raises it, capped at the
    // limit. Example: offset 10 with d = 4 gives 6, and with d = 15 gives 0.
    const auto pan = [](float& offset, int d, int maxOffset) {
        if (d > 0) {
            offset = d <= static_cast<int>(offset) ? offset - d : 0.0f;
        } else {
            offset = std::abs(d) <= static_cast<int>(maxOffset - offset)
                         ? offset - d
                         : static_cast<float>(maxOffset);
        }
    };
    pan(offsetX_, dx, maxX);
    pan(offsetY_, dy, maxY);
}

void TTm30VectorView::SetPoints(const THuePoints& reference, const THuePoints& test) {
    reference_ = reference;
    test_ = test;
    // Compose passes null points until this is first called.
    noData_ = false;
}

QImage TTm30VectorView::Compose(const TVectorOverlayStyle& style) {
    if (view_.isEmpty()) return QImage();
    QImage image(view_, QImage::Format_RGB32);
    image.fill(Qt::white);
    if (scale_ == 0.0f || scaled_.isNull()) return image;
    clampOffsets();
    QPainter p(&image);
    // The picture is drawn at minus the offset, and the overlay gets the drawn size, so hue points
    // land on the same scaled background.
    p.drawImage(QPoint(static_cast<int>(-offsetX_), static_cast<int>(-offsetY_)), scaled_);
    const float w = picture_.width() / scale_;
    const float h = picture_.height() / scale_;
    DrawVectorOverlay(p, view_, w, h, noData_ ? nullptr : &reference_, noData_ ? nullptr : &test_,
                      style);
    return image;
}
