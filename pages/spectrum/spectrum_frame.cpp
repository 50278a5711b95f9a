/*
 * Builds the spectrum page and routes its controls to the chart control. The page has a dark tool
 * bar (REL, FIT and ABS scaling buttons, the maximum box, the Mark and μmol check boxes, the plant
 * button and the Show Peak switch) over a vertical splitter holding the chart view and the marker
 * grid. The chart control (TOmlexSptm) is made by the first Bind over this page's chart and grid.
 * Until then every handler, AddItem and the event filter return without acting. Scaling choices go
 * through rules_ first, which returns a view saying what to show, and then to the chart control.
 * Each change ends by placing the peak marker again and checking the scaling button that matches
 * the chart's mode.
 */
#include "pages/spectrum/spectrum_frame.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSplitter>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "app/settings/sp_lang.h"
#include "app/store/sp_tank_q.h"
#include "app/window/language_texts.h"
#include "app/window/message_boxes.h"
#include "app/window/run_guarded.h"
#include "base/text_util.h"
#include "colour/number_text.h"
#include "colour/records.h"
#include "colour/result_ops.h"
#include "dialogs/dialog_factory.h"
#include "dialogs/plant_dialogs.h"
#include "dialogs/switch_button.h"
#include "pages/shared/elided_label.h"
#include "pages/shared/enter_key.h"
#include "pages/shared/table_keys.h"

namespace {

const QColor kDark(0x3B, 0x3B, 0x3B);

// The background is filled only with autoFillBackground on, so the dark window colour shows behind
// children that do not paint their own.
void PaintDark(QWidget* w) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, kDark);
    pal.setColor(QPalette::WindowText, Qt::white);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

// The buttons' pictures: 0 REL (a curve touching a fixed top), 1 FIT (a
// curve with the axis fitted to it), 2 ABS (a curve under a fixed scale),
// 3 plant (a leaf).
QImage ButtonPicture(int picture, int side) {
    // The image starts transparent, so only the strokes show on the button.
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The pictures are drawn on a 24 by 24 grid whatever the side: with side 48 the factor is 2
    // and the point (12, 6) lands at (24, 12).
    p.scale(side / 24.0, side / 24.0);
    const QColor curve(0x4F, 0xC3, 0xF7);
    const QColor mark(0xF0, 0xF0, 0xF0);
    // The bell curve is shared by the three scaling pictures; its top is at y 6, and translated by
    // (0, 2) or (1, 2) its top is at y 8.
    QPainterPath bell;
    bell.moveTo(3, 20);
    bell.cubicTo(8, 20, 9, 6, 12, 6);
    bell.cubicTo(15, 6, 16, 20, 21, 20);
    switch (picture) {
        // REL: the dashed line at y 6 touches the bell's top at y 6.
        case 0:
            p.setPen(QPen(mark, 1.5, Qt::DashLine));
            p.drawLine(QPointF(2, 6), QPointF(22, 6));
            p.setPen(QPen(curve, 2));
            p.drawPath(bell);
            break;
        // FIT: the bell's top drops to y 8, and a two-headed arrow from y 3 to y 21 stands for the
        // axis fitted to it.
        case 1:
            p.setPen(QPen(curve, 2));
            p.drawPath(bell.translated(0, 2));
            p.setPen(QPen(mark, 1.5));
            p.drawLine(QPointF(3, 3), QPointF(3, 21));
            p.drawLine(QPointF(1, 6), QPointF(3, 3));
            p.drawLine(QPointF(5, 6), QPointF(3, 3));
            p.drawLine(QPointF(1, 18), QPointF(3, 21));
            p.drawLine(QPointF(5, 18), QPointF(3, 21));
            break;
        // ABS: a fixed top line at y 3 with ticks at 3, 9 and 15 sits above the bell's top at y 8.
        case 2:
            p.setPen(QPen(mark, 1.5));
            p.drawLine(QPointF(2, 3), QPointF(22, 3));
            for (int y : {3, 9, 15}) p.drawLine(QPointF(2, y), QPointF(5, y));
            p.drawLine(QPointF(2, 3), QPointF(2, 21));
            p.setPen(QPen(curve, 2));
            p.drawPath(bell.translated(1, 2));
            break;
        // Any picture number other than 0, 1 or 2 draws the leaf.
        default: {
            QPainterPath leaf;
            leaf.moveTo(4, 20);
            leaf.cubicTo(4, 8, 12, 3, 21, 3);
            leaf.cubicTo(21, 12, 16, 20, 4, 20);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x4C, 0xAF, 0x50));
            p.drawPath(leaf);
            p.setPen(QPen(QColor(0xDC, 0xED, 0xC8), 1.2));
            p.drawLine(QPointF(4, 20), QPointF(17, 7));
            break;
        }
    }
    return image;
}

