/*
 * The TM-30 page builds its toolbar, charts and layout in the constructor. It routes clicks, menu
 * actions and Enter through RunGuarded to capture, load, save and report. Capture and Load add an
 * item to the page's own TSPTankQMgr. replaceCurrent then makes that item current and drops the
 * previous one from the list. showResult pushes the item's result into the vector panel, the Rf-Rg
 * plot and three bar charts. The exposure state (auto mode, the device's long-exposure option, the
 * illuminance flag) lives here and is refilled whenever the device changes. Service functions,
 * when supplied, replace the file dialogs, beep, file writing and report pages.
 */
#include "pages/tm30/tm30_page.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/capture/measure_dispatch.h"
#include "app/settings/app_log.h"
#include "app/settings/ini_file.h"
#include "app/settings/sp_lang.h"
#include "app/store/qr_item_info.h"
#include "app/store/quantity_text.h"
#include "app/window/message_boxes.h"
#include "app/window/run_guarded.h"
#include "colour/records.h"
#include "device/device.h"
#include "draw/tm30_bars.h"
#include "files/reader_steps.h"
#include "pages/shared/chart_views.h"
#include "pages/shared/enter_key.h"
#include "pages/shared/exposure_box.h"
#include "pages/shared/page_capture.h"
#include "pages/shared/speed_button.h"
#include "pages/tm30/tm30_page_rules.h"
#include "pages/tm30/tm30_vector_panel.h"
#include "reports/tm30_report.h"

namespace {

// The module name handed to CapturePageResult.
constexpr char kModule[] = "tm30";

QToolButton* speedButton(QWidget* parent, const char* name, const QString& caption,
                         const QString& hint = {}) {
    // Every speed button of this page gets the same 56x40 minimum.
    return NewSpeedButton(parent, name, caption, hint, QSize(56, 40));
}

}  // namespace

TfrmTM30::TfrmTM30(const TPageContext& context, TTm30Services services, QWidget* parent)
    : QWidget(parent), context_(context), services_(std::move(services)) {
    setObjectName(QStringLiteral("frmTM30"));
    // The list's readers and mask option are set before any load or capture can add items.
    list_.Readers = services_.Readers;
    list_.MaskOption = context_.MaskMissingOption;
    // Always created; Report uses it whenever services_.ReportPages is null.
    ownReport_ = std::make_unique<TTm30Report>();
    buildForm();
    // This runs after buildForm because it fills cbExpTime and sets the Auto and Manual buttons,
    // which would still be null before.
    fillExposureList();
}

TfrmTM30::~TfrmTM30() = default;

void TfrmTM30::buildForm() {
    // The toolbar layout is kept so layoutPanels can place it on top; the charts must exist before
    // layoutPanels and connectHandlers use them.
    QHBoxLayout* top = buildToolBar();
    buildCharts();
    layoutPanels(top);
    connectHandlers();
}

QHBoxLayout* TfrmTM30::buildToolBar() {
    auto* top = new QHBoxLayout;
    sbtnLoadData = speedButton(this, "sbtnLoadData", QStringLiteral("Load\nData"));
    sbtnSaveChk = speedButton(this, "sbtnSaveChk", QStringLiteral("Save\nData"));
    // The menu belongs to the save button and offers the two save kinds: the measurement file and
    // the report.
    auto* popup = new QMenu(sbtnSaveChk);
    popup->setObjectName(QStringLiteral("PopupMenu1"));
    tbtnTranSave = popup->addAction(QStringLiteral("save file"));
    tbtnTranSave->setObjectName(QStringLiteral("tbtnTranSave"));
    miLogSaveReport = popup->addAction(QStringLiteral("save report"));
    miLogSaveReport->setObjectName(QStringLiteral("miLogSaveReport"));
    SetSpeedButtonMenu(sbtnSaveChk, popup);
    sbtnCapture = speedButton(this, "sbtnCapture", QStringLiteral("Capture"),
                              QStringLiteral("Capture Data From SpectrumMeter"));
    sbtnAuto = speedButton(this, "sbtnAuto", QStringLiteral("Auto\nMode"),
                           QStringLiteral("Automatic Exposure Mode"));
    sbtnManual = speedButton(this, "sbtnManual", QStringLiteral("Manual\nMode"),
                             QStringLiteral("Manual Exposure Mode"));
    for (QToolButton* b : {sbtnAuto, sbtnManual}) b->setCheckable(true);
    auto* modes = new QButtonGroup(this);
    modes->setExclusive(true);
    modes->addButton(sbtnAuto);
    // An exclusive group, so checking one mode button unchecks the other.
    modes->addButton(sbtnManual);
    cbExpTime = new QComboBox(this);
    cbExpTime->setObjectName(QStringLiteral("cbExpTime"));
    MakeTypedNumberBox(cbExpTime);
    // With NoInsert, Enter does not add the typed time to the list; ExposureEntered decides what
    // the box shows.
    cbExpTime->setInsertPolicy(QComboBox::NoInsert);
    cbExpTime->setToolTip(QStringLiteral("Exposure Time"));
    for (QWidget* w : std::initializer_list<QWidget*>{sbtnLoadData, sbtnSaveChk, sbtnCapture,
                                                      sbtnAuto, sbtnManual, cbExpTime})
        top->addWidget(w);
    top->addStretch(1);
    return top;
}

