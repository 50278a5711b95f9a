// The CRI bar frame of the quick view: R1 to R15 of one measurement as
// horizontal bars in their own colours, R1 at the top.
#pragma once

#include <QWidget>

class TBarChartView;
struct TSPTankItem;

class TfrmCRI final : public QWidget {
public:
    explicit TfrmCRI(QWidget* owner = nullptr);

    // The item's R1..R15 (all 0 for an item without a result); the value
    // axis ends at 100 and reaches down to the lowest negative bar.
    void ShowCRI(const TSPTankItem* item);
    // Fifteen bars R1..R15 of value 0.
    void ClearCRI();

    TBarChartView* Chart3;
};
