#include "app/update/update_service.h"

#include <gtest/gtest.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "app/update/firmware_update.h"
#include "loopback_server.h"
#include "support/full_disk.h"

namespace fs = std::filesystem;

namespace {

const std::string kServers = std::string(LUMORA_SOURCE_DIR) + "/tests/core/servers/";

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path& p, const std::string& data) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << data;
}

// A fresh temporary folder, removed with the fixture.
class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/lumora_update_XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// A free port that nothing listens on (bound, then released).
int closedPort() {
    LoopbackServer probe(kServers + "version_http_server.py", {"/dev/null"});
    const int port = probe.port();
    probe.stop();
    return port;
}

TEST(UpdateSettings, DefaultsAndLookup) {
    const UpdateServerSettings none = LoadUpdateServerSettings(nullptr);
    EXPECT_TRUE(none.versionHost.empty());
    EXPECT_TRUE(none.ftpHost.empty());
    EXPECT_EQ(none.ftpPassword, "rQmvTk");
    EXPECT_EQ(none.ftpPort, 21);

    std::map<std::string, std::string> ini = {
        {kKeyVersionHost, " 127.0.0.1 "}, {kKeyVersionPort, "8080"},  {kKeyFtpPort, "70000"},
        {kKeyFtpUser, "maker"},           {kKeyFtpPassword, "other"}, {kKeyFtpRoot, "/files"}};
    const UpdateServerSettings s =
        LoadUpdateServerSettings([&](const char* key, const std::string& def) {
            auto it = ini.find(key);
            return it == ini.end() ? def : it->second;
        });
    EXPECT_EQ(s.versionHost, "127.0.0.1");
    EXPECT_EQ(s.versionPort, 8080);
    EXPECT_EQ(s.ftpPort, 21);  // out of range: default kept
    EXPECT_EQ(s.ftpUser, "maker");
    EXPECT_EQ(s.ftpPassword, "other");
    EXPECT_EQ(s.ftpRoot, "/files");
    EXPECT_EQ(s.versionRoot, "/DB/uploads");

    EXPECT_EQ(PercentEncode("RX410N PREMIUM&x=1/é"), "RX410N%20PREMIUM%26x%3D1%2F%C3%A9");
    EXPECT_TRUE(IsValidHost("127.0.0.1"));
    EXPECT_TRUE(IsValidHost("updates.example-host.org"));
    EXPECT_TRUE(IsValidHost("[::1]"));
    for (const char* bad : {"", "a b", "user@host", "host/path", "host:21", "[::1", "h\n"})
        EXPECT_FALSE(IsValidHost(bad)) << bad;
}

TEST(UpdateSettings, NoEndpointsSkipQuietly) {
    const UpdateServerSettings s;
    EXPECT_EQ(QueryLatestVersion(s, "FIRMWARE", "HT500N"), "0");
    EXPECT_TRUE(InstallerAddress(s).empty());
    TempFolder dir;
    const FirmwareDownload d =
        DownloadFirmwareFiles(s, "HT500N", true, "HT500N-2.krv", (dir.path() / "dl").string());
    EXPECT_FALSE(d.configured);
    EXPECT_FALSE(d.ok);
    EXPECT_FALSE(fs::exists(dir.path() / "dl"));
}

class VersionService : public ::testing::Test {
protected:
    void SetUp() override {
        log_ = dir_.path() / "requests.log";
        server_ = std::make_unique<LoopbackServer>(kServers + "version_http_server.py",
                                                   std::vector<std::string>{log_.string()});
        ASSERT_TRUE(server_->running());
        settings_.versionHost = "127.0.0.1";
        settings_.versionPort = server_->port();
        settings_.timeoutMs = 20000;
    }
    void TearDown() override { server_->stop(); }

    TempFolder dir_;
    fs::path log_;
    std::unique_ptr<LoopbackServer> server_;
    UpdateServerSettings settings_;
};