QToolButton* PictureButton(QWidget* parent, const char* name, int picture, const char* hint,
                           bool checkable) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(QIcon(QPixmap::fromImage(ButtonPicture(picture, 24))));
    b->setIconSize(QSize(24, 24));
    b->setToolTip(QString::fromLatin1(hint));
    b->setCheckable(checkable);
    // Checkable buttons are also auto-exclusive, so REL, FIT and ABS, which share the tool bar as
    // parent, act as one radio group; the non-checkable plant button stays out of it.
    b->setAutoExclusive(checkable);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return b;
}

// The labels are children of the chart view and placed at fixed pixel positions over the plot;
// white text keeps them readable on the dark chart theme.
QLabel* ChartLabel(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(pal);
    return l;
}

}  // namespace

TfrmSptm::TfrmSptm(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("frmSptm"));
    buildForm();
    // Before Bind there is no chart control, so this call sets nothing; Bind sets the titles once
    // it has made the control.
    SetAxisTitles(kSptmRel);
}

TfrmSptm::~TfrmSptm() {
    // The chart control unhooks itself from the grid first.
    sptm_.reset();
}

void TfrmSptm::buildForm() {
    // The tool bar is added before the splitter so it sits on top; handlers are connected last
    // because they need every widget built first.
    PaintDark(this);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    buildToolBar(page);
    buildChartAndMarkPanel(page);
    connectHandlers();
}

void TfrmSptm::buildToolBar(QVBoxLayout* page) {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("plTool"));
    auto* tools = new QHBoxLayout(bar);
    tools->setContentsMargins(4, 2, 4, 2);
    ssbREL = PictureButton(bar, "ssbREL", 0, "Regularization of the data", true);
    ssbFIT = PictureButton(bar, "ssbFIT", 1, "Fit the data to include all data to chart", true);
    ssbABS = PictureButton(bar, "ssbABS", 2, "Set the fixed Y value to chart ", true);
    ssbREL->setText(QStringLiteral("REL"));
    ssbFIT->setText(QStringLiteral("FIT"));
    ssbABS->setText(QStringLiteral("ABS"));
    // REL starts checked to match the chart control's default mode kSptmRel.
    ssbREL->setChecked(true);
    cbSptmMaxValue = new QComboBox(bar);
    cbSptmMaxValue->setObjectName(QStringLiteral("cbSptmMaxValue"));
    MakeTypedNumberBox(cbSptmMaxValue);
    // A typed value is not added to the list; Enter handles it through cbSptmMaxValueReturn
    // instead.
    cbSptmMaxValue->setInsertPolicy(QComboBox::NoInsert);
    cbSptmMaxValue->setToolTip(QStringLiteral("Set the max Y value to chart "));
    cbSptmMaxValue->setMinimumWidth(80);
    srbMark = new QCheckBox(QStringLiteral("Mark"), bar);
    srbMark->setObjectName(QStringLiteral("srbMark"));
    srbMark->setChecked(true);
    cbMircomolchk = new QCheckBox(QStringLiteral("μmol"), bar);
    cbMircomolchk->setObjectName(QStringLiteral("cbMircomolchk"));
    cbMircomolchk->setToolTip(QStringLiteral("Set umol mode"));
    btdoumol = PictureButton(bar, "btdoumol", 3, "Selcet plant line to chart", false);
    btdoumol->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The plant button shows only while μmol is on (cbMircomolchkClick).
    btdoumol->hide();
    // The caption under the switch gives up room last, cut with the whole
    // text as its tool tip (a long translation in a narrow window).
    sLabel1 = new TElidedLabel(QStringLiteral("Show Peak"), bar);
    sLabel1->setObjectName(QStringLiteral("sLabel1"));
    sSliderShowPeak = new TSwitchButton(bar);
    sSliderShowPeak->setObjectName(QStringLiteral("sSliderShowPeak"));
    sSliderShowPeak->setProperty(kSliderCaptionOn, QStringLiteral("On"));
    sSliderShowPeak->setProperty(kSliderCaptionOff, QStringLiteral("Off"));
    sSliderShowPeak->setChecked(false);
    for (QWidget* w : std::initializer_list<QWidget*>{ssbREL, ssbFIT, ssbABS, cbSptmMaxValue,
                                                      srbMark, cbMircomolchk, btdoumol})
        tools->addWidget(w);
    // The stretch pushes the Show Peak caption and the switch to the right end of the bar.
    tools->addStretch(1);
    tools->addWidget(sLabel1);
    tools->addWidget(sSliderShowPeak);
    page->addWidget(bar);
    // The filter gives the box's FocusIn to cbSptmMaxValueEnter, so the rules see the text the box
    // had before editing.
    cbSptmMaxValue->installEventFilter(this);
    OnEnterKey(cbSptmMaxValue, [this] { RunGuarded([this] { cbSptmMaxValueReturn(); }); });
}

