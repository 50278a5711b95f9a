#include "app/window/stand_in_pages.h"

namespace {
void note(TStandInJournal* journal, const QString& call) {
    if (journal) journal->Calls.append(call);
}
}  // namespace

// Always true, so a caller waiting for capture to stop goes on at once; the entry reads, for
// example, "view.StopCapture".
bool TStandInScheduler::StopCapture() {
    note(journal_, name_ + QStringLiteral(".StopCapture"));
    return true;
}

void TStandInScheduler::QuitCaptureScheduler() { note(journal_, name_ + QStringLiteral(".QuitCaptureScheduler")); }

TStandInViewPage::TStandInViewPage(const TPageContext& context, TStandInJournal* journal)
    : QWidget(context.Owner), journal_(journal), scheduler_(journal, QStringLiteral("view")) {
    setObjectName(QStringLiteral("frmView"));
}

void TStandInViewPage::ApplyLanguage(const QString& code) {
    LanguageCode = code;
    note(journal_, QStringLiteral("view.ApplyLanguage"));
}

// A null list empties Devices but leaves Illuminance as it was, and the third argument is ignored:
// SetDevices(&list, 5, 0) followed by ClearDevices() leaves Illuminance at 5.
void TStandInViewPage::SetDevices(const std::vector<TDevice*>* devices, std::uint8_t illuminance, std::uint8_t) {
    Devices = devices ? *devices : std::vector<TDevice*>{};
    if (devices) Illuminance = illuminance;
    note(journal_, QStringLiteral("view.SetDevices"));
}

// Goes through SetDevices, so clearing is journaled as "view.SetDevices" too.
void TStandInViewPage::ClearDevices() { SetDevices(nullptr, 0, 0); }

// Zeroes the busy flag before stopping, so ContinuousCapture() reads 0 afterwards; the journal
// gets the scheduler's "view.StopCapture", not an entry of the view's own.
bool TStandInViewPage::StopContinuousCapture() {
    continuous_ = 0;
    return scheduler_.StopCapture();
}

void TStandInViewPage::SaveSplitterSizes() { note(journal_, QStringLiteral("view.SaveSplitterSizes")); }

TStandInLogPage::TStandInLogPage(const TPageContext& context, TStandInJournal* journal)
    : QWidget(context.Owner), journal_(journal), scheduler_(journal, QStringLiteral("log")) {
    setObjectName(QStringLiteral("frameLog"));
}

void TStandInLogPage::ApplyLanguage(const QString& code) {
    LanguageCode = code;
    note(journal_, QStringLiteral("log.ApplyLanguage"));
}

void TStandInLogPage::SetDevice(TDevice* device, std::uint8_t illuminance, std::uint8_t) {
    Device = device;
    if (device) Illuminance = illuminance;
    note(journal_, QStringLiteral("log.SetDevice"));
}

void TStandInLogPage::ClearDevice() { SetDevice(nullptr, 0, 0); }

// Zeroes Logging() and records "log.StopCapture" through the page's scheduler.
bool TStandInLogPage::StopLogging() {
    logging_ = 0;
    return scheduler_.StopCapture();
}

// The name serves as both object name and journal prefix, so the checker and bin pages, one class,
// record their calls apart.
TStandInDevicePage::TStandInDevicePage(const TPageContext& context, TStandInJournal* journal, QString name)
    : QWidget(context.Owner), journal_(journal), name_(std::move(name)) {
    setObjectName(name_);
}

void TStandInDevicePage::ApplyLanguage(const QString& code) {
    LanguageCode = code;
    note(journal_, name_ + QStringLiteral(".ApplyLanguage"));
}

void TStandInDevicePage::SetDevice(TDevice* device, std::uint8_t illuminance, std::uint8_t) {
    Device = device;
    if (device) Illuminance = illuminance;
    note(journal_, name_ + QStringLiteral(".SetDevice"));
}

void TStandInDevicePage::ClearDevice() { SetDevice(nullptr, 0, 0); }

void TStandInDevicePage::RefreshDiagrams() { note(journal_, name_ + QStringLiteral(".RefreshDiagrams")); }

TStandInSingleDevicePage::TStandInSingleDevicePage(const TPageContext& context, TStandInJournal* journal,
                                                   QString name)
    : QWidget(context.Owner), journal_(journal), name_(std::move(name)) {
    setObjectName(name_);
}

void TStandInSingleDevicePage::ApplyLanguage(const QString& code) {
    LanguageCode = code;
    note(journal_, name_ + QStringLiteral(".ApplyLanguage"));
}

// This kind keeps no illuminance; its second argument is ignored.
void TStandInSingleDevicePage::SetDevice(TDevice* device, std::uint8_t) {
    Device = device;
    note(journal_, name_ + QStringLiteral(".SetDevice"));
}

void TStandInSingleDevicePage::ClearDevice() { SetDevice(nullptr, 0); }

void TStandInLogReport::ApplyLanguage(const QString& code) {
    LanguageCode = code;
    note(journal_, QStringLiteral("report.ApplyLanguage"));
}

// Records the call and returns false without writing anything.
bool TStandInLogReport::ExportReport(const TLogReportColumns&, const std::vector<TLogTankItem*>&, const IniFile*,
                                     const QString&, const QString&) {
    note(journal_, QStringLiteral("report.ExportReport"));
    return false;
}

// The report lives in Reports; the raw pointer handed back stays valid as long as the factory
// does.
TLogReport* TStandInPageFactory::CreateLogReport(const TPageContext&) {
    Reports.push_back(std::make_unique<TStandInLogReport>(&Journal));
    return Reports.back().get();
}

TViewPage* TStandInPageFactory::CreateViewPage(const TPageContext& context) {
    // Each call replaces View, so only the latest view page stays reachable here; earlier ones are
    // no longer tracked.
    View = new TStandInViewPage(context, &Journal);
    return View;
}

// The report argument is ignored; the log page does not hold it.
TLogPage* TStandInPageFactory::CreateLogPage(const TPageContext& context, TLogReport*) {
    Log = new TStandInLogPage(context, &Journal);
    return Log;
}

TDevicePage* TStandInPageFactory::CreateCheckerPage(const TPageContext& context) {
    Checker = new TStandInDevicePage(context, &Journal, QStringLiteral("checker"));
    return Checker;
}

TBinPage* TStandInPageFactory::CreateBinPage(const TPageContext& context) {
    Bin = new TStandInDevicePage(context, &Journal, QStringLiteral("bin"));
    return Bin;
}

TSingleDevicePage* TStandInPageFactory::CreateTm30Page(const TPageContext& context) {
    Tm30 = new TStandInSingleDevicePage(context, &Journal, QStringLiteral("tm30"));
    return Tm30;
}

TSingleDevicePage* TStandInPageFactory::CreateTransmitPage(const TPageContext& context) {
    Transmit = new TStandInSingleDevicePage(context, &Journal, QStringLiteral("transmit"));
    return Transmit;
}
