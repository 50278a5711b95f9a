// Opening and closing instruments of every profile of the model table.
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>

#include "device/file_transfer.h"
#include "support/device_fixture.h"

namespace {

// Command codes of the optional reads and set-up steps of an open; the profile test counts each
// one in the simulator's log to see which steps a profile's protocol level triggers.
constexpr std::uint16_t kReadGains = 0x0014, kReadMatrixNumber = 0x0022, kReadMatrix = 0x0020,
                        kReadFastMode = 0x0024, kSetup = 0x1008, kSeries2 = 0x6020;

// The expected outcome of opening one profile: the model name, protocol version and level, the
// flags compared with the TDevice fields of the same names, the firmware text, and which optional
// commands must appear in the log. The rows of kOpenCases fill these fields by position, so the
// field order must match the table's columns.
struct OpenCase {
    const char* profile;
    const char* modelName;
    std::uint16_t protocol;
    int level;
    int tempCompensation, hasShutter, autoDark, fastMode, family, computeAll, longExposure,
        frameSeries;
    const char* firmware;
    // setup stands for both the set-up command and the series command; the test expects each
    // exactly once when it is true and never otherwise.
    bool readsGains, readsMatrix, readsFastMode, setup;
};

// In every row the level is the protocol version minus 0x101 (0x105 gives 4, 0x107 gives 6), and a
// suffix after "@" in a profile name matches the row's protocol column. The UNKNOWN profile still
// opens, reporting RX410X, and the last row reads gains, matrix and fast mode without the set-up.
const OpenCase kOpenCases[] = {
    {"RX410N@0x101", "RX410N", 0x101, 0, 0, 0, 0, 0, 0, 1, 0, 0, "FWVer:2.3.4", false, false, false,
     false},
    {"RX410N", "RX410N", 0x102, 1, 0, 0, 0, 0, 0, 1, 0, 0, "FWVer:2.3.4", false, false, false,
     false},
    {"RX410N@0x103", "RX410N", 0x103, 2, 0, 0, 0, 0, 0, 1, 0, 0, "FWVer:2.3.4", false, false, false,
     false},
    {"RX410D", "RX410D", 0x105, 4, 1, 0, 0, 0, 0, 1, 0, 0, "FWVer:1.2.0", false, false, false,
     false},
    {"RX410D-OLD", "RX410D", 0x105, 4, 1, 0, 0, 0, 0, 1, 0, 0, "FWVer:1.1.6", false, false, false,
     false},
    {"RX410S PREMIUM", "RX410S PREMIUM", 0x105, 4, 0, 1, 1, 0, 0, 1, 0, 0, "FWVer:2.3.4", false,
     false, false, false},
    {"RX410S PREMIUM@0x106", "RX410S PREMIUM", 0x106, 5, 0, 1, 1, 0, 0, 1, 0, 0, "FWVer:2.3.4",
     true, false, false, false},
    {"HT500N", "HT500N", 0x105, 4, 0, 1, 0, 0, 0, 1, 1, 0, "FWVer:2.3.4", false, false, false,
     false},
    {"WN004", "WN004", 0x104, 3, 1, 0, 0, 0, 0, 1, 0, 0, "FWVer:2.3.4", false, false, false, false},
    // The family at 0x107: gains, matrix and the instrument's fast-mode flag (1 in the profile).
    {"RX610T", "RX610T", 0x107, 6, 0, 1, 1, 1, 1, 0, 1, 1, "FWVer:2.3.4", true, true, true, true},
    {"TS140N", "TS140N", 0x107, 6, 0, 1, 1, 1, 1, 0, 1, 1, "FWVer:2.3.4", true, true, true, true},
    {"TS140N-197", "TS140N", 0x107, 6, 0, 1, 1, 1, 1, 0, 1, 1, "FWVer:2.3.4", true, true, true,
     true},
    // At 0x106 the matrix, fast-mode, set-up and series rows do not exist: FastMode comes from the
    // family.
    {"RX610T@0x106", "RX610T", 0x106, 5, 0, 1, 1, 1, 1, 0, 1, 0, "FWVer:2.3.4", true, false, false,
     false},
    {"TS140N@0x106", "TS140N", 0x106, 5, 0, 1, 1, 1, 1, 0, 1, 0, "FWVer:2.3.4", true, false, false,
     false},
    {"TS140N-197@0x106", "TS140N", 0x106, 5, 0, 1, 1, 1, 1, 0, 1, 0, "FWVer:2.3.4", true, false,
     false, false},
    {"UNKNOWN", "RX410X", 0x105, 4, 0, 0, 0, 0, 0, 1, 0, 0, "FWVer:2.3.4", false, false, false,
     false},
    {"RX410N@0x107", "RX410N", 0x107, 6, 0, 0, 0, 0, 0, 1, 0, 0, "FWVer:2.3.4", true, true, true,
     false},
};

}  // namespace