void TfrmSptm::buildChartAndMarkPanel(QVBoxLayout* page) {
    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    // The chart is made without a parent; the view below takes it over.
    chart_ = new QChart;
    chart_->setTheme(QChart::ChartThemeDark);
    chart_->legend()->hide();
    chart_->setBackgroundRoundness(0);
    Chart1 = new QChartView(chart_, Splitter1);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setRenderHint(QPainter::Antialiasing);
    // The chart takes the mouse only: no Tab stop that would show nothing.
    Chart1->setFocusPolicy(Qt::NoFocus);
    // Mouse tracking sends moves without a pressed button. A drag is picked up by one press and
    // ended by the next, so DragMarker must receive plain moves.
    Chart1->viewport()->setMouseTracking(true);
    Chart1->viewport()->installEventFilter(this);
    slbPeak = ChartLabel(Chart1, "slbPeak", QStringLiteral("Peak:"));
    slPeak = ChartLabel(Chart1, "slPeak", QString());
    slbWidth = ChartLabel(Chart1, "slbWidth", QStringLiteral("△width:"));
    slWidth = ChartLabel(Chart1, "slWidth", QString());
    slbplant = ChartLabel(Chart1, "slbplant", QString());
    slbPeak->move(70, 10);
    slPeak->move(110, 10);
    slbWidth->move(70, 28);
    slWidth->move(130, 28);
    slbplant->move(70, 46);
    slbplant->resize(220, 18);
    // The peak and width captions and the plant label stay hidden until SearchPeak or the μmol and
    // plant handlers show them; slPeak stays visible but starts empty.
    for (QLabel* l : {slbPeak, slbWidth, slWidth, slbplant}) l->hide();

    plMark = new QWidget(Splitter1);
    plMark->setObjectName(QStringLiteral("plMark"));
    auto* markLayout = new QVBoxLayout(plMark);
    markLayout->setContentsMargins(0, 0, 0, 0);
    StringGrid1 = new QTableWidget(plMark);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    // Grid presses arrive in viewport coordinates, which is what GridMouseDown takes.
    StringGrid1->viewport()->installEventFilter(this);
    LetTabLeaveTable(StringGrid1);
    markLayout->addWidget(StringGrid1);
    Splitter1->addWidget(Chart1);
    Splitter1->addWidget(plMark);
    // Only the chart grows with the window; the marker panel keeps its share.
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
    Splitter1->setChildrenCollapsible(false);
    // The grid's header rows and a few curves; the chart takes the rest.
    StringGrid1->verticalHeader()->setDefaultSectionSize(20);
    StringGrid1->horizontalHeader()->setDefaultSectionSize(84);
    Chart1->setMinimumHeight(160);
    plMark->setMinimumHeight(60);
    // The splitter shares the height about 1000 to 170 at first, within the minimums set above.
    Splitter1->setSizes({1000, 170});
    page->addWidget(Splitter1, 1);
}