// The vector graphic, the three TM-30 charts with their choice and the
// sample chart.
void TfrmTM30::buildCharts() {
    sPanel2 = new TTm30VectorPanel(LoadTm30Picture(), this);

    rbRfRgPlot = new QRadioButton(QStringLiteral("Rf Rg Plot"), this);
    rbRfRgPlot->setObjectName(QStringLiteral("rbRfRgPlot"));
    rbRfhj = new QRadioButton(QStringLiteral("Rfh, j"), this);
    rbRfhj->setObjectName(QStringLiteral("rbRfhj"));
    rbCS = new QRadioButton(QStringLiteral("Chroma Shift"), this);
    rbCS->setObjectName(QStringLiteral("rbCS"));
    // The check is set before connectHandlers, so no toggled handler runs now; chartRfRg, added
    // first to the stack, is already the current page.
    rbRfRgPlot->setChecked(true);
    sButton1 = new QToolButton(this);
    sButton1->setObjectName(QStringLiteral("sButton1"));
    sButton1->setToolTip(QStringLiteral("Series1"));
    sButton1->setText(QStringLiteral("123"));

    chartRfRg = new TRfRgView(this);
    chartRfRg->setObjectName(QStringLiteral("chartRfRg"));
    chartRfhj = new TBarChartView(this);
    chartRfhj->setObjectName(QStringLiteral("chartRfhj"));
    chartRfhj->SetChart(Tm30RfHueChart());
    chartCS = new TBarChartView(this);
    chartCS->setObjectName(QStringLiteral("chartCS"));
    chartCS->SetChart(Tm30ChromaShiftChart());
    charts_ = new QStackedWidget(this);
    charts_->addWidget(chartRfRg);
    charts_->addWidget(chartRfhj);
    charts_->addWidget(chartCS);

    Chart1 = new TBarChartView(this);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->SetTitle(QStringLiteral("Color Evaluation Sample"));
    Chart1->SetChart(Tm30SampleChart());
}

void TfrmTM30::layoutPanels(QHBoxLayout* top) {
    auto* chartChoice = new QHBoxLayout;
    chartChoice->addWidget(new QLabel(QStringLiteral("TM30 Chart"), this));
    for (QWidget* w : std::initializer_list<QWidget*>{rbRfRgPlot, rbRfhj, rbCS, sButton1})
        chartChoice->addWidget(w);
    chartChoice->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addLayout(chartChoice);
    right->addWidget(charts_, 1);
    auto* middle = new QHBoxLayout;
    auto* vectorBox = new QVBoxLayout;
    vectorBox->addWidget(new QLabel(QStringLiteral("TM30 Vector"), this));
    vectorBox->addWidget(sPanel2, 1);
    middle->addLayout(vectorBox, 1);
    middle->addLayout(right, 1);
    auto* samples = new QVBoxLayout;
    samples->addWidget(new QLabel(QStringLiteral("Color Fidelity by Sample "), this));
    samples->addWidget(Chart1, 1);
    auto* page = new QVBoxLayout(this);
    page->addLayout(top);
    page->addLayout(middle, 3);
    page->addLayout(samples, 2);
}

