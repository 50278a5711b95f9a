/*
 * Talks to the update servers through libcurl, which is opened at run time. An HTTP version
 * service answers version queries and names the installer address; an FTP server lists and serves
 * firmware files per model and channel. Every request starts from newHandle, which fixes the
 * allowed protocols, the timeouts, no redirects and no proxy. Write callbacks bound what a body
 * may hold, and progress callbacks stop a transfer on cancel or silence. DownloadFirmwareFiles
 * lists the model's folder, filters the names and fetches each file through a resumable part file
 * named after the server's size and time, renaming it when complete.
 */
#include "app/update/update_service.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <type_traits>

#include "app/update/firmware_update.h"

namespace fs = std::filesystem;

namespace {

// libcurl is opened at the first transfer, not when the program starts: it
// and the libraries it brings (TLS, Kerberos, LDAP, SSH ...) take tens of
// milliseconds to load.
struct CurlApi {
    // Each member is typed as the exact libcurl function it is loaded from, so calls through the
    // table keep the header's signatures.
    decltype(&::curl_global_init) globalInit;
    decltype(&::curl_easy_init) easyInit;
    decltype(&::curl_easy_cleanup) easyCleanup;
    decltype(&::curl_easy_setopt) easySetopt;
    decltype(&::curl_easy_perform) easyPerform;
    decltype(&::curl_easy_getinfo) easyGetinfo;
    decltype(&::curl_easy_strerror) easyStrerror;
};

// The functions of libcurl, opened and set up once; null when the library
// cannot be opened (no transfer can then be made).
const CurlApi* curlApi() {
    // The function-local static runs the lambda once, even with concurrent first callers. Every
    // later call returns the same pointer, null included, so a failed open is not retried.
    static const CurlApi* const api = []() -> const CurlApi* {
        // RTLD_LOCAL keeps the library's symbols out of the global namespace; the handle is never
        // closed, so the loaded functions stay valid for the program's life.
        void* library = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!library) return nullptr;
        static CurlApi table;
        bool complete = true;
        // Casts each looked-up symbol to its member's type and clears complete for any symbol not
        // found, so one missing function makes the whole table unusable.
        const auto load = [&](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
                ::dlsym(library, name));
            complete = complete && function != nullptr;
        };
        load(table.globalInit, "curl_global_init");
        load(table.easyInit, "curl_easy_init");
        load(table.easyCleanup, "curl_easy_cleanup");
        load(table.easySetopt, "curl_easy_setopt");
        load(table.easyPerform, "curl_easy_perform");
        load(table.easyGetinfo, "curl_easy_getinfo");
        load(table.easyStrerror, "curl_easy_strerror");
        if (!complete) return nullptr;
        // Global initialisation runs only once the table is complete, before the first handle can
        // be made.
        table.globalInit(CURL_GLOBAL_DEFAULT);
        return &table;
    }();
    return api;
}

// A transfer's calls: made on a handle from newHandle, which only exists
// when libcurl is open.
const CurlApi& curl() { return *curlApi(); }