TEST_F(VersionService, AnswersAndEncoding) {
    EXPECT_EQ(QueryLatestVersion(settings_, "FIRMWARE", "HT500N"), "1.2.0.10");
    EXPECT_EQ(QueryLatestVersion(settings_, "FIRMWARE_EU", "RX410N PREMIUM&evil=1"), "1.2.0.10");
    const std::string log = readFile(log_);
    EXPECT_NE(log.find("/DB/uploads/SW/versions.asp?section=FIRMWARE&keyword=HT500N\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("?section=FIRMWARE_EU&keyword=RX410N%20PREMIUM%26evil%3D1\n"),
              std::string::npos)
        << log;

    // CR LF around the body is trimmed; other bodies that are no version
    // text read as "no newer version".
    EXPECT_EQ(QueryLatestVersion(settings_, "FIRMWARE", "CRLF"), "2.1.0.5");
    EXPECT_EQ(QueryLatestVersion(settings_, "FIRMWARE", "TWOLINES"), "0");
    EXPECT_EQ(QueryLatestVersion(settings_, "FIRMWARE", "EMPTY"), "0");
    EXPECT_EQ(QueryLatestVersion(settings_, "FIRMWARE", "HUGE"), "0");
    EXPECT_EQ(QueryLatestVersion(settings_, "FIRMWARE", "NOTFOUND"), "0");
    // The version text the comparison reads, letters and a byte-order
    // mark around it gone.
    EXPECT_EQ(QueryLatestVersion(settings_, "FIRMWARE", "PREFIXED"), "2.4.0");
    EXPECT_EQ(QueryLatestVersion(settings_, "FIRMWARE", "MARKED"), "2.4.0");
    for (const char* keyword : {"PREFIXED", "MARKED"}) {
        const FirmwareCheck f = CheckFirmwareOnConnect(
            "FWVer:2.3.4", keyword, false, [&](std::string_view a, std::string_view b) {
                return QueryLatestVersion(settings_, a, b);
            });
        EXPECT_TRUE(f.newerAvailable) << keyword;
        EXPECT_EQ(f.latest, "2.4.0") << keyword;
        EXPECT_TRUE(f.message.ends_with("\nLast Version: 2.4.0")) << f.message;
    }
    // A 200 answer that is a page, a sentence or a number out of range: no
    // version, and no offer follows.
    for (const char* keyword : {"PAGE", "SENTENCE", "OVERLONG"}) {
        EXPECT_EQ(QueryLatestVersion(settings_, "FIRMWARE", keyword), "0") << keyword;
        const FirmwareCheck f = CheckFirmwareOnConnect(
            "FWVer:2.3.4", keyword, false, [&](std::string_view a, std::string_view b) {
                return QueryLatestVersion(settings_, a, b);
            });
        EXPECT_FALSE(f.newerAvailable) << keyword;
    }

    EXPECT_EQ(InstallerAddress(settings_),
              "http://127.0.0.1:" + std::to_string(settings_.versionPort) +
                  "/DB/uploads/SW/Lumora_Installer.zip");
}

TEST_F(VersionService, SoftwareAndFirmwareChecksUseTheService) {
    const VersionQuery query = [&](std::string_view section, std::string_view keyword) {
        return QueryLatestVersion(settings_, section, keyword);
    };
    // The service answers 1.2.0.10: product 1.2.0.8 is older.
    int asked = 0;
    std::string opened;
    bool informed = false;
    const int r = CheckSoftwareUpdate(
        "Lumora V  1.2.0.8", query, InstallerAddress(settings_),
        [&] {
            ++asked;
            return true;
        },
        [&](const std::string& a) { opened = a; }, [&] { informed = true; });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(opened, InstallerAddress(settings_));
    EXPECT_TRUE(informed);
    EXPECT_NE(readFile(log_).find("section=SOFTWARE_PC&keyword=LUMORA"), std::string::npos);
    // Cancel: 0. A newer product: not asked.
    EXPECT_EQ(CheckSoftwareUpdate(
                  "Lumora V  1.2.0.8", query, InstallerAddress(settings_), [] { return false; },
                  nullptr, nullptr),
              0);
    asked = 0;
    EXPECT_EQ(CheckSoftwareUpdate(
                  "Lumora V  1.3", query, InstallerAddress(settings_),
                  [&] {
                      ++asked;
                      return true;
                  },
                  nullptr, nullptr),
              0);
    EXPECT_EQ(asked, 0);

    // Firmware check: "FWVer:1.2.0.8" is on the EU channel (first character
    // not "2") and older than the service's answer.
    FirmwareCheck f = CheckFirmwareOnConnect("FWVer:1.2.0.8", "HT500N", false, query);
    EXPECT_TRUE(f.newerAvailable);
    EXPECT_FALSE(f.standardChannel);
    EXPECT_EQ(f.current, "1.2.0.8");
    EXPECT_EQ(f.latest, "1.2.0.10");
    EXPECT_EQ(f.message,
              "The latest firmware of HT500N is available on Karvonel website!\nCurrent Version: "
              "1.2.0.8\nLast "
              "Version: 1.2.0.10");
    EXPECT_NE(readFile(log_).find("section=FIRMWARE_EU&keyword=HT500N"), std::string::npos);
    f = CheckFirmwareOnConnect("FWVer:2.0.0.1", "HT500N", true, query);
    EXPECT_TRUE(f.standardChannel);
    EXPECT_FALSE(f.newerAvailable);  // 2.0.0.1 is newer than 1.2.0.10
    f = CheckFirmwareOnConnect("FWVer:1.0", "TS140N", true, query);
    EXPECT_EQ(
        f.message,
        "The latest firmware of TS140N is available now, please contact account manager or sales "
        "representative about it.");
}

TEST(VersionServiceDown, RefusedConnectionGivesZero) {
    UpdateServerSettings s;
    s.versionHost = "127.0.0.1";
    s.versionPort = closedPort();
    ASSERT_GT(s.versionPort, 0);
    EXPECT_EQ(QueryLatestVersion(s, "FIRMWARE", "HT500N"), "0");
    // No newer version is offered when the service cannot be reached.
    const FirmwareCheck f = CheckFirmwareOnConnect(
        "FWVer:2.0", "HT500N", false,
        [&](std::string_view a, std::string_view b) { return QueryLatestVersion(s, a, b); });
    EXPECT_FALSE(f.newerAvailable);
}

class FirmwareServer : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = dir_.path() / "server";
        fs::create_directories(root_ / "DB/uploads/FWFILE/HT500N/KRV");
        fs::create_directories(root_ / "DB/uploads/FWFILE/HT500N/EU");
        server_ = std::make_unique<LoopbackServer>(
            kServers + "firmware_ftp_server.py",
            std::vector<std::string>{root_.string(), "maker", "s3cret pw"});
        ASSERT_TRUE(server_->running());
        settings_.ftpHost = "127.0.0.1";
        settings_.ftpPort = server_->port();
        settings_.ftpUser = "maker";
        settings_.ftpPassword = "s3cret pw";
        settings_.timeoutMs = 20000;
        download_ = dir_.path() / "loadfile";
    }
    void TearDown() override { server_->stop(); }
    // The server again, its downloads paced to rate bytes a second (and
    // falling silent after half of each file when told).
    void restartPaced(int rate, bool stall = false) {
        server_->stop();
        std::vector<std::string> args{root_.string(), "maker", "s3cret pw", std::to_string(rate)};
        if (stall) args.push_back("stall");
        server_ = std::make_unique<LoopbackServer>(kServers + "firmware_ftp_server.py", args);
        ASSERT_TRUE(server_->running());
        settings_.ftpPort = server_->port();
    }

    fs::path krv() const { return root_ / "DB/uploads/FWFILE/HT500N/KRV"; }
    fs::path eu() const { return root_ / "DB/uploads/FWFILE/HT500N/EU"; }

    TempFolder dir_;
    fs::path root_;
    fs::path download_;
    std::unique_ptr<LoopbackServer> server_;
    UpdateServerSettings settings_;
};

