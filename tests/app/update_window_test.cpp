#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QProgressBar>
#include <QStyle>
#include <QTimer>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "app/update/firmware_update.h"
#include "app/update/update_instrument.h"
#include "app/window/progress_window.h"
#include "core/loopback_server.h"
#include "core/update_files.h"
#include "device/device_manager.h"
#include "support/device_fixture.h"
#include "support/gui_fixture.h"

namespace fs = std::filesystem;

namespace {

using updatetest::text;
using updatetest::writeFile;

std::vector<std::uint8_t> goodImage(std::size_t size, std::uint8_t seed) {
    return updatetest::goodImage(size, seed, 13);
}

// Holds every transfer until released; fails when told to.
class GatedInstrument : public UpdateInstrument {
public:
    Result send(std::string_view, UpdateFileKind, const std::uint8_t*, std::size_t,
                const std::string&) override {
        std::unique_lock<std::mutex> lock(mutex_);
        ++entered_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return released_; });
        return fail_ ? Result::Failed : Result::Sent;
    }
    void waitEntered(int n) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return entered_ >= n; });
    }
    void release(bool fail) {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        fail_ = fail;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;  // guards the three fields below
    std::condition_variable changed_;
    int entered_ = 0;
    bool released_ = false;
    bool fail_ = false;
};

class ProgressWindow : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/lumora_prsc_XXXXXX";
        base_ = mkdtemp(pattern);
        job_.model = "HT500N";
        job_.firmwareFileName = "HT500N-2.1.krv";
        job_.downloadFolder = (base_ / "loadfile").string();
        owner_.setGeometry(100, 50, 800, 600);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(base_, ec);
    }
    // Ticks never come from the clock: the test calls Timer1Timer.
    static TPrscBar::Timing manualTicks() { return {3600 * 1000, 0}; }

    TAppFolders folders_;
    QWidget owner_;
    fs::path base_;
    UpdateJob job_;
};

TEST_F(ProgressWindow, TextsWhileSendingAndOnSuccess) {
    writeFile(base_ / "loadfile" / "HT500N-2.1.krv", goodImage(400000, 1));
    job_.names = {"HT500N-2.1.krv"};
    TPrscBar bar(&owner_, manualTicks());
    EXPECT_EQ(bar.size(), QSize(237, 29));
    EXPECT_EQ(bar.pos(), QPoint(100 + 400, 50 + 300));
    auto gate = std::make_unique<GatedInstrument>();
    GatedInstrument* g = gate.get();
    ASSERT_TRUE(bar.StartUpdate(job_, std::move(gate)));
    EXPECT_TRUE(bar.isVisible());
    EXPECT_TRUE(bar.Timer1->isActive());
    EXPECT_EQ(bar.Timer1->interval(), 3600 * 1000);
    g->waitEntered(1);

    bar.Timer1Timer();
    EXPECT_EQ(bar.windowTitle(), QStringLiteral("HT500N-2.1.krv  updating..."));
    EXPECT_EQ(bar.GaugeValue(), 20);  // 100 / (400000 / 80000)
    EXPECT_EQ(bar.sGauge1->text(), QStringLiteral("20%"));
    bar.Timer1Timer();
    EXPECT_EQ(bar.GaugeValue(), 40);
    EXPECT_FALSE(
        bar.StartUpdate(job_, std::make_unique<GatedInstrument>()));  // one update at a time

    g->release(false);
    bar.WaitForThread();
    bar.Timer1Timer();
    EXPECT_EQ(bar.GaugeValue(), 100);
    EXPECT_FALSE(bar.isVisible());
    EXPECT_FALSE(bar.Timer1->isActive());
    EXPECT_EQ(folders_.boxes.Shown,
              QStringList{QStringLiteral("FW update finish, Please restart device.")});
    EXPECT_FALSE(fs::exists(base_ / "loadfile"));
}

