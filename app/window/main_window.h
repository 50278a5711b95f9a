// The main window: starts the instrument library, builds the device tree,
// the language objects and the pages, keeps the settings-file sections
// "GLOBAL_INFO" and "FORM_INFO", translates itself and its pages, and shuts
// everything down in order when it closes.
#pragma once

#include <QDateTime>
#include <QMainWindow>
#include <QRect>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/settings/app_settings.h"
#include "app/update/update_service.h"
#include "app/window/language_texts.h"
#include "app/window/main_window_rules.h"
#include "app/window/window_size_rules.h"

class IniFile;
struct TDeviceFacts;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class QToolButton;
class QTreeWidget;
class QVBoxLayout;
class TBinPage;
class TColumnSetupDialog;
class TDeviceControl;
class TDialogFactory;
class TDevicePage;
class TSystemInfoSource;
class TUpdateClaim;
class TfmDark;
class TInstanceLock;
class TInstrumentLibrary;
class TLogPage;
class TLogReport;
class TOmlexDevMgr;
class TPageFactory;
class TPrscBar;
class TSettingsDialog;
class TSingleDevicePage;
class TSpLang;
class TViewPage;
class TfmSplash;
struct TDevice;
struct TEditionSheets;
struct TPageContext;

// What the program hands to the main window. Without Pages or Dialogs the
// main window's constructor throws std::invalid_argument.
struct TMainWindowSetup {
    TInstrumentLibrary* Library = nullptr;  // required
    TPageFactory* Pages = nullptr;          // required; outlives the window (pages are
                                            // built from it after the window shows)
    int Edition = 1;
    int SplashMs = 2000;                      // how long the splash shows at the first show
    TInstanceLock* InstanceLock = nullptr;    // released by a successful close; may be null
    TDeviceControl* Control = nullptr;        // per-index device API; null: none
    TSystemInfoSource* SystemInfo = nullptr;  // about page facts; null: the running system
    TDialogFactory* Dialogs = nullptr;        // settings and column-setup dialogs; required
    QStringList StartNotices;                 // messages shown once the window is first shown
    // The available area of the screen the window opens on (the screen less
    // its panels); empty: that of the window's own screen.
    QRect ScreenArea;
};

// Byte shared with the pages (cleared by the main window's constructor).
extern std::uint8_t MaskMissingOption;

struct TTabColumn;

// The main window: device tree, connect and disconnect, the pages' tab sheets, the about page.
class TForm1 : public QMainWindow {
public:
    // The least size where the screen holds it (window_size_rules.h).
    static constexpr int kMinWidth = kWindowMinimum.width();
    static constexpr int kMinHeight = kWindowMinimum.height();
    static constexpr int kDefaultWidth = 1024;
    static constexpr int kDefaultHeight = 742;
    // A tab of the page control: its thickness and its length along the
    // tab column on the left.
    static constexpr int kTabThickness = 112;
    static constexpr int kTabLength = 136;

    explicit TForm1(const TMainWindowSetup& setup);
    ~TForm1() override;

    // The close of the window (also reached by close()): refuses while a
    // firmware update owns an instrument (from its OK to its end box), the
    // log page logs or the view page captures continuously; asks first when
    // captured measurements or log samples would be lost (not saved, and for
    // the log not in a temporary log file either); otherwise saves size and language, stops and
    // quits the capture schedulers, shuts the instrument library down and releases the
    // single-instance lock.
    bool FormClose();
    // The close on a termination signal (a logout, a service manager): the
    // log run and the continuous capture are stopped as their Stop does,
    // then the window closes as FormClose does (settings written, runs and
    // tasks joined, library shut down) without asking anything; captures
    // and log samples not saved are counted in the program's log. A firmware
    // update begins no further file: the file being sent ends first (within
    // its transfer's own time limits) and the log names what was not sent.
    // Called from the main loop's level, no box open.
    void CloseForTermination();

    void ApplyLanguage(const QString& code);
    QString GetMessageText(const QString& key, const QString& code) const;
    // The message in the current language.
    QString MessageText(const QString& key) const { return GetMessageText(key, LangCode); }
    void SaveLanguage(const QString& code);
    void LoadLanguageSetting();
    void SaveLanguageSetting();
    void LoadWindowSize();
    void SaveWindowSize();
    // Rebuilds AllDevices from the library's open devices.
    void FilterDeviceList();
    // The device-refresh timer's tick (every 50 ms): when the library
    // reports a changed list, rebuilds the device list and the tree.
    void TimerDevRefreshTimer();