struct CurlDeleter {
    // Goes through curl(), which needs the library open; a CurlHandle holds a non-null pointer
    // only when newHandle found it open.
    void operator()(CURL* c) const { curl().easyCleanup(c); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

// connectMs bounds the connection (for FTP up to the server's greeting);
// wholeMs, when not 0, the whole request.
CurlHandle newHandle(long connectMs, long wholeMs, const char* protocol) {
    // The empty handle tells the caller that no request can be made.
    if (!curlApi()) return CurlHandle();
    CurlHandle h(curl().easyInit());
    if (!h) return h;
    CURL* c = h.get();
    curl().easySetopt(c, CURLOPT_NOSIGNAL, 1L);
    curl().easySetopt(c, CURLOPT_PROTOCOLS_STR, protocol);
    // Redirects are not followed and no proxy is used for any host, so a request reaches only the
    // host and port in its own URL.
    curl().easySetopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl().easySetopt(c, CURLOPT_CONNECTTIMEOUT_MS, connectMs);
    // A wholeMs of 0 leaves the whole request unbounded; only the connection limit then applies.
    curl().easySetopt(c, CURLOPT_TIMEOUT_MS, wholeMs);
    curl().easySetopt(c, CURLOPT_NOPROXY, "*");
    return h;
}

// Body collected up to a limit; the transfer is aborted beyond it.
struct BoundedText {
    std::string text;
    // Bytes the body may hold in all; any chunk that would pass it sets overflow.
    std::size_t limit = 0;
    bool overflow = false;
};

// Progress callback: a non-zero answer aborts the transfer.
int abortWhenCancelled(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // user is the cancel flag passed as XFERINFODATA; once it reads true, libcurl ends the request
    // with CURLE_ABORTED_BY_CALLBACK.
    return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;
}

// What the progress callback of a firmware download follows. Its time
// limit is for silence: a transfer ends when no byte came for silenceMs
// (libcurl calls back about once a second while nothing comes), never
// while bytes flow however slowly.
struct TransferWatch {
    const std::atomic<bool>* cancel = nullptr;
    DownloadProgress* progress = nullptr;
    std::uint64_t offset = 0;  // bytes of the file in the folder before this transfer
    long silenceMs = 15000;
    curl_off_t received = 0;  // bytes of this transfer when last called back
    // When received last changed; begin resets it, so the silence of each transfer is measured
    // from that transfer's own start.
    std::chrono::steady_clock::time_point lastByte;
    bool silent = false;  // ended for silence

    // Before each transfer of the handle.
    void begin(std::uint64_t bytesInFolder) {
        offset = bytesInFolder;
        received = 0;
        lastByte = std::chrono::steady_clock::now();
        silent = false;
    }
};

// The third argument is the bytes downloaded so far in this transfer. A change restarts the
// silence clock; no change for silenceMs (for example 15000 ms with the last byte 15.2 s ago)
// marks the transfer silent and aborts it. Progress reports the folder's earlier bytes plus this
// transfer's, so a resumed file counts on from its part's size.
int watchTransfer(void* user, curl_off_t, curl_off_t now, curl_off_t, curl_off_t) {
    auto* watch = static_cast<TransferWatch*>(user);
    // Cancellation is checked first, so a cancelled transfer never counts as silent.
    if (watch->cancel && watch->cancel->load()) return 1;
    const auto time = std::chrono::steady_clock::now();
    if (now != watch->received) {
        watch->received = now;
        watch->lastByte = time;
    } else if (time - watch->lastByte >= std::chrono::milliseconds(watch->silenceMs)) {
        watch->silent = true;
        return 1;
    }
    if (watch->progress && now > 0) watch->progress->setDone(watch->offset + std::uint64_t(now));
    return 0;
}

// size times count is the chunk's byte count; returning anything less makes libcurl fail the write
// and end the transfer.
size_t appendBounded(char* data, size_t size, size_t count, void* user) {
    auto* b = static_cast<BoundedText*>(user);
    const size_t n = size * count;
    // A chunk that would pass the limit is dropped whole: with limit 65536 and 65000 bytes held, a
    // 1000-byte chunk sets overflow and none of it is kept.
    if (b->text.size() + n > b->limit) {
        b->overflow = true;
        return 0;  // aborts the transfer
    }
    b->text.append(data, n);
    return n;
}

// written counts the bytes of the whole file, resumed part included, so limit bounds the finished
// file and not just this transfer.
struct FileSink {
    std::FILE* file = nullptr;
    std::uint64_t written = 0;
    std::uint64_t limit = 0;
    bool overflow = false;
    bool writeFailed = false;  // the folder took fewer bytes than were written (no space)
    int error = 0;             // errno of the failed write
};

// Why a downloaded file cannot be written, naming the folder and the
// system's reason (a full disk and a folder that cannot be written differ).
std::string cannotWrite(const std::string& folder, int error) {
    std::string text = "a downloaded file cannot be written in " + folder;
    // An errno of 0 adds no system text.
    if (error != 0) text += ": " + std::generic_category().message(error);
    return text;
}

// Accepts and drops any body; it is set while the handle has no file to write to.
size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

size_t writeFile(char* data, size_t size, size_t count, void* user) {
    auto* s = static_cast<FileSink*>(user);
    const size_t n = size * count;
    // For a resumed part, written starts at the part's size: with limit L and 900 bytes already on
    // disk, the transfer may add at most L - 900.
    if (s->written + n > s->limit) {
        s->overflow = true;
        return 0;
    }
    // A short write keeps errno for the message and ends the transfer.
    if (std::fwrite(data, 1, n, s->file) != n) {
        s->writeFailed = true;
        s->error = errno;
        return 0;
    }
    s->written += n;
    return n;
}

// The whole text must be a decimal number from 1 to 65535. On any failure *port keeps its previous
// value, which is how LoadUpdateServerSettings keeps its defaults for bad entries.
bool parsePort(const std::string& text, int* port) {
    int v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || v < 1 || v > 65535)
        return false;
    *port = v;
    return true;
}

// Root folder as "/a/b" (leading slash, no trailing one), each segment
// percent-encoded; segments "." and ".." and empty ones are dropped.
std::string encodedRoot(std::string_view root) {
    std::string out;
    std::size_t pos = 0;
    // The loop runs until pos passes the end, so a final segment without a slash is seen. Example:
    // "a//./b c/" gives "/a/b%20c", and an empty root gives "".
    while (pos <= root.size()) {
        std::size_t end = root.find('/', pos);
        if (end == std::string_view::npos) end = root.size();
        const std::string_view seg = root.substr(pos, end - pos);
        if (!seg.empty() && seg != "." && seg != "..") {
            out += '/';
            out += PercentEncode(seg);
        }
        pos = end + 1;
    }
    return out;
}

std::string hostPart(const std::string& host, int port) {
    return host + ":" + std::to_string(port);
}

std::string curlError(CURLcode code, const TransferWatch& watch) {
    // An abort for silence is reported as a timeout rather than as a stop.
    if (watch.silent) code = CURLE_OPERATION_TIMEDOUT;
    if (code == CURLE_LOGIN_DENIED) return "the firmware server refused the login";
    if (code == CURLE_ABORTED_BY_CALLBACK) return "the download was stopped";
    return std::string("firmware server: ") + curl().easyStrerror(code);
}

}  // namespace

