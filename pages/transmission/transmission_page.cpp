
/*
 * Runs the transmission page: it builds a toolbar, a spectrum chart, a transmission chart, a range
 * panel and a memo, then wires every handler through RunGuarded. Each capture goes through the
 * shared page capture into list_, and StoreSpectrum passes it to StoreTransmSpectrum, which fills
 * data_ and returns the ratio curve drawn on the transmission chart. The average shown in
 * transmit_value is either over the chosen start..end (static mode, markers Mark1/Mark2 of area_)
 * or over a band of width_ around a centre (band mode, band_). Saving writes data_ to an .xls
 * file, and loading reads one back into the same template/inspection pair. The constructor must
 * run buildForm before CreateWorkObjects, because the work objects draw into the charts and grid
 * that buildForm creates.
 */
#include "pages/transmission/transmission_page.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "app/capture/dispatch_devices.h"
#include "app/capture/measure_dispatch.h"
#include "app/settings/app_log.h"
#include "app/settings/ini_file.h"
#include "app/settings/sp_lang.h"
#include "app/store/number_check.h"
#include "app/window/memo_edit.h"
#include "app/window/message_boxes.h"
#include "app/window/run_guarded.h"
#include "base/cell_text.h"
#include "colour/records.h"
#include "colour/wavelength_color.h"
#include "device/device.h"
#include "files/text_codec.h"
#include "files/workbook_import.h"
#include "pages/shared/enter_key.h"
#include "pages/shared/exposure_box.h"
#include "pages/shared/exposure_range.h"
#include "pages/shared/page_capture.h"
#include "pages/shared/speed_button.h"
#include "pages/shared/table_keys.h"

namespace {

// Module name given to CapturePageResult for each capture of this page.
constexpr char kModule[] = "transmission";
// Item names of a pair read from a file; finding kLoadTemplate in list_ is how Capture knows the
// data on show came from a load.
const QString kLoadTemplate = QStringLiteral("load_template");
const QString kLoadInspection = QStringLiteral("load_inspection");
// Colours in the TColor layout that ToQColor unpacks: lowest byte red, then green, then blue.
constexpr TColor kTemplateColour = 0x0000FF;
constexpr TColor kInspectionColour = 0x00FF00;
constexpr TColor kRangeLineColour = 0x00FFFF;
constexpr TColor kBandColour = 0xFFFF00;

// Unpacks the low byte as red, the next as green and the third as blue, so kRangeLineColour
// 0x00FFFF gives (255, 255, 0) and kBandColour 0xFFFF00 gives (0, 255, 255).
QColor ToQColor(TColor c, int alpha = 255) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, alpha);
}

// The toolbars' button (a checked one shows it, on the page's dark grey too).
QToolButton* SpeedButton(QWidget* parent, const char* name, const QString& caption,
                         const QString& hint = {}) {
    // Every button of the page, OK buttons included, gets the same 56 x 40 size.
    return NewSpeedButton(parent, name, caption, hint, QSize(56, 40));
}

// Returns the view and hands the new chart back through `chart`; the chart is given to the view at
// construction, so it lives as long as the view.
QChartView* NewChart(QWidget* parent, const char* name, QChart** chart) {
    *chart = new QChart;
    (*chart)->setTheme(QChart::ChartThemeDark);
    (*chart)->legend()->hide();
    (*chart)->setBackgroundRoundness(0);
    auto* view = new QChartView(*chart, parent);
    view->setObjectName(QLatin1String(name));
    view->setRenderHint(QPainter::Antialiasing);
    // The chart takes no key: no Tab stop that would show nothing.
    view->setFocusPolicy(Qt::NoFocus);
    // Keeps both charts readable when the page is short, since they share the spare height.
    view->setMinimumHeight(150);
    return view;
}

}  // namespace

// The averaging and sound pointers are kept rather than copied, so each capture reads their values
// at that moment.
TfrTransm::TfrTransm(QWidget* owner, TSpLang* lang, std::int32_t* averagingCount,
                     std::uint8_t* soundOption, const IniFile* langFile, int edition)
    : QWidget(owner),
      edition_(edition),
      lang_(lang),
      averaging_(averagingCount),
      sound_(soundOption),
      langFile_(langFile) {
    setObjectName(QStringLiteral("frTransm"));
    // Quantities that a model lacks read -999 in this page's items.
    list_.MaskOption = &maskOption_;
    // buildForm creates compareChart_, areaChart_ and StringGrid1, which CreateWorkObjects then
    // hands to the chart objects.
    buildForm();
    CreateWorkObjects();
}

TfrTransm::~TfrTransm() {
    // The chart objects unhook themselves from the grid before it goes.
    compare_.reset();
    // area_ and band_ both draw on areaChart_, so they are released here along with compare_.
    area_.reset();
    band_.reset();
}