void TfrmSptm::connectHandlers() {
    // Every handler runs guarded: nothing thrown leaves a slot.
    const auto guarded = [](auto f) { return [f] { RunGuarded(f); }; };
    connect(ssbREL, &QToolButton::clicked, this, guarded([this] { ssbRELClick(); }));
    connect(ssbFIT, &QToolButton::clicked, this, guarded([this] { ssbFITClick(); }));
    connect(ssbABS, &QToolButton::clicked, this, guarded([this] { ssbABSClick(); }));
    // activated fires whenever a list entry is chosen, even the same one, and applies it straight
    // to the chart as the absolute maximum.
    connect(cbSptmMaxValue, &QComboBox::activated, this,
            guarded([this] { cbSptmMaxValueCloseUp(); }));
    connect(cbMircomolchk, &QCheckBox::clicked, this, guarded([this] { cbMircomolchkClick(); }));
    connect(btdoumol, &QToolButton::clicked, this, guarded([this] { btdoumolClick(); }));
    connect(sSliderShowPeak, &QAbstractButton::clicked, this,
            guarded([this] { sSliderShowPeakChanging(); }));
    connect(srbMark, &QCheckBox::clicked, this, guarded([this] { srbMarkClick(); }));
}

void TfrmSptm::Bind(TSPTankQMgr* list, TSpLang* lang, const IniFile* langFile) {
    // Only the first Bind makes the chart control and stores the list. Later calls keep both and
    // only rebind the rules, turn the peak switch off and take the new language sources.
    if (!sptm_) {
        list_ = list;
        sptm_ = std::make_unique<TOmlexSptm>(chart_, StringGrid1, nullptr, list);
        SetAxisTitles(sptm_->Mode);
        // This also sets the chart to REL and checks the REL button.
        FillMaxValueList();
        // The marker panel follows the Mark check box, which starts checked.
        ShowMarkPanel(srbMark->isChecked());
    }
    rules_.Bind();
    // The switch, captions and values are reset, so a bound page starts with no peak shown.
    sSliderShowPeak->setChecked(false);
    slbPeak->hide();
    slbWidth->hide();
    slPeak->clear();
    slWidth->clear();
    lang_ = lang;
    langFile_ = langFile;
}

void TfrmSptm::AddItem(TSPTankItem* item) {
    // Items added before Bind are dropped, not queued.
    if (!sptm_) return;
    sptm_->AddItem(item);
    // The new item's peak is searched at once, so the peak marker is placed or hidden for it.
    SearchPeak(item);
}

void TfrmSptm::FillMaxValueList() {
    // The box is refilled from the rules' list at kMaxListStart and disabled; applyScaling enables
    // it again when the rules' view asks for it.
    cbSptmMaxValue->clear();
    cbSptmMaxValue->addItems(TSptmPageRules::MaxValueList());
    cbSptmMaxValue->setCurrentIndex(TSptmPageRules::kMaxListStart);
    if (sptm_) sptm_->SetRelative();
    cbSptmMaxValue->setEnabled(false);
    showScalingMode();
}

// The scaling buttons show the chart's mode (REL before there is a chart):
// a button pressed by a click the chart did not follow is released.
void TfrmSptm::showScalingMode() {
    // Before Bind the mode is taken as REL.
    const int mode = sptm_ ? sptm_->Mode : kSptmRel;
    (mode == kSptmFit ? ssbFIT : mode == kSptmAbs ? ssbABS : ssbREL)->setChecked(true);
}

float TfrmSptm::ReadMaxValue() const {
    // The box's text, listed or typed, goes to TSptmPageRules::MaxValueOrOne.
    const int index = cbSptmMaxValue->currentIndex();
    const QString text =
        index >= 0 && cbSptmMaxValue->itemText(index) == cbSptmMaxValue->currentText()
            ? cbSptmMaxValue->itemText(index)
            : cbSptmMaxValue->currentText();
    return TSptmPageRules::MaxValueOrOne(text);
}

void TfrmSptm::SetAxisTitles(int mode) {
    if (!sptm_) return;
    // The left title depends on both the mode and the μmol check box, so it is set again after
    // either changes.
    sptm_->AxisY()->setTitleText(TSptmPageRules::LeftAxisTitle(mode, cbMircomolchk->isChecked()));
    sptm_->AxisX()->setTitleText(QStringLiteral("Wavelength (nm)"));
}