UpdateServerSettings LoadUpdateServerSettings(const SettingsLookup& lookup) {
    UpdateServerSettings s;
    // Without a lookup every field keeps its default.
    if (!lookup) return s;
    s.versionHost = TrimText(lookup(kKeyVersionHost, ""));
    parsePort(TrimText(lookup(kKeyVersionPort, std::to_string(s.versionPort))), &s.versionPort);
    s.versionRoot = TrimText(lookup(kKeyVersionRoot, s.versionRoot));
    s.ftpHost = TrimText(lookup(kKeyFtpHost, ""));
    parsePort(TrimText(lookup(kKeyFtpPort, std::to_string(s.ftpPort))), &s.ftpPort);
    s.ftpRoot = TrimText(lookup(kKeyFtpRoot, s.ftpRoot));
    s.ftpUser = TrimText(lookup(kKeyFtpUser, ""));
    // Only the password is taken untrimmed, so spaces at its ends are kept.
    s.ftpPassword = lookup(kKeyFtpPassword, s.ftpPassword);
    return s;
}

std::string PercentEncode(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        // Only the RFC 3986 unreserved characters pass; every other byte becomes %XX in upper-case
        // hex, so a space gives "%20" and byte 0xE9 gives "%E9".
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

bool IsValidHost(std::string_view host) {
    // 253 is the longest name DNS allows. A bracketed literal may hold only hex digits, colons and
    // dots. Any other host may hold only letters, digits, dots and hyphens, so characters that
    // would change the URL's meaning, such as '/', '@' or ':', are refused.
    if (host.empty() || host.size() > 253) return false;
    if (host.front() == '[') {
        if (host.size() < 3 || host.back() != ']') return false;
        for (char c : host.substr(1, host.size() - 2))
            if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
        return true;
    }
    for (char c : host)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') return false;
    return true;
}

std::string QueryLatestVersion(const UpdateServerSettings& settings, std::string_view section,
                               std::string_view keyword) {
    // Returns only the version; the outcome text of the answer is dropped.
    return AskLatestVersion(settings, section, keyword).version;
}

namespace {

constexpr const char* kNotWaitedFor = "was not waited for (the check was ended)";

// What a failed request met, in words.
std::string failedRequest(CURL* c, CURLcode code, long timeoutMs) {
    // Among connection failures, only a refused connection gets its own wording; others fall
    // through to libcurl's text.
    switch (code) {
        case CURLE_COULDNT_CONNECT: {
            long error = 0;
            curl().easyGetinfo(c, CURLINFO_OS_ERRNO, &error);
            if (error == ECONNREFUSED) return "refused the connection";
            break;
        }
        case CURLE_OPERATION_TIMEDOUT:
            return "gave no answer within " + std::to_string(timeoutMs) + " ms";
        case CURLE_ABORTED_BY_CALLBACK:
            return kNotWaitedFor;
        default:
            break;
    }
    return std::string("could not be asked: ") + curl().easyStrerror(code);
}

// The version defaults to "0", so every failed answer carries "0".
VersionAnswer answerOf(std::string outcome, std::string version = "0") {
    return {std::move(version), std::move(outcome)};
}

}  // namespace

VersionAnswer AskLatestVersion(const UpdateServerSettings& settings, std::string_view section,
                               std::string_view keyword) {
    // The checks that need no network come first; a handle is made only after them.
    if (settings.versionHost.empty()) return answerOf("no version service is configured");
    if (!IsValidHost(settings.versionHost)) return answerOf("the host name is not valid");
    // The same timeout bounds both the connection and the whole request.
    CurlHandle h = newHandle(settings.timeoutMs, settings.timeoutMs, "http,https");
    if (!h) return answerOf("could not be asked: libcurl cannot be loaded");
    const std::string url = "http://" + hostPart(settings.versionHost, settings.versionPort) +
                            encodedRoot(settings.versionRoot) +
                            "/SW/versions.asp?section=" + PercentEncode(section) +
                            "&keyword=" + PercentEncode(keyword);
    BoundedText body;
    body.limit = kMaxVersionBody;
    CURL* c = h.get();
    curl().easySetopt(c, CURLOPT_URL, url.c_str());
    curl().easySetopt(c, CURLOPT_HTTPGET, 1L);
    curl().easySetopt(c, CURLOPT_WRITEFUNCTION, appendBounded);
    curl().easySetopt(c, CURLOPT_WRITEDATA, &body);
    if (settings.cancel) {
        // A check that is already cancelled ends before any request is sent.
        if (settings.cancel->load()) return answerOf(kNotWaitedFor);
        curl().easySetopt(c, CURLOPT_NOPROGRESS, 0L);
        curl().easySetopt(c, CURLOPT_XFERINFOFUNCTION, abortWhenCancelled);
        curl().easySetopt(c, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(settings.cancel));
    }
    const CURLcode code = curl().easyPerform(c);
    // Overflow is tested before the result code, because the write callback's abort also makes the
    // request fail.
    if (body.overflow)
        return answerOf("answered more than " + std::to_string(kMaxVersionBody) + " bytes");
    if (code != CURLE_OK) return answerOf(failedRequest(c, code, settings.timeoutMs));
    long status = 0;
    curl().easyGetinfo(c, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) return answerOf("answered HTTP status " + std::to_string(status));
    // An empty result means the body was not taken as a version, and the answer then carries "0".
    const std::string version = AcceptedVersionText(body.text);
    if (version.empty()) return answerOf("answered a text that is no version");
    return answerOf("answered version " + version, version);
}

std::string InstallerAddress(const UpdateServerSettings& settings) {
    // An empty address stands for none; the same host checks as in AskLatestVersion apply.
    if (settings.versionHost.empty() || !IsValidHost(settings.versionHost)) return {};
    return "http://" + hostPart(settings.versionHost, settings.versionPort) +
           encodedRoot(settings.versionRoot) + "/SW/Lumora_Installer.zip";
}

namespace {

// The names of a folder listing (one a line) that the update may fetch, each
// once and at most kMaxDownloadNames of them; the others go to refused with
// the reason.
std::vector<std::string> firmwareNamesOf(const std::string& listing,
                                         std::string_view firmwareFileName,
                                         std::vector<std::string>* refused) {
    std::vector<std::string> names;
    std::size_t pos = 0;
    while (pos < listing.size()) {
        std::size_t end = listing.find('\n', pos);
        if (end == std::string::npos) end = listing.size();
        // Lines end at LF and a CR before it is dropped, so both CRLF and LF listings are read the
        // same.
        std::string name = listing.substr(pos, end - pos);
        pos = end + 1;
        if (!name.empty() && name.back() == '\r') name.pop_back();
        if (name.empty()) continue;
        // A name that is not plain is not echoed into refused; only a fixed note is added.
        if (!IsPlainFileName(name)) {
            refused->push_back("(unsafe name refused)");
            continue;
        }
        if (!IsSendableName(name, firmwareFileName)) {
            refused->push_back(name + ": not a file the update can send");
            continue;
        }
        // Duplicates are skipped silently, before the count limit, so repeated names use no slot.
        if (std::find(names.begin(), names.end(), name) != names.end()) continue;
        if (names.size() >= kMaxDownloadNames) {
            refused->push_back(name + ": more than 64 files");
            continue;
        }
        names.push_back(std::move(name));
    }
    return names;
}

bool allDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether fileName is a part of name: "<name>.part" or
// "<name>.<size>.<time>.part".
bool isPartOf(std::string_view fileName, std::string_view name) {
    // For name "a.bin", "a.bin.part" and "a.bin.1024.5.part" match; "a.bin.x.part" and
    // "a.binb.part" do not.
    constexpr std::string_view kPart = ".part";
    if (fileName.size() < name.size() + kPart.size() || !fileName.starts_with(name) ||
        !fileName.ends_with(kPart))
        return false;
    std::string_view middle =
        fileName.substr(name.size(), fileName.size() - name.size() - kPart.size());
    if (middle.empty()) return true;
    if (middle.front() != '.') return false;
    middle.remove_prefix(1);
    const std::size_t point = middle.find('.');
    return point != std::string_view::npos && allDigits(middle.substr(0, point)) &&
           allDigits(middle.substr(point + 1));
}

// Removes every part of name in the folder except keep.
void removeOtherParts(const fs::path& folder, const std::string& name, const fs::path& keep) {
    std::error_code ec;
    std::vector<fs::path> stale;
    // Paths are collected first and removed after the scan, so the folder is not changed while it
    // is iterated; errors go to ec and are not reported.
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
        if (e.path() != keep && isPartOf(e.path().filename().string(), name))
            stale.push_back(e.path());
    for (const fs::path& p : stale) fs::remove(p, ec);
}

// Size and modification time of the server's file (each -1 when the server
// does not tell), or false with the error set.
bool askFileFacts(CURL* c, TransferWatch& watch, curl_off_t* size, curl_off_t* time,
                  FirmwareDownload* result) {
    // NOBODY requests only the file's facts, without its body, and FILETIME asks for its
    // modification time. These options are set back after the request, because the same handle
    // then fetches the body.
    curl().easySetopt(c, CURLOPT_NOBODY, 1L);
    curl().easySetopt(c, CURLOPT_FILETIME, 1L);
    curl().easySetopt(c, CURLOPT_RESUME_FROM_LARGE, curl_off_t(0));
    curl().easySetopt(c, CURLOPT_WRITEFUNCTION, discard);
    curl().easySetopt(c, CURLOPT_WRITEDATA, nullptr);
    watch.begin(0);
    const CURLcode rc = curl().easyPerform(c);
    curl().easySetopt(c, CURLOPT_NOBODY, 0L);
    curl().easySetopt(c, CURLOPT_FILETIME, 0L);
    curl().easySetopt(c, CURLOPT_HTTPGET, 0L);
    if (rc != CURLE_OK) {
        result->error = curlError(rc, watch);
        return false;
    }
    *size = -1;
    *time = -1;
    // Either value stays -1 when the server does not report it.
    curl().easyGetinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, size);
    curl().easyGetinfo(c, CURLINFO_FILETIME_T, time);
    return true;
}

// Fetches one listed file into the download folder through its part file
// and renames it when complete. A part that a broken transfer of the same
// file left (same name, server size and time) is resumed; anything else
// that an earlier run left, a whole file or a part of another version, is
// fetched anew. Adds the name to downloaded or refused and returns true, or
// sets error and returns false when the download has to stop (the part
// stays for the next run, unless the folder did not take its bytes).
bool downloadFirmwareFile(CURL* c, const std::string& folderUrl, const std::string& downloadFolder,
                          const std::string& name, TransferWatch& watch, FirmwareDownload* result) {
    std::error_code ec;
    const fs::path target = fs::path(downloadFolder) / name;
    if (watch.progress) watch.progress->startFile(name);
    const std::string fileUrl = folderUrl + PercentEncode(name);
    curl().easySetopt(c, CURLOPT_URL, fileUrl.c_str());
    curl_off_t remote = -1;
    curl_off_t remoteTime = -1;
    if (!askFileFacts(c, watch, &remote, &remoteTime, result)) return false;
    // A size known in advance and above the image buffer is refused without downloading, and the
    // caller goes on with the next name.
    if (remote > curl_off_t(kUpdateImageBufferSize)) {
        result->refused.push_back(name + ": larger than the update can send (" +
                                  std::to_string(remote) + " bytes, at most " +
                                  std::to_string(kUpdateImageBufferSize) + ")");
        result->tooLarge.push_back(name);
        return true;
    }
    // A file whose size the server does not tell is never resumed.
    const fs::path partial =
        fs::path(downloadFolder) /
        (remote >= 0 ? FirmwarePartFileName(name, remote, remoteTime) : name + ".part");
    // With an unknown size keep is empty, so even "name.part" is removed and the file starts anew.
    removeOtherParts(downloadFolder, name, remote >= 0 ? partial : fs::path());

    std::uint64_t have = 0;
    // A part larger than the server's file, or one that cannot be measured, counts as nothing and
    // is rewritten from the start.
    if (remote >= 0 && fs::is_regular_file(partial, ec)) have = fs::file_size(partial, ec);
    if (ec || have > std::uint64_t(std::max<curl_off_t>(remote, 0))) have = 0;
    if (watch.progress) {
        watch.progress->setSize(remote > 0 ? std::uint64_t(remote) : 0);
        watch.progress->setDone(have);
    }
    // have == 0 also covers an unknown size; a part already as large as the file skips the
    // transfer and goes straight to the rename.
    if (have == 0 || have < std::uint64_t(remote)) {
        // "ab" appends to the resumed part; "wb" truncates a part that counted as nothing.
        std::FILE* f = std::fopen(partial.c_str(), have > 0 ? "ab" : "wb");
        if (!f) {
            result->error = cannotWrite(downloadFolder, errno);
            return false;
        }
        FileSink sink{f, have, kUpdateImageBufferSize, false};
        // The server is asked to start at the part's size, so the appended bytes continue it.
        curl().easySetopt(c, CURLOPT_RESUME_FROM_LARGE, curl_off_t(have));
        curl().easySetopt(c, CURLOPT_WRITEFUNCTION, writeFile);
        curl().easySetopt(c, CURLOPT_WRITEDATA, &sink);
        watch.begin(have);
        const CURLcode rc = curl().easyPerform(c);
        // Resume and writer settings are set back before any return below, so the next file's
        // request never writes into this sink.
        curl().easySetopt(c, CURLOPT_RESUME_FROM_LARGE, curl_off_t(0));
        curl().easySetopt(c, CURLOPT_WRITEFUNCTION, discard);
        curl().easySetopt(c, CURLOPT_WRITEDATA, nullptr);
        const bool closed = std::fclose(f) == 0;
        // A failed close records its errno unless a failed write already gave one.
        if (!closed && sink.error == 0) sink.error = errno;
        // Overflow is checked before the write failure and the result code, since its abort also
        // fails the request; the file is refused and the next name is tried.
        if (sink.overflow) {
            fs::remove(partial, ec);
            result->refused.push_back(name + ": larger than the update can send (more than " +
                                      std::to_string(kUpdateImageBufferSize) + " bytes)");
            result->tooLarge.push_back(name);
            return true;
        }
        // A part whose bytes did not all reach the folder cannot be resumed:
        // it goes, and gives back the space it took.
        if (sink.writeFailed || !closed) {
            fs::remove(partial, ec);
            result->error = cannotWrite(downloadFolder, sink.error);
            return false;
        }
        // A network failure keeps the part, so the next run resumes it.
        if (rc != CURLE_OK) {
            result->error = curlError(rc, watch);
            return false;
        }
        have = sink.written;
    }
    // When the size was given, the finished part must hold exactly that many bytes.
    if (remote >= 0 && have != std::uint64_t(remote)) {
        result->error = "a download ended before the file was complete";
        return false;
    }
    fs::rename(partial, target, ec);
    if (ec) {
        result->error = "a downloaded file cannot be renamed";
        return false;
    }
    result->downloaded.push_back(name);
    return true;
}

}  // namespace

