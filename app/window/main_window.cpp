#include "app/window/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "app/capture/capture_tasks.h"
#include "app/capture/update_claim.h"
#include "app/dialogs.h"
#include "app/instruments/device_control.h"
#include "app/instruments/instrument_library.h"
#include "app/pages.h"
#include "app/settings/app_log.h"
#include "app/settings/app_paths.h"
#include "app/settings/edition.h"
#include "app/settings/ini_file.h"
#include "app/settings/product.h"
#include "app/settings/qt_translations.h"
#include "app/settings/sp_lang.h"
#include "app/window/dark_dialog.h"
#include "app/window/device_tree.h"
#include "app/window/main_window_rules.h"
#include "app/window/memo_edit.h"
#include "app/window/message_boxes.h"
#include "app/window/pictures.h"
#include "app/window/progress_window.h"
#include "app/window/single_instance.h"
#include "app/window/splash.h"
#include "app/window/window_size_rules.h"
#include "app/window/window_style.h"

std::uint8_t MaskMissingOption = 0;
TForm1* Form1 = nullptr;

namespace {

// The tab column's tabs, each of the design's size. Sized by their bar, not
// by a style sheet: a style sheet on the tab widget would stop the pages'
// palettes (a dark page's light texts) from reaching their controls.
class TSheetTabBar final : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    QSize tabSizeHint(int index) const override {
        const QSize hint = QTabBar::tabSizeHint(index);
        return QSize(std::max(hint.width(), TForm1::kTabThickness), TForm1::kTabLength);
    }
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }
};

class TSheetTabs final : public QTabWidget {
public:
    explicit TSheetTabs(QWidget* parent) : QTabWidget(parent) { setTabBar(new TSheetTabBar(this)); }
};

// The skin's style sheet on the window and the window's style (hint delays,
// focus frames; app/window/window_style.h) on the application. Set before the window
// has its child widgets: set later, either restyles every widget there is.
void ApplySkin(QWidget* window) {
    if (!dynamic_cast<TWindowStyle*>(QApplication::style()))
        QApplication::setStyle(new TWindowStyle);
    const QString skin = ResourcePath(QStringLiteral("skin/Cold.qss"));
    if (QFile file(skin); file.open(QIODevice::ReadOnly)) {
        window->setStyleSheet(QString::fromUtf8(file.readAll()));
    } else {
        LogInfo("skin", QStringLiteral("no skin installed (%1)").arg(skin));
    }
}

const QString kGlobalInfo = QStringLiteral("GLOBAL_INFO");
const QString kFormInfo = QStringLiteral("FORM_INFO");
// A shown window that gets no paint (no display draws it) still builds its
// pages, this long after it showed.
constexpr int kPagesWithoutPaintMs = 500;
// The about page's drawn picture: the start picture's proportions, small
// enough to leave the memos room at the window's least height.
constexpr int kAboutPictureWidth = 400;
constexpr int kAboutPictureHeight = 240;

// The device tree reports a mouse press after its own handling of a left
// press (which selects the node under the mouse), and in place of it for a
// right press (which leaves the selection to the handler).
class TDeviceTreeWidget final : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;
    std::function<void(Qt::MouseButton, const QPoint&)> MouseDown;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::RightButton) QTreeWidget::mousePressEvent(event);
        if (MouseDown) MouseDown(event->button(), event->position().toPoint());
    }
};

QWidget* fillingPanel(QWidget* parent, const char* name) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    return panel;
}

// A sheet's panel in a scroll area that fills the sheet: on a screen too
// small for the page, the page scrolls where it cannot shrink, so that none
// of its controls is out of reach. The area is no Tab stop of its own (it
// would show no mark there, between the page's tab and its first control):
// it scrolls to each control the Tab key reaches.
QWidget* scrollingPanel(QWidget* sheet, const char* name) {
    auto* area = new QScrollArea(sheet);
    area->setObjectName(QStringLiteral("%1Scroll").arg(QLatin1String(name)));
    area->setFocusPolicy(Qt::NoFocus);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    auto* panel = new QWidget;
    panel->setObjectName(QString::fromLatin1(name));
    area->setWidget(panel);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area);
    return panel;
}

// The page's widget; a page the factory did not make is logged.
QWidget* pageWidget(TPage* page, const char* name) {
    if (page) return page->Widget();
    LogError("start", QStringLiteral("the page factory made no %1 page").arg(QLatin1String(name)));
    return nullptr;
}

void fillPanel(QWidget* panel, QWidget* page) {
    if (!page) return;
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    page->setParent(panel);
    layout->addWidget(page);
}

// A page built after the window applied its language gets that language too.
void placePage(TPage* page, QWidget* panel, const char* name,
               const std::optional<QString>& language) {
    fillPanel(panel, pageWidget(page, name));
    if (page && language) page->ApplyLanguage(*language);
}
}  // namespace

