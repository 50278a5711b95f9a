/*
 * Tests the command protocol end to end over a fake USB driver: building a command area, sending
 * it with its optional data phase, reading and checking the reply, the protocol level taken from a
 * version number, and the table of command codes by level and row. ReplyDriver answers each
 * command write by queuing data bytes and a 16-byte reply on the fake driver's input, so the reads
 * inside DevSendCommand find them in order. DriverScope installs that driver for one test. Device
 * carries only the handle and the two error fields that the protocol functions read or set.
 */
#include "device/protocol.h"

#include <gtest/gtest.h>

#include "device/fake_driver.h"
#include "device/wire.h"

namespace {

// Answers every command message with a data phase (when the header asks
// for one from the instrument) and a reply built from its settings.
struct ReplyDriver : FakeDriver {
    // Echoed as the reply magic; a test sets another value to make the magic check fail.
    std::uint32_t magic = kReplyMagic;
    // Added to the echoed message id, so any nonzero value makes the reply id mismatch.
    int idDelta = 0;
    std::uint16_t status = kReplyStatusOk;
    // False when the data flows to the instrument, so no data bytes are queued for reading.
    bool sendData = true;
    int write(UsbHandleId h, const void* b, std::uint32_t c, std::uint32_t* n,
              std::uint32_t t) override {
        // The base write records the bytes and applies any injected failure; a reply is queued
        // only when that write succeeded.
        int s = FakeDriver::write(h, b, c, n, t);
        auto* p = static_cast<const std::uint8_t*>(b);
        // Only a full header that starts with the command magic counts as a command; data-phase
        // writes to the instrument pass through without a reply.
        if (s == 0 && c >= 24 && getU32(p) == kCommandMagic) {
            std::uint32_t dataLength = getU32(p + kMsgDataLength);
            if (sendData) {
                // Pattern 0xA0 + i % 16: for 20 bytes, byte 19 is 0xA3, which
                // DataPhaseMovesThroughTheBuffer checks.
                for (std::uint32_t i = 0; i < dataLength; ++i) input.push_back(0xA0 + i % 16);
            }
            // The reply is queued after the data bytes, so the data phase reads them first: magic
            // at 0, id at 4, status at 12, the other bytes zero.
            std::uint8_t r[16] = {};
            putU32(r, magic);
            putU32(r + 4, getU32(p + kMsgId) + idDelta);
            putU16(r + 12, status);
            input.insert(input.end(), r, r + 16);
        }
        return s;
    }
};

// Error fields start at zero here; tests preset them to see whether a call overwrites or clears
// them.
struct Device {
    UsbHandleId UsbHandle = 1;
    std::uint32_t LastError = 0;
    std::uint32_t FailedCommand = 0;
};

}  // namespace

// A code-only command is the 24-byte header plus the 2-byte code, with zero data length, so a null
// data buffer is allowed.
TEST(Protocol, CommandWithoutParametersIs26BytesOnTheWire) {
    ReplyDriver d;
    DriverScope scope(&d);
    Device dev;
    std::uint8_t area[kCommandAreaSize], reply[kReplySize];
    // The 0xEE fill shows that DevBuildHeader clears the area past the message.
    std::memset(area, 0xEE, sizeof area);
    ASSERT_TRUE(DevBuildHeader(area, 0x0003, kParamLengthCodeOnly, 0));
    ASSERT_TRUE(DevSendCommand(&dev, area, reply, nullptr, kDataToHost));
    ASSERT_EQ(d.written.size(), 26u);
    const std::uint8_t* w = d.written.data();
    std::uint32_t id = getU32(w + 4);
    EXPECT_LE(id, 32767u);
    const std::uint8_t expected[26] = {
        0x22,
        0x33,
        0x44,
        0x55,  // magic
        std::uint8_t(id),
        std::uint8_t(id >> 8),
        0,
        0,  // id
        0,
        0,
        0,
        0,  // no data phase
        0,
        0,
        0,
        0,  // reserved
        26,
        0,
        0,
        0,  // total length
        2,
        0,
        0,
        0,  // parameter length
        0x03,
        0x00,  // the code
    };
    EXPECT_EQ(std::vector<std::uint8_t>(w, w + 26),
              std::vector<std::uint8_t>(expected, expected + 26));
    // The rest of the area is cleared.
    for (int i = 26; i < kCommandAreaSize; ++i) EXPECT_EQ(area[i], 0) << i;
}

