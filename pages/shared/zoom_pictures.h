// The zoom button pictures, drawn by the program: 0 "zoomin", 1 "zoomout",
// 2 "fit".
#pragma once

#include <QColor>
#include <QImage>

// A transparent square picture of the given side drawn in the ink (light
// for dark panels, dark for the pages' light ground); a null image for
// another index or a side below 8.
QImage DrawZoomPicture(int index, int side, const QColor& ink = QColor(0xE8, 0xE8, 0xE8));
