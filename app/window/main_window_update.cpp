// The main window's side of the update service: the firmware-version check
// of a connected instrument, the firmware download that follows the offer,
// and the software update check. The servers come from the "UPDATE_SERVER"
// section of the settings file; without them every check is skipped quietly.
// Under -v each answer of the version service is logged.
#include <QCoreApplication>
#include <QDesktopServices>
#include <QScopeGuard>
#include <QUrl>

#include "app/capture/capture_tasks.h"
#include "app/capture/update_claim.h"
#include "app/instruments/instrument_library.h"
#include "app/pages.h"
#include "app/settings/app_log.h"
#include "app/settings/app_paths.h"
#include "app/settings/edition.h"
#include "app/settings/ini_file.h"
#include "app/store/model_traits.h"
#include "app/update/update_instrument.h"
#include "app/update/update_service.h"
#include "app/window/main_window.h"
#include "app/window/message_boxes.h"
#include "app/window/progress_window.h"
#include "app/window/window_wait.h"

namespace {

UpdateServerSettings updateServers(long requestTimeoutMs) {
    const QString path = SettingsFilePath();
    UpdateServerSettings servers;
    if (!path.isEmpty()) servers = LoadUpdateServerSettings(IniFile(path));
    servers.timeoutMs = requestTimeoutMs;
    servers.silenceMs = requestTimeoutMs;
    return servers;
}

// The version query of the update checks: each answer is logged with the
// service that gave it.
VersionQuery loggedVersionQuery(const UpdateServerSettings& servers) {
    return [servers](std::string_view section, std::string_view keyword) {
        const VersionAnswer answer = AskLatestVersion(servers, section, keyword);
        LogInfo("update", QStringLiteral("version query %1 %2 to %3 port %4: %5")
                              .arg(QString::fromUtf8(section.data(), section.size()),
                                   LogQuoted(QString::fromUtf8(keyword.data(), keyword.size())),
                                   LogQuoted(QString::fromStdString(servers.versionHost)))
                              .arg(servers.versionPort)
                              .arg(QString::fromStdString(answer.outcome)));
        return answer.version;
    };
}

}  // namespace

void TForm1::StartFirmwareVersionCheck() {
    EndFirmwareVersionCheck();
    firmwareOffers_.clear();
    if (!RunsUpdateChecks(Edition) || ConnectedDevices.empty()) return;
    UpdateServerSettings servers = updateServers(UpdateRequestTimeoutMs);
    if (servers.versionHost.empty()) return;
    std::vector<TFirmwareQuery> queries;
    for (TDevice* d : ConnectedDevices) {
        const TDeviceFacts facts = library_.Facts(d);
        queries.push_back({EditionNames.count(d) ? EditionNames[d] : facts.ModelName, facts.Serial,
                           facts.FirmwareVersion.toStdString(), facts.SubModelFamily != 0,
                           facts.UsbSerial, facts.ModelCode, facts.ProtocolVersion});
    }
    firmwareCancel_.store(false);
    servers.cancel = &firmwareCancel_;
    firmwareCheckRunning_ = true;
    const int number = ++firmwareCheckNumber_;
    firmwareThread_ = std::thread([this, servers, queries, number] {
        std::vector<FirmwareCheck> checks;
        const VersionQuery query = loggedVersionQuery(servers);
        for (const TFirmwareQuery& q : queries) {
            if (firmwareCancel_.load()) return;
            checks.push_back(::CheckFirmwareOnConnect(q.Firmware, q.Model.toStdString(),
                                                      q.SubModelFamily, query));
        }
        // The window's tick takes the results.
        const std::lock_guard<std::mutex> lock(updateAnswersMutex_);
        firmwareAnswer_ = TFirmwareAnswer{number, queries, std::move(checks)};
    });
}

void TForm1::EndFirmwareVersionCheck() {
    firmwareCancel_.store(true);
    if (firmwareThread_.joinable()) firmwareThread_.join();
    firmwareCheckRunning_ = false;
    const std::lock_guard<std::mutex> lock(updateAnswersMutex_);
    firmwareAnswer_.reset();
}

bool TForm1::UpdateRuns() const {
    return updateClaim_ != nullptr || (PrscBar && PrscBar->Updating());
}