TEST_F(DeviceSimTest, EveryProfileOpensWithItsModelVersionsAndCorrections) {
    int number = 0;
    // All cases are opened into one list and none is closed, so the final check expects one device
    // per row, 17 in all.
    for (const auto& c : kOpenCases) {
        SCOPED_TRACE(c.profile);
        // Each case gets its own number, starting at 1, so serials and sub-model serials differ
        // between the instruments.
        SimModel m = model(c.profile, ++number);
        // Gains, spdGain and matrix are set away from the defaults (gains 1, identity matrix) so a
        // device that read them can be told from one that did not.
        m.gains[0] = 1.25f, m.gains[1] = 0.75f, m.gains[2] = 1.5f;
        m.spdGain = 0.875f;
        // With matrix 7 selected, a device that reads the matrix must ask for number 7, which the
        // transaction check below confirms.
        m.selectedMatrix = 7;
        m.matrices[7] = {1.1, 0.1, 0.0, 0.0, 0.9, 0.0, 0.0, 0.2, 1.3};
        m.matrixNames[7] = "LED";
        std::shared_ptr<SimSpectrometer> sim;
        TDevice* d = plugAndOpen(m, &sim);
        ASSERT_NE(d, nullptr);
        EXPECT_STREQ(d->ModelName, c.modelName);
        EXPECT_EQ(d->ProtocolVersion, c.protocol);
        EXPECT_EQ(d->ProtocolLevel, c.level);
        EXPECT_STREQ(d->HardwareVersion, "HWVer:1.3.5AC");
        EXPECT_STREQ(d->FirmwareVersion, c.firmware);
        EXPECT_STREQ(d->Serial, m.serial.c_str());
        EXPECT_STREQ(d->UsbSerial, m.wire.usbSerial.c_str());
        EXPECT_EQ(d->TempCompensation, c.tempCompensation);
        EXPECT_EQ(d->HasShutter, c.hasShutter);
        EXPECT_EQ(d->AutoDark, c.autoDark);
        EXPECT_EQ(d->FastMode, c.fastMode);
        EXPECT_EQ(d->SubModelFamily, c.family);
        EXPECT_EQ(d->ComputeAll, c.computeAll);
        EXPECT_EQ(d->LongExposure, c.longExposure);
        EXPECT_EQ(d->FrameSeriesSupported, c.frameSeries);
        // Every profile reports 380 to 780 nm with 401 values, one per nanometre counting both
        // ends.
        EXPECT_EQ(d->StartNm, 380);
        EXPECT_EQ(d->EndNm, 780);
        EXPECT_EQ(d->ValueCount, 401);
        EXPECT_EQ(d->PixelCount, m.pixelCount);
        EXPECT_EQ(d->LastPixel, m.pixelCount - 1);
        EXPECT_EQ(d->SensorType, m.sensorType);
        EXPECT_NE(d->Result, nullptr);
        EXPECT_NE(d->DarkTime, nullptr);
        EXPECT_EQ(d->MaxExposure, 500000);
        EXPECT_EQ(d->SyncFrequency, 60.0f);
        EXPECT_EQ(d->SyncCycles, 2);
        EXPECT_EQ(d->EngineOption2, 1);

        const auto log = codes(*sim);
        EXPECT_EQ(count(log, kReadGains), c.readsGains ? 1 : 0);
        EXPECT_EQ(count(log, kReadMatrixNumber), c.readsMatrix ? 1 : 0);
        EXPECT_EQ(count(log, kReadMatrix), c.readsMatrix ? 1 : 0);
        EXPECT_EQ(count(log, kReadFastMode), c.readsFastMode ? 1 : 0);
        EXPECT_EQ(count(log, kSetup), c.setup ? 1 : 0);
        EXPECT_EQ(count(log, kSeries2), c.setup ? 1 : 0);
        if (c.readsGains) {
            EXPECT_EQ(d->Gains[0], 1.25f);
            EXPECT_EQ(d->Gains[2], 1.5f);
            EXPECT_EQ(d->SpdGain, 0.875f);
        } else {
            EXPECT_EQ(d->Gains[0], 1.0f);
            EXPECT_EQ(d->SpdGain, 1.0f);
        }
        if (c.readsMatrix) {
            EXPECT_EQ(d->CorrectionMatrix[0], 1.1);
            EXPECT_EQ(d->CorrectionMatrix[7], 0.2);
            EXPECT_EQ(d->CorrectionMatrix[8], 1.3);
            for (const auto& t : sim->transactions())
                if (t.code == kReadMatrix) {
                    EXPECT_EQ(t.params.at(0), 7u);
                }
        } else {
            // i % 4 == 0 picks indexes 0, 4 and 8, the diagonal of a row-major 3 by 3 matrix, so
            // this checks for the identity.
            for (int i = 0; i < 9; ++i) EXPECT_EQ(d->CorrectionMatrix[i], i % 4 == 0 ? 1.0 : 0.0);
        }
        if (c.family) {
            EXPECT_EQ(d->SubModel.Ver, 3);
            EXPECT_EQ(d->SubModel.ID, 2);
            // Each simulated instrument has a sub-model serial of its own.
            EXPECT_EQ(std::string(d->SubModel.SN), "A" + std::to_string(122 + number));
        }
        // Set-up sent with 60 and 1, the series with exposure 60 and one frame.
        for (const auto& t : sim->transactions()) {
            // Both the set-up and the series command carry 60 as their first parameter and 1 as
            // their second.
            if (t.code == kSetup || t.code == kSeries2) {
                EXPECT_EQ(t.params.at(0), 60u);
                EXPECT_EQ(t.params.at(1), 1u);
            }
        }
    }
    EXPECT_EQ(listLength(), static_cast<int>(std::size(kOpenCases)));
}