void TfrmSptm::ShowMarkPanel(bool on) { plMark->setVisible(on); }

void TfrmSptm::SearchPeak(TSPTankItem* item) {
    if (!sptm_) return;
    // The old peak marker is hidden first, so it goes away even when no new peak is placed below.
    sptm_->HideFixedMarkers();
    // A measurement read without its spectrum has no peak to mark.
    if (!rules_.ShowPeak() || !item || !item->Result || !item->Result->Spectrum ||
        SpcValidCount(item->Result->Spectrum) <= 0) {
        slPeak->clear();
        slbPeak->hide();
        return;
    }
    TPeakWidth peak{};
    SpcFindPeakAndHalfWidth(item->Result->Spectrum, &peak);
    // The caption rounds the peak wavelength while the marker below truncates it: a peak at 532.6
    // nm shows 533 but the marker stands at 532.
    slPeak->setText(QString::number(std::round(static_cast<double>(peak.PeakWl)), 'f', 0));
    slPeak->adjustSize();
    slbPeak->show();
    // In ABS the marker height uses the maximum in the box; the other modes pass 1 with the last
    // fit maximum and the axis top.
    const float height = TSptmPageRules::PeakMarkerHeight(
        sptm_->Mode, sptm_->Mode == kSptmAbs ? ReadMaxValue() : 1.0f, sptm_->LastFitMax(),
        sptm_->YAxisMax());
    // A peak wavelength that is not finite puts the marker at 0. The clamp to plus or minus 1e9
    // keeps the conversion to int in range.
    const double wl =
        std::isfinite(peak.PeakWl) ? std::trunc(static_cast<double>(peak.PeakWl)) : 0.0;
    sptm_->PlaceMarker(QStringLiteral("Peak"), static_cast<int>(std::clamp(wl, -1e9, 1e9)), height);
    // The value is placed 5 pixels right of its caption, after adjustSize has given it its width.
    slPeak->move(slbPeak->x() + slbPeak->width() + 5, slPeak->y());
}

void TfrmSptm::showCurrent() {
    // Only called after applyScaling has checked the control exists; with no current item nothing
    // is shown or searched.
    if (TSPTankItem* item = sptm_->CurrentItem()) {
        sptm_->ShowItem(FieldText(item->Name));
        SearchPeak(item);
    }
}

// The three scaling buttons: the fill and plant curve cleared, the chart
// scaled, the current curve shown and its peak searched again.
void TfrmSptm::applyScaling(int mode) {
    // Without a chart only the buttons are reset to REL, which releases the one just clicked.
    if (!sptm_) {
        showScalingMode();
        return;
    }
    const TSptmScalingView view = rules_.ChooseScaling(mode, sptm_->Umol);
    // The fill and plant curve are cleared before rescaling; the plant curve comes back below only
    // when the rules' view asks for it.
    sptm_->ClearFill();
    sptm_->ClearPlantCurve();
    if (view.HidePlantLabel) slbplant->hide();
    if (mode == kSptmRel) {
        sptm_->SetRelative();
    } else if (mode == kSptmFit) {
        sptm_->SetFit();
    } else {
        // ABS takes the box's maximum both as the chart's absolute maximum and as its scale.
        const float v = ReadMaxValue();
        sptm_->SetAbsoluteMax(v);
        sptm_->SetAbsolute(v);
    }
    // The current curve is shown again and its peak marker placed at a height for the new scaling.
    showCurrent();
    if (view.ShowPlantCurve) {
        sptm_->ShowPlantCurve(rules_.PlantIndex());
        slbplant->show();
    }
    cbSptmMaxValue->setEnabled(view.MaxListEnabled);
    SetAxisTitles(mode);
    // The checked button follows the chart's mode as it now stands, not the button that was
    // clicked.
    showScalingMode();
}

void TfrmSptm::ssbRELClick() { applyScaling(kSptmRel); }

void TfrmSptm::ssbFITClick() { applyScaling(kSptmFit); }

void TfrmSptm::ssbABSClick() { applyScaling(kSptmAbs); }

