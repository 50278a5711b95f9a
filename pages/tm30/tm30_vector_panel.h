// The panel of the TM-30 colour vector graphic: a square drawing surface
// centred in the panel, the "ref" and "test" legend, and dragging.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include "pages/tm30/tm30_vector.h"

class TTm30VectorPanel final : public QWidget {
public:
    // The background picture: the installed one, else the wheel drawn here.
    explicit TTm30VectorPanel(QImage picture, QWidget* parent = nullptr);

    void SetVectorPoints(const THuePoints& reference, const THuePoints& test);
    // Where the drawing surface sits in the panel.
    QRect ImageRect() const { return imageRect_; }
    const TTm30VectorView& View() const { return view_; }
    // The surface as drawn now.
    QImage Surface();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void fit();

    TTm30VectorView view_;
    QRect imageRect_;
    QImage surface_;
    bool dirty_ = true;
    bool dragging_ = false;
    QPoint last_;
};
