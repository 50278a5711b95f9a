/*
 * Keeps one draggable band on a chart as a borderless area series under a two-point upper line at
 * height 100. The constructor builds the series through CreateMark. SetMark and SetRangeMark
 * replace the upper line's two points around a centre. ChartMouseDown toggles a drag, picking the
 * band up only when the mouse maps into its span and height. DragMark then re-centres it at the
 * cursor's wavelength. The owner must attach the series to the chart before any pick-up can
 * succeed.
 */
#include "pages/spectrum/spectrum_band.h"

#include <QAreaSeries>
#include <QChart>
#include <QLineSeries>
#include <QPen>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "pages/shared/chart_cursor.h"

namespace {
// The transmission chart is scaled in percent.
constexpr double kBandHeight = 100;
constexpr int kInitialStartNm = 560;
constexpr int kInitialWidthNm = 50;
constexpr TColor kBandColour = 0xFFFF00;

// TColor holds red in its low byte and blue in its third: 0xFFFF00 gives red 0, green 255 and blue
// 255.
QColor ToQColor(TColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
}  // namespace

TOmlexSptmArea::TOmlexSptmArea(QChart* chart) : chart_(chart) { CreateMark(); }

void TOmlexSptmArea::CreateMark() {
    mark_.Name = QStringLiteral("range_mark");
    mark_.Wavelength = kInitialStartNm;
    mark_.Colour = kBandColour;
    mark_.Series = NewMarkSeries(mark_, kInitialStartNm, kBandColour);
}

QAreaSeries* TOmlexSptmArea::NewMarkSeries(const TRangeMark& mark, int startNm, TColor colour) {
    auto* upper = new QLineSeries;
    upper->append(startNm, kBandHeight);
    upper->append(startNm + kInitialWidthNm, kBandHeight);
    auto* series = new QAreaSeries(upper);
    upper->setParent(series);
    series->setParent(chart_);  // owned by the chart until the owner attaches it
    series->setName(mark.Name);
    series->setColor(ToQColor(colour));
    QPen pen = series->pen();
    pen.setStyle(Qt::NoPen);
    series->setPen(pen);
    return series;
}

// A centre of 560 and half width of 25 give points at 535 and 585, and Wavelength then holds the
// centre rather than the start.
void TOmlexSptmArea::SetMark(const QString&, int centreNm, int halfWidthNm) {
    QLineSeries* upper = mark_.Series->upperSeries();
    upper->replace(QList<QPointF>{QPointF(centreNm - halfWidthNm, kBandHeight),
                                  QPointF(centreNm + halfWidthNm, kBandHeight)});
    mark_.Wavelength = centreNm;
}

void TOmlexSptmArea::SetRangeMark(int centreNm, int halfWidthNm) {
    SetMark(mark_.Name, centreNm, halfWidthNm);
}

void TOmlexSptmArea::ChartMouseDown(double x, double y, int penWidth) {
    if (dragging_) {
        QPen pen = mark_.Series->pen();
        pen.setWidth(penWidth);
        mark_.Series->setPen(pen);
        // A second mouse-down always ends the drag wherever it lands, and it puts the pen width
        // back first.
        dragged_ = nullptr;
        dragging_ = false;
        return;
    }
    QAreaSeries* band = mark_.Series;
    // A band that is hidden or not attached to this chart is never picked up.
    if (!band->isVisible() || band->chart() != chart_ || !chart_) return;
    // Hit: inside the band's span and height at the mouse.
    const QPointF v = chart_->mapToValue(QPointF(x, y), band);
    const auto points = band->upperSeries()->points();
    if (points.size() < 2 || !std::isfinite(v.x()) || !std::isfinite(v.y())) return;
    if (v.x() < points.front().x() || v.x() > points.back().x() || v.y() < 0 || v.y() > kBandHeight)
        return;
    if (!chart_->plotArea().contains(QPointF(x, y))) return;
    dragging_ = true;
    dragged_ = band;
    QPen pen = band->pen();
    pen.setWidth(penWidth + 1);
    band->setPen(pen);
}

void TOmlexSptmArea::DragMark(int halfWidthNm, const QPointF& cursor) {
    if (!dragging_) return;
    if (const std::optional<int> nm = CursorWavelength(chart_, cursor))
        SetMark(mark_.Name, *nm, halfWidthNm);
}
