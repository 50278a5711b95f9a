// Pictures drawn by the program: the start picture of the splash window and
// the tab images, used when no picture file is installed.
#pragma once

#include <QImage>
#include <QString>

// The start picture (size of the splash window's client area).
QImage DrawStartPicture(int width, int height);
// The tab image of the page-control image list by index (0..19); a blank
// image for other indexes.
QImage DrawTabImage(int index);
// Name of a tab image ("device-3", ...); empty outside 0..19.
QString TabImageName(int index);
// A picture file when it exists and loads; a null image otherwise (logged).
QImage LoadPictureFile(const QString& path);