// Parameter length 40 gives a total of 24 + 40 = 64; words start at offset 28 at 4-byte steps
// (word 8 at 56), and the halfword after the code stays zero.
TEST(Protocol, ParameterWordsAndLengths) {
    std::uint8_t area[kCommandAreaSize];
    ASSERT_TRUE(DevBuildHeader(area, 0x1007, 40, 0));
    for (int n = 1; n <= 8; ++n) setParamWord(area, n, 0x100 + n);
    EXPECT_EQ(getU32(area + kMsgTotalLength), 64u);
    EXPECT_EQ(getU32(area + kMsgParamLength), 40u);
    EXPECT_EQ(getU32(area + 28), 0x101u);
    EXPECT_EQ(getU32(area + 56), 0x108u);
    EXPECT_EQ(getU16(area + 26), 0);
    // One word needs 8 bytes (code, 2 clear bytes, the word), and each further word adds 4: three
    // words give 16.
    EXPECT_EQ(paramLengthForWords(1), 8u);
    EXPECT_EQ(paramLengthForWords(3), 16u);
    // Parameter lengths the area cannot hold are refused.
    EXPECT_FALSE(DevBuildHeader(area, 1, 65, 0));
    EXPECT_FALSE(DevBuildHeader(area, 1, 1, 0));
    setParamWord(area, 17, 5);  // beyond the area: ignored, no overflow
}

// Two builds in a row never repeat an id, checked over 1000 pairs, and ids stay within 15 bits.
TEST(Protocol, IdsChangeBetweenCommands) {
    std::uint8_t a[kCommandAreaSize], b[kCommandAreaSize];
    for (int i = 0; i < 1000; ++i) {
        DevBuildHeader(a, 1, 2, 0);
        DevBuildHeader(b, 1, 2, 0);
        ASSERT_NE(getU32(a + 4), getU32(b + 4));
        ASSERT_LE(getU32(b + 4), 32767u);
    }
}

// The reply checks run in the order magic, id, status.
TEST(Protocol, ReplyChecks) {
    struct Case {
        std::uint32_t magic;
        int idDelta;
        std::uint16_t status;
        bool ok;
        std::uint32_t error;
    };
    // Only status 0x8000 passes. Rows that break several checks show the order: a bad magic wins
    // over a bad id and status, and a bad id wins over a bad status.
    const Case cases[] = {
        {kReplyMagic, 0, 0x8000, true, 0},
        {kReplyMagic, 0, 0x8001, false, kErrReplyStatus},
        {kReplyMagic, 0, 0x0000, false, kErrReplyStatus},
        {kReplyMagic, 1, 0x8001, false, kErrReplyId},
        {kReplyMagic, -1, 0x8000, false, kErrReplyId},
        {0x55443322, 0, 0x8000, false, kErrReplyMagic},
        {0x12345678, 5, 0x1234, false, kErrReplyMagic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << std::hex << c.magic << " " << c.idDelta << " " << c.status);
        ReplyDriver d;
        d.magic = c.magic;
        d.idDelta = c.idDelta;
        d.status = c.status;
        DriverScope scope(&d);
        Device dev;
        // Preset errors show that success clears both fields and a failure overwrites them.
        dev.LastError = 0x5001;
        dev.FailedCommand = 0x77;
        std::uint8_t area[kCommandAreaSize], reply[kReplySize];
        // Data length 8 makes ReplyDriver queue 8 data bytes, read into data before the reply.
        DevBuildHeader(area, 0x0007, kParamLengthCodeOnly, 8);
        std::uint8_t data[8];
        EXPECT_EQ(DevSendCommand(&dev, area, reply, data, kDataToHost), c.ok);
        EXPECT_EQ(dev.LastError, c.error);
        EXPECT_EQ(dev.FailedCommand, c.ok ? 0u : 0x0007u);  // cleared on success
        // DevCheckReply alone gives the same verdict on the same bytes.
        Device again;
        // The reply bytes stay in reply after DevSendCommand, so a fresh Device checked on them
        // gets the same error code.
        EXPECT_EQ(DevCheckReply(&again, area, reply), c.ok);
        EXPECT_EQ(again.LastError, c.error);
    }
}

