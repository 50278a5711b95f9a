// The view of the TM-30 colour vector graphic on the TM-30 page: the fit of
// the drawing surface in its panel, the background picture scaled to it and
// the pan, kept by TTm30VectorView without widgets. The graphic itself is
// DrawTm30VectorGraphic, which the report draws too.
#pragma once

#include <QImage>
#include <QSize>

#include "draw/tm30_vector.h"

// Fit, pan and composition of the vector view.
class TTm30VectorView {
public:
    // The background picture (a null picture draws nothing).
    void SetPicture(QImage picture);
    const QImage& Picture() const { return picture_; }
    // Size of the drawing surface; recomposes the scaled picture.
    void SetViewSize(QSize size);
    QSize ViewSize() const { return view_; }
    // Screen pixels per view pixel (1 at 100 %): the scaled picture and the
    // composed view hold that many more pixels (pages/shared/dense_image.h).
    void SetPixelRatio(qreal ratio);
    // Centres the picture (offsets) for the present view size.
    void ResetView();
    // Moves the picture by a drag of (dx, dy) view pixels, held within the
    // scaled picture.
    void PanView(int dx, int dy);
    void SetPoints(const THuePoints& reference, const THuePoints& test);
    bool NoData() const { return noData_; }
    float OffsetX() const { return offsetX_; }
    float OffsetY() const { return offsetY_; }
    float Scale() const { return scale_; }
    // The view as shown: background at the pan offset, grid, polygons and
    // arrows in the page's style.
    QImage Compose();

private:
    void scaleBackground();
    void clampOffsets();

    QImage picture_;
    QImage scaled_;
    QSize view_;
    qreal ratio_ = 1;
    float scale_ = 0.0f;
    float offsetX_ = 0.0f;
    float offsetY_ = 0.0f;
    THuePoints reference_{};
    THuePoints test_{};
    bool noData_ = true;
};
