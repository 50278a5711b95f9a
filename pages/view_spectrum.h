// The spectrum pane of the measurement view: the curves of the list's
// items, which of them are shown, the highlighted one, the filled one and
// the chart's current item. The view reaches it only through this class, so
// the full spectrum chart frame can take its place without touching the view.
#pragma once

#include <QSet>
#include <QString>
#include <QWidget>

struct TSPTankItem;

class TViewSpectrum : public QWidget {
public:
    explicit TViewSpectrum(QWidget* parent = nullptr);

    // A new curve, shown, then its peak search.
    virtual void AddItem(TSPTankItem* item);
    virtual void ReplotItem(TSPTankItem* item);
    virtual void ShowItem(const QString& name);
    // Hides the curve; the chart then has no current item.
    virtual void HideItem(const QString& name);
    virtual void RemoveItem(const QString& name);
    virtual void SetItemColor(const QString& name, std::int32_t color);
    virtual void ToggleHighlight(const QString& name);
    virtual void ClearFill();
    // The item's spectrum alone as a wavelength-coloured area.
    virtual void ShowFill(TSPTankItem* item);
    virtual void HideFixedMarkers() {}
    virtual void SearchPeak(TSPTankItem* item);

    void SetCurrentItem(TSPTankItem* item) { current_ = item; }
    TSPTankItem* CurrentItem() const { return current_; }
    bool IsShown(const QString& name) const { return shown_.contains(name); }
    bool IsHighlighted(const QString& name) const { return highlighted_.contains(name); }
    const TSPTankItem* FilledItem() const { return fill_; }
    // Peak of the last search (nm; 0 before any).
    float PeakNm() const { return peakNm_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct TCurve {
        QString Name;
        TSPTankItem* Item;
    };
    TCurve* find(const QString& name);

    QList<TCurve> curves_;
    QSet<QString> shown_;
    QSet<QString> highlighted_;
    TSPTankItem* current_ = nullptr;
    TSPTankItem* fill_ = nullptr;
    float peakNm_ = 0.0f;
};