void TfrTransm::buildForm() {
    QPalette pal = palette();
    // Dark grey ground with white text; autoFillBackground makes the Window colour actually paint.
    pal.setColor(QPalette::Window, QColor(0x3B, 0x3B, 0x3B));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    QHBoxLayout* tools = buildToolBar();
    buildCharts();
    QHBoxLayout* range = buildRangePanel();
    buildMemo();

    // Both chart groups take stretch 1, so they split any spare height equally while the toolbar,
    // range panel and memo keep their natural height.
    auto* page = new QVBoxLayout(this);
    page->addLayout(tools);
    page->addWidget(sgbTranSpectrum, 1);
    page->addLayout(range);
    page->addWidget(sgbTransmition, 1);
    page->addWidget(sMemoBin);
    // Connected last, once every widget it refers to exists.
    connectHandlers();
}

QHBoxLayout* TfrTransm::buildToolBar() {
    tbtnTranAuto = SpeedButton(this, "tbtnTranAuto", QStringLiteral("Auto\nMode"),
                               QStringLiteral("Automatic Exposure Mode"));
    tbtnTranManual = SpeedButton(this, "tbtnTranManual", QStringLiteral("Manual\nMode"),
                                 QStringLiteral("Manual Exposure Mode"));
    // Auto and Manual are checkable so that ShowExposureMode can show which exposure mode is in
    // force.
    tbtnTranAuto->setCheckable(true);
    tbtnTranManual->setCheckable(true);
    tbtnTranSave = SpeedButton(this, "tbtnTranSave", QStringLiteral("Save\nResult"));
    ssb_clear = SpeedButton(this, "ssb_clear", QStringLiteral("Clear Data"));
    sbtnLoadData = SpeedButton(this, "sbtnLoadData", QStringLiteral("Load file"));
    cbChkExpTime = new QComboBox(this);
    cbChkExpTime->setObjectName(QStringLiteral("cbChkExpTime"));
    MakeTypedNumberBox(cbChkExpTime);
    cbChkExpTime->setInsertPolicy(QComboBox::NoInsert);
    // Allows up to 100 characters in the editable exposure box.
    cbChkExpTime->lineEdit()->setMaxLength(100);
    cbChkExpTime->setToolTip(QStringLiteral("Exposure Time"));
    cbChkExpTime->setMinimumWidth(100);
    tbtnTemplate = SpeedButton(this, "tbtnTemplate", QStringLiteral("Template  "));
    tbtnInspection = SpeedButton(this, "tbtnInspection", QStringLiteral("Inspection"));
    auto* tools = new QHBoxLayout;
    for (QWidget* w :
         std::initializer_list<QWidget*>{tbtnTranAuto, tbtnTranManual, cbChkExpTime, tbtnTemplate,
                                         tbtnInspection, tbtnTranSave, sbtnLoadData, ssb_clear})
        tools->addWidget(w);
    tools->addStretch(1);
    // Enter in the exposure box applies the typed time; the accepted flag it returns is only used
    // by Capture's TakeTypedText.
    OnEnterKey(cbChkExpTime, [this] { RunGuarded([this] { cbChkExpTimeReturn(); }); });
    return tools;
}

// The spectrum chart and the transmission chart, each in its group.
void TfrTransm::buildCharts() {
    sgbTranSpectrum = new QGroupBox(QStringLiteral("Spectrum"), this);
    sgbTranSpectrum->setObjectName(QStringLiteral("sgbTranSpectrum"));
    Chart_compare = NewChart(sgbTranSpectrum, "Chart_compare", &compareChart_);
    (new QVBoxLayout(sgbTranSpectrum))->addWidget(Chart_compare);
    sgbTransmition = new QGroupBox(QStringLiteral("Transmission"), this);
    sgbTransmition->setObjectName(QStringLiteral("sgbTransmition"));
    Chart_area = NewChart(sgbTransmition, "Chart_area", &areaChart_);
    // Tracking lets move events reach the filter with no button held; eventFilter turns presses
    // and moves into Chart_areaMouseDown and Chart_areaMouseMove.
    Chart_area->viewport()->setMouseTracking(true);
    Chart_area->viewport()->installEventFilter(this);
    (new QVBoxLayout(sgbTransmition))->addWidget(Chart_area);
}

// The wavelength range (static or moved around a centre) and the result.
QHBoxLayout* TfrTransm::buildRangePanel() {
    srbStatic_range = new QRadioButton(QStringLiteral("Static range"), this);
    srbStatic_range->setObjectName(QStringLiteral("srbStatic_range"));
    srbDynamic_move = new QRadioButton(QStringLiteral("Dynamic move"), this);
    srbDynamic_move->setObjectName(QStringLiteral("srbDynamic_move"));
    // The same 360..760 nm that CreateWorkObjects puts the markers at before any device is set.
    edtwave_start = new QLineEdit(QStringLiteral("360"), this);
    edtwave_start->setObjectName(QStringLiteral("edtwave_start"));
    edtwave_end = new QLineEdit(QStringLiteral("760"), this);
    edtwave_end->setObjectName(QStringLiteral("edtwave_end"));
    tbtnRangeSure = SpeedButton(this, "tbtnRangeSure", QStringLiteral("OK"));
    slCenter = new QLabel(QStringLiteral("Center :"), this);
    slCenter->setObjectName(QStringLiteral("slCenter"));
    edtCenter = new QLineEdit(this);
    edtCenter->setObjectName(QStringLiteral("edtCenter"));
    tbtnCenterSure = SpeedButton(this, "tbtnCenterSure", QStringLiteral("OK"));
    cbwid = new QComboBox(this);
    cbwid->setObjectName(QStringLiteral("cbwid"));
    MakeTypedNumberBox(cbwid);
    cbwid->setInsertPolicy(QComboBox::NoInsert);
    sgbResult = new QGroupBox(QStringLiteral("result"), this);
    sgbResult->setObjectName(QStringLiteral("sgbResult"));
    // Starts at the text for 0 %, the same text ClearData restores.
    transmit_value = new QLabel(TransmPercentText(0.0f), sgbResult);
    transmit_value->setObjectName(QStringLiteral("transmit_value"));
    QFont big = transmit_value->font();
    big.setPixelSize(28);
    transmit_value->setFont(big);
    (new QVBoxLayout(sgbResult))->addWidget(transmit_value);
    auto* range = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{srbStatic_range, edtwave_start, edtwave_end,
                                                      tbtnRangeSure, srbDynamic_move, slCenter,
                                                      edtCenter, tbtnCenterSure, cbwid})
        range->addWidget(w);
    range->addStretch(1);
    range->addWidget(sgbResult);
    // Enter in the width box checks the typed width as cbwidReturn does.
    OnEnterKey(cbwid, [this] { RunGuarded([this] { cbwidReturn(); }); });
    return range;
}

