/*
 * Builds the binning page: a toolbar for bin tables, exposure and the two editors, the CIE 1931
 * and 1976 diagrams with zoom and ellipse-step controls, a result column, and a memo beside the
 * capture button. Page state sits in rules_, and handlers follow one pattern: update rules_, then
 * call showView, which copies rules_' view into the widgets. A capture runs through capture_, and
 * captureDone adds the result to list_, takes the previously shown item out of the list and both
 * diagrams, and classifies the new one against the bins. The diagrams copy the editor's quads and
 * ellipses only when rules_ says so after the editor closes. A loaded table must parse as a whole
 * before the diagrams and the editor read it.
 */
#include "binning/bin_page.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/capture/measure_dispatch.h"
#include "app/settings/app_log.h"
#include "app/settings/app_paths.h"
#include "app/settings/sp_lang.h"
#include "app/store/number_check.h"
#include "app/store/quantity_text.h"
#include "app/window/memo_edit.h"
#include "app/window/message_boxes.h"
#include "app/window/run_guarded.h"
#include "base/cell_text.h"
#include "binning/bin_editor.h"
#include "binning/bin_page_rules.h"
#include "binning/bin_table_file.h"
#include "binning/capture_controls.h"
#include "binning/page_notice_box.h"
#include "bins/bin_file.h"
#include "colour/records.h"
#include "device/device.h"
#include "dialogs/column_settings.h"
#include "dialogs/dialog_factory.h"
#include "dialogs/form_texts.h"
#include "dialogs/switch_button.h"
#include "files/reader_steps.h"
#include "files/workbook_import.h"
#include "pages/cie/cie_diagram.h"
#include "pages/cie/cie_frame.h"
#include "pages/cie/cie_image_view.h"
#include "pages/shared/enter_key.h"
#include "pages/shared/exposure_box.h"
#include "pages/shared/page_capture.h"
#include "pages/shared/speed_button.h"
#include "pages/shared/toolbar_pictures.h"
#include "pages/shared/zoom_pictures.h"
#include "reports/jpeg_writer.h"

namespace {

// Module name under which captureDone logs a failed capture.
constexpr char kModule[] = "binning";
// Column kind whose section LoadColumns reads and which ssbBINlistClick hands to the column setup
// dialog.
constexpr int kColumnKindBin = 3;
// Filter used both for bin tables and for the measurement files that miBinLoadMKClick opens.
const QString kBinFilter = QStringLiteral("Excel files (*.xls;)|*.xls;");

// Pixel sides of the drawn pictures: toolbar buttons, small picture-only buttons, and the capture
// button.
constexpr int kToolbarPictureSide = 32;
constexpr int kSmallPictureSide = 16;
constexpr int kCaptureSide = 55;
const QColor kZoomInk(50, 55, 65);  // dark on the page's light ground

// A picture of the program's set or, for the partner edition, the partner's.
QImage editionPicture(const QImage& picture, bool partner) {
    return partner ? PartnerPicture(picture) : picture;
}

// A toolbar button with its drawn picture beside the caption.
QToolButton* speedButton(QWidget* parent, const char* name, const QString& caption,
                         TToolbarPicture picture, bool partner, const QString& hint = {}) {
    // Every toolbar button gets the same 64 x 44 size, with its picture drawn at
    // kToolbarPictureSide.
    return NewSpeedButton(parent, name, caption, hint, QSize(64, 44),
                          editionPicture(ToolbarPicture(picture, kToolbarPictureSide), partner));
}

// The panel that frames a value label: raised (the skin's "PANEL") or flat.
QFrame* valuePanel(QWidget* parent, const char* name, QLabel* label, bool raised) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    // Only raised panels get a frame; a flat panel is a plain container with the same margins.
    if (raised) {
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Raised);
        panel->setLineWidth(2);
    }
    auto* inside = new QHBoxLayout(panel);
    inside->setContentsMargins(4, 2, 4, 2);
    // The label moves into the panel whatever parent it was created with, so the panel's layout
    // places it.
    label->setParent(panel);
    inside->addWidget(label);
    return panel;
}

// A small button that shows only its picture.
QToolButton* pictureButton(QWidget* parent, const char* name, const QImage& picture,
                           const QString& hint) {
    // Picture-only buttons are 28 x 24 and show no caption even if one is set later.
    QToolButton* b = NewSpeedButton(parent, name, QString(), hint, QSize(28, 24), picture);
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return b;
}

QLabel* label(QWidget* parent, const QString& name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

QAction* menuItem(QMenu* menu, const char* name, const char* caption) {
    // The Latin-1 caption stays until ApplyLanguage passes the item, through components_, to
    // ApplyFormTexts.
    QAction* a = menu->addAction(QString::fromLatin1(caption));
    a->setObjectName(QLatin1String(name));
    return a;
}

}  // namespace

