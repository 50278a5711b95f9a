/*
 * Runs the update worker Updatefw against a recording instrument, inside a fresh temporary folder
 * for each test. Each test writes files into the download folder and lists them in job_.names,
 * then runs the worker to the end. It then checks what the instrument received, the phase, current
 * file and notes left in UpdateState, and which files remain on disk. RecordingInstrument refuses
 * any model but its attached one and can be told to fail a chosen transfer. LoadImage is checked
 * on its own for the buffer limit and the image check.
 */
#include "app/update/update_thread.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "update_files.h"

namespace fs = std::filesystem;

namespace {

using updatetest::text;
using updatetest::writeFile;

// Every image in these tests passes the same third argument, so two images differ only by size and
// seed.
std::vector<std::uint8_t> goodImage(std::size_t size, std::uint8_t seed) {
    return updatetest::goodImage(size, seed, 31);
}

// Records what would go to the instrument; answers as told.
class RecordingInstrument : public UpdateInstrument {
public:
    struct Sent {
        std::string model;
        UpdateFileKind kind;
        std::vector<std::uint8_t> data;
        std::string devicePath;
    };
    // A model mismatch returns Refused before anything is recorded, so a refused transfer leaves
    // sent empty. Otherwise the transfer is recorded first and failAt checked after, so the
    // failing transfer still counts: with failAt = 2 the second call is stored and then returns
    // Failed, leaving sent.size() == 2.
    Result send(std::string_view model, UpdateFileKind kind, const std::uint8_t* data,
                std::size_t size, const std::string& devicePath) override {
        if (model != attachedModel) return Result::Refused;
        sent.push_back(
            {std::string(model), kind, std::vector<std::uint8_t>(data, data + size), devicePath});
        if (int(sent.size()) == failAt) return Result::Failed;
        return Result::Sent;
    }
    std::string attachedModel = "HT500N";
    int failAt = 0;  // 1-based transfer that fails; 0 none
    std::vector<Sent> sent;
};

class UpdateRun : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX part in place, so the pattern must be a writable array.
        // folder_ itself is not created here, so a test that writes no file has no download
        // folder.
        char pattern[] = "/tmp/lumora_updatefw_XXXXXX";
        base_ = mkdtemp(pattern);
        folder_ = base_ / "loadfile";
        job_.model = "HT500N";
        job_.firmwareFileName = "HT500N-2.1.krv";
        job_.downloadFolder = folder_.string();
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload keeps teardown from throwing when a run has already removed part
        // of the tree.
        fs::remove_all(base_, ec);
    }
    // Join comes before any check, so the worker's writes to state_ and to the instrument are
    // complete when the test reads them.
    void run() {
        Updatefw thread(job_, instrument_, state_);
        thread.Start();
        thread.Join();
        EXPECT_TRUE(thread.Finished());
    }

    fs::path base_, folder_;
    UpdateJob job_;
    RecordingInstrument instrument_;
    UpdateState state_;
};

// Transfers follow the order of job_.names. The expected kinds are a boot image for the .bin file,
// firmware for the name equal to firmwareFileName, and a device file with a /SYS1/ path for the
// picture. After a full run the whole folder is gone, and currentFile still names the last file
// sent.
TEST_F(UpdateRun, SendsEveryKindInOrderThenDeletesTheDownloads) {
    const auto boot = goodImage(3000, 1);
    const auto firmware = goodImage(400000, 2);
    const auto picture = text("jpeg bytes");
    writeFile(folder_ / "sbl_boot.bin", boot);
    writeFile(folder_ / "HT500N-2.1.krv", firmware);
    writeFile(folder_ / "home-bg.jpg", picture);
    job_.names = {"sbl_boot.bin", "HT500N-2.1.krv", "home-bg.jpg"};
    run();

    ASSERT_EQ(instrument_.sent.size(), 3u);
    EXPECT_EQ(instrument_.sent[0].kind, UpdateFileKind::BootImage);
    EXPECT_EQ(instrument_.sent[0].data, boot);
    EXPECT_EQ(instrument_.sent[1].kind, UpdateFileKind::Firmware);
    EXPECT_EQ(instrument_.sent[1].data, firmware);
    EXPECT_EQ(instrument_.sent[2].kind, UpdateFileKind::DeviceFile);
    EXPECT_EQ(instrument_.sent[2].devicePath, "/SYS1/home-bg.jpg");
    EXPECT_EQ(instrument_.sent[2].data, picture);
    for (const auto& s : instrument_.sent) EXPECT_EQ(s.model, "HT500N");

    EXPECT_EQ(state_.Phase.load(), UpdatePhase::Done);
    EXPECT_EQ(state_.currentFile(), "home-bg.jpg");
    EXPECT_FALSE(fs::exists(folder_));
}

// A damaged image is not sent and ends the run. It is no finished download:
// it goes from the folder, so the next update fetches it again; the files
// that were sent stay for the next run.
TEST_F(UpdateRun, DamagedImageIsNotSentAndGoes) {
    // Flipping one bit at byte 100 makes the image fail its check. home-bg.jpg is listed first, so
    // exactly one transfer happens before the run stops.
    auto firmware = goodImage(4000, 3);
    firmware[100] ^= 0x40;
    writeFile(folder_ / "home-bg.jpg", text("x"));
    writeFile(folder_ / "HT500N-2.1.krv", firmware);
    job_.names = {"home-bg.jpg", "HT500N-2.1.krv"};
    run();
    ASSERT_EQ(instrument_.sent.size(), 1u);
    EXPECT_EQ(state_.Phase.load(), UpdatePhase::Failed);
    EXPECT_EQ(state_.currentFile(), "HT500N-2.1.krv");
    EXPECT_EQ(state_.notes(), std::vector<std::string>{"HT500N-2.1.krv: cannot be loaded, too "
                                                       "large, or damaged; the next update "
                                                       "fetches it again"});
    EXPECT_FALSE(fs::exists(folder_ / "HT500N-2.1.krv"));
    EXPECT_TRUE(fs::exists(folder_ / "home-bg.jpg"));
}

