/*
 * Shows a diagram's bitmap over a dark fill and passes press, move and release, as integer
 * positions, to the attached diagram, which repaints the view through its painted callback.
 */
#include "pages/cie/cie_image_view.h"

#include <QMouseEvent>
#include <QPainter>

#include "pages/cie/cie_diagram.h"

TCieImageView::TCieImageView(QWidget* parent) : QWidget(parent) {
    // paintEvent fills the whole rect, so Qt does not need to clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TCieImageView::SetDiagram(TOmlexCIE* diagram) {
    diagram_ = diagram;
    if (diagram_) diagram_->SetPaintedCallback([this] { update(); });
}

void TCieImageView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0x3B, 0x3B, 0x3B));
    if (!bitmap_.isNull()) p.drawImage(0, 0, bitmap_);
}

void TCieImageView::mousePressEvent(QMouseEvent* event) {
    if (diagram_)
        diagram_->BeginDrag(event->position().toPoint().x(), event->position().toPoint().y());
}

void TCieImageView::mouseMoveEvent(QMouseEvent* event) {
    if (diagram_)
        diagram_->DragTo(event->position().toPoint().x(), event->position().toPoint().y());
}

void TCieImageView::mouseReleaseEvent(QMouseEvent*) {
    if (diagram_) diagram_->EndDrag();
}
