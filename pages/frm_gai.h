// The GAI frame of the quick view: one measurement as a point of CRI Ra
// (across, 0..100) and GAI (up, 0..120), with the recommended region
// CRI 80..100, GAI 80..100 marked.
#pragma once

#include <QChartView>

class QAreaSeries;
class QLineSeries;
class QScatterSeries;
class QValueAxis;
struct TSPTankItem;

class TfrmGAI final : public QWidget {
public:
    explicit TfrmGAI(QWidget* owner = nullptr);

    // The marked region and its four lines, drawn again from nothing.
    void DrawReference();
    // The item's point (Ra, GAI), a GAI above 120 at 120; no point when a
    // value is missing or not a number.
    void ShowGAI(const TSPTankItem* item);
    // Removes the point.
    void ClearGAI();

    QChartView* Chart4;
    QAreaSeries* sArea;
    QLineSeries* Series1;
    QLineSeries* Series2;
    QLineSeries* Series3;
    QLineSeries* Series4;
    QScatterSeries* GAI;
    QValueAxis* AxisCri;
    QValueAxis* AxisGai;
};
