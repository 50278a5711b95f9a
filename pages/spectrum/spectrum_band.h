// A draggable wavelength band of full chart height on a spectrum chart: the
// transmission page shows the band whose mean it reports, places it from its
// centre and width, and lets the user drag it.
#pragma once

#include <QPointF>
#include <QString>

#include "colour/wavelength_color.h"

class QAreaSeries;
class QChart;

struct TRangeMark {
    QString Name;        // "range_mark"
    int Wavelength = 0;  // nm: the band start at creation, the centre after a placement
    TColor Colour = 0;
    QAreaSeries* Series = nullptr;  // owned by the chart
};

class TOmlexSptmArea {
public:
    // The chart (not owned) owns the band's series; the owner attaches it.
    explicit TOmlexSptmArea(QChart* chart);
    TOmlexSptmArea(const TOmlexSptmArea&) = delete;
    TOmlexSptmArea& operator=(const TOmlexSptmArea&) = delete;

    void CreateMark();
    // A new band series from `startNm` to startNm + 50 nm at height 100, in
    // the colour, its outline pen hidden; owned by the chart, not attached.
    QAreaSeries* NewMarkSeries(const TRangeMark& mark, int startNm, TColor colour);
    // Re-centres the one band (the name is not used).
    void SetMark(const QString& name, int centreNm, int halfWidthNm);
    void SetRangeMark(int centreNm, int halfWidthNm);
    // Mouse-down at chart position (x, y): ends a drag (pen back to width w),
    // else picks up the shown band when it is under the mouse (pen w + 1).
    void ChartMouseDown(double x, double y, int penWidth);
    // While dragging: re-centres the band under the cursor (chart position),
    // read through the chart's first series and kept inside its x axis.
    void DragMark(int halfWidthNm, const QPointF& cursor);

    bool Dragging() const { return dragging_; }
    const TRangeMark& Mark() const { return mark_; }

private:
    QChart* chart_;
    bool dragging_ = false;
    QAreaSeries* dragged_ = nullptr;
    TRangeMark mark_;
};