    // Connecting (main_window_connect.cpp).
    void btnConnectClick();
    void btnDisconnectClick();
    void MultiCheckClick();
    void chkAutoDarkClick();
    void btnDarkClick();
    // Shows the settings dialog, then SettingsChanged.
    void btnSettingClick();
    // After the settings dialog closed.
    void SettingsChanged();
    void ClearConnectedDevices();
    // Every page lets go of its instruments.
    void ClearPageDevices();
    // The one hand-over of the connected instruments to every page there
    // is (the connect's, a single-instrument page's and the view page's
    // return): the view page gets them all, the other pages `device`, or
    // the first connected one when `device` is no longer there.
    void HandDeviceToPages(TDevice* device);
    TDevice* ConnectFirstDevice();
    bool HasRx410dOrLqm800(const std::vector<TDevice*>& list);
    void ApplyDeviceSettings();
    void SetAutoDarkAll(int on);
    int CountShutterDevices();
    bool DarkReady();
    // False when the calibration failed or timed out.
    bool RunDarkCalibration();
    void SendClock(TDevice* device);
    // The clock sent on connect (tests fix it).
    std::function<QDateTime()> Now;
    // The service panel.
    void miSetGainClick();
    void setMatrixClick();
    // A mouse press on the device tree (position in the tree's viewport), run
    // after a left press has selected its node: a left press shows the
    // selected instrument's picture; a right press on a node, while the
    // selected instrument is connected and has the gain commands, selects that
    // node and opens pmDevice.
    void tvDeviceListMouseDown(Qt::MouseButton button, const QPoint& position);

    // Update (main_window_update.cpp).
    // The firmware-version check of the instruments just connected (editions
    // other than 1, and only with a version service configured) runs on a
    // thread of its own, so that a slow or silent server never holds the
    // window up; the connect is complete without it. When it is done the
    // window sets StandardFirmware and, for each instrument with newer
    // firmware in turn, shows its notice and offers its update when the
    // instrument can take it (an HT500N whose protocol has the firmware
    // transfer); the next instrument's turn comes when that update has ended.
    // An offer waits while a capture, a continuous capture or a log run may
    // use its instrument (or the close asks about unsaved data), and comes
    // when they have ended. With more than one instrument connected, the
    // boxes name the instrument's serial.
    void StartFirmwareVersionCheck();
    // True from the start of the check until its results are shown.
    bool FirmwareCheckRunning() const { return firmwareCheckRunning_; }
    // Ends a running check (its requests are cancelled) and joins its thread.
    void EndFirmwareVersionCheck();
    // One instrument's newer firmware, as the check found it.
    struct TFirmwareOffer {
        QString Notice;        // "The latest firmware of ..."
        bool Offered = false;  // the update is offered: the instrument can take it
        QByteArray Model;      // the edition's model name
        QString Latest;        // the latest firmware version
        bool StandardChannel = false;
        QByteArray UsbSerial;  // the instrument
        std::int32_t ModelCode = 0;
        QByteArray Serial;   // the serial its boxes name
        bool Named = false;  // several were chosen when it was found: its boxes name it
    };
    // Starts the download of the model's files from the firmware server off
    // the window thread (the progress window shows it, with a Cancel) and
    // returns: the window answers meanwhile. Once it has ended, the update
    // of the files it fetched starts on the progress window, sent to the
    // offer's instrument. Nothing without a firmware server.
    void DownloadFirmware(const TFirmwareOffer& offer);
    // The software update check, once a start: after the window has first
    // shown (and its splash has gone), in the editions that run update checks
    // and only with a version service configured, the version service is
    // asked off the window thread; its answer comes back to CheckSoftwareUpdate.
    void StartSoftwareUpdateCheck();
    // True from the start of the software update check until its answer has
    // been handled (the question waits while a box, a wait or a firmware
    // update is open, and the device-refresh tick asks it after them).
    bool SoftwareCheckRunning() const { return softwareCheckRunning_; }
    // The check's answer has come and waits for the question's turn.
    bool SoftwareAnswerWaiting() const;
    // True once the check has been started (whether it asked or not).
    bool SoftwareCheckStarted() const { return softwareCheckStarted_; }
    // Ends a waiting software update check (its request is cancelled) and
    // joins its thread; its answer is then dropped.
    void EndSoftwareUpdateCheck();
    // Offers a newer installer than the product for the latest version that
    // the service answered (editions other than 1); 1 when the user chose to
    // download it (its address is opened and the application ends through
    // the window's close; a close that is refused says so), else 0.
    int CheckSoftwareUpdate(const std::string& latest);
    // True from the OK of a firmware update to its end box: the update owns
    // its instrument (captures of it are refused, the close is refused).
    bool UpdateOwnsInstrument() const { return updateClaim_ != nullptr; }
    // A firmware update is open: it owns its instrument, or its download or
    // transfer runs, or its end box has not been shown.
    bool UpdateRuns() const;
    // Opens an address with the system's handler (tests replace it).
    std::function<void(const QString& address)> OpenAddress;
    // The update's progress window (created by the first download) and its timing.
    TPrscBar* PrscBar = nullptr;
    int UpdateTickMs = 2000;
    int UpdateSettleMs = 500;
    // Time limit of each request to the version service and of the
    // connection to the firmware server; a download's limit for silence.
    long UpdateRequestTimeoutMs = 15000;

