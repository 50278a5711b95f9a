// The zoom button pictures, drawn by the program: 0 "zoomin", 1 "zoomout",
// 2 "fit".
#pragma once

#include <QImage>

// A transparent square picture of the given side; a null image for another
// index or a side below 8.
QImage DrawZoomPicture(int index, int side);
