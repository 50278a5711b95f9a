// The firmware-version check when instruments are connected, the update
// offer that follows it, and the software update check of the main window,
// against the loopback version and firmware servers.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <limits>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "app/capture/capture_tasks.h"
#include "app/capture/dispatch_devices.h"
#include "app/capture/engine_hooks.h"
#include "app/capture/measure_dispatch.h"
#include "app/fake_pages.h"
#include "app/settings/app_log.h"
#include "app/settings/ini_file.h"
#include "app/update/update_settings.h"
#include "app/window/device_tree.h"
#include "app/window/main_window.h"
#include "app/window/message_boxes.h"
#include "app/window/progress_window.h"
#include "app/window/window_wait.h"
#include "base/shims.h"
#include "colour/compute_all.h"
#include "colour/records.h"
#include "core/loopback_server.h"
#include "core/update_files.h"
#include "device/device.h"
#include "device/device_api.h"
#include "support/gui_fixture.h"
#include "support/sim_instruments.h"

namespace fs = std::filesystem;

namespace {

const std::string kServers = std::string(LUMORA_SOURCE_DIR) + "/tests/core/servers/";

// Serves the window's events until done() holds (at most a minute).
bool serveUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// The part file of a download in the update's download folder (empty: none).
fs::path partFile() {
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(UpdateDownloadFolder(), ec))
        if (e.path().extension() == ".part") return e.path();
    return {};
}

std::uintmax_t sizeOf(const fs::path& path) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    return ec ? 0 : size;
}

// What the program's log says (at the Info level) while the window closes
// for a termination.
QString terminationLog(TForm1& form) {
    const LogLevel level = CurrentLogLevel();
    SetLogLevel(LogLevel::Info);
    testing::internal::CaptureStderr();
    form.CloseForTermination();
    const QString log = QString::fromStdString(testing::internal::GetCapturedStderr());
    SetLogLevel(level);
    return log;
}

std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A version service answering the keywords given ("KEYWORD=BODY;..."),
// logging every request target to a file.
class VersionServer {
public:
    explicit VersionServer(const std::string& answers = std::string())
        : log_(dir_.filePath(QStringLiteral("requests.log")).toStdString()),
          server_(kServers + "version_http_server.py",
                  answers.empty() ? std::vector<std::string>{log_}
                                  : std::vector<std::string>{log_, answers}) {}
    bool running() const { return server_.running(); }
    int port() const { return server_.port(); }
    std::string requests() const { return readText(log_); }
    QByteArray settings() const {
        return QByteArray("[UPDATE_SERVER]\nVERSION_HOST=127.0.0.1\nVERSION_PORT=") +
               QByteArray::number(port()) + "\n";
    }

private:
    QTemporaryDir dir_;
    std::string log_;
    LoopbackServer server_;
};

// A version server that takes the connection and never answers: a socket
// the test listens on at 127.0.0.1 and never reads.
class SilentServer {
public:
    SilentServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ < 0 ||
            ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 8) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
    }
    ~SilentServer() {
        if (listener_ >= 0) ::close(listener_);
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    bool running() const { return port_ > 0; }
    int port() const { return port_; }
    QByteArray settings() const {
        return "[UPDATE_SERVER]\nVERSION_HOST=127.0.0.1\nVERSION_PORT=" +
               QByteArray::number(port_) + "\n";
    }

private:
    int listener_ = -1;
    int port_ = 0;
};