TEST_F(FirmwareServer, StandardAndEuFolders) {
    writeFile(krv() / "HT500N-2.1.krv", std::string(5000, 'F'));
    writeFile(krv() / "sbl_boot.bin", "boot");
    writeFile(krv() / "home-bg.jpg", "picture");
    writeFile(krv() / "notes.txt", "not sent");  // not a file the update sends
    writeFile(eu() / "HT500N-1.9.krv", "eu firmware");

    FirmwareDownload d =
        DownloadFirmwareFiles(settings_, "HT500N", true, "HT500N-2.1.krv", download_.string());
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(readFile(download_ / "HT500N-2.1.krv"), std::string(5000, 'F'));
    EXPECT_EQ(readFile(download_ / "sbl_boot.bin"), "boot");
    EXPECT_EQ(readFile(download_ / "home-bg.jpg"), "picture");
    EXPECT_FALSE(fs::exists(download_ / "notes.txt"));
    ASSERT_EQ(d.refused.size(), 1u);
    EXPECT_NE(d.refused[0].find("notes.txt"), std::string::npos);
    EXPECT_EQ(EnumerateDownloads(download_.string()),
              (std::vector<std::string>{"home-bg.jpg", "HT500N-2.1.krv", "sbl_boot.bin"}));

    TempFolder other;
    d = DownloadFirmwareFiles(settings_, "HT500N", false, "HT500N-1.9.krv",
                              (other.path() / "dl").string());
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(readFile(other.path() / "dl" / "HT500N-1.9.krv"), "eu firmware");
    EXPECT_EQ(EnumerateDownloads((other.path() / "dl").string()),
              (std::vector<std::string>{"HT500N-1.9.krv"}));
}

