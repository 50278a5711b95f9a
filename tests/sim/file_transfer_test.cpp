// File transfers, images and the sub-model information file over the simulator.
#include "device/file_transfer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/device_fixture.h"

namespace {

std::vector<std::uint8_t> pattern(std::size_t n, unsigned seed) {
    std::vector<std::uint8_t> v(n);
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto& b : v) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(x >> 24);
    }
    return v;
}

// A scratch folder of the test, removed at the end.
class TempDir {
public:
    TempDir() {
        path_ = std::filesystem::temp_directory_path() /
                ("lumora_ft_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                 "_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::u16string file(const std::string& name) const { return (path_ / name).u16string(); }
    std::filesystem::path path(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

std::vector<std::uint8_t> readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void writeAll(const std::filesystem::path& p, const std::vector<std::uint8_t>& data) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
}

}  // namespace

// Memory to a device file, back into memory, to a local file, and a local
// file up by kind, for every piece size and file size.
TEST_F(DeviceSimTest, FilesRoundTripForEveryPieceAndFileSize) {
    std::shared_ptr<SimSpectrometer> sim;
    TDevice* d = plugAndOpen(model("RX410N"), &sim);
    ASSERT_NE(d, nullptr);
    sim->setLogging(false);
    sim->setBusyPolls(0);
    TempDir dir;
    unsigned seed = 0;
    for (std::uint32_t piece : {1u, 7u, 1024u, 4096u}) {
        for (std::uint32_t size : {0u, 1u, 2500u, 262144u}) {
            SCOPED_TRACE(::testing::Message() << "piece " << piece << " size " << size);
            sim->setPieceSize(piece);
            const auto data = pattern(size, ++seed);
            const std::u16string path =
                u"/SYS1/T" + std::u16string(1, char16_t(u'A' + seed % 26)) + u".DAT";

            // A quarter of a million one-byte pieces: one direction is enough.
            const bool longest = piece == 1 && size == 262144;
            float progress = -1.0f;
            if (longest) {
                sim->putFile(path, data);
            } else {
                ASSERT_TRUE(DevWriteDeviceFileObj(d, data.data(), size, path.c_str(), &progress));
                EXPECT_EQ(d->PieceSize, piece);
                EXPECT_EQ(sim->file(path), data);
                if (size > 0) {
                    EXPECT_EQ(progress, 1.0f);
                }
            }
            EXPECT_EQ(DevDeviceFileSize(d, path.c_str()), size);

            std::vector<std::uint8_t> back(size + 8, 0xEE);
            std::uint32_t got = 12345;
            progress = -1.0f;
            ASSERT_TRUE(DevReadDeviceFileEx(d, back.data(), size, &got, path.c_str(), &progress));
            EXPECT_EQ(got, size);
            EXPECT_TRUE(std::equal(data.begin(), data.end(), back.begin()));
            for (std::size_t i = size; i < back.size(); ++i)
                ASSERT_EQ(back[i], 0xEE) << "written past the file";
            if (size > 0) {
                EXPECT_EQ(progress, 1.0f);
            }
            if (longest) continue;

            const std::string local = "down" + std::to_string(seed);
            ASSERT_TRUE(DevDownloadFileEx(d, dir.file(local).c_str(), path.c_str(), &progress));
            EXPECT_EQ(readAll(dir.path(local)), data);

            ASSERT_TRUE(DevUploadFileByKind(d, dir.file(local).c_str(), 4));
            EXPECT_EQ(sim->kindFile(4), data);
        }
    }
}

TEST_F(DeviceSimTest, TransferSequencesAsTheInstrumentSeesThem) {
    std::shared_ptr<SimSpectrometer> sim;
    TDevice* d = plugAndOpen(model("RX410N"), &sim);
    ASSERT_NE(d, nullptr);
    sim->setPieceSize(1024);
    sim->setBusyPolls(0);
    sim->putFile(u"/SYS1/A.CFG", pattern(2500, 1));
    std::vector<std::uint8_t> buf(2500);
    std::uint32_t got = 0;
    sim->clearLog();
    ASSERT_TRUE(DevReadDeviceFile(d, buf.data(), 2500, &got, u"/SYS1/A.CFG"));
    // No end command after a complete read into memory.
    const std::vector<std::uint16_t> read = {0x4000, 0x4002, 0x4010, 0x4011, 0x1003, 0x4013,
                                             0x1003, 0x4013, 0x1003, 0x4013, 0x1003};
    EXPECT_EQ(codes(*sim), read);
    const auto log = sim->transactions();
    EXPECT_EQ(log[3].params.at(0), 1u);     // direction: from the instrument
    EXPECT_EQ(log[3].params.at(1), 2500u);  // size
    EXPECT_EQ(log[9].dataLength, 452u);
    // The path block: code word, then the UTF-16 path with its terminator.
    EXPECT_EQ(log[1].dataLength, 132u);
    EXPECT_EQ(DevGetU16(log[1].dataBytes.data(), 0), 0x4002);
    EXPECT_EQ(DevGetU16(log[1].dataBytes.data(), 4), u'/');

    // Pieces of a write carry file data from their first byte.
    sim->clearLog();
    const auto data = pattern(10, 2);
    ASSERT_TRUE(DevWriteDeviceFileObj(d, data.data(), 10, u"/SYS1/B.CFG", nullptr));
    const auto wlog = sim->transactions();
    const std::vector<std::uint16_t> write = {0x4000, 0x4002, 0x4010, 0x4011,
                                              0x1003, 0x4013, 0x1003};
    EXPECT_EQ(codes(*sim), write);
    EXPECT_EQ(wlog[5].dataBytes, data);

    // A download always ends with the end command.
    TempDir dir;
    sim->clearLog();
    ASSERT_TRUE(DevDownloadFile(d, dir.file("a").c_str(), u"/SYS1/A.CFG"));
    EXPECT_EQ(codes(*sim).back(), 0x4014);
}

TEST_F(DeviceSimTest, TransferFailures) {
    std::shared_ptr<SimSpectrometer> sim;
    TDevice* d = plugAndOpen(model("RX410N"), &sim);
    ASSERT_NE(d, nullptr);
    TempDir dir;
    sim->putFile(u"/SYS1/A.CFG", pattern(3000, 3));

    // Upload of a local file that does not exist: begin, kind, information, end.
    sim->clearLog();
    EXPECT_FALSE(DevUploadFileByKind(d, dir.file("missing").c_str(), 4));
    EXPECT_EQ(codes(*sim), (std::vector<std::uint16_t>{0x4000, 0x4003, 0x4010, 0x4014}));

    // A kind the instrument does not accept.
    writeAll(dir.path("up"), pattern(10, 4));
    sim->clearLog();
    EXPECT_FALSE(DevUploadFileByKind(d, dir.file("up").c_str(), 9));
    EXPECT_EQ(codes(*sim).back(), 0x4014);

    // Download of a file that is not there, and into a folder that is not there.
    sim->clearLog();
    EXPECT_FALSE(DevDownloadFile(d, dir.file("x").c_str(), u"/SYS1/NONE.CFG"));
    EXPECT_EQ(codes(*sim), (std::vector<std::uint16_t>{0x4000, 0x4002, 0x4010, 0x4014}));
    EXPECT_FALSE(std::filesystem::exists(dir.path("x")));
    EXPECT_FALSE(DevDownloadFile(d, dir.file("no/such/folder").c_str(), u"/SYS1/A.CFG"));

    // A file larger than the caller's buffer is refused before any data moves.
    std::vector<std::uint8_t> small(100 + 16, 0xCD);
    std::uint32_t got = 7;
    sim->clearLog();
    EXPECT_FALSE(DevReadDeviceFile(d, small.data(), 100, &got, u"/SYS1/A.CFG"));
    EXPECT_EQ(d->LastError, kErrBadDeviceData);
    EXPECT_EQ(got, 7u);
    for (auto b : small) ASSERT_EQ(b, 0xCD);
    EXPECT_EQ(codes(*sim), (std::vector<std::uint16_t>{0x4000, 0x4002, 0x4010, 0x4014}));

    // A piece failing on the way: false, the end command sent.
    sim->setPieceSize(1024);
    sim->addFault({SimFaultKind::BadStatus, 0x8001, 1, 0x4013});
    std::vector<std::uint8_t> buf(3000);
    sim->clearLog();
    EXPECT_FALSE(DevReadDeviceFile(d, buf.data(), 3000, &got, u"/SYS1/A.CFG"));
    EXPECT_EQ(codes(*sim).back(), 0x4014);
    sim->addFault({SimFaultKind::BadStatus, 0x8001, 1, 0x4013});
    const auto data = pattern(3000, 5);
    EXPECT_FALSE(DevWriteDeviceFileObj(d, data.data(), 3000, u"/SYS1/C.CFG", nullptr));
    EXPECT_FALSE(sim->hasFile(u"/SYS1/C.CFG"));  // incomplete: never written
    // Paths the path block cannot hold send nothing.
    sim->clearLog();
    const std::u16string tooLong = u"/SYS1/" + std::u16string(60, u'x');
    EXPECT_FALSE(DevWriteDeviceFileObj(d, data.data(), 3000, tooLong.c_str(), nullptr));
    EXPECT_EQ(codes(*sim), (std::vector<std::uint16_t>{0x4000, 0x4014}));
}

// A piece size of 0 would loop forever; above 1 MiB it would not fit the
// work buffer. Both fail the begin command with a clear error.
TEST_F(DeviceSimTest, PieceSizeIsChecked) {
    std::shared_ptr<SimSpectrometer> sim;
    TDevice* d = plugAndOpen(model("RX410N"), &sim);
    ASSERT_NE(d, nullptr);
    sim->putFile(u"/SYS1/A.CFG", pattern(100, 6));
    std::vector<std::uint8_t> buf(100);
    std::uint32_t got = 0;
    for (std::uint32_t bad : {0u, kMaxPieceSize + 1, 0xFFFFFFFFu}) {
        sim->setPieceSize(bad);
        d->PieceSize = 77;
        EXPECT_FALSE(DevFileBegin(d));
        EXPECT_EQ(d->LastError, kErrBadDeviceData);
        EXPECT_EQ(d->FailedCommand, 0x4000u);
        EXPECT_EQ(d->PieceSize, 77u);
        EXPECT_FALSE(DevReadDeviceFile(d, buf.data(), 100, &got, u"/SYS1/A.CFG"));
        EXPECT_EQ(DevDeviceFileSize(d, u"/SYS1/A.CFG"), 0u);
    }
    sim->setPieceSize(kMaxPieceSize);
    EXPECT_TRUE(DevReadDeviceFile(d, buf.data(), 100, &got, u"/SYS1/A.CFG"));
}

TEST_F(DeviceSimTest, ImageTransferPiecesProgressAndFinalStates) {
    std::shared_ptr<SimSpectrometer> sim;
    TDevice* d = plugAndOpen(model("RX610T"), &sim);
    ASSERT_NE(d, nullptr);
    const auto image = pattern(2500, 7);
    float progress = -1.0f;
    int status = -1;
    // The progress as it stood when each piece reached the instrument, and at the first status
    // poll.
    std::vector<float> seen;
    sim->setObserver([&](std::uint16_t code, int piece) {
        if ((code == 0x9000 && piece >= 0) || (code == 0x1003 && seen.size() == 3))
            seen.push_back(progress);
    });
    sim->clearLog();
    ASSERT_TRUE(DevSendImage(d, image.data(), 2500, &progress, &status, kRowFirmwareImage));
    sim->setObserver(nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(progress, 1.0f);
    std::uint16_t code = 0;
    EXPECT_EQ(sim->image(&code), image);
    EXPECT_EQ(code, 0x9000);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], 0.0f);
    EXPECT_NEAR(seen[1], 0.2048f, 1e-6);
    EXPECT_NEAR(seen[2], 0.4096f, 1e-6);
    EXPECT_NEAR(seen[3], 0.5f, 1e-6);
    // Pieces of 1024, 1024 and 452 bytes after the 26-byte message.
    std::vector<std::uint32_t> writes;
    for (const auto& p : sim->pieces())
        if (p.write) writes.push_back(p.requested);
    ASSERT_GE(writes.size(), 4u);
    EXPECT_EQ(std::vector<std::uint32_t>(writes.begin(), writes.begin() + 4),
              (std::vector<std::uint32_t>{26, 1024, 1024, 452}));
    const auto log = sim->transactions();
    EXPECT_EQ(log.front().dataLength, 2500u);

    struct Case {
        std::uint32_t state;
        int status;
    };
    for (Case c : {Case{0x1003, 3}, Case{0x1002, 2}, Case{0x4444, 128}}) {
        sim->setImageFinalState(c.state);
        EXPECT_FALSE(DevSendImage(d, image.data(), 2500, &progress, &status, kRowBootImage));
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(progress, 1.0f);
    }
    sim->setImageFinalState(0x8000);
    sim->image(&code);
    EXPECT_EQ(code, 0x9001);

    // A failed reply after the second piece.
    sim->setImagePieceFailure(1);
    EXPECT_FALSE(DevSendImage(d, image.data(), 2500, &progress, &status, kRowFirmwareImage));
    EXPECT_EQ(status, 1);
    EXPECT_NEAR(progress, 0.2048f, 1e-6);
    sim->setImagePieceFailure(-1);
    // The instrument recovers: the next transfer goes through.
    EXPECT_TRUE(DevSendImage(d, image.data(), 1024, &progress, &status, kRowFirmwareImage));
}

// An instrument that took a firmware image restarts by itself once its
// update has been idle for its idle time, as a real one does, and comes back
// reporting the firmware it took; a boot image, or an update still within
// its idle time, leaves it on the bus. No hand restarts it.
TEST_F(DeviceSimTest, AnUpdatedInstrumentRestartsByItselfOnceItsUpdateIsIdle) {
    const struct {
        const char* what;
        int row;
        std::uint32_t idleMs;
        bool restarts;
    } cases[] = {
        {"a firmware image, its update idle", kRowFirmwareImage, 0, true},
        {"a firmware image, within an hour's idle", kRowFirmwareImage, 3600 * 1000, false},
        {"a boot image", kRowBootImage, 0, false},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SimModel m = model("RX610T", ++number);
        m.restartIdleMs = c.idleMs;
        std::shared_ptr<SimSpectrometer> sim;
        TDevice* d = plugAndOpen(m, &sim);
        ASSERT_NE(d, nullptr);
        sim->setBusyPolls(0);
        const std::string usbSerial = sim->usbSerial();
        std::uint32_t listed = 0;
        ASSERT_EQ(driver_.deviceCount(&listed), kUsbOk);
        EXPECT_FALSE(sim->restarting());  // nothing taken yet

        auto image = pattern(2500, 9);
        SimPutImageVersion(&image, "2.9.1");
        float progress = -1.0f;
        int status = -1;
        ASSERT_TRUE(DevSendImage(d, image.data(), image.size(), &progress, &status, c.row));
        ASSERT_EQ(driver_.deviceCount(&listed), kUsbOk);
        EXPECT_EQ(sim->restarting(), c.restarts);
        EXPECT_EQ(sim->plugged(), !c.restarts);
        for (int i = 1; i < SimInstrument::kRestartEnumerations; ++i)
            ASSERT_EQ(driver_.deviceCount(&listed), kUsbOk);
        EXPECT_TRUE(sim->plugged());
        EXPECT_FALSE(sim->restarting());
        // Once only: it stays on the bus from then on.
        ASSERT_EQ(driver_.deviceCount(&listed), kUsbOk);
        EXPECT_TRUE(sim->plugged());
        DevClose(usbSerial.c_str());
        if (c.restarts) {
            d = DevOpen(static_cast<int>(driver_.instruments().size()) - 1);
            ASSERT_NE(d, nullptr);
            EXPECT_STREQ(d->FirmwareVersion, "FWVer:2.9.1");
            DevClose(usbSerial.c_str());
        }
        driver_.detach(usbSerial);
    }
}

TEST_F(DeviceSimTest, ImageRowsNeedLevelSix) {
    std::shared_ptr<SimSpectrometer> sim;
    TDevice* d = plugAndOpen(model("RX610T@0x106"), &sim);
    ASSERT_NE(d, nullptr);
    sim->clearLog();
    float progress = -1.0f;
    int status = -1;
    const auto image = pattern(100, 8);
    EXPECT_FALSE(DevSendImage(d, image.data(), 100, &progress, &status, kRowFirmwareImage));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(progress, 0.0f);
    EXPECT_TRUE(sim->transactions().empty());
}

TEST_F(DeviceSimTest, SubModelInformationFile) {
    struct Case {
        const char* text;
        bool present;
        bool ok;
        int ver, id;
        const char* sn;
    };
    const Case cases[] = {
        {"Ver:3\r\nID:2\r\nSN:A123\r\n", true, true, 3, 2, "A123"},
        {"V:7\r\nIdent:9\r\nSerialNo:XY\r\n", true, true, 7, 9, "XY"},
        {"", true, true, 0, 1, "00001"},  // a file of 0 bytes: the defaults
        {nullptr, false, true, 0, 1, "00001"},
        {"Ver:3\r\nID:2\r\nSN:A123", true, false, 0, 1, "00001"},  // the last line has no end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(no file)");
        std::shared_ptr<SimSpectrometer> sim;
        TDevice* d = plugAndOpen(model("RX410N"), &sim);
        ASSERT_NE(d, nullptr);
        if (c.present) {
            std::string t = c.text;
            sim->putFile(kSubModelInfoPath, std::vector<std::uint8_t>(t.begin(), t.end()));
        }
        EXPECT_EQ(DevReadSubModelInfo(d), c.ok);
        EXPECT_EQ(d->SubModel.Ver, c.ver);
        EXPECT_EQ(d->SubModel.ID, c.id);
        EXPECT_STREQ(d->SubModel.SN, c.sn);
        DevClose(d->UsbSerial);
        driver_.detachAll();
    }
    // An information file too large to be one is not read.
    std::shared_ptr<SimSpectrometer> sim;
    TDevice* d = plugAndOpen(model("RX410N"), &sim);
    ASSERT_NE(d, nullptr);
    sim->putFile(kSubModelInfoPath, pattern(kMaxSubModelInfoSize + 1, 9));
    sim->clearLog();
    EXPECT_FALSE(DevReadSubModelInfo(d));
    EXPECT_EQ(count(codes(*sim), 0x4013), 0);
    EXPECT_STREQ(d->SubModel.SN, "00001");
}
