// The ring a control shows while it has the focus and the user moves the
// focus with the keyboard: black dashes over a white line, two pixels wide.
// White and black stand 21:1 apart, so on any ground (a light page, the dark
// view page, a tab's picture, a button's face) one of the two stands out by
// at least 4.58:1; and the broken line differs at a glance from the solid
// frame in the highlight's colour that marks a checked button.
#pragma once

#include <QRectF>

class QPainter;

inline constexpr int kFocusRingWidth = 2;

// Along the inside of `rect` (its corners rounded by `radius`).
void DrawFocusRing(QPainter& p, const QRectF& rect, double radius = 0);