// Only a part that a broken transfer of the same file left (its name holds
// the server's size and time of the file) is resumed; a whole file that an
// earlier run left, a part of another version of the file and a part that
// names nothing are fetched anew, whatever their bytes and lengths.
TEST_F(FirmwareServer, WhatAnEarlierRunLeftIsResumedOnlyWhenItIsAPartOfTheSameFile) {
    constexpr std::int64_t kServerTime = 1765900000;  // the server files' time
    const auto serve = [&](const std::string& name, const std::string& bytes) {
        writeFile(krv() / name, bytes);
        const timeval times[2] = {{kServerTime, 0}, {kServerTime, 0}};
        ASSERT_EQ(::utimes((krv() / name).c_str(), times), 0);
    };
    const std::string firmware = std::string(3000, 'a') + std::string(3000, 'b');
    serve("HT500N-2.1.krv", firmware);
    // A broken transfer of this firmware left 3000 bytes that differ from the
    // server's: they show through, so the part was resumed.
    writeFile(download_ / FirmwarePartFileName("HT500N-2.1.krv", 6000, kServerTime),
              std::string(3000, 'z'));
    // A broken transfer of another version of a file (its time differs), and
    // a part that names no version.
    serve("sbl_boot.bin", "boot image of today");
    writeFile(download_ / FirmwarePartFileName("sbl_boot.bin", 19, kServerTime - 60), "OLD");
    serve("home-bg.jpg", "new picture");
    writeFile(download_ / "home-bg.jpg.part", "new");
    // Whole files of an earlier run: shorter than the server's, of its size,
    // longer; none of them starts the server's file.
    const struct {
        const char* name;
        const char* left;
        const char* server;
    } whole[] = {
        {"sbl_short.bin", "OLD", "NEW boot image, longer"},
        {"sbl_same.bin", "kept", "KEPT"},
        {"sbl_long.bin", "an old longer file", "new"},
    };
    for (const auto& w : whole) {
        writeFile(download_ / w.name, w.left);
        serve(w.name, w.server);
    }

    const FirmwareDownload d =
        DownloadFirmwareFiles(settings_, "HT500N", true, "HT500N-2.1.krv", download_.string());
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(readFile(download_ / "HT500N-2.1.krv"),
              std::string(3000, 'z') + std::string(3000, 'b'));
    EXPECT_EQ(readFile(download_ / "sbl_boot.bin"), "boot image of today");
    EXPECT_EQ(readFile(download_ / "home-bg.jpg"), "new picture");
    for (const auto& w : whole) EXPECT_EQ(readFile(download_ / w.name), w.server) << w.name;
    // No part is left over.
    EXPECT_EQ(EnumerateDownloads(download_.string()).size(), 6u);
    for (const fs::directory_entry& e : fs::directory_iterator(download_))
        EXPECT_FALSE(e.path().string().ends_with(".part")) << e.path();
}

