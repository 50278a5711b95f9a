/*
 * Draws the radar background with no polygon, either onto a given painter or into a new image of
 * the requested size.
 */
#include "pages/cri/cri_radar.h"

#include <QPainter>

#include "draw/cri_radar.h"
#include "pages/shared/dense_image.h"

void DrawCriRadarBackground(QPainter& painter, const QRect& target) {
    DrawCriRadar(painter, QRectF(target), ScreenCriRadarStyle(), nullptr);
}

QImage CriRadarBackground(int width, int height, qreal ratio) {
    if (width < 1 || height < 1) return QImage();
    QImage image = DenseImage(QSize(width, height), ratio);
    // The fill colours the area outside the square.
    image.fill(ScreenCriRadarStyle().Background);
    QPainter painter(&image);
    DrawCriRadarBackground(painter, QRect(0, 0, width, height));
    return image;
}
