/*
 * Shows the vector view in a widget. fit places a square surface in the panel and passes its size
 * and the screen's pixel ratio to the view. Painting draws the composed surface and a fixed
 * legend, and mouse drags pan the view. The surface is cached and rebuilt only after a change has
 * set dirty_.
 */
#include "pages/tm30/tm30_vector_panel.h"

#include <QMouseEvent>
#include <QPainter>

#include "pages/shared/square_image.h"

TTm30VectorPanel::TTm30VectorPanel(QImage picture, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("sPanel2"));
    setMinimumSize(120, 120);
    view_.SetPicture(std::move(picture));
    // fit must come first, because ResetView needs the scale that SetViewSize derives.
    fit();
    view_.ResetView();
}

void TTm30VectorPanel::fit() {
    imageRect_ = FitSquareImage(width(), height());
    // The ratio is set before the size, and both rebuild the scaled picture, so the second rebuild
    // sees both new values.
    view_.SetPixelRatio(devicePixelRatioF());
    view_.SetViewSize(imageRect_.size());
    dirty_ = true;
}

void TTm30VectorPanel::SetVectorPoints(const THuePoints& reference, const THuePoints& test) {
    view_.SetPoints(reference, test);
    dirty_ = true;
    update();
}

QImage TTm30VectorPanel::Surface() {
    // Composing only when dirty lets repeated paints reuse one image.
    if (dirty_) {
        surface_ = view_.Compose();
        dirty_ = false;
    }
    return surface_;
}

void TTm30VectorPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QImage surface = Surface();
    if (!surface.isNull()) p.drawImage(imageRect_.topLeft(), surface);
    // Legend: "ref" over a line in the reference polygon's colour, "test"
    // over one in the test polygon's.
    const TTm30VectorStyle style = ScreenTm30VectorStyle();
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QPoint(6, 14), QStringLiteral("ref"));
    p.drawText(QPoint(46, 14), QStringLiteral("test"));
    p.setPen(QPen(style.Reference, style.PolygonWidth));
    p.drawLine(6, 20, 36, 20);
    p.setPen(QPen(style.Test, style.PolygonWidth));
    p.drawLine(46, 20, 76, 20);
}

void TTm30VectorPanel::resizeEvent(QResizeEvent*) {
    fit();
    update();
}

void TTm30VectorPanel::mousePressEvent(QMouseEvent* event) {
    dragging_ = true;
    last_ = event->position().toPoint();
}

void TTm30VectorPanel::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return;
    const QPoint at = event->position().toPoint();
    // The delta is taken from the last event, not from the press, so each move pans only by its
    // own step.
    view_.PanView(at.x() - last_.x(), at.y() - last_.y());
    last_ = at;
    dirty_ = true;
    update();
}

void TTm30VectorPanel::mouseReleaseEvent(QMouseEvent*) { dragging_ = false; }
