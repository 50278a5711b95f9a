// The CRI radar's background: a 16-sided chart with one coloured sector per
// spoke ("CRI" at the top, R1 to R15 clockwise after it), dashed rings at
// 25, 50, 75 and 100 and the spoke labels outside. Drawn for any size; the
// value 100 lies on the outer corners (TCriRadarGeometry).
#pragma once

#include <QImage>

class QPainter;
class QRect;

// Draws the background into the square of side min(width, height) at the
// top left of `target`'s size (the radar's own pictures are square).
void DrawCriRadarBackground(QPainter& painter, const QRect& target);
// The background as a picture of that size (empty for a side below 1), at
// `ratio` screen pixels per window pixel (see pages/shared/dense_image.h).
QImage CriRadarBackground(int width, int height, qreal ratio = 1);