void TfrTransm::buildMemo() {
    // The memo text is written into the saved file.
    sMemoBin = new QPlainTextEdit(QStringLiteral("Memo:"), this);
    sMemoBin->setObjectName(QStringLiteral("sMemoBin"));
    sMemoBin->setToolTip(QStringLiteral("Memo something here "));
    sMemoBin->setMaximumHeight(48);
    LetTabLeaveMemo(sMemoBin);
    // StringGrid1 is only the grid the TOmlexSptm objects need and is never shown;
    // LetTabLeaveTable still keeps Tab from being trapped in it.
    StringGrid1 = new QTableWidget(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    LetTabLeaveTable(StringGrid1);
    StringGrid1->hide();
}

void TfrTransm::connectHandlers() {
    // Every handler runs guarded: nothing thrown leaves a slot.
    const auto guarded = [](auto f) { return [f] { RunGuarded(f); }; };
    connect(tbtnTranAuto, &QToolButton::clicked, this, guarded([this] { tbtnTranAutoClick(); }));
    connect(tbtnTranManual, &QToolButton::clicked, this,
            guarded([this] { tbtnTranManualClick(); }));
    // Choosing an exposure from the list reads the box again and stores the time.
    connect(cbChkExpTime, &QComboBox::activated, this, guarded([this] { cbChkExpTimeCloseUp(); }));
    connect(tbtnTemplate, &QToolButton::clicked, this, guarded([this] { tbtnTemplateClick(); }));
    connect(tbtnInspection, &QToolButton::clicked, this,
            guarded([this] { tbtnInspectionClick(); }));
    connect(tbtnRangeSure, &QToolButton::clicked, this, guarded([this] { tbtnRangeSureClick(); }));
    // Both radio buttons lead to UpdateRangeMode, which reads only the static one.
    connect(srbStatic_range, &QRadioButton::clicked, this, guarded([this] { UpdateRangeMode(); }));
    connect(srbDynamic_move, &QRadioButton::clicked, this, guarded([this] { UpdateRangeMode(); }));
    connect(tbtnCenterSure, &QToolButton::clicked, this,
            guarded([this] { tbtnCenterSureClick(); }));
    // Enter in a box, or leaving a box whose text was edited, applies its
    // value or refuses it (the value in force shown again).
    connect(edtCenter, &QLineEdit::editingFinished, this,
            guarded([this] { tbtnCenterSureClick(); }));
    // The start and end are one pair: Enter in either applies both, and so
    // does leaving them, but not moving from one to the other, so that a pair
    // OK refuses changes nothing.
    for (QLineEdit* edit : {edtwave_start, edtwave_end}) {
        // Return emits returnPressed and then editingFinished; during that the box still has
        // focus, so the filter below skips the second call and Enter applies the pair once.
        connect(edit, &QLineEdit::returnPressed, this, guarded([this] { tbtnRangeSureClick(); }));
        connect(edit, &QLineEdit::editingFinished, this, guarded([this] {
                    // Focus has already moved when editingFinished fires, so a move from start to
                    // end finds the end focused and applies nothing.
                    if (!edtwave_start->hasFocus() && !edtwave_end->hasFocus())
                        tbtnRangeSureClick();
                }));
    }
    // Choosing a width from the list applies it at once, without the 1..50 check of a typed width.
    connect(cbwid, &QComboBox::activated, this, guarded([this] { cbwidCloseUp(); }));
    connect(tbtnTranSave, &QToolButton::clicked, this, guarded([this] { tbtnTranSaveClick(); }));
    connect(ssb_clear, &QToolButton::clicked, this, guarded([this] { ssb_clearClick(); }));
    connect(sbtnLoadData, &QToolButton::clicked, this, guarded([this] { sbtnLoadDataClick(); }));
}

void TfrTransm::CreateWorkObjects() {
    // compare_ and area_ share list_ and the grid; compare_ draws the captured curves, area_ owns
    // the range markers Mark1/Mark2 and the ratio on the transmission chart, and band_ draws its
    // band on that same chart.
    compare_ = std::make_unique<TOmlexSptm>(compareChart_, StringGrid1, nullptr, &list_);
    compare_->Mode = kSptmFit;  // curves in absolute values, the axis fitted to them
    area_ = std::make_unique<TOmlexSptm>(areaChart_, StringGrid1, nullptr, &list_);
    // The ratio is capped at 100 %, so a fixed 0..100 axis holds every value.
    area_->SetYAxisMax(100);
    band_ = std::make_unique<TOmlexSptmArea>(areaChart_);
    compare_->AxisX()->setTitleText(QStringLiteral("Wavelength (nm)"));
    compare_->AxisY()->setTitleText(QStringLiteral("mWm-2"));
    area_->AxisX()->setTitleText(QStringLiteral("Wavelength (nm)"));
    area_->AxisY()->setTitleText(QStringLiteral("%"));
    // The ratio's points on the chart's axes, first on the chart so that the
    // mouse reads them; the chart's fill draws the area.
    ratio_ = new QAreaSeries(new QLineSeries);
    ratio_->upperSeries()->setParent(ratio_);
    QPen none = ratio_->pen();
    none.setStyle(Qt::NoPen);
    ratio_->setPen(none);
    ratio_->setBrush(Qt::NoBrush);
    area_->AttachSeries(ratio_);
    // Hidden until showRatio gives it points.
    ratio_->setVisible(false);
    QAreaSeries* bandSeries = band_->Mark().Series;
    area_->AttachSeries(bandSeries);
    // Band fill at alpha 255 * 61 / 100 = 155 (61 % opaque), drawn with no outline.
    bandSeries->setColor(ToQColor(kBandColour, 255 * 61 / 100));
    bandSeries->setPen(none);

    FillExposureList();
    FillWidthList();
    templateName_.clear();
    inspectionName_.clear();
    // Markers start at 360 and 760 nm until SetDevice moves them to the device's range.
    area_->MoveMarkerFullScale(QStringLiteral("Mark1"), 360);
    area_->MoveMarkerFullScale(QStringLiteral("Mark2"), 760);
    // The band starts centred on 500 nm with whatever width_ already holds.
    band_->SetRangeMark(500, width_);
    bandMode_ = false;
    // The page opens in static range mode, with the chosen range shown in the boxes and drawn as
    // lines.
    srbStatic_range->setChecked(true);
    showChosenStart(360);
    showChosenEnd(760);
    UpdateRangeMode();
    DrawRangeMarks();
}

// Prefers the live language object; without one, reads the key from the language file's ENG
// section.
QString TfrTransm::message(const QString& key) const {
    if (lang_) return lang_->GetMessage(key);
    return LanguageMessage(langFile_, key, QStringLiteral("ENG"));
}

// Builds the "out of range" warning followed by the allowed least..most text.
QString TfrTransm::outOfRangeText(const QString& least, const QString& most) const {
    return message(QStringLiteral("M_OUT_OF_RANGE")) + u' ' +
           AllowedRangeText(message(QStringLiteral("M_ALLOWED_RANGE")), least, most);
}

// ---- Device and exposure -----------------------------------------------------

void TfrTransm::SetDevice(TDevice* device, std::uint8_t illuminance) {
    device_ = PageDeviceOf(device, edition_);  // held by the caller for this call
    illuminance_ = illuminance;
    // With a device, its StartNm..EndNm become both the page range and the chosen range; with
    // none, the last device's range is shown again.
    if (device_) {
        rangeStart_ = static_cast<int>(device_.StartNm);
        rangeEnd_ = static_cast<int>(device_.EndNm);
        lastDeviceStart_ = rangeStart_;
        lastDeviceEnd_ = rangeEnd_;
        area_->MoveMarkerFullScale(QStringLiteral("Mark1"), rangeStart_);
        area_->MoveMarkerFullScale(QStringLiteral("Mark2"), rangeEnd_);
    }
    // Only the marks of the current mode stay visible.
    for (const char* name : {"Mark1", "Mark2"})
        area_->FindMarker(QLatin1String(name))->Series->setVisible(!bandMode_);
    band_->Mark().Series->setVisible(bandMode_);
    showChosenStart(lastDeviceStart_);
    showChosenEnd(lastDeviceEnd_);
    FillExposureList();
    DrawRangeMarks();
}

// Keeps the illuminance flag that the last SetDevice stored.
void TfrTransm::ClearDevice() { SetDevice(nullptr, illuminance_); }

void TfrTransm::FillExposureList() {
    // The millisecond list is the short one, whatever the illuminance flag.
    const TExposureList list = ExposureList(true, device_.LongExposure);
    FillExposureBox(cbChkExpTime, list);
    // Each refill returns the page to auto exposure and stores the box's time as exposure_.
    SetAutoExposure(true);
    exposure_ = GetExposureTime();
}

void TfrTransm::FillWidthList() {
    cbwid->clear();
    cbwid->addItems(TransmWidthList());
    cbwid->setCurrentIndex(0);
}

void TfrTransm::SetAutoExposure(bool on) {
    autoMode_ = on;
    ShowExposureMode(on, tbtnTranAuto, tbtnTranManual, cbChkExpTime);
}

// Auto mode, the box and the device's long-exposure flag together decide the time.
int TfrTransm::GetExposureTime() const {
    return ExposureBoxTime(autoMode_, cbChkExpTime, device_.LongExposure);
}

void TfrTransm::cbChkExpTimeCloseUp() { exposure_ = GetExposureTime(); }

// Returns true and stores exposure_ only for an accepted text; a refusal puts the check's text
// back into the box, selecting that entry if the list has it, before warning.
bool TfrTransm::cbChkExpTimeReturn() {
    const bool longExposure = device_.LongExposure;
    const TTransmTypedExposure typed = CheckTransmExposure(
        cbChkExpTime->currentText(), longExposure, illuminance_ != 0, TextInForce(cbChkExpTime));
    if (!typed.Accepted) {
        const int index = cbChkExpTime->findText(typed.Text);
        if (index >= 0) cbChkExpTime->setCurrentIndex(index);
        cbChkExpTime->setEditText(typed.Text);
        MessageBoxes().ShowWarning(WrongExposureText([this](auto key) { return message(key); },
                                                     typed.Typed, illuminance_ != 0, longExposure));
        return false;
    }
    cbChkExpTime->setEditText(typed.Text);
    exposure_ = typed.Value;
    return true;
}

// ---- Capture and ratio -------------------------------------------------------

void TfrTransm::removeItem(const QString& name) {
    // Role names stay empty until a capture of that role, so an empty name is skipped and not
    // passed on as a name to remove.
    if (name.isEmpty()) return;
    compare_->RemoveItem(name);
    list_.RemoveByName(name);
}

// Capture order: apply a pending typed time, capture, then (only on success) drop a loaded pair
// and this role's old item, add the new item, store its spectrum and refresh the average.
void TfrTransm::Capture(TTransmRole role) {
    // A time typed and not entered is taken as Enter takes it, or refused.
    if (!TakeTypedText(cbChkExpTime, [this] { return cbChkExpTimeReturn(); })) return;
    // On a failure the data on show stays and nothing beeps.
    const int exposure = GetExposureTime();
    const TPageCaptureRequest request =
        PageCaptureRequest(device_, autoMode_, exposure, averaging_);
    TMeasureResult* result = CapturePageResult(request, illuminance_ != 0, kModule,
                                               [this](const QString& key) { return message(key); });
    // A failed capture changes neither exposure_ nor the data shown.
    if (!result) return;
    exposure_ = exposure;
    // A capture after a load first discards the loaded pair.
    if (list_.FindByName(kLoadTemplate)) {
        removeItem(kLoadTemplate);
        ClearData();
    }
    // Only one item per role is kept: the one from the previous capture of this role is removed
    // first.
    removeItem(roleName(role));
    if (sound_ && *sound_) Beep();
    const QString serial = QString::fromLatin1(request.Device.Serial);
    TSPTankItem* item = list_.AddMeasurement(result, ItemModelName(request.Device), serial);
    if (item) {
        item->Color = static_cast<std::int32_t>(role == TTransmRole::Template ? kTemplateColour
                                                                              : kInspectionColour);
        // The first 20 characters of the item's name are kept so that the next capture of this
        // role can remove it.
        roleName(role) = FieldText(item->Name).left(20);
        StoreSpectrum(item, role);
        compare_->AddItem(item);
        ShowRangeAverage();
    }
    // Saturation is checked after the item is stored, so an over-exposed spectrum is still shown
    // along with the warning.
    if (IsSaturated(result)) {
        const QString text =
            OverExposureText(message(QStringLiteral("M_OVER_EXPOSED")), serial).left(63);
        MessageBoxes().AskOkCancel(message(QStringLiteral("M_WARNING")), text);
    }
    // Reached on every path after a non-null result.
    SpcFreeResult(result);
}

void TfrTransm::showRatio(const QList<QPointF>& points, float startNm) {
    // Attached again after the points change so the series stays on area_'s axes.
    ratio_->upperSeries()->replace(points);
    ratio_->setVisible(true);
    area_->AttachSeries(ratio_);
    // Each point in the colour of its wavelength, 35 % transparent.
    area_->ShowCurveFill(points, startNm, 0.65);
}

void TfrTransm::StoreSpectrum(TSPTankItem* item, TTransmRole role) {
    // The ratio and fill are cleared first, so an item without a spectrum leaves the chart empty
    // while data_ stays as it was.
    ratio_->upperSeries()->clear();
    area_->ClearFill();
    if (!item || !item->Result || !item->Result->Spectrum) return;
    const QList<QPointF> points = StoreTransmSpectrum(data_, *item->Result, role);
    // The page's current range is recorded in data_, and saving writes it with the arrays.
    data_.Start = rangeStart_;
    data_.End = rangeEnd_;
    showRatio(points, item->Result->Spectrum->StartNm);
    // Marks which half of the pair exists; saving needs both.
    ratioComputed_ = true;
    (role == TTransmRole::Template ? templateStored_ : inspectionStored_) = true;
}

// Keeps chosenStart_ and its box in step; a refusal calls this with the old value to show it
// again.
void TfrTransm::showChosenStart(int start) {
    chosenStart_ = start;
    edtwave_start->setText(QString::number(start));
}

void TfrTransm::showChosenEnd(int end) {
    chosenEnd_ = end;
    edtwave_end->setText(QString::number(end));
}

// The chosen start and end are in nanometres, and rangeStart_ tells RangeAverageText where the
// arrays begin.
void TfrTransm::ShowRangeAverage() {
    transmit_value->setText(RangeAverageText(data_, chosenStart_, chosenEnd_, rangeStart_));
}

void TfrTransm::ShowBandAverage(int centre, int width) {
    const QString text = BandAverageText(data_, centre, width, rangeStart_, rangeEnd_);
    transmit_value->setText(text);
    // The centre box changes only when the band fits, so a refused band leaves the old centre
    // showing.
    if (text != QLatin1String("range error!")) edtCenter->setText(QString::number(centre));
}

// ---- Range lines and band ----------------------------------------------------

void TfrTransm::DrawRangeLine(int wavelength, QLineSeries* series) {
    // A vertical dashed line from 0 to 100 %, 2 px, shown just long enough to attach and then
    // hidden in band mode.
    series->setVisible(true);
    series->replace(QList<QPointF>{QPointF(wavelength, 0), QPointF(wavelength, 100)});
    QPen pen(ToQColor(kRangeLineColour), 2, Qt::DashLine);
    series->setPen(pen);
    area_->AttachSeries(series);
    series->setVisible(!bandMode_);
}

void TfrTransm::DrawRangeMarks() {
    DrawRangeLine(chosenStart_, area_->FindMarker(QStringLiteral("Mark1"))->Series);
    DrawRangeLine(chosenEnd_, area_->FindMarker(QStringLiteral("Mark2"))->Series);
    // The band is redrawn too, so both modes' marks are current whichever one is shown.
    DrawBand(BandCentre(), width_);
}

void TfrTransm::DrawBand(int centre, int width) {
    band_->Mark().Series->upperSeries()->replace(TransmBandPoints(centre, width, rangeStart_));
}

// Enables only the controls of the chosen mode and shows the average for that mode.
void TfrTransm::UpdateRangeMode() {
    const TTransmRangeModeView view = TransmRangeMode(srbStatic_range->isChecked());
    bandMode_ = view.BandMode;
    cbwid->setEnabled(view.BandControls);
    edtwave_start->setEnabled(view.RangeControls);
    edtwave_end->setEnabled(view.RangeControls);
    tbtnRangeSure->setEnabled(view.RangeControls);
    tbtnCenterSure->setEnabled(view.BandControls);
    edtCenter->setEnabled(view.BandControls);
    for (const char* name : {"Mark1", "Mark2"})
        area_->FindMarker(QLatin1String(name))->Series->setVisible(view.RangeControls);
    band_->Mark().Series->setVisible(view.BandControls);
    if (!bandMode_) {
        ShowRangeAverage();
        return;
    }
    slCenter->setVisible(true);
    ShowBandAverage(BandCentre(), width_);
}

void TfrTransm::warnNotWhole(const QString& typed) {
    // Shows the specific fault's message when WholeNumberFault gives one, otherwise the generic
    // positive-integer one.
    const char* fault = WholeNumberFault(typed);
    MessageBoxes().ShowWarning(
        message(QLatin1String(fault ? fault : "M_VIEW_INPUT_POSITIVE_INTEGER")));
}

void TfrTransm::tbtnRangeSureClick() {
    // Both boxes are checked together against the page's range.
    const TTransmTypedRange typed =
        CheckTransmRange(edtwave_start->text(), edtwave_end->text(), rangeStart_, rangeEnd_);
    if (!typed.Accepted) {
        // The range in force stays, and its boxes show it again.
        const QString text =
            QLatin1String(typed.Fault) == u"M_OUT_OF_RANGE"
                ? outOfRangeText(QString::number(rangeStart_), QString::number(rangeEnd_))
                : message(QLatin1String(typed.Fault));
        showChosenStart(chosenStart_);
        showChosenEnd(chosenEnd_);
        MessageBoxes().ShowWarning(text);
        return;
    }
    showChosenStart(typed.Start);
    showChosenEnd(typed.End);
    // Markers move before the average and the redraw, since DrawRangeMarks reads the chosen
    // values.
    area_->MoveMarkerFullScale(QStringLiteral("Mark1"), typed.Start);
    area_->MoveMarkerFullScale(QStringLiteral("Mark2"), typed.End);
    ShowRangeAverage();
    DrawRangeMarks();
}

void TfrTransm::tbtnCenterSureClick() {
    // A width typed and not entered is taken as Enter takes it, or refused.
    if (!TakeTypedText(cbwid, [this] { return cbwidReturn(); })) return;
    const TTransmTypedBand typed =
        CheckTransmBand(edtCenter->text(), cbwid->currentText(), rangeStart_, rangeEnd_);
    if (typed.CentreNotNumber || typed.CentreOutside) {
        // The band stays where it is.
        edtCenter->setText(QString::number(BandCentre()));
        MessageBoxes().ShowWarning(typed.CentreNotNumber
                                       ? message(QStringLiteral("M_NOT_A_NUMBER"))
                                       : outOfRangeText(QString::number(typed.LeastCentre),
                                                        QString::number(typed.MostCentre)));
        return;
    }
    // A centre that passed with no valid width still changes nothing.
    if (!typed.Width) {
        MessageBoxes().ShowWarning(message(QStringLiteral("M_VIEW_INPUT_POSITIVE_INTEGER")));
        return;
    }
    width_ = *typed.Width;
    edtCenter->setText(QString::number(typed.Centre));
    // The band's mark moves, then the average and the drawn band follow.
    band_->SetRangeMark(typed.Centre, width_);
    ShowBandAverage(typed.Centre, width_);
    DrawBand(typed.Centre, width_);
}

void TfrTransm::cbwidCloseUp() {
    // An exact list match takes the item's own text; otherwise the typed text is used, and
    // TransmChosenWidth is told which case it was.
    const int index = cbwid->findText(cbwid->currentText(), Qt::MatchExactly);
    width_ =
        TransmChosenWidth(index >= 0 ? cbwid->itemText(index) : cbwid->currentText(), index >= 0);
    ShowBandAverage(BandCentre(), width_);
    DrawBand(BandCentre(), width_);
}

bool TfrTransm::cbwidReturn() {
    const TTransmTypedWidth typed = CheckTransmWidth(cbwid->currentText());
    if (!typed.Accepted) {
        // The width in force stays.
        cbwid->setEditText(TextInForce(cbwid));
        MessageBoxes().ShowWarning(typed.NotNumber
                                       ? message(QStringLiteral("M_NOT_A_NUMBER"))
                                       : outOfRangeText(QStringLiteral("1"), QStringLiteral("50")));
        return false;
    }
    cbwid->setEditText(typed.Text);
    width_ = typed.Width;
    ShowBandAverage(BandCentre(), width_);
    DrawBand(BandCentre(), width_);
    return true;
}

void TfrTransm::Chart_areaMouseDown(double x, double y) {
    // A press in band mode goes to the band, otherwise to the range markers.
    if (bandMode_)
        band_->ChartMouseDown(x, y, 1);
    else
        area_->ChartMouseDown(x, y, 2);
}

void TfrTransm::Chart_areaMouseMove(const QPointF& at) {
    if (bandMode_) {
        // A move does something only while a drag started by a press is under way.
        if (!band_->Dragging()) return;
        band_->DragMark(width_, at);
        // In band mode the average follows the band as it is dragged.
        ShowBandAverage(BandCentre(), width_);
        return;
    }
    if (!area_->Dragging()) return;
    area_->DragMarkerFullScale(at);
    // The chosen range is read back from where the dragged markers ended.
    showChosenStart(area_->FindMarker(QStringLiteral("Mark1"))->Wavelength);
    showChosenEnd(area_->FindMarker(QStringLiteral("Mark2"))->Wavelength);
    ShowRangeAverage();
}

// ---- Clear, save, load -------------------------------------------------------

void TfrTransm::ClearData() {
    // Removes both captured items and a loaded pair; the chosen range, markers and band stay as
    // they are.
    for (const QString& name : {templateName_, inspectionName_, kLoadTemplate, kLoadInspection})
        removeItem(name);
    ratio_->upperSeries()->clear();
    area_->ClearFill();
    std::fill(std::begin(data_.Template), std::end(data_.Template), 0.0f);
    std::fill(std::begin(data_.Inspection), std::end(data_.Inspection), 0.0f);
    std::fill(std::begin(data_.Ratio), std::end(data_.Ratio), 0.0f);
    templateStored_ = false;
    inspectionStored_ = false;
    transmit_value->setText(TransmPercentText(0.0f));
}

void TfrTransm::tbtnTranSaveClick() {
    // Saving needs both a template and an inspection.
    const QString filter = QStringLiteral("Excel files (*.xls;)|*.xls;");
    // A template and an inspection make a result, however dense the sample:
    // the message names the one still to capture.
    if (!templateStored_ || !inspectionStored_) {
        MessageBoxes().ShowError(message(!templateStored_
                                             ? QStringLiteral("M_TRANSM_SAVE_NO_TEMPLATE")
                                             : QStringLiteral("M_TRANSM_SAVE_NO_INSPECTION")));
        return;
    }
    QString path = FileDialogs().SaveFile(filter);
    if (path.isEmpty()) return;
    const QFileInfo info(path);
    // The extension is always replaced: "dir/a.b.txt" becomes "dir/a.b.xls".
    path = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".xls");
    bool ok = false;
    // Without a computed ratio nothing is written and the failure message is shown.
    if (ratioComputed_)
        ok = WriteTransmittanceFile(path, data_.Template, data_.Inspection, data_.Ratio,
                                    sMemoBin->toPlainText(), rangeStart_, rangeEnd_,
                                    TransmDecimalSeparator());
    MessageBoxes().Show(
        ok ? TMessageBoxes::Information : TMessageBoxes::Error,
        message(ok ? QStringLiteral("M_BIN_SAVE_DONE") : QStringLiteral("M_BIN_SAVE_FAIL")));
}

