// Page switching, the tab column, the product picture and the about page
// of the main window.
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTreeWidget>
#include <QUrl>
#include <algorithm>
#include <optional>

#include "app/instruments/instrument_library.h"
#include "app/pages.h"
#include "app/settings/app_paths.h"
#include "app/settings/edition.h"
#include "app/store/model_traits.h"
#include "app/window/device_page_rules.h"
#include "app/window/device_tree.h"
#include "app/window/main_window.h"
#include "app/window/main_window_rules.h"
#include "app/window/message_boxes.h"
#include "app/window/pictures.h"
#include "app/window/system_info.h"
#include "app/window/tab_layout.h"

void TForm1::setTabImage(QWidget* sheet, int image) {
    if (!sheet) return;
    tabImages_[sheet] = image;
    // Drawn at the screen's density, as the diagrams are, not stretched.
    const QImage drawn = DrawTabImage(image, pcMain->devicePixelRatioF());
    QImage upright = drawn.transformed(QTransform().rotate(90));
    upright.setDevicePixelRatio(drawn.devicePixelRatio());
    pcMain->setTabIcon(pcMain->indexOf(sheet), QIcon(QPixmap::fromImage(upright)));
}

int TForm1::TabImage(QWidget* sheet) const {
    const auto it = tabImages_.find(sheet);
    return it == tabImages_.end() ? -1 : it->second;
}

std::optional<TMainSheet> TForm1::sheetOf(const QWidget* page) const {
    if (!page) return std::nullopt;
    if (page == tsDEVICE) return TMainSheet::Device;
    if (page == fsVIEW) return TMainSheet::View;
    if (page == fsLOG) return TMainSheet::Log;
    if (page == fsBIN) return TMainSheet::Bin;
    if (page == fsCHECKER) return TMainSheet::Checker;
    if (page == fsTRANSMIT) return TMainSheet::Transmit;
    if (page == fsTM30) return TMainSheet::Tm30;
    if (page == tsABOUT) return TMainSheet::About;
    return std::nullopt;
}

void TForm1::showSheetImage(QWidget* sheet, bool entered) {
    const std::optional<TMainSheet> which = sheetOf(sheet);
    if (!which) return;
    setTabImage(sheet, SheetImageFor(*which, entered, ConnectState == 1, Edition));
}

bool TForm1::pcMainChanging() {
    const std::optional<TMainSheet> active = sheetOf(activeSheet_);
    if (!active) return true;
    const QString refusal = LeaveRefusalFor(*active, LogPage && LogPage->Logging(),
                                            ViewPage && ViewPage->ContinuousCapture() == 1);
    if (refusal.isEmpty()) return true;
    // The tab widget has switched already: the page in force comes back
    // before the box opens, so the refused page is never drawn, not even
    // behind the box.
    revertingTab_ = true;
    pcMain->setCurrentWidget(activeSheet_);
    revertingTab_ = false;
    MessageBoxes().ShowWarning(MessageText(refusal));
    return false;
}

void TForm1::onCurrentChanged(int index) {
    if (revertingTab_) return;
    // A page opened by the keyboard (Ctrl+Tab) or by the program shows its
    // tab; after a refused switch the page in force does.
    bringTabIntoSight(pcMain->currentIndex());
    QWidget* next = pcMain->widget(index);
    if (next == activeSheet_) return;
    if (!pcMainChanging()) return;
    activeSheet_ = next;
    // A page opened before its turn is built at once.
    buildPageOf(next);
    pcMainChange();
}

void TForm1::ResetTabImages() {
    for (QWidget* sheet : {tsDEVICE, fsVIEW, fsLOG, fsCHECKER, tsABOUT, fsBIN, fsTRANSMIT, fsTM30})
        showSheetImage(sheet, false);
}

void TForm1::pcMainChange() {
    ResetTabImages();
    EnterPage(pcMain->currentWidget(), PageEntry::Switching);
}

