/*
 * Builds and drives the measurement view page: a toolbar and load/save menus sit above splitters
 * that hold the spectrum chart, the CIE diagrams, the data grid and the quick view, all showing
 * the items owned by list_. Each signal handler runs through RunGuarded. Removing, checking and
 * clicking rows keep the grid (through its CDS), the chart and both diagrams in step, and
 * THeldPanes holds the panes so they draw once. forgetItem clears each pane's pointer to an item
 * before the item is freed. TViewListRules decides refusals and questions, and takeStep shows
 * them.
 */
#include "pages/view/view_page.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "app/capture/capture_tasks.h"
#include "app/capture/measure_dispatch.h"
#include "app/settings/app_log.h"
#include "app/settings/app_paths.h"
#include "app/settings/ini_file.h"
#include "app/settings/pfd_band.h"
#include "app/settings/sp_lang.h"
#include "app/store/data_table.h"
#include "app/store/heap_trim.h"
#include "app/store/measurement_reports.h"
#include "app/store/omlex_cds.h"
#include "app/store/qr_item_info.h"
#include "app/window/language_texts.h"
#include "app/window/message_boxes.h"
#include "app/window/run_guarded.h"
#include "colour/records.h"
#include "colour/result_ops.h"
#include "device/device.h"
#include "dialogs/form_texts.h"
#include "draw/legible_colour.h"
#include "pages/cie/cie_diagram.h"
#include "pages/cie/cie_frame.h"
#include "pages/shared/enter_key.h"
#include "pages/shared/page_capture.h"
#include "pages/shared/speed_button.h"
#include "pages/shared/toolbar_pictures.h"
#include "pages/view/basic_frame.h"
#include "pages/view/data_list.h"
#include "pages/view/held_panes.h"
#include "pages/view/quick_view.h"
#include "pages/view/view_page_rules.h"
#include "pages/view/view_spectrum.h"
#include "reports/jpeg_writer.h"

namespace {

// Side in pixels of the pictures handed to ToolbarPicture.
constexpr int kToolbarPictureSide = 32;

// Builds a fixed 64 by 48 toolbar button without a picture; the overload below adds one.
QToolButton* speedButton(QWidget* parent, const char* name, const QString& caption,
                         const QString& hint = {}) {
    return NewSpeedButton(parent, name, caption, hint, QSize(64, 48));
}

QToolButton* speedButton(QWidget* parent, const char* name, const QString& caption,
                         TToolbarPicture picture, const QString& hint = {}) {
    return NewSpeedButton(parent, name, caption, hint, QSize(64, 48),
                          ToolbarPicture(picture, kToolbarPictureSide));
}

// The heading's colour change goes into the whole menu's palette, so every disabled entry in that
// menu takes the adjusted text colour, chosen by LegibleOn to read against white at kTextContrast.
QAction* menuEntry(QMenu* menu, const char* name, const QString& caption, bool visible = true,
                   bool heading = false) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QLatin1String(name));
    a->setVisible(visible);
    a->setEnabled(!heading);
    if (heading) {
        // A heading is a disabled entry: its grey reads as text on the menu.
        QPalette palette = menu->palette();
        for (const QPalette::ColorRole role :
             {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
            palette.setColor(
                QPalette::Disabled, role,
                LegibleOn(palette.color(QPalette::Disabled, role), Qt::white, kTextContrast));
        menu->setPalette(palette);
    }
    return a;
}

// Every handler runs guarded: nothing thrown leaves a slot.
template <typename F>
auto guarded(F f) {
    // The lambda copies f and takes no arguments, so a signal's arguments are dropped; slots that
    // need one, such as clicked(bool), call RunGuarded directly.
    return [f] { RunGuarded(f); };
}

}  // namespace

// Order matters: buildForm creates every widget that ClearDevices and the Bind calls use. list_
// gets its mask option and readers before the panes bind to it, and the scheduler is created after
// the panes. The pointers passed in are stored as given.
TfrmView::TfrmView(QWidget* owner, std::int32_t* averagingCount, std::uint8_t* captureSound,
                   std::uint8_t* maskOption, IniFile* langFile, TSpLang* lang,
                   TViewServices services, int edition)
    : QWidget(owner),
      edition_(edition),
      averagingCount_(averagingCount),
      captureSound_(captureSound),
      maskOption_(maskOption),
      langFile_(langFile),
      lang_(lang),
      services_(std::move(services)) {
    setObjectName(QStringLiteral("frmView"));
    // -1 marks a slot without a dispatch index; takeDevices tests slot 0 against it.
    deviceIndexes_.fill(-1);
    buildForm();
    ClearDevices();
    list_.MaskOption = maskOption_;
    list_.Readers = services_.Readers;
    frmSptm1->Bind(&list_, lang_, langFile_);
    frmSpData1->Bind(&list_, lang_, langFile_);
    frmCIE1->CreateDiagrams();
    frmQuickView1->Bind(&list_, lang_);
    // The quick view reads the grid's table and asks for the grid's current row through the lambda
    // on each use, so it follows row moves without a copy of its own.
    frmQuickView1->SetDataSet(&frmSpData1->cdsSPTank,
                              [this] { return frmSpData1->CurrentDataRow(); });
    scheduler_ = CreateCaptureScheduler(services_.Timing, services_.Hooks);
    pageScheduler_ = NewPageScheduler(scheduler_);
    RefreshDiagrams();
    LoadSplitterSizes();
}

TfrmView::~TfrmView() {
    // The timers stop first so no tick reaches the scheduler while it is torn down; a running
    // continuous capture is stopped before the scheduler is destroyed.
    Timer1->stop();
    Timer2->stop();
    if (scheduler_) {
        if (capture_.Continuous()) StopCapture(scheduler_);
        DestroyCaptureScheduler(scheduler_);
    }
    // The panes let go of the items before the list frees them.
    frmQuickView1->ResetPanels();
    selection_.LetGo();
}