// rules_ receives a message lookup that calls message(), which reads services_ and context_
// whenever rules_ needs a text.
TframeBin::TframeBin(const TPageContext& context, TBinPageServices services, QWidget* parent)
    : QWidget(parent),
      context_(context),
      services_(std::move(services)),
      look_(EditionLookFor(context.Edition)),
      rules_([this](const QString& key) { return message(key); }) {
    setObjectName(QStringLiteral("frameBin"));
    // Must run first: every widget pointer used below, such as plCIE1931, imgCIE1931 and
    // cbBinExpTime, is created here.
    buildForm();
    // The diagrams, then the editor and the list.
    TfrmCIE::FitImage(plCIE1931->width(), plCIE1931->height(), imgCIE1931);
    TfrmCIE::FitImage(plCIE1976->width(), plCIE1976->height(), imgCIE1976);
    // Each diagram draws into the bitmap of its image view, and the view is handed the diagram
    // back.
    cie1931_ = std::make_unique<TOmlexCIE>(&imgCIE1931->Bitmap(), kCieKind1931, 1);
    cie1976_ = std::make_unique<TOmlexCIE>(&imgCIE1976->Bitmap(), kCieKind1976, 1);
    imgCIE1931->SetDiagram(cie1931_.get());
    imgCIE1976->SetDiagram(cie1976_.get());
    // After a diagram has painted, its view is asked to repaint, so drawing done outside a paint
    // event still appears.
    cie1931_->SetPaintedCallback([this] { imgCIE1931->update(); });
    cie1976_->SetPaintedCallback([this] { imgCIE1976->update(); });
    // Runs before editor_ exists; showView reads only rules_ and the widgets.
    showView();
    editor_ = std::make_unique<TBinEdt>(context_.Owner, TMessageText{}, context_.LangFile,
                                        context_.Edition);
    // A zero separator from the services leaves the editor's own default in place.
    if (services_.DecimalSeparator) editor_->SetDecimalSeparator(services_.DecimalSeparator);
    list_.MaskOption = context_.MaskMissingOption;
    // The injected column setup wins; otherwise the dialog factory's default setup is used.
    columnSetup_ = services_.ColumnSetup ? services_.ColumnSetup() : TDialogs().CreateColumnSetup();
    fillExposureList();
    // No SetDevice has run yet, so the columns are read with unit flag 0.
    LoadColumns(0);
}

TframeBin::~TframeBin() = default;

void TframeBin::buildForm() {
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    // Toolbar on top; everything else sits in sPanelMain, which is also what miBinSaveImageClick
    // grabs.
    page->addWidget(buildToolbar());

    // Below the toolbar: diagrams, result column, status bar.
    sPanelMain = new QWidget(this);
    sPanelMain->setObjectName(QStringLiteral("sPanelMain"));
    auto* main = new QVBoxLayout(sPanelMain);
    main->setContentsMargins(4, 4, 4, 4);
    auto* body = new QHBoxLayout;
    // Stretch 3 to 1: the diagrams take three quarters of the width, the result column one
    // quarter.
    body->addLayout(buildDiagramPanel(), 3);
    body->addLayout(buildResultColumn(), 1);
    main->addLayout(body, 1);
    main->addLayout(buildStatusBar());
    page->addWidget(sPanelMain, 1);

    // Both steps need every widget built, so they come last.
    listComponents();
    connectControls();
}

QWidget* TframeBin::buildToolbar() {
    sCoolBar3 = new QWidget(this);
    sCoolBar3->setObjectName(QStringLiteral("sCoolBar3"));
    auto* bar = new QHBoxLayout(sCoolBar3);
    bar->setContentsMargins(4, 4, 4, 4);
    // The Load button opens a menu: "load bin" reads a table, "load view" reads a measurement
    // file.
    sbtnLoadBinFile = speedButton(sCoolBar3, "sbtnLoadBinFile", QStringLiteral("Load\nBIN"),
                                  TToolbarPicture::Folder, look_.PartnerPictures);
    auto* popBinLoad = new QMenu(sbtnLoadBinFile);
    popBinLoad->setObjectName(QStringLiteral("popBinLoad"));
    miBinLoadBin = menuItem(popBinLoad, "miBinLoadBin", "load bin");
    miBinLoadMK = menuItem(popBinLoad, "miBinLoadMK", "load view");
    SetSpeedButtonMenu(sbtnLoadBinFile, popBinLoad);
    tbtnBinSaveData = speedButton(sCoolBar3, "tbtnBinSaveData", QStringLiteral("Save\nBIN"),
                                  TToolbarPicture::Save, look_.PartnerPictures);
    auto* popBinSave = new QMenu(tbtnBinSaveData);
    popBinSave->setObjectName(QStringLiteral("popBinSave"));
    miBinSaveData = menuItem(popBinSave, "miBinSaveData", "Save BIN Data");
    miBinSaveImage = menuItem(popBinSave, "miBinSaveImage", "Save Result Image");
    SetSpeedButtonMenu(tbtnBinSaveData, popBinSave);
    tbtnBinAuto = speedButton(sCoolBar3, "tbtnBinAuto", QStringLiteral("Auto\nMode"),
                              TToolbarPicture::AutoMode, look_.PartnerPictures,
                              QStringLiteral("Automatic Exposure Mode"));
    tbtnBinManual = speedButton(sCoolBar3, "tbtnBinManual", QStringLiteral("Manual\nMode"),
                                TToolbarPicture::ManualMode, look_.PartnerPictures,
                                QStringLiteral("Manual Exposure Mode"));
    tbtnBinAuto->setCheckable(true);
    tbtnBinManual->setCheckable(true);
    cbBinExpTime = new QComboBox(sCoolBar3);
    cbBinExpTime->setObjectName(QStringLiteral("cbBinExpTime"));
    // The box takes typed numbers; NoInsert keeps a typed time from becoming a list entry.
    MakeTypedNumberBox(cbBinExpTime);
    cbBinExpTime->setInsertPolicy(QComboBox::NoInsert);
    cbBinExpTime->lineEdit()->setMaxLength(100);
    cbBinExpTime->setToolTip(QStringLiteral("Exposure Time"));
    cbBinExpTime->setMinimumWidth(110);
    // Enter is not wired in connectControls, so it gets its own guard and runs the same check as a
    // capture with typed text.
    OnEnterKey(cbBinExpTime, [this] { RunGuarded([this] { cbBinExpTimeEnter(); }); });
    sbtnBinEditor = speedButton(sCoolBar3, "sbtnBinEditor", QStringLiteral("BIN \nEditor"),
                                TToolbarPicture::BinQuads, look_.PartnerPictures);
    sbtnBinEllipse = speedButton(sCoolBar3, "sbtnBinEllipse", QStringLiteral("Ellipse Editor"),
                                 TToolbarPicture::BinEllipses, look_.PartnerPictures);
    // Toolbar order, left to right, followed by a stretch so the buttons stay packed at the left.
    for (QWidget* w : std::initializer_list<QWidget*>{sbtnLoadBinFile, tbtnBinSaveData, tbtnBinAuto,
                                                      tbtnBinManual, cbBinExpTime, sbtnBinEditor,
                                                      sbtnBinEllipse})
        bar->addWidget(w);
    bar->addStretch(1);
    return sCoolBar3;
}

