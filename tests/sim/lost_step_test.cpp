// An instrument that met a fault in the middle of a capture: the capture
// fails, and once the fault is gone the next capture succeeds: from the same
// open device, without a replug, whatever the fault left in the pipe (a late
// reply, the rest of a frame), with hot-plug passes in between.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/device_api.h"
#include "device/device_manager.h"
#include "support/device_fixture.h"

namespace {

using LostStepTest = DeviceLibrarySimTest;

// The capture the program makes of a KX-2760 (RX610T): one frame averaged
// on the PC (start, status, spectrum, raw counts).
bool capture(int index) { return DevMeasureAveraged(index, 0, 10, 1); }

}  // namespace

// Every fault kind of the simulator: the capture that meets it fails; the
// fault cleared, the next capture succeeds. An instrument that stays plugged
// in stays the same open device through the hot-plug passes; one that
// vanished is opened afresh once plugged back. The lost steps (nothing to
// read, a frame cut at its second piece, a reply read that fails) leave bytes
// in the pipe that the next command would otherwise take for its own answer.
TEST_F(LostStepTest, TheCaptureAfterAnyFaultSucceeds) {
    enum class Value { AsGiven, FrameSecondPiece };
    struct Case {
        const char* what;
        SimFault fault;
        Value value;
    };
    const Case cases[] = {
        {"nothing to read, three times in a row",
         {SimFaultKind::NothingToRead, 0, 3},
         Value::AsGiven},
        {"nothing to read until cleared", {SimFaultKind::NothingToRead, 0, -1}, Value::AsGiven},
        {"a read fails at the second piece of a frame",
         {SimFaultKind::ReadFailsAtPiece},
         Value::FrameSecondPiece},
        {"the reply read fails", {SimFaultKind::ReadFailsAtPiece, 2}, Value::AsGiven},
        {"a data phase stops part-way", {SimFaultKind::PartialData, 5, 1}, Value::AsGiven},
        {"no reply", {SimFaultKind::NoReply, 0, 1}, Value::AsGiven},
        {"wrong magic", {SimFaultKind::WrongMagic, 0, 1}, Value::AsGiven},
        {"stale id", {SimFaultKind::StaleId, 0, 1}, Value::AsGiven},
        {"bad status", {SimFaultKind::BadStatus, 0x8001, 1}, Value::AsGiven},
        {"a command write fails", {SimFaultKind::WriteFailsAtPiece, 1}, Value::AsGiven},
        {"unplugged once the command arrived",
         {SimFaultKind::UnplugAfterCommand, 0, 1},
         Value::AsGiven},
        {"unplugged before the reply", {SimFaultKind::UnplugAfterData, 0, 1}, Value::AsGiven},
        {"unplugged after the reply", {SimFaultKind::UnplugAfterReply, 0, 1}, Value::AsGiven},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh instrument for each fault, opened and captured from once.
        driver_.detachAll();
        DevScanHotPlug();
        std::shared_ptr<SimSpectrometer> sim;
        const int index = plugIndexed("RX610T", ++number, &sim);
        ASSERT_GE(index, 0);
        TDevice* device = DevGetByIndex(index);
        ASSERT_NE(device, nullptr);
        sim->clearLog();
        ASSERT_TRUE(capture(index));

        SimFault fault = c.fault;
        if (c.value == Value::FrameSecondPiece) {
            fault.value = SecondPieceOfTheFrame(sim->pieces());
            ASSERT_GT(fault.value, 0u);
        }
        sim->addFault(fault);
        EXPECT_FALSE(capture(index));
        EXPECT_NE(device->LastError, 0u);
        sim->clearFaults();
        const bool unplugged = !sim->plugged();
        if (unplugged) driver_.attach(sim);
        DevScanHotPlug();
        DevScanHotPlug();
        EXPECT_EQ(DevIndexBySerial(SimSerial(number).c_str()), index);
        TDeviceGuard now = DevHoldByIndex(index);
        ASSERT_TRUE(now);
        // Plugged in throughout, it is the same open device.
        if (!unplugged) {
            EXPECT_EQ(now.get(), device);
        }
        EXPECT_TRUE(capture(index));
        EXPECT_EQ(now->LastError, 0u);
        EXPECT_TRUE(capture(index));
    }
}