bool TForm1::SoftwareAnswerWaiting() const {
    const std::lock_guard<std::mutex> lock(updateAnswersMutex_);
    return softwareAnswer_.has_value();
}

void TForm1::updateTick() {
    std::optional<TFirmwareAnswer> firmware;
    {
        const std::lock_guard<std::mutex> lock(updateAnswersMutex_);
        firmware.swap(firmwareAnswer_);
    }
    // The results of the check awaited; an older check's are dropped.
    if (firmware && firmware->Number == firmwareCheckNumber_ && firmwareCheckRunning_) {
        firmwareCheckRunning_ = false;
        if (firmwareThread_.joinable()) firmwareThread_.join();
        firmwareVersionChecked(firmware->Queries, firmware->Checks);
    } else if (!firmwareOffers_.empty()) {
        // An offer held while a box was open or its instrument was in use.
        showFirmwareOffers();
    }
    // The software question: one box at a time, never during an update.
    if (!softwareCheckRunning_ || BoxMustWait() || UpdateRuns()) return;
    std::optional<std::string> latest;
    {
        const std::lock_guard<std::mutex> lock(updateAnswersMutex_);
        latest.swap(softwareAnswer_);
    }
    if (!latest) return;
    softwareCheckRunning_ = false;
    if (softwareCheckThread_.joinable()) softwareCheckThread_.join();
    CheckSoftwareUpdate(*latest);
}

void TForm1::firmwareVersionChecked(const std::vector<TFirmwareQuery>& queries,
                                    const std::vector<FirmwareCheck>& checks) {
    // The instruments were let go meanwhile: nothing to tell or offer.
    if (ConnectState != 1) return;
    firmwareOffers_.clear();
    for (std::size_t i = 0; i < checks.size() && i < queries.size(); ++i) {
        const FirmwareCheck& check = checks[i];
        const TFirmwareQuery& query = queries[i];
        StandardFirmware = check.standardChannel ? 1 : 0;
        if (!check.newerAvailable) continue;
        // Asked before the instrument's update ended: its restart's check decides.
        if (const auto updated = offersVoidThrough_.find(query.UsbSerial);
            updated != offersVoidThrough_.end() && updated->second >= firmwareCheckNumber_)
            continue;
        // An instrument whose protocol has no firmware transfer is told of the
        // newer firmware but offered no update it could not take.
        firmwareOffers_.push_back({.Notice = QString::fromStdString(check.message),
                                   .Offered = ModelTraitsOf(query.Model).FirmwareDownload &&
                                              ProtocolTakesFirmware(query.ProtocolVersion),
                                   .Model = query.Model,
                                   .Latest = QString::fromStdString(check.latest),
                                   .StandardChannel = check.standardChannel,
                                   .UsbSerial = query.UsbSerial,
                                   .ModelCode = query.ModelCode,
                                   .Serial = query.Serial,
                                   .Named = severalChosen()});
    }
    showFirmwareOffers();
}

QString TForm1::namedFor(const TFirmwareOffer& offer, const QString& text) const {
    return offer.Named || severalChosen()
               ? QString::fromLatin1(offer.Serial) + QStringLiteral(": ") + text
               : text;
}

bool TForm1::offerInstrumentBusy(const TFirmwareOffer& offer) const {
    // The log and the continuous capture use every instrument they were given.
    if ((LogPage && LogPage->Logging()) || (ViewPage && ViewPage->ContinuousCapture())) return true;
    // A capture of any page (view, checker, binning, TM-30, transmission)
    // in progress, or a wait of the window on a worker.
    return InstrumentCaptures(offer.UsbSerial.toStdString()) || WindowThreadWaiting();
}