    // Pages (main_window_pages.cpp).
    // False (with the message, the page in force shown again first) when the
    // active page may not be left.
    bool pcMainChanging();
    void pcMainChange();
    void ResetTabImages();
    void LayoutTabs();
    void ssb_preClick();
    void ssb_nextClick();
    void KeepSingleDevice();
    // Connects again the instruments KeepSingleDevice let go, so the view
    // page captures every instrument the user connected.
    void RestoreConnectedDevices();
    void ShowImage(TDevice* device);
    // Entering a page after a tab switch or a tab layout.
    enum class PageEntry { Switching, Layout };
    void EnterPage(QWidget* page, PageEntry entry);
    // The about page's address link and memos.
    void slbURLClick();
    void slbURLMouseEnter();
    void slbURLMouseLeave();
    void memoProductClick();
    void sMemoSysInfoClick();
    // The tab image index last set per tab sheet.
    int TabImage(QWidget* sheet) const;
    // The picture file last shown in ImgProduct (empty: none).
    QString ProductPictureFile;
    TfmDark* fmDark = nullptr;

    // Components (named as in the language file).
    QTabWidget* pcMain;
    QWidget* tsDEVICE;
    QWidget* fsVIEW;
    QWidget* fsLOG;
    QWidget* fsBIN = nullptr;
    QWidget* fsCHECKER;
    QWidget* fsTRANSMIT = nullptr;
    QWidget* fsTM30 = nullptr;
    QWidget* tsABOUT;
    QWidget* tpDevice;
    QLabel* ImgProduct;
    QGroupBox* gbDeviceList;  // object "GroupBox1"
    QTreeWidget* tvDeviceList;
    QMenu* pmDevice;     // object "PopupMenu1"; the device tree's menu
    QAction* miSetGain;  // object "S1"; "Set Gain - SPD"
    QPushButton* btnConnect;
    QPushButton* btnDisconnect;
    QPushButton* btnDark;
    QPushButton* btnSetting;
    QCheckBox* MultiCheck;
    QCheckBox* chkAutoDark;      // object "CheckBox1"
    QGroupBox* gbMatrix;         // object "GroupBox2"
    QComboBox* cmbMatrixNumber;  // object "sComboBox1"
    QPushButton* setMatrix;
    QWidget* plView;  // object "Panel1"
    QWidget* Panel_log;
    QWidget* plBin = nullptr;  // object "sPanel5"
    QWidget* Panel_chk;
    QWidget* Panel_transm = nullptr;
    QWidget* plTM30 = nullptr;
    QWidget* tpAbout;
    QLabel* slbURL;
    QLabel* slbCopyright;
    QLabel* slbProduct;
    QLabel* slbSysinfo;
    QLabel* imgAbout;             // object "Image2"
    QPlainTextEdit* memoProduct;  // object "sMemo1"
    QPlainTextEdit* sMemoSysInfo;
    QWidget* plTabScroll;  // object "sPanel1"
    QToolButton* ssb_pre;
    QToolButton* ssb_next;
    QTimer* TimerDevRefresh;