QVBoxLayout* TframeBin::buildDiagramPanel() {
    auto* diagrams = new QVBoxLayout;
    auto* area = new QWidget(sPanelMain);
    area->setObjectName(QStringLiteral("sPanelDiagrams"));
    area->setMinimumSize(300, 300);
    // eventFilter keeps both panels as large as this area and refits a diagram whenever its panel
    // is resized.
    area->installEventFilter(this);
    plCIE1931 = new QWidget(area);
    plCIE1931->setObjectName(QStringLiteral("plCIE1931"));
    plCIE1976 = new QWidget(area);
    plCIE1976->setObjectName(QStringLiteral("plCIE1976"));
    for (QWidget* panel : {plCIE1931, plCIE1976}) {
        // The starting size matches the area's minimum, so the constructor's FitImage has a real
        // size before the first layout.
        panel->setGeometry(0, 0, 300, 300);
        panel->installEventFilter(this);
    }
    imgCIE1931 = new TCieImageView(plCIE1931);
    imgCIE1931->setObjectName(QStringLiteral("imgCIE1931"));
    imgCIE1976 = new TCieImageView(plCIE1976);
    imgCIE1976->setObjectName(QStringLiteral("imgCIE1976"));
    diagrams->addWidget(area, 1);
    auto* strip = new QHBoxLayout;
    sslBinElps = new TSwitchButton(sPanelMain);
    sslBinElps->setObjectName(QStringLiteral("sslBinElps"));
    sslBinElps->setProperty(kSliderCaptionOn, QStringLiteral("BIN"));
    sslBinElps->setProperty(kSliderCaptionOff, QStringLiteral("Ellipse"));
    // Checked is the "BIN" side. No handler is connected yet, so this does not flip rules_'
    // ellipse view; later, each toggle flips it once.
    sslBinElps->setChecked(true);
    slElpsStep = label(sPanelMain, QStringLiteral("slElpsStep"), QStringLiteral("Step"));
    cbElpsStep = new QComboBox(sPanelMain);
    cbElpsStep->setObjectName(QStringLiteral("cbElpsStep"));
    // Entry i - 1 holds step i, so the current index is rules_' step minus one; cbElpsStepCloseUp
    // relies on the same order.
    for (int i = 1; i <= 11; ++i) cbElpsStep->addItem(QString::number(i));
    cbElpsStep->setCurrentIndex(rules_.EllipseStep() - 1);
    sbtnZoomIn = pictureButton(
        sPanelMain, "sbtnZoomIn",
        editionPicture(DrawZoomPicture(0, kSmallPictureSide, kZoomInk), look_.PartnerPictures),
        QStringLiteral("Zoom in"));
    sbtnZoomOut = pictureButton(
        sPanelMain, "sbtnZoomOut",
        editionPicture(DrawZoomPicture(1, kSmallPictureSide, kZoomInk), look_.PartnerPictures),
        QStringLiteral("Zoom out"));
    sbtnZoomFit = pictureButton(
        sPanelMain, "sbtnZoomFit",
        editionPicture(DrawZoomPicture(2, kSmallPictureSide, kZoomInk), look_.PartnerPictures),
        QStringLiteral("Fit"));
    strip->addWidget(sslBinElps);
    strip->addWidget(slElpsStep);
    strip->addWidget(cbElpsStep);
    strip->addStretch(1);
    strip->addWidget(sbtnZoomIn);
    strip->addWidget(sbtnZoomOut);
    strip->addWidget(sbtnZoomFit);
    diagrams->addLayout(strip);
    return diagrams;
}

