// The images that pages draw their pictures into, at the pixel density of
// the screen that shows them: at 150 % or 200 % the picture is drawn with
// that many more pixels, not enlarged from the 100 % one.
#pragma once

#include <QImage>
#include <QSize>
#include <cmath>

// An image for a picture of `size` window pixels at `ratio` screen pixels
// per window pixel: it holds size x ratio pixels and carries the ratio, so a
// painter draws on it (and a widget shows it) in window pixels. A null image
// for an empty size; a ratio that is no number or below 1 counts as 1.
inline QImage DenseImage(QSize size, qreal ratio) {
    if (size.isEmpty()) return QImage();
    if (!std::isfinite(ratio) || ratio < 1) ratio = 1;
    QImage image(QSize(static_cast<int>(std::lround(size.width() * ratio)),
                       static_cast<int>(std::lround(size.height() * ratio))),
                 QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    return image;
}