    // Fields.
    TInstanceLock* InstanceMutex;
    std::unique_ptr<TOmlexDevMgr> DevMgr;
    std::unique_ptr<IniFile> LangFile;
    QString ProductText;
    std::unique_ptr<TSpLang> Lang;
    QString LangCode;
    std::int32_t ExposureMode = 0;
    std::int32_t AveragingCount = 1;
    std::uint8_t ConnectState = 0;
    std::uint8_t MultiDeviceMode = 0;
    std::uint8_t StandardFirmware = 0;
    std::unique_ptr<TColumnSetupDialog> ColumnSetup;  // created hidden, not used further
    std::unique_ptr<TSettingsDialog> SettingsDialog;
    std::vector<TDevice*> AllDevices;
    // The model name of each listed instrument in this edition (the filter's
    // renames; the library's own model name is left as the device has it).
    std::map<TDevice*, QByteArray> EditionNames;
    // The attached instruments this edition does not list, and the serials
    // of those the user was told about (each once).
    std::vector<TLeftOutDevice> LeftOutDevices;
    QStringList ToldLeftOut;
    // Milliseconds waited before a dark calibration starts.
    int DarkSettleMs = 100;
    std::vector<TDevice*> ConnectedDevices;
    // The device object each connected instrument was when it was connected
    // (TDeviceFacts::ObjectNumber): one found at the same address with
    // another number restarted between two device-list ticks.
    std::map<TDevice*, std::uint64_t> ConnectedObjects;
    // The instruments the last connect connected (ConnectedDevices may hold
    // only the first of them while a single-instrument page is shown).
    std::vector<TDevice*> ChosenDevices;
    TBinPage* BinPage = nullptr;
    TViewPage* ViewPage = nullptr;
    TLogPage* LogPage = nullptr;
    TDevicePage* CheckerPage = nullptr;
    TSingleDevicePage* TransmitPage = nullptr;
    TSingleDevicePage* Tm30Page = nullptr;
    TLogReport* LogReport = nullptr;
    std::int32_t ConnectedCount = 0;
    std::uint8_t IlluminanceMode = 0;
    std::uint8_t PassSound = 1;
    std::uint8_t FailSound = 1;
    std::uint8_t PhotonModel = 0;
    TAppSettings Settings;
    std::int32_t FirstVisibleTab = 0;
    TfmSplash* Splash = nullptr;