template <class W>
W* TForm1::component(W* widget, const char* name, const char* className) {
    widget->setObjectName(QString::fromLatin1(name));
    components_.push_back({widget, QString::fromLatin1(className)});
    return widget;
}

TForm1::TForm1(const TMainWindowSetup& setup)
    : InstanceMutex(setup.InstanceLock),
      Edition(setup.Edition),
      library_(setup.Library ? *setup.Library : NoInstrumentLibrary()),
      control_(setup.Control ? *setup.Control : NoDeviceControl()),
      systemInfo_(setup.SystemInfo),
      splashMs_(setup.SplashMs),
      startNotices_(setup.StartNotices) {
    requireFactories(setup);
    screenArea_ = setup.ScreenArea;
    Form1 = this;
    SetDialogMessageText([this](const QString& key) { return MessageText(key); });
    installIniWriteFailureHandler();
    ApplySkin(this);
    // The form with the sheets the edition keeps and their images.
    buildForm();
    resetStartState();
    startLibrary();
    loadStartSettings();
    Lang = std::make_unique<TSpLang>();  // quiet: the window has reported the files
    pcMain->setCurrentIndex(0);
    const TPageContext context = pageContext();
    TDialogFactory& dialogs = *setup.Dialogs;
    createLogReport(*setup.Pages, dialogs, context);
    showProduct();
    createSettingsDialog(dialogs);
    createPages(*setup.Pages, context);
    showFirstSheet();
    connectControls();
    startDeviceRefresh();
}

void TForm1::requireFactories(const TMainWindowSetup& setup) {
    // The pages and dialogs come from the libraries above this one; without
    // them there is no window to build.
    if (!setup.Pages || !setup.Dialogs)
        throw std::invalid_argument(setup.Pages ? "the main window was given no dialog factory"
                                                : "the main window was given no page factory");
}

void TForm1::installIniWriteFailureHandler() {
    // A settings file that cannot be written (a read-only folder, a full
    // disk) is said once, on the window thread, naming the file and why.
    SetIniWriteFailureHandler([this](const QString& path, const QString& reason) {
        const auto tell = [this, path, reason] {
            ShowFileProblemOnce(path, MessageText(QStringLiteral("M_BIN_SAVE_FAIL")) +
                                          QStringLiteral("\n") + path + QStringLiteral("\n") +
                                          reason);
        };
        // It waits for its turn in the queue of boxes: never over an offer,
        // an update's end box or a wait.
        if (QThread::currentThread() == thread())
            QueueBox(this, tell);
        else
            QMetaObject::invokeMethod(
                this, [this, tell] { QueueBox(this, tell); }, Qt::QueuedConnection);
    });
}

void TForm1::resetStartState() {
    MaskMissingOption = 0;
    IlluminanceMode = 0;
    PassSound = 1;
    FailSound = 1;
    AveragingCount = 1;
    PhotonModel = 0;
    ExposureMode = 0;
    AllDevices.clear();
    ConnectedDevices.clear();
}

void TForm1::startLibrary() {
    libraryRunning_ = library_.Initialize(true, 300);
    if (!libraryRunning_) LogError("start", QStringLiteral("the instrument library did not start"));
    DevMgr = std::make_unique<TOmlexDevMgr>(
        tvDeviceList, AllDevices, library_, [this](const QString& key) { return MessageText(key); },
        Edition);
    DevMgr->SetRebuiltHandler([this] { productPictureFollowsTree(); });
}

void TForm1::loadStartSettings() {
    LoadLanguageSetting();
    LoadWindowSize();
}

TPageContext TForm1::pageContext() {
    TPageContext context;
    context.Owner = this;
    context.Lang = Lang.get();
    context.LangFile = LangFile.get();
    context.MaskMissingOption = &MaskMissingOption;
    context.PassSound = &PassSound;
    context.FailSound = &FailSound;
    context.AveragingCount = &AveragingCount;
    context.Edition = Edition;
    return context;
}

void TForm1::createLogReport(TPageFactory& pages, TDialogFactory& dialogs,
                             const TPageContext& context) {
    LogReport = pages.CreateLogReport(context);
    if (!LogReport) LogError("start", QStringLiteral("the page factory made no log report"));
    ColumnSetup = dialogs.CreateColumnSetup();
    if (ColumnSetup) ColumnSetup->Hide();
}

void TForm1::showProduct() {
    ProductText = QString::fromLatin1(kProductText);
    slbCopyright->setText(QString::fromUtf8(CopyrightLineFor(Edition)));
    Splash = new TfmSplash(ProductText, Edition);
    Splash->hide();
}

void TForm1::createSettingsDialog(TDialogFactory& dialogs) {
    Settings.Language = LangCode;
    Settings.PassSound = PassSound;
    Settings.FailSound = FailSound;
    Settings.ExposureMode = ExposureMode;
    Settings.Averaging = AveragingCount;
    Settings.SyncTiming = 0;
    Settings.SyncMode = 0;
    Settings.Frequency = 60;
    Settings.MaxTimeMs = 500;
    SettingsDialog = dialogs.CreateSettingsDialog(&Settings, LangFile.get());
}