// What entering each page does, in this order: it needs the view page (and
// the bin page); its tab picture shows entered; its panel shows; the
// instruments come back (view page), its diagrams refresh, one instrument
// stays connected (the one-instrument pages); the about texts fill; the view
// page's capture timer runs or stops. A tab switch does not enter the bin
// and transmission pages; laying the tabs out enters every page.
void TForm1::EnterPage(QWidget* page, PageEntry entry) {
    enum class Needs { Nothing, ViewPage, ViewAndBinPages };
    enum class Refresh { None, View, Bin };
    enum class Timer { Untouched, Run, Stop };
    struct Row {
        QWidget* sheet;
        bool onSwitch;
        Needs needs;
        QWidget* panel;
        bool restoreDevices;
        Refresh refresh;
        bool keepSingleDevice;
        bool aboutTexts;
        Timer timer;
    };
    const Row rows[] = {
        {tsDEVICE, true, Needs::Nothing, tpDevice, false, Refresh::None, false, false,
         Timer::Untouched},
        {fsVIEW, true, Needs::ViewPage, plView, true, Refresh::View, false, false, Timer::Run},
        {fsCHECKER, true, Needs::ViewPage, Panel_chk, false, Refresh::None, true, false,
         Timer::Stop},
        {fsLOG, true, Needs::ViewPage, Panel_log, false, Refresh::None, true, false, Timer::Stop},
        {fsBIN, false, Needs::ViewAndBinPages, plBin, false, Refresh::Bin, true, false,
         Timer::Stop},
        {fsTRANSMIT, false, Needs::ViewPage, Panel_transm, false, Refresh::None, true, false,
         Timer::Stop},
        {tsABOUT, true, Needs::Nothing, tpAbout, false, Refresh::None, false, true, Timer::Stop},
    };
    const auto row = std::find_if(std::begin(rows), std::end(rows), [&](const Row& r) {
        return r.sheet && r.sheet == page && (r.onSwitch || entry == PageEntry::Layout);
    });
    if (row == std::end(rows)) return;
    if (row->needs != Needs::Nothing && !ViewPage) return;
    if (row->needs == Needs::ViewAndBinPages && !BinPage) return;
    showSheetImage(row->sheet, true);
    if (row->panel) row->panel->show();
    if (row->restoreDevices) RestoreConnectedDevices();
    if (row->refresh == Refresh::View) ViewPage->RefreshDiagrams();
    if (row->refresh == Refresh::Bin) BinPage->RefreshDiagrams();
    if (row->keepSingleDevice) KeepSingleDevice();
    if (row->aboutTexts) {
        memoProduct->setPlainText(ProductText);
        TSystemInfoSource& source = systemInfo_ ? *systemInfo_ : LinuxSystemInfo();
        sMemoSysInfo->setPlainText(AboutSystemLines(source.Facts()).join(QLatin1Char('\n')));
    }
    if (row->timer == Timer::Run) ViewPage->SetTimerEnabled(true);
    if (row->timer == Timer::Stop && ViewPage) ViewPage->SetTimerEnabled(false);
}

void TForm1::KeepSingleDevice() {
    singleDevicePage_ = true;
    if (ConnectedDevices.size() < 2) return;
    ClearConnectedDevices();
    ClearPageDevices();
    DevMgr->Refresh(AllDevices);
    DevMgr->ClearConnected();
    TDevice* device = ConnectFirstDevice();
    HandDeviceToPages(device);
    if (device) DevMgr->MarkConnected(device);
    // The picture is the kept instrument's, not that of the last one the
    // connect showed.
    ShowImage(device);
}

void TForm1::RestoreConnectedDevices() {
    singleDevicePage_ = false;
    if (ConnectState != 1 || ConnectedDevices.size() >= ChosenDevices.size()) return;
    // An instrument that went meanwhile leaves the chosen ones at the next
    // device-list tick; one not listed (yet) stays out.
    std::vector<TDevice*> listed;
    for (TDevice* d : ChosenDevices)
        if (std::find(AllDevices.begin(), AllDevices.end(), d) != AllDevices.end())
            listed.push_back(d);
    if (listed.size() <= ConnectedDevices.size()) return;
    ClearConnectedDevices();
    for (TDevice* d : listed) enteredDevice(d);
    ConnectedCount = static_cast<std::int32_t>(ConnectedDevices.size());
    // Settings changed while one instrument was connected reach the others.
    ApplyDeviceSettings();
    if (!DarkReady()) RunDarkCalibration();
    DevMgr->Refresh(AllDevices);
    DevMgr->ClearConnected();
    DevMgr->MarkConnected(ConnectedDevices.back());
    HandDeviceToPages(ConnectedDevices.front());
}

void TForm1::ShowImage(TDevice* device) {
    if (!device) return;
    const TDeviceFacts facts = library_.Facts(device);
    const auto named = EditionNames.find(device);
    const QByteArray name = named != EditionNames.end()
                                ? named->second
                                : EditionModelName(Edition, FilterModelName(facts));
    const int kind = ModelTraitsOf(name).SubModelPictures ? library_.SubModelKind(device) : 0;
    const TProductPicture picture = ProductPictureFor(name, kind, facts.Connected);
    if (picture.File.isEmpty()) return;
    if (picture.PhotonModel >= 0) PhotonModel = static_cast<std::uint8_t>(picture.PhotonModel);
    const QString path = ResourcePath(QStringLiteral("images/") + picture.File);
    // Our own drawing stands in for a picture file that is not installed.
    QImage image = QFile::exists(path) ? LoadPictureFile(path) : QImage();
    // The label names the instrument as the tree's "Model" row does now.
    QByteArray shown = DevMgr ? DevMgr->ShownModelName(facts.Serial) : QByteArray();
    if (shown.isEmpty()) shown = DisplayModelName(Edition, facts.ModelName);
    if (image.isNull())
        image = DrawProductPicture(QString::fromLatin1(shown), facts.Connected, ImgProduct->width(),
                                   ImgProduct->height());
    ImgProduct->setPixmap(QPixmap::fromImage(image));
    ProductPictureFile = picture.File;
    productPictureSerial_ = facts.Serial;
    productPictureName_ = shown;
}

