// The spectrum pane of the measurement view: the spectrum chart frame, and
// what the view needs to know of it (which curves are shown, the highlighted
// one, the filled one, the current item) kept beside the chart.
#pragma once

#include <QSet>
#include <QString>
#include <QWidget>

class IniFile;
class TfrmSptm;
class TSpLang;
class TSPTankQMgr;
struct TSPTankItem;

class TViewSpectrum : public QWidget {
public:
    explicit TViewSpectrum(QWidget* parent = nullptr);

    void Bind(TSPTankQMgr* list, TSpLang* lang, const IniFile* langFile);
    void ApplyLanguage(const QString& code);

    // A new curve, shown, then its peak search; it becomes the chart's current item.
    void AddItem(TSPTankItem* item);
    void ReplotItem(TSPTankItem* item);
    void ShowItem(const QString& name);
    // Hides the curve; the chart then has no current item.
    void HideItem(const QString& name);
    // Every curve hidden; the chart then has no current item.
    void HideAllItems();
    void RemoveItem(const QString& name);
    void RemoveItems(const QSet<QString>& names);
    void RemoveAllItems();
    // The chart's marker grid is refilled once for the changes in between.
    void BeginUpdate();
    void EndUpdate();
    void SetItemColor(const QString& name, std::int32_t color);
    void ToggleHighlight(const QString& name);
    void ClearFill();
    // The item's spectrum alone as a wavelength-coloured area.
    void ShowFill(TSPTankItem* item);
    void HideFixedMarkers();
    void SearchPeak(TSPTankItem* item);
    // The marker grid anew from the curves as they are (after replots).
    void RefreshMarkerGrid();

    // The page's current item, which is also the chart's: the peak display
    // and the scaling buttons act on it.
    void SetCurrentItem(TSPTankItem* item);
    TSPTankItem* CurrentItem() const { return current_; }
    bool IsShown(const QString& name) const { return shown_.contains(name); }
    bool IsHighlighted(const QString& name) const { return highlighted_.contains(name); }
    const TSPTankItem* FilledItem() const { return fill_; }
    TfrmSptm* Frame() const { return frame_; }

private:
    TfrmSptm* frame_;
    QSet<QString> known_;
    QSet<QString> shown_;
    QSet<QString> highlighted_;
    TSPTankItem* current_ = nullptr;
    TSPTankItem* fill_ = nullptr;
};