void TForm1::createPages(TPageFactory& pages, const TPageContext& context) {
    // A page the factory does not make is logged and its sheet stays empty;
    // the window skips the missing page wherever it calls the pages.
    TPageFactory* factory = &pages;
    const auto queue = [this](const QWidget* sheet, std::function<void()> build) {
        pendingPages_.push_back({sheet, std::move(build)});
    };
    queue(fsVIEW, [this, factory, context] {
        ViewPage = factory->CreateViewPage(context);
        placePage(ViewPage, plView, "view", pageLanguage_);
    });
    queue(fsLOG, [this, factory, context] {
        LogPage = factory->CreateLogPage(context, LogReport);
        placePage(LogPage, Panel_log, "log", pageLanguage_);
    });
    queue(fsCHECKER, [this, factory, context] {
        CheckerPage = factory->CreateCheckerPage(context);
        placePage(CheckerPage, Panel_chk, "checker", pageLanguage_);
    });
    if (plTM30)
        queue(fsTM30, [this, factory, context] {
            Tm30Page = factory->CreateTm30Page(context);
            placePage(Tm30Page, plTM30, "TM-30", pageLanguage_);
        });
    if (Panel_transm)
        queue(fsTRANSMIT, [this, factory, context] {
            TransmitPage = factory->CreateTransmitPage(context);
            placePage(TransmitPage, Panel_transm, "transmission", pageLanguage_);
        });
    if (plBin)
        queue(fsBIN, [this, factory, context] {
            BinPage = factory->CreateBinPage(context);
            placePage(BinPage, plBin, "binning", pageLanguage_);
            if (BinPage) BinPage->RefreshDiagrams();
        });
    // The about sheet's picture waits its turn after the pages (the sheet is
    // hidden at the start).
    queue(tsABOUT, [this] {
        QImage about =
            LoadPictureFile(ResourcePath(QStringLiteral("images/Product image/ostrel-about.jpg")));
        // Without the file, the start picture's drawing (the splash draws it too).
        if (about.isNull()) about = DrawStartPicture(kAboutPictureWidth, kAboutPictureHeight);
        imgAbout->setPixmap(QPixmap::fromImage(about));
    });
}

void TForm1::startPageBuilding() {
    if (pageBuildingStarted_) return;
    pageBuildingStarted_ = true;
    buildNextPageLater();
}

void TForm1::buildNextPageLater() {
    // One page per turn of the event loop, so that painting and input wait
    // for one page's building at most.
    if (pendingPages_.empty()) return;
    QTimer::singleShot(0, this, [this] {
        buildPendingPages(1);
        buildNextPageLater();
    });
}

void TForm1::buildPendingPages(std::size_t count) {
    while (count-- > 0 && !pendingPages_.empty()) buildPendingPage(pendingPages_.front().Sheet);
}

void TForm1::buildPendingPage(const QWidget* sheet) {
    const auto pending =
        std::find_if(pendingPages_.begin(), pendingPages_.end(),
                     [sheet](const TPendingPage& page) { return page.Sheet == sheet; });
    if (pending == pendingPages_.end()) return;
    // Taken off the queue first: a page's building may reach the window again.
    const std::function<void()> build = std::move(pending->Build);
    pendingPages_.erase(pending);
    build();
}

void TForm1::buildPageOf(const QWidget* sheet) {
    if (!sheet || sheet == tsDEVICE) return;
    // Entering any page but the about sheet asks the view page too.
    if (sheet != tsABOUT) buildPendingPage(fsVIEW);
    buildPendingPage(sheet);
}

void TForm1::FinishPageBuilding() { buildPendingPages(pendingPages_.size()); }

void TForm1::showFirstSheet() {
    MultiDeviceMode = 0;
    ApplyLanguage(LangCode);
    pcMain->setCurrentIndex(0);
    FirstVisibleTab = 0;
    activeSheet_ = pcMain->currentWidget();
    Now = [] { return QDateTime::currentDateTime(); };
    fmDark = new TfmDark([this](const QString& key) { return MessageText(key); }, this);
    fmDark->hide();
}

void TForm1::connectControls() {
    connect(pcMain, &QTabWidget::currentChanged, this,
            [this](int index) { onCurrentChanged(index); });
    connect(btnConnect, &QPushButton::clicked, this, [this] { btnConnectClick(); });
    connect(btnDisconnect, &QPushButton::clicked, this, [this] { btnDisconnectClick(); });
    connect(btnDark, &QPushButton::clicked, this, [this] { btnDarkClick(); });
    connect(btnSetting, &QPushButton::clicked, this, [this] { btnSettingClick(); });
    connect(MultiCheck, &QCheckBox::clicked, this, [this] { MultiCheckClick(); });
    connect(chkAutoDark, &QCheckBox::clicked, this, [this] { chkAutoDarkClick(); });
    connect(setMatrix, &QPushButton::clicked, this, [this] { setMatrixClick(); });
    connect(miSetGain, &QAction::triggered, this, [this] { miSetGainClick(); });
    connect(ssb_pre, &QToolButton::clicked, this, [this] { ssb_preClick(); });
    connect(ssb_next, &QToolButton::clicked, this, [this] { ssb_nextClick(); });
}

