// The thin widget that shows a chromaticity diagram's image and hands the
// mouse to the diagram (any button drags).
#pragma once

#include <QImage>
#include <QWidget>

class TOmlexCIE;

class TCieImageView : public QWidget {
    Q_OBJECT
public:
    explicit TCieImageView(QWidget* parent = nullptr);
    // The image the diagram draws into: the view's size at the screen's pixel
    // density (see dense_image.h).
    QImage& Bitmap() { return bitmap_; }
    // The diagram that gets the mouse (not owned); null: none.
    void SetDiagram(TOmlexCIE* diagram);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage bitmap_;
    TOmlexCIE* diagram_ = nullptr;
};