void TfrTransm::sbtnLoadDataClick() {
    const QString path = FileDialogs().OpenFile(QString());
    if (path.isEmpty()) return;
    // Clears the import code left by an earlier read before this one.
    ClearWorkbookImportCode();
    // The file is read aside: a refused one leaves the pair on show as it was.
    TTransmittanceData read = data_;
    if (TLineRefusal refusal; !ReadTransmittanceFile(path, read, &refusal)) {
        // A transmittance file that does not read names its line and why.
        MessageBoxes().ShowWarning(
            message(QStringLiteral("M_WARNING")),
            refusal.Key.empty()
                ? message(QLatin1String(WorkbookRefusalKey("M_LOG_LOAD_WRONG_FILE")))
                : LineRefusalText(message(QString::fromStdString(refusal.Key)), refusal));
        return;
    }
    ClearData();
    // The file's ratio is set to zeros as a clear leaves it; StoreSpectrum then refills it from
    // the pair.
    std::fill(std::begin(read.Ratio), std::end(read.Ratio), 0.0f);  // as ClearData leaves it
    data_ = read;
    // The file's wavelength range replaces the device's for averaging and saving.
    rangeStart_ = data_.Start;
    rangeEnd_ = data_.End;
    // The reader's arrays are normalised: copies, as the store keeps them.
    float templ[kTransmPoints], insp[kTransmPoints];
    std::copy(std::begin(data_.Template), std::end(data_.Template), templ);
    std::copy(std::begin(data_.Inspection), std::end(data_.Inspection), insp);
    const float templPeak = data_.TemplatePeak, inspPeak = data_.InspectionPeak;
    // AddSpectrum takes the end before the start; each loaded item gets the same colour as a
    // captured one of its role.
    if (TSPTankItem* a = list_.AddSpectrum(templ, static_cast<std::int32_t>(kTemplateColour),
                                           rangeEnd_, rangeStart_, templPeak, kLoadTemplate)) {
        StoreSpectrum(a, TTransmRole::Template);
        compare_->AddItem(a);
    }
    if (TSPTankItem* b = list_.AddSpectrum(insp, static_cast<std::int32_t>(kInspectionColour),
                                           rangeEnd_, rangeStart_, inspPeak, kLoadInspection)) {
        StoreSpectrum(b, TTransmRole::Inspection);
        compare_->AddItem(b);
    }
    // A range chosen outside the file's wavelengths (the page's 360..760 nm
    // before any capture, a file of another range) gives way to the file's
    // whole range, so that the pair read shows its result.
    if (chosenStart_ < rangeStart_ || chosenEnd_ > rangeEnd_ || chosenStart_ >= chosenEnd_) {
        showChosenStart(rangeStart_);
        showChosenEnd(rangeEnd_);
        area_->MoveMarkerFullScale(QStringLiteral("Mark1"), rangeStart_);
        area_->MoveMarkerFullScale(QStringLiteral("Mark2"), rangeEnd_);
        DrawRangeMarks();
    }
    ShowRangeAverage();
}