void TForm1::startDeviceRefresh() {
    TimerDevRefresh = new QTimer(this);
    TimerDevRefresh->setInterval(50);
    connect(TimerDevRefresh, &QTimer::timeout, this, [this] {
        TimerDevRefreshTimer();
        updateTick();
    });
    TimerDevRefresh->start();
}

TForm1::~TForm1() {
    TimerDevRefresh->stop();
    // A window destroyed without its close (tests, a failed start) still
    // stops the pages' captures, then ends the library's threads before
    // anything they use is freed.
    if (!closed_) stopSchedulers();
    EndFirmwareVersionCheck();
    if (!closed_) cutUpdateForTermination(false);
    EndSoftwareUpdateCheck();
    JoinCaptureTasks();
    if (libraryRunning_) {
        library_.Shutdown();
        libraryRunning_ = false;
    }
    delete Splash;
    DevMgr.reset();
    SetIniWriteFailureHandler({});
    if (Form1 == this) {
        Form1 = nullptr;
        SetDialogMessageText({});
    }
}

void TForm1::buildForm() {
    setObjectName(QStringLiteral("Form1"));
    QWidget* central = buildSheets(SheetsFor(Edition));
    buildDeviceSheet();
    buildPageHosts();
    buildAboutSheet();
    buildTabScrollButtons(central);
}

QWidget* TForm1::buildSheets(const TEditionSheets& sheets) {
    auto* central = new QWidget(this);
    auto* centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    pcMain = new TSheetTabs(central);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    pcMain->setTabPosition(QTabWidget::West);
    pcMain->setIconSize(QSize(96, 96));
    centralLayout->addWidget(pcMain, 1);
    setCentralWidget(central);

    // Each tab shows its sheet's picture as at the start: the device sheet
    // entered, the others not (setTabImage turns the picture upright).
    auto sheet = [this](const char* name, TMainSheet which) {
        auto* page = new QWidget;
        page->setObjectName(QString::fromLatin1(name));
        pcMain->addTab(page, QString());
        setTabImage(page, SheetImageFor(which, which == TMainSheet::Device, false, Edition));
        return page;
    };
    tsDEVICE = sheet("tsDEVICE", TMainSheet::Device);
    fsVIEW = sheet("fsVIEW", TMainSheet::View);
    fsLOG = sheet("fsLOG", TMainSheet::Log);
    if (sheets.Bin) fsBIN = sheet("fsBIN", TMainSheet::Bin);
    fsCHECKER = sheet("fsCHECKER", TMainSheet::Checker);
    if (sheets.Transmit) fsTRANSMIT = sheet("fsTRANSMIT", TMainSheet::Transmit);
    if (sheets.Tm30) {
        fsTM30 = sheet("fsTM30", TMainSheet::Tm30);
        pcMain->setTabVisible(pcMain->indexOf(fsTM30), false);
    }
    tsABOUT = sheet("tsABOUT", TMainSheet::About);
    pcMain->setTabVisible(pcMain->indexOf(tsABOUT), false);
    return central;
}

void TForm1::buildDeviceSheet() {
    tpDevice = scrollingPanel(tsDEVICE, "tpDevice");
    auto* deviceLayout = new QHBoxLayout(tpDevice);
    deviceLayout->addWidget(buildDeviceList(), 1);
    deviceLayout->addLayout(buildDeviceCommands());
}

QWidget* TForm1::buildDeviceList() {
    gbDeviceList = component(new QGroupBox(QStringLiteral("Device List"), tpDevice), "GroupBox1",
                             "TsGroupBox");
    auto* treeLayout = new QVBoxLayout(gbDeviceList);
    auto* tree = new TDeviceTreeWidget(gbDeviceList);
    tree->MouseDown = [this](Qt::MouseButton button, const QPoint& position) {
        tvDeviceListMouseDown(button, position);
    };
    tvDeviceList = tree;
    tvDeviceList->setObjectName(QStringLiteral("tvDeviceList"));
    tvDeviceList->setHeaderHidden(true);
    tvDeviceList->setColumnCount(1);
    treeLayout->addWidget(tvDeviceList);
    pmDevice = new QMenu(this);
    pmDevice->setObjectName(QStringLiteral("PopupMenu1"));
    miSetGain = pmDevice->addAction(QStringLiteral("Set Gain - SPD"));
    miSetGain->setObjectName(QStringLiteral("S1"));
    return gbDeviceList;
}