TEST(Protocol, TransferFailuresMapToTheirCodes) {
    struct Case {
        const char* what;
        // Counts driver calls: the failing piece is the first, second or third transfer of the
        // command.
        std::uint32_t failPiece;  // 1: message write, 2: data phase, 3: reply read
        int direction;
        std::uint32_t error;
    };
    const Case cases[] = {
        {"message", 1, kDataToHost, kErrCommandWrite},
        {"data in", 2, kDataToHost, kErrDataPhase},
        {"data out", 2, kDataToDevice, kErrDataPhase},
        {"reply", 3, kDataToHost, kErrReplyRead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReplyDriver d;
        d.pieceToFail = c.failPiece;
        // For the device direction no bytes are queued, since the data phase writes instead of
        // reading.
        d.sendData = c.direction == kDataToHost;
        DriverScope scope(&d);
        Device dev;
        std::uint8_t area[kCommandAreaSize], reply[kReplySize];
        std::uint8_t data[12] = {};
        DevBuildHeader(area, 0x1003, kParamLengthCodeOnly, sizeof data);
        EXPECT_FALSE(DevSendCommand(&dev, area, reply, data, c.direction));
        EXPECT_EQ(dev.LastError, c.error);
        EXPECT_EQ(dev.FailedCommand, 0x1003u);
        // Nothing is tried after the failed step.
        EXPECT_EQ(d.countOf("read") + d.countOf("write"), static_cast<int>(c.failPiece));
    }
}

// 20 data bytes read into in end with 0xA3 (19 % 16 = 3).
TEST(Protocol, DataPhaseMovesThroughTheBuffer) {
    ReplyDriver d;
    DriverScope scope(&d);
    Device dev;
    std::uint8_t area[kCommandAreaSize], reply[kReplySize];
    std::uint8_t in[20] = {};
    DevBuildHeader(area, 0x0005, kParamLengthCodeOnly, sizeof in);
    ASSERT_TRUE(DevSendCommand(&dev, area, reply, in, kDataToHost));
    EXPECT_EQ(in[0], 0xA0);
    EXPECT_EQ(in[19], 0xA3);
    // A data phase without a buffer, and a message longer than its area,
    // fail before anything is written.
    d.clearCalls();
    EXPECT_FALSE(DevSendCommand(&dev, area, reply, nullptr, kDataToHost));
    EXPECT_EQ(dev.LastError, kErrDataPhase);
    // 200 exceeds the command area, so the send is refused with the write error before any driver
    // call; clearCalls above makes the count cover both refused sends.
    putU32(area + kMsgTotalLength, 200);
    EXPECT_FALSE(DevSendCommand(&dev, area, reply, in, kDataToHost));
    EXPECT_EQ(dev.LastError, kErrCommandWrite);
    EXPECT_EQ(d.countOf("write"), 0);
}

// Versions 0x101 to 0x107 give levels 0 to 6; each other value shown here, 0x100 included, gives
// 6.
TEST(Protocol, LevelRule) {
    const std::pair<std::uint16_t, int> cases[] = {
        {0x100, 6}, {0x101, 0}, {0x102, 1}, {0x103, 2}, {0x104, 3},  {0x105, 4},
        {0x106, 5}, {0x107, 6}, {0x200, 6}, {0x000, 6}, {0xFFFF, 6},
    };
    for (auto [version, level] : cases) EXPECT_EQ(DevProtocolLevel(version), level) << version;
}

TEST(Protocol, CommandTable) {
    EXPECT_EQ(DevCommandCode(0, 0), 0x0002);
    EXPECT_EQ(DevCommandCode(6, 12), 0x1003);
    EXPECT_EQ(DevCommandCode(0, 14), kCodeUnsupported);
    EXPECT_EQ(DevCommandCode(1, 14), 0x1005);
    EXPECT_EQ(DevCommandCode(2, 46), kCodeUnsupported);
    EXPECT_EQ(DevCommandCode(3, 46), 0x5002);
    EXPECT_EQ(DevCommandCode(2, 44), 0x3009);
    EXPECT_EQ(DevCommandCode(3, 52), 0x1006);
    EXPECT_EQ(DevCommandCode(4, 55), 0x1008);
    EXPECT_EQ(DevCommandCode(6, 81), 0x1008);
    EXPECT_EQ(DevCommandCode(5, 81), kCodeUnsupported);
    EXPECT_EQ(DevCommandCode(6, 69), 0x0025);
    EXPECT_EQ(DevCommandCode(3, 84), 0x5011);
    EXPECT_EQ(DevCommandCode(6, 88), 0x9100);
    EXPECT_EQ(DevCommandCode(6, 89), kCodeUnsupported);
    // Levels outside 0 to 6 have no codes.
    EXPECT_EQ(DevCommandCode(7, 0), kCodeUnsupported);
    EXPECT_EQ(DevCommandCode(-1, 0), kCodeUnsupported);
    // Rows 59 and 60 are supported nowhere; rows 61 to 83 only at level 6
    // (84 is from level 3); support never stops once it starts.
    for (int level = 0; level < kProtocolLevels; ++level) {
        EXPECT_EQ(DevCommandCode(level, 59), kCodeUnsupported);
        EXPECT_EQ(DevCommandCode(level, 60), kCodeUnsupported);
        for (int row = 61; row <= 83; ++row) {
            EXPECT_EQ(DevCommandCode(level, row) != kCodeUnsupported, level == 6) << row;
        }
    }
    // Per level, count the supported rows, and check that a row supported at one level keeps the
    // same code at the next.
    int supportedAtLevel[kProtocolLevels] = {};
    for (int row = 0; row < kCommandRows; ++row) {
        for (int level = 0; level < kProtocolLevels; ++level) {
            bool here = DevCommandCode(level, row) != kCodeUnsupported;
            supportedAtLevel[level] += here;
            if (here && level < 6) {
                EXPECT_EQ(DevCommandCode(level + 1, row), DevCommandCode(level, row));
            }
        }
    }
    EXPECT_EQ(supportedAtLevel[0], 40);
    EXPECT_EQ(supportedAtLevel[6], 87);
}

// Each unsupported level and row pair is refused by runCommand before any driver call, and the
// error fields keep their preset values.
TEST(Protocol, UnsupportedRowsSendNothing) {
    ReplyDriver d;
    DriverScope scope(&d);
    d.clearCalls();
    int refused = 0;
    for (int row = 0; row < kCommandRows; ++row) {
        for (int level = 0; level < kProtocolLevels; ++level) {
            if (DevCommandCode(level, row) != kCodeUnsupported) continue;
            Device dev;
            dev.LastError = 0x5003;
            dev.FailedCommand = 0x1234;
            std::uint8_t area[kCommandAreaSize], reply[kReplySize], data[8];
            const std::uint32_t p[2] = {1, 2};
            EXPECT_FALSE(runCommand(commandLinkOf(&dev), area, reply, level, row, p, 2, 0, data,
                                    sizeof data, kDataToHost));
            // The error fields stay as the previous command left them.
            EXPECT_EQ(dev.LastError, 0x5003u);
            EXPECT_EQ(dev.FailedCommand, 0x1234u);
            ++refused;
        }
    }
    EXPECT_GT(refused, 0);
    EXPECT_TRUE(d.calls().empty());
}

// At level 6 the clock row sends a code-only message (26 bytes) and then the 40-byte block, whose
// first word runCommand sets to the code, 0x0009.
TEST(Protocol, RunCommandBuildsAndSends) {
    ReplyDriver d;
    d.sendData = false;
    DriverScope scope(&d);
    Device dev;
    std::uint8_t area[kCommandAreaSize], reply[kReplySize];
    std::uint8_t block[40] = {};
    const std::uint32_t p[1] = {19};
    ASSERT_TRUE(runCommand(commandLinkOf(&dev), area, reply, 6, kRowSetClock, nullptr, 0, 0, block,
                           sizeof block, kDataToDevice));
    // A block the program writes starts with its command code.
    ASSERT_EQ(d.written.size(), 26u + 40u);
    EXPECT_EQ(getU32(d.written.data() + 26), 0x0009u);
    d.written.clear();
    // One word with parameter length 12 gives a 36-byte message, with the word 19 at offset 28.
    ASSERT_TRUE(runCommand(commandLinkOf(&dev), area, reply, 6, kRowReadMatrix, p, 1, 12, nullptr,
                           0, kDataToHost));
    ASSERT_EQ(d.written.size(), 36u);
    EXPECT_EQ(getU32(d.written.data() + kMsgParamLength), 12u);
    EXPECT_EQ(getU32(d.written.data() + 28), 19u);
    // Parameter words that do not fit the declared length are refused.
    EXPECT_FALSE(runCommand(commandLinkOf(&dev), area, reply, 6, kRowReadMatrix, p, 1, 4, nullptr,
                            0, kDataToHost));
}
