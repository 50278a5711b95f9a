/*
 * Keeps the bound item and redraws its radar each time an item is bound or the frame resizes. Both
 * labels share one centred square. The hidden Image1 holds a background image cached by size and
 * pixel ratio, and DrawRadar reads the square's size back from Image1 before painting the visible
 * composition for Image2.
 */
#include "pages/cri/cri_radar_frame.h"

#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <array>

#include "app/store/sp_tank_q.h"
#include "draw/cri_radar.h"
#include "pages/cri/cri_radar.h"
#include "pages/cri/cri_rules.h"
#include "pages/shared/dense_image.h"

TTfrmCRI2::TTfrmCRI2(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("TfrmCRI2"));
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->hide();
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setScaledContents(false);
}

void TTfrmCRI2::ShowItem(const TSPTankItem* item) {
    item_ = item;
    DrawRadar();
}

void TTfrmCRI2::FrameCanResize(int newWidth, int newHeight) {
    const int side = std::max(0, std::min(newWidth, newHeight));
    // For example, a 300 by 200 frame gives side 200 at (50, 0).
    const QRect square(newWidth / 2 - side / 2, newHeight / 2 - side / 2, side, side);
    Image1->setGeometry(square);
    Image2->setGeometry(square);
    DrawRadar();
}

void TTfrmCRI2::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FrameCanResize(event->size().width(), event->size().height());
}

void TTfrmCRI2::DrawRadar() {
    const int w = Image1->width();
    const int h = Image1->height();
    // An empty square clears the picture instead of drawing into a null image.
    if (w < 1 || h < 1) {
        composition_ = QImage();
        Image2->clear();
        return;
    }
    // The background is drawn once per size, both pictures at the screen's
    // pixel density.
    const qreal ratio = devicePixelRatioF();
    if (background_.deviceIndependentSize() != QSizeF(w, h) ||
        background_.devicePixelRatio() != ratio) {
        background_ = CriRadarBackground(w, h, ratio);
        Image1->setPixmap(QPixmap::fromImage(background_));
    }
    // The composition is made afresh on each call and drawn whole by DrawCriRadar, with the
    // sixteen vertices only when the result has a usable Ra.
    composition_ = DenseImage(QSize(w, h), ratio);
    QPainter p(&composition_);
    p.fillRect(QRect(0, 0, w, h), ScreenCriRadarStyle().Background);
    if (item_ && item_->Result && TCriRadarGeometry::HasPolygon(*item_->Result)) {
        const TCriRadarGeometry g(w, h);
        std::array<QPoint, TCriRadarGeometry::kSpokes> points;
        for (int i = 0; i < TCriRadarGeometry::kSpokes; ++i)
            points[i] = g.Vertex(i, TCriRadarGeometry::SpokeValue(*item_->Result, i));
        DrawCriRadar(p, QRectF(0, 0, w, h), ScreenCriRadarStyle(), &points);
    } else {
        DrawCriRadar(p, QRectF(0, 0, w, h), ScreenCriRadarStyle(), nullptr);
    }
    p.end();
    Image2->setPixmap(QPixmap::fromImage(composition_));
}