QVBoxLayout* TForm1::buildDeviceCommands() {
    auto* side = new QVBoxLayout;
    ImgProduct = new QLabel(tpDevice);
    ImgProduct->setObjectName(QStringLiteral("ImgProduct"));
    ImgProduct->setFixedSize(240, 240);
    ImgProduct->setAlignment(Qt::AlignCenter);
    side->addWidget(ImgProduct);
    btnConnect =
        component(new QPushButton(QStringLiteral("Connect"), tpDevice), "btnConnect", "TButton");
    btnDisconnect = component(new QPushButton(QStringLiteral("Disconnect"), tpDevice),
                              "btnDisconnect", "TButton");
    btnDark = component(new QPushButton(QStringLiteral("Dark Calibration"), tpDevice), "btnDark",
                        "TButton");
    btnDark->setEnabled(false);
    btnSetting =
        component(new QPushButton(QStringLiteral("Setting"), tpDevice), "btnSetting", "TButton");
    MultiCheck = component(new QCheckBox(QStringLiteral("select all device"), tpDevice),
                           "MultiCheck", "TCheckBox");
    MultiCheck->setToolTip(QStringLiteral("Multi-Device Mode"));
    chkAutoDark = component(new QCheckBox(QStringLiteral("Auto Dark Calibration"), tpDevice),
                            "CheckBox1", "TCheckBox");
    chkAutoDark->setToolTip(QStringLiteral("Shutter Built-in only"));
    chkAutoDark->setVisible(false);
    chkAutoDark->setEnabled(false);
    for (QWidget* w : {static_cast<QWidget*>(btnConnect), static_cast<QWidget*>(btnDisconnect),
                       static_cast<QWidget*>(btnDark), static_cast<QWidget*>(btnSetting),
                       static_cast<QWidget*>(MultiCheck), static_cast<QWidget*>(chkAutoDark)})
        side->addWidget(w);
    side->addWidget(buildMatrixPanel());
    side->addStretch(1);
    return side;
}

QWidget* TForm1::buildMatrixPanel() {
    gbMatrix = component(new QGroupBox(tpDevice), "GroupBox2", "TGroupBox");
    auto* serviceLayout = new QHBoxLayout(gbMatrix);
    cmbMatrixNumber = component(new QComboBox(gbMatrix), "sComboBox1", "TsComboBox");
    for (int i = 0; i < 20; ++i) cmbMatrixNumber->addItem(QString::number(i));
    cmbMatrixNumber->setCurrentIndex(0);
    setMatrix =
        component(new QPushButton(QStringLiteral("set Matrix"), gbMatrix), "setMatrix", "TButton");
    serviceLayout->addWidget(cmbMatrixNumber);
    serviceLayout->addWidget(setMatrix);
    gbMatrix->setVisible(false);
    return gbMatrix;
}

void TForm1::buildPageHosts() {
    plView = scrollingPanel(fsVIEW, "Panel1");
    Panel_log = scrollingPanel(fsLOG, "Panel_log");
    if (fsBIN) {
        QWidget* tpBin = scrollingPanel(fsBIN, "tpBin");
        plBin = fillingPanel(tpBin, "sPanel5");
    }
    Panel_chk = scrollingPanel(fsCHECKER, "Panel_chk");
    if (fsTRANSMIT) Panel_transm = scrollingPanel(fsTRANSMIT, "Panel_transm");
    if (fsTM30) plTM30 = scrollingPanel(fsTM30, "plTM30");
}

void TForm1::buildAboutSheet() {
    tpAbout = component(scrollingPanel(tsABOUT, "tpAbout"), "tpAbout", "TsPanel");
    auto* aboutLayout = new QVBoxLayout(tpAbout);
    slbURL = component(new QLabel(tpAbout), "slbURL", "TsLabel");
    slbCopyright = component(new QLabel(tpAbout), "slbCopyright", "TsLabel");
    imgAbout = new QLabel(tpAbout);
    imgAbout->setObjectName(QStringLiteral("Image2"));
    slbProduct = component(new QLabel(QStringLiteral("Installed Products:"), tpAbout), "slbProduct",
                           "TsLabel");
    memoProduct = component(new QPlainTextEdit(tpAbout), "sMemo1", "TsMemo");
    memoProduct->setReadOnly(true);
    slbSysinfo = component(new QLabel(QStringLiteral("System Information:"), tpAbout), "slbSysinfo",
                           "TsLabel");
    sMemoSysInfo = component(new QPlainTextEdit(tpAbout), "sMemoSysInfo", "TsMemo");
    sMemoSysInfo->setReadOnly(true);
    for (QPlainTextEdit* memo : {memoProduct, sMemoSysInfo}) LetTabLeaveMemo(memo);
    slbURL->installEventFilter(this);
    slbURL->setMouseTracking(true);
    memoProduct->viewport()->installEventFilter(this);
    sMemoSysInfo->viewport()->installEventFilter(this);
    for (QWidget* w : {static_cast<QWidget*>(slbURL), static_cast<QWidget*>(slbCopyright),
                       static_cast<QWidget*>(imgAbout), static_cast<QWidget*>(slbProduct),
                       static_cast<QWidget*>(memoProduct), static_cast<QWidget*>(slbSysinfo),
                       static_cast<QWidget*>(sMemoSysInfo)})
        aboutLayout->addWidget(w);
}