class FirmwareCheckOnConnect : public ::testing::Test {
protected:
    void SetUp() override {
        folders.WriteLanguage(
            "[ENG]\nM_DO_UPDATEFW=Update now?\nM_INFORMATION=Information\n"
            "M_UPDATE_CLOSE_REFUSED=An update runs.\nM_CONFIRMATION=Confirm\n"
            "M_VIEW_CLOSE_UNSAVED=%1 not saved. Close?\n"
            "M_VER_NEW_VERSION_DOWNLOAD_IT=Download it?\n"
            "M_VER_LAUNCH_INSTALLER_AFTER_DOWNLOAD=Launch the installer.\n"
            "M_VER_INSTALL_AFTER_CLOSE=Close it first.\n"
            "M_VIEW_SWITCH_TO_OTHER_MODE=Stop the capture first.\n"
            "M_UPDATE_DISCONNECT_REFUSED=Disconnect refused.\n"
            "M_UPDATE_DOWNLOAD_CANCELLED=Download cancelled.\nM_CANCEL=Cancel\n"
            "M_UPDATE_WINDOW_CLOSE_REFUSED=It closes by itself.\n"
            "M_UPDATE_NO_FILE_FOR_VERSION=No file for %1 of %2.\nM_BIN_SAVE_FAIL=Saving failed.\n"
            "M_UPDATE_FILE_TOO_LARGE=%1 of %2 is too large (at most %3 MiB).\n");
    }
    std::unique_ptr<TForm1> makeWindow(int edition) {
        TMainWindowSetup setup;
        setup.Library = &library;
        setup.Pages = &pages;
        setup.Dialogs = &dialogs;
        setup.Edition = edition;
        setup.SplashMs = 0;
        auto form = std::make_unique<TForm1>(setup);
        form->DarkSettleMs = 0;
        return form;
    }
    // Lists the instruments and connects the first (every one with all).
    void connectFirst(TForm1& form, bool all = false) {
        form.TimerDevRefreshTimer();
        ASSERT_GT(form.tvDeviceList->topLevelItemCount(), 0);
        form.tvDeviceList->setCurrentItem(form.tvDeviceList->topLevelItem(0));
        form.MultiCheck->setChecked(all);
        form.MultiCheckClick();
        form.btnConnectClick();
        ASSERT_EQ(form.ConnectState, 1);
        // The version check runs off the window thread; its results come
        // through the window's events.
        QElapsedTimer clock;
        clock.start();
        while (form.FirmwareCheckRunning() && clock.elapsed() < 60000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_FALSE(form.FirmwareCheckRunning());
    }
    // An instrument at the protocol version that has the firmware transfer
    // (0x107) unless told otherwise.
    TDevice* add(const QByteArray& model, const QByteArray& firmware, int subModelFamily = 0,
                 const QByteArray& serial = "A0000001", std::uint16_t protocol = 0x107) {
        TDevice* d = library.Add(serial, model);
        TDeviceFacts& facts = TFakeInstrumentLibrary::Device(d)->Facts;
        facts.FirmwareVersion = firmware;
        facts.SubModelFamily = subModelFamily;
        facts.ProtocolVersion = protocol;
        return d;
    }

    TAppFolders folders;
    TFakeInstrumentLibrary library;
    TFakePageFactory pages;
    TFakeDialogFactory dialogs;
};

// The check by edition: the channel follows the first digit of the firmware,
// the keyword is the model name of the edition (percent-encoded on the wire),
// the notice names both versions, and only an HT500N is offered the update.
TEST_F(FirmwareCheckOnConnect, ByEditionModelAndChannel) {
    VersionServer server("HT500N=2.1.0.3;KX-2760=9.9;RX610T=3.0\r\n");
    ASSERT_TRUE(server.running());
    folders.WriteSettings(server.settings());
    const QString offer = QStringLiteral("Update Firmware: Update now?");
    struct Case {
        int edition;
        QByteArray model, firmware;
        int subModelFamily;
        std::string request;  // "" when no request may be made
        QStringList boxes;
        int standardFirmware;
    };
    const std::vector<Case> cases = {
        {0,
         "HT500N",
         "FWVer: 2.0.1 ",
         0,
         "section=FIRMWARE&keyword=HT500N",
         {"The latest firmware of HT500N is available on Karvonel website!\nCurrent Version: "
          "2.0.1\n"
          "Last Version: 2.1.0.3",
          offer},
         1},
        // 1.5 is newer than the default answer 1.2.0.10: nothing shown.
        {2, "VK800N", "FWVer:1.5", 0, "section=FIRMWARE_EU&keyword=KIRU%20ONE", {}, 0},
        {3,
         "VS900N",
         "FWVer:1.0.3",
         0,
         "section=FIRMWARE_EU&keyword=VS-470",
         {"The latest firmware of VS-470 is available on Karvonel website!\nCurrent Version: "
          "1.0.3\n"
          "Last Version: 1.2.0.10"},
         0},
        {0,
         "RX610T",
         "FWVer:2.3.4",
         1,
         "section=FIRMWARE&keyword=RX610T",
         {"The latest firmware of RX610T is available now, please contact account manager or sales "
          "representative about it."},
         1},
        // Edition 1 asks nothing, whatever the server would say.
        {1, "RX610T", "FWVer:1.0", 0, "", {}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edition);
        SCOPED_TRACE(c.model.toStdString());
        library.Devices.clear();
        folders.boxes.Shown.clear();
        folders.boxes.NextAnswer = TMessageBoxes::Cancel;
        const std::string before = server.requests();
        auto form = makeWindow(c.edition);
        form->StandardFirmware = 7;
        add(c.model, c.firmware, c.subModelFamily);
        connectFirst(*form);
        const std::string sent = server.requests().substr(before.size());
        if (c.request.empty())
            EXPECT_EQ(sent, "");
        else
            EXPECT_EQ(sent, "/DB/uploads/SW/versions.asp?" + c.request + "\n");
        EXPECT_EQ(folders.boxes.Shown, c.boxes);
        EXPECT_EQ(form->StandardFirmware, c.standardFirmware);
        EXPECT_EQ(form->PrscBar, nullptr);  // cancelled or never offered
    }
}

// Several instruments connected together: each one with newer firmware has
// its notice and, when it can take the update, its own offer, in the order
// of the instruments; an instrument with the latest firmware takes no offer
// from another. An HT500N whose protocol has no firmware transfer (0x105) is
// told of the newer firmware and offered no update. With several connected,
// every box names the instrument it means.
TEST_F(FirmwareCheckOnConnect, EachInstrumentWithNewerFirmwareHasItsOffer) {
    VersionServer server("HT500N=2.4.0;RX410D=1.0.0");
    ASSERT_TRUE(server.running());
    folders.WriteSettings(server.settings());
    const QString offer = QStringLiteral("Update Firmware: Update now?");
    const auto notice = [](const char* current) {
        return QStringLiteral(
                   "The latest firmware of HT500N is available on Karvonel website!\nCurrent "
                   "Version: %1\nLast Version: 2.4.0")
            .arg(QLatin1String(current));
    };
    struct Instrument {
        QByteArray model, firmware;
        std::uint16_t protocol = 0x107;
    };
    // With more than one instrument connected, each box names its serial.
    const auto of = [](const char* serial, const QString& text) {
        return QLatin1String(serial) + QStringLiteral(": ") + text;
    };
    const struct {
        const char* name;
        std::vector<Instrument> instruments;
        QStringList boxes;
    } cases[] = {
        {"HT500N, then an RX410D with the latest firmware",
         {{"HT500N", "FWVer:2.3.4"}, {"RX410D", "FWVer:1.0.0"}},
         {of("A0000001", notice("2.3.4")), of("A0000001", offer)}},
        {"the RX410D first",
         {{"RX410D", "FWVer:1.0.0"}, {"HT500N", "FWVer:2.3.4"}},
         {of("A0000002", notice("2.3.4")), of("A0000002", offer)}},
        {"two HT500N",
         {{"HT500N", "FWVer:2.3.4"}, {"HT500N", "FWVer:2.0.1"}},
         {of("A0000001", notice("2.3.4")), of("A0000001", offer), of("A0000002", notice("2.0.1")),
          of("A0000002", offer)}},
        {"an HT500N at protocol 0x105", {{"HT500N", "FWVer:2.3.4", 0x105}}, {notice("2.3.4")}},
        {"an HT500N at 0x105 beside one at 0x107",
         {{"HT500N", "FWVer:2.3.4", 0x105}, {"HT500N", "FWVer:2.0.1"}},
         {of("A0000001", notice("2.3.4")), of("A0000002", notice("2.0.1")), of("A0000002", offer)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        library.Devices.clear();
        folders.boxes.Shown.clear();
        folders.boxes.NextAnswer = TMessageBoxes::Cancel;
        auto form = makeWindow(0);
        int number = 0;
        for (const Instrument& i : c.instruments)
            add(i.model, i.firmware, 0, "A000000" + QByteArray::number(++number), i.protocol);
        connectFirst(*form, true);
        ASSERT_EQ(form->ConnectedDevices.size(), c.instruments.size());
        EXPECT_EQ(folders.boxes.Shown, c.boxes);
        EXPECT_EQ(form->PrscBar, nullptr);
    }
}

// Without a version service nothing is asked or shown; a service that does
// not answer 200, or cannot be reached, means no newer firmware.
TEST_F(FirmwareCheckOnConnect, SkippedQuietlyWithoutAnAnswer) {
    struct Case {
        const char* name;
        QByteArray settings;
        QByteArray model = "HT500N";
    };
    VersionServer notFound;
    ASSERT_TRUE(notFound.running());
    int refusedPort = 0;
    {
        VersionServer gone;
        refusedPort = gone.port();
    }
    const std::vector<Case> cases = {
        {"none", ""},
        {"empty host", "[UPDATE_SERVER]\nVERSION_HOST=\nFTP_HOST=127.0.0.1\n"},
        // The loopback service answers 404 for this keyword.
        {"404", notFound.settings(), "NOTFOUND"},
        {"refused", "[UPDATE_SERVER]\nVERSION_HOST=127.0.0.1\nVERSION_PORT=" +
                        QByteArray::number(refusedPort) + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folders.WriteSettings(c.settings);
        library.Devices.clear();
        folders.boxes.Shown.clear();
        auto form = makeWindow(0);
        add(c.model, "FWVer:0");
        connectFirst(*form);
        EXPECT_TRUE(folders.boxes.Shown.isEmpty()) << folders.boxes.Shown.join(u'|').toStdString();
        EXPECT_EQ(form->PrscBar, nullptr);
    }
}

// The offer accepted without a firmware server: nothing is downloaded and
// nothing is reported.
TEST_F(FirmwareCheckOnConnect, AcceptedOfferWithoutFirmwareServer) {
    VersionServer server("HT500N=2.1");
    ASSERT_TRUE(server.running());
    folders.WriteSettings(server.settings());
    folders.boxes.NextAnswer = TMessageBoxes::Ok;
    auto form = makeWindow(0);
    add("HT500N", "FWVer:2.0");
    connectFirst(*form);
    ASSERT_EQ(folders.boxes.Shown.size(), 2);
    EXPECT_EQ(folders.boxes.Shown[1], "Update Firmware: Update now?");
    EXPECT_EQ(form->PrscBar, nullptr);
}

// A version service whose 200 answer is no version (a proxy's page, a
// sentence, a number out of range) makes no offer and shows nothing; a
// version with a letter or a byte-order mark before it is one, shown as the
// version the comparison read.
TEST_F(FirmwareCheckOnConnect, AnAnswerThatIsNoVersionIsNoOffer) {
    const QStringList offered = {
        "The latest firmware of HT500N is available on Karvonel website!\nCurrent Version: "
        "2.3.4\nLast Version: 2.4.0",
        "Update Firmware: Update now?"};
    const struct {
        const char* answer;
        QStringList boxes;
    } cases[] = {
        {"<html><body>Error 503</body></html>", {}},
        {"Service unavailable, retry in 30 s", {}},
        {"99999999999.1.2", {}},
        {"V2.4.0", offered},
        {"\xEF\xBB\xBF"
         "2.4.0",
         offered},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        VersionServer server(std::string("HT500N=") + c.answer);
        ASSERT_TRUE(server.running());
        folders.WriteSettings(server.settings());
        library.Devices.clear();
        folders.boxes.Shown.clear();
        folders.boxes.NextAnswer = TMessageBoxes::Cancel;
        auto form = makeWindow(0);
        add("HT500N", "FWVer:2.3.4");
        connectFirst(*form);
        EXPECT_NE(server.requests().find("keyword=HT500N"), std::string::npos);
        EXPECT_EQ(folders.boxes.Shown, c.boxes);
        form->FormClose();
    }
}

// Waits (handling the window's events) until the software update check of
// a shown window has been handled.
void waitForSoftwareCheck(TForm1& form) {
    QElapsedTimer clock;
    clock.start();
    while ((!form.SoftwareCheckStarted() || form.SoftwareCheckRunning()) && clock.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Once a start, after the window has first shown, the editions that offer
// it ask the version service off the window thread and offer the newer
// installer: OK opens its address, tells to launch it and ends the program
// through the window's close; a close that is refused (a continuous capture
// runs) gives its reason and says to close the program first. Edition 1 and
// a start without a version service ask nothing.
TEST_F(FirmwareCheckOnConnect, TheSoftwareUpdateCheckRunsOnceTheWindowShows) {
    VersionServer server("LUMORA=1.2.0.9");
    ASSERT_TRUE(server.running());
    const QString address =
        QStringLiteral("http://127.0.0.1:%1/DB/uploads/SW/Lumora_Installer.zip").arg(server.port());
    const struct {
        int edition;
        bool versionHost;
        TMessageBoxes::Answer answer;
        QStringList boxes;
        QStringList opened;
        bool closed = false;
        bool continuous = false;
    } cases[] = {
        {0,
         true,
         TMessageBoxes::Ok,
         {"Information: Download it?", "Launch the installer."},
         {address},
         true},
        {0, true, TMessageBoxes::Cancel, {"Information: Download it?"}, {}},
        {2,
         true,
         TMessageBoxes::Ok,
         {"Information: Download it?", "Launch the installer."},
         {address},
         true},
        {0,
         true,
         TMessageBoxes::Ok,
         {"Information: Download it?", "Launch the installer.", "Stop the capture first.",
          "Close it first."},
         {address},
         false,
         true},
        {1, true, TMessageBoxes::Ok, {}, {}},
        {0, false, TMessageBoxes::Ok, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "edition " << c.edition << " answer " << c.answer);
        folders.WriteSettings(c.versionHost ? server.settings() : QByteArray());
        folders.boxes.Shown.clear();
        folders.boxes.NextAnswer = c.answer;
        const std::size_t asked = server.requests().size();
        QStringList opened;
        auto form = makeWindow(c.edition);
        form->FinishPageBuilding();
        pages.View->SetContinuousCapture(c.continuous ? 1 : 0);
        form->OpenAddress = [&](const QString& a) { opened << a; };
        EXPECT_FALSE(form->SoftwareCheckRunning());  // not before the window shows
        form->show();
        waitForSoftwareCheck(*form);
        EXPECT_EQ(folders.boxes.Shown, c.boxes);
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(form->LibraryRunning(), !c.closed);
        pages.View->SetContinuousCapture(0);
        const std::string request = server.requests().substr(asked);
        EXPECT_EQ(request.find("?section=SOFTWARE_PC&keyword=LUMORA") != std::string::npos,
                  c.versionHost && c.edition != 1)
            << request;
        // Once a start: showing the window again asks nothing more.
        form->hide();
        form->show();
        for (int i = 0; i < 10; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_FALSE(form->SoftwareCheckRunning());
        EXPECT_EQ(server.requests().size(), asked + request.size());
        form->close();
    }
}

// A version service that never answers holds neither the window nor its
// close up: the window handles its events while the check waits, and a
// close ends the check without a box.
TEST_F(FirmwareCheckOnConnect, ASilentSoftwareCheckHoldsNothingUp) {
    SilentServer silent;
    ASSERT_TRUE(silent.running());
    folders.WriteSettings(silent.settings());
    folders.boxes.NextAnswer = TMessageBoxes::Ok;
    auto form = makeWindow(0);
    form->UpdateRequestTimeoutMs = 600000;
    form->show();
    QElapsedTimer clock;
    clock.start();
    while (!form->SoftwareCheckRunning() && clock.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(form->SoftwareCheckRunning());
    bool ticked = false;
    QTimer::singleShot(100, form.get(), [&ticked] { ticked = true; });
    while (!ticked && clock.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(ticked);
    EXPECT_TRUE(form->SoftwareCheckRunning());
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->SoftwareCheckRunning());
    for (int i = 0; i < 10; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(folders.boxes.Shown.isEmpty());
}

// Connect, offer, download and update of a simulated HT500N under the
// device manager, end to end.
class SimulatedFirmwareUpdate : public FirmwareCheckOnConnect {
protected:
    // The firmware server with the HT500N's folder, and the version service
    // answering `latest` for it; the settings file names both. Returns the
    // server's folder of the model. A rate paces the server's downloads
    // (bytes a second).
    fs::path serve(const QByteArray& latest, int rate = 0) {
        const fs::path folder =
            fs::path(serverRoot.path().toStdString()) / "DB/uploads/FWFILE/HT500N/KRV";
        fs::create_directories(folder);
        std::vector<std::string> arguments{serverRoot.path().toStdString(), "maker", "secret"};
        if (rate > 0) arguments.push_back(std::to_string(rate));
        ftp = std::make_unique<LoopbackServer>(kServers + "firmware_ftp_server.py", arguments);
        version = std::make_unique<VersionServer>("HT500N=" + latest.toStdString());
        EXPECT_TRUE(ftp->running());
        EXPECT_TRUE(version->running());
        folders.WriteSettings(version->settings() +
                              "FTP_HOST=127.0.0.1\nFTP_PORT=" + QByteArray::number(ftp->port()) +
                              "\nFTP_USER=maker\nFTP_PASSWORD=secret\n");
        return folder;
    }
    // The window over the simulated instruments, in edition 0; the test
    // ticks the progress window and every box answers OK.
    std::unique_ptr<TForm1> makeSimWindow() {
        TMainWindowSetup setup;
        setup.Library = &sim.library;
        setup.Control = &sim.control;
        setup.Pages = &pages;
        setup.Dialogs = &dialogs;
        setup.Edition = 0;
        setup.SplashMs = 0;
        auto form = std::make_unique<TForm1>(setup);
        form->DarkSettleMs = 0;
        form->UpdateTickMs = 3600 * 1000;
        form->UpdateSettleMs = 0;
        folders.boxes.NextAnswer = TMessageBoxes::Ok;
        return form;
    }

    TSimInstruments sim;
    QTemporaryDir serverRoot;
    std::unique_ptr<LoopbackServer> ftp;
    std::unique_ptr<VersionServer> version;
};

TEST_F(SimulatedFirmwareUpdate, AcceptedOfferUpdatesTheConnectedInstrument) {
    const auto instrument = sim.Attach("HT500N@0x107", 1);
    const fs::path folder = serve("2.4.0.1");
    const auto firmware = updatetest::goodImage(6000, 9, 7);
    updatetest::writeFile(folder / "HT500N-2.4.0.1.krv", firmware);
    updatetest::writeFile(folder / "home-bg.jpg", updatetest::text("picture"));
    auto form = makeSimWindow();
    ASSERT_TRUE(TSimInstruments::TwoPasses());
    connectFirst(*form);
    ASSERT_NE(form->PrscBar, nullptr) << folders.boxes.Shown.join(u'|').toStdString();
    EXPECT_EQ(form->StandardFirmware, 1);  // "FWVer:2.3.4"
    form->PrscBar->WaitForThread();
    form->PrscBar->Timer1Timer();
    EXPECT_EQ(
        folders.boxes.Shown,
        (QStringList{
            "The latest firmware of HT500N is available on Karvonel website!\nCurrent Version: "
            "2.3.4\nLast Version: 2.4.0.1",
            "Update Firmware: Update now?", "FW update finish, Please restart device."}));
    EXPECT_EQ(instrument->image(), firmware);
    EXPECT_EQ(instrument->file(u"/SYS1/home-bg.jpg"), updatetest::text("picture"));
    EXPECT_FALSE(fs::exists(UpdateDownloadFolder()));
    form->FormClose();
}

// The service answers "V2.4.0": the notice, the offer and the download all
// take the version the comparison read, 2.4.0, and the instrument takes the
// server's HT500N-2.4.0.krv.
TEST_F(SimulatedFirmwareUpdate, AnAnswerWithLettersIsOfferedAndFetchedAsItsVersion) {
    const auto instrument = sim.Attach("HT500N@0x107", 1);
    const auto firmware = updatetest::goodImage(6000, 9, 7);
    updatetest::writeFile(serve("V2.4.0") / "HT500N-2.4.0.krv", firmware);
    auto form = makeSimWindow();
    ASSERT_TRUE(TSimInstruments::TwoPasses());
    connectFirst(*form);
    ASSERT_NE(form->PrscBar, nullptr) << folders.boxes.Shown.join(u'|').toStdString();
    form->PrscBar->WaitForThread();
    form->PrscBar->Timer1Timer();
    EXPECT_EQ(
        folders.boxes.Shown,
        (QStringList{"The latest firmware of HT500N is available on Karvonel website!\n"
                     "Current Version: 2.3.4\nLast Version: 2.4.0",
                     "Update Firmware: Update now?", "FW update finish, Please restart device."}));
    EXPECT_EQ(instrument->image(), firmware);
    form->FormClose();
}

// The service answers "2.4" and its folder holds HT500N-2.4.0.krv only:
// the download fetches nothing the update can send, so no update starts,
// and an error box names the file looked for and says that the server
// holds no file for that version.
TEST_F(SimulatedFirmwareUpdate, AVersionTheServerHoldsNoFileForIsAnError) {
    const auto instrument = sim.Attach("HT500N@0x107", 1);
    updatetest::writeFile(serve("2.4") / "HT500N-2.4.0.krv", updatetest::goodImage(6000, 9, 7));
    auto form = makeSimWindow();
    ASSERT_TRUE(TSimInstruments::TwoPasses());
    connectFirst(*form);
    ASSERT_NE(form->PrscBar, nullptr) << folders.boxes.Shown.join(u'|').toStdString();
    form->PrscBar->WaitForThread();
    EXPECT_EQ(folders.boxes.Shown,
              (QStringList{"The latest firmware of HT500N is available on Karvonel website!\n"
                           "Current Version: 2.3.4\nLast Version: 2.4",
                           "Update Firmware: Update now?",
                           "HT500N-2.4.krv\nNo file for 2.4 of HT500N."}));
    EXPECT_EQ(folders.boxes.Kinds.last(), "error");
    EXPECT_FALSE(form->PrscBar->Updating());
    EXPECT_FALSE(form->UpdateOwnsInstrument());
    EXPECT_TRUE(instrument->image().empty());
    form->FormClose();
}

// The server holds the version's file, 20,000,000 bytes, over the 10 MiB
// the transfer takes: it is not fetched, no update starts, and the box and
// the log say that the file is too large (not that the server lacks it).
TEST_F(SimulatedFirmwareUpdate, AnImageTooLargeToSendIsNamedWithItsReason) {
    const auto instrument = sim.Attach("HT500N@0x107", 1);
    updatetest::writeFile(serve("2.4.0") / "HT500N-2.4.0.krv",
                          std::vector<std::uint8_t>(20000000, 0x5a));
    auto form = makeSimWindow();
    ASSERT_TRUE(TSimInstruments::TwoPasses());
    const LogLevel level = CurrentLogLevel();
    SetLogLevel(LogLevel::Info);
    testing::internal::CaptureStderr();
    connectFirst(*form);
    if (form->PrscBar) form->PrscBar->WaitForThread();
    const QString log = QString::fromStdString(testing::internal::GetCapturedStderr());
    SetLogLevel(level);
    ASSERT_NE(form->PrscBar, nullptr) << folders.boxes.Shown.join(u'|').toStdString();
    EXPECT_EQ(folders.boxes.Shown.value(2),
              "HT500N-2.4.0.krv\n2.4.0 of HT500N is too large (at most 10 MiB).");
    EXPECT_EQ(folders.boxes.Kinds.last(), "error");
    EXPECT_TRUE(log.contains(QLatin1String(
        "HT500N-2.4.0.krv: larger than the update can send (20000000 bytes, at most 10485760)")))
        << log.toStdString();
    EXPECT_FALSE(form->PrscBar->Updating());
    EXPECT_FALSE(form->UpdateOwnsInstrument());
    EXPECT_TRUE(instrument->image().empty());
    form->FormClose();
}

// The texts of an instrument's rows in the device tree.
QStringList treeRows(const TForm1& form, int instrument) {
    QStringList rows;
    const QTreeWidgetItem* top = form.tvDeviceList->topLevelItem(instrument);
    for (int i = 0; top && i < top->childCount(); ++i) rows << top->child(i)->text(0);
    return rows;
}

// Once its update has stopped sending, the simulated instrument restarts by
// itself, as a real one does: it leaves the bus, the connection ends, the
// hot-plug pass opens it again and the tree shows the firmware it reports;
// a new connect finds it up to date and offers nothing.
TEST_F(SimulatedFirmwareUpdate, TheUpdatedInstrumentRestartsWithItsNewFirmware) {
    const auto instrument = sim.Attach("HT500N@0x107", 1);
    auto firmware = updatetest::goodImage(6000, 9, 7);
    SimPutImageVersion(&firmware, "2.4.0");
    updatetest::writeFile(serve("2.4.0") / "HT500N-2.4.0.krv", firmware);
    auto form = makeSimWindow();
    ASSERT_TRUE(TSimInstruments::TwoPasses());
    connectFirst(*form);
    EXPECT_TRUE(treeRows(*form, 0).contains("FWVer:2.3.4"));
    ASSERT_NE(form->PrscBar, nullptr) << folders.boxes.Shown.join(u'|').toStdString();
    form->PrscBar->WaitForThread();
    form->PrscBar->Timer1Timer();
    ASSERT_EQ(folders.boxes.Shown.size(), 3);
    EXPECT_EQ(folders.boxes.Shown.last(), "FW update finish, Please restart device.");
    EXPECT_EQ(instrument->image(), firmware);
    // The restart, once the update has been idle: gone for a pass (the
    // connection ends), then back with the firmware it took.
    QElapsedTimer clock;
    clock.start();
    while (!(form->ConnectState == 0 && treeRows(*form, 0).contains("FWVer:2.4.0")) &&
           clock.elapsed() < 60000) {
        ASSERT_TRUE(TSimInstruments::TwoPasses());
        form->TimerDevRefreshTimer();
    }
    EXPECT_EQ(form->ConnectState, 0);
    ASSERT_EQ(form->tvDeviceList->topLevelItemCount(), 1);
    EXPECT_TRUE(treeRows(*form, 0).contains("FWVer:2.4.0"))
        << treeRows(*form, 0).join(u'|').toStdString();
    folders.boxes.Shown.clear();
    connectFirst(*form);
    EXPECT_EQ(form->ConnectState, 1);
    EXPECT_TRUE(folders.boxes.Shown.isEmpty()) << folders.boxes.Shown.join(u'|').toStdString();
    form->FormClose();
}

// Two simulated HT500N connected together, both with older firmware: the
// first one's offer, download and update, then, once that update has ended,
// the second one's; each instrument takes the firmware.
TEST_F(SimulatedFirmwareUpdate, EachInstrumentIsUpdatedInTurn) {
    const auto first = sim.Attach("HT500N@0x107", 1);
    const auto second = sim.Attach("HT500N@0x107", 2);
    const auto firmware = updatetest::goodImage(6000, 9, 7);
    updatetest::writeFile(serve("2.4.0") / "HT500N-2.4.0.krv", firmware);
    auto form = makeSimWindow();
    ASSERT_TRUE(TSimInstruments::TwoPasses());
    connectFirst(*form, true);
    ASSERT_EQ(form->ConnectedDevices.size(), 2u);
    ASSERT_NE(form->PrscBar, nullptr) << folders.boxes.Shown.join(u'|').toStdString();
    const QString notice = QStringLiteral(
        "The latest firmware of HT500N is available on Karvonel website!\nCurrent Version: "
        "2.3.4\nLast Version: 2.4.0");
    // Two are connected: each box names the instrument it means.
    const auto of = [](int n, const QString& text) {
        return QStringLiteral("SIM0000%1: ").arg(n) + text;
    };
    const QString offer = QStringLiteral("Update Firmware: Update now?");
    const QString finish = QStringLiteral("FW update finish, Please restart device.");
    EXPECT_EQ(folders.boxes.Shown, (QStringList{of(1, notice), of(1, offer)}));
    form->PrscBar->WaitForThread();
    EXPECT_EQ(first->image(), firmware);
    EXPECT_TRUE(second->image().empty());
    // The end of the first update brings the second instrument's turn.
    form->PrscBar->Timer1Timer();
    EXPECT_EQ(folders.boxes.Shown, (QStringList{of(1, notice), of(1, offer), of(1, finish),
                                                of(2, notice), of(2, offer)}));
    form->PrscBar->WaitForThread();
    form->PrscBar->Timer1Timer();
    EXPECT_EQ(folders.boxes.Shown, (QStringList{of(1, notice), of(1, offer), of(1, finish),
                                                of(2, notice), of(2, offer), of(2, finish)}));
    EXPECT_EQ(second->image(), firmware);
    form->FormClose();
}

// An HT500N offered 2.4.0 by a server that sends 4000 bytes a second: its
// 64 KiB image has begun to come (its part file holds bytes) when a test
// begins.
class SlowFirmwareDownload : public SimulatedFirmwareUpdate {
protected:
    void SetUp() override {
        SimulatedFirmwareUpdate::SetUp();
        instrument = sim.Attach("HT500N@0x107", 1);
        updatetest::writeFile(serve("2.4.0", 4000) / "HT500N-2.4.0.krv",
                              updatetest::goodImage(65536, 9, 7));
        form = makeSimWindow();
        ASSERT_TRUE(TSimInstruments::TwoPasses());
        connectFirst(*form);
        ASSERT_NE(form->PrscBar, nullptr) << folders.boxes.Shown.join(u'|').toStdString();
        ASSERT_TRUE(serveUntil([] { return sizeOf(partFile()) > 0; }));
        ASSERT_TRUE(form->PrscBar->Downloading());
    }
    void TearDown() override {
        form.reset();
        SimulatedFirmwareUpdate::TearDown();
    }

    std::shared_ptr<SimSpectrometer> instrument;
    std::unique_ptr<TForm1> form;
};

// The download runs with the window answering: a close and a Disconnect
// meanwhile are refused with their reasons; the progress window's Cancel
// ends the download and says so, what it fetched stays for the next try,
// nothing is sent and the instrument is free again.
TEST_F(SlowFirmwareDownload, TheWindowAnswersAndTheCancelEndsIt) {
    TPrscBar& bar = *form->PrscBar;
    EXPECT_TRUE(bar.btnCancel->isVisible());
    EXPECT_EQ(bar.btnCancel->text(), "Cancel");
    folders.boxes.Shown.clear();
    EXPECT_FALSE(form->close());
    form->btnDisconnectClick();
    EXPECT_EQ(form->ConnectState, 1);
    EXPECT_EQ(folders.boxes.Shown, (QStringList{"An update runs.", "Disconnect refused."}));
    bar.btnCancel->click();
    ASSERT_TRUE(serveUntil([&] { return !bar.Updating(); }));
    EXPECT_EQ(folders.boxes.Shown,
              (QStringList{"An update runs.", "Disconnect refused.", "Download cancelled."}));
    EXPECT_GT(sizeOf(partFile()), 0u);
    EXPECT_LT(sizeOf(partFile()), 65536u);
    EXPECT_FALSE(bar.isVisible());
    EXPECT_FALSE(form->UpdateOwnsInstrument());
    EXPECT_TRUE(instrument->image().empty());
    EXPECT_TRUE(form->close());
}

// The progress window's own close (Alt+F4 while it has focus) during the
// download is its Cancel: the window stays until the download has ended,
// then the box says so; nothing is sent.
TEST_F(SlowFirmwareDownload, ItsOwnCloseIsTheCancel) {
    TPrscBar& bar = *form->PrscBar;
    folders.boxes.Shown.clear();
    EXPECT_FALSE(bar.close());
    EXPECT_TRUE(bar.isVisible());
    ASSERT_TRUE(serveUntil([&] { return !bar.Updating(); }));
    EXPECT_EQ(folders.boxes.Shown, QStringList{"Download cancelled."});
    EXPECT_FALSE(bar.isVisible());
    EXPECT_FALSE(form->UpdateOwnsInstrument());
    EXPECT_TRUE(instrument->image().empty());
}

// The program's end during the download: it stops, what it fetched stays
// for the next try, no update begins, nothing is shown, and the log names
// the file it cut as it names a cut transfer.
TEST_F(SlowFirmwareDownload, TheProgramsEndCutsItAndLogsIt) {
    const QString log = terminationLog(*form);
    EXPECT_TRUE(log.contains(
        QStringLiteral("[update] termination: firmware download cut: HT500N-2.4.0.krv was being "
                       "fetched (what was fetched stays for the next try); no update began")))
        << log.toStdString();
    EXPECT_FALSE(form->LibraryRunning());
    EXPECT_FALSE(form->PrscBar->Updating());
    EXPECT_GT(sizeOf(partFile()), 0u);
    EXPECT_TRUE(instrument->image().empty());
    EXPECT_EQ(folders.boxes.Shown.size(), 2) << folders.boxes.Shown.join(u'|').toStdString();
}

// Holds the instrument's image transfer in its first piece until opened.
class TransferGate {
public:
    // Held at the reply of the image's piece `atPiece` (of 1024 bytes).
    explicit TransferGate(SimSpectrometer& sim, int atPiece = 0) : sim_(sim) {
        sim.setObserver([this, atPiece](std::uint16_t, int piece) {
            if (piece != atPiece) return;
            std::unique_lock<std::mutex> l(m_);
            entered_ = true;
            cv_.notify_all();
            cv_.wait(l, [this] { return open_; });
        });
    }
    ~TransferGate() {
        open();
        sim_.setObserver(nullptr);
    }
    // Serves the window's events meanwhile (the download's end starts the
    // transfer on the window thread).
    bool waitEntered() {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000) {
            {
                std::unique_lock<std::mutex> l(m_);
                if (cv_.wait_for(l, std::chrono::milliseconds(5), [this] { return entered_; }))
                    return true;
            }
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return false;
    }
    void open() {
        std::lock_guard<std::mutex> l(m_);
        open_ = true;
        cv_.notify_all();
    }

private:
    SimSpectrometer& sim_;
    std::mutex m_;  // guards entered_ and open_
    std::condition_variable cv_;
    bool entered_ = false;
    bool open_ = false;
};

// The gauge of the transfer shows the share of the image sent: held at the
// reply of the 33rd of its 64 pieces, 32 KiB of the 64 KiB have gone, a
// quarter of the transfer (whose second half is the instrument's writing).
TEST_F(SimulatedFirmwareUpdate, TheGaugeFollowsTheBytesSent) {
    const auto instrument = sim.Attach("HT500N@0x107", 1);
    const auto firmware = updatetest::goodImage(65536, 9, 7);
    updatetest::writeFile(serve("2.4.0") / "HT500N-2.4.0.krv", firmware);
    TransferGate gate(*instrument, 32);
    auto form = makeSimWindow();
    ASSERT_TRUE(TSimInstruments::TwoPasses());
    connectFirst(*form);
    ASSERT_NE(form->PrscBar, nullptr) << folders.boxes.Shown.join(u'|').toStdString();
    ASSERT_TRUE(gate.waitEntered());
    for (int tick = 0; tick < 3; ++tick) {
        form->PrscBar->Timer1Timer();
        EXPECT_EQ(form->PrscBar->GaugeValue(), 25);
        EXPECT_EQ(form->PrscBar->sGauge1->text(), QStringLiteral("25%"));
    }
    gate.open();
    form->PrscBar->WaitForThread();
    form->PrscBar->Timer1Timer();
    EXPECT_EQ(form->PrscBar->GaugeValue(), 100);
    EXPECT_EQ(instrument->image(), firmware);
    form->FormClose();
}

// An HT500N offered 2.4.0, whose image transfer waits at the gate, and the
// window over it with its pages built.
class GatedFirmwareUpdate : public SimulatedFirmwareUpdate {
protected:
    void SetUp() override {
        SimulatedFirmwareUpdate::SetUp();
        instrument = sim.Attach("HT500N@0x107", 1);
        firmware = updatetest::goodImage(6000, 9, 7);
        updatetest::writeFile(serve("2.4.0") / "HT500N-2.4.0.krv", firmware);
        gate_ = std::make_unique<TransferGate>(*instrument);
        form = makeSimWindow();
        form->FinishPageBuilding();
        ASSERT_NE(pages.View, nullptr);
    }
    void TearDown() override {
        // The update ends before the window that joins it goes.
        if (gate_) gate_->open();
        form.reset();
        gate_.reset();
        SimulatedFirmwareUpdate::TearDown();
    }

    std::shared_ptr<SimSpectrometer> instrument;
    std::vector<std::uint8_t> firmware;
    std::unique_ptr<TransferGate> gate_;
    std::unique_ptr<TForm1> form;
};

// A close or a Disconnect while the update sends is refused with its
// reason, before any question about unsaved captures, and the instrument
// takes the whole image; the update's end box comes, and only after it may
// the close ask.
TEST_F(GatedFirmwareUpdate, ACloseDuringTheUpdateIsRefusedWithItsReason) {
    TransferGate& gate = *gate_;
    pages.View->Unsaved = 2;
    ASSERT_TRUE(TSimInstruments::TwoPasses());
    connectFirst(*form);
    ASSERT_NE(form->PrscBar, nullptr) << folders.boxes.Shown.join(u'|').toStdString();
    ASSERT_TRUE(gate.waitEntered());
    folders.boxes.Shown.clear();
    EXPECT_FALSE(form->close());
    // Disconnect too: the instrument stays connected.
    form->btnDisconnectClick();
    EXPECT_EQ(form->ConnectState, 1);
    EXPECT_EQ(folders.boxes.Shown, (QStringList{"An update runs.", "Disconnect refused."}));
    EXPECT_TRUE(form->LibraryRunning());
    gate.open();
    // The thread has ended, its end box not shown yet: still refused.
    form->PrscBar->WaitForThread();
    EXPECT_FALSE(form->close());
    form->PrscBar->Timer1Timer();
    EXPECT_EQ(folders.boxes.Shown,
              (QStringList{"An update runs.", "Disconnect refused.", "An update runs.",
                           "FW update finish, Please restart device."}));
    EXPECT_EQ(instrument->image(), firmware);
    // Now the close asks about the captures (cancelled: the window stays).
    folders.boxes.NextAnswer = TMessageBoxes::Cancel;
    EXPECT_FALSE(form->close());
    EXPECT_EQ(folders.boxes.Shown.last(), "Confirm: 2 not saved. Close?");
    pages.View->Unsaved = 0;
    EXPECT_TRUE(form->close());
}

// The program's end (a termination signal) during an update: the file being
// sent ends whole before the instrument library shuts down, with the window
// served (painted) meanwhile, no further file is begun, and the log names
// what the update did not send.
TEST_F(SimulatedFirmwareUpdate, TheProgramsEndWaitsForTheFileBeingSentAndLogsTheCut) {
    const auto instrument = sim.Attach("HT500N@0x107", 1);
    const fs::path folder = serve("2.4.0");
    const auto firmware = updatetest::goodImage(6000, 9, 7);
    updatetest::writeFile(folder / "HT500N-2.4.0.krv", firmware);
    // Sent after the firmware (the files go in the order of their names).
    updatetest::writeFile(folder / "usb.jpg", updatetest::text("picture"));
    TransferGate gate(*instrument);
    auto form = makeSimWindow();
    ASSERT_TRUE(TSimInstruments::TwoPasses());
    connectFirst(*form);
    ASSERT_NE(form->PrscBar, nullptr) << folders.boxes.Shown.join(u'|').toStdString();
    ASSERT_TRUE(gate.waitEntered());
    TPrscBar* bar = form->PrscBar;
    // The window's events are served while it waits for the file being sent
    // (it is painted): a timer of the window notes it.
    std::atomic<bool> served{false};
    QTimer window;
    window.setInterval(1);
    QObject::connect(&window, &QTimer::timeout, &window, [&] {
        if (bar->CutRequested()) served = true;
    });
    window.start();
    // The transfer goes on once the end has told the update to stop and the
    // window has served an event (or after ten seconds without one).
    std::atomic<bool> servedBeforeTheFileEnded{false};
    std::thread opener([&] {
        while (!bar->CutRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        for (int i = 0; i < 10000 && !served; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        servedBeforeTheFileEnded = served.load();
        gate.open();
    });
    const QString log = terminationLog(*form);
    opener.join();
    EXPECT_TRUE(servedBeforeTheFileEnded);
    EXPECT_FALSE(form->LibraryRunning());
    EXPECT_EQ(instrument->image(), firmware);
    EXPECT_FALSE(instrument->hasFile(u"/SYS1/usb.jpg")) << log.toStdString();
    EXPECT_EQ(bar->State().Phase.load(), UpdatePhase::Cut);
    EXPECT_TRUE(log.contains(QStringLiteral(
        "[update] termination: firmware update cut: the update was cut before its end; not "
        "sent: usb.jpg")))
        << log.toStdString();
    // Nothing is shown: no one may be there to answer.
    EXPECT_EQ(folders.boxes.Shown.size(), 2) << folders.boxes.Shown.join(u'|').toStdString();
}

// The offer waits while a continuous capture runs, and comes when it ends.
// While the update owns the instrument, every route that sends it the
// commands of a capture or a dark is refused at once with the reason, never
// waiting for the transfer nor sending between its files; the instrument
// takes the whole image.
TEST_F(GatedFirmwareUpdate, TheOfferWaitsForTheRunAndTheUpdateRefusesCaptures) {
    TransferGate& gate = *gate_;
    pages.View->SetContinuousCapture(1);
    ASSERT_TRUE(TSimInstruments::TwoPasses());
    connectFirst(*form);
    const auto serve = [](int ms) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    serve(300);
    EXPECT_TRUE(folders.boxes.Shown.isEmpty()) << folders.boxes.Shown.join(u'|').toStdString();
    EXPECT_EQ(form->PrscBar, nullptr);
    pages.View->SetContinuousCapture(0);
    QElapsedTimer clock;
    clock.start();
    while (!form->PrscBar && clock.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_NE(form->PrscBar, nullptr);
    EXPECT_EQ(folders.boxes.Shown.size(), 2) << folders.boxes.Shown.join(u'|').toStdString();
    EXPECT_TRUE(form->UpdateOwnsInstrument());
    ASSERT_TRUE(gate.waitEntered());

    // The routes meanwhile, each on a thread of its own as the pages run
    // them: refused, they never wait for the transfer.
    TDeviceApiDispatch api;
    SetDispatchDevices(&api);
    TEngineHooks hooks = EngineHooks();
    const TEngineHooks saved = hooks;
    hooks.ComputeAll = &SpcComputeAll;
    SetEngineHooks(hooks);
    const int index = api.IndexOf(form->ConnectedDevices.at(0));
    ASSERT_GE(index, 0);
    // The serial text the pages keep of the instrument.
    std::string serial;
    if (const TDeviceGuard held = DevHoldByIndex(index))
        serial.assign(held->Serial, strnlen(held->Serial, sizeof held->Serial));
    ASSERT_FALSE(serial.empty());
    const auto refusedCapture = [](bool captured, TCaptureRefusal refusal) {
        return !captured && refusal == TCaptureRefusal::Updating;
    };
    const struct {
        const char* route;
        std::function<bool(TMeasureResult*)> refused;
    } routes[] = {
        {"one instrument's capture (checker, binning, TM-30, transmission)",
         [&](TMeasureResult* record) {
             TCaptureRefusal refusal = TCaptureRefusal::None;
             const bool captured = MeasureDevice(index, record, 1, 0, 1, &refusal);
             return refusedCapture(captured, refusal);
         }},
        {"the capture of the view's instruments (continuous, log, sync mode)",
         [&](TMeasureResult* record) {
             std::uint8_t result = 0;
             MeasureDevicesSync(&index, &result, &record, 1, 1, 0, 1, 10000);
             return result == kCaptureUpdating;
         }},
        {"the view's averaged capture",
         [&](TMeasureResult* record) {
             TCaptureRefusal refusal = TCaptureRefusal::None;
             const TDeviceGuard held = DevHoldBySerial(serial.c_str());
             const bool captured = held && MeasureAveraged(held.get(), record, 1, 0, 3, &refusal);
             return refusedCapture(captured, refusal);
         }},
        {"the dark calibration of the window",
         [&](TMeasureResult*) {
             std::vector<std::uint8_t> outcomes;
             const bool done = sim.control.DarkCalibrateDevices({index}, &outcomes);
             return !done && outcomes == std::vector<std::uint8_t>{kCaptureUpdating};
         }},
        {"the dark calibration without the capture tasks",
         [&](TMeasureResult*) {
             SetDispatchDevices(nullptr);
             std::vector<std::uint8_t> outcomes;
             const bool done = sim.control.DarkCalibrateDevices({index}, &outcomes);
             SetDispatchDevices(&api);
             return !done && outcomes == std::vector<std::uint8_t>{kCaptureUpdating};
         }},
    };
    std::vector<TMeasureResult*> records;
    std::vector<std::future<bool>> runs;
    for (const auto& r : routes) {
        SCOPED_TRACE(r.route);
        records.push_back(SpcNewResult());
        runs.push_back(std::async(std::launch::async, r.refused, records.back()));
        // A route that waits for the transfer is left waiting: the gate opens
        // once every route has had its turn.
        EXPECT_EQ(runs.back().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    }
    gate.open();
    for (std::size_t i = 0; i < runs.size(); ++i) EXPECT_TRUE(runs[i].get()) << routes[i].route;
    for (TMeasureResult* record : records) SpcFreeResult(record);
    SetEngineHooks(saved);
    SetDispatchDevices(nullptr);

    form->PrscBar->WaitForThread();
    form->PrscBar->Timer1Timer();
    EXPECT_EQ(folders.boxes.Shown.last(), "FW update finish, Please restart device.");
    EXPECT_EQ(instrument->image(), firmware);
    EXPECT_FALSE(form->UpdateOwnsInstrument());
    form->FormClose();
}

// The progress window's own close during the transfer is refused with its
// reason (the transfer cannot be cut), and the window stays. Once the
// transfer has ended while another box holds the end box back, the window
// says that it has ended; the end box follows that box.
TEST_F(GatedFirmwareUpdate, ItsOwnCloseIsRefusedDuringTheTransfer) {
    ASSERT_TRUE(TSimInstruments::TwoPasses());
    connectFirst(*form);
    ASSERT_NE(form->PrscBar, nullptr) << folders.boxes.Shown.join(u'|').toStdString();
    ASSERT_TRUE(gate_->waitEntered());
    TPrscBar& bar = *form->PrscBar;
    folders.boxes.Shown.clear();
    folders.boxes.Kinds.clear();
    EXPECT_FALSE(bar.close());
    EXPECT_TRUE(bar.isVisible());
    EXPECT_EQ(folders.boxes.Shown, QStringList{"It closes by itself."});
    gate_->open();
    bar.WaitForThread();
    QString title;
    int gauge = 0;
    folders.boxes.WhileOpen = [&](const QString& text) {
        if (text != QStringLiteral("A box of a page.")) return;
        bar.Timer1Timer();
        title = bar.windowTitle();
        gauge = bar.GaugeValue();
    };
    MessageBoxes().ShowWarning(QStringLiteral("A box of a page."));
    folders.boxes.WhileOpen = nullptr;
    EXPECT_EQ(title, "HT500N-2.4.0.krv  transfer ended");
    EXPECT_EQ(gauge, 100);
    EXPECT_TRUE(bar.isVisible());
    bar.Timer1Timer();
    EXPECT_EQ(folders.boxes.Shown, (QStringList{"It closes by itself.", "A box of a page.",
                                                "FW update finish, Please restart device."}));
    EXPECT_EQ(folders.boxes.Kinds, (QStringList{"warning", "warning", "information"}));
    EXPECT_FALSE(bar.isVisible());
    EXPECT_EQ(instrument->image(), firmware);
}

// The box of a settings file that cannot be written, asked for by another
// thread while a box is open: it waits in the queue of boxes and opens once
// that box has closed.
TEST_F(FirmwareCheckOnConnect, TheSettingsWriteFailureFromAnotherThreadWaitsItsTurn) {
    auto form = makeWindow(0);
    const QString missing = QDir(folders.config.path()).filePath("gone/lumora.ini");
    QStringList shownWhileOpen;
    folders.boxes.WhileOpen = [&](const QString& text) {
        if (text != QStringLiteral("An offer.")) return;
        std::thread writer([&] { IniFile(missing).writeString("S", "K", "V"); });
        writer.join();
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 300) QApplication::processEvents(QEventLoop::AllEvents, 10);
        shownWhileOpen = folders.boxes.Shown;
    };
    MessageBoxes().ShowMessage(QStringLiteral("An offer."));
    folders.boxes.WhileOpen = nullptr;
    EXPECT_EQ(shownWhileOpen, QStringList{"An offer."});
    ASSERT_TRUE(serveUntil([&] { return folders.boxes.Shown.size() == 2; }));
    EXPECT_TRUE(folders.boxes.Shown[1].startsWith("Saving failed.\n" + missing))
        << folders.boxes.Shown.join(u'|').toStdString();
}

const QString kHt500nNotice = QStringLiteral(
    "The latest firmware of HT500N is available on Karvonel website!\nCurrent Version: "
    "2.3.4\nLast Version: 2.4.0");
const QString kUpdateNow = QStringLiteral("Update Firmware: Update now?");
const QString kFinish = QStringLiteral("FW update finish, Please restart device.");

// A box open when the check's answer comes (the log's "Logging has
// stopped.", any box): the offer waits for it to close, then comes.
TEST_F(GatedFirmwareUpdate, TheOfferWaitsForABoxOpenBeforeIt) {
    ASSERT_TRUE(TSimInstruments::TwoPasses());
    form->TimerDevRefreshTimer();
    ASSERT_GT(form->tvDeviceList->topLevelItemCount(), 0);
    form->tvDeviceList->setCurrentItem(form->tvDeviceList->topLevelItem(0));
    form->btnConnectClick();
    ASSERT_EQ(form->ConnectState, 1);
    int ticks = 0;
    QObject::connect(form->TimerDevRefresh, &QTimer::timeout, form.get(), [&] {
        if (!form->FirmwareCheckRunning()) ++ticks;
    });
    QStringList openedInside;
    bool inside = false;
    folders.boxes.WhileOpen = [&](const QString& text) {
        if (inside) {
            openedInside << text;
            return;
        }
        inside = true;
        EXPECT_TRUE(serveUntil([&] { return ticks >= 3; }));
        inside = false;
    };
    MessageBoxes().ShowMessage(QStringLiteral("Logging has stopped."));
    folders.boxes.WhileOpen = nullptr;
    EXPECT_TRUE(openedInside.isEmpty()) << openedInside.join(u'|').toStdString();
    ASSERT_TRUE(serveUntil([&] { return form->PrscBar != nullptr; }));
    EXPECT_EQ(folders.boxes.Shown,
              (QStringList{"Logging has stopped.", kHt500nNotice, kUpdateNow}));
}

// Whether the answer of the check made during the update comes before its
// end (true) or after it.
class OfferDuringTheUpdate : public GatedFirmwareUpdate,
                             public testing::WithParamInterface<bool> {};

// A check made while the instrument takes its update (a new connect after
// it was plugged again asks once more, and the instrument still reports
// 2.3.4) offers nothing once the update has ended, whether its answer came
// during the update or after its end: the restart's next check decides.
TEST_P(OfferDuringTheUpdate, IsDroppedWhenTheUpdateEnds) {
    ASSERT_TRUE(TSimInstruments::TwoPasses());
    connectFirst(*form);
    ASSERT_NE(form->PrscBar, nullptr) << folders.boxes.Shown.join(u'|').toStdString();
    ASSERT_TRUE(gate_->waitEntered());
    form->StartFirmwareVersionCheck();
    if (GetParam()) {
        ASSERT_TRUE(serveUntil([&] { return !form->FirmwareCheckRunning(); }));
    }
    gate_->open();
    form->PrscBar->WaitForThread();
    form->PrscBar->Timer1Timer();
    ASSERT_TRUE(serveUntil([&] { return !form->FirmwareCheckRunning(); }));
    // A few ticks of the window more.
    int ticks = 0;
    QObject::connect(form->TimerDevRefresh, &QTimer::timeout, form.get(), [&] { ++ticks; });
    ASSERT_TRUE(serveUntil([&] { return ticks >= 3; }));
    EXPECT_EQ(folders.boxes.Shown, (QStringList{kHt500nNotice, kUpdateNow, kFinish}));
    EXPECT_EQ(instrument->image(), firmware);
}

INSTANTIATE_TEST_SUITE_P(AnsweredDuringOrAfterIt, OfferDuringTheUpdate, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "During" : "After");
                         });

// What a box, dialog or wait open during an update does while it is open.
struct OpenBox {
    std::function<void()> Enter;      // it counts as open (window thread)
    std::function<void()> EndUpdate;  // the update's transfer goes on to its end (any thread)
    std::function<bool()> Ticked;     // the window has ticked since the update ended (any thread)
    std::function<void()> WhileOpen;  // all three, serving the window's events meanwhile
};

// A box, dialog or wait that can open during an update.
struct OpenDuringTheUpdate {
    const char* name;
    // Opens it; a box of its own (text `box`) runs OpenBox::WhileOpen while open.
    std::function<void(TForm1& form, const OpenBox& open)> open;
    QString box;
};

void PrintTo(const OpenDuringTheUpdate& row, std::ostream* out) { *out << row.name; }

class OneBoxAtATime : public GatedFirmwareUpdate,
                      public testing::WithParamInterface<OpenDuringTheUpdate> {};

// Every box that can open during an update (the close's and Disconnect's
// refusals, a page's box such as a capture refused or "Logging has
// stopped.", a dialog, a wait on a worker): while it is open the update
// ends and the software check's answer waits, and neither the update's end
// box nor the software question opens over it; once it has closed they come
// one after the other.
TEST_P(OneBoxAtATime, NothingOpensOverABoxOpenDuringTheUpdate) {
    const OpenDuringTheUpdate& row = GetParam();
    form->UpdateTickMs = 20;
    ASSERT_TRUE(TSimInstruments::TwoPasses());
    connectFirst(*form);
    ASSERT_NE(form->PrscBar, nullptr) << folders.boxes.Shown.join(u'|').toStdString();
    ASSERT_TRUE(gate_->waitEntered());
    form->StartSoftwareUpdateCheck();
    ASSERT_TRUE(serveUntil([&] { return form->SoftwareAnswerWaiting(); }));
    folders.boxes.Shown.clear();
    folders.boxes.NextAnswer = TMessageBoxes::Cancel;
    // Ticks of the progress window and of the device refresh after the
    // update's thread has ended.
    std::atomic<int> barTicks{0}, refreshTicks{0};
    TPrscBar* bar = form->PrscBar;
    QObject::connect(bar->Timer1, &QTimer::timeout, form.get(), [&] {
        if (!bar->Running()) ++barTicks;
    });
    QObject::connect(form->TimerDevRefresh, &QTimer::timeout, form.get(), [&] {
        if (!bar->Running()) ++refreshTicks;
    });
    bool inside = false;
    QStringList openedInside;
    OpenBox open;
    open.Enter = [&] { inside = true; };
    open.EndUpdate = [this] { gate_->open(); };
    open.Ticked = [&] { return barTicks >= 1 && refreshTicks >= 3; };
    open.WhileOpen = [&] {
        open.Enter();
        open.EndUpdate();
        EXPECT_TRUE(serveUntil(open.Ticked));
    };
    folders.boxes.WhileOpen = [&](const QString& text) {
        if (inside)
            openedInside << text;
        else if (text == row.box)
            open.WhileOpen();
    };
    row.open(*form, open);
    inside = false;
    EXPECT_TRUE(open.Ticked());
    EXPECT_TRUE(openedInside.isEmpty()) << openedInside.join(u'|').toStdString();
    ASSERT_TRUE(serveUntil([&] { return !form->SoftwareCheckRunning(); }));
    QStringList expected = {kFinish, "Information: Download it?"};
    if (!row.box.isEmpty()) expected.prepend(row.box);
    EXPECT_EQ(folders.boxes.Shown, expected);
    EXPECT_EQ(instrument->image(), firmware);
    folders.boxes.WhileOpen = nullptr;
}

INSTANTIATE_TEST_SUITE_P(
    EveryBox, OneBoxAtATime,
    testing::Values(
        OpenDuringTheUpdate{"TheClosesRefusal", [](TForm1& form, const OpenBox&) { form.close(); },
                            "An update runs."},
        OpenDuringTheUpdate{"TheDisconnectsRefusal",
                            [](TForm1& form, const OpenBox&) { form.btnDisconnectClick(); },
                            "Disconnect refused."},
        OpenDuringTheUpdate{"APagesBox",
                            [](TForm1&, const OpenBox&) {
                                MessageBoxes().ShowWarning(QStringLiteral("Capture refused."));
                            },
                            "Capture refused."},
        // The settings dialog, a file dialog: any modal window.
        OpenDuringTheUpdate{"ADialog",
                            [](TForm1& form, const OpenBox& open) {
                                QDialog dialog(&form);
                                QTimer::singleShot(0, &dialog, [&] {
                                    open.WhileOpen();
                                    dialog.accept();
                                });
                                dialog.exec();
                            },
                            ""},
        OpenDuringTheUpdate{"AWaitOnAWorker",
                            [](TForm1&, const OpenBox& open) {
                                open.Enter();
                                RunOffWindowThread([&open] {
                                    open.EndUpdate();
                                    for (int i = 0; i < 60000 && !open.Ticked(); ++i)
                                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                });
                            },
                            ""}),
    [](const testing::TestParamInfo<OpenDuringTheUpdate>& info) {
        return std::string(info.param.name);
    });

// A firmware server that takes the connection and never answers: the
// download runs off the window thread, whose events go on (a timer of the
// window sees the progress window name the download), and the program's end
// stops it without a box; a download that runs out of time says so.
TEST_F(FirmwareCheckOnConnect, ADownloadFromASilentServerHoldsNothingUp) {
    SilentServer silentFtp;
    ASSERT_TRUE(silentFtp.running());
    VersionServer version("HT500N=2.4.0");
    ASSERT_TRUE(version.running());
    folders.WriteSettings(version.settings() + "FTP_HOST=127.0.0.1\nFTP_PORT=" +
                          QByteArray::number(silentFtp.port()) + "\nFTP_USER=maker\n");
    const QStringList asked = {
        "The latest firmware of HT500N is available on Karvonel website!\nCurrent Version: "
        "2.0\nLast Version: 2.4.0",
        "Update Firmware: Update now?"};
    const struct {
        const char* name;
        long timeoutMs;
        bool endProgram;
        QStringList boxes;
    } cases[] = {
        {"the program ends", 20000, true, asked},
        {"the time limit", 300, false,
         asked + QStringList{"Firmware download failed: firmware server: Timeout was reached"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        library.Devices.clear();
        folders.boxes.Shown.clear();
        folders.boxes.NextAnswer = TMessageBoxes::Ok;
        auto form = makeWindow(0);
        form->UpdateRequestTimeoutMs = c.timeoutMs;
        add("HT500N", "FWVer:2.0");
        QString seen;  // the progress window's title while the download runs
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
            if (!seen.isEmpty() || !form->PrscBar || !form->PrscBar->isVisible()) return;
            seen = form->PrscBar->windowTitle();
            if (c.endProgram) ProgramEnding().store(true);
        });
        watch.start();
        connectFirst(*form);
        // The download runs with the window answering until it ends.
        QElapsedTimer clock;
        clock.start();
        while (form->PrscBar && form->PrscBar->Updating() && clock.elapsed() < 60000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        watch.stop();
        ProgramEnding().store(false);
        if (c.endProgram) {
            EXPECT_EQ(seen, QStringLiteral("HT500N-2.4.0.krv  downloading..."));
        }
        EXPECT_EQ(folders.boxes.Shown, c.boxes);
        ASSERT_NE(form->PrscBar, nullptr);
        EXPECT_FALSE(form->PrscBar->isVisible());
        EXPECT_FALSE(form->PrscBar->Running());
    }
}

// A version server that takes the connection and never answers (a socket
// the test listens on at 127.0.0.1 and never reads): the connect is
// complete at once, the window goes on handling its events while the check
// waits, and closing the window ends the check.
TEST_F(FirmwareCheckOnConnect, ASilentServerHoldsNothingUp) {
    SilentServer silent;
    ASSERT_TRUE(silent.running());
    folders.WriteSettings(silent.settings());
    auto form = makeWindow(0);
    add("HT500N", "FWVer:2.0");
    form->TimerDevRefreshTimer();
    ASSERT_GT(form->tvDeviceList->topLevelItemCount(), 0);
    form->tvDeviceList->setCurrentItem(form->tvDeviceList->topLevelItem(0));
    form->btnConnectClick();
    EXPECT_EQ(form->ConnectState, 1);
    EXPECT_TRUE(form->FirmwareCheckRunning());  // the server has not answered
    bool ticked = false;
    QTimer::singleShot(100, form.get(), [&ticked] { ticked = true; });
    QElapsedTimer clock;
    clock.start();
    while (!ticked && clock.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(ticked);
    EXPECT_TRUE(form->FirmwareCheckRunning());
    EXPECT_TRUE(folders.boxes.Shown.isEmpty());
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->FirmwareCheckRunning());
    EXPECT_TRUE(folders.boxes.Shown.isEmpty());
}

// Under -v each answer of the version service leaves one line that names
// the server and what it did: a refused connection, a server that stays
// silent past the request's time limit, and an answer.
TEST_F(FirmwareCheckOnConnect, EachOutcomeOfTheVersionQueryIsLoggedWithItsServer) {
    VersionServer answering("HT500N=2.1.0.3");
    ASSERT_TRUE(answering.running());
    SilentServer silent;
    ASSERT_TRUE(silent.running());
    int refusedPort = 0;
    {
        VersionServer gone;
        refusedPort = gone.port();
    }
    ASSERT_GT(refusedPort, 0);
    const struct {
        QByteArray settings;
        int port;
        const char* outcome;
    } cases[] = {
        {"[UPDATE_SERVER]\nVERSION_HOST=127.0.0.1\nVERSION_PORT=" +
             QByteArray::number(refusedPort) + "\n",
         refusedPort, "refused the connection"},
        {silent.settings(), silent.port(), "gave no answer within 300 ms"},
        {answering.settings(), answering.port(), "answered version 2.1.0.3"},
    };
    const LogLevel level = CurrentLogLevel();
    SetLogLevel(LogLevel::Info);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outcome);
        folders.WriteSettings(c.settings);
        library.Devices.clear();
        folders.boxes.NextAnswer = TMessageBoxes::Cancel;
        auto form = makeWindow(0);
        form->UpdateRequestTimeoutMs = 300;
        add("HT500N", "FWVer:2.0.1");
        testing::internal::CaptureStderr();
        connectFirst(*form);
        const QString log = QString::fromStdString(testing::internal::GetCapturedStderr());
        QStringList lines;
        for (const QString& line : log.split(u'\n'))
            if (line.contains(QLatin1String("version query"))) lines << line;
        EXPECT_EQ(lines, QStringList{QStringLiteral("lumora info [update] version query FIRMWARE "
                                                    "\"HT500N\" to \"127.0.0.1\" port %1: %2")
                                         .arg(c.port)
                                         .arg(QLatin1String(c.outcome))});
    }
    SetLogLevel(level);
}

// Two HT500N@0x107 connected together (SIM00001 and SIM00002), both with
// older firmware than the server's 2.4.0, and the window over them with its
// pages built.
class TwoInstruments : public SimulatedFirmwareUpdate {
protected:
    void SetUp() override {
        SimulatedFirmwareUpdate::SetUp();
        folders.WriteLanguage(
            "[ENG]\nM_DO_UPDATEFW=Update now?\nM_INFORMATION=Information\n"
            "M_UPDATE_CLOSE_REFUSED=An update runs.\nM_CANCEL=Cancel\n"
            "M_UPDATE_INSTRUMENT_BUSY=The instrument takes an update.\n"
            "M_CAPTURE_UPDATING=It takes an update.\nM_DEV_CONNECTED=connected\n");
        first = sim.Attach("HT500N@0x107", 1);
        second = sim.Attach("HT500N@0x107", 2);
        firmware = updatetest::goodImage(6000, 9, 7);
        SimPutImageVersion(&firmware, "2.4.0");
        updatetest::writeFile(serve("2.4.0") / "HT500N-2.4.0.krv", firmware);
        form = makeSimWindow();
        form->FinishPageBuilding();
        ASSERT_NE(pages.View, nullptr);
    }
    void TearDown() override {
        if (gate) gate->open();
        form.reset();
        gate.reset();
        SimulatedFirmwareUpdate::TearDown();
    }
    // The connected device of an instrument (null: not connected).
    TDevice* connected(const SimSpectrometer& instrument) {
        for (TDevice* d : form->ConnectedDevices)
            if (sim.library.Facts(d).UsbSerial == QByteArray::fromStdString(instrument.usbSerial()))
                return d;
        return nullptr;
    }
    // The tree's top row of an instrument (its serial, perhaps with the mark).
    QString treeRow(const QString& serial) const {
        for (int i = 0; i < form->tvDeviceList->topLevelItemCount(); ++i)
            if (form->tvDeviceList->topLevelItem(i)->text(0).startsWith(serial))
                return form->tvDeviceList->topLevelItem(i)->text(0);
        return QString();
    }
    QString marked(const QString& serial) const {
        return serial + u'(' + form->MessageText(QStringLiteral("M_DEV_CONNECTED")) + u')';
    }
    // Hot-plug passes and window ticks until done() holds (at most a minute).
    bool tickUntil(const std::function<bool()>& done) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 60000) {
            if (!TSimInstruments::TwoPasses()) return false;
            form->TimerDevRefreshTimer();
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return done();
    }

    std::shared_ptr<SimSpectrometer> first, second;
    std::vector<std::uint8_t> firmware;
    std::unique_ptr<TransferGate> gate;
    std::unique_ptr<TForm1> form;
};

const QString kSim1 = QStringLiteral("SIM00001");
const QString kSim2 = QStringLiteral("SIM00002");
QString namedNotice(const QString& serial) { return serial + QStringLiteral(": ") + kHt500nNotice; }
QString namedOffer(const QString& serial) { return serial + QStringLiteral(": ") + kUpdateNow; }
QString namedFinish(const QString& serial) { return serial + QStringLiteral(": ") + kFinish; }

// Two HT500N@0x107 updated one after the other: the first's update ends,
// it restarts (gone, then back as a new device object) while its end box
// is open; the second stays connected throughout and keeps its offer,
// which follows the end box; the first is connected again once it is
// back, and both end at 2.4.0, connected, marked in the tree.
TEST_F(TwoInstruments, EachRestartAfterItsUpdateLeavesTheOtherConnected) {
    ASSERT_TRUE(TSimInstruments::TwoPasses());
    connectFirst(*form, true);
    ASSERT_EQ(form->ConnectedDevices.size(), 2u);
    ASSERT_NE(form->PrscBar, nullptr) << folders.boxes.Shown.join(u'|').toStdString();
    EXPECT_EQ(folders.boxes.Shown, (QStringList{namedNotice(kSim1), namedOffer(kSim1)}));
    // Every end box stays open until its instrument has restarted and the
    // window has seen it; the other stays connected meanwhile.
    int restartsSeen = 0;
    bool otherStayed = true;
    folders.boxes.WhileOpen = [&](const QString& text) {
        if (!text.endsWith(kFinish)) return;
        SimSpectrometer& updated = text.startsWith(kSim1) ? *first : *second;
        SimSpectrometer& other = text.startsWith(kSim1) ? *second : *first;
        EXPECT_TRUE(tickUntil([&] { return connected(updated) == nullptr; }));
        otherStayed = otherStayed && connected(other) != nullptr && form->ConnectState == 1;
        ++restartsSeen;
    };
    form->PrscBar->WaitForThread();
    form->PrscBar->Timer1Timer();
    // The first's end box, then the second's turn.
    EXPECT_EQ(restartsSeen, 1);
    EXPECT_TRUE(otherStayed);
    EXPECT_EQ(folders.boxes.Shown,
              (QStringList{namedNotice(kSim1), namedOffer(kSim1), namedFinish(kSim1),
                           namedNotice(kSim2), namedOffer(kSim2)}));
    ASSERT_TRUE(form->PrscBar->Updating());
    form->PrscBar->WaitForThread();
    form->PrscBar->Timer1Timer();
    EXPECT_EQ(restartsSeen, 2);
    EXPECT_TRUE(otherStayed);
    folders.boxes.WhileOpen = nullptr;
    // Both back, connected again with the firmware they took.
    EXPECT_TRUE(tickUntil([&] { return connected(*first) && connected(*second); }));
    EXPECT_EQ(form->ConnectState, 1);
    EXPECT_EQ(form->ConnectedCount, 2);
    EXPECT_EQ(first->image(), firmware);
    EXPECT_EQ(second->image(), firmware);
    EXPECT_EQ(treeRow(kSim1), marked(kSim1));
    EXPECT_EQ(treeRow(kSim2), marked(kSim2));
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(treeRows(*form, i).contains("FWVer:2.4.0"));
    std::vector<TDevice*> both = {connected(*first), connected(*second)};
    std::sort(both.begin(), both.end());
    std::vector<TDevice*> viewed = pages.View->Devices;
    std::sort(viewed.begin(), viewed.end());
    EXPECT_EQ(viewed, both);
    EXPECT_EQ(folders.boxes.Shown.size(), 6) << folders.boxes.Shown.join(u'|').toStdString();
    form->FormClose();
}

// Both chosen, and a single-instrument page (which keeps one of them
// connected) shown when the version answers arrive: every box of both
// updates names the instrument it means, the end boxes too, and each
// instrument takes the image.
TEST_F(TwoInstruments, EveryBoxOfAnUpdateNamesItsInstrumentWithTheCheckerPageShown) {
    ASSERT_TRUE(TSimInstruments::TwoPasses());
    form->TimerDevRefreshTimer();
    form->tvDeviceList->setCurrentItem(form->tvDeviceList->topLevelItem(0));
    form->MultiCheck->setChecked(true);
    form->MultiCheckClick();
    form->btnConnectClick();
    ASSERT_EQ(form->ConnectState, 1);
    // The answers are taken by the window's tick, after the page has changed.
    form->pcMain->setCurrentWidget(form->fsCHECKER);
    ASSERT_EQ(form->ConnectedDevices.size(), 1u);
    ASSERT_EQ(form->ChosenDevices.size(), 2u);
    ASSERT_TRUE(serveUntil([&] { return !form->FirmwareCheckRunning(); }));
    ASSERT_NE(form->PrscBar, nullptr) << folders.boxes.Shown.join(u'|').toStdString();
    EXPECT_EQ(folders.boxes.Shown, (QStringList{namedNotice(kSim1), namedOffer(kSim1)}));
    form->PrscBar->WaitForThread();
    form->PrscBar->Timer1Timer();
    EXPECT_EQ(first->image(), firmware);
    // The second's turn follows the first's end box, named as well.
    EXPECT_TRUE(tickUntil([&] { return folders.boxes.Shown.size() >= 5; }));
    EXPECT_EQ(folders.boxes.Shown,
              (QStringList{namedNotice(kSim1), namedOffer(kSim1), namedFinish(kSim1),
                           namedNotice(kSim2), namedOffer(kSim2)}));
    ASSERT_TRUE(form->PrscBar->Updating());
    form->PrscBar->WaitForThread();
    form->PrscBar->Timer1Timer();
    EXPECT_EQ(folders.boxes.Shown.size(), 6);
    EXPECT_EQ(folders.boxes.Shown.value(5), namedFinish(kSim2));
    EXPECT_EQ(second->image(), firmware);
    form->FormClose();
}

class OneInstrumentsEvent;

// An event of one instrument, the first (SIM00001) of two connected, while
// both offers wait for the view page's continuous capture.
struct OneInstrumentEvent {
    const char* name;
    std::function<void(OneInstrumentsEvent& test)> happen;
    bool firstConnected;  // the first is connected afterwards (again after a restart)
    bool firstOffered;    // its offer is still made
    QStringList before;   // boxes the event shows itself
};

void PrintTo(const OneInstrumentEvent& row, std::ostream* out) { *out << row.name; }

class OneInstrumentsEvent : public TwoInstruments,
                            public testing::WithParamInterface<OneInstrumentEvent> {
public:
    // What the events use.
    using TwoInstruments::connected;
    using TwoInstruments::first;
    using TwoInstruments::form;
    using TwoInstruments::sim;
    using TwoInstruments::tickUntil;
};

// The event touches that instrument alone: the other stays connected, its
// tree row marked, the view page's continuous capture goes on, the
// single-instrument pages keep their instrument when it stays, and the
// other's offer comes once the capture has ended.
TEST_P(OneInstrumentsEvent, TouchesThatInstrumentAlone) {
    const OneInstrumentEvent& row = GetParam();
    folders.boxes.NextAnswer = TMessageBoxes::Cancel;
    pages.View->SetContinuousCapture(1);
    ASSERT_TRUE(TSimInstruments::TwoPasses());
    connectFirst(*form, true);
    ASSERT_EQ(form->ConnectedDevices.size(), 2u);
    EXPECT_TRUE(folders.boxes.Shown.isEmpty()) << folders.boxes.Shown.join(u'|').toStdString();
    TDevice* logged = pages.Log->Device;
    ASSERT_EQ(logged, connected(*first));
    pages.Journal.Calls.clear();
    row.happen(*this);
    // The library's passes and the window's ticks after it.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(TSimInstruments::TwoPasses());
        form->TimerDevRefreshTimer();
    }
    if (row.firstConnected) {
        EXPECT_TRUE(tickUntil([&] { return connected(*first) != nullptr; }));
    }
    EXPECT_EQ(form->ConnectState, 1);
    EXPECT_NE(connected(*second), nullptr);
    EXPECT_EQ(connected(*first) != nullptr, row.firstConnected);
    EXPECT_EQ(treeRow(kSim2), marked(kSim2));
    if (row.firstConnected) {
        EXPECT_EQ(treeRow(kSim1), marked(kSim1));
    }
    EXPECT_TRUE(sim.library.Facts(connected(*second)).Connected);
    // The run goes on; nothing was stopped.
    EXPECT_EQ(pages.View->ContinuousCapture(), 1);
    EXPECT_FALSE(pages.Journal.Calls.join(u'|').contains(QLatin1String("Stop")))
        << pages.Journal.Calls.join(u'|').toStdString();
    // The single-instrument pages hold a connected instrument.
    EXPECT_NE(
        std::find(form->ConnectedDevices.begin(), form->ConnectedDevices.end(), pages.Log->Device),
        form->ConnectedDevices.end());
    // A restart frees the first's object and the new one may take its
    // address: only an event that keeps the object is compared by pointer.
    const bool restarted = std::string_view(row.name) == "ItsRestart";
    if (row.firstConnected && !restarted && connected(*first) == logged) {
        EXPECT_EQ(pages.Log->Device, logged);
    }
    pages.View->SetContinuousCapture(0);
    QStringList expected = row.before;
    if (row.firstOffered) expected << namedNotice(kSim1) << namedOffer(kSim1);
    expected << namedNotice(kSim2) << namedOffer(kSim2);
    EXPECT_TRUE(serveUntil([&] { return folders.boxes.Shown.size() >= expected.size(); }));
    int ticks = 0;
    QObject::connect(form->TimerDevRefresh, &QTimer::timeout, form.get(), [&] { ++ticks; });
    EXPECT_TRUE(serveUntil([&] { return ticks >= 3; }));
    EXPECT_EQ(folders.boxes.Shown, expected);
    form->FormClose();
}

INSTANTIATE_TEST_SUITE_P(
    EveryEvent, OneInstrumentsEvent,
    testing::Values(
        // A restart (after an update, a power cycle): gone, then back as a
        // new device object; connected again, its offer made before dropped.
        // It stays off the bus until the window has dropped it (however
        // slowly the window's ticks come), then comes back at the next pass.
        OneInstrumentEvent{"ItsRestart",
                           [](OneInstrumentsEvent& test) {
                               test.first->restart(std::numeric_limits<int>::max());
                               EXPECT_TRUE(test.tickUntil(
                                   [&] { return test.connected(*test.first) == nullptr; }));
                               test.first->returnAfter(1);
                           },
                           true,
                           false,
                           {}},
        OneInstrumentEvent{"AnUnplug",
                           [](OneInstrumentsEvent& test) {
                               ASSERT_TRUE(test.sim.driver.detach(test.first->usbSerial()));
                           },
                           false,
                           false,
                           {}},
        // A reply out of step: the transaction fails, the next one finds
        // the instrument in step again; it stays listed and connected.
        OneInstrumentEvent{"ALostStep",
                           [](OneInstrumentsEvent& test) {
                               test.first->addFault({SimFaultKind::WrongMagic, 0, 1});
                               test.form->SendClock(test.connected(*test.first));
                           },
                           true,
                           true,
                           {}},
        // Another instrument plugged in that answers no probe: the library
        // reports a change, nothing is opened.
        OneInstrumentEvent{"AFailedOpen",
                           [](OneInstrumentsEvent& test) {
                               SimModel model;
                               ASSERT_TRUE(SimModelFor("HT500N@0x107", 3, &model));
                               model.wire.probeAnswer = 0;
                               SimAttachSpectrometer(test.sim.driver, std::move(model));
                           },
                           true,
                           true,
                           {}},
        OneInstrumentEvent{"AnotherPlugged",
                           [](OneInstrumentsEvent& test) { test.sim.Attach("HT500N@0x107", 3); },
                           true,
                           true,
                           {}},
        // A box about one instrument (a page's refused capture): the offers
        // wait for it, then come.
        OneInstrumentEvent{"AnErrorBox",
                           [](OneInstrumentsEvent&) {
                               MessageBoxes().ShowError(
                                   QStringLiteral("SIM00001: Capture failed."));
                           },
                           true,
                           true,
                           {QStringLiteral("SIM00001: Capture failed.")}}),
    [](const testing::TestParamInfo<OneInstrumentEvent>& info) {
        return std::string(info.param.name);
    });

// A call of the window thread that takes an instrument's lock, made while
// the first of two instruments takes its image: it never waits for the
// transfer; it is refused with the update's reason (its box) or sent to
// that instrument at the update's end, and the other instrument gets it now.
struct LockingWindowCall {
    const char* name;
    std::function<void(TForm1& form)> call;
    QStringList boxes;  // what it shows
};

void PrintTo(const LockingWindowCall& row, std::ostream* out) { *out << row.name; }

class DuringTheTransfer : public TwoInstruments,
                          public testing::WithParamInterface<LockingWindowCall> {};

TEST_P(DuringTheTransfer, NoWindowCallWaitsForTheUpdatingInstrument) {
    const LockingWindowCall& row = GetParam();
    gate = std::make_unique<TransferGate>(*first);
    ASSERT_TRUE(TSimInstruments::TwoPasses());
    connectFirst(*form, true);
    ASSERT_EQ(form->ConnectedDevices.size(), 2u);
    ASSERT_NE(form->PrscBar, nullptr) << folders.boxes.Shown.join(u'|').toStdString();
    ASSERT_TRUE(gate->waitEntered());
    folders.boxes.Shown.clear();
    folders.boxes.NextAnswer = TMessageBoxes::Cancel;
    folders.boxes.NextText = QStringLiteral("1.5");
    // A call that waits for the transfer is let through after five seconds,
    // and noted.
    std::atomic<bool> returned{false};
    std::atomic<bool> waited{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 5000 && !returned; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!returned) {
            waited = true;
            gate->open();
        }
    });
    row.call(*form);
    returned = true;
    watchdog.join();
    EXPECT_FALSE(waited) << row.name << " waited for the transfer";
    EXPECT_EQ(folders.boxes.Shown, row.boxes);
    EXPECT_EQ(form->ConnectState, 1);
    EXPECT_NE(connected(*second), nullptr);
    gate->open();
    form->PrscBar->WaitForThread();
    form->PrscBar->Timer1Timer();
    EXPECT_EQ(first->image(), firmware);
    form->FormClose();
}

// The settings an instrument holds that the window sends it.
struct THeldSettings {
    std::int32_t FastMode = -1;
    std::int32_t SyncMode = -1;
    std::int32_t MaxExposure = -1;
    bool operator==(const THeldSettings&) const = default;
};

void PrintTo(const THeldSettings& s, std::ostream* out) {
    *out << "{fast " << s.FastMode << ", sync " << s.SyncMode << ", max exposure " << s.MaxExposure
         << "}";
}

// How the first instrument's update ends.
struct UpdateEnd {
    const char* name;
    UpdatePhase phase;
};

void PrintTo(const UpdateEnd& row, std::ostream* out) { *out << row.name; }

class OwedSettings : public TwoInstruments, public testing::WithParamInterface<UpdateEnd> {
protected:
    // What the instrument of that serial holds now (nothing when it has gone).
    static std::optional<THeldSettings> held(const char* serial) {
        const TDeviceGuard d = DevHoldBySerial(serial);
        if (!d) return std::nullopt;
        TSpcLockGuard lock(&d->Lock);
        return THeldSettings{d->FastMode, d->SyncMode, d->MaxExposure};
    }
    // Both instruments take a fast mode the window chooses.
    static void allowFastMode(const char* serial) {
        if (const TDeviceGuard d = DevHoldBySerial(serial)) {
            TSpcLockGuard lock(&d->Lock);
            d->FastModeSwitch = 1;
        }
    }
};

// Settings the window sends while the first instrument takes its image: the
// second gets them at once, the first once its update has ended, however it
// ended, whole, cut or failed (the end box shown): both then hold the window's fast
// mode, sync mode and longest exposure.
TEST_P(OwedSettings, ReachTheUpdatedInstrumentAtItsEndBox) {
    const UpdateEnd& row = GetParam();
    const fs::path folder =
        fs::path(serverRoot.path().toStdString()) / "DB/uploads/FWFILE/HT500N/KRV";
    // A second file, sent after the firmware: a cut leaves it unsent.
    if (row.phase == UpdatePhase::Cut)
        updatetest::writeFile(folder / "usb.jpg", updatetest::text("picture"));
    // A failure: the instrument refuses the image's second piece. Set before
    // the transfer, as the instrument asks the gate under its own lock.
    if (row.phase == UpdatePhase::Failed) first->setImagePieceFailure(1);
    gate = std::make_unique<TransferGate>(*first);
    ASSERT_TRUE(TSimInstruments::TwoPasses());
    allowFastMode("SIM00001");
    allowFastMode("SIM00002");
    connectFirst(*form, true);
    ASSERT_EQ(form->ConnectedDevices.size(), 2u);
    ASSERT_NE(form->PrscBar, nullptr) << folders.boxes.Shown.join(u'|').toStdString();
    ASSERT_TRUE(gate->waitEntered());
    // The second's offer after the end box is declined: it keeps its settings.
    folders.boxes.NextAnswer = TMessageBoxes::Cancel;
    const std::optional<THeldSettings> before = held("SIM00002");
    ASSERT_TRUE(before);
    form->Settings.ExposureMode = 1;
    form->Settings.SyncMode = 1;
    form->Settings.Frequency = 50.0f;
    form->Settings.MaxTimeMs = 3;
    form->ApplyDeviceSettings();
    const THeldSettings window{1, 1, 3000};
    EXPECT_NE(*before, window);
    EXPECT_EQ(held("SIM00002"), window);
    std::thread opener;
    if (row.phase == UpdatePhase::Cut) {
        opener = std::thread([this] {
            while (!form->PrscBar->CutRequested())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            gate->open();
        });
        form->PrscBar->CutAfterCurrentFile(false);
        opener.join();
    }
    gate->open();
    form->PrscBar->WaitForThread();
    EXPECT_EQ(form->PrscBar->State().Phase.load(), row.phase);
    form->PrscBar->Timer1Timer();
    ASSERT_FALSE(form->UpdateOwnsInstrument());
    EXPECT_TRUE(folders.boxes.Shown.join(u'|').contains(QLatin1String("SIM00001: ")))
        << folders.boxes.Shown.join(u'|').toStdString();
    EXPECT_EQ(held("SIM00001"), window);
    EXPECT_EQ(held("SIM00002"), window);
    form->FormClose();
}

INSTANTIATE_TEST_SUITE_P(HoweverItEnds, OwedSettings,
                         testing::Values(UpdateEnd{"Done", UpdatePhase::Done},
                                         UpdateEnd{"Cut", UpdatePhase::Cut},
                                         UpdateEnd{"Failed", UpdatePhase::Failed}),
                         [](const testing::TestParamInfo<UpdateEnd>& info) {
                             return std::string(info.param.name);
                         });

const QString kBusy = QStringLiteral("The instrument takes an update.");

INSTANTIATE_TEST_SUITE_P(
    EveryLockingCall, DuringTheTransfer,
    testing::Values(
        // A trip to a single-instrument page and back: the view page takes
        // both instruments back (exposure mode, settings, the dark's check).
        LockingWindowCall{"APageTrip",
                          [](TForm1& form) {
                              form.pcMain->setCurrentWidget(form.fsCHECKER);
                              EXPECT_EQ(form.ConnectedDevices.size(), 1u);
                              form.pcMain->setCurrentWidget(form.fsVIEW);
                              EXPECT_EQ(form.ConnectedDevices.size(), 2u);
                          },
                          {}},
        LockingWindowCall{"TheSettingsDialogsOk", [](TForm1& form) { form.btnSettingClick(); }, {}},
        LockingWindowCall{"TheSettingsInSyncMode",
                          [](TForm1& form) {
                              form.Settings.SyncMode = 1;
                              form.ApplyDeviceSettings();
                              form.DarkReady();
                          },
                          {}},
        LockingWindowCall{"TheAutoDarkSwitch",
                          [](TForm1& form) {
                              form.chkAutoDark->setChecked(true);
                              form.chkAutoDarkClick();
                          },
                          {}},
        LockingWindowCall{"TheClock",
                          [](TForm1& form) {
                              for (TDevice* d : form.ConnectedDevices) form.SendClock(d);
                          },
                          {}},
        LockingWindowCall{"TheSpdGainMenu",
                          [](TForm1& form) {
                              form.tvDeviceList->setCurrentItem(form.tvDeviceList->topLevelItem(0));
                              form.miSetGainClick();
                          },
                          {kBusy}},
        LockingWindowCall{"TheMatrixMenu", [](TForm1& form) { form.setMatrixClick(); }, {kBusy}},
        // The dark of both: the updating one is refused at once, with why.
        LockingWindowCall{"TheDarkButton",
                          [](TForm1& form) { form.btnDarkClick(); },
                          {QStringLiteral("It takes an update.\nSIM00001")}},
        LockingWindowCall{"TheDeviceTree",
                          [](TForm1& form) {
                              form.DevMgr->Refresh(form.AllDevices);
                              for (TDevice* d : form.ConnectedDevices) form.ShowImage(d);
                          },
                          {}}),
    [](const testing::TestParamInfo<LockingWindowCall>& info) {
        return std::string(info.param.name);
    });

}  // namespace