    const int Edition;
    // Builds at once every page still waiting for its turn (the pages are
    // built one per event-loop turn once the window shows).
    void FinishPageBuilding();
    // The components in creation order, with the class names of their rules.
    const std::vector<TComponent>& Components() const { return components_; }
    bool LibraryRunning() const { return libraryRunning_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The first paint says in the log that the window is on the screen and
    // starts building the pages.
    void paintEvent(QPaintEvent* event) override;
    // Every resize of the shown window lays the tab column out again (LayoutTabs).
    void resizeEvent(QResizeEvent* event) override;
    // The first activation fits the window to its screen with its frame.
    void changeEvent(QEvent* event) override;
    // Clicks on the address link and the about memos.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <class W>
    W* component(W* widget, const char* name, const char* className);
    // The form, panel by panel: the tab column with the edition's sheets
    // (returns the central widget), the device sheet (instrument tree, the
    // commands beside it and the hidden matrix panel), the pages' host
    // panels, the about sheet and the buttons under the tabs.
    void buildForm();
    QWidget* buildSheets(const TEditionSheets& sheets);
    void buildDeviceSheet();
    QWidget* buildDeviceList();
    QVBoxLayout* buildDeviceCommands();
    QWidget* buildMatrixPanel();
    void buildPageHosts();
    void buildAboutSheet();
    void buildTabScrollButtons(QWidget* central);
    // The start-up steps of the constructor, in their order.
    static void requireFactories(const TMainWindowSetup& setup);
    void installIniWriteFailureHandler();
    void resetStartState();
    // Starts the instrument library and the device tree over it.
    void startLibrary();
    // The language, the language file and the window size.
    void loadStartSettings();
    TPageContext pageContext();
    void createLogReport(TPageFactory& pages, TDialogFactory& dialogs, const TPageContext& context);
    // The product text, the copyright line and the splash.
    void showProduct();
    void createSettingsDialog(TDialogFactory& dialogs);
    // Queues the pages' building; each is built in its own event-loop turn
    // once the window shows, or at once when it is needed before.
    void createPages(TPageFactory& pages, const TPageContext& context);
    void buildNextPageLater();
    // Builds the sheet's page and the view page (every page's entry asks
    // it) when they are still queued.
    void buildPageOf(const QWidget* sheet);
    void buildPendingPages(std::size_t count);
    void buildPendingPage(const QWidget* sheet);
    // The language applied, the first sheet shown and the dark dialog made.
    void showFirstSheet();
    void connectControls();
    void startDeviceRefresh();
    void FormShow();
    // Stops the view and log pages' captures, then tells their schedulers to quit.
    void stopSchedulers();

    QSize restoredSize() const;
    // The available area of the screen the window is on (or the setup's).
    QRect screenArea() const;
    // The least size for that area, and the window moved and sized within it
    // once its frame is known (a window shown larger than its screen).
    void fitToScreen();

    void setTabImage(QWidget* sheet, int image);
    void onCurrentChanged(int index);
    // Shows the tabs of `column`; the open page stays open (hiding its tab
    // would open another).
    void showTabColumn(const TTabColumn& column);
    // Scrolls the tab column as little as brings the tab of page `index`
    // into sight.
    void bringTabIntoSight(int index);
    // The pages and the window forget the connected instruments; the device
    // sheet's controls show "not connected".
    void DropConnection();
    void takeBackDevices();
    // The product picture goes (nothing is connected).
    void clearProductPicture();
    // After a rebuild of the device tree: the product picture drawn again
    // when its instrument's "Model" row shows another name than its label.
    void productPictureFollowsTree();
    // After a connection is dropped: its controls enabled (applyDeviceSheetView
    // has run), the texts again and the pages' captures stopped.
    void resetAfterDisconnect();
    // Shows the device sheet's controls for the present connection.
    void applyDeviceSheetView();
    // Which sheet a page of pcMain is (none for an unknown widget).
    std::optional<TMainSheet> sheetOf(const QWidget* page) const;
    // Shows the sheet's tab picture: entered, or reset after another was entered.
    void showSheetImage(QWidget* sheet, bool entered);
    TDevice* enteredDevice(TDevice* device);
    // The connect step of one instrument without its picture: connected,
    // its exposure mode set, listed with its device object and USB serial.
    void connectStep(TDevice* device);
    // An update owns the instrument (read without waiting for its lock):
    // the one question every step of the window asks, by the instrument's
    // USB serial.
    static bool takesUpdate(const QByteArray& usbSerial);
    static bool takesUpdate(const TDeviceFacts& facts);
    bool takesUpdate(TDevice* device);
    // A command of the service panel for an instrument an update owns is
    // refused with the update's reason (true).
    bool refusedForUpdate(const QByteArray& usbSerial);
    // The settings of one connected instrument; one taking an update gets
    // them at the update's end (oweSettings, payOwedSettings).
    void applyDeviceSettingsTo(TDevice* device);
    void oweSettings(const QByteArray& usbSerial);
    void payOwedSettings(const QByteArray& usbSerial);
    // The chosen instruments that have gone from the list or restarted
    // (another device object at their address) since they were connected.
    std::vector<TDevice*> lostChosenDevices();
    // Lets the lost instruments go alone: the others keep their connection,
    // pages, runs and offers; each lost one is connected again when it is
    // listed again (takeBackReturnedDevices).
    void dropLostDevices(const std::vector<TDevice*>& lost);
    void takeBackReturnedDevices();
    // The pages after the connected list changed: the view page gets the
    // list (unless a continuous capture runs), the single-instrument pages
    // the first instrument when it is not `firstBefore` (unless the log runs).
    void handOverAfterChange(TDevice* firstBefore);
    // The USB serial and the serial of each chosen instrument, as it was
    // connected.
    struct TChosenIds {
        QByteArray UsbSerial;
        QByteArray Serial;
    };
    std::map<TDevice*, TChosenIds> chosenIds_;
    // Instruments (USB serials) that left a connection that holds others:
    // connected again when listed again.
    QList<QByteArray> droppedForReturn_;
    // A single-instrument page holds the first chosen instrument alone
    // (KeepSingleDevice until RestoreConnectedDevices).
    bool singleDevicePage_ = false;
    // Instruments (USB serials) whose settings wait for their update's end.
    QList<QByteArray> settingsOwed_;

    TInstrumentLibrary& library_;
    TDeviceControl& control_;
    TSystemInfoSource* systemInfo_;
    std::map<QWidget*, int> tabImages_;  // image index per tab sheet
    QWidget* activeSheet_ = nullptr;     // the sheet shown before a change
    bool revertingTab_ = false;
    QSize savedSize_;   // the restored size while a close runs
    QRect screenArea_;  // the setup's area; empty: the screen's
    bool fittedOnShow_ = false;
    bool fittedOnActivation_ = false;
    std::vector<TComponent> components_;
    int splashMs_;
    QStringList startNotices_;  // shown at the first show, then cleared
    bool libraryRunning_ = false;
    // The serial of the instrument ImgProduct shows and the model name its
    // drawn label gives (both empty: none).
    QByteArray productPictureSerial_, productPictureName_;
    bool closed_ = false;
    bool terminating_ = false;  // CloseForTermination: the close asks nothing
    // The pages not built yet, in the order they are built, each with its sheet.
    struct TPendingPage {
        const QWidget* Sheet;
        std::function<void()> Build;
    };
    std::vector<TPendingPage> pendingPages_;
    bool pageBuildingStarted_ = false;
    bool firstPaintSeen_ = false;
    void startPageBuilding();
    void showSplash();
    std::optional<QString> pageLanguage_;  // the language applied last, for pages built later
    // What the firmware-version check asks of one connected instrument.
    struct TFirmwareQuery {
        QByteArray Model;   // the edition's model name
        QByteArray Serial;  // as the device tree names it
        std::string Firmware;
        bool SubModelFamily = false;
        QByteArray UsbSerial;
        std::int32_t ModelCode = 0;
        std::uint16_t ProtocolVersion = 0;
    };
    void firmwareVersionChecked(const std::vector<TFirmwareQuery>& queries,
                                const std::vector<FirmwareCheck>& checks);
    // The device-refresh tick's part of the updates: the checks' answers are
    // taken from their threads, and the offers and the software question
    // shown when no box, wait or update is open.
    void updateTick();
    // The end of an update of the instrument (its end box shown): the offers
    // made for it before or during the update are dropped.
    void updateEnded(const QByteArray& usbSerial);
    // Shows the waiting offers in turn until an update starts, or until one
    // must wait (its instrument in use, the close asking).
    void showFirmwareOffers();
    // A run or capture that may use the offer's instrument.
    bool offerInstrumentBusy(const TFirmwareOffer& offer) const;
    // More than one instrument is chosen (a single-instrument page shown
    // keeps one of them connected): the boxes of an update name theirs.
    bool severalChosen() const { return ChosenDevices.size() > 1; }
    // The box text naming the offer's instrument: several were chosen when
    // the offer was found, or are now.
    QString namedFor(const TFirmwareOffer& offer, const QString& text) const;
    // A termination: the download stops, or the update sends no further
    // file, and its thread is joined (with the windows painted when
    // `painted`); the log says what it cut.
    void cutUpdateForTermination(bool painted);
    std::unique_ptr<TUpdateClaim> updateClaim_;  // the update's instrument, OK to end box
    bool offersShowing_ = false;                 // showFirmwareOffers runs (its boxes are open)
    // The checks' threads hand their answers over here; the tick takes them.
    struct TFirmwareAnswer {
        int Number = 0;  // the check's number
        std::vector<TFirmwareQuery> Queries;
        std::vector<FirmwareCheck> Checks;
    };
    mutable std::mutex updateAnswersMutex_;  // guards firmwareAnswer_ and softwareAnswer_
    std::optional<TFirmwareAnswer> firmwareAnswer_;
    std::optional<std::string> softwareAnswer_;
    // Per instrument (USB serial): the checks numbered up to this one were
    // made before its update ended; their offers for it are dropped.
    std::map<QByteArray, int> offersVoidThrough_;
    std::thread firmwareThread_;
    std::atomic<bool> firmwareCancel_{false};
    bool firmwareCheckRunning_ = false;
    int firmwareCheckNumber_ = 0;                // the check whose results are awaited
    std::deque<TFirmwareOffer> firmwareOffers_;  // not shown yet, in the order of the instruments
    std::thread softwareCheckThread_;
    std::atomic<bool> softwareCheckCancel_{false};
    bool softwareCheckStarted_ = false;  // once a start
    bool softwareCheckRunning_ = false;
};

// The main window of the program (null when none exists).
extern TForm1* Form1;