void TfrmView::buildForm() {
    // The dark ground (3881787) with light texts, its buttons' faces dark
    // too: every caption stands out from what is drawn behind it, the flat
    // buttons' on the ground and the raised ones' on their faces.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x3B, 0x3B, 0x3B));
    pal.setColor(QPalette::WindowText, Qt::white);
    pal.setColor(QPalette::Button, QColor(0x50, 0x50, 0x50));
    // The focus frame (the style draws it in a shade of the highlight)
    // stands out from the dark faces and ground; a highlighted row shows
    // dark text on it.
    pal.setColor(QPalette::Highlight,
                 LegibleOn(pal.color(QPalette::Highlight), QColor(0x50, 0x50, 0x50), 4.5));
    pal.setColor(QPalette::HighlightedText, Qt::black);
    pal.setColor(QPalette::ButtonText, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    resize(1001, 680);
    QWidget* toolBar = buildToolBar();
    buildLoadMenu();
    buildSaveMenu();
    buildPanes(toolBar);
    // The drain of the capture batches, and the poll of the PFD-custom band.
    Timer1 = new QTimer(this);
    // Timer1 ticks every 50 ms but starts only through SetTimerEnabled(true); Timer2 polls once a
    // second from construction on.
    Timer1->setInterval(50);
    Timer2 = new QTimer(this);
    Timer2->setInterval(1000);
    Timer2->start();
    connect(Timer1, &QTimer::timeout, this, guarded([this] { DrainTick(); }));
    connect(Timer2, &QTimer::timeout, this, guarded([this] { PollCustomBand(); }));
}

QWidget* TfrmView::buildToolBar() {
    auto* toolBar = new QWidget(this);
    toolBar->setObjectName(QStringLiteral("sbcToolBar"));
    toolBar->setFixedHeight(64);
    auto* bar = new QHBoxLayout(toolBar);
    bar->setContentsMargins(4, 2, 4, 2);
    // The "\n" in a caption puts its words on two lines under the picture.
    sbtnLoadData =
        speedButton(toolBar, "sbtnLoadData", QStringLiteral("Load\nData"), TToolbarPicture::Folder);
    sbtnSaveData =
        speedButton(toolBar, "sbtnSaveData", QStringLiteral("Save\nData"), TToolbarPicture::Save);
    sbtnCapture =
        speedButton(toolBar, "sbtnCapture", QStringLiteral("Capture"), TToolbarPicture::Capture,
                    QStringLiteral("Capture Data From SpectrumMeter"));
    sbtnConCapture = speedButton(toolBar, "sbtnConCapture", QStringLiteral("Continuous\nCapture"),
                                 TToolbarPicture::ContinuousCapture,
                                 QStringLiteral("Continued Capture Data From Device"));
    // Continuous capture is a toggle: clicked(bool) carries the new checked state to
    // ContinuousClicked.
    sbtnConCapture->setCheckable(true);
    sbtnAuto = speedButton(toolBar, "sbtnAuto", QStringLiteral("Auto\nMode"),
                           TToolbarPicture::AutoMode, QStringLiteral("Automatic Exposure Mode"));
    sbtnManual = speedButton(toolBar, "sbtnManual", QStringLiteral("Manual\nMode"),
                             TToolbarPicture::ManualMode, QStringLiteral("Manual Exposure Mode"));
    sbtnAuto->setCheckable(true);
    sbtnManual->setCheckable(true);
    cbExpTime = new QComboBox(toolBar);
    cbExpTime->setObjectName(QStringLiteral("cbExpTime"));
    MakeTypedNumberBox(cbExpTime);
    // A typed exposure is not added to the list; Enter in the line edit goes to ExposureEntered
    // instead.
    cbExpTime->setInsertPolicy(QComboBox::NoInsert);
    cbExpTime->setFixedWidth(100);
    cbExpTime->setToolTip(QStringLiteral("Exposure Time"));
    cbExpTime->lineEdit()->setMaxLength(100);
    sSpeedButton2 = speedButton(toolBar, "sSpeedButton2", QStringLiteral("avg capture"));
    sComboBox1 = new QComboBox(toolBar);
    sComboBox1->setObjectName(QStringLiteral("sComboBox1"));
    MakeTypedNumberBox(sComboBox1);
    // The averaging count box offers 1 to 10 with 1 selected; the box and its button are laid out
    // but stay hidden.
    for (int i = 1; i <= 10; ++i) sComboBox1->addItem(QString::number(i));
    sComboBox1->setCurrentIndex(0);
    sSpeedButton2->setVisible(false);
    sComboBox1->setVisible(false);
    // Each call makes a new vertical line, since one widget cannot sit in the layout twice.
    const auto divider = [toolBar] {
        auto* line = new QFrame(toolBar);
        line->setFrameShape(QFrame::VLine);
        return line;
    };
    bar->addWidget(sbtnLoadData);
    bar->addWidget(sbtnSaveData);
    bar->addWidget(divider());
    bar->addWidget(sbtnCapture);
    bar->addWidget(sbtnConCapture);
    bar->addWidget(divider());
    bar->addWidget(sbtnAuto);
    bar->addWidget(sbtnManual);
    bar->addWidget(cbExpTime);
    bar->addWidget(divider());
    bar->addWidget(sSpeedButton2);
    bar->addWidget(sComboBox1);
    bar->addStretch(1);
    connectToolBar();
    return toolBar;
}

void TfrmView::connectToolBar() {
    connect(sbtnCapture, &QToolButton::clicked, this, guarded([this] { CaptureClicked(); }));
    connect(sbtnConCapture, &QToolButton::clicked, this,
            [this](bool on) { RunGuarded([&] { ContinuousClicked(on); }); });
    connect(sbtnAuto, &QToolButton::clicked, this, guarded([this] {
                SetExposureMode(true);
                // After the mode switch, the exposure setting is read again and pushed to the
                // worker so the new mode takes effect.
                setWorkerExposure(ReadExposureSetting());
            }));
    connect(sbtnManual, &QToolButton::clicked, this, guarded([this] {
                SetExposureMode(false);
                setWorkerExposure(ReadExposureSetting());
            }));
    // activated fires on a choice from the list, while returnPressed on the line edit handles a
    // typed value.
    connect(cbExpTime, &QComboBox::activated, this, guarded([this] { ExposureChosen(); }));
    connect(cbExpTime->lineEdit(), &QLineEdit::returnPressed, this,
            guarded([this] { ExposureEntered(); }));
    connect(sSpeedButton2, &QToolButton::clicked, this, guarded([this] { AveragedCapture(); }));
}

void TfrmView::buildLoadMenu() {
    // The load menu is parented to its button and attached to it with SetSpeedButtonMenu.
    popLaod = new QMenu(sbtnLoadData);
    popLaod->setObjectName(QStringLiteral("popLaod"));
    // The dashed headings are disabled entries; several entries are built hidden (visible false)
    // yet still connected below.
    menuEntry(popLaod, "loadF1", QStringLiteral("-General Format-"), true, true);
    QAction* loadF2 = menuEntry(popLaod, "loadF2", QStringLiteral("KX-2760 File"));
    QAction* loadMulti =
        menuEntry(popLaod, "miLoadMultiRecoeds", QStringLiteral("KX-2760 File (multiple)"), false);
    QAction* loadCompare =
        menuEntry(popLaod, "miLoadCompareFile", QStringLiteral("load compare mode"), false);
    menuEntry(popLaod, "loadF3", QStringLiteral("-Spectrum Format-"), true, true);
    QAction* loadF4 = menuEntry(popLaod, "loadF4", QStringLiteral("Watts  "));
    QAction* loadF5 = menuEntry(popLaod, "loadF5", QStringLiteral("Milliwatts  "));
    QAction* loadF6 = menuEntry(popLaod, "loadF6", QStringLiteral("Microwatts  "));
    menuEntry(popLaod, "N1", QStringLiteral("-CS2000 Format-"), false, true);
    QAction* loadF7 = menuEntry(popLaod, "loadF7", QStringLiteral("CS2000 File"), false);
    SetSpeedButtonMenu(sbtnLoadData, popLaod);

    connect(loadF2, &QAction::triggered, this, guarded([this] { LoadMeasurementFiles(1); }));
    connect(loadF4, &QAction::triggered, this, guarded([this] { LoadMeasurementFiles(2); }));
    connect(loadF5, &QAction::triggered, this, guarded([this] { LoadMeasurementFiles(1); }));
    connect(loadF6, &QAction::triggered, this, guarded([this] { LoadMeasurementFiles(0); }));
    connect(loadF7, &QAction::triggered, this, guarded([this] { LoadCs2000Files(); }));
    // Both table-file entries share LoadTableFile; only the compare entry passes true.
    connect(loadMulti, &QAction::triggered, this, guarded([this] { LoadTableFile(false); }));
    connect(loadCompare, &QAction::triggered, this, guarded([this] { LoadTableFile(true); }));
}

void TfrmView::buildSaveMenu() {
    popSave = new QMenu(sbtnSaveData);
    popSave->setObjectName(QStringLiteral("popSave"));
    // The menu's headings group entries by kind; the multi-record entries and the plain report
    // entries are built hidden.
    menuEntry(popSave, "N4", QStringLiteral("-One Record To One File-"), true, true);
    QAction* saveSel =
        menuEntry(popSave, "miSaveSelData2Each", QStringLiteral("Save Selected Data"));
    QAction* saveAll = menuEntry(popSave, "miSaveAllData2Each", QStringLiteral("Save All Data"));
    menuEntry(popSave, "N5", QStringLiteral("[Multi Records To One File]"), false, true);
    menuEntry(popSave, "miSaveSelData2One", QStringLiteral("Save Selected Data"), false);
    QAction* saveOne =
        menuEntry(popSave, "miSaveAllData2One", QStringLiteral("Save All Data"), false);
    menuEntry(popSave, "N3", QStringLiteral("-Save Image-"), true, true);
    QAction* saveImage = menuEntry(popSave, "miSaveImage", QStringLiteral("Save View Image"));
    menuEntry(popSave, "N2", QStringLiteral("-Save Report-"), true, true);
    QAction* repSel = menuEntry(popSave, "miSaveSelData2Rep",
                                QStringLiteral("Save Selected Data To Report"), false);
    QAction* repAll =
        menuEntry(popSave, "miSaveAllData2Rep", QStringLiteral("Save All Data To Report"), false);
    QAction* repSelPdf = menuEntry(popSave, "miSaveSelData2RepPDF",
                                   QStringLiteral("Save Selected Data To Report(PDF)"));
    QAction* repAllPdf =
        menuEntry(popSave, "miSaveAllData2RepPDF", QStringLiteral("Save All Data To Report(PDF)"));
    SetSpeedButtonMenu(sbtnSaveData, popSave);

    // true saves only the checked rows, one file each; false saves every row.
    connect(saveSel, &QAction::triggered, this, guarded([this] { AskSaveItemsToFiles(true); }));
    connect(saveAll, &QAction::triggered, this, guarded([this] { AskSaveItemsToFiles(false); }));
    connect(saveOne, &QAction::triggered, this, guarded([this] { SaveAllToOneFile(); }));
    connect(saveImage, &QAction::triggered, this, guarded([this] { SaveImage(); }));
    // The second argument is true only for the two PDF entries.
    connect(repSel, &QAction::triggered, this, guarded([this] { AskExportReports(true, false); }));
    connect(repAll, &QAction::triggered, this, guarded([this] { AskExportReports(false, false); }));
    connect(repSelPdf, &QAction::triggered, this, guarded([this] {
                // The selected-rows PDF report first turns off the one-setting choice, so the
                // report information is asked before each report; the all-rows PDF entry makes
                // that choice in ExportAllReportsClicked.
                listRules_.SelectedReportsChosen();
                AskExportReports(true, true);
            }));
    connect(repAllPdf, &QAction::triggered, this, guarded([this] { ExportAllReportsClicked(); }));
}

void TfrmView::buildPanes(QWidget* toolBar) {
    // Panel1 takes all the height under the fixed-height toolbar (stretch 1).
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(toolBar);
    page->addWidget(Panel1, 1);

    const auto groupBox = [](QWidget* parent, const char* name, const QString& title,
                             QWidget* inner) {
        auto* box = new QGroupBox(title, parent);
        box->setObjectName(QLatin1String(name));
        auto* l = new QVBoxLayout(box);
        l->setContentsMargins(2, 2, 2, 2);
        l->addWidget(inner);
        return box;
    };
    // Splitter1 stacks two horizontal splitters: Splitter2 (spectrum, CIE) above Splitter3 (data
    // grid, quick view).
    Splitter1 = new QSplitter(Qt::Vertical, Panel1);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter2 = new QSplitter(Qt::Horizontal, Splitter1);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Splitter3 = new QSplitter(Qt::Horizontal, Splitter1);
    Splitter3->setObjectName(QStringLiteral("Splitter3"));
    // The panes are created without a parent; adding them to a group box's layout or a splitter
    // gives them one.
    frmSptm1 = new TViewSpectrum(nullptr);
    frmCIE1 = new TfrmCIE(nullptr);
    frmCIE1->setObjectName(QStringLiteral("frmCIE1"));
    frmSpData1 = new TfrmSpData(nullptr);
    frmSpData1->setObjectName(QStringLiteral("frmSpData1"));
    frmQuickView1 = new TfrmQuickView(nullptr);
    frmQuickView1->setObjectName(QStringLiteral("frmQuickView1"));
    // The quick view keeps its GAI/CRI choice hidden; this page shows it.
    frmQuickView1->srbGAI->show();
    Splitter2->addWidget(groupBox(Splitter2, "sgbSpectrum", QStringLiteral("Spectrum"), frmSptm1));
    Splitter2->addWidget(
        groupBox(Splitter2, "sGroupBox2", QStringLiteral("CIE1931/CIE1976"), frmCIE1));
    Splitter3->addWidget(groupBox(Splitter3, "sgbData", QStringLiteral("Data"), frmSpData1));
    Splitter3->addWidget(frmQuickView1);
    // No pane can be dragged to nothing, and the left pane of each horizontal splitter takes any
    // extra width.
    for (QSplitter* s : {Splitter1, Splitter2, Splitter3}) s->setChildrenCollapsible(false);
    Splitter2->setStretchFactor(0, 1);
    Splitter3->setStretchFactor(0, 1);
    auto* body = new QVBoxLayout(Panel1);
    body->setContentsMargins(0, 0, 0, 0);
    body->addWidget(Splitter1);
    // The data list's signals need frmSpData1, so they are connected only after the panes exist.
    connectDataList();
}

void TfrmView::connectDataList() {
    connect(frmSpData1->S1, &QAction::triggered, this, guarded([this] { CheckAllItems(); }));
    connect(frmSpData1->S2, &QAction::triggered, this, guarded([this] { UncheckAllItems(); }));
    connect(frmSpData1->miRemoveSelData, &QAction::triggered, this, guarded([this] {
                // The panes draw once for the remove and the row left current.
                const THeldPanes held(frmSptm1, cie1931(), cie1976());
                // The current row is shown again only when the user agreed and rows went; on a
                // refusal or Cancel only the fill and fixed markers are cleared.
                const bool removed = RemoveCheckedItems();
                frmSptm1->ClearFill();
                frmSptm1->HideFixedMarkers();
                if (removed) ShowCurrentRow();
            }));
    connect(frmSpData1->miRemoveAllData, &QAction::triggered, this, guarded([this] {
                RemoveAllItems();
                frmSptm1->ClearFill();
                frmSptm1->HideFixedMarkers();
            }));
    // A drag or a key that moves the grid's current row shows that row as a
    // click on its name does; a click that ends a drag took its row already.
    frmSpData1->OnRowFollowed = [this](int row) {
        // A followed row is treated as a click on the Name column, which shows the row without
        // flipping its tick.
        RunGuarded([&] { RowClicked(row, frmSpData1->cdsSPTank.FieldIndex(u"Name")); });
    };
    connect(frmSpData1->dbgTank, &QTableView::clicked, this, [this](const QModelIndex& index) {
        RunGuarded([&] {
            // A click that ends a drag is dropped: OnRowFollowed already showed that row.
            if (frmSpData1->dbgTank->Dragged()) return;
            const int row = frmSpData1->DataRowAt(index);
            // A view index that maps to no data row gives a negative row, and the click is
            // dropped.
            if (row < 0) return;
            const int field = index.column();
            // A click on the State cell shows the row and flips its tick: the
            // chart's marker grid and the diagrams draw once for both (no
            // other cell's click asks anything while they are held).
            std::optional<THeldPanes> held;
            if (field == 0) held.emplace(frmSptm1, cie1931(), cie1976());
            RowClicked(row, field);
            const TDataTable& t = frmSpData1->cdsSPTank;
            // CellClicked takes the column's field name; a column outside the table's fields gets
            // no cell handling.
            if (field >= 0 && field < t.FieldCount()) CellClicked(row, t.FieldAt(field).Name);
        });
    });
}

QString TfrmView::message(const char* key) const {
    const QString k = QLatin1String(key);
    // Without a language object the key is looked up with a null file and an empty default.
    return lang_ ? lang_->GetMessage(k) : LanguageMessage(nullptr, k, QString());
}

// Returns true only when the command should go on. The checks run in order: Silent, then Refusal
// (letting go of the current item first when asked), then the OK/Cancel question, then
// RefusalAfterQuestion. For example, a selected report with no checked rows asks, and on OK warns
// and returns false. A step with every field empty returns true without a dialog.
bool TfrmView::takeStep(const TViewListStep& step) {
    if (step.Silent) return false;
    if (step.Refusal) {
        if (step.LetsGoOfCurrent) selection_.LetGo();
        MessageBoxes().ShowWarning(message(step.Refusal));
        return false;
    }
    if (step.Question && MessageBoxes().AskOkCancel(message("M_CONFIRMATION"),
                                                    message(step.Question)) != TMessageBoxes::Ok)
        return false;
    if (step.RefusalAfterQuestion) {
        MessageBoxes().ShowWarning(message(step.RefusalAfterQuestion));
        return false;
    }
    return true;
}

TOmlexCIE* TfrmView::cie1931() const { return frmCIE1->Cie1931(); }
TOmlexCIE* TfrmView::cie1976() const { return frmCIE1->Cie1976(); }

// ---- panes -----------------------------------------------------------------

void TfrmView::AddItemToViews(TSPTankItem* item) {
    // A null item is ignored. Otherwise each pane adds it, and the quick view shows it with the
    // current illuminance choice.
    if (!item) return;
    frmSptm1->AddItem(item);
    frmSpData1->AddRow(item);
    frmCIE1->AddMeasurement(*item);
    frmQuickView1->ShowItem(item, capture_.Illuminance());
}

void TfrmView::updateItemPanes(TSPTankItem* item) {
    // Without a CDS only the chart and both diagrams are updated.
    if (TOmlexCDS* cds = frmSpData1->Cds()) cds->UpdateRow(item);
    frmSptm1->ReplotItem(item);
    cie1931()->UpdateMeasurementPoint(*item);
    cie1976()->UpdateMeasurementPoint(*item);
}

void TfrmView::ShowItemMarks(const QString& name) {
    frmSptm1->ShowItem(name);
    cie1931()->ShowPoint(name);
    cie1976()->ShowPoint(name);
}

void TfrmView::HideItemMarks(const QString& name) {
    frmSptm1->HideItem(name);
    cie1931()->HidePoint(name);
    cie1976()->HidePoint(name);
}

void TfrmView::SetItemShown(const QString& name, bool shown) {
    if (shown) {
        ShowItemMarks(name);
    } else {
        HideItemMarks(name);
    }
}

void TfrmView::HideAllItemMarks() {
    // Only what is shown is hidden: the cost follows the marks shown, not
    // the rows.
    frmSptm1->HideAllItems();
    cie1931()->HideAllPoints();
    cie1976()->HideAllPoints();
}

void TfrmView::ToggleItemHighlight(const QString& name) {
    frmSptm1->ToggleHighlight(name);
    cie1931()->ToggleSelection(name);
    cie1976()->ToggleSelection(name);
}

// The parameter owns the item, so it is deleted on return, after forgetItem cleared every pointer
// the page keeps to it.
void TfrmView::freeItem(std::unique_ptr<TSPTankItem> item) {
    // Every pane lets go of the item before it is freed (on return).
    forgetItem(item.get());
}

// Clears each non-owning reference the page holds: the selection, the chart's current item, any
// device slot pointing at the item, and the quick view. It must run before the item is freed.
void TfrmView::forgetItem(const TSPTankItem* item) {
    selection_.Forget(item);
    if (frmSptm1->CurrentItem() == item) frmSptm1->SetCurrentItem(nullptr);
    for (TSPTankItem*& slot : list_.DeviceItems)
        if (slot == item) slot = nullptr;
    frmQuickView1->ForgetItem(item);
}

void TfrmView::resetQuickViewIfEmpty() {
    // The last one gone: the quick view shows the empty list as before the
    // first capture (once, however many went).
    if (list_.Items.empty()) frmQuickView1->ResetPanels();
}

void TfrmView::RemoveItem(const QString& name) {
    // Take moves ownership out of the list; an unknown name gives null and nothing changes.
    std::unique_ptr<TSPTankItem> item = list_.Take(name);
    if (!item) return;
    if (TOmlexCDS* cds = frmSpData1->Cds()) cds->DeleteRow(name);
    frmSptm1->RemoveItem(name);
    cie1931()->RemovePoint(name);
    cie1976()->RemovePoint(name);
    freeItem(std::move(item));
    resetQuickViewIfEmpty();
}

void TfrmView::RemoveItems(const QSet<QString>& names) {
    if (names.isEmpty()) return;
    // The row that stays current: the current one, else the first kept row
    // after it in the grid's order, else the last kept one before it.
    const QString current = keptRowName(names);
    // Every pane lets go of the items in one pass and draws once.
    TSPTankItems gone = list_.TakeAll(names);
    if (TOmlexCDS* cds = frmSpData1->Cds()) cds->DeleteRows(names);
    frmSptm1->RemoveItems(names);
    cie1931()->RemovePoints(names);
    cie1976()->RemovePoints(names);
    // The items are freed off the window thread once every pane has let go
    // of them (thousands of records take milliseconds to free).
    for (const std::unique_ptr<TSPTankItem>& item : gone) forgetItem(item.get());
    frmSpData1->freedRows.Free(std::move(gone));
    resetQuickViewIfEmpty();
    // What the rows held goes back to the system.
    TrimHeapSoon();
    // The kept row is found again by name, since row numbers shift once rows are deleted.
    if (!current.isEmpty())
        frmSpData1->SetCurrentDataRow(ViewRowOf(frmSpData1->cdsSPTank, current));
}

// Walks the grid from the current row forward, then backward, mapping each grid row to its data
// row, and returns the first name not being removed. With grid rows A, B, C, D, B current and B
// and C removed, the forward pass finds D; with D removed as well, the backward pass finds A. The
// result is empty when no row is current or every row goes.
QString TfrmView::keptRowName(const QSet<QString>& removed) const {
    const TDataTable& t = frmSpData1->cdsSPTank;
    const int current = frmSpData1->CurrentDataRow();
    if (current < 0) return QString();
    // The grid's rows in the order it shows them.
    const int gridRow = frmSpData1->GridRowOf(current);
    for (const int step : {1, -1})
        for (int g = gridRow; g >= 0 && g < t.RowCount(); g += step) {
            const QString name = ViewRowName(t, frmSpData1->DataRowOfGridRow(g));
            if (!removed.contains(name)) return name;
        }
    return QString();
}

void TfrmView::ShowCurrentRow() {
    const TDataTable& t = frmSpData1->cdsSPTank;
    const int row = frmSpData1->CurrentDataRow();
    // A row whose name is not in the list counts as none current.
    TSPTankItem* item = row >= 0 ? list_.FindByName(ViewRowName(t, row)) : nullptr;
    if (!item) {
        // None current: the empty state, as before the first capture.
        frmQuickView1->ResetPanels();
        return;
    }
    // Shown as a click on it shows it while no curve is checked; among
    // checked curves the quick view shows its values.
    if (TViewListRules::CheckedItems(list_.Items) == 0 && capture_.Continuous() == 0)
        RowClicked(row, t.FieldIndex(u"Name"));
    else
        frmQuickView1->ShowItemByName(ViewRowName(t, row));
}

namespace {
// Writes the row's State (the row found by name).
void postState(TDataTable& t, const QString& name, bool state) {
    // A missing Name field or name leaves the table untouched; if Edit or SetField fails, the edit
    // is cancelled instead of posted.
    const int nameField = t.FieldIndex(u"Name");
    if (nameField < 0 || t.Locate(nameField, name, false) < 0) return;
    if (t.Edit() && t.SetField(u"State", state)) {
        t.Post();
    } else {
        t.Cancel();
    }
}
}  // namespace

void TfrmView::CheckAllItems() {
    // The fill is cleared even on an empty grid, and the selection is let go either way.
    frmSptm1->ClearFill();
    if (frmSpData1->cdsSPTank.RowCount() > 0) {
        // One write of the State column, one drawing of each pane.
        if (TOmlexCDS* cds = frmSpData1->Cds()) cds->SetAllChecked(true);
        const THeldPanes held(frmSptm1, cie1931(), cie1976());
        for (const std::unique_ptr<TSPTankItem>& item : list_.Items) {
            // -1 sets every bit, and TViewListRules::Checked counts any nonzero State as checked.
            item->State = -1;  // all bits
            ShowItemMarks(FieldText(item->Name));
        }
    }
    selection_.LetGo();
}

void TfrmView::UncheckAllItems() {
    // An empty grid leaves everything as it is, so neither the marks nor the heap are touched.
    if (frmSpData1->cdsSPTank.RowCount() == 0) return;
    if (TOmlexCDS* cds = frmSpData1->Cds()) cds->SetAllChecked(false);
    for (const std::unique_ptr<TSPTankItem>& item : list_.Items) item->State = 0;
    HideAllItemMarks();
    // The drawings of the curves go back to the system.
    TrimHeapSoon();
}

bool TfrmView::RemoveCheckedItems() {
    // The rules refuse when there are no rows or none checked; the names removed are the table's
    // checked rows.
    if (!takeStep(TViewListRules::RemoveChecked(GetListCounts()))) return false;
    const QStringList names = ViewRowNames(frmSpData1->cdsSPTank, true);
    RemoveItems(QSet<QString>(names.begin(), names.end()));
    return true;
}

void TfrmView::RemoveAllItems() {
    const TViewListStep step = TViewListRules::RemoveAll(GetListCounts());
    if (!takeStep(step)) return;
    // Every pane lets go of every item in one pass and draws once; the
    // quick view shows the empty list as before the first capture.
    if (TOmlexCDS* cds = frmSpData1->Cds()) cds->DeleteAllRows();
    frmSptm1->RemoveAllItems();
    cie1931()->RemoveAllPoints();
    cie1976()->RemoveAllPoints();
    frmQuickView1->ResetPanels();
    selection_.LetGo();
    selection_.SetFirstContinuous(nullptr);
    // The device slots are cleared because the items they point to are freed below.
    std::fill(std::begin(list_.DeviceItems), std::end(list_.DeviceItems), nullptr);
    // The items are freed off the window thread (every pane let go of them).
    TSPTankItems gone;
    // The swap empties list_.Items before the items are handed to freedRows, so the list holds
    // nothing that is being freed.
    gone.swap(list_.Items);
    frmSpData1->freedRows.Free(std::move(gone));
    // What the rows held goes back to the system.
    TrimHeapSoon();
}

// An out-of-range row gives a null item, and TViewSelection::RowClicked decides whether to ignore
// the click and whether to flip the tick. selection_.ShowRow then picks the display. Alone shows
// only this item with its fill and hides every other mark; otherwise the item's highlight toggles
// and marks may be hidden or shown. In both cases the chart's current item, its peak search and
// the diagram points follow the row.
void TfrmView::RowClicked(int row, int field) {
    const TDataTable& t = frmSpData1->cdsSPTank;
    const bool inRange = row >= 0 && row < t.RowCount();
    const QString name = inRange ? ViewRowName(t, row) : QString();
    TSPTankItem* item = inRange ? list_.FindByName(name) : nullptr;
    const TViewRowClick click = TViewSelection::RowClicked(capture_.Continuous() != 0, item, field);
    if (click.Ignored) return;
    // The flip is binary: any nonzero State becomes 0, and 0 becomes 1.
    if (click.ToggleCheck) item->State = item->State == 0 ? 1 : 0;
    // The chart's marker grid and the diagrams draw once for the click.
    const THeldPanes held(frmSptm1, cie1931(), cie1976());
    const TViewRowShow show =
        selection_.ShowRow(item, TViewListRules::CheckedItems(list_.Items), ViewRowChecked(t, row));
    if (show.Alone) {
        frmSptm1->SetCurrentItem(item);
        HideAllItemMarks();
        frmQuickView1->ShowItemByName(name);
        frmSptm1->ClearFill();
        frmSptm1->ShowFill(item);
    } else {
        frmSptm1->ClearFill();
        frmQuickView1->ShowItemByName(name);
        ToggleItemHighlight(name);
        if (show.HideMarksOf) HideItemMarks(FieldText(show.HideMarksOf->Name));
        if (show.ShowMarks) ShowItemMarks(name);
    }
    frmSptm1->SetCurrentItem(item);
    frmSptm1->SearchPeak(item);
    cie1931()->ShowPoint(name);
    cie1976()->ShowPoint(name);
}

void TfrmView::CellClicked(int row, const QString& fieldName) {
    TDataTable& t = frmSpData1->cdsSPTank;
    if (t.RowCount() == 0 || row < 0 || row >= t.RowCount()) return;
    const QString name = ViewRowName(t, row);
    TSPTankItem* item = list_.FindByName(name);
    const TViewCellClick click =
        TViewSelection::CellClicked(t.FieldIndex(fieldName), fieldName, item);
    if (click.FlipCheck) {
        // The new state is the opposite of the row's tick in the table. It is written to the
        // table, the list and the selection, then the item's marks are shown or hidden to match.
        const bool state = !ViewRowChecked(t, row);
        postState(t, name, state);
        list_.SetChecked(name, state);
        selection_.CheckChanged(name);
        SetItemShown(name, state);
    } else if (click.ChooseColour) {
        const std::int32_t c = item->Color;
        const auto chosen =
            ColorDialog().ChooseColor(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
        // A cancelled dialog gives no value, and nothing changes.
        if (chosen) {
            const std::int32_t color =
                chosen->red() | (chosen->green() << 8) | (chosen->blue() << 16);
            list_.SetColor(name, color);
            if (TOmlexCDS* cds = frmSpData1->Cds()) cds->SetRowColor(name, color);
            frmSptm1->SetItemColor(name, color);
            cie1931()->SetPointColor(name, static_cast<TColor>(color));
            cie1976()->SetPointColor(name, static_cast<TColor>(color));
        }
    }
    // Save and remove are handled after any tick or colour change; removing asks with
    // M_VIEW_REMOVE_ITEM first, then shows whichever row is current.
    if (click.Save) {
        SaveOneItem(item);
    } else if (click.AskRemove && takeStep({.Question = "M_VIEW_REMOVE_ITEM"})) {
        RemoveItem(name);
        frmSptm1->ClearFill();
        ShowCurrentRow();
    }
}

// selection_.PutForward may return an item that it replaces, and that item's marks are hidden. A
// capture clears the fill and becomes the chart's current item with its peak searched; otherwise
// the peak search runs again for the existing current item, if there is one.
void TfrmView::putForward(TSPTankItem* item, bool capture) {
    if (TSPTankItem* replaced = selection_.PutForward(item))
        HideItemMarks(FieldText(replaced->Name));
    if (capture) frmSptm1->ClearFill();
    AddItemToViews(item);
    if (capture) {
        frmSptm1->SetCurrentItem(item);
        frmSptm1->SearchPeak(item);
    } else if (frmSptm1->CurrentItem()) {
        frmSptm1->SearchPeak(frmSptm1->CurrentItem());
    }
}

// ---- devices, language, panes' sizes ----------------------------------------

void TfrmView::SetDevices(const std::vector<TDevice*>* devices, std::uint8_t illuminance,
                          std::uint8_t special) {
    // Null devices reset every slot and index, and report zero devices to the capture state.
    if (!devices) {
        devices_.fill(TPageDevice());
        deviceIndexes_.fill(-1);
        takeDevices(0, illuminance != 0);
        FillExposureList();
        return;
    }
    // An empty vector changes only the count and the quick view; devices_ and deviceIndexes_ keep
    // what they held.
    if (devices->empty()) {
        takeDevices(0, illuminance != 0);
        frmQuickView1->SetDevice(illuminance != 0, special != 0, nullptr);
        return;
    }
    // Only the first kCaptureMaxDevices devices are used; slots past count are reset.
    const int count = std::min<int>(static_cast<int>(devices->size()), kCaptureMaxDevices);
    TDispatchDevices* api = DispatchDevices();
    // The caller holds the devices for this call: what the page needs of
    // them is copied now.
    for (int i = 0; i < kCaptureMaxDevices; ++i) {
        devices_[i] = i < count ? PageDeviceOf((*devices)[i], edition_) : TPageDevice();
        // Without the dispatch API every index stays -1.
        deviceIndexes_[i] = api && i < count ? api->IndexOf((*devices)[i]) : -1;
    }
    takeDevices(count, illuminance != 0);
    // A band whose FirstNm is 0 counts as unset. The default comes from the first device's model
    // name and is set only if the band is still unset.
    if (PfdBandInForce().FirstNm == 0) {
        const TBand start = DefaultPfdBand(QString::fromLatin1(devices_[0].ModelName));
        SetPfdBandInForceIfUnset({start.StartNm, start.EndNm});
    }
    // The rows' own kinds label the illuminance columns; an empty list
    // takes the first instrument's.
    if (TOmlexCDS* cds = frmSpData1->Cds()) cds->SetNaming(illuminance != 0);
    frmQuickView1->SetDevice(illuminance != 0, special != 0,
                             devices_[0] ? &devices_[0].ModelName : nullptr);
    FillExposureList();
}

void TfrmView::takeDevices(int count, bool illuminance) {
    // capture_ learns the count, whether the first device has a dispatch index, its long-exposure
    // flag and the illuminance choice.
    capture_.SetDevices(count, deviceIndexes_[0] != -1, devices_[0].LongExposure, illuminance);
}

// Clearing keeps the current illuminance choice.
void TfrmView::ClearDevices() { SetDevices(nullptr, capture_.Illuminance() ? 1 : 0, 0); }

void TfrmView::ApplyLanguage(const QString& code) {
    frmSptm1->ApplyLanguage(code);
    frmSpData1->ApplyLanguage(code);
    langCode_ = code;
    // Gathers the toolbar widgets, group boxes and menu actions, each with the kind name
    // ApplyFormTexts matches; actions named loadF... are left out, and the Tail entries fix texts
    // that stay the same in any language.
    std::vector<TComponent> components;
    for (QToolButton* b : {sbtnLoadData, sbtnSaveData, sbtnCapture, sbtnConCapture, sbtnAuto,
                           sbtnManual, sSpeedButton2})
        components.push_back({b, QStringLiteral("TsSpeedButton")});
    components.push_back({cbExpTime, QStringLiteral("TsComboBox")});
    components.push_back({sComboBox1, QStringLiteral("TsComboBox")});
    for (const char* box : {"sgbSpectrum", "sGroupBox2", "sgbData"})
        if (auto* g = findChild<QGroupBox*>(QLatin1String(box)))
            components.push_back({g, QStringLiteral("TsGroupBox")});
    for (QMenu* menu : {popLaod, popSave})
        for (QAction* a : menu->actions())
            if (!a->objectName().startsWith(QLatin1String("loadF")))
                components.push_back({a, QStringLiteral("TMenuItem")});
    TTextMember member = ViewFrameTexts();
    member.DefaultsWithoutFile = true;
    // These texts stay the same in every language.
    member.Tail.insert(
        member.Tail.end(),
        {{QStringLiteral("N5"), {}, QStringLiteral("[Multi Records To One File]")},
         {QStringLiteral("loadF2"), {}, QStringLiteral("KX-2760 File")},
         {QStringLiteral("miLoadMultiRecoeds"), {}, QStringLiteral("KX-2760 File (multiple)")},
         {QStringLiteral("sSpeedButton2"), {}, QStringLiteral("Avg captrue")},
         {QStringLiteral("sGroupBox2"), {}, QStringLiteral("CIE1931/CIE1976")}});
    ApplyFormTexts(member, this, components, langFile_, code);
}

std::array<int, 4> TfrmView::PaneSizes() const {
    const QList<int> s1 = Splitter1->sizes(), s2 = Splitter2->sizes(), s3 = Splitter3->sizes();
    // The order is upper height, CIE width, lower height, quick view width; value() gives 0 for a
    // missing index.
    return {s1.value(0), s2.value(1), s1.value(1), s3.value(1)};
}

void TfrmView::LoadSplitterSizes() {
    // A bad value takes its default (held in range) instead of ending the start-up.
    const std::optional<TSplitterSizes> sizes = ReadSplitterSizes();
    if (!sizes) return;
    const auto [upper, cie, lower, quick] = *sizes;
    paneSizes_ = {upper, cie, lower, quick};
    // Before the first show the sizes wait for showEvent, since the splitters have no real size
    // yet.
    if (isVisible()) applyPaneSizes();
}

void TfrmView::applyPaneSizes() {
    const auto [upper, cie, lower, quick] = paneSizes_;
    // The upper pane gets the height left after the lower one, and each left pane gets the width
    // left after the right one, with a splitter counted as at least the right pane plus 100. With
    // Splitter1 at 600 high, upper 200 and lower 250, the sizes are 350 and 250. With Splitter2 at
    // 250 wide and cie 300, wide2 is 400, giving 100 and 300.
    const int high = std::max(Splitter1->height(), upper + lower);
    Splitter1->setSizes({std::max(upper, high - lower), lower});
    const int wide2 = std::max(Splitter2->width(), cie + 100);
    Splitter2->setSizes({wide2 - cie, cie});
    const int wide3 = std::max(Splitter3->width(), quick + 100);
    Splitter3->setSizes({wide3 - quick, quick});
}

void TfrmView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The sizes are applied only on the first show, so later shows keep what the user dragged.
    if (!shownOnce_) {
        shownOnce_ = true;
        applyPaneSizes();
    }
}

void TfrmView::SaveSplitterSizes() {
    const auto sizes = PaneSizes();
    // The sizes are written in the order PaneSizes returns them.
    WriteSplitterSizes({sizes[0], sizes[1], sizes[2], sizes[3]});
}

void TfrmView::RefreshDiagrams() { frmCIE1->RefreshDiagrams(); }

void TfrmView::SetTimerEnabled(bool enabled) {
    // The capture state records the wish, and Timer1, the 50 ms drain, starts or stops to match.
    capture_.SetTimerWanted(enabled);
    if (enabled) {
        Timer1->start();
    } else {
        Timer1->stop();
    }
}

void TfrmView::PollCustomBand() {
    // Without a TakeBandChange the poll does nothing; when it reports a change, the grid
    // recomputes the custom PFD over the band in force.
    if (services_.TakeBandChange && services_.TakeBandChange()) {
        const TPfdBand band = PfdBandInForce();
        frmSpData1->RecomputeCustomPfd(band.FirstNm, band.LastNm);
    }
}