FirmwareDownload DownloadFirmwareFiles(const UpdateServerSettings& settings, std::string_view model,
                                       bool standardChannel, std::string_view firmwareFileName,
                                       const std::string& downloadFolder,
                                       DownloadProgress* progress) {
    FirmwareDownload result;
    if (settings.ftpHost.empty()) {
        result.error = "no firmware server configured";
        return result;
    }
    // configured stays true even when a later check fails, so callers can tell a missing server
    // from a failing one.
    result.configured = true;
    if (!IsValidHost(settings.ftpHost)) {
        result.error = "the firmware server's host name is not valid";
        return result;
    }
    if (!IsSafePathPart(model)) {
        result.error = "the model name cannot be used as a server folder";
        return result;
    }
    if (downloadFolder.empty()) {
        result.error = "no download folder";
        return result;
    }
    std::error_code ec;
    fs::create_directories(downloadFolder, ec);
    // The result of create_directories is not checked on its own; is_directory decides, so a
    // folder that already exists also passes.
    if (!fs::is_directory(downloadFolder, ec)) {
        result.error = "the download folder cannot be created";
        return result;
    }

    // A download may take as long as it flows: its limit is for silence.
    CurlHandle h = newHandle(settings.timeoutMs, 0, "ftp,ftps");
    if (!h) {
        result.error = "no transfer handle";
        return result;
    }
    CURL* c = h.get();
    curl().easySetopt(c, CURLOPT_USERNAME, settings.ftpUser.c_str());
    curl().easySetopt(c, CURLOPT_PASSWORD, settings.ftpPassword.c_str());
    // EPSV is requested for passive data connections, and TRANSFERTEXT 0 keeps every transfer
    // binary.
    curl().easySetopt(c, CURLOPT_FTP_USE_EPSV, 1L);
    curl().easySetopt(c, CURLOPT_TRANSFERTEXT, 0L);
    TransferWatch watch;
    watch.cancel = settings.cancel;
    watch.progress = progress;
    watch.silenceMs = settings.silenceMs;
    curl().easySetopt(c, CURLOPT_NOPROGRESS, 0L);
    curl().easySetopt(c, CURLOPT_XFERINFOFUNCTION, watchTransfer);
    curl().easySetopt(c, CURLOPT_XFERINFODATA, &watch);

    const std::string folderUrl = "ftp://" + hostPart(settings.ftpHost, settings.ftpPort) +
                                  encodedRoot(settings.ftpRoot) + "/FWFILE/" +
                                  PercentEncode(model) + (standardChannel ? "/KRV/" : "/EU/");

    // The listing: one name per line.
    BoundedText listing;
    listing.limit = 65536;
    curl().easySetopt(c, CURLOPT_URL, folderUrl.c_str());
    // Asks for names only; it is cleared after the listing so that file URLs fetch contents.
    curl().easySetopt(c, CURLOPT_DIRLISTONLY, 1L);
    curl().easySetopt(c, CURLOPT_WRITEFUNCTION, appendBounded);
    curl().easySetopt(c, CURLOPT_WRITEDATA, &listing);
    watch.begin(0);
    const CURLcode rc = curl().easyPerform(c);
    if (listing.overflow) {
        result.error = "the firmware server's listing is too long";
        return result;
    }
    if (rc != CURLE_OK) {
        result.error = curlError(rc, watch);
        return result;
    }
    curl().easySetopt(c, CURLOPT_DIRLISTONLY, 0L);

    // The first file whose download has to stop ends the whole download with ok false; files
    // fetched before it stay in downloaded.
    for (const std::string& name : firmwareNamesOf(listing.text, firmwareFileName, &result.refused))
        if (!downloadFirmwareFile(c, folderUrl, downloadFolder, name, watch, &result))
            return result;
    result.ok = true;
    return result;
}