void TForm1::buildTabScrollButtons(QWidget* central) {
    plTabScroll = component(new QWidget(central), "sPanel1", "TsPanel");
    auto* scrollLayout = new QHBoxLayout(plTabScroll);
    scrollLayout->setContentsMargins(4, 0, 4, 4);
    ssb_pre = component(new QToolButton(plTabScroll), "ssb_pre", "TsSpeedButton");
    ssb_pre->setArrowType(Qt::UpArrow);
    ssb_pre->setToolTip(QStringLiteral("page up"));
    ssb_next = component(new QToolButton(plTabScroll), "ssb_next", "TsSpeedButton");
    ssb_next->setArrowType(Qt::DownArrow);
    ssb_next->setToolTip(QStringLiteral("page down"));
    scrollLayout->addWidget(ssb_pre);
    scrollLayout->addWidget(ssb_next);
    scrollLayout->addStretch(1);
    // The panel lies over the foot of the tab column, out of the layout:
    // the pages keep the window's whole height, and the column's rows count
    // its room once (LayoutTabs).
    plTabScroll->resize(kTabThickness, plTabScroll->sizeHint().height());
    plTabScroll->setVisible(false);
}

void TForm1::LoadLanguageSetting() {
    const QString settings = SettingsFilePath();
    bool unreadable = false;
    if (settings.isEmpty()) {
        LogWarning("settings",
                   QStringLiteral("no settings folder: settings are neither read nor written"));
        LangCode = QStringLiteral("ENG");
    } else {
        LangCode = ReadLanguageSetting(&unreadable);
    }
    // Without a language file the window, its pages and dialogs show the
    // built-in English texts; the user is told once, at the first show,
    // where the file was looked for.
    // A file that holds no texts (empty, or bytes that are no language
    // file) counts as missing.
    const QString path = LanguageFilePath();
    TLanguageFileState state = TLanguageFileState::Missing;
    LangFile = OpenLanguageFile(path, &state);
    if (state == TLanguageFileState::Missing) {
        LogWarning("lang",
                   QStringLiteral("language file missing: %1 (English texts shown)").arg(path));
        startNotices_ << MissingLanguageFileText(path);
    } else if (state == TLanguageFileState::NoTexts) {
        LogWarning(
            "lang",
            QStringLiteral("language file without texts: %1 (English texts shown)").arg(path));
        startNotices_ << LanguageFileWithoutTextsText(path);
    } else if (state == TLanguageFileState::Unreadable) {
        unreadable = true;
    }
    if (unreadable)
        ShowFileProblemOnce(settings, MessageText(QStringLiteral("M_CAN_OPEN_INI_FILE")));
}

void TForm1::LoadWindowSize() {
    int width = kDefaultWidth;
    int height = kDefaultHeight;
    const QString path = SettingsFilePath();
    if (!path.isEmpty()) {
        IniFile settings(path);
        // A size that is not a whole number gives the default (it would
        // otherwise stop every start-up until the file is mended by hand).
        auto read = [&](const char* key, int fallback) {
            const QString text =
                settings.readString(kFormInfo, QString::fromLatin1(key), QString::number(fallback));
            bool ok = false;
            const int value = text.toInt(&ok, 10);
            if (ok) return value;
            LogWarning("settings", QStringLiteral("%1 %2 of %3 is not a whole number, using %4")
                                       .arg(QLatin1String(key), LogQuoted(text), path)
                                       .arg(fallback));
            return fallback;
        };
        width = read("WINWIDTH", kDefaultWidth);
        height = read("WINHEIGHT", kDefaultHeight);
    }
    // No larger than the screen the window opens on, and wholly on it (a
    // size kept from a larger screen would put the window's commands off
    // this one). The frame is not known before the first show, which fits
    // the window again with it.
    const TWindowPlacement placement = WindowPlacementFor(
        QSize(std::max(width, 1), std::max(height, 1)), std::nullopt, screenArea(), QMargins());
    setMinimumSize(placement.Minimum);
    setGeometry(placement.Client);
}

QRect TForm1::screenArea() const {
    if (!screenArea_.isEmpty()) return screenArea_;
    const QScreen* shown = screen();
    if (!shown) shown = QGuiApplication::primaryScreen();
    return shown ? shown->availableGeometry() : QRect(QPoint(0, 0), kWindowMinimum);
}

void TForm1::fitToScreen() {
    const QRect area = screenArea();
    const QRect client = geometry();
    const QRect whole = frameGeometry();
    const QMargins frame(client.left() - whole.left(), client.top() - whole.top(),
                         whole.right() - client.right(), whole.bottom() - client.bottom());
    const TWindowPlacement placement =
        WindowPlacementFor(client.size(), client.topLeft(), area, frame);
    setMinimumSize(placement.Minimum);
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return;
    if (placement.Client != client) setGeometry(placement.Client);
}