void TfrmTM30::connectHandlers() {
    // Every handler runs guarded: nothing thrown leaves a slot.
    const auto guarded = [](auto f) { return [f] { RunGuarded(f); }; };
    connect(sbtnLoadData, &QToolButton::clicked, this, guarded([this] { Load(); }));
    connect(tbtnTranSave, &QAction::triggered, this, guarded([this] { Save(); }));
    connect(miLogSaveReport, &QAction::triggered, this, guarded([this] { Report(); }));
    connect(sbtnCapture, &QToolButton::clicked, this, guarded([this] { Capture(); }));
    connect(sbtnAuto, &QToolButton::clicked, this, guarded([this] { SetAutoExposure(true); }));
    connect(sbtnManual, &QToolButton::clicked, this, guarded([this] { SetAutoExposure(false); }));
    // The accepted/refused result of ExposureEntered is not used here.
    OnEnterKey(cbExpTime, [this] { RunGuarded([this] { ExposureEntered(); }); });
    connect(rbRfRgPlot, &QRadioButton::toggled, this, [this](bool on) {
        if (on) charts_->setCurrentWidget(chartRfRg);
    });
    connect(rbRfhj, &QRadioButton::toggled, this, [this](bool on) {
        if (on) charts_->setCurrentWidget(chartRfhj);
    });
    connect(rbCS, &QRadioButton::toggled, this, [this](bool on) {
        if (on) charts_->setCurrentWidget(chartCS);
    });
    // Each chart flips its own marks or labels from its current state, so the three need not stay
    // in step.
    connect(sButton1, &QToolButton::clicked, this, [this] {
        chartRfhj->SetMarksVisible(!chartRfhj->MarksVisible());
        chartCS->SetMarksVisible(!chartCS->MarksVisible());
        chartRfRg->SetLabelsVisible(!chartRfRg->LabelsVisible());
    });
}

QString TfrmTM30::message(const QString& key) const {
    // Without a language holder the key itself is the text shown.
    return context_.Lang ? context_.Lang->GetMessage(key) : key;
}

void TfrmTM30::SetDevice(TDevice* device, std::uint8_t illuminance) {
    // The device pointer is used only within this call; device_ keeps what PageDeviceOf returns
    // for the page's edition.
    device_ = PageDeviceOf(device, context_.Edition);  // held by the caller for this call
    illuminance_ = illuminance;
    // The exposure list depends on the illuminance flag and long exposure, so it is rebuilt here,
    // which also returns the page to auto mode.
    fillExposureList();
}

// Clearing keeps the illuminance flag and only drops the device.
void TfrmTM30::ClearDevice() { SetDevice(nullptr, illuminance_); }

void TfrmTM30::fillExposureList() {
    FillExposureBox(cbExpTime, ExposureList(illuminance_ != 0, device_.LongExposure));
    // Every refill switches back to auto exposure.
    SetAutoExposure(true);
}

void TfrmTM30::SetAutoExposure(bool on) {
    autoMode_ = on;
    ShowExposureMode(on, sbtnAuto, sbtnManual, cbExpTime);
}

int TfrmTM30::GetExposureTime() const {
    return ExposureBoxTime(autoMode_, cbExpTime, device_.LongExposure);
}

bool TfrmTM30::ExposureEntered() {
    const bool illuminance = illuminance_ != 0;
    const TEnteredExposure typed = EnteredExposure(cbExpTime->currentText(), illuminance,
                                                   device_.LongExposure, TextInForce(cbExpTime));
    // The box text is replaced whether or not the time was taken: typed.BoxText is either the
    // accepted time or the time in force.
    cbExpTime->setEditText(typed.BoxText);
    if (!typed.Accepted)
        MessageBoxes().ShowWarning(WrongExposureText([this](auto key) { return message(key); },
                                                     typed.Typed, illuminance,
                                                     device_.LongExposure));
    return typed.Accepted;
}

void TfrmTM30::replaceCurrent(TSPTankItem* item) {
    // The item shown before is taken out of the list, unless it is the same item coming back.
    if (current_ && current_ != item) list_.RemoveByName(FieldText(current_->Name));
    current_ = item;
}

