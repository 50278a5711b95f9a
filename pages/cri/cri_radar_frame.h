// The CRI radar frame of the quick view: Ra and R1 to R15 of the bound
// measurement as a polygon over the radar background, in the largest square
// centred in the frame. The frame keeps the bound item to draw it again on
// resize: its owner binds none (ShowItem(nullptr)) before that item is freed.
#pragma once

#include <QImage>
#include <QWidget>

class QLabel;
struct TSPTankItem;

// The colour-rendering radar frame.
class TTfrmCRI2 final : public QWidget {
public:
    explicit TTfrmCRI2(QWidget* owner = nullptr);

    // Binds the item (or none) and draws.
    void ShowItem(const TSPTankItem* item);
    // Binds the item (or none) to be drawn by the next DrawRadar.
    void BindItem(const TSPTankItem* item) { item_ = item; }
    const TSPTankItem* BoundItem() const { return item_; }
    // Both images become the square of side min(width, height) centred in the
    // frame; then the radar is drawn again.
    void FrameCanResize(int newWidth, int newHeight);
    // The background stretched over the picture, then the polygon and its
    // vertex marks when an item is bound; the result goes to Image2.
    void DrawRadar();
    // What Image2 shows.
    const QImage& Composition() const { return composition_; }

    QLabel* Image1;  // hidden: the background of the current size
    QLabel* Image2;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    const TSPTankItem* item_ = nullptr;
    QImage background_;
    QImage composition_;
};