// The time limit is for silence: a slow transfer that keeps flowing goes on
// past it, with its progress, to the end; a server that falls silent in the
// middle of a file ends the download at the limit, and the next run resumes
// what it left.
TEST_F(FirmwareServer, ASlowTransferGoesOnAndASilentOneEnds) {
    const std::string firmware(6000, 'F');
    writeFile(krv() / "HT500N-2.1.krv", firmware);
    // One limit for the connection and for silence, as the window sets it.
    settings_.timeoutMs = settings_.silenceMs = 2500;
    // 6000 bytes at 1000 bytes a second: more than twice the limit.
    restartPaced(1000);
    DownloadProgress progress;
    FirmwareDownload d;
    std::atomic<bool> ended{false};
    std::thread download([&] {
        d = DownloadFirmwareFiles(settings_, "HT500N", true, "HT500N-2.1.krv", download_.string(),
                                  &progress);
        ended.store(true);
    });
    std::set<int> seen;  // percents of the firmware file seen while it flows
    while (!ended.load()) {
        if (progress.file() == "HT500N-2.1.krv") seen.insert(progress.percent());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    download.join();
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(readFile(download_ / "HT500N-2.1.krv"), firmware);
    EXPECT_GE(std::count_if(seen.begin(), seen.end(), [](int p) { return p > 0 && p < 100; }), 3)
        << "the progress of a flowing transfer is shown";

    // Silent after half of the file: the download ends with the time-out and
    // keeps the half it got; the server back at speed, the next run resumes it.
    fs::remove_all(download_);
    restartPaced(10000, true);
    d = DownloadFirmwareFiles(settings_, "HT500N", true, "HT500N-2.1.krv", download_.string());
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(d.error, "firmware server: Timeout was reached");
    std::vector<fs::path> parts;
    for (const fs::directory_entry& e : fs::directory_iterator(download_))
        parts.push_back(e.path());
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_TRUE(parts[0].string().ends_with(".part")) << parts[0];
    EXPECT_GE(fs::file_size(parts[0]), 3000u);
    EXPECT_LT(fs::file_size(parts[0]), 6000u);
    writeFile(parts[0], std::string(fs::file_size(parts[0]), 'r'));  // shows the resume
    restartPaced(10000);
    d = DownloadFirmwareFiles(settings_, "HT500N", true, "HT500N-2.1.krv", download_.string());
    ASSERT_TRUE(d.ok) << d.error;
    const std::string got = readFile(download_ / "HT500N-2.1.krv");
    ASSERT_EQ(got.size(), firmware.size());
    EXPECT_EQ(got.substr(0, 3000), std::string(3000, 'r'));
    EXPECT_EQ(got.back(), 'F');
}

// A part whose bytes the folder did not take (no space left: the part is
// a device that is always full) cannot be resumed: the download stops with
// its reason and the part goes, whether a write or the last flush at its
// close failed.
TEST_F(FirmwareServer, APartTheFolderHadNoSpaceForIsRemoved) {
    if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    constexpr std::int64_t kServerTime = 1765900000;
    const struct {
        const char* what;
        std::size_t size;
    } cases[] = {{"a write", 200000}, {"the flush at the close", 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(download_);
        fs::create_directories(download_);
        writeFile(krv() / "HT500N-2.1.krv", std::string(c.size, 'F'));
        const timeval times[2] = {{kServerTime, 0}, {kServerTime, 0}};
        ASSERT_EQ(::utimes((krv() / "HT500N-2.1.krv").c_str(), times), 0);
        const fs::path part =
            download_ / FirmwarePartFileName("HT500N-2.1.krv", std::int64_t(c.size), kServerTime);
        fs::create_symlink("/dev/full", part);
        const FirmwareDownload d =
            DownloadFirmwareFiles(settings_, "HT500N", true, "HT500N-2.1.krv", download_.string());
        EXPECT_FALSE(d.ok);
        EXPECT_EQ(d.error, "a downloaded file cannot be written in " + download_.string() +
                               ": No space left on device");
        EXPECT_FALSE(fs::exists(fs::symlink_status(part)));
        EXPECT_TRUE(fs::is_empty(download_));
    }
}

// A download folder that takes no file: the download stops naming the
// folder and its own reason, not that of a full disk. A file system mounted
// read-only (where mounting is allowed) and a folder without write
// permission (which binds every user but root, who is let write anyway);
// each case that the machine cannot set up says so, and at least one runs.
TEST_F(FirmwareServer, AFolderThatTakesNoFileIsNamedWithItsReason) {
    writeFile(krv() / "HT500N-2.1.krv", std::string(100, 'F'));
    const auto expectRefused = [this](const fs::path& folder, const std::string& reason) {
        const FirmwareDownload d =
            DownloadFirmwareFiles(settings_, "HT500N", true, "HT500N-2.1.krv", folder.string());
        EXPECT_FALSE(d.ok);
        EXPECT_EQ(d.error,
                  "a downloaded file cannot be written in " + folder.string() + ": " + reason);
    };
    QStringList skipped;
    {
        SCOPED_TRACE("a read-only file system");
        const full_disk::TFullFileSystem disk;
        if (!disk.Mounted())
            skipped << disk.SkipReason();
        else if (!disk.MakeReadOnly())
            skipped << QStringLiteral("cannot mount the small file system read-only here");
        else
            expectRefused(fs::path(disk.Path(QStringLiteral("x")).toStdString()).parent_path(),
                          "Read-only file system");
    }
    {
        SCOPED_TRACE("a folder without write permission");
        const fs::path folder = dir_.path() / "no-write";
        fs::create_directories(folder);
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        if (::access(folder.c_str(), W_OK) == 0)
            skipped << QStringLiteral("this user may write without permission (root)");
        else
            expectRefused(folder, "Permission denied");
        fs::permissions(folder, fs::perms::owner_all);
    }
    if (skipped.size() == 2) GTEST_SKIP() << skipped.join(u"; ").toStdString();
    if (!skipped.isEmpty())
        std::cout << "not run here: " << skipped.join(u"; ").toStdString() << "\n";
}

TEST_F(FirmwareServer, WrongPasswordAndMissingFolderAreErrors) {
    writeFile(krv() / "home-bg.jpg", "picture");
    UpdateServerSettings wrong = settings_;
    wrong.ftpPassword = "not-the-password";
    FirmwareDownload d =
        DownloadFirmwareFiles(wrong, "HT500N", true, "HT500N-2.1.krv", download_.string());
    EXPECT_TRUE(d.configured);
    EXPECT_FALSE(d.ok);
    EXPECT_FALSE(d.error.empty());
    EXPECT_EQ(d.error.find("not-the-password"), std::string::npos);
    EXPECT_FALSE(fs::exists(download_ / "home-bg.jpg"));

    d = DownloadFirmwareFiles(settings_, "XX999", true, "XX999-1.krv", download_.string());
    EXPECT_FALSE(d.ok);
    EXPECT_FALSE(d.error.empty());
    // A model that would leave the server folder is never asked for.
    d = DownloadFirmwareFiles(settings_, "../HT500N", true, "x.krv", download_.string());
    EXPECT_FALSE(d.ok);
    // No server listening.
    UpdateServerSettings down = settings_;
    down.ftpPort = closedPort();
    d = DownloadFirmwareFiles(down, "HT500N", true, "HT500N-2.1.krv", download_.string());
    EXPECT_FALSE(d.ok);
    EXPECT_FALSE(d.error.empty());
}

TEST(DownloadFolder, EnumerationOrderLimitAndEmpty) {
    TempFolder dir;
    EXPECT_TRUE(EnumerateDownloads((dir.path() / "missing").string()).empty());
    EXPECT_TRUE(EnumerateDownloads(dir.path().string()).empty());
    EXPECT_TRUE(EnumerateDownloads("").empty());
    for (int i = 0; i < 70; ++i) writeFile(dir.path() / ("f" + std::to_string(100 + i)), "x");
    writeFile(dir.path() / "a.part", "x");
    fs::create_directories(dir.path() / "Asub");
    const std::vector<std::string> names = EnumerateDownloads(dir.path().string());
    ASSERT_EQ(names.size(), kMaxDownloadNames);
    EXPECT_EQ(names.front(), "f100");
    EXPECT_EQ(names.back(), "f163");
}

}  // namespace