QSize TForm1::restoredSize() const {
    if (savedSize_.isValid()) return savedSize_;
    if ((isMaximized() || isFullScreen() || isMinimized()) && normalGeometry().isValid())
        return normalGeometry().size();
    return size();
}

void TForm1::SaveWindowSize() {
    const QString path = SettingsFilePath();
    if (path.isEmpty()) return;
    const QSize size = restoredSize();
    IniFile settings(path);
    settings.writeString(kFormInfo, QStringLiteral("WINWIDTH"), QString::number(size.width()));
    settings.writeString(kFormInfo, QStringLiteral("WINHEIGHT"), QString::number(size.height()));
    settings.updateFile();
}

void TForm1::SaveLanguageSetting() { SaveLanguage(LangCode); }

void TForm1::SaveLanguage(const QString& code) {
    const QString path = SettingsFilePath();
    if (path.isEmpty()) return;
    IniFile settings(path);
    settings.writeString(kGlobalInfo, QStringLiteral("LANG"), code);
    settings.updateFile();
}

QString TForm1::GetMessageText(const QString& key, const QString& code) const {
    return LanguageMessage(LangFile.get(), key, code);
}

void TForm1::ApplyLanguage(const QString& code) {
    // The tree is rebuilt in the new language as the user left it.
    const TOmlexDevMgr::TTreeView treeView = DevMgr->SaveView();
    DevMgr->Refresh(AllDevices);
    DevMgr->RestoreView(treeView);
    Lang->SetLanguageCode(code);
    InstallQtTranslations(code);
    pageLanguage_ = code;
    if (LogPage) LogPage->ApplyLanguage(code);
    if (ViewPage) ViewPage->ApplyLanguage(code);
    if (CheckerPage) CheckerPage->ApplyLanguage(code);
    if (LogReport) LogReport->ApplyLanguage(code);
    if (Tm30Page) Tm30Page->ApplyLanguage(code);
    if (BinPage) BinPage->ApplyLanguage(code);
    if (TransmitPage) TransmitPage->ApplyLanguage(code);
    setWindowTitle(QString::fromLatin1(kProgramName));
    ApplyLanguageRules(components_, LangFile.get(), code);
    chkAutoDark->setText(QStringLiteral("Auto Dark Calibration"));
    setMatrix->setText(QStringLiteral("set Matrix"));
    slbURL->setText(QString::fromLatin1(PartnerAddressFor(Edition)));
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!event->spontaneous()) FormShow();
    if (!fittedOnShow_) {
        fittedOnShow_ = true;
        // Once shown, the window knows its screen and (from the window
        // manager) its frame; it follows a move to another screen.
        if (QWindow* window = windowHandle())
            connect(window, &QWindow::screenChanged, this, [this] {
                fitToScreen();
                // The tab pictures follow the new screen's density.
                for (const auto& [sheet, image] : std::map(tabImages_)) setTabImage(sheet, image);
            });
        QTimer::singleShot(0, this, [this] { fitToScreen(); });
    }
    // A window shown without a window manager gets no resize once its
    // layouts have settled: lay the tab column out again when they have.
    QTimer::singleShot(0, this, [this] { LayoutTabs(); });
}

void TForm1::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // A window manager frames the window after it shows: its frame is known
    // once it first makes the window active.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !fittedOnActivation_) {
        fittedOnActivation_ = true;
        fitToScreen();
    }
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The resize that comes as the window is about to show finds the tab
    // widget at its first, unlaid size: a column laid out then would hide
    // every tab and enter (and build) one page after the other. The shown
    // window lays its column out (showEvent).
    if (isVisible()) LayoutTabs();
}

void TForm1::paintEvent(QPaintEvent* event) {
    QMainWindow::paintEvent(event);
    if (firstPaintSeen_) return;
    firstPaintSeen_ = true;
    // Once this first picture of the window (its children are painted in
    // the same pass) is on the screen.
    QTimer::singleShot(0, this, [this] {
        LogInfo("start", QStringLiteral("main window shown"));
        showSplash();
        startPageBuilding();
        // The software update check follows the splash.
        QTimer::singleShot(std::max(splashMs_, 0), this, [this] { StartSoftwareUpdateCheck(); });
    });
}

