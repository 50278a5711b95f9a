// The program's end during the captures of the binning and checker pages
// and the view page's averaged capture: each stops at its next frame and
// the close ends. Neither the termination signal's flag nor the close is
// handed to a wait here (these captures have none that watches it): the
// capture's own stop, linked to the program's end, and the close's stop of
// every capture (JoinCaptureTasks) end them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>

#include "app/capture/capture_tasks.h"
#include "app/dialogs.h"
#include "app/settings/ini_file.h"
#include "app/settings/sp_lang.h"
#include "binning/bin_page.h"
#include "binning/capture_wait.h"
#include "binning/checker_page.h"
#include "device/capture_stop.h"
#include "device/device_api.h"
#include "device/protocol.h"
#include "pages/view/view_page.h"
#include "sim/sim_spectrometer.h"
#include "support/recording_services.h"
#include "support/sim_page_fixture.h"

namespace {

void EnsureApplication() {
    static int argc = 1;
    static char name[] = "test_binning";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
}

// How the program ends: the termination signal's flag, which the pages'
// captures watch through their stops, or the close, which stops every
// capture and joins the tasks.
enum class TEnd { Signal, Close };

class ProgramEndCapture : public SimPageTest, public ::testing::WithParamInterface<TEnd> {
protected:
    // Far more captures than the test lets the instrument read.
    static constexpr std::int32_t kEndlessAveraging = 1000000;
    // Frames the instrument reads past the end before the test gives up on
    // the end's own stop and stops the capture by the other way.
    static constexpr int kFramesBeyondTheEnd = 5;

    void SetUp() override {
        EnsureApplication();
        SimPageTest::SetUp();
        ASSERT_TRUE(config_.isValid());
        qputenv("LUMORA_CONFIG_DIR", QFile::encodeName(config_.path()));
        context_.AveragingCount = &averaging_;
        context_.PassSound = &sound_;
        context_.FailSound = &sound_;
        context_.MaskMissingOption = &mask_;
        context_.Lang = &lang_;
        context_.LangFile = &langFile_;
        device_ = openDevice("RX610T", 1, &sim_);
        ASSERT_NE(device_, nullptr);
        sim_->setBusyPolls(0);
        const int level = DevHoldByIndex(DevIndexBySerial("SIM00001"))->ProtocolLevel;
        const std::uint16_t spectrumRead = DevCommandCode(level, kRowReadSpectrum);
        // Counts the frames; past the end, a capture that goes on is stopped
        // by the other way after a few frames, so that a missing stop fails
        // the test instead of keeping it for a million frames.
        sim_->setObserver([this, spectrumRead](std::uint16_t code, int) {
            if (code != spectrumRead) return;
            const int frames = ++frames_;
            if (ended_.load() && frames - framesAtEnd_.load() == kFramesBeyondTheEnd) {
                if (GetParam() == TEnd::Signal) {
                    DevStopAllCaptures(true);
                    stoppedAll_ = true;
                } else {
                    ProgramEnding().store(true);
                }
            }
        });
    }
    void TearDown() override {
        sim_->setObserver(nullptr);
        if (stoppedAll_) DevStopAllCaptures(false);
        ProgramEnding().store(false);
        qunsetenv("LUMORA_CONFIG_DIR");
        SimPageTest::TearDown();
    }

    // Serves the window's events until the capture has read two frames.
    bool capturing() {
        for (int i = 0; i < 20000 && frames_.load() < 2; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            QThread::msleep(1);
        }
        return frames_.load() >= 2;
    }
    // The program's end, as the test's parameter says.
    void endProgram() {
        framesAtEnd_.store(frames_.load());
        ended_.store(true);
        if (GetParam() == TEnd::Signal)
            ProgramEnding().store(true);
        else
            JoinCaptureTasks();
    }
    // The capture read at most the frame it was in when the program ended,
    // and nothing of it runs any more: the close ends at once.
    void expectStoppedAtTheNextFrame() {
        EXPECT_LE(frames_.load() - framesAtEnd_.load(), 1);
        JoinCaptureTasks();
        EXPECT_EQ(CaptureTasksRunning(), 0);
    }

    QTemporaryDir config_;
    TRecordedServices services_;
    TSpLang lang_;
    IniFile langFile_{QStringLiteral(LUMORA_SOURCE_DIR "/resources/lang/glang.ini")};
    std::int32_t averaging_ = kEndlessAveraging;
    std::uint8_t sound_ = 0;
    std::uint8_t mask_ = 0;
    TPageContext context_;
    TDevice* device_ = nullptr;
    std::shared_ptr<SimSpectrometer> sim_;
    std::atomic<int> frames_{0};
    std::atomic<int> framesAtEnd_{0};
    std::atomic<bool> ended_{false};
    bool stoppedAll_ = false;
};

TEST_P(ProgramEndCapture, ABinningCaptureStopsAtItsNextFrame) {
    TframeBin page(context_);
    page.SetDevice(device_, 0, 0);
    page.sbtnBinCaptureClick();
    ASSERT_TRUE(capturing());
    endProgram();
    EXPECT_TRUE(WaitForCapture(page));
    EXPECT_EQ(page.LastShownItem(), nullptr);
    expectStoppedAtTheNextFrame();
}

TEST_P(ProgramEndCapture, ACheckerCaptureStopsAtItsNextFrame) {
    TframeChecker page(context_);
    page.SetDevice(device_, 0, 0);
    // One term (CCT) ticked with its limits, then locked: captures check.
    if (page.Locked()) page.sbtnChkLockClick();
    for (QCheckBox* box : page.sChk) box->setChecked(false);
    page.sChk[1]->setChecked(true);
    page.sMin[1]->setText(QStringLiteral("2800"));
    page.sMax[1]->setText(QStringLiteral("2920"));
    page.sbtnChkLockClick();
    ASSERT_TRUE(page.Locked());
    page.sbtnChkCaptureClick();
    ASSERT_TRUE(capturing());
    endProgram();
    EXPECT_TRUE(WaitForCapture(page));
    EXPECT_EQ(page.LastItem(), nullptr);
    expectStoppedAtTheNextFrame();
}

// The averaged capture waits on the window thread while it serves events:
// the end comes from a tick of the window once two frames were read.
TEST_P(ProgramEndCapture, AnAveragedViewCaptureStopsAtItsNextFrame) {
    TCaptureTiming timing;
    TViewServices services;
    services.Timing = &timing;
    std::int32_t averaging = 1;
    TfrmView page(nullptr, &averaging, &sound_, &mask_, &langFile_, &lang_, services);
    std::vector<TDevice*> devices{device_};
    page.SetDevices(&devices, 1, 0);
    page.sComboBox1->setCurrentText(QString::number(kEndlessAveraging));
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (frames_.load() < 2) return;
        tick.stop();
        endProgram();
    });
    tick.start();
    page.AveragedCapture();
    EXPECT_TRUE(ended_.load());
    EXPECT_TRUE(page.List().Items.empty());
    expectStoppedAtTheNextFrame();
}

INSTANTIATE_TEST_SUITE_P(EndOfTheProgram, ProgramEndCapture,
                         ::testing::Values(TEnd::Signal, TEnd::Close),
                         [](const ::testing::TestParamInfo<TEnd>& info) {
                             return info.param == TEnd::Signal ? "Signal" : "Close";
                         });

}  // namespace
