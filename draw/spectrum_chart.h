// The spectrum curve with its wavelength-coloured fill, as the spectrum page
// and the reports draw it: the area under the curve, each point in the
// display colour of its own wavelength (WavelengthToColor), 20 % transparent
// unless the caller says otherwise. The reports draw it
// inside a whole chart with its value grid, wavelength labels and titles.
#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <vector>

#include "draw/chart_style.h"

class QPainter;

struct TSpectrumCurve {
    std::vector<QPointF> Points;  // (nm, value) by rising wavelength
    std::vector<float> ColourNm;  // the wavelength whose colour point i takes
    std::vector<QColor> Colours;  // when set: the colour of point i, instead of ColourNm's
    double Opacity = 0.8;
};

// Where (nm, value) lands: x0..x1 nm across the plot, y0..y1 up it.
struct TSpectrumFrame {
    QRectF Plot;
    double X0 = 380, X1 = 780, Y0 = 0, Y1 = 1;
    QPointF ToPixel(double nm, double value) const;
};

// The area under the curve down to the value 0, clipped to the plot; each
// point's colour fills the band from halfway to the point before to halfway
// to the point after. Values that are not finite or are the missing mark
// -999 count as 0.
void DrawSpectrumFill(QPainter& p, const TSpectrumFrame& frame, const TSpectrumCurve& curve);

struct TSpectrumChart {
    TSpectrumCurve Curve;
    double X0 = 380, X1 = 780;  // the wavelength axis
    double Top = 0;             // the value axis' top; 0: fitted above the highest value
    QString Title;              // above the plot ("mWm-2")
    QString BottomTitle;        // under the wavelength labels ("wavelength(nm)")
    double TickNm = 20;         // a wavelength label every TickNm
};

// The whole chart in box: background, value grid and labels, wavelength
// labels, the titles and the fill.
void DrawSpectrumChart(QPainter& p, const QRectF& box, const TSpectrumChart& chart,
                       const TChartStyle& style);
