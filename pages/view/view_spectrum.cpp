/*
 * Wraps the spectrum chart frame in a pane with no margins, and keeps beside it the added names,
 * the shown and highlighted names, the current item and the filled item. The view can ask about
 * these without querying the chart. Each call first updates this state, then passes the change on
 * to the chart when frame_->Sptm() returns one. Without a chart, the sets still change. The
 * removal methods also clear the current and fill pointers of the items whose names they remove.
 */
#include "pages/view/view_spectrum.h"

#include <QVBoxLayout>

#include "app/store/sp_tank_q.h"
#include "pages/spectrum/spectrum_chart.h"
#include "pages/spectrum/spectrum_frame.h"

TViewSpectrum::TViewSpectrum(QWidget* parent) : QWidget(parent), frame_(new TfrmSptm(this)) {
    setObjectName(QStringLiteral("frmSptm1"));
    auto* layout = new QVBoxLayout(this);
    // No margins, so the frame fills the whole pane.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame_);
}

void TViewSpectrum::SetCurrentItem(TSPTankItem* item) {
    current_ = item;
    // The chart is told as well, so the page and the chart act on the same item. Without a chart,
    // only the pane's pointer changes.
    if (TOmlexSptm* chart = frame_->Sptm()) chart->SetCurrentItem(item);
}

void TViewSpectrum::Bind(TSPTankQMgr* list, TSpLang* lang, const IniFile* langFile) {
    frame_->Bind(list, lang, langFile);
}

void TViewSpectrum::ApplyLanguage(const QString& code) { frame_->ApplyLanguage(code); }

void TViewSpectrum::AddItem(TSPTankItem* item) {
    if (!item) return;
    const QString name = FieldText(item->Name);
    // known_ holds every added name until it is removed. ShowItem consults it before recording a
    // name as shown.
    known_.insert(name);
    shown_.insert(name);
    // The item becomes current here, but the chart is not given it through SetCurrentItem. Only
    // the frame's AddItem receives the item.
    current_ = item;
    frame_->AddItem(item);
}

void TViewSpectrum::ReplotItem(TSPTankItem* item) {
    if (TOmlexSptm* chart = frame_->Sptm(); chart && item) chart->ReplotItem(item);
}

void TViewSpectrum::ShowItem(const QString& name) {
    // A name never added, or already removed, is not recorded as shown. The chart is still asked
    // to show it.
    if (known_.contains(name)) shown_.insert(name);
    if (TOmlexSptm* chart = frame_->Sptm()) chart->ShowItem(name);
}

void TViewSpectrum::HideItem(const QString& name) {
    shown_.remove(name);
    // current_ is cleared whichever curve is hidden, not only when the hidden curve is the current
    // one.
    current_ = nullptr;
    if (TOmlexSptm* chart = frame_->Sptm()) chart->HideItem(name);
}

void TViewSpectrum::RemoveItem(const QString& name) {
    known_.remove(name);
    shown_.remove(name);
    highlighted_.remove(name);
    if (current_ && FieldText(current_->Name) == name) current_ = nullptr;
    if (fill_ && FieldText(fill_->Name) == name) fill_ = nullptr;
    if (TOmlexSptm* chart = frame_->Sptm()) chart->RemoveItem(name);
}

void TViewSpectrum::HideAllItems() {
    // With no curves added, nothing changes: the current item stays and the chart is not called.
    if (known_.isEmpty()) return;
    shown_.clear();
    current_ = nullptr;
    if (TOmlexSptm* chart = frame_->Sptm()) chart->HideAllItems();
}

void TViewSpectrum::RemoveItems(const QSet<QString>& names) {
    for (const QString& name : names) {
        known_.remove(name);
        shown_.remove(name);
        highlighted_.remove(name);
    }
    // The current and fill pointers are compared by name once, after all names have left the sets.
    if (current_ && names.contains(FieldText(current_->Name))) current_ = nullptr;
    if (fill_ && names.contains(FieldText(fill_->Name))) fill_ = nullptr;
    if (TOmlexSptm* chart = frame_->Sptm()) chart->RemoveItems(names);
}

void TViewSpectrum::BeginUpdate() {
    if (TOmlexSptm* chart = frame_->Sptm()) chart->BeginUpdate();
}

void TViewSpectrum::EndUpdate() {
    if (TOmlexSptm* chart = frame_->Sptm()) chart->EndUpdate();
}

void TViewSpectrum::RemoveAllItems() {
    known_.clear();
    shown_.clear();
    highlighted_.clear();
    current_ = nullptr;
    fill_ = nullptr;
    if (TOmlexSptm* chart = frame_->Sptm()) chart->RemoveAllItems();
}

void TViewSpectrum::SetItemColor(const QString& name, std::int32_t color) {
    // The 32-bit colour is passed to the chart as a TColor.
    if (TOmlexSptm* chart = frame_->Sptm()) chart->SetItemColor(name, static_cast<TColor>(color));
}

void TViewSpectrum::ToggleHighlight(const QString& name) {
    // The chart highlights one curve at a time.
    const bool on = !highlighted_.contains(name);
    // For example, with {A} highlighted, toggling B gives {B}. Toggling B again gives an empty
    // set.
    highlighted_.clear();
    if (on) highlighted_.insert(name);
    if (TOmlexSptm* chart = frame_->Sptm()) chart->ToggleHighlight(name);
}

void TViewSpectrum::ClearFill() {
    fill_ = nullptr;
    if (TOmlexSptm* chart = frame_->Sptm()) chart->ClearFill();
}

void TViewSpectrum::ShowFill(TSPTankItem* item) {
    fill_ = item;
    if (TOmlexSptm* chart = frame_->Sptm(); chart && item) chart->ShowFill(item);
}

void TViewSpectrum::HideFixedMarkers() {
    if (TOmlexSptm* chart = frame_->Sptm()) chart->HideFixedMarkers();
}

void TViewSpectrum::SearchPeak(TSPTankItem* item) {
    if (item) frame_->SearchPeak(item);
}

void TViewSpectrum::RefreshMarkerGrid() {
    if (TOmlexSptm* chart = frame_->Sptm()) chart->RefreshMarkerGrid();
}
