// A capture whose wait ends before its work does: the work stops on each
// instrument at its next frame, and the next capture of the same instruments
// gives what a fresh instrument gives (never a value made while the earlier
// capture's work still ran).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "app/capture/capture_tasks.h"
#include "app/capture/measure_dispatch.h"
#include "base/shims.h"
#include "colour/records.h"
#include "device/device_api.h"
#include "device/protocol.h"
#include "support/capture_sim_fixture.h"

namespace {

using std::chrono::milliseconds;

struct ResultDeleter {
    void operator()(TMeasureResult* r) const { SpcFreeResult(r); }
};
using ResultPtr = std::unique_ptr<TMeasureResult, ResultDeleter>;
ResultPtr newResult() { return ResultPtr(SpcNewResult()); }

// Two simulated instruments of the model the window shows first; manual
// exposures as the view page sends them.
class LateCaptureTest : public CaptureSimTest {
protected:
    static constexpr int kLongAveraging = 1000000;  // far more than the wait allows
    static constexpr int kShortWaitMs = 3000;
    static constexpr int kEarlierExposure = 8;
    static constexpr int kExposure = 13;

    void SetUp() override {
        CaptureSimTest::SetUp();
        for (int i = 0; i < 2; ++i) {
            indexes_[i] = openIndex("RX610T", i + 1, &sims_[i]);
            ASSERT_GE(indexes_[i], 0);
        }
        TDeviceGuard d = DevHoldByIndex(indexes_[0]);
        ASSERT_TRUE(d);
        spectrumRead_ = DevCommandCode(d->ProtocolLevel, kRowReadSpectrum);
        for (int i = 0; i < 2; ++i) {
            references_[i] = newResult();
            ASSERT_TRUE(MeasureDevice(indexes_[i], references_[i].get(), 0, kExposure, 1));
        }
    }

    // Both instruments at once; the call's result, bytes and records.
    bool captureBoth(int exposure, int averaging, int waitMs, std::uint8_t bytes[2],
                     ResultPtr records[2], const std::atomic<bool>* abort = nullptr) {
        for (int i = 0; i < 2; ++i) records[i] = newResult();
        TMeasureResult* r[2] = {records[0].get(), records[1].get()};
        return MeasureDevicesSync(indexes_, bytes, r, 2, 0, exposure, averaging, waitMs, nullptr,
                                  nullptr, abort);
    }

    // The frames each instrument reads from now on.
    void countFramesFromNow() {
        for (auto& sim : sims_) sim->clearLog();
    }
    int framesCounted(int i) const {
        int n = 0;
        for (const auto& t : sims_[i]->transactions()) n += t.code == spectrumRead_;
        return n;
    }
    // The late work of an abandoned capture has ended (long before the
    // million frames it was asked for), having read at most the frame it
    // was in when its wait ended.
    void expectTheLateWorkStoppedAtItsNextFrame() {
        EXPECT_TRUE(WaitCaptureTasksIdle(10000));
        for (int i = 0; i < 2; ++i) EXPECT_LE(framesCounted(i), 1) << "instrument " << i;
    }

    void expectFresh(const TMeasureResult* r, int i) {
        EXPECT_FLOAT_EQ(r->Lux, references_[i]->Lux) << "instrument " << i;
        EXPECT_FLOAT_EQ(r->Xyz[0], references_[i]->Xyz[0]) << "instrument " << i;
        EXPECT_EQ(r->IntegrationTime, references_[i]->IntegrationTime) << "instrument " << i;
    }

    int indexes_[2] = {};
    std::shared_ptr<SimSpectrometer> sims_[2];
    std::uint16_t spectrumRead_ = 0;
    ResultPtr references_[2];
};

TEST_F(LateCaptureTest, TheCaptureAfterOneThatRanOutOfTimeGivesAFreshInstrumentsValues) {
    std::uint8_t bytes[2] = {kCaptureNoAnswer, kCaptureNoAnswer};
    ResultPtr records[2];
    ASSERT_FALSE(captureBoth(kEarlierExposure, kLongAveraging, kShortWaitMs, bytes, records));
    EXPECT_EQ(bytes[0], kCaptureNoAnswer);
    EXPECT_EQ(bytes[1], kCaptureNoAnswer);
    // At once, five captures one after the other: each waits for the late
    // work to stop but never reads a frame of it.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        std::uint8_t next[2] = {kCaptureNoAnswer, kCaptureNoAnswer};
        ResultPtr nextRecords[2];
        ASSERT_TRUE(captureBoth(kExposure, 1, 20000, next, nextRecords));
        for (int i = 0; i < 2; ++i) expectFresh(nextRecords[i].get(), i);
    }
}