// A negative time, as from a server that does not report it, is written as 0, so ("a", 10, -1)
// gives "a.10.0.part".
std::string FirmwarePartFileName(std::string_view name, std::int64_t size, std::int64_t time) {
    return std::string(name) + "." + std::to_string(size) + "." +
           std::to_string(std::max<std::int64_t>(time, 0)) + ".part";
}

void DownloadProgress::startFile(std::string name) {
    {
        std::lock_guard<std::mutex> g(mutex_);
        file_ = std::move(name);
    }
    // Size and done restart at 0 for each file.
    size_.store(0);
    done_.store(0);
}

std::string DownloadProgress::file() const {
    std::lock_guard<std::mutex> g(mutex_);
    return file_;
}

int DownloadProgress::percent() const {
    const std::uint64_t size = size_.load();
    // -1 stands for an unknown size. done is capped at size, so the result stays within 0 to 100;
    // for example, 300 of 1200 bytes gives 25.
    if (size == 0) return -1;
    return int(std::min<std::uint64_t>(done_.load(), size) * 100 / size);
}

std::vector<std::string> EnumerateDownloads(const std::string& downloadFolder) {
    std::vector<std::string> names;
    std::error_code ec;
    if (downloadFolder.empty()) return names;
    fs::directory_iterator it(downloadFolder, ec);
    if (ec) return names;
    for (const fs::directory_entry& e : it) {
        // Only regular files count; entries whose type cannot be read are skipped.
        if (!e.is_regular_file(ec)) continue;
        std::string name = e.path().filename().string();
        // Names ending in ".part" are left out, so unfinished downloads are never offered.
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0) continue;
        names.push_back(std::move(name));
    }
    const auto lowered = [](const std::string& t) {
        std::string l(t);
        for (char& ch : l) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        return l;
    };
    // Order ignores letter case, and a plain comparison breaks ties: "a", "B", "A" sort as "A",
    // "a", "B".
    std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        const std::string la = lowered(a), lb = lowered(b);
        return la != lb ? la < lb : a < b;
    });
    // The cut comes after sorting, so the first names in that order are the ones kept.
    if (names.size() > kMaxDownloadNames) names.resize(kMaxDownloadNames);
    return names;
}