TEST_F(ProgressWindow, FailureShowsTheFileAndUpdateError) {
    writeFile(base_ / "loadfile" / "home-bg.jpg", text("picture"));
    job_.names = {"home-bg.jpg"};
    TPrscBar bar(&owner_, manualTicks());
    auto gate = std::make_unique<GatedInstrument>();
    GatedInstrument* g = gate.get();
    ASSERT_TRUE(bar.StartUpdate(job_, std::move(gate)));
    g->waitEntered(1);
    g->release(true);
    bar.WaitForThread();
    bar.Timer1Timer();
    EXPECT_EQ(bar.windowTitle(), QStringLiteral("home-bg.jpg  updating..."));
    EXPECT_EQ(bar.GaugeValue(), -999);
    EXPECT_FALSE(bar.isVisible());
    EXPECT_FALSE(bar.Timer1->isActive());
    ASSERT_EQ(folders_.boxes.Shown.size(), 1);
    EXPECT_TRUE(folders_.boxes.Shown[0].startsWith(QStringLiteral("home-bg.jpg  update error.")))
        << folders_.boxes.Shown[0].toStdString();
    EXPECT_TRUE(fs::exists(base_ / "loadfile" / "home-bg.jpg"));
}

// Nothing to send is an error, and its box names the firmware file the
// update was for.
TEST_F(ProgressWindow, EmptyDownloadFolderIsAnError) {
    TPrscBar bar(&owner_, manualTicks());
    ASSERT_TRUE(bar.StartUpdate(job_, std::make_unique<GatedInstrument>()));
    bar.WaitForThread();
    bar.Timer1Timer();
    EXPECT_EQ(folders_.boxes.Shown,
              QStringList{QStringLiteral("HT500N-2.1.krv  update error.\nno file to send")});
    EXPECT_EQ(folders_.boxes.Kinds, QStringList{QStringLiteral("error")});
}

// Each update's end shows the notes of that update only, and the window
// grows with a long title until it shows whole.
TEST_F(ProgressWindow, NotesOfEachUpdateAndTheWholeTitle) {
    job_.model = "RX410S PREMIUM";
    job_.firmwareFileName = "RX410S PREMIUM-2.4.0.17.krv";
    job_.names = {job_.firmwareFileName};
    TPrscBar bar(&owner_, manualTicks());
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        auto damaged = goodImage(3000, 2);
        damaged[500] ^= 1;
        writeFile(base_ / "loadfile" / job_.firmwareFileName, damaged);
        ASSERT_TRUE(bar.StartUpdate(job_, std::make_unique<GatedInstrument>()));
        bar.WaitForThread();
        bar.Timer1Timer();
    }
    ASSERT_EQ(folders_.boxes.Shown.size(), 3);
    const QString once = QStringLiteral(
        "RX410S PREMIUM-2.4.0.17.krv  update error.\nRX410S PREMIUM-2.4.0.17.krv: cannot be "
        "loaded, too large, or damaged; the next update fetches it again");
    EXPECT_EQ(folders_.boxes.Shown, (QStringList{once, once, once}));

    const QString title = bar.windowTitle();
    EXPECT_EQ(title, QStringLiteral("RX410S PREMIUM-2.4.0.17.krv  updating..."));
    QFont bold = bar.font();
    bold.setBold(true);
    EXPECT_GE(bar.width(), QFontMetrics(bold).horizontalAdvance(title) +
                               bar.style()->pixelMetric(QStyle::PM_TitleBarHeight));
    EXPECT_EQ(bar.height(), 29);
}

// Takes every file at once: the update goes from file to file as fast as
// it can.
class InstantInstrument : public UpdateInstrument {
public:
    Result send(std::string_view, UpdateFileKind, const std::uint8_t*, std::size_t,
                const std::string&) override {
        return Result::Sent;
    }
};

// Holds the update thread at every write of its phase until the window has
// ticked there: the window sees each moment the update publishes.
class PhaseStepper {
public:
    explicit PhaseStepper(UpdateState& state) : window_(std::this_thread::get_id()) {
        state.Phase.Watch = [this](UpdatePhase) { hold(); };
    }
    // The window's side: waits until the update thread is held.
    bool waitHeld() {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(60), [&] { return held_; });
    }
    void release() {
        std::lock_guard<std::mutex> lock(mutex_);
        held_ = false;
        changed_.notify_all();
    }
    // The window follows no more (its update has ended for it): the thread
    // goes on without holds until the next update starts.
    void letGo() {
        std::lock_guard<std::mutex> lock(mutex_);
        following_ = false;
        held_ = false;
        changed_.notify_all();
    }