void TfrmSptm::cbSptmMaxValueCloseUp() {
    // Unlike Enter, a list choice bypasses the rules' check of the text.
    if (sptm_) sptm_->SetAbsoluteMax(ReadMaxValue());
}

void TfrmSptm::cbSptmMaxValueEnter() { rules_.MaxValueEntered(cbSptmMaxValue->currentText()); }

// Enter: the rules decide from the typed text. An accepted value becomes the chart's absolute
// maximum; otherwise a warning is shown and the box gets back the text in force.
void TfrmSptm::cbSptmMaxValueReturn() {
    const std::optional<float> v = rules_.MaxValueReturned(cbSptmMaxValue->currentText());
    if (v) {
        if (sptm_) sptm_->SetAbsoluteMax(*v);
        return;
    }
    const char* refusal = TSptmPageRules::MaxValueRefusal(cbSptmMaxValue->currentText());
    // The refusal key comes from the rules; when they give none, the general positive-integer
    // message is shown.
    MessageBoxes().ShowWarning(
        message(QLatin1String(refusal ? refusal : "M_VIEW_INPUT_POSITIVE_INTEGER")));
    // The maximum in force, the axis's, comes back (not the text the box had
    // when it got the focus, which an Enter since may have replaced).
    cbSptmMaxValue->setEditText(TextInForce(cbSptmMaxValue));
}

void TfrmSptm::cbMircomolchkClick() {
    if (!sptm_) return;
    const bool on = cbMircomolchk->isChecked();
    // Umol is set before applyScaling, so the rules' scaling choice and the left title both see
    // μmol mode.
    sptm_->Umol = on;
    btdoumol->setVisible(on);
    slbplant->setVisible(on);
    // The mode to apply after the switch comes from ScalingAfterUmol, given the current mode.
    applyScaling(TSptmPageRules::ScalingAfterUmol(sptm_->Mode));
    // The curves are recomputed as photon flux (or back), and the markers are redrawn against the
    // new values.
    sptm_->ReplotAll();
    sptm_->RedrawMarkers();
}

int TfrmSptm::choosePlantCurve() {
    // The dialog used is this page's own if set, else the shared PlantSet, else one made here
    // once, parented to the window and kept for later choices.
    TPlantSet* dialog = plantDialog_ ? plantDialog_ : PlantSet;
    if (!dialog) {
        if (!ownPlantDialog_) ownPlantDialog_ = std::make_unique<TPlantSet>(window());
        dialog = ownPlantDialog_.get();
    }
    dialog->ShowModal();
    // The index is read after the modal dialog closes.
    return dialog->SelectedCurve;
}

void TfrmSptm::btdoumolClick() {
    if (!sptm_) return;
    const TSptmPlantView view = rules_.ChoosePlant(choosePlantCurve());
    // The old plant curve is always cleared; the new one is drawn only while REL is active, and
    // otherwise the label is left as it was.
    sptm_->ClearPlantCurve();
    if (!rules_.RelActive()) return;
    // ShowPlantCurve returns false for an index outside 0..4, and then the label is cleared and
    // hidden.
    if (view.TryCurve && sptm_->ShowPlantCurve(rules_.PlantIndex())) {
        slbplant->setText(view.Label);
        slbplant->show();
    } else {
        slbplant->clear();
        slbplant->hide();
    }
}

void TfrmSptm::sSliderShowPeakChanging() {
    // The switch takes the state returned by the rules' toggle, so switch and rules never
    // disagree.
    sSliderShowPeak->setChecked(rules_.TogglePeak());
    // With no current item the switch changes but no marker moves.
    if (sptm_ && sptm_->CurrentItem()) SearchPeak(sptm_->CurrentItem());
}

void TfrmSptm::srbMarkClick() { ShowMarkPanel(srbMark->isChecked()); }

void TfrmSptm::PlacePlantLabel() {
    QPalette pal = slbplant->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    slbplant->setPalette(pal);
    // The plant label's x is lined up with the Show Peak caption's left edge, mapped from the tool
    // bar through the form into the chart view's coordinates; its y is kept.
    const QPoint left = sLabel1->mapTo(this, QPoint(0, 0));
    slbplant->move(Chart1->mapFrom(this, left).x(), slbplant->y());
}