// ---- Language and events -----------------------------------------------------

void TfrTransm::ApplyLanguage(const QString& code) {
    // Reads `key` from the `code` section, falling back to the widget class name when the key is
    // absent.
    const auto read = [&](const QString& key, const QString& fallback) {
        return langFile_ ? langFile_->readString(code, key, fallback) : fallback;
    };
    // Without a language file the built-in English captions stay.
    if (!langFile_) return;
    for (QGroupBox* g : {sgbTranSpectrum, sgbTransmition, sgbResult})
        g->setTitle(
            read(g->objectName() + QStringLiteral(".Caption"), QStringLiteral("TsGroupBox")));
    for (QToolButton* b : {tbtnTranAuto, tbtnTranManual, tbtnTranSave, ssb_clear, sbtnLoadData,
                           tbtnTemplate, tbtnInspection}) {
        QString caption =
            read(b->objectName() + QStringLiteral(".Caption"), QStringLiteral("TsSpeedButton"));
        b->setText(caption.replace(QStringLiteral("\\n"), QStringLiteral("\n")));
    }
    slCenter->setText(read(QStringLiteral("slCenter.Caption"), QStringLiteral("TsLabel")));
    for (QRadioButton* r : {srbStatic_range, srbDynamic_move})
        r->setText(
            read(r->objectName() + QStringLiteral(".Caption"), QStringLiteral("TRadioButton")));
}

// Every event still goes on to the base filter. The area_ check covers events that arrive before
// CreateWorkObjects, because the filter is installed in buildCharts.
bool TfrTransm::eventFilter(QObject* watched, QEvent* event) {
    RunGuarded([&] {
        if (!area_) return;
        if (watched == Chart_area->viewport()) {
            if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseMove)
                return;
            // Maps viewport pixels through the scene into the chart item's own coordinates, which
            // the mouse handlers receive.
            const QPointF at = areaChart_->mapFromScene(
                Chart_area->mapToScene(static_cast<QMouseEvent*>(event)->pos()));
            if (event->type() == QEvent::MouseButtonPress)
                Chart_areaMouseDown(at.x(), at.y());
            else
                Chart_areaMouseMove(at);
        }
    });
    return QWidget::eventFilter(watched, event);
}