TEST_F(LateCaptureTest, TheWorkOfACaptureStopsAtTheNextFrameWhenItsWaitRunsOut) {
    std::uint8_t bytes[2] = {kCaptureNoAnswer, kCaptureNoAnswer};
    ResultPtr records[2];
    ASSERT_FALSE(captureBoth(kEarlierExposure, kLongAveraging, 500, bytes, records));
    countFramesFromNow();
    expectTheLateWorkStoppedAtItsNextFrame();
}

TEST_F(LateCaptureTest, TheProgramsEndStopsTheWorkOfACaptureAtTheNextFrame) {
    // What the termination signal sets, as the program's captures watch it.
    std::atomic<bool>& ending = ProgramEnding();
    std::thread signal([&ending] {
        std::this_thread::sleep_for(milliseconds(300));
        ending.store(true);
    });
    std::uint8_t bytes[2] = {kCaptureNoAnswer, kCaptureNoAnswer};
    ResultPtr records[2];
    // The wait ends with the program's end, or the work before it: either
    // way neither instrument gives a measurement.
    captureBoth(kEarlierExposure, kLongAveraging, 60000, bytes, records, &ending);
    countFramesFromNow();
    EXPECT_NE(bytes[0], 1);
    EXPECT_NE(bytes[1], 1);
    signal.join();
    expectTheLateWorkStoppedAtItsNextFrame();
    ending.store(false);
}

// An instrument whose capture never ends (here: its claim held for the
// whole wait) is named busy, and the capture that waited for it sends it
// nothing and ends with its wait.
TEST_F(LateCaptureTest, ACaptureThatFindsItsInstrumentBusyForTheWholeWaitSaysSo) {
    TDeviceGuard second = DevHoldByIndex(indexes_[1]);
    ASSERT_TRUE(second);
    second->CaptureClaim.Acquire();
    countFramesFromNow();
    std::uint8_t bytes[2] = {kCaptureNoAnswer, kCaptureNoAnswer};
    ResultPtr records[2];
    EXPECT_FALSE(captureBoth(kExposure, 1, 1000, bytes, records));
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1], kCaptureInstrumentBusy);
    EXPECT_TRUE(WaitCaptureTasksIdle(10000));
    EXPECT_EQ(framesCounted(1), 0);
    second->CaptureClaim.Release();
    // Free again: the next capture takes it.
    std::uint8_t next[2] = {kCaptureNoAnswer, kCaptureNoAnswer};
    ASSERT_TRUE(captureBoth(kExposure, 1, 20000, next, records));
    expectFresh(records[1].get(), 1);
}

// The close stops every capture, also one that waits for its instrument
// (here: its claim held by someone else for good). That capture wakes and
// gives up at once, sending nothing, so the close never waits for the
// instrument to come free.
TEST_F(LateCaptureTest, TheCloseWakesACaptureThatWaitsForItsInstrument) {
    TDeviceGuard second = DevHoldByIndex(indexes_[1]);
    ASSERT_TRUE(second);
    second->CaptureClaim.Acquire();
    countFramesFromNow();
    auto task = std::make_shared<TSyncModeTask>();
    task->SetParams(indexes_[1], 1, kExposure, 0);
    ASSERT_TRUE(TSyncModeTask::Start(task));
    // Asleep in its wait for the claim (it marks itself waiting under the
    // claim's lock, which the sleep gives up).
    while (!task->WaitingForInstrument()) std::this_thread::yield();

    auto close = std::async(std::launch::async, [] { JoinCaptureTasks(); });
    // Only a close that was not woken comes near this bound; the claim is
    // then given back so that the test ends and says so.
    const bool closed = close.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    second->CaptureClaim.Release();
    close.wait();
    EXPECT_TRUE(closed) << "the close waited for the instrument to come free";
    ASSERT_TRUE(SpcWaitEvent(task->Event(), 0));
    EXPECT_NE(task->ResultByte(), kCaptureDone);
    EXPECT_EQ(framesCounted(1), 0);
}

}  // namespace