private:
    void hold() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (std::this_thread::get_id() == window_) {
            following_ = true;  // the start, on the window
            return;
        }
        if (!following_) return;
        held_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return !held_; });
    }

    const std::thread::id window_;
    std::mutex mutex_;  // guards held_ and following_
    std::condition_variable changed_;
    bool held_ = false;
    bool following_ = false;
};

// Runs of many files, the update held between its files and the window
// ticking at every moment the update publishes (before each file, after
// it, at the end): no change from one file to the next is ever taken for a
// failure, and the window waits for no thread that is still sending. Each
// run ends in the one box of its success.
TEST_F(ProgressWindow, ARunOfManyFilesIsNeverTakenForAFailure) {
    // Every picture of the instrument's file table.
    std::vector<std::string> pictures;
    for (int i = 0; i < kDeviceFileCount; ++i) {
        const std::string name(DeviceFileName(i));
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".jpg") == 0)
            pictures.push_back(name);
    }
    ASSERT_GE(pictures.size(), 20u);
    job_.names = pictures;
    TPrscBar bar(&owner_, manualTicks());
    PhaseStepper stepper(bar.State());
    for (int run = 0; run < 3; ++run) {
        for (const std::string& name : pictures) writeFile(base_ / "loadfile" / name, text(name));
        ASSERT_TRUE(bar.StartUpdate(job_, std::make_unique<InstantInstrument>()));
        QStringList titles;
        while (bar.Timer1->isActive()) {
            ASSERT_TRUE(stepper.waitHeld()) << "run " << run;
            bar.Timer1Timer();
            if (titles.isEmpty() || titles.back() != bar.windowTitle()) titles << bar.windowTitle();
            stepper.release();
        }
        stepper.letGo();
        bar.WaitForThread();
        // Every file was shown on its way.
        EXPECT_EQ(titles.size(), static_cast<qsizetype>(pictures.size())) << "run " << run;
        ASSERT_EQ(folders_.boxes.Shown.size(), std::size_t(run + 1));
        ASSERT_EQ(folders_.boxes.Shown.back(),
                  QStringLiteral("FW update finish, Please restart device."))
            << "run " << run;
    }
}

// The update thread against simulated instruments.
class UpdateOnSimulator : public DeviceSimTest {
protected:
    void SetUp() override {
        DeviceSimTest::SetUp();
        char pattern[] = "/tmp/lumora_updsim_XXXXXX";
        base_ = mkdtemp(pattern);
        folder_ = base_ / "loadfile";
    }
    void TearDown() override {
        ftp_.reset();
        std::error_code ec;
        fs::remove_all(base_, ec);
        DeviceSimTest::TearDown();
    }
    // The firmware server (user "maker", password "pw") on base_/server;
    // returns its folder of the HT500N and the settings that reach it.
    fs::path serveFirmware(UpdateServerSettings* settings) {
        const fs::path folder = base_ / "server" / "DB/uploads/FWFILE/HT500N/KRV";
        fs::create_directories(folder);
        ftp_ = std::make_unique<LoopbackServer>(
            std::string(LUMORA_SOURCE_DIR) + "/tests/core/servers/firmware_ftp_server.py",
            std::vector<std::string>{(base_ / "server").string(), "maker", "pw"});
        EXPECT_TRUE(ftp_->running());
        settings->ftpHost = "127.0.0.1";
        settings->ftpPort = ftp_->port();
        settings->ftpUser = "maker";
        settings->ftpPassword = "pw";
        return folder;
    }
    UpdateJob job(std::vector<std::string> names) {
        UpdateJob j;
        j.model = "HT500N";
        j.firmwareFileName = "HT500N-2.1.krv";
        j.downloadFolder = folder_.string();
        j.names = std::move(names);
        return j;
    }

    fs::path base_, folder_;
    std::unique_ptr<LoopbackServer> ftp_;
};

