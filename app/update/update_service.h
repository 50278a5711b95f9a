// The update service: where the version service and the firmware server
// are (settings), the query of the latest version, the download of a
// model's firmware files over FTP, and the software and firmware version
// checks. HTTP and FTP go through libcurl. No server is built in: with no
// host configured every check is skipped quietly.
//
// The FTP password is a setting; it is never written to the log, never put
// into a URL and never part of an error text.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// Section of "tivon.ini" that holds the servers, and its keys.
constexpr const char* kUpdateSettingsSection = "UPDATE_SERVER";
constexpr const char* kKeyVersionHost = "VERSION_HOST";
constexpr const char* kKeyVersionPort = "VERSION_PORT";
constexpr const char* kKeyVersionRoot = "VERSION_ROOT";
constexpr const char* kKeyFtpHost = "FTP_HOST";
constexpr const char* kKeyFtpPort = "FTP_PORT";
constexpr const char* kKeyFtpRoot = "FTP_ROOT";
constexpr const char* kKeyFtpUser = "FTP_USER";
constexpr const char* kKeyFtpPassword = "FTP_PASSWORD";

struct UpdateServerSettings {
    std::string versionHost;  // empty: no version service
    int versionPort = 80;
    std::string versionRoot = "/DB/uploads";  // folder above "SW/"
    std::string ftpHost;                      // empty: no firmware server
    int ftpPort = 21;
    std::string ftpRoot = "/DB/uploads";  // folder above "FWFILE/"
    std::string ftpUser;
    std::string ftpPassword = "rQmvTk";
    // A version query's limit (connect and answer), and the limit of a
    // firmware download's connection.
    long timeoutMs = 15000;
    // A firmware download's limit once connected: it ends when no byte came
    // for this long, never while bytes flow however slowly.
    long silenceMs = 15000;
    // When set, a request ends (within about a second) once it turns true.
    const std::atomic<bool>* cancel = nullptr;
};

// Reads the section through a look-up of (key, default) to the stored text;
// the INI file of the application binds it. Ports outside 1..65535 and
// texts that are not numbers keep the defaults.
using SettingsLookup = std::function<std::string(const char* key, const std::string& defaultValue)>;
UpdateServerSettings LoadUpdateServerSettings(const SettingsLookup& lookup);

// Percent-encodes every byte except the unreserved characters
// (A-Z a-z 0-9 - . _ ~); a blank becomes "%20".
std::string PercentEncode(std::string_view text);
// A host name or address that can go into a URL: letters, digits, '.', '-'
// (and ':' inside brackets for IPv6), at most 253 characters.
bool IsValidHost(std::string_view host);

// Largest body of a version answer that is read; a longer one is refused.
constexpr std::size_t kMaxVersionBody = 4096;
// Latest version text of a product or firmware ("FIRMWARE", "FIRMWARE_EU",
// "SOFTWARE_PC" and a keyword): the version text of the body of a 200
// answer (AcceptedVersionText: "2.4.0" for "V2.4.0\r\n"); "0" when no
// version service is configured, the request fails, the status is not 200,
// or the body is too long or is no version text (IsVersionText: a page, a
// sentence, an over-long number).
std::string QueryLatestVersion(const UpdateServerSettings& settings, std::string_view section,
                               std::string_view keyword);
// The same query with what the server did, for the log.
struct VersionAnswer {
    std::string version = "0";  // as QueryLatestVersion gives it
    // "answered version 1.2.0.10", "refused the connection", "gave no answer
    // within 15000 ms", "answered HTTP status 404" ...
    std::string outcome;
};
VersionAnswer AskLatestVersion(const UpdateServerSettings& settings, std::string_view section,
                               std::string_view keyword);
// Address of the newest installer; empty without a version service.
std::string InstallerAddress(const UpdateServerSettings& settings);

// What a running download has fetched, for the window that shows it: the
// download's thread writes it, the window's thread reads it.
class DownloadProgress {
public:
    // A file begins; its size on the server follows once known.
    void startFile(std::string name);
    void setSize(std::uint64_t size) { size_.store(size); }
    // Bytes of the file in the folder so far.
    void setDone(std::uint64_t done) { done_.store(done); }
    std::string file() const;
    // Percent of the file fetched; -1 while its size is unknown.
    int percent() const;

private:
    mutable std::mutex mutex_;  // guards file_
    std::string file_;
    std::atomic<std::uint64_t> size_{0};
    std::atomic<std::uint64_t> done_{0};
};

// Download of a model's firmware folder.
struct FirmwareDownload {
    bool configured = false;  // a firmware server is set
    bool ok = false;          // listing and every download succeeded
    std::string error;        // what failed (never holds the password)
    std::vector<std::string>
        downloaded;  // names now complete in the folder (already present ones included)
    std::vector<std::string> refused;   // listed names that were not fetched, with the reason
    std::vector<std::string> tooLarge;  // those of them larger than the update can send
};
// Lists the server folder FWFILE/<model>/KRV/ (standard channel) or
// FWFILE/<model>/EU/, and downloads every entry that the update can send
// (boot images, the firmware file, instrument files) into downloadFolder
// (created when missing). Names that are not plain file names, or that the
// update could not send, are refused and reported. Each download goes to a
// part file that names the server's size and time of the file
// ("<name>.<size>.<time>.part") and is renamed when complete. Only such a
// part of the same file, left by a broken transfer, is resumed; a whole
// file or another part that an earlier run left is fetched anew; a part
// whose write failed (no space left) cannot be resumed and is removed. Files
// larger than the update can load are refused. The settings' cancel flag
// ends the download; progress (may be null) follows it.
FirmwareDownload DownloadFirmwareFiles(const UpdateServerSettings& settings, std::string_view model,
                                       bool standardChannel, std::string_view firmwareFileName,
                                       const std::string& downloadFolder,
                                       DownloadProgress* progress = nullptr);

// Name of the part file of a download: the file's name, the size and the
// modification time (seconds since 1970, 0 when not known) that the server
// gave for it, and ".part".
std::string FirmwarePartFileName(std::string_view name, std::int64_t size, std::int64_t time);

// Names of the complete files in the download folder in the order the
// update sends them (sorted without regard to case), at most 64; ".part"
// files and folders are not listed.
std::vector<std::string> EnumerateDownloads(const std::string& downloadFolder);

// Firmware-version check when an instrument is connected (editions other
// than 1). current = the instrument's firmware text without its prefix
// "FWVer:", trimmed; the channel is the standard one when current begins
// with "2". query answers (section, keyword) like QueryLatestVersion; its
// answer is read as AcceptedVersionText reads it (latest, and the message,
// hold that text), and one that is no version text counts as "0" (no newer
// version).
struct FirmwareCheck {
    bool newerAvailable = false;
    bool standardChannel = false;
    std::string current;
    std::string latest;
    std::string message;  // shown when newerAvailable
};
using VersionQuery = std::function<std::string(std::string_view section, std::string_view keyword)>;
FirmwareCheck CheckFirmwareOnConnect(std::string_view firmwareVersionText, std::string_view model,
                                     bool subModelFamily, const VersionQuery& query);

// Software update check. productText: the main window's product text (its
// version starts after the first 10 characters). ask: shows the offer and
// returns true on OK. On OK openAddress opens the installer's address,
// informLaunch tells the user to launch the installer after the download,
// and the result is 1 (the caller ends the application); else 0.
int CheckSoftwareUpdate(std::string_view productText, const VersionQuery& query,
                        const std::string& installerAddress, const std::function<bool()>& ask,
                        const std::function<void(const std::string&)>& openAddress,
                        const std::function<void()>& informLaunch);
