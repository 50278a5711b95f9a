// The chromaticity diagram, CIE 1931 (x, y) or CIE 1976 (u', v'), as the
// pages and the reports draw it: the background with the spectral locus, the
// Planckian locus and its isotemperature lines (both from the colour
// engine's Planck functions), an optional grid and the point marks, all
// placed by one chromaticity-to-pixel mapping (TCieMapping). The caller
// chooses the size, the part shown (a zoom) and the style.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <functional>
#include <vector>

class QPainter;

// Kind 0: CIE 1931 (x, y); kind 1: CIE 1976 (u', v').
constexpr int kCieKind1931 = 0;
constexpr int kCieKind1976 = 1;

// Maps chromaticity onto a diagram picture of width W and height H: with
// m = min(W, H) the origin lies m * 32 / 512 in from the left edge and
// m * 20 / 512 up from the bottom edge, and 1.0 of both axes at the right and
// top edges. Zoomed, the same picture is enlarged and moved so that a given
// chromaticity lands on a given pixel.
class TCieMapping {
public:
    TCieMapping(double width, double height);
    // The same mapping enlarged `factor` times, chromaticity (c1, c2) at `at`.
    TCieMapping Zoomed(double factor, double c1, double c2, QPointF at) const;
    // The same mapping moved by (dx, dy) pixels.
    TCieMapping Moved(double dx, double dy) const;
    // The pixel position before truncation.
    QPointF ToPixelF(double c1, double c2) const;
    // The pixel, truncated toward zero; false (and nothing written) when the
    // position is not finite or lies more than a million pixels out, so that
    // no integer overflows.
    bool ToPixel(double c1, double c2, int& px, int& py) const;
    // The chromaticity at a pixel position (the inverse of ToPixelF).
    QPointF ToChromaticity(double px, double py) const;
    // Where the whole diagram picture lies.
    QRectF PictureRect() const;
    // Pixels per unit of chromaticity on each axis.
    double UnitX() const { return unitX_; }
    double UnitY() const { return unitY_; }

private:
    TCieMapping() = default;
    QPointF origin_;  // the pixel of chromaticity (0, 0)
    double unitX_ = 0, unitY_ = 0;
    QRectF picture_;
};

// A chromaticity on the diagram of the kind from CIE 1931 (x, y).
QPointF CieDiagramPoint(int kind, double x, double y);

// One point of the Planckian locus on a diagram of the kind.
struct TPlanckPoint {
    float Kelvin, C1, C2;
};
// The Planckian locus from 1000 K to 29950 K in steps of 50 K (580 points),
// from SpcPlanckXy; computed once per kind.
inline constexpr int kPlanckLocusPoints = 580;
const std::vector<TPlanckPoint>& PlanckianLocus(int kind);

// An isotemperature line on a diagram of the kind: its locus point and the
// unit direction of the line there (toward positive Duv), both in the
// diagram's coordinates, and its label ("2857K").
struct TIsotemperatureLine {
    int Kelvin;
    QPointF Point;
    QPointF Direction;
    QString Text;
};
// The lines of 50, 100, ... 600 mired (20000 K down to 1667 K): normal to
// the locus in CIE 1960 (u, v), as the correlated colour temperature reads
// them, the locus point from SpcPlanckXy.
std::vector<TIsotemperatureLine> IsotemperatureLines(int kind);

// One point mark: a cross centred on the chromaticity, in its colour over a
// slightly wider edge of EdgeAround(Colour), so that it shows on any colour
// of the diagram.
struct TCieMark {
    double C1 = 0, C2 = 0;  // x, y (CIE 1931) or u', v' (CIE 1976)
    QColor Colour = Qt::blue;
    double Width = 2;  // pen width
};

// True when a mark at (c1, c2) can be drawn: both coordinates finite and
// no further than 10 from 0; DrawCieDiagram leaves out any other mark.
bool CieMarkDrawable(double c1, double c2);

struct TCieDiagramStyle {
    QColor Backdrop{0x3B, 0x3B, 0x3B};  // where the background picture does not reach
    QPen SpectralLocus{Qt::NoPen};      // the outline of the spectral locus and purple line
    QPen Planckian{QColor(255, 0, 0), 2};
    bool Antialiasing = false;
    // Isotemperature lines: IsotemperatureHalf pixels either side of the
    // locus, the label LabelDistance pixels out along the line, turned by
    // 10 degrees, written along the line.
    bool Isotemperature = false;
    QPen IsotemperaturePen{Qt::black, 2};
    double IsotemperatureHalf = 30;
    double LabelDistance = 70;
    QFont LabelFont;
    // A grid every tenth of both axes, labelled "0" to "0.9" right of the
    // vertical lines at the bottom and above the horizontal lines at the left.
    bool Grid = false;
    QPen GridPen{QColor(160, 160, 164), 1, Qt::DotLine};
    QFont GridFont;
    QColor GridText = Qt::black;
    char DecimalSeparator = '.';
    double MarkHalf = 10;  // the cross's half length
};

// Draws the diagram of the kind through the mapping: the background picture
// stretched over the mapping's picture rectangle (the program's own drawing
// of it when null), the spectral locus, the Planckian locus, the
// isotemperature lines, the grid, what `beforeMarks` adds, and the marks.
// Marks that are not finite or lie further than 10 out are left out.
// Only the part inside the painter's clip is drawn.
void DrawCieDiagram(QPainter& p, int kind, const TCieMapping& map, const QImage& background,
                    const TCieDiagramStyle& style, const std::vector<TCieMark>& marks,
                    const std::function<void(QPainter&)>& beforeMarks = {});

// The background of a diagram: a square picture of the given side with the
// spectral locus of the CIE 1931 2 degree observer closed by the purple line,
// filled with the colour of each chromaticity, on 0x3B3B3B, drawn to
// TCieMapping. No grid, no labels. A null image for a side below 1.
QImage DrawCieBackground(int kind, int side);
// "images/cie1931.jpg" or "images/cie1976.jpg" (relative to the resources).
QString CieBackgroundFile(int kind);
