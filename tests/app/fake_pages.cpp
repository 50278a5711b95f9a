/*
 * Implements the fake pages, scheduler, log report and factories for the main window's tests. Each
 * fake keeps what it is handed in public fields. It also appends a prefixed entry such as
 * "log.SetDevice" or "checker.RefreshDiagrams" to one shared journal, so a test can check both the
 * resulting state and the order of calls across pages. The page factory gives every page the
 * address of its own Journal and keeps the most recent page of each kind. The dialog factory hands
 * each dialog to the caller and keeps only a raw pointer to it.
 */
#include "app/fake_pages.h"

namespace {
// A null journal leaves the call unrecorded instead of dereferencing it.
void note(TFakePageJournal* journal, const QString& call) {
    if (journal) journal->Calls.append(call);
}
}  // namespace

// The entry takes the owning page's prefix, so StopContinuousCapture on the view page records
// "view.StopCapture"; the result is always true.
bool TFakeScheduler::StopCapture() {
    note(journal_, name_ + QStringLiteral(".StopCapture"));
    return true;
}

// Only records the call, so the journal shows where quitting and joining fell among the other page
// calls.
void TFakeScheduler::QuitCaptureScheduler() {
    note(journal_, name_ + QStringLiteral(".QuitCaptureScheduler"));
}

void TFakeScheduler::JoinCaptureScheduler() {
    note(journal_, name_ + QStringLiteral(".JoinCaptureScheduler"));
}

TFakeViewPage::TFakeViewPage(const TPageContext& context, TFakePageJournal* journal)
    : QWidget(context.Owner), journal_(journal), scheduler_(journal, QStringLiteral("view")) {
    setObjectName(QStringLiteral("frmView"));
}

void TFakeViewPage::ApplyLanguage(const QString& code) {
    LanguageCode = code;
    note(journal_, QStringLiteral("view.ApplyLanguage"));
}

void TFakeViewPage::SetDevices(const std::vector<TDevice*>* devices, std::uint8_t illuminance,
                               std::uint8_t) {
    // A null list means no devices: Devices is emptied, but Illuminance keeps its last value, and
    // the entry is still "view.SetDevices". The third argument is ignored.
    Devices = devices ? *devices : std::vector<TDevice*>{};
    if (devices) Illuminance = illuminance;
    note(journal_, QStringLiteral("view.SetDevices"));
}

// Goes through SetDevices, so a clear is journalled as "view.SetDevices" and never as an entry of
// its own.
void TFakeViewPage::ClearDevices() { SetDevices(nullptr, 0, 0); }

bool TFakeViewPage::StopContinuousCapture() {
    // The flag is cleared before the scheduler is asked, so ContinuousCapture reads 0 afterwards.
    continuous_ = 0;
    return scheduler_.StopCapture();
}

void TFakeViewPage::SaveSplitterSizes() {
    note(journal_, QStringLiteral("view.SaveSplitterSizes"));
}

TFakeLogPage::TFakeLogPage(const TPageContext& context, TFakePageJournal* journal)
    : QWidget(context.Owner), journal_(journal), scheduler_(journal, QStringLiteral("log")) {
    setObjectName(QStringLiteral("frameLog"));
}

void TFakeLogPage::ApplyLanguage(const QString& code) {
    LanguageCode = code;
    note(journal_, QStringLiteral("log.ApplyLanguage"));
}

void TFakeLogPage::SetDevice(TDevice* device, std::uint8_t illuminance, std::uint8_t) {
    // Device follows the argument even when it is null; Illuminance changes only for a non-null
    // device.
    Device = device;
    if (device) Illuminance = illuminance;
    note(journal_, QStringLiteral("log.SetDevice"));
}

void TFakeLogPage::ClearDevice() { SetDevice(nullptr, 0, 0); }

bool TFakeLogPage::StopLogging() {
    // As on the view page, the flag drops to 0 and the journal gets "log.StopCapture".
    logging_ = 0;
    return scheduler_.StopCapture();
}

TFakeDevicePage::TFakeDevicePage(const TPageContext& context, TFakePageJournal* journal,
                                 QString name)
    : QWidget(context.Owner), journal_(journal), name_(std::move(name)) {
    setObjectName(name_);
}

void TFakeDevicePage::ApplyLanguage(const QString& code) {
    LanguageCode = code;
    note(journal_, name_ + QStringLiteral(".ApplyLanguage"));
}

