/*
 * Tests the simulated USB bus by installing it as the transport's driver and talking to its
 * instruments through the same calls the program uses: UsbOpen for a handle, then runCode or
 * runCommand, or raw UsbWrite and UsbRead, for a command. Each test attaches instruments to the
 * fixture's bus and sends commands. It then checks the instrument's transaction and piece logs,
 * and the error the host side recorded. The cases cover injected faults, unplugs, restarts,
 * threads, log limits and per-piece image replies. The fixture swaps the driver in before each
 * test and restores the previous one afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "device/protocol.h"
#include "device/transport.h"
#include "device/wire.h"
#include "sim/sim_driver.h"

namespace {

// Per-handle state for the command helpers: the handle UsbOpen fills, the error and failed code a
// failing command leaves (the tests read both after ask), and buffers for the outgoing message and
// the reply.
struct Device {
    UsbHandleId UsbHandle = 0;
    std::uint32_t LastError = 0;
    std::uint32_t FailedCommand = 0;
    // The message is built here, and the tests read its id word at kMsgId to match it against the
    // instrument's log.
    std::uint8_t area[kCommandAreaSize] = {};
    std::uint8_t reply[kReplySize] = {};
};

// The simulator installed as the transport's driver, with helpers to open
// an instrument and send the fixed-code commands.
struct SimFixture : ::testing::Test {
    SimDriver bus;
    // Whatever driver was installed before the test, so TearDown can put it back.
    UsbDriver* previous = nullptr;
    void SetUp() override {
        // UsbSetDriver hands back the driver it replaces; UsbInit runs only once the simulator is
        // in place.
        previous = UsbSetDriver(&bus);
        UsbInit();
    }
    // Runs before the fixture's members are destroyed, so the transport never keeps pointing at a
    // destroyed SimDriver.
    void TearDown() override { UsbSetDriver(previous); }

    // Position is the instrument's place in the bus's current enumeration, which shifts when
    // instruments leave.
    bool openAt(int position, Device* d) { return UsbOpen(&d->UsbHandle, position); }

    // A code-only command with an 8-byte answer; the answer word or ~0 on failure.
    std::uint32_t ask(Device* d, std::uint16_t code) {
        std::uint8_t data[8] = {};
        if (!runCode(commandLinkOf(d), d->area, d->reply, code, nullptr, 0, 0, data, 8,
                     kDataToHost)) {
            return 0xFFFFFFFF;
        }
        // The answer word sits in bytes 4 to 7 of the 8-byte data phase.
        return getU32(data + 4);
    }
};

}  // namespace

TEST_F(SimFixture, AnswersProbeAndVersionAndLogsTheTransactions) {
    SimProfile p;
    p.usbSerial = "RX-1";
    p.protocolVersion = 0x105;
    auto instrument = bus.attach(p);
    EXPECT_EQ(UsbDeviceCount(), 1);
    char serial[32];
    ASSERT_TRUE(UsbGetSerial(0, serial, 32));
    EXPECT_STREQ(serial, "RX-1");
    Device d;
    ASSERT_TRUE(openAt(0, &d));
    // The default probe answer is 1, and the version comes from the profile set above.
    EXPECT_EQ(ask(&d, kCodeProbe), 1u);
    EXPECT_EQ(ask(&d, kCodeProtocolVersion), 0x105u);

    auto log = instrument->transactions();
    // One entry per command: [0] is the probe, [1] the version request.
    ASSERT_EQ(log.size(), 2u);
    const SimTransaction& t = log[1];
    EXPECT_EQ(t.code, kCodeProtocolVersion);
    EXPECT_EQ(t.outcome, SimTransaction::Outcome::Done);
    EXPECT_EQ(t.id, getU32(d.area + kMsgId));
    // A code-only message is 26 bytes with a parameter length of 2, and its reply is 16 bytes.
    EXPECT_EQ(t.totalLength, 26u);
    EXPECT_EQ(t.paramLength, 2u);
    EXPECT_EQ(t.dataLength, 8u);
    EXPECT_EQ(t.direction, SimDataDirection::ToHost);
    EXPECT_TRUE(t.params.empty());
    EXPECT_EQ(t.commandBytes, std::vector<std::uint8_t>(d.area, d.area + 26));
    EXPECT_EQ(t.replyBytes, std::vector<std::uint8_t>(d.reply, d.reply + 16));
    EXPECT_EQ(t.status, kReplyStatusOk);
    // Transport pieces: message, data, reply, each with the caller's time-out.
    auto pieces = instrument->pieces();
    // Three pieces per command: 0 to 2 belong to the probe, and 3 to 5 to the version request (a
    // 26-byte write, an 8-byte data read and a 16-byte reply read).
    ASSERT_EQ(pieces.size(), 6u);
    EXPECT_TRUE(pieces[3].write);
    EXPECT_EQ(pieces[3].requested, 26u);
    EXPECT_EQ(pieces[4].requested, 8u);
    EXPECT_EQ(pieces[5].requested, 16u);
    EXPECT_EQ(pieces[5].timeoutMs, kUsbTimeoutMs);
    EXPECT_TRUE(UsbClose(&d.UsbHandle));
}

TEST_F(SimFixture, ParameterWordsAndHostDataReachTheInstrument) {
    auto instrument = bus.attach(SimProfile{});
    std::vector<std::uint8_t> received;
    // The handler's status depends on param(2), which reads 22 from the words {11, 22, 33}, so any
    // other second word gives 0x8002.
    instrument->setHandler(
        0x0009, {SimDataDirection::ToInstrument,
                 [&](SimInstrument&, const SimCommand& c, std::vector<std::uint8_t>& data) {
                     received = data;
                     return c.param(2) == 22 ? kReplyStatusOk : 0x8002;
                 }});
    Device d;
    ASSERT_TRUE(openAt(0, &d));
    std::uint8_t block[2000];
    for (int i = 0; i < 2000; ++i) block[i] = static_cast<std::uint8_t>(i * 7);
    const std::uint32_t words[3] = {11, 22, 33};
    ASSERT_TRUE(runCommand(commandLinkOf(&d), d.area, d.reply, 6, kRowSetClock, words, 3, 0, block,
                           sizeof block, kDataToDevice));
    ASSERT_EQ(received.size(), 2000u);
    // The instrument's copy starts with the code 0x0009, not block's first bytes (0, 7, 14, 21),
    // while its last byte still matches block.
    EXPECT_EQ(getU32(received.data()), 0x0009u);  // code word
    EXPECT_EQ(received[1999], block[1999]);
    auto t = instrument->transactions().back();
    EXPECT_EQ(t.params, (std::vector<std::uint32_t>{11, 22, 33}));
    // Three parameter words give 16 here, where a code-only command gave 2.
    EXPECT_EQ(t.paramLength, 16u);
    EXPECT_EQ(t.direction, SimDataDirection::ToInstrument);
    EXPECT_EQ(t.dataBytes.size(), 2000u);
    // The handler's status comes back as the reply's.
    const std::uint32_t wrong[2] = {11, 0};
    // The second word is 0, so the handler returns 0x8002 and the host records a reply-status
    // error.
    EXPECT_FALSE(runCommand(commandLinkOf(&d), d.area, d.reply, 6, kRowSetClock, wrong, 2, 0, block,
                            sizeof block, kDataToDevice));
    EXPECT_EQ(d.LastError, kErrReplyStatus);
    // An unknown code is refused by the instrument, and the link stays usable.
    EXPECT_EQ(ask(&d, 0x7777), 0xFFFFFFFF);
    EXPECT_NE(d.LastError, 0u);
    EXPECT_EQ(ask(&d, kCodeProbe), 1u);
}

// Every fault ends the transaction with false and the code of its step,
// and the instrument answers the next command normally.
TEST_F(SimFixture, FaultsGiveTheirErrorCodes) {
    struct Case {
        const char* what;
        SimFault fault;
        std::uint32_t error;
    };
    const Case cases[] = {
        {"no reply", {SimFaultKind::NoReply}, kErrReplyRead},
        {"wrong magic", {SimFaultKind::WrongMagic}, kErrReplyMagic},
        {"stale id", {SimFaultKind::StaleId}, kErrReplyId},
        {"bad status", {SimFaultKind::BadStatus, 0x8001}, kErrReplyStatus},
        {"partial data", {SimFaultKind::PartialData, 5}, kErrDataPhase},
        {"message write fails", {SimFaultKind::WriteFailsAtPiece, 1}, kErrCommandWrite},
        {"data read fails", {SimFaultKind::ReadFailsAtPiece, 1}, kErrDataPhase},
        {"reply read fails", {SimFaultKind::ReadFailsAtPiece, 2}, kErrReplyRead},
        {"nothing to read", {SimFaultKind::NothingToRead, 0, 1}, kErrDataPhase},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimFault f = c.fault;
        // Each fault fires once: the other cases get a count of 1 here, and the NothingToRead case
        // sets its count in its initializer.
        if (f.kind != SimFaultKind::NothingToRead) f.count = 1;
        // A fresh instrument per case; detachAll at the end keeps position 0 for the next case's
        // instrument.
        auto instrument = bus.attach(SimProfile{});
        Device d;
        ASSERT_TRUE(openAt(0, &d));
        // This probe succeeds before the fault is added, so the fault hits exactly the version
        // request.
        EXPECT_EQ(ask(&d, kCodeProbe), 1u);
        instrument->addFault(f);
        EXPECT_EQ(ask(&d, kCodeProtocolVersion), 0xFFFFFFFF);
        EXPECT_EQ(d.LastError, c.error);
        EXPECT_EQ(d.FailedCommand, kCodeProtocolVersion);
        // A host that lost step resynchronises by reopening; then all is well.
        UsbClose(&d.UsbHandle);
        ASSERT_TRUE(openAt(0, &d));
        // A default profile answers protocol version 0x107, and LastError is back to 0 after the
        // successful command.
        EXPECT_EQ(ask(&d, kCodeProtocolVersion), 0x107u);
        EXPECT_EQ(d.LastError, 0u);
        UsbClose(&d.UsbHandle);
        bus.detachAll();
    }
}

TEST_F(SimFixture, StaleReplyOfAnEarlierCommand) {
    auto instrument = bus.attach(SimProfile{});
    Device d;
    ASSERT_TRUE(openAt(0, &d));
    ASSERT_EQ(ask(&d, kCodeProbe), 1u);
    std::uint32_t firstId = getU32(d.area + kMsgId);
    // The reply carries the id of the previous message, which the host rejects by comparing ids.
    instrument->addFault({SimFaultKind::StaleId, 0, 1});
    EXPECT_EQ(ask(&d, kCodeProbe), 0xFFFFFFFF);
    EXPECT_EQ(d.LastError, kErrReplyId);
    EXPECT_EQ(getU32(d.reply + kReplyIdOffset), firstId);
}

TEST_F(SimFixture, FaultCountsAndCodeFilters) {
    auto instrument = bus.attach(SimProfile{});
    Device d;
    ASSERT_TRUE(openAt(0, &d));
    // The probe goes unanswered twice, then the instrument answers.
    instrument->addFault({SimFaultKind::BadStatus, 0x8003, 2, kCodeProbe});
    EXPECT_EQ(ask(&d, kCodeProtocolVersion), 0x107u);  // other codes unaffected
    EXPECT_EQ(ask(&d, kCodeProbe), 0xFFFFFFFF);
    EXPECT_EQ(ask(&d, kCodeProbe), 0xFFFFFFFF);
    EXPECT_EQ(ask(&d, kCodeProbe), 1u);
    // A fault without a count stays until cleared.
    instrument->addFault({SimFaultKind::WrongMagic});
    EXPECT_EQ(ask(&d, kCodeProbe), 0xFFFFFFFF);
    EXPECT_EQ(ask(&d, kCodeProbe), 0xFFFFFFFF);
    instrument->clearFaults();
    EXPECT_EQ(ask(&d, kCodeProbe), 1u);
}

TEST_F(SimFixture, GarbageIsDroppedAndNeverAnswered) {
    auto instrument = bus.attach(SimProfile{});
    Device d;
    ASSERT_TRUE(openAt(0, &d));
    std::uint8_t junk[40];
    for (int i = 0; i < 40; ++i) junk[i] = static_cast<std::uint8_t>(0x5A ^ i);
    std::uint32_t n = 0;
    // The bytes do not start as a message, so the instrument logs them as BadMagic and sends
    // nothing back.
    ASSERT_TRUE(UsbWrite(&d.UsbHandle, junk, sizeof junk, &n, kUsbTimeoutMs));
    // A header with impossible lengths.
    std::uint8_t bad[kCommandAreaSize];
    DevBuildHeader(bad, kCodeProbe, 2, 8);
    // The header is otherwise valid, but the parameter length is overwritten with 1000, so the
    // instrument logs BadLength.
    putU32(bad + kMsgParamLength, 1000);
    ASSERT_TRUE(UsbWrite(&d.UsbHandle, bad, 26, &n, kUsbTimeoutMs));
    std::uint8_t reply[16];
    // Neither write produced a reply, so the read fails with 0 bytes.
    EXPECT_FALSE(UsbRead(&d.UsbHandle, reply, 16, &n, kUsbTimeoutMs));
    EXPECT_EQ(n, 0u);
    auto log = instrument->transactions();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].outcome, SimTransaction::Outcome::BadMagic);
    EXPECT_EQ(log[0].commandBytes.size(), 40u);
    EXPECT_EQ(log[1].outcome, SimTransaction::Outcome::BadLength);
    EXPECT_EQ(ask(&d, kCodeProbe), 1u);
}

TEST_F(SimFixture, UnplugInTheMiddleOfATransaction) {
    struct Case {
        SimFaultKind kind;
        std::uint32_t error;
    };
    const Case cases[] = {
        {SimFaultKind::UnplugAfterCommand, kErrDataPhase},
        {SimFaultKind::UnplugAfterData, kErrReplyRead},
    };
    for (const Case& c : cases) {
        auto instrument = bus.attach(SimProfile{});
        Device d;
        ASSERT_TRUE(openAt(0, &d));
        // Unplugging after the message fails the data read; unplugging after the data fails the
        // reply read. Either way the bus then lists no instrument.
        instrument->addFault({c.kind});
        EXPECT_EQ(ask(&d, kCodeProbe), 0xFFFFFFFF);
        EXPECT_EQ(d.LastError, c.error);
        EXPECT_FALSE(instrument->plugged());
        EXPECT_EQ(UsbDeviceCount(), 0);
        EXPECT_EQ(instrument->transactions().back().outcome, SimTransaction::Outcome::Unplugged);
        // The handle is dead: the next command fails at its first write.
        EXPECT_EQ(ask(&d, kCodeProbe), 0xFFFFFFFF);
        EXPECT_EQ(d.LastError, kErrCommandWrite);
        // UsbClose returns false because the bus lists no instrument.
        EXPECT_FALSE(UsbClose(&d.UsbHandle));  // nothing attached: close not attempted
    }
    // After the reply: this transaction succeeds, the next one fails.
    auto instrument = bus.attach(SimProfile{});
    Device d;
    ASSERT_TRUE(openAt(0, &d));
    // The reply is delivered before the unplug, so this command succeeds and only the next one
    // fails.
    instrument->addFault({SimFaultKind::UnplugAfterReply});
    EXPECT_EQ(ask(&d, kCodeProbe), 1u);
    EXPECT_FALSE(instrument->plugged());
    EXPECT_EQ(ask(&d, kCodeProbe), 0xFFFFFFFF);
}

TEST_F(SimFixture, PlugAndUnplugAtRunTime) {
    SimProfile a, b;
    a.usbSerial = "A";
    b.usbSerial = "B";
    auto ia = bus.attach(a);
    auto ib = bus.attach(b);
    EXPECT_EQ(UsbDeviceCount(), 2);
    Device da, db;
    ASSERT_TRUE(openAt(0, &da));
    ASSERT_TRUE(openAt(1, &db));
    Device twice;
    // Position 1 already has a handle from db, so a second open there is refused.
    EXPECT_FALSE(openAt(1, &twice));  // one open handle per instrument
    EXPECT_TRUE(bus.detach("A"));
    // Detaching is by serial, and a second detach finds nothing.
    EXPECT_FALSE(bus.detach("A"));
    EXPECT_EQ(UsbDeviceCount(), 1);
    char serial[32];
    ASSERT_TRUE(UsbGetSerial(0, serial, 32));
    EXPECT_STREQ(serial, "B");  // positions close up
    EXPECT_EQ(ask(&da, kCodeProbe), 0xFFFFFFFF);
    EXPECT_EQ(ask(&db, kCodeProbe), 1u);
    // Plugged in again, the instrument needs a new handle; the old one stays dead.
    bus.attach(ia);
    EXPECT_EQ(bus.instruments().size(), 2u);
    EXPECT_EQ(bus.find("A"), ia);
    EXPECT_EQ(ask(&da, kCodeProbe), 0xFFFFFFFF);
    Device fresh;
    ASSERT_TRUE(openAt(1, &fresh));
    EXPECT_EQ(ask(&fresh, kCodeProbe), 1u);
    // A stuck driver makes listing fail.
    bus.setEnumerationFails(true);
    EXPECT_EQ(UsbDeviceCount(), -1);
    EXPECT_FALSE(UsbGetSerial(0, serial, 32));
    bus.setEnumerationFails(false);
}

// A restart takes the instrument off the bus, its handle dead, for the next
// enumerations; it then comes back at its place by itself and opens afresh.
TEST_F(SimFixture, ARestartedInstrumentLeavesTheBusAndComesBack) {
    SimProfile a, b;
    a.usbSerial = "A";
    b.usbSerial = "B";
    auto ia = bus.attach(a);
    bus.attach(b);
    Device da;
    ASSERT_TRUE(openAt(0, &da));
    ia->restart();
    EXPECT_TRUE(ia->restarting());
    EXPECT_EQ(ask(&da, kCodeProbe), 0xFFFFFFFF);
    std::vector<int> counts;
    for (int i = 0; i < SimInstrument::kRestartEnumerations + 1; ++i)
        counts.push_back(UsbDeviceCount());
    // Take K as kRestartEnumerations: the first K - 1 enumerations still miss A (count 1), and the
    // next two count 2.
    std::vector<int> expected(SimInstrument::kRestartEnumerations - 1, 1);
    expected.push_back(2);
    expected.push_back(2);
    EXPECT_EQ(counts, expected);
    EXPECT_FALSE(ia->restarting());
    char serial[32];
    ASSERT_TRUE(UsbGetSerial(0, serial, 32));
    // A is back at position 0, ahead of B, as before the restart.
    EXPECT_STREQ(serial, "A");
    EXPECT_EQ(ask(&da, kCodeProbe), 0xFFFFFFFF);  // the old handle stays dead
    UsbClose(&da.UsbHandle);
    Device fresh;
    ASSERT_TRUE(openAt(0, &fresh));
    EXPECT_EQ(ask(&fresh, kCodeProbe), 1u);
    // Pulled out while it restarts, it stays out.
    ia->restart();
    EXPECT_TRUE(bus.detach("A"));
    for (int i = 0; i < SimInstrument::kRestartEnumerations + 1; ++i)
        EXPECT_EQ(UsbDeviceCount(), 1);
}

// Sixteen instruments, one thread each: transfers run side by side, and
// every transaction meets its own instrument's answer.
TEST_F(SimFixture, SixteenInstrumentsInParallel) {
    constexpr int kCount = 16;
    constexpr int kRounds = 300;
    std::vector<std::shared_ptr<SimInstrument>> instruments;
    for (int i = 0; i < kCount; ++i) {
        SimProfile p;
        p.usbSerial = "P" + std::to_string(i);
        // A distinct version per instrument (0x100 + i) shows which instrument answered each
        // thread.
        p.protocolVersion = static_cast<std::uint16_t>(0x100 + i);
        instruments.push_back(bus.attach(p));
    }
    std::vector<Device> devices(kCount);
    for (int i = 0; i < kCount; ++i) ASSERT_TRUE(openAt(i, &devices[i]));
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kCount; ++i) {
        threads.emplace_back([&, i] {
            for (int r = 0; r < kRounds; ++r) {
                // Failures are counted in an atomic rather than asserted in each thread, and
                // checked once after the join.
                if (ask(&devices[i], kCodeProtocolVersion) != 0x100u + i) ++failures;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    for (int i = 0; i < kCount; ++i) {
        // Every instrument logged exactly its own 300 commands, none from another thread.
        EXPECT_EQ(instruments[i]->transactions().size(), static_cast<std::size_t>(kRounds));
    }
    std::uint32_t r = 0, w = 0;
    // The bus reports the read and write time-outs it was last given, and both equal the caller's
    // kUsbTimeoutMs.
    bus.getTimeouts(&r, &w);
    EXPECT_EQ(r, kUsbTimeoutMs);
    EXPECT_EQ(w, kUsbTimeoutMs);
}

TEST_F(SimFixture, ClockAndLogSwitch) {
    auto instrument = bus.attach(SimProfile{});
    // The instrument uses the bus's clock rather than its own, so advancing the bus moves it too.
    EXPECT_EQ(instrument->clock(), &bus.clock());
    bus.clock().advanceUs(1500);
    EXPECT_EQ(instrument->clock()->nowUs(), 1500);
    // With logging off, the commands below leave both logs empty.
    instrument->setLogging(false);
    Device d;
    ASSERT_TRUE(openAt(0, &d));
    EXPECT_EQ(ask(&d, kCodeProbe), 1u);
    // A profile changed at run time answers from then on.
    instrument->configure([](SimProfile& p) {
        p.probeAnswer = 0;
        p.usbSerial = "ignored";
    });
    EXPECT_EQ(ask(&d, kCodeProbe), 0u);
    // configure changed the probe answer, but the serial stays the one the instrument had when
    // attached.
    EXPECT_EQ(instrument->usbSerial(), "SIM0001");
    EXPECT_TRUE(instrument->transactions().empty());
    EXPECT_TRUE(instrument->pieces().empty());
}

// A long run keeps only the newest transactions and pieces: the log's
// memory stays bounded, and what it keeps is the most recent, in order.
TEST_F(SimFixture, LogKeepsTheNewestTransactionsOnly) {
    auto instrument = bus.attach(SimProfile{});
    Device d;
    ASSERT_TRUE(openAt(0, &d));
    // Enough to overflow both rings (three pieces a transaction).
    const std::size_t asked =
        std::max(SimInstrument::kSimLogTransactions, SimInstrument::kSimLogPieces / 3) + 300;
    std::vector<std::uint32_t> ids;
    for (std::size_t k = 0; k < asked; ++k) {
        ASSERT_EQ(ask(&d, k % 2 ? kCodeProtocolVersion : kCodeProbe), k % 2 ? 0x107u : 1u);
        ids.push_back(getU32(d.area + kMsgId));
    }
    const auto log = instrument->transactions();
    ASSERT_EQ(log.size(), SimInstrument::kSimLogTransactions);
    for (std::size_t k = 0; k < log.size(); ++k) {
        // Entry k of the kept log is command asked - size + k; the odd ones are version requests.
        const std::size_t n = asked - log.size() + k;
        EXPECT_EQ(log[k].id, ids[n]) << k;
        EXPECT_EQ(log[k].code, n % 2 ? kCodeProtocolVersion : kCodeProbe) << k;
    }
    // The newest piece is the last transaction's reply.
    const auto pieces = instrument->pieces();
    ASSERT_EQ(pieces.size(), SimInstrument::kSimLogPieces);
    EXPECT_FALSE(pieces.back().write);
    EXPECT_EQ(pieces.back().requested, 16u);
    // Once cleared, the log starts again and holds only the next command.
    instrument->clearLog();
    EXPECT_TRUE(instrument->transactions().empty());
    EXPECT_EQ(ask(&d, kCodeProbe), 1u);
    EXPECT_EQ(instrument->transactions().size(), 1u);
}

// Image transfers: every piece of the data phase gets its own reply, then
// the final reply follows.
TEST_F(SimFixture, RepliesPerPieceOfAnImage) {
    auto instrument = bus.attach(SimProfile{});
    std::size_t imageBytes = 0;
    instrument->setHandler(0x9000,
                           {SimDataDirection::ToInstrument,
                            [&](SimInstrument&, const SimCommand&, std::vector<std::uint8_t>& d) {
                                imageBytes = d.size();
                                return kReplyStatusOk;
                            },
                            1024});
    Device d;
    ASSERT_TRUE(openAt(0, &d));
    std::vector<std::uint8_t> image(2500, 0x3C);
    auto send = [&](bool* pieceRepliesOk) {
        // The message carries only the code and announces the image's full length as its data.
        DevBuildHeader(d.area, 0x9000, kParamLengthCodeOnly,
                       static_cast<std::uint32_t>(image.size()));
        std::uint32_t n = 0;
        if (!UsbWrite(&d.UsbHandle, d.area, 26, &n, kUsbTimeoutMs)) return false;
        *pieceRepliesOk = true;
        for (std::size_t done = 0; done < image.size(); done += 1024) {
            std::uint32_t piece =
                static_cast<std::uint32_t>(std::min<std::size_t>(1024, image.size() - done));
            if (!UsbWrite(&d.UsbHandle, image.data() + done, piece, &n, kUsbTimeoutMs))
                return false;
            if (!UsbRead(&d.UsbHandle, d.reply, kReplySize, &n, kUsbTimeoutMs)) return false;
            // A bad piece reply is noted, but the transfer goes on to the final reply.
            if (!DevCheckReply(&d, d.area, d.reply)) *pieceRepliesOk = false;
        }
        return UsbRead(&d.UsbHandle, d.reply, kReplySize, &n, kUsbTimeoutMs) &&
               DevCheckReply(&d, d.area, d.reply);
    };
    bool piecesOk = false;
    ASSERT_TRUE(send(&piecesOk));
    EXPECT_TRUE(piecesOk);
    EXPECT_EQ(imageBytes, 2500u);
    std::vector<std::uint32_t> writes;
    for (auto& p : instrument->pieces()) {
        if (p.write) writes.push_back(p.requested);
    }
    EXPECT_EQ(writes, (std::vector<std::uint32_t>{26, 1024, 1024, 452}));
    // A bad status on the first piece's reply.
    instrument->addFault({SimFaultKind::BadStatus, 0x8001, 1, 0x9000});
    ASSERT_TRUE(send(&piecesOk));  // the final reply is fine
    EXPECT_FALSE(piecesOk);
    // LastError still holds the status error from the first piece's reply, even though the final
    // check passed.
    EXPECT_EQ(d.LastError, kErrReplyStatus);
}
