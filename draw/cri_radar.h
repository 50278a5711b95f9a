// The CRI radar: a 16-sided chart of one coloured sector per spoke ("CRI" at
// the top, R1 to R15 clockwise after it), rings at equal steps up to 100,
// the spoke names outside, and the measured polygon with its vertices (each
// over a pixel-wide edge of EdgeAround of its colour, as they cross dark and
// light sectors). The screen and the report each keep their own geometry
// and colours (the style); the vertices are the caller's (each has its own
// rounding).
#pragma once

#include <QColor>
#include <QPoint>
#include <QRectF>
#include <array>

class QPainter;

// The colours of R1 to R15 (CRI bars, radar sectors).
extern const std::array<QColor, 15> kCriColours;

struct TCriRadarStyle {
    double RadiusFactor = 0.7425;  // the value 100 at this fraction of the half side
    bool CornersOnSpokes = false;  // the rings' corners on the spokes, else between them
    int Rings = 4;                 // dashed rings at equal steps, the last solid
    double OuterPen = 2;           // the solid ring's width
    QColor Background{0x3B, 0x3B, 0x3B};
    QColor RingColour{0x60, 0x60, 0x60};
    Qt::PenStyle SpokeStyle = Qt::DotLine;
    QColor CriSector{0xE6, 0xE6, 0xE6};
    int SectorLighter = 100;  // QColor::lighter of the sectors
    QColor LabelColour = Qt::white;
    QString LabelFamily = QStringLiteral("DejaVu Sans");
    double LabelDivisor = 28;  // label pixel size: side / divisor (at least 8)
    double LabelRadius = 0;    // of the half side; 0: halfway between the edge and the side
    QColor LineColour{0x3B, 0x3B, 0x3B};
    QColor PointColour = Qt::blue;
};
TCriRadarStyle ScreenCriRadarStyle();
TCriRadarStyle PaperCriRadarStyle();

// Draws the radar into the square of side min(width, height) at box's top
// left; vertices (in the square's pixels, Ra last) null draws the
// background only.
void DrawCriRadar(QPainter& p, const QRectF& box, const TCriRadarStyle& style,
                  const std::array<QPoint, 16>* vertices);