TEST_F(UpdateOnSimulator, EveryKindByItsCommandInOrder) {
    std::shared_ptr<SimSpectrometer> sim;
    TDevice* d = plugAndOpen(model("HT500N@0x107"), &sim);
    ASSERT_NE(d, nullptr);
    std::mutex m;  // guards order
    std::vector<std::uint16_t> order;
    sim->setObserver([&](std::uint16_t code, int piece) {
        std::lock_guard<std::mutex> g(m);
        if (order.empty() || order.back() != code) order.push_back(code);
    });
    const auto boot = goodImage(2500, 3);
    const auto firmware = goodImage(5000, 4);
    const std::string stray = "0.025\r\n480.0\r\n";
    writeFile(folder_ / "sbl_boot.bin", boot);
    writeFile(folder_ / "HT500N-2.1.krv", firmware);
    writeFile(folder_ / "StrayLight.CFG", text(stray));

    DeviceUpdateInstrument target(d->UsbSerial, d->Info.ModelCode);
    UpdateState state;
    {
        Updatefw t(job({"sbl_boot.bin", "HT500N-2.1.krv", "StrayLight.CFG"}), target, state);
        t.Execute();
    }
    EXPECT_EQ(state.Phase.load(), UpdatePhase::Done)
        << state.currentFile() << " " << testing::PrintToString(state.notes()) << " error "
        << d->LastError << " status " << target.lastStatus();
    EXPECT_EQ(sim->file(u"/SYS1/StrayLight.CFG"), text(stray));
    std::uint16_t code = 0;
    EXPECT_EQ(sim->image(&code), firmware);
    const std::uint16_t fwCode = DevCommandCode(d->ProtocolLevel, kRowFirmwareImage);
    const std::uint16_t bootCode = DevCommandCode(d->ProtocolLevel, kRowBootImage);
    const std::uint16_t pathCode = DevCommandCode(d->ProtocolLevel, kRowFileSelectPath);
    EXPECT_EQ(code, fwCode);
    {
        std::lock_guard<std::mutex> g(m);
        const auto at = [&](std::uint16_t c) {
            return std::find(order.begin(), order.end(), c) - order.begin();
        };
        ASSERT_LT(at(bootCode), std::ptrdiff_t(order.size()));
        ASSERT_LT(at(fwCode), std::ptrdiff_t(order.size()));
        ASSERT_LT(at(pathCode), std::ptrdiff_t(order.size()));
        EXPECT_LT(at(bootCode), at(fwCode));
        EXPECT_LT(at(fwCode), at(pathCode));
    }
    EXPECT_FALSE(fs::exists(folder_));
}

TEST_F(UpdateOnSimulator, FailedImageAndAbsentOrOtherInstrument) {
    std::shared_ptr<SimSpectrometer> sim;
    TDevice* d = plugAndOpen(model("HT500N@0x107"), &sim);
    ASSERT_NE(d, nullptr);
    sim->setImageFinalState(0x1003);
    writeFile(folder_ / "HT500N-2.1.krv", goodImage(3000, 5));
    DeviceUpdateInstrument target(d->UsbSerial, d->Info.ModelCode);
    UpdateState state;
    Updatefw(job({"HT500N-2.1.krv"}), target, state).Execute();
    EXPECT_EQ(state.Phase.load(), UpdatePhase::Failed);
    EXPECT_EQ(target.lastStatus(), 3);
    EXPECT_TRUE(fs::exists(folder_ / "HT500N-2.1.krv"));

    // The instrument at the first position is another model: nothing goes to it.
    writeFile(folder_ / "home-bg.jpg", text("picture"));
    DeviceUpdateInstrument wrongSerial("NO-SUCH-SERIAL", d->Info.ModelCode);
    UpdateState s2;
    Updatefw(job({"home-bg.jpg"}), wrongSerial, s2).Execute();
    EXPECT_EQ(s2.Phase.load(), UpdatePhase::Failed);
    d->Info.ModelCode = 162;  // now an RX410N
    UpdateState s3;
    Updatefw(job({"home-bg.jpg"}), target, s3).Execute();
    EXPECT_EQ(s3.Phase.load(), UpdatePhase::Failed);
    EXPECT_FALSE(sim->hasFile(u"/SYS1/home-bg.jpg"));
}