TEST_F(DeviceSimTest, FirmwareBuildShowsInTheVersionText) {
    SimModel m = model("RX410N");
    // A firmware build of 7 is appended as ".B7" to the version text.
    m.fwBuild = 7;
    TDevice* d = plugAndOpen(m);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->FirmwareVersion, "FWVer:2.3.4.B7");
}

TEST_F(DeviceSimTest, FamilyFastModeComesFromTheInstrumentAt0x107) {
    SimModel m = model("TS140N-197");
    // The profile's own fast-mode flag is 1; clearing it in the model and reading 0 shows that at
    // 0x107 the value comes from the instrument, not from the family.
    m.fastMode = 0;
    TDevice* d = plugAndOpen(m);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->FastMode, 0);
}

TEST_F(DeviceSimTest, FamilyWithoutInformationFileGetsTheDefaultSubModel) {
    SimModel m = model("RX610T");
    // Without the instrument's files the open still succeeds and falls back to version 0, ID 1 and
    // serial "00001".
    m.files.clear();
    TDevice* d = plugAndOpen(m);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->SubModel.Ver, 0);
    EXPECT_EQ(d->SubModel.ID, 1);
    EXPECT_STREQ(d->SubModel.SN, "00001");
}

TEST_F(DeviceSimTest, ProbeIsTriedFiveTimesThenTheOpenFailsLeavingNothing) {
    SimModel m = model("RX410N");
    m.wire.probeAnswer = 0;
    auto sim = plug(m);
    // Shortens the pause between probe attempts so five failed probes do not slow the test.
    DevTiming().ProbeSleepMs = 1;
    EXPECT_EQ(DevOpen(0), nullptr);
    EXPECT_EQ(count(codes(*sim), 0x0101), 5);
    // The log holds only the five probes, so a failed probe sequence ends the open before any
    // other command.
    EXPECT_EQ(codes(*sim).size(), 5u);  // nothing after the probes
    EXPECT_EQ(DevGetFirst(), nullptr);
    // One that never replies at all.
    driver_.detachAll();
    auto silent = plug("RX410N");
    silent->addFault({SimFaultKind::NoReply, 0, -1, 0x0101});
    EXPECT_EQ(DevOpen(0), nullptr);
    EXPECT_EQ(count(codes(*silent), 0x0101), 5);
    EXPECT_EQ(DevGetFirst(), nullptr);
}