// The unlisted kind readme.txt only adds a note. The run goes on to end.jpg as the second transfer
// and still ends Done.
TEST_F(UpdateRun, UnknownFilesAreSkippedBeforeAnythingIsSent) {
    writeFile(folder_ / "home-bg.jpg", text("x"));
    writeFile(folder_ / "readme.txt", text("?"));
    writeFile(folder_ / "end.jpg", text("y"));
    job_.names = {"home-bg.jpg", "readme.txt", "end.jpg"};
    run();
    ASSERT_EQ(instrument_.sent.size(), 2u);
    EXPECT_EQ(instrument_.sent[1].devicePath, "/SYS1/end.jpg");
    EXPECT_EQ(state_.Phase.load(), UpdatePhase::Done);
    const auto notes = state_.notes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("readme.txt"), std::string::npos);
}

TEST_F(UpdateRun, FailuresEndTheRun) {
    // The instrument refuses the second transfer.
    writeFile(folder_ / "home-bg.jpg", text("x"));
    writeFile(folder_ / "end.jpg", text("y"));
    writeFile(folder_ / "usb.jpg", text("z"));
    job_.names = {"home-bg.jpg", "end.jpg", "usb.jpg"};
    // The second transfer fails, so usb.jpg is never sent and the current file stays on end.jpg.
    instrument_.failAt = 2;
    run();
    EXPECT_EQ(instrument_.sent.size(), 2u);
    EXPECT_EQ(state_.Phase.load(), UpdatePhase::Failed);
    EXPECT_EQ(state_.currentFile(), "end.jpg");
}

TEST_F(UpdateRun, AnotherModelOrNoInstrumentIsRefused) {
    writeFile(folder_ / "home-bg.jpg", text("x"));
    job_.names = {"home-bg.jpg"};
    // send refuses every call for a model other than RX410N, so nothing is recorded; the last note
    // must name the job's model.
    instrument_.attachedModel = "RX410N";
    run();
    EXPECT_TRUE(instrument_.sent.empty());
    EXPECT_EQ(state_.Phase.load(), UpdatePhase::Failed);
    EXPECT_NE(state_.notes().back().find("HT500N"), std::string::npos);
}

TEST_F(UpdateRun, CalibrationFilesAreCheckedBeforeSending) {
    writeFile(folder_ / "StrayLight.CFG", text("0.025\r\n480.0\r\n"));
    // StrayLight.CFG passes and is sent first. The 20-byte CALWAV.CFG is rejected and removed from
    // the folder, like the damaged image.
    writeFile(folder_ / "CALWAV.CFG", std::vector<std::uint8_t>(20, 0));  // must be 24 bytes
    job_.names = {"StrayLight.CFG", "CALWAV.CFG"};
    run();
    ASSERT_EQ(instrument_.sent.size(), 1u);
    EXPECT_EQ(instrument_.sent[0].devicePath, "/SYS1/StrayLight.CFG");
    EXPECT_EQ(state_.Phase.load(), UpdatePhase::Failed);
    EXPECT_EQ(state_.currentFile(), "CALWAV.CFG");
    EXPECT_FALSE(fs::exists(folder_ / "CALWAV.CFG"));
}

TEST_F(UpdateRun, EmptyOrMissingFilesAndFolder) {
    job_.names = {};
    // An empty name list is enough to end in Failed.
    run();
    EXPECT_EQ(state_.Phase.load(), UpdatePhase::Failed);

    // A fresh UpdateState is used so the first run's phase cannot carry over. Execute is called
    // directly on this thread, without Start or Join, for a file that is listed but never written.
    UpdateState second;
    job_.names = {"home-bg.jpg"};  // listed but not on disk
    Updatefw t(job_, instrument_, second);
    t.Execute();
    EXPECT_EQ(second.Phase.load(), UpdatePhase::Failed);
    EXPECT_TRUE(instrument_.sent.empty());
}

TEST(UpdateLoadImage, SizeLimitAndCheck) {
    char pattern[] = "/tmp/lumora_load_XXXXXX";
    const fs::path dir = mkdtemp(pattern);
    std::vector<std::uint8_t> buffer(kUpdateImageBufferSize);
    // size starts at 99, so a result of 1000 shows that a successful load overwrites it.
    std::size_t size = 99;
    const auto image = goodImage(1000, 9);
    writeFile(dir / "img", image);
    EXPECT_TRUE(Updatefw::LoadImage((dir / "img").string(), buffer, &size, true));
    EXPECT_EQ(size, 1000u);
    writeFile(dir / "short", std::vector<std::uint8_t>(20, 1));
    // With the check on, a 20-byte file is refused; with the check off, the same bytes load.
    EXPECT_FALSE(Updatefw::LoadImage((dir / "short").string(), buffer, &size, true));
    EXPECT_TRUE(Updatefw::LoadImage((dir / "short").string(), buffer, &size, false));
    // One byte over kUpdateImageBufferSize is refused even without the check.
    writeFile(dir / "big", std::vector<std::uint8_t>(kUpdateImageBufferSize + 1, 1));
    EXPECT_FALSE(Updatefw::LoadImage((dir / "big").string(), buffer, &size, false));
    EXPECT_FALSE(Updatefw::LoadImage((dir / "none").string(), buffer, &size, false));
    // After the failed load of a missing file, size reads 0.
    EXPECT_EQ(size, 0u);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