// Models that an edition shows under a name of its own: the download is
// named by the shown model, the instrument still takes it.
TEST_F(UpdateOnSimulator, ModelShownUnderAnEditionNameTakesItsDownload) {
    const struct {
        const char* Model;
        const char* Shown;
    } cases[] = {{"VK800N", "KIRU ONE"}, {"VS900N", "VS-470"}};
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Model);
        std::shared_ptr<SimSpectrometer> sim;
        TDevice* d = plugAndOpen(model(c.Model, ++number), &sim);
        ASSERT_NE(d, nullptr);
        ASSERT_STREQ(d->ModelName, c.Model);
        writeFile(folder_ / "home-bg.jpg", text("picture"));
        DeviceUpdateInstrument target(d->UsbSerial, d->Info.ModelCode);
        UpdateJob shown = job({"home-bg.jpg"});
        shown.model = c.Shown;
        shown.firmwareFileName = std::string(c.Shown) + "-2.1.krv";
        UpdateState state;
        Updatefw(shown, target, state).Execute();
        EXPECT_EQ(state.Phase.load(), UpdatePhase::Done) << testing::PrintToString(state.notes());
        EXPECT_EQ(sim->file(u"/SYS1/home-bg.jpg"), text("picture"));
    }
}

// The instrument vanishes while its firmware is sent and the hot-plug scan
// closes it meanwhile: the close waits for the transfer's hold, the run ends
// in failure with the downloads kept, and a later run is refused without
// sending anything.
TEST_F(UpdateOnSimulator, UnpluggedDuringTheUpdate) {
    std::shared_ptr<SimSpectrometer> sim;
    TDevice* d = plugAndOpen(model("HT500N@0x107"), &sim);
    ASSERT_NE(d, nullptr);
    const std::uint16_t fwCode = DevCommandCode(d->ProtocolLevel, kRowFirmwareImage);
    sim->addFault({SimFaultKind::UnplugAfterCommand, 0, 1, fwCode});
    writeFile(folder_ / "HT500N-2.1.krv", goodImage(50000, 2));
    writeFile(folder_ / "home-bg.jpg", text("picture"));
    DeviceUpdateInstrument target(d->UsbSerial, d->Info.ModelCode);
    UpdateState state;
    std::atomic<bool> stop{false};
    std::thread scanner([&] {
        for (int pass = 0; pass < 100000 && !stop.load() && listLength() > 0; ++pass) {
            DevScanHotPlug();
            std::this_thread::yield();
        }
    });
    {
        Updatefw t(job({"HT500N-2.1.krv", "home-bg.jpg"}), target, state);
        t.Start();
        t.Join();
    }
    stop = true;
    scanner.join();
    EXPECT_EQ(state.Phase.load(), UpdatePhase::Failed);
    EXPECT_EQ(state.currentFile(), "HT500N-2.1.krv");
    EXPECT_EQ(state.notes(),
              std::vector<std::string>{"HT500N-2.1.krv: the instrument did not accept it"});
    EXPECT_TRUE(fs::exists(folder_ / "home-bg.jpg"));

    DevScanHotPlug();
    EXPECT_EQ(listLength(), 0);
    UpdateState again;
    Updatefw(job({"home-bg.jpg"}), target, again).Execute();
    EXPECT_EQ(again.Phase.load(), UpdatePhase::Failed);
    EXPECT_EQ(
        again.notes(),
        std::vector<std::string>{
            "home-bg.jpg: the HT500N the download was made for is gone or reports another model"});
    EXPECT_FALSE(sim->hasFile(u"/SYS1/home-bg.jpg"));
}