void TfrmTM30::Capture() {
    // A time typed and not entered is taken as Enter takes it, or refused.
    if (!TakeTypedText(cbExpTime, [this] { return ExposureEntered(); })) return;
    // On a failure the measurement on show stays and nothing beeps.
    const TPageCaptureRequest request =
        PageCaptureRequest(device_, autoMode_, GetExposureTime(), context_.AveragingCount);
    TMeasureResult* result = CapturePageResult(request, illuminance_ != 0, kModule,
                                               [this](const QString& key) { return message(key); });
    // A null result ends the capture: nothing is shown, beeped or freed.
    if (!result) return;
    const QString serial = QString::fromLatin1(request.Device.Serial);
    TSPTankItem* item = list_.AddMeasurement(result, ItemModelName(request.Device), serial);
    // AddMeasurement may return null; then nothing is shown or beeped, but the saturation check
    // and the free below still run.
    if (item) {
        replaceCurrent(item);
        showResult(*item);
        // The service beep is preferred; the plain Beep runs only when none is supplied.
        if (services_.Beep) {
            services_.Beep();
        } else {
            Beep();
        }
    }
    if (IsSaturated(result)) {
        // The answer to this question is not used; it only warns.
        MessageBoxes().AskOkCancel(
            message(QStringLiteral("M_WARNING")),
            OverExposureText(message(QStringLiteral("M_OVER_EXPOSED")), serial));
    }
    // Reached on every path past the null check, whether or not an item was added.
    SpcFreeResult(result);
}

void TfrmTM30::showResult(const TSPTankItem& item) {
    const TMeasureResult& r = *item.Result;
    // Both hue point sets start zeroed before Tm30VectorPoints fills them.
    THuePoints reference{};
    THuePoints test{};
    Tm30VectorPoints(r, reference, test);
    sPanel2->SetVectorPoints(reference, test);
    rfRgLabel_ = RfRgLabel(r.Rf, r.Rg);
    chartRfRg->SetPoint(r.Rf, r.Rg, rfRgLabel_);
    // The bar vectors and label stay in members so the ...Shown getters return exactly what the
    // charts got.
    sampleBars_ = SampleBars(r);
    Chart1->SetBars(sampleBars_);
    // The bars' values with the system's decimal separator, as every other
    // value the page shows.
    const char decimal = DecimalSeparatorOf(QLocale());
    rfHueBars_ = RfHueBars(r, decimal);
    chartRfhj->SetBars(rfHueBars_);
    chromaBars_ = ChromaShiftBars(r, decimal);
    chartCS->SetBars(chromaBars_);
}

QString TfrmTM30::openFileName() {
    // A supplied service wins; otherwise the installed file dialogs ask.
    if (services_.OpenFileName) return services_.OpenFileName();
    return FileDialogs().OpenFile(QString());
}

QString TfrmTM30::saveFileName(const QString& filter) {
    if (services_.SaveFileName) return services_.SaveFileName(filter);
    return FileDialogs().SaveFile(filter);
}

void TfrmTM30::Load() {
    const QString path = openFileName();
    // An empty path means the dialog was cancelled: nothing changes.
    if (path.isEmpty()) return;
    // ClearFileRefusal runs before every read, ahead of the refusal text built if the read fails.
    ClearFileRefusal();
    TSPTankItem* item = list_.AddFromFile(path, 1);
    if (!item) {
        // The measurement on show stays; the message says why the file was
        // not read.
        MessageBoxes().ShowWarning(
            message(QStringLiteral("M_WARNING")),
            FileRefusalText([this](const char* key) { return message(QLatin1String(key)); },
                            "M_LOG_LOAD_WRONG_FILE"));
        return;
    }
    replaceCurrent(item);
    showResult(*item);
}