void TForm1::productPictureFollowsTree() {
    if (productPictureSerial_.isEmpty()) return;
    const QByteArray shown = DevMgr->ShownModelName(productPictureSerial_);
    if (shown.isEmpty() || shown == productPictureName_) return;
    for (TDevice* device : AllDevices) {
        if (library_.Facts(device).Serial != productPictureSerial_) continue;
        ShowImage(device);
        return;
    }
}

void TForm1::tvDeviceListMouseDown(Qt::MouseButton button, const QPoint& position) {
    tvDeviceList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TDevice* device = DevMgr->SelectedDevice();
    if (!device) return;
    if (button == Qt::LeftButton) ShowImage(device);
    const TDeviceFacts facts = library_.Facts(device);
    const bool gainCommands =
        facts.ProtocolVersion >= 262 || ModelTraitsOf(facts.ModelName).GainCommands;
    if (!facts.Connected || !gainCommands || button != Qt::RightButton) return;
    QTreeWidgetItem* node = tvDeviceList->itemAt(position);
    if (!node) return;
    tvDeviceList->setCurrentItem(node);
    pmDevice->popup(tvDeviceList->viewport()->mapToGlobal(position));
}

void TForm1::slbURLClick() {
    // The edition's partner address, which the label shows in every language.
    const QString address = QString::fromLatin1(PartnerAddressFor(Edition));
    if (OpenAddress)
        OpenAddress(address);
    else
        QDesktopServices::openUrl(QUrl(address));
}

void TForm1::slbURLMouseEnter() { slbURL->setCursor(Qt::PointingHandCursor); }

void TForm1::slbURLMouseLeave() { slbURL->unsetCursor(); }

namespace {
void whiteText(QPlainTextEdit* memo) {
    QPalette palette = memo->palette();
    palette.setColor(QPalette::Text, Qt::white);
    memo->setPalette(palette);
}
}  // namespace

void TForm1::memoProductClick() { whiteText(memoProduct); }

void TForm1::sMemoSysInfoClick() { whiteText(sMemoSysInfo); }

namespace {
// The tab column as it shows, from tab `first` on, with as many rows as the
// page control holds above the scroll panel of height `scrollHeight` (by
// the design's tab length: a hidden tab has no rectangle of its own).
TTabColumn columnOf(const QTabWidget* pc, int first, int scrollHeight) {
    TTabColumn column;
    column.FirstVisible = first;
    column.Rows = TabRows(pc->count(), pc->height(), scrollHeight, TForm1::kTabLength);
    for (int i = 0; i < pc->count(); ++i) column.Visible.push_back(pc->isTabVisible(i));
    return column;
}
}  // namespace

void TForm1::LayoutTabs() {
    const int count = pcMain->count();
    // The design's tab length, not a tab's present rectangle: a hidden tab
    // has none, and a column laid out with no room would never come back.
    const int tabWidth = kTabLength;
    plTabScroll->setGeometry(
        QRect(pcMain->mapTo(plTabScroll->parentWidget(),
                            QPoint(0, pcMain->height() - plTabScroll->height())),
              QSize(kTabThickness, plTabScroll->height())));
    TTabColumn column = columnOf(pcMain, FirstVisibleTab, plTabScroll->height());
    LayoutTabColumn(column);
    showTabColumn(column);
    plTabScroll->setVisible(ScrollPanelVisible(count, tabWidth, pcMain->height()));
    plTabScroll->raise();
    QWidget* page = pcMain->currentWidget();
    buildPageOf(page);
    EnterPage(page, PageEntry::Layout);
}

void TForm1::showTabColumn(const TTabColumn& column) {
    QWidget* open = pcMain->currentWidget();
    const bool reverting = revertingTab_;
    revertingTab_ = true;
    FirstVisibleTab = column.FirstVisible;
    for (int i = 0; i < pcMain->count(); ++i) pcMain->setTabVisible(i, column.Visible[i]);
    if (open && pcMain->currentWidget() != open) pcMain->setCurrentWidget(open);
    revertingTab_ = reverting;
}

void TForm1::bringTabIntoSight(int index) {
    if (index < 0 || index >= pcMain->count() || pcMain->isTabVisible(index)) return;
    TTabColumn column = columnOf(pcMain, FirstVisibleTab, plTabScroll->height());
    if (column.Rows <= 0) return;
    column.FirstVisible = index < FirstVisibleTab ? index : index - column.Rows + 1;
    LayoutTabColumn(column);
    showTabColumn(column);
}

// The arrows scroll the column only: the open page stays open, its tab
// perhaps out of sight.
void TForm1::ssb_preClick() {
    TTabColumn column = columnOf(pcMain, FirstVisibleTab, plTabScroll->height());
    if (ScrollTabsBack(column)) showTabColumn(column);
}

void TForm1::ssb_nextClick() {
    TTabColumn column = columnOf(pcMain, FirstVisibleTab, plTabScroll->height());
    if (ScrollTabsForward(column)) showTabColumn(column);
}