void TForm1::showFirmwareOffers() {
    // Boxes open here serve the window's events: a tick must not show the
    // next offer over them.
    if (offersShowing_) return;
    offersShowing_ = true;
    const auto done = qScopeGuard([this] { offersShowing_ = false; });
    while (!firmwareOffers_.empty()) {
        if (ConnectState != 1) {
            firmwareOffers_.clear();
            return;
        }
        // One update at a time: the others wait for its end. An offer waits
        // while its instrument is in use, and never opens over another box
        // or a wait; the device-refresh tick brings it when they have ended.
        if (UpdateRuns() || BoxMustWait()) return;
        if (offerInstrumentBusy(firmwareOffers_.front())) return;
        const TFirmwareOffer offer = firmwareOffers_.front();
        firmwareOffers_.pop_front();
        MessageBoxes().ShowMessage(namedFor(offer, offer.Notice));
        if (!offer.Offered ||
            MessageBoxes().AskOkCancel(namedFor(offer, QStringLiteral("Update Firmware")),
                                       MessageText(QStringLiteral("M_DO_UPDATEFW"))) !=
                TMessageBoxes::Ok)
            continue;
        // From the OK to the end box the update owns its instrument.
        auto claim = std::make_unique<TUpdateClaim>(offer.UsbSerial.toStdString());
        if (!claim->Taken() || offerInstrumentBusy(offer)) {
            // A run began while the question was open: asked again after it.
            LogInfo("update",
                    QStringLiteral("firmware update of %1 waits: its instrument is in use")
                        .arg(QString::fromLatin1(offer.UsbSerial)));
            firmwareOffers_.push_front(offer);
            return;
        }
        updateClaim_ = std::move(claim);
        DownloadFirmware(offer);
        if (!PrscBar || !PrscBar->Updating()) updateClaim_.reset();  // nothing started
    }
}

void TForm1::cutUpdateForTermination(bool painted) {
    // A download stops where it is (what it fetched stays for the next
    // try) and no update begins after it.
    if (PrscBar && PrscBar->Downloading()) {
        const std::string file = PrscBar->CutDownload(painted);
        if (file.empty())
            LogWarning("update", QStringLiteral("termination: the firmware download had ended; "
                                                "no update began"));
        else
            LogWarning("update",
                       QStringLiteral("termination: firmware download cut: %1 was being fetched "
                                      "(what was fetched stays for the next try); no update began")
                           .arg(QString::fromStdString(file)));
    }
    // An update whose end box has not been shown: its file being sent ends
    // first, and the log says how the update ended.
    if (PrscBar && PrscBar->Updating()) {
        if (PrscBar->Running())
            LogWarning("update",
                       QStringLiteral("termination: the firmware update ends after the file "
                                      "being sent (%1)")
                           .arg(QString::fromStdString(PrscBar->State().currentFile())));
        PrscBar->CutAfterCurrentFile(painted);
        const UpdatePhase end = PrscBar->State().Phase.load();
        QStringList notes;
        for (const std::string& note : PrscBar->State().notes())
            notes << QString::fromStdString(note);
        if (end == UpdatePhase::Done)
            LogInfo("update",
                    QStringLiteral("termination: the firmware update had sent every file"));
        else
            LogWarning("update", QStringLiteral("termination: firmware update %1: %2")
                                     .arg(end == UpdatePhase::Cut ? QStringLiteral("cut")
                                                                  : QStringLiteral("failed"),
                                          notes.join(QStringLiteral("; "))));
    }
    updateClaim_.reset();
}

void TForm1::updateEnded(const QByteArray& usbSerial) {
    updateClaim_.reset();
    // The settings the window could not send while the transfer held the
    // instrument (a page trip, the settings dialog) reach it now.
    payOwedSettings(usbSerial);
    // What was asked before this end was asked of the firmware it replaced.
    offersVoidThrough_[usbSerial] = firmwareCheckNumber_;
    std::erase_if(firmwareOffers_,
                  [&usbSerial](const TFirmwareOffer& o) { return o.UsbSerial == usbSerial; });
}