void TfrmTM30::Save() {
    // Without a measurement there is nothing to save: the message says so.
    if (!current_) {
        MessageBoxes().ShowError(message(QStringLiteral("M_TM30_SAVE_NO_MEASUREMENT")));
        return;
    }
    // The empty filter is passed on as given; Tm30SavePath then derives the path actually written
    // from the chosen name.
    const QString chosen = saveFileName(QString());
    if (chosen.isEmpty()) return;
    const QString path = Tm30SavePath(chosen);
    // Without a writer service, ok is false and the error message is shown.
    const bool ok =
        services_.WriteMeasurementFile && services_.WriteMeasurementFile(path, *current_);
    MessageBoxes().Show(ok ? TMessageBoxes::Information : TMessageBoxes::Error,
                        message(Tm30SaveOutcomeKey(ok)));
}

void TfrmTM30::Report() {
    // info lives for the whole report, so the dialog bound to it below may change it before
    // export.
    TQRItemInfo info;
    const QString chosen = saveFileName(QStringLiteral("PDF files (*.pdf;)|*.pdf;"));
    if (chosen.isEmpty()) return;
    // The file dialog asks nothing; the question names both page files.
    const QString page1 = ReportPageFileName(chosen, QStringLiteral("_p1"));
    const QString page2 = ReportPageFileName(chosen, QStringLiteral("_p2"));
    // The question comes if either page file exists; anything but Ok stops before any export.
    if (QFileInfo::exists(page1) || QFileInfo::exists(page2)) {
        const QString text =
            Tm30OverwriteQuestion(message(QStringLiteral("M_BIN_SAVE_OVERWRITE")), page1, page2);
        if (MessageBoxes().AskOkCancel(message(QStringLiteral("M_CONFIRMATION")), text) !=
            TMessageBoxes::Ok)
            return;
    }
    info.FileName = chosen;
    // Without a language holder, the code from the last ApplyLanguage is used.
    info.LangCode = context_.Lang ? context_.Lang->LanguageCode() : languageCode_;
    info.LangIni = context_.LangFile;
    info.ExportKind = 1;
    if (services_.ReportInfo) {
        services_.ReportInfo->BindInfo(&info);
        services_.ReportInfo->ShowModal();
    }
    // Supplied report pages take precedence over the page's own TTm30Report.
    TTm30ReportPages* pages = services_.ReportPages ? services_.ReportPages : ownReport_.get();
    bool ok = false;
    if (current_) {
        // Page 1 is written before page 2 starts: they share the page image file.
        const bool ok1 = pages->ExportPage1(*current_, info);
        // Page 2 is exported even when page 1 failed; ok needs both.
        const bool ok2 = pages->ExportPage2(*current_, info);
        ok = ok1 && ok2;
    }
    // Without a current measurement, the no-measurement message shows here, after the file and
    // overwrite questions were already asked.
    MessageBoxes().Show(
        ok ? TMessageBoxes::Information : TMessageBoxes::Error,
        message(current_ ? Tm30SaveOutcomeKey(ok) : QStringLiteral("M_TM30_SAVE_NO_MEASUREMENT")));
}

void TfrmTM30::ApplyLanguage(const QString& code) {
    languageCode_ = code;
    const IniFile* file = context_.LangFile;
    // Each caption is read from section code, key "<objectName>.Caption"; the fallback is returned
    // when there is no language file.
    const auto read = [&](const QString& key, const QString& fallback) {
        return file ? file->readString(code, key, fallback) : fallback;
    };
    for (QToolButton* b : findChildren<QToolButton*>()) {
        const QString name = b->objectName();
        // Only the page's speed buttons (sButton1 is a plain button with an image).
        if (name.isEmpty() || name == QLatin1String("sButton1") ||
            name.startsWith(QLatin1String("tbtnRang")) ||
            name.startsWith(QLatin1String("tbtnCent")) || name.startsWith(QLatin1String("sSpeed")))
            continue;
        QString caption = read(name + QStringLiteral(".Caption"), QStringLiteral("TsSpeedButton"));
        // An escaped "\n" in the file becomes a line break, so "Load\nData" shows on two lines.
        b->setText(caption.replace(QStringLiteral("\\n"), QStringLiteral("\n")));
    }
    // The two menu actions are captioned the same way with their own fallback.
    for (QAction* a : {tbtnTranSave, miLogSaveReport}) {
        a->setText(read(a->objectName() + QStringLiteral(".Caption"), QStringLiteral("TMenuItem")));
    }
}
