// The main window's side of the update service: the firmware-version check
// of a connected instrument, the firmware download that follows the offer,
// and the software update check. The servers come from the "UPDATE_SERVER"
// section of the settings file; without them every check is skipped quietly.
// Under -v each answer of the version service is logged.
#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

#include "app/capture/capture_tasks.h"
#include "app/instruments/instrument_library.h"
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
        queries.push_back({EditionNames.count(d) ? EditionNames[d] : facts.ModelName,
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
        // The window shows the results (a call dropped with the window).
        QMetaObject::invokeMethod(
            this,
            [this, queries, checks, number] {
                if (number != firmwareCheckNumber_ || !firmwareCheckRunning_) return;
                firmwareCheckRunning_ = false;
                if (firmwareThread_.joinable()) firmwareThread_.join();
                firmwareVersionChecked(queries, checks);
            },
            Qt::QueuedConnection);
    });
}

void TForm1::EndFirmwareVersionCheck() {
    firmwareCancel_.store(true);
    if (firmwareThread_.joinable()) firmwareThread_.join();
    firmwareCheckRunning_ = false;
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
        // An instrument whose protocol has no firmware transfer is told of the
        // newer firmware but offered no update it could not take.
        firmwareOffers_.push_back({.Notice = QString::fromStdString(check.message),
                                   .Offered = ModelTraitsOf(query.Model).FirmwareDownload &&
                                              ProtocolTakesFirmware(query.ProtocolVersion),
                                   .Model = query.Model,
                                   .Latest = QString::fromStdString(check.latest),
                                   .StandardChannel = check.standardChannel,
                                   .UsbSerial = query.UsbSerial,
                                   .ModelCode = query.ModelCode});
    }
    showFirmwareOffers();
}

void TForm1::showFirmwareOffers() {
    while (!firmwareOffers_.empty()) {
        if (ConnectState != 1) {
            firmwareOffers_.clear();
            return;
        }
        // One update at a time: the others wait for its end.
        if (PrscBar && PrscBar->Running()) return;
        const TFirmwareOffer offer = firmwareOffers_.front();
        firmwareOffers_.pop_front();
        MessageBoxes().ShowMessage(offer.Notice);
        if (offer.Offered && MessageBoxes().AskOkCancel(
                                 QStringLiteral("Update Firmware"),
                                 MessageText(QStringLiteral("M_DO_UPDATEFW"))) == TMessageBoxes::Ok)
            DownloadFirmware(offer);
    }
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
    // Once the end has been shown, the user restarts the instrument (the
    // simulator stands in for the hand); the next instrument's offer follows.
    PrscBar->Ended = [this, serial = offer.UsbSerial] {
        library_.RestartAfterUpdate(serial);
        showFirmwareOffers();
    };
    std::string error;
    if (!::DownloadFirmware(*PrscBar, servers, request,
                            std::make_unique<DeviceUpdateInstrument>(offer.UsbSerial.toStdString(),
                                                                     offer.ModelCode),
                            &error) &&
        !error.empty() && !ProgramEnding().load())
        MessageBoxes().ShowError(QStringLiteral("Firmware download failed: ") +
                                 QString::fromStdString(error));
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
        const std::string latest = loggedVersionQuery(servers)("SOFTWARE_PC", "LUMORA");
        // The window makes the offer (a call dropped with the window).
        QMetaObject::invokeMethod(
            this,
            [this, latest] {
                if (!softwareCheckRunning_) return;
                softwareCheckRunning_ = false;
                if (softwareCheckThread_.joinable()) softwareCheckThread_.join();
                CheckSoftwareUpdate(latest);
            },
            Qt::QueuedConnection);
    });
}

void TForm1::EndSoftwareUpdateCheck() {
    softwareCheckCancel_.store(true);
    if (softwareCheckThread_.joinable()) softwareCheckThread_.join();
    softwareCheckRunning_ = false;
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
    if (chosen == 1) QCoreApplication::quit();
    return chosen;
}
