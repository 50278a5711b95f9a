/*
 * Keeps the vector view's state without widgets. Each setter stores its input and rebuilds the
 * scaled background, whose scale is picture width over view width, so the picture spans the view's
 * full width. ResetView and PanView move the offsets that place the scaled picture. Compose clamps
 * those offsets, then hands the picture, the offsets and the points to DrawTm30VectorGraphic on a
 * white image of the view size at the pixel ratio.
 */
#include "pages/tm30/tm30_vector.h"

#include <QPainter>
#include <cmath>

#include "pages/shared/dense_image.h"

void TTm30VectorView::SetPicture(QImage picture) {
    picture_ = std::move(picture);
    scaleBackground();
}

void TTm30VectorView::SetViewSize(QSize size) {
    view_ = size;
    scaleBackground();
}

void TTm30VectorView::SetPixelRatio(qreal ratio) {
    if (ratio == ratio_) return;
    ratio_ = ratio;
    scaleBackground();
}

void TTm30VectorView::scaleBackground() {
    scaled_ = QImage();
    // Example: a 600-pixel-wide picture in a 300-wide view gives scale 2. A view of zero width
    // gives 0, which the later methods treat as nothing to draw.
    scale_ = view_.width() > 0
                 ? static_cast<float>(picture_.width()) / static_cast<float>(view_.width())
                 : 0.0f;
    if (scale_ == 0.0f || picture_.isNull()) return;
    // A hair over the quotient, so a picture that fits exactly is not one pixel short.
    const int w = static_cast<int>(picture_.width() / scale_ + 1e-3f);
    const int h = static_cast<int>(picture_.height() / scale_ + 1e-3f);
    if (w <= 0 || h <= 0) return;
    // The scaled picture is made at the dense image's pixel size and tagged with its ratio, so it
    // covers w by h view pixels with ratio times as many device pixels.
    const QImage dense = DenseImage(QSize(w, h), ratio_);
    scaled_ = picture_.scaled(dense.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled_.setDevicePixelRatio(dense.devicePixelRatio());
}

void TTm30VectorView::ResetView() {
    if (scale_ == 0.0f) return;
    offsetX_ = (view_.width() - picture_.width() / scale_) / 2.0f;
    offsetY_ = (view_.height() - picture_.height() / scale_) / 2.0f;
}

void TTm30VectorView::clampOffsets() {
    if (scaled_.isNull()) return;
    // The scaled picture holds ratio times more pixels, so the limits compare in view pixels
    // through its device-independent size.
    const QSize scaled = scaled_.deviceIndependentSize().toSize();
    if (view_.width() + offsetX_ > scaled.width())
        offsetX_ = static_cast<float>(scaled.width() - view_.width());
    if (view_.height() + offsetY_ >= scaled.height())
        offsetY_ = static_cast<float>(scaled.height() - view_.height());
}

void TTm30VectorView::PanView(int dx, int dy) {
    if (scale_ == 0.0f) return;
    const int maxX = static_cast<int>(picture_.width() / scale_ - view_.width() + 1e-3f);
    const int maxY = static_cast<int>(picture_.height() / scale_ - view_.height() + 1e-3f);
    // A positive drag lowers the offset, floored at 0: offset 10 with d 4 gives 6, and with d 15
    // gives 0. A negative drag raises it, capped at the maximum: offset 90 with maximum 100 and d
    // −20 gives 100.
    const auto pan = [](float& offset, int d, int maxOffset) {
        if (d > 0) {
            offset = d <= static_cast<int>(offset) ? offset - d : 0.0f;
        } else {
            offset = std::abs(d) <= static_cast<int>(maxOffset - offset)
                         ? offset - d
                         : static_cast<float>(maxOffset);
        }
    };
    pan(offsetX_, dx, maxX);
    pan(offsetY_, dy, maxY);
}

void TTm30VectorView::SetPoints(const THuePoints& reference, const THuePoints& test) {
    reference_ = reference;
    test_ = test;
    // Compose passes null points until the first call here.
    noData_ = false;
}

QImage TTm30VectorView::Compose() {
    if (view_.isEmpty()) return QImage();
    QImage image = DenseImage(view_, ratio_);
    image.fill(Qt::white);
    if (scale_ == 0.0f || scaled_.isNull()) return image;
    clampOffsets();
    QPainter p(&image);
    const QSizeF drawing(picture_.width() / scale_, picture_.height() / scale_);
    DrawTm30VectorGraphic(p, QRectF(QPointF(0, 0), QSizeF(view_)), scaled_, drawing,
                          QPointF(offsetX_, offsetY_), noData_ ? nullptr : &reference_,
                          noData_ ? nullptr : &test_, ScreenTm30VectorStyle());
    return image;
}