QVBoxLayout* TframeBin::buildResultColumn() {
    auto* column = new QVBoxLayout;
    auto* views = new QHBoxLayout;
    srbCIE1931 = new QRadioButton(QStringLiteral("CIE1931"), sPanelMain);
    srbCIE1931->setObjectName(QStringLiteral("srbCIE1931"));
    srbCIE1976 = new QRadioButton(QStringLiteral("CIE1976"), sPanelMain);
    srbCIE1976->setObjectName(QStringLiteral("srbCIE1976"));
    // The 1931 button starts checked; srbCIE1931Click and srbCIE1976Click pass the choice to
    // rules_.
    srbCIE1931->setChecked(true);
    ssbBINlist =
        pictureButton(sPanelMain, "ssbBINlist",
                      editionPicture(ToolbarPicture(TToolbarPicture::Setting, kSmallPictureSide),
                                     look_.PartnerPictures),
                      QStringLiteral("Set the BIN features"));
    views->addWidget(srbCIE1931);
    views->addWidget(srbCIE1976);
    views->addWidget(ssbBINlist);
    column->addLayout(views);
    sgbBIN = new QGroupBox(QStringLiteral("SPECTRUM DATA"), sPanelMain);
    sgbBIN->setObjectName(QStringLiteral("sgbBIN"));
    auto* values = new QGridLayout(sgbBIN);
    // Starting captions only; showView overwrites names and values from rules_' view on every
    // call.
    const char* names[] = {"CCT", "x", "y", "u'", "v'"};
    for (int k = 0; k < 5; ++k) {
        slName[k] =
            label(sgbBIN, QStringLiteral("slName%1").arg(k + 1), QString::fromLatin1(names[k]));
        slValue[k] = label(sgbBIN, QStringLiteral("slValue%1").arg(k + 1), QStringLiteral("0"));
        slValue[k]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Panel names run from "sPanel11" for k = 0 to "sPanel15" for k = 4; the SDCM panel below
        // is "sPanel6".
        const QByteArray panel = "sPanel1" + QByteArray::number(k + 1);
        values->addWidget(slName[k], k, 0);
        values->addWidget(
            valuePanel(sgbBIN, panel.constData(), slValue[k], look_.RaisedValuePanels), k, 1);
    }
    column->addWidget(sgbBIN);
    sgbElps = new QGroupBox(QStringLiteral("MacAdam Ellipse"), sPanelMain);
    sgbElps->setObjectName(QStringLiteral("sgbElps"));
    auto* ellipse = new QHBoxLayout(sgbElps);
    slbSDCM = label(sgbElps, QStringLiteral("slbSDCM"), QStringLiteral("SDCM"));
    slSDCM = label(sgbElps, QStringLiteral("slSDCM"), QStringLiteral("0"));
    slSDCM->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ellipse->addWidget(slbSDCM);
    ellipse->addWidget(valuePanel(sgbElps, "sPanel6", slSDCM, look_.RaisedValuePanels), 1);
    column->addWidget(sgbElps);
    // slbBinName shows the loaded table's title (view.TableTitle); slblBinName, in large bold
    // type, shows the classification result.
    slbBinName = label(sPanelMain, QStringLiteral("slbBinName"), QStringLiteral("No BIN File"));
    slbBinName->setWordWrap(true);
    column->addWidget(slbBinName);
    sgbBINResult = new QGroupBox(sPanelMain);
    sgbBINResult->setObjectName(QStringLiteral("sgbBINResult"));
    auto* result = new QVBoxLayout(sgbBINResult);
    slblBinName = label(sgbBINResult, QStringLiteral("slblBinName"), QStringLiteral("None"));
    slblBinName->setWordWrap(true);
    QFont big = slblBinName->font();
    big.setPixelSize(20);
    big.setBold(true);
    slblBinName->setFont(big);
    result->addWidget(slblBinName);
    column->addWidget(sgbBINResult);
    column->addStretch(1);
    return column;
}

QHBoxLayout* TframeBin::buildStatusBar() {
    auto* status = new QHBoxLayout;
    sMemoBin = new QPlainTextEdit(QStringLiteral("Memo:"), sPanelMain);
    sMemoBin->setObjectName(QStringLiteral("sMemoBin"));
    sMemoBin->setToolTip(QStringLiteral("Memo something here "));
    sMemoBin->setMaximumHeight(64);
    // The memo starts with the text "Memo:" and is capped at 64 pixels high.
    LetTabLeaveMemo(sMemoBin);
    sbtnBinCapture = NewSpeedButton(
        sPanelMain, "sbtnBinCapture", QStringLiteral("Capture   "), QString(), QSize(120, 64),
        editionPicture(ToolbarPicture(TToolbarPicture::Capture, kCaptureSide),
                       look_.PartnerPictures));
    status->addWidget(sMemoBin, 1);
    status->addWidget(sbtnBinCapture);
    return status;
}

void TframeBin::listComponents() {
    // Pairs each object with a class-name string; ApplyLanguage hands the whole list to
    // ApplyFormTexts, so an object not added here is never passed to it.
    const auto add = [this](QObject* o, const char* cls) {
        components_.push_back({o, QString::fromLatin1(cls)});
    };
    add(sbtnLoadBinFile, "TsSpeedButton");
    add(tbtnBinSaveData, "TsSpeedButton");
    add(tbtnBinAuto, "TsSpeedButton");
    add(tbtnBinManual, "TsSpeedButton");
    add(cbBinExpTime, "TsComboBox");
    add(sbtnBinEditor, "TsSpeedButton");
    add(sbtnBinEllipse, "TsSpeedButton");
    add(sslBinElps, "TsSlider");
    add(slElpsStep, "TsLabel");
    add(cbElpsStep, "TsComboBox");
    add(sbtnZoomIn, "TsBitBtn");
    add(sbtnZoomOut, "TsBitBtn");
    add(sbtnZoomFit, "TsBitBtn");
    add(srbCIE1931, "TsRadioButton");
    add(srbCIE1976, "TsRadioButton");
    add(ssbBINlist, "TsBitBtn");
    add(sgbBIN, "TsGroupBox");
    // Name and value labels go in interleaved pairs, k = 0 to 4.
    for (int k = 0; k < 5; ++k) {
        add(slName[k], "TsLabel");
        add(slValue[k], "TsLabel");
    }
    add(sgbElps, "TsGroupBox");
    add(slbSDCM, "TsLabel");
    add(slSDCM, "TsLabel");
    add(slbBinName, "TsLabel");
    add(sgbBINResult, "TsGroupBox");
    add(slblBinName, "TsLabel");
    add(sMemoBin, "TsMemo");
    add(sbtnBinCapture, "TsSpeedButton");
    add(miBinLoadBin, "TMenuItem");
    add(miBinLoadMK, "TMenuItem");
    add(miBinSaveData, "TMenuItem");
    add(miBinSaveImage, "TMenuItem");
}