TEST_F(DeviceSimTest, InstrumentAnsweringTheThirdProbeOpens) {
    auto sim = plug("RX410N");
    // The first two probes get no reply, so the open succeeds on the third and the log shows
    // exactly three probes.
    sim->addFault({SimFaultKind::NoReply, 0, 2, 0x0101});
    TDevice* d = DevOpen(0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(count(codes(*sim), 0x0101), 3);
    EXPECT_EQ(DevGetFirst(), d);
}

// For each required read, a bad status makes DevOpen return null, leave the list empty and send
// nothing after that read; detachAll clears the instrument before the next case plugs a fresh one.
TEST_F(DeviceSimTest, EachRequiredReadFailingUndoesTheOpen) {
    struct Case {
        const char* what;
        std::uint16_t code;
    };
    for (Case c : {Case{"protocol version", 0x0102}, Case{"sensor configuration", 0x0005},
                   Case{"device information", 0x0002}}) {
        SCOPED_TRACE(c.what);
        auto sim = plug("RX610T");
        sim->addFault({SimFaultKind::BadStatus, 0x8001, 1, c.code});
        EXPECT_EQ(DevOpen(0), nullptr);
        EXPECT_EQ(DevGetFirst(), nullptr);
        const auto log = codes(*sim);
        EXPECT_EQ(log.back(), c.code);  // nothing sent after the failed read
        driver_.detachAll();
    }
}

TEST_F(DeviceSimTest, InstrumentGeometryBeyondTheRecordsIsRefused) {
    struct Case {
        const char* what;
        float valueCount, startNm, endNm;
        int pixels;
    };
    // The 1002 case keeps its range consistent (300 to 1301 nm is 1002 points) so only the count
    // exceeds the limit. The case ending at 800 nm needs 421 one-nanometre values from 380 but
    // declares 401. NaN checks that a non-numeric value count is refused.
    for (Case c : {Case{"1002 values", 1002.0f, 300.0f, 1301.0f, 1024},
                   Case{"1025 pixels", 401, 380, 780, 1025}, Case{"no pixels", 401, 380, 780, 0},
                   Case{"range beyond the values", 401, 380, 800, 1024},
                   Case{"not a number", std::nanf(""), 380, 780, 1024}}) {
        SCOPED_TRACE(c.what);
        SimModel m = model("RX410N");
        m.valueCount = c.valueCount;
        m.startNm = c.startNm;
        m.endNm = c.endNm;
        m.pixelCount = c.pixels;
        plug(m);
        EXPECT_EQ(DevOpen(0), nullptr);
        EXPECT_EQ(DevGetFirst(), nullptr);
        driver_.detachAll();
    }
    // The largest geometry the records hold opens.
    SimModel m = model("RX410N");
    m.valueCount = 1001.0f;
    m.startNm = 300.0f;
    m.endNm = 1300.0f;
    m.pixelCount = 1024;
    TDevice* d = plugAndOpen(m);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->ValueCount, 1001);
}

TEST_F(DeviceSimTest, CloseFreesTheSlotAndUnlinksOnlyThatDevice) {
    TDevice* a = plugAndOpen(model("RX410N", 1));
    TDevice* b = plugAndOpen(model("WN004", 2));
    TDevice* c = plugAndOpen(model("HT500N", 3));
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(DevGetFirst(), a);
    EXPECT_EQ(a->Next, b);
    EXPECT_EQ(DevFindBySerial("SIM00002"), b);
    // b reports slot 0 and c slot 1 although a opened first, so slot numbers need not follow list
    // order.
    EXPECT_EQ(DevSlotOf(b->UsbSerial), 0);
    EXPECT_EQ(DevSlotOf(c->UsbSerial), 1);
    // Closing b links a straight to c and empties slot 0, while c keeps slot 1: the other slots
    // are not renumbered.
    DevClose("SIM00002");
    EXPECT_EQ(a->Next, c);
    EXPECT_EQ(DevFindByUsbSerial("SIM00002"), nullptr);
    EXPECT_STREQ(DevSlotSerial(0), "");
    EXPECT_STREQ(DevSlotSerial(1), "SIM00003");
    DevClose("SIM00099");  // none has it: nothing happens
    EXPECT_EQ(listLength(), 2);
}

TEST_F(DeviceSimTest, CloseWaitsWhileTheDeviceIsBusy) {
    TDevice* d = plugAndOpen(model("RX410N"));
    ASSERT_NE(d, nullptr);
    // A nonzero Busy makes DevClose wait, so the close runs on its own thread while the test
    // checks it has not finished after 20 ms and then clears Busy to let it end with the list
    // empty.
    d->Busy = 1;
    std::atomic<bool> closed{false};
    std::thread t([&] {
        DevClose("SIM00001");
        closed = true;
    });
    DevSleepMs(20);
    EXPECT_FALSE(closed.load());
    d->Busy = 0;
    t.join();
    EXPECT_TRUE(closed.load());
    EXPECT_EQ(DevGetFirst(), nullptr);
}