void TFakeDevicePage::SetDevice(TDevice* device, std::uint8_t illuminance, std::uint8_t) {
    Device = device;
    if (device) Illuminance = illuminance;
    note(journal_, name_ + QStringLiteral(".SetDevice"));
}

void TFakeDevicePage::ClearDevice() { SetDevice(nullptr, 0, 0); }

void TFakeDevicePage::RefreshDiagrams() {
    note(journal_, name_ + QStringLiteral(".RefreshDiagrams"));
}

TFakeSingleDevicePage::TFakeSingleDevicePage(const TPageContext& context, TFakePageJournal* journal,
                                             QString name)
    : QWidget(context.Owner), journal_(journal), name_(std::move(name)) {
    setObjectName(name_);
}

void TFakeSingleDevicePage::ApplyLanguage(const QString& code) {
    LanguageCode = code;
    note(journal_, name_ + QStringLiteral(".ApplyLanguage"));
}

// This page has no illuminance field, so the second argument is dropped and only Device and the
// journal change.
void TFakeSingleDevicePage::SetDevice(TDevice* device, std::uint8_t) {
    Device = device;
    note(journal_, name_ + QStringLiteral(".SetDevice"));
}

void TFakeSingleDevicePage::ClearDevice() { SetDevice(nullptr, 0); }

void TFakeLogReport::ApplyLanguage(const QString& code) {
    LanguageCode = code;
    note(journal_, QStringLiteral("report.ApplyLanguage"));
}

bool TFakeLogReport::ExportReport(const TLogReportColumns&, const std::vector<TLogTankItem*>&,
                                  const IniFile*, const QString&, const QString&) {
    note(journal_, QStringLiteral("report.ExportReport"));
    return false;
}

TLogReport* TFakePageFactory::CreateLogReport(const TPageContext&) {
    // Reports are not widgets, so the factory owns them. Each call adds one and returns a pointer
    // that stays valid while the factory lives, because the unique_ptr keeps the object in place
    // as the vector grows.
    Reports.push_back(std::make_unique<TFakeLogReport>(&Journal));
    return Reports.back().get();
}

TViewPage* TFakePageFactory::CreateViewPage(const TPageContext& context) {
    // Each call replaces View with the new page. The factory takes no ownership and leaves
    // deletion to the Qt parent taken from the context.
    View = new TFakeViewPage(context, &Journal);
    return View;
}

TLogPage* TFakePageFactory::CreateLogPage(const TPageContext& context, TLogReport*) {
    // The report argument is ignored, and the fake log page does not keep it.
    Log = new TFakeLogPage(context, &Journal);
    return Log;
}

TDevicePage* TFakePageFactory::CreateCheckerPage(const TPageContext& context) {
    // Checker and bin pages use one fake class and differ only by the name passed here.
    Checker = new TFakeDevicePage(context, &Journal, QStringLiteral("checker"));
    return Checker;
}

TBinPage* TFakePageFactory::CreateBinPage(const TPageContext& context) {
    Bin = new TFakeDevicePage(context, &Journal, QStringLiteral("bin"));
    return Bin;
}

TSingleDevicePage* TFakePageFactory::CreateTm30Page(const TPageContext& context) {
    Tm30 = new TFakeSingleDevicePage(context, &Journal, QStringLiteral("tm30"));
    return Tm30;
}

TSingleDevicePage* TFakePageFactory::CreateTransmitPage(const TPageContext& context) {
    Transmit = new TFakeSingleDevicePage(context, &Journal, QStringLiteral("transmit"));
    return Transmit;
}

std::unique_ptr<TSettingsDialog> TFakeDialogFactory::CreateSettingsDialog(TAppSettings* settings,
                                                                          IniFile* langFile) {
    // The caller owns the returned dialog; Settings is a raw pointer that stays valid only while
    // the caller keeps it.
    auto dialog = std::make_unique<TFakeSettingsDialog>(settings);
    Settings = dialog.get();
    LangFile = langFile;
    return dialog;
}

std::unique_ptr<TColumnSetupDialog> TFakeDialogFactory::CreateColumnSetup() {
    // Ownership works as for the settings dialog: the caller gets the object, and ColumnSetup only
    // points at it.
    auto dialog = std::make_unique<TFakeColumnSetup>();
    ColumnSetup = dialog.get();
    return dialog;
}
