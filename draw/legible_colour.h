// Colours that read on their ground: the contrast ratio of two colours by
// their relative luminance (as the web's accessibility guidelines measure
// it), and a colour moved towards white or black, keeping its hue, until it
// stands out from a ground by a given ratio (4.5 for text, 3 for other marks).
#pragma once

#include <QColor>

inline constexpr double kTextContrast = 4.5;
inline constexpr double kMarkContrast = 3.0;

// The relative luminance of an opaque colour, 0 (black) to 1 (white).
double RelativeLuminance(const QColor& colour);
// (lighter + 0.05) / (darker + 0.05), 1 to 21.
double ContrastRatio(const QColor& a, const QColor& b);
// `colour` itself when it stands out from `ground` by `ratio`; else mixed
// with white on a dark ground (with black on a light one) just as far as
// it needs to (its alpha kept).
QColor LegibleOn(const QColor& colour, const QColor& ground, double ratio);
// White or black, whichever stands out more from `colour`: the edge of a mark
// drawn over a ground of many colours (a diagram). Where the ground is close
// to the mark's colour the edge stands out, elsewhere the mark itself.
QColor EdgeAround(const QColor& colour);
// How far apart two opaque colours look: the distance of their CIE L*a*b*
// coordinates (CIE 1976 delta E; about 2 is the least difference seen, 30
// and more tells two curves apart at a glance).
double ColourDifference(const QColor& a, const QColor& b);
