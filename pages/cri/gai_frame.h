// The GAI frame of the quick view: one measurement as a point of CRI Ra
// (across, 0..100) and GAI (up, 0..120), with the recommended region
// CRI 80..100, GAI 80..100 marked; drawn by DrawGaiDiagram.
#pragma once

#include <QPointF>
#include <QWidget>
#include <optional>

#include "draw/gai_diagram.h"

struct TSPTankItem;

class TfrmGAI final : public QWidget {
public:
    explicit TfrmGAI(QWidget* owner = nullptr);

    // Draws the marked region and its four lines again, with the point.
    void DrawReference();
    // The item's point (Ra, GAI), a GAI above 120 at 120; no point when a
    // value is missing or not a number.
    void ShowGAI(const TSPTankItem* item);
    // Removes the point.
    void ClearGAI();
    // The point shown (CRI Ra, GAI).
    const std::optional<QPointF>& Point() const { return point_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QPointF> point_;
};