// A simulated instrument that took a firmware image naming its version
// reports that version when it is opened again; an image that names none
// leaves it.
TEST_F(UpdateOnSimulator, TakenFirmwareIsReportedWhenOpenedAgain) {
    TDevice* d = plugAndOpen(model("HT500N@0x107"));
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->FirmwareVersion, "FWVer:2.3.4");
    const struct {
        const char* named;  // the version the image names; null: none
        const char* reported;
    } cases[] = {
        {"2.4.0", "FWVer:2.4.0"}, {"2.5.1.3", "FWVer:2.5.1.B3"}, {nullptr, "FWVer:2.5.1.B3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reported);
        auto image = goodImage(5000, 4);
        if (c.named) SimPutImageVersion(&image, c.named);
        writeFile(folder_ / "HT500N-2.1.krv", image);
        DeviceUpdateInstrument target(d->UsbSerial, d->Info.ModelCode);
        UpdateState state;
        Updatefw(job({"HT500N-2.1.krv"}), target, state).Execute();
        ASSERT_EQ(state.Phase.load(), UpdatePhase::Done) << testing::PrintToString(state.notes());
        const std::string serial = d->UsbSerial;
        DevClose(serial.c_str());
        d = DevOpen(0);
        ASSERT_NE(d, nullptr);
        EXPECT_STREQ(d->FirmwareVersion, c.reported);
    }
}

// The download from the firmware server to an HT500N at protocol 0x107,
// with the boxes recorded and the progress window ticked by the test.
class FirmwareDownloadOnSimulator : public UpdateOnSimulator {
protected:
    void SetUp() override {
        UpdateOnSimulator::SetUp();
        EnsureApplication();
        SetMessageBoxes(&boxes_);
        device_ = plugAndOpen(model("HT500N@0x107"), &sim_);
        ASSERT_NE(device_, nullptr);
        server_ = serveFirmware(&settings_);
        request_ = {"HT500N", "2.1", true, folder_.string()};
        owner_ = std::make_unique<QWidget>();
        bar_ = new TPrscBar(owner_.get(), {3600 * 1000, 0});
    }
    void TearDown() override {
        owner_.reset();  // with the progress window, which joins its update
        SetMessageBoxes(nullptr);
        UpdateOnSimulator::TearDown();
    }
    // Starts the download and waits for its end (the update it starts runs on).
    bool download(const UpdateServerSettings& settings, std::string* error,
                  std::unique_ptr<UpdateInstrument> instrument = nullptr) {
        if (!instrument)
            instrument = std::make_unique<DeviceUpdateInstrument>(device_->UsbSerial,
                                                                  device_->Info.ModelCode);
        if (!bar_->StartDownload(settings, request_, std::move(instrument), error)) return false;
        bar_->WaitForDownload();
        return true;
    }
    // The update the download started, to its end.
    void runUpdate() {
        bar_->WaitForThread();
        bar_->Timer1Timer();
    }

    TRecordingBoxes boxes_;
    std::shared_ptr<SimSpectrometer> sim_;
    TDevice* device_ = nullptr;
    UpdateServerSettings settings_;
    fs::path server_;
    FirmwareUpdateRequest request_;
    std::unique_ptr<QWidget> owner_;
    TPrscBar* bar_ = nullptr;  // owned by owner_
};

// A damaged firmware image on the server (cut short, or a byte changed): the
// update refuses it; once the server holds the good image, the next attempt
// fetches it again and the instrument takes it.
TEST_F(FirmwareDownloadOnSimulator, RetryAfterADamagedDownloadFetchesAgain) {
    const auto good = goodImage(65536, 6);
    auto flipped = good;
    flipped[40000] ^= 0x10;
    const struct {
        const char* name;
        std::vector<std::uint8_t> damaged;
    } cases[] = {{"cut short", {good.begin(), good.begin() + 32768}}, {"a byte changed", flipped}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes_.Shown.clear();
        for (const auto* image : {&c.damaged, &good}) {
            writeFile(server_ / "HT500N-2.1.krv", *image);
            std::string error;
            EXPECT_TRUE(download(settings_, &error)) << error;
            runUpdate();
        }
        EXPECT_EQ(boxes_.Shown,
                  (QStringList{"HT500N-2.1.krv  update error.\nHT500N-2.1.krv: cannot be loaded, "
                               "too large, or damaged; the next update fetches it again",
                               "FW update finish, Please restart device."}));
        EXPECT_EQ(sim_->image(), good);
        EXPECT_FALSE(fs::exists(folder_));
    }
}