void TForm1::DownloadFirmware(const TFirmwareOffer& offer) {
    UpdateServerSettings servers = updateServers(UpdateRequestTimeoutMs);
    if (servers.ftpHost.empty()) {
        LogInfo("update", QStringLiteral("no firmware server configured: no download"));
        return;
    }
    // The program's end stops a download that waits for the server.
    servers.cancel = &ProgramEnding();
    StandardFirmware = offer.StandardChannel ? 1 : 0;
    FirmwareUpdateRequest request;
    request.model = offer.Model.toStdString();
    request.version = offer.Latest.toStdString();
    request.standardChannel = offer.StandardChannel;
    request.downloadFolder = UpdateDownloadFolder();
    if (request.downloadFolder.empty()) {
        MessageBoxes().ShowError(QStringLiteral("Firmware download: no folder for the download."));
        return;
    }
    if (!IsSafePathPart(request.model) || !IsSafePathPart(request.version)) {
        MessageBoxes().ShowError(
            QStringLiteral("Firmware download: the model or version text cannot be used."));
        return;
    }
    if (!PrscBar) PrscBar = new TPrscBar(this, {UpdateTickMs, UpdateSettleMs});
    // The end boxes name the instrument as its offer did, also once its
    // restart has taken it out of the chosen ones.
    PrscBar->Instrument =
        offer.Named || severalChosen() ? QString::fromLatin1(offer.Serial) : QString();
    // Once the end box has been shown the instrument is free (it restarts,
    // on its own or by its user's hand), and the next instrument's offer
    // follows.
    PrscBar->Ended = [this, serial = offer.UsbSerial] {
        updateEnded(serial);
        showFirmwareOffers();
    };
    std::string error;
    if (!PrscBar->StartDownload(servers, request,
                                std::make_unique<DeviceUpdateInstrument>(
                                    offer.UsbSerial.toStdString(), offer.ModelCode),
                                &error) &&
        !error.empty())
        MessageBoxes().ShowError(namedFor(
            offer, QStringLiteral("Firmware download failed: ") + QString::fromStdString(error)));
}

void TForm1::StartSoftwareUpdateCheck() {
    if (softwareCheckStarted_) return;
    softwareCheckStarted_ = true;
    // A window closed, or a program ending, before the splash has gone asks nothing.
    if (closed_ || ProgramEnding().load() || !RunsUpdateChecks(Edition)) return;
    UpdateServerSettings servers = updateServers(UpdateRequestTimeoutMs);
    if (servers.versionHost.empty()) return;
    softwareCheckCancel_.store(false);
    servers.cancel = &softwareCheckCancel_;
    softwareCheckRunning_ = true;
    softwareCheckThread_ = std::thread([this, servers] {
        std::string latest = loggedVersionQuery(servers)("SOFTWARE_PC", "LUMORA");
        // The window's tick makes the offer when no box is open.
        const std::lock_guard<std::mutex> lock(updateAnswersMutex_);
        softwareAnswer_ = std::move(latest);
    });
}

void TForm1::EndSoftwareUpdateCheck() {
    softwareCheckCancel_.store(true);
    if (softwareCheckThread_.joinable()) softwareCheckThread_.join();
    softwareCheckRunning_ = false;
    const std::lock_guard<std::mutex> lock(updateAnswersMutex_);
    softwareAnswer_.reset();
}

int TForm1::CheckSoftwareUpdate(const std::string& latest) {
    if (!RunsUpdateChecks(Edition)) return 0;
    const UpdateServerSettings servers = updateServers(UpdateRequestTimeoutMs);
    if (servers.versionHost.empty()) return 0;
    const int chosen = ::CheckSoftwareUpdate(
        ProductText.toStdString(), [&latest](std::string_view, std::string_view) { return latest; },
        InstallerAddress(servers),
        [this] {
            return MessageBoxes().AskOkCancel(
                       MessageText(QStringLiteral("M_INFORMATION")),
                       MessageText(QStringLiteral("M_VER_NEW_VERSION_DOWNLOAD_IT"))) ==
                   TMessageBoxes::Ok;
        },
        [this](const std::string& address) {
            const QString a = QString::fromStdString(address);
            if (OpenAddress)
                OpenAddress(a);
            else
                QDesktopServices::openUrl(QUrl(a));
        },
        [this] {
            MessageBoxes().ShowMessage(
                MessageText(QStringLiteral("M_VER_LAUNCH_INSTALLER_AFTER_DOWNLOAD")));
        });
    // The program ends through the window's close, which may refuse (a
    // log run, captures not saved): then the user is told to close it.
    if (chosen == 1) {
        if (close())
            QCoreApplication::quit();
        else
            MessageBoxes().ShowWarning(MessageText(QStringLiteral("M_VER_INSTALL_AFTER_CLOSE")));
    }
    return chosen;
}