void TframeBin::connectControls() {
    // Every handler runs guarded: nothing thrown leaves a slot.
    const auto guarded = [](auto f) { return [f] { RunGuarded(f); }; };
    connect(sbtnBinCapture, &QToolButton::clicked, this,
            guarded([this] { sbtnBinCaptureClick(); }));
    connect(tbtnBinAuto, &QToolButton::clicked, this, guarded([this] { tbtnBinAutoClick(); }));
    connect(tbtnBinManual, &QToolButton::clicked, this, guarded([this] { tbtnBinManualClick(); }));
    // Picking a listed time hands the exposure to rules_ directly, with no check and no showView.
    connect(cbBinExpTime, &QComboBox::activated, this,
            guarded([this] { rules_.TakeExposure(GetExposure()); }));
    connect(ssbBINlist, &QToolButton::clicked, this, guarded([this] { ssbBINlistClick(); }));
    connect(sbtnBinEditor, &QToolButton::clicked, this, guarded([this] { sbtnBinEditorClick(); }));
    connect(sbtnBinEllipse, &QToolButton::clicked, this,
            guarded([this] { sbtnBinEllipseClick(); }));
    connect(sslBinElps, &QAbstractButton::toggled, this,
            guarded([this] { sslBinElpsSliderChange(); }));
    connect(cbElpsStep, &QComboBox::activated, this, guarded([this] { cbElpsStepCloseUp(); }));
    connect(srbCIE1931, &QRadioButton::clicked, this, guarded([this] { srbCIE1931Click(); }));
    connect(srbCIE1976, &QRadioButton::clicked, this, guarded([this] { srbCIE1976Click(); }));
    connect(sbtnZoomIn, &QToolButton::clicked, this, guarded([this] { sbtnZoomInClick(); }));
    connect(sbtnZoomOut, &QToolButton::clicked, this, guarded([this] { sbtnZoomOutClick(); }));
    connect(sbtnZoomFit, &QToolButton::clicked, this, guarded([this] { sbtnZoomFitClick(); }));
    connect(miBinLoadBin, &QAction::triggered, this, guarded([this] { miBinLoadBinClick(); }));
    connect(miBinLoadMK, &QAction::triggered, this, guarded([this] { miBinLoadMKClick(); }));
    connect(miBinSaveData, &QAction::triggered, this, guarded([this] { miBinSaveDataClick(); }));
    connect(miBinSaveImage, &QAction::triggered, this, guarded([this] { miBinSaveImageClick(); }));
}

QString TframeBin::message(const QString& key) const {
    // Lookup order: injected messages, then the context's language object, then the English text
    // with no language object.
    if (services_.Messages) return services_.Messages(key);
    return context_.Lang ? context_.Lang->GetMessage(key)
                         : LanguageMessage(nullptr, key, QStringLiteral("ENG"));
}

QString TframeBin::dataFolder() const {
    // Injected folder first, otherwise the application's data folder; openEditor uses it to find
    // the preloaded table.
    return services_.DataFolder ? services_.DataFolder() : AppDataFolder();
}

char TframeBin::decimalSeparator() const {
    // A nonzero injected separator wins; otherwise the current locale's separator is used for
    // classification texts.
    return services_.DecimalSeparator ? services_.DecimalSeparator : DecimalSeparatorOf(QLocale());
}

void TframeBin::showView() {
    // Every handler that changes rules_ ends here. Exactly one diagram panel is visible, chosen by
    // view.Cie1976.
    const TBinPageView& view = rules_.View();
    ShowCaptureControls(rules_.Controls(), this, {sCoolBar3, sbtnBinCapture, ssbBINlist},
                        tbtnBinAuto, tbtnBinManual, cbBinExpTime);
    slElpsStep->setVisible(view.EllipseView);
    cbElpsStep->setVisible(view.EllipseView);
    sgbElps->setVisible(view.EllipseView);
    plCIE1931->setVisible(!view.Cie1976);
    plCIE1976->setVisible(view.Cie1976);
    for (std::size_t k = 0; k < slName.size(); ++k) {
        slName[k]->setText(view.Names[k]);
        slValue[k]->setText(view.Values[k]);
    }
    slblBinName->setText(view.Result);
    slSDCM->setText(view.Sdcm);
    slbBinName->setText(view.TableTitle);
}

// Uses the same flag that showView uses to choose the visible panel, so zoom acts on the diagram
// that is shown.
TOmlexCIE& TframeBin::shownDiagram() { return rules_.View().Cie1976 ? *cie1976_ : *cie1931_; }

void TframeBin::ApplyLanguage(const QString& code) {
    // Kept for openEditor, which falls back to this code when the context has no language object.
    languageCode_ = code;
    ApplyFormTexts(BinPageTexts(), this, components_, context_.LangFile, code);
}

void TframeBin::SetDevice(TDevice* device, std::uint8_t illuminance, std::uint8_t special) {
    device_ = PageDeviceOf(device, context_.Edition);  // held by the caller for this call
    // rules_ learns whether a device is present and its settings; the exposure list and the
    // columns are then rebuilt for the new unit flag.
    rules_.SetDevice(device != nullptr, device_.LongExposure, illuminance, special);
    fillExposureList();
    LoadColumns(illuminance);
}