namespace {

// The query's answer when it is a version; "0" (no newer version) for
// anything else, skipped quietly as an unreachable service is.
std::string latestVersionOf(const VersionQuery& query, std::string_view section,
                            std::string_view keyword) {
    // A missing query also gives "0".
    if (!query) return "0";
    const std::string latest = AcceptedVersionText(query(section, keyword));
    return latest.empty() ? std::string("0") : latest;
}

}  // namespace

FirmwareCheck CheckFirmwareOnConnect(std::string_view firmwareVersionText, std::string_view model,
                                     bool subModelFamily, const VersionQuery& query) {
    FirmwareCheck check;
    // The version follows the first six characters of the firmware text; a text of six or fewer
    // characters gives an empty current version.
    const std::string_view rest =
        firmwareVersionText.size() > 6 ? firmwareVersionText.substr(6) : std::string_view();
    check.current = TrimText(rest);
    // A current version starting with '2' selects the FIRMWARE section; any other, empty included,
    // selects FIRMWARE_EU.
    check.standardChannel = !check.current.empty() && check.current[0] == '2';
    check.latest =
        latestVersionOf(query, check.standardChannel ? "FIRMWARE" : "FIRMWARE_EU", model);
    check.newerAvailable = CompareVersions(check.current, check.latest) == 0;
    // The message is built only when newerAvailable is set; the sub-model family gets a text that
    // names no versions.
    if (check.newerAvailable) {
        const std::string m(model);
        if (subModelFamily)
            check.message = "The latest firmware of " + m +
                            " is available now, please contact account manager or sales "
                            "representative about it.";
        else
            check.message =
                "The latest firmware of " + m +
                " is available on Karvonel website!\nCurrent Version: " + check.current +
                "\nLast Version: " + check.latest;
    }
    return check;
}

int CheckSoftwareUpdate(std::string_view productText, const VersionQuery& query,
                        const std::string& installerAddress, const std::function<bool()>& ask,
                        const std::function<void(const std::string&)>& openAddress,
                        const std::function<void()>& informLaunch) {
    const std::string latest = latestVersionOf(query, "SOFTWARE_PC", "LUMORA");
    // The program's version follows the first ten characters of the product text.
    const std::string current =
        TrimText(productText.size() > 10 ? productText.substr(10) : std::string_view());
    if (CompareVersions(current, latest) == 1) return 0;
    // Nothing happens unless there is an address and ask returns true; 1 is then returned after
    // calling whichever of openAddress and informLaunch were given.
    if (installerAddress.empty() || !ask || !ask()) return 0;
    if (openAddress) openAddress(installerAddress);
    if (informLaunch) informLaunch();
    return 1;
}