void TForm1::showSplash() {
    if (!Splash || splashMs_ <= 0) return;
    Splash->show();
    Splash->repaint();
    QTimer::singleShot(splashMs_, Splash, [splash = Splash] { splash->hide(); });
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    const bool leftPress = type == QEvent::MouseButtonPress &&
                           static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    if (watched == slbURL) {
        if (type == QEvent::Enter || type == QEvent::MouseMove) slbURLMouseEnter();
        if (type == QEvent::Leave) slbURLMouseLeave();
        if (leftPress) slbURLClick();
    } else if (leftPress && watched == memoProduct->viewport()) {
        memoProductClick();
    } else if (leftPress && watched == sMemoSysInfo->viewport()) {
        sMemoSysInfoClick();
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::FormShow() {
    // The splash comes over the window as soon as the window is on the
    // screen: at the first show, right after the window's first paint.
    if (firstPaintSeen_) showSplash();
    // The pages are built once the window is on the screen (its first
    // paint); a window that is never painted builds them a moment later.
    if (!pageBuildingStarted_)
        QTimer::singleShot(kPagesWithoutPaintMs, this, [this] { startPageBuilding(); });
    // What went wrong at start, shown over the window once it is on the
    // screen (without holding the program up).
    if (!startNotices_.isEmpty())
        QTimer::singleShot(0, this, [this] {
            const QStringList notices = std::exchange(startNotices_, {});
            for (const QString& text : notices) MessageBoxes().ShowNotice(this, text);
        });
}

void TForm1::stopSchedulers() {
    TPageScheduler* viewScheduler = ViewPage ? ViewPage->Scheduler() : nullptr;
    TPageScheduler* logScheduler = LogPage ? LogPage->Scheduler() : nullptr;
    if (viewScheduler) viewScheduler->StopCapture();
    if (logScheduler) logScheduler->StopCapture();
    if (viewScheduler) viewScheduler->QuitCaptureScheduler();
    if (logScheduler) logScheduler->QuitCaptureScheduler();
    // Their threads end before the instrument library they capture through
    // shuts down (the pages themselves are destroyed later).
    if (viewScheduler) viewScheduler->JoinCaptureScheduler();
    if (logScheduler) logScheduler->JoinCaptureScheduler();
}

bool TForm1::FormClose() {
    if (closed_) return true;
    // The size saved is the size of the restored window.
    const QSize restored = restoredSize();
    if (terminating_) {
        // A termination asks nothing (no one may be there to answer): what
        // was not saved is said in the log, and the close goes ahead.
        const int unsaved = ViewPage ? ViewPage->UnsavedCount() : 0;
        if (unsaved > 0)
            LogWarning(
                "start",
                QStringLiteral("termination: %1 captured measurement(s) not saved").arg(unsaved));
        const int unsavedLog = LogPage ? LogPage->UnsavedCount() : 0;
        if (unsavedLog > 0)
            LogWarning(
                "start",
                QStringLiteral("termination: %1 logged sample(s) not saved").arg(unsavedLog));
    } else {
        // Captures and log samples not saved would be gone: the user says so
        // first (samples in a temporary log file stay on disk).
        const bool logging = LogPage && LogPage->Logging();
        const bool continuous = !logging && ViewPage && ViewPage->ContinuousCapture();
        const bool running = logging || continuous;
        const bool updating = UpdateRuns();
        const TCloseCheck check =
            CloseCheckFor(logging, continuous, running || !ViewPage ? 0 : ViewPage->UnsavedCount(),
                          running || !LogPage ? 0 : LogPage->UnsavedCount(), updating);
        if (check.Kind == TCloseCheck::TKind::Refuse) {
            MessageBoxes().ShowWarning(MessageText(check.MessageKey));
            return false;
        }
        if (check.Kind == TCloseCheck::TKind::AskUnsaved &&
            MessageBoxes().AskOkCancel(MessageText(QStringLiteral("M_CONFIRMATION")),
                                       check.Question(MessageText(check.MessageKey))) !=
                TMessageBoxes::Ok)
            return false;
    }
    // Only a close that goes ahead restores the window: a refused or
    // cancelled one leaves it as the user had it.
    if (isMaximized() || isMinimized() || isFullScreen()) showNormal();
    savedSize_ = restored;
    SaveWindowSize();
    savedSize_ = QSize();
    SaveLanguageSetting();
    if (ViewPage) ViewPage->SaveSplitterSizes();
    stopSchedulers();
    EndFirmwareVersionCheck();
    // Reached with an update only on a termination: its file ends first,
    // the window painted meanwhile.
    cutUpdateForTermination(true);
    EndSoftwareUpdateCheck();
    TimerDevRefresh->stop();
    // Capture and dark tasks still running (the late ones of a wait that ran
    // out) end before the instruments they talk to are closed.
    JoinCaptureTasks();
    if (libraryRunning_) {
        library_.Shutdown();
        libraryRunning_ = false;
    }
    if (InstanceMutex) InstanceMutex->Release();
    closed_ = true;
    LogInfo("start", QStringLiteral("main window closed"));
    return true;
}

void TForm1::CloseForTermination() {
    if (closed_) return;
    LogInfo("start", QStringLiteral("termination: runs stopped, the window closes"));
    terminating_ = true;
    if (LogPage && LogPage->Logging()) LogPage->StopLogging();
    if (ViewPage && ViewPage->ContinuousCapture()) ViewPage->StopContinuousCapture();
    close();
    // A window that was never shown gets no close event: the close-time
    // writes and the shut-down happen all the same.
    if (!closed_) FormClose();
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (FormClose())
        event->accept();
    else
        event->ignore();
}