// Download from the firmware server, then the update on the simulator.
TEST_F(FirmwareDownloadOnSimulator, DownloadThenUpdate) {
    const auto firmware = goodImage(6000, 6);
    writeFile(server_ / "HT500N-2.1.krv", firmware);
    writeFile(server_ / "home-bg.jpg", text("picture"));
    std::string error;
    ASSERT_TRUE(download(settings_, &error)) << error;
    runUpdate();
    EXPECT_EQ(boxes_.Shown,
              QStringList{QStringLiteral("FW update finish, Please restart device.")});
    EXPECT_EQ(sim_->image(), firmware);
    EXPECT_EQ(sim_->file(u"/SYS1/home-bg.jpg"), text("picture"));
    EXPECT_FALSE(fs::exists(folder_));

    // No firmware server configured: nothing happens, no error.
    EXPECT_FALSE(download(UpdateServerSettings(), &error));
    EXPECT_TRUE(error.empty());
    // A wrong password: the download's end box says why, no update.
    UpdateServerSettings wrong = settings_;
    wrong.ftpPassword = "wrong";
    boxes_.Shown.clear();
    EXPECT_TRUE(download(wrong, &error)) << error;
    EXPECT_EQ(boxes_.Shown,
              QStringList{"Firmware download failed: the firmware server refused the login"});
    EXPECT_FALSE(bar_->Updating());
    EXPECT_FALSE(bar_->Running());
}

// Forwards to the instrument and notes what it was sent, in order: the
// firmware image as "image", a file by its path on the instrument.
class NotedInstrument : public UpdateInstrument {
public:
    NotedInstrument(std::unique_ptr<UpdateInstrument> target, std::vector<std::string>* sent)
        : target_(std::move(target)), sent_(sent) {}
    Result send(std::string_view model, UpdateFileKind kind, const std::uint8_t* data,
                std::size_t size, const std::string& devicePath) override {
        sent_->push_back(kind == UpdateFileKind::DeviceFile ? devicePath : std::string("image"));
        return target_->send(model, kind, data, size, devicePath);
    }

private:
    std::unique_ptr<UpdateInstrument> target_;
    std::vector<std::string>* sent_;
};

// The update sends exactly the files its download fetched, in the order the
// server lists them: what an earlier run left in the download folder (a
// file of an update that ended in error, a damaged calibration file, the
// instrument files of a run the program's end cut) is never sent.
TEST_F(FirmwareDownloadOnSimulator, OnlyTheFilesThisDownloadFetchedAreSent) {
    const auto firmware = goodImage(6000, 6);
    const auto picture = text("picture");
    const struct {
        const char* name;
        std::vector<std::string> left;    // in the download folder before the download
        std::vector<std::string> served;  // on the server beside the image
        std::vector<std::string> sent;
    } cases[] = {
        {"a 1931.CFG left by an update that failed", {"1931.CFG"}, {}, {"image"}},
        {"a damaged CALWAV.CFG left", {"CALWAV.CFG"}, {}, {"image"}},
        {"the instrument files of a cut run",
         {"home-bg.jpg", "usb.jpg", "dd.ttf", "mgain.txt"},
         {},
         {"image"}},
        // Upper case before lower case, as the server lists them.
        {"the server's order", {}, {"home-bg.jpg"}, {"image", "/SYS1/home-bg.jpg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        fs::remove_all(folder_, ec);
        fs::remove_all(server_, ec);
        fs::create_directories(server_);
        boxes_.Shown.clear();
        writeFile(server_ / "HT500N-2.1.krv", firmware);
        for (const std::string& name : c.served) writeFile(server_ / name, picture);
        for (const std::string& name : c.left) writeFile(folder_ / name, text("left\r\n"));
        std::vector<std::string> sent;
        std::string error;
        ASSERT_TRUE(download(
            settings_, &error,
            std::make_unique<NotedInstrument>(std::make_unique<DeviceUpdateInstrument>(
                                                  device_->UsbSerial, device_->Info.ModelCode),
                                              &sent)))
            << error;
        runUpdate();
        EXPECT_EQ(boxes_.Shown, QStringList{"FW update finish, Please restart device."});
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(sim_->image(), firmware);
    }
}

}  // namespace