// Passing the unit flag in force keeps the column layout while the device is dropped; special
// becomes 0.
void TframeBin::ClearDevice() { SetDevice(nullptr, rules_.UnitFlag(), 0); }

void TframeBin::RefreshDiagrams() {
    // Refit both images to their panels' current sizes, then redraw both, including the hidden
    // one.
    TfrmCIE::FitImage(plCIE1931->width(), plCIE1931->height(), imgCIE1931);
    TfrmCIE::FitImage(plCIE1976->width(), plCIE1976->height(), imgCIE1976);
    cie1931_->Redraw();
    cie1976_->Redraw();
}

bool TframeBin::eventFilter(QObject* watched, QEvent* event) {
    // Resize events only, and the event is never consumed: the base filter's answer is returned.
    if (event->type() == QEvent::Resize) {
        // The diagram area was resized, and both panels are stretched over it, which in turn sends
        // their own resize events.
        if (watched == plCIE1931->parent()) {
            plCIE1931->setGeometry(plCIE1931->parentWidget()->rect());
            plCIE1976->setGeometry(plCIE1976->parentWidget()->rect());
        } else if ((watched == plCIE1931 || watched == plCIE1976) && cie1931_) {
            const QSize size = static_cast<QResizeEvent*>(event)->size();
            const bool first = watched == plCIE1931;
            TfrmCIE::FitImage(size.width(), size.height(), first ? imgCIE1931 : imgCIE1976);
            (first ? cie1931_ : cie1976_)->Redraw();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TframeBin::fillExposureList() {
    // rules_ resets its exposure and supplies what the box lists.
    FillExposureBox(cbBinExpTime, rules_.ResetExposure());
    showView();
}

void TframeBin::SetExposureMode(bool automatic) {
    rules_.SetExposureMode(automatic);
    showView();
}

int TframeBin::GetExposure() const {
    // The time comes from the box unless automatic exposure is on, read with the long-exposure
    // setting in force.
    return ExposureBoxTime(rules_.AutoExposure(), cbBinExpTime, rules_.LongExposure());
}

bool TframeBin::cbBinExpTimeEnter() {
    // rules_ judges the typed text and ShowExposureEntry shows the outcome; the result is what
    // TakeTypedText gets back in sbtnBinCaptureClick.
    return ShowExposureEntry(
        rules_.EnterExposure(cbBinExpTime->currentText(), TextInForce(cbBinExpTime)), cbBinExpTime);
}

void TframeBin::sbtnBinCaptureClick() {
    // A time typed and not entered is taken as Enter takes it, or refused.
    if (!TakeTypedText(cbBinExpTime, [this] { return cbBinExpTimeEnter(); })) return;
    // rules_ decides whether a capture may start and with which mode and time; a refusal is only
    // shown.
    const TCaptureStart start = rules_.CaptureClicked(GetExposure());
    if (!start.Start) {
        ShowPageNotice(start.Notice);
        return;
    }
    // What the worker needs is taken now: the device may change meanwhile.
    const TPageCaptureRequest request =
        PageCaptureRequest(device_, start.Automatic, start.Exposure, context_.AveragingCount);
    // Serial and model are copied into the completion callback, so the result is filed under the
    // device that took it.
    const QString serial = QString::fromLatin1(device_.Serial);
    const QString model = QString::fromLatin1(device_.ShownName);
    // Shows the busy state that rules_ took on in CaptureClicked.
    showView();
    const bool started = capture_.Start(
        request,
        [this, serial, model](TMeasureResult* r, bool ok) {
            // r and ok are taken by reference, which holds because RunGuarded runs the call before
            // the callback returns.
            RunGuarded([&] { captureDone(r, ok, serial, model); });
        },
        services_.Measure);
    // A capture that never starts goes through the same failure path as one that fails.
    if (!started) captureDone(nullptr, false, serial, model);
}

void TframeBin::captureDone(TMeasureResult* result, bool measured, const QString& serial,
                            const QString& model) {
    if (!result || !measured) {
        // rules_ builds the notice from capture_'s last refusal and leaves its busy state before
        // showView.
        const TPageNotice failed = rules_.CaptureFailed(capture_.LastRefusal(), serial);
        showView();
        // No beep.
        LogWarning(kModule, QStringLiteral("capture of %1 failed").arg(LogQuoted(serial)));
        ShowPageNotice(failed);
        return;
    }
    rules_.CaptureMeasured();
    showView();
    // The shown item is noted before the new one is added, so the new one is never the one taken
    // out.
    TBinTankItem* previous = list_.First();
    TBinTankItem* item = list_.AddMeasurement(
        result, ItemModelName(serial.toLatin1(), model.toLatin1(), context_.Edition), serial);
    // Nothing was added: the previous item stays in the list and on the diagrams.
    if (!item) return;
    // The old item is out of the list and the diagrams, but it is destroyed only when this
    // function returns, after classify.
    const std::unique_ptr<TBinTankItem> shownBefore = takeOut(previous);
    if (context_.PassSound && *context_.PassSound) Beep();
    classify(*item);
    QueueSaturationNotice(this, rules_, result, serial);
}

// Plots the point on both diagrams, then looks up bins and ellipse step at its xy on the 1931
// diagram. Both diagrams get the same bins from setDiagramBins and the same file from takeTable.
void TframeBin::classify(const TBinTankItem& item) {
    cie1931_->AddBinItemPoint(item);
    cie1976_->AddBinItemPoint(item);
    // Yxy entries 1 and 2 are the x and y chromaticity that FindBins and GetEllipseStep take.
    const float x = item.Result->Yxy[1];
    const float y = item.Result->Yxy[2];
    char text[1024];
    const bool found = cie1931_->FindBins(text, sizeof text, x, y);
    const QString names = found ? QString::fromUtf8(text) : QString();
    // With no ellipse step found, rules_ receives an empty optional rather than an empty text.
    std::optional<QString> step;
    if (cie1931_->GetEllipseStep(text, sizeof text, x, y, decimalSeparator()))
        step = QString::fromUtf8(text);
    rules_.Classified(item, names, step, decimalSeparator());
    showView();
}

std::unique_ptr<TBinTankItem> TframeBin::takeOut(TBinTankItem* item) {
    // A null item, or a name that list_ no longer holds, returns null and leaves the diagrams
    // untouched.
    if (!item) return nullptr;
    const QString name = FieldText(item->Name);
    std::unique_ptr<TBinTankItem> taken = list_.Take(name);
    if (!taken) return nullptr;
    // Points are removed by item name from both diagrams, and ownership goes to the caller.
    cie1931_->RemovePoint(name);
    cie1976_->RemovePoint(name);
    return taken;
}

void TframeBin::RemovePreviousItem() {
    const std::unique_ptr<TBinTankItem> previous = takeOut(list_.First());
    // rules_ is told even when no item was shown; it then receives null.
    rules_.ItemTakenOut(previous.get());
}

void TframeBin::ShowValues(const TBinTankItem& item) {
    rules_.ShowValues(item, decimalSeparator());
    showView();
}

void TframeBin::LoadColumns(std::uint8_t unitFlag) {
    // The kind is looked up by kColumnKindBin and its section read with the unit flag given;
    // rules_ takes the columns and reports any problem text.
    const TColumnKind* kind = FindColumnKind(kColumnKindBin);
    const TColumnRead read = ReadColumnSection(kind->Section, kind->Defaults, &unitFlag);
    const QString problem = rules_.TakeColumns(read);
    // The problem is reported against the settings file, through ShowFileProblemOnce.
    if (!problem.isEmpty()) ShowFileProblemOnce(SettingsFilePath(), problem);
    showView();
}

void TframeBin::ssbBINlistClick() {
    // With no column setup available, the button does nothing.
    if (!columnSetup_) return;
    columnSetup_->SetupKind(kColumnKindBin);
    columnSetup_->SetDeviceItems(kColumnKindBin, rules_.UnitFlag() != 0,
                                 device_ ? &device_.ModelName : nullptr, rules_.PfdModel() != 0);
    columnSetup_->ShowModal();
    // Only a committed dialog reloads the columns and shows the last item again, so its values
    // appear in the new columns.
    if (columnSetup_->TakeCommitFlag()) {
        LoadColumns(rules_.UnitFlag());
        if (rules_.LastShown()) ShowValues(*rules_.LastShown());
    }
}

void TframeBin::setDiagramBins() {
    const auto& bins = editor_->Bins();
    for (TOmlexCIE* d : {cie1931_.get(), cie1976_.get()}) {
        // Count first, then each bin at its index: with 3 bins, SetBinCount(3) and SetBin for
        // indices 0, 1 and 2, on both diagrams.
        d->SetBinCount(static_cast<int>(bins.size()));
        for (std::size_t i = 0; i < bins.size(); ++i) d->SetBin(bins[i], static_cast<int>(i));
    }
}

void TframeBin::setDiagramEllipses() {
    const auto& ellipses = editor_->Ellipses();
    for (TOmlexCIE* d : {cie1931_.get(), cie1976_.get()}) {
        // Same pattern as setDiagramBins, for the editor's ellipses.
        d->SetEllipseCount(static_cast<int>(ellipses.size()));
        for (std::size_t i = 0; i < ellipses.size(); ++i)
            d->SetEllipse(ellipses[i], static_cast<int>(i));
    }
}

void TframeBin::openEditor(bool ellipses) {
    // rules_ names a stored table under the data folder; it is loaded into the editor only if that
    // file exists.
    const QString stored = rules_.EditorPreloadPath(dataFolder());
    if (!stored.isEmpty() && QFileInfo::exists(stored)) editor_->LoadBinFile(stored);
    editor_->SetLanguage(context_.Lang ? context_.Lang->LanguageCode() : languageCode_);
    editor_->ShowPanel(ellipses);
    // An injected editor display replaces the modal dialog, for example in tests.
    if (services_.ShowEditor)
        services_.ShowEditor(*editor_);
    else
        editor_->ShowModal();
    // rules_ decides from the change kind and the title which lists the diagrams copy;
    // TakeChangeKind clears the flag it reports.
    const TBinEditorClosed closed =
        rules_.EditorClosed(ellipses, editor_->TakeChangeKind(), editor_->TitleResult());
    if (closed.CopyBins) setDiagramBins();
    if (closed.CopyEllipses) setDiagramEllipses();
    // After any copy, both diagrams are switched to the bin or ellipse view in force.
    if (closed.CopyBins || closed.CopyEllipses) {
        cie1931_->SelectBinView(rules_.View().EllipseView);
        cie1976_->SelectBinView(rules_.View().EllipseView);
    }
    showView();
}

void TframeBin::sslBinElpsSliderChange() {
    // Flips rules_' flag rather than reading the switch, then gives the new mode to both diagrams
    // and redraws them.
    rules_.ToggleEllipseView();
    showView();
    for (TOmlexCIE* d : {cie1931_.get(), cie1976_.get()}) {
        d->SetEllipseMode(rules_.View().EllipseView);
        d->Redraw();
    }
}

void TframeBin::cbElpsStepCloseUp() {
    // The entries are the steps 1 to 11 in order.
    rules_.SelectEllipseStep(cbElpsStep->currentIndex() + 1);
    for (TOmlexCIE* d : {cie1931_.get(), cie1976_.get()}) {
        // Both diagrams get the step and the current mode, then redraw.
        d->SetEllipseStep(rules_.EllipseStep());
        d->SetEllipseMode(rules_.View().EllipseView);
        d->Redraw();
    }
}

void TframeBin::srbCIE1931Click() {
    // false selects CIE 1931; showView then swaps which panel is visible.
    rules_.SelectDiagram(false);
    showView();
}

void TframeBin::srbCIE1976Click() {
    rules_.SelectDiagram(true);
    showView();
}

// Zoom acts on the shown diagram only; the hidden one keeps its zoom.
void TframeBin::sbtnZoomInClick() { shownDiagram().ZoomIn(); }
void TframeBin::sbtnZoomOutClick() { shownDiagram().ZoomOut(); }
void TframeBin::sbtnZoomFitClick() { shownDiagram().ZoomFit(); }

// ---- Files -------------------------------------------------------------------

void TframeBin::takeTable(const QString& path) {
    // A table that does not read whole is refused with its line, and the
    // table in force stays: the diagrams and the editor read it only once
    // it reads.
    std::string bytes;
    BinTable table;
    TLineRefusal refusal;
    // A file that cannot be read leaves refusal.Key empty and gives the general refusal; a parse
    // failure with a key names the refused line.
    if (!ReadFileBytes(path.toStdU16String(), bytes) ||
        !ParseBinTable(bytes.data(), bytes.size(), table, BinReadLimits{}, &refusal)) {
        ShowPageNotice(refusal.Key.empty() ? rules_.TableRefused()
                                           : rules_.TableLineRefused(refusal));
        return;
    }
    // The diagrams read the file again by path, in the current bin or ellipse view; the title
    // shown is the 1931 diagram's.
    cie1931_->LoadBinFile(path, rules_.View().EllipseView);
    cie1976_->LoadBinFile(path, rules_.View().EllipseView);
    rules_.TableLoaded(cie1931_->GetBinTitle());
    showView();
    // The editor reads the same file last, then CloseHook runs.
    editor_->LoadBinFile(path);
    CloseHook();
}

void TframeBin::miBinLoadBinClick() {
    const QString path = FileDialogs().OpenFile(kBinFilter);
    if (path.isEmpty()) return;
    // Without an injected importer, an Excel import counts as success when ImportExcelFile returns
    // kWorkbookOtherHeader or more.
    const TWorkbookImport import =
        services_.ImportWorkbook ? services_.ImportWorkbook
                                 : [](const QString& source, std::string& text) {
                                       return ImportExcelFile(source, text) >= kWorkbookOtherHeader;
                                   };
    // OpenBinTableFile hands a table path to takeTable; a false return shows the general table
    // refusal here.
    if (!OpenBinTableFile(path, dataFolder(), import,
                          [this](const QString& table) { takeTable(table); }))
        ShowPageNotice(rules_.TableRefused());
}

void TframeBin::miBinLoadMKClick() {
    const QString path = FileDialogs().OpenFile(kBinFilter);
    if (path.isEmpty()) return;
    TBinTankItem* previous = list_.First();
    // Clears any earlier file refusal before the new file is read.
    ClearFileRefusal();
    TBinTankItem* item = list_.AddFromFile(path);
    // A refused file leaves the previous item shown.
    if (!item) {
        ShowPageNotice(rules_.MeasurementFileRefused());
        return;
    }
    // Same order as captureDone: take out the old item, then classify the new one.
    const std::unique_ptr<TBinTankItem> shownBefore = takeOut(previous);
    classify(*item);
}

void TframeBin::miBinSaveDataClick() {
    // rules_ refuses to save when both editor lists are empty and gives the notice to show.
    const TPageNotice refusal =
        rules_.SaveTableRefusal(!editor_->Bins().empty() || !editor_->Ellipses().empty());
    if (refusal.Kind != TPageNotice::None) {
        ShowPageNotice(refusal);
        return;
    }
    const QString chosen = FileDialogs().SaveFile(kBinFilter);
    if (chosen.isEmpty()) return;
    // The chosen name is passed through InsertBinPrefix, and the editor writes to that path.
    const QString path = InsertBinPrefix(chosen);
    ShowPageNotice(rules_.SavedNotice(path, editor_->SaveBinFile(path)));
}

void TframeBin::miBinSaveImageClick() {
    // The page below its toolbar, drawn by the widgets themselves (no wait
    // for a menu to close, nothing of other windows).
    const QImage picture = sPanelMain->grab().toImage();
    // The page is grabbed before the dialog opens, so the dialog is not in the picture.
    const QString chosen = FileDialogs().SaveFile(QStringLiteral("*.jpg"));
    if (chosen.isEmpty()) return;
    // The extension is forced to ".jpg" whatever was typed.
    const QString path = ChangeFileExtension(chosen, QStringLiteral(".jpg"));
    // An existing file is overwritten only when the question returns true.
    if (QFileInfo::exists(path) && !ShowPageNotice(rules_.OverwriteQuestion(path))) return;
    // JPEG quality 90; rules_ turns the write result into the saved or failed notice.
    ShowPageNotice(rules_.SavedNotice(path, WriteJpegFile(picture, path, 90)));
}