QString TfrmSptm::message(const QString& key) const {
    // The language object is preferred; without it the message is looked up in the language file
    // under the code ENG.
    if (lang_) return lang_->GetMessage(key);
    return LanguageMessage(langFile_, key, QStringLiteral("ENG"));
}

void TfrmSptm::ApplyLanguage(const QString& code) {
    // Without a language file the captions keep the texts they were built with.
    if (!langFile_) return;
    // The text rules are built once, on the first call, and shared by every page after.
    static const TTextMember member = [] {
        TTextMember m;
        TTextRule slider;
        slider.ClassName = QStringLiteral("TsSlider");
        slider.Switch = true;
        slider.HintDefault = QStringLiteral("TsSlider");
        TTextRule label = MakeTextRule("TsLabel", true, false);
        label.OnlyPrefixes = {QStringLiteral("sLabel1"), QStringLiteral("slbPeak")};
        m.Rules = {slider, label, MakeTextRule("TsCheckBox", true, true),
                   MakeTextRule("TsSpeedButton", true, true, true)};
        m.Tail = {{QStringLiteral("cbMircomolchk"), QString(), QStringLiteral("μmol")}};
        return m;
    }();
    const std::vector<TComponent> components = {
        {ssbREL, QStringLiteral("TsSpeedButton")}, {ssbFIT, QStringLiteral("TsSpeedButton")},
        {ssbABS, QStringLiteral("TsSpeedButton")}, {cbMircomolchk, QStringLiteral("TsCheckBox")},
        {srbMark, QStringLiteral("TsCheckBox")},   {sLabel1, QStringLiteral("TsLabel")},
        {slbPeak, QStringLiteral("TsLabel")},      {slPeak, QStringLiteral("TsLabel")},
        {slbplant, QStringLiteral("TsLabel")},     {sSliderShowPeak, QStringLiteral("TsSlider")},
    };
    // The tool bar's layout sizes the captions (a cut one keeps its place).
    ApplyFormTexts(member, this, components, langFile_, code);
    // The μmol caption is set again after the file's texts, so it never changes with the language.
    cbMircomolchk->setText(QStringLiteral("μmol"));
    // The check boxes keep the room their captions need (the style's size
    // hint falls a few pixels short of some): the cut caption is Show Peak's.
    for (QCheckBox* box : {srbMark, cbMircomolchk}) {
        // The room a check box needs is indicator plus spacing plus the caption's width without
        // its mnemonic ampersand. For example, 13 + 4 + 40 = 57 wins over a size hint of 55.
        const int mark = box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) +
                         box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box);
        QString caption = box->text();
        caption.remove(QLatin1Char('&'));
        box->setMinimumWidth(std::max(box->sizeHint().width(),
                                      mark + box->fontMetrics().horizontalAdvance(caption)));
    }
    // The switch repaints so its new On and Off captions show.
    sSliderShowPeak->update();
}

bool TfrmSptm::eventFilter(QObject* watched, QEvent* event) {
    // Events are handled inside RunGuarded, and nothing is handled before Bind.
    RunGuarded([&] {
        if (!sptm_) return;
        if (watched == Chart1->viewport()) {
            if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseMove)
                return;
            // View positions go through the scene into chart coordinates, the units ChartMouseDown
            // and DragMarker expect; presses pass pen width 2, so a picked marker is drawn at 3.
            const QPointF at =
                chart_->mapFromScene(Chart1->mapToScene(static_cast<QMouseEvent*>(event)->pos()));
            if (event->type() == QEvent::MouseButtonPress)
                sptm_->ChartMouseDown(at.x(), at.y(), 2);
            else
                sptm_->DragMarker(at);
        } else if (watched == StringGrid1->viewport() &&
                   event->type() == QEvent::MouseButtonPress) {
            const QPoint at = static_cast<QMouseEvent*>(event)->pos();
            sptm_->GridMouseDown(at.x(), at.y());
        } else if (watched == cbSptmMaxValue && event->type() == QEvent::FocusIn) {
            cbSptmMaxValueEnter();
        }
    });
    // The event always goes on to the base filter, so the chart, grid and box still receive their
    // presses, moves and focus.
    return QWidget::eventFilter(watched, event);
}
