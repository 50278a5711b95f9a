// The boxes of a capture the binning and checker pages ran on a worker, and
// of the view page's continuous capture:
// its result reaches the page at once, while its box waits its turn in the
// queue of boxes and never opens over a box open before it (an update's
// offer, its end box, another page's box).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "app/dialogs.h"
#include "app/settings/ini_file.h"
#include "app/settings/sp_lang.h"
#include "app/window/message_boxes.h"
#include "binning/bin_page.h"
#include "binning/capture_wait.h"
#include "binning/checker_page.h"
#include "colour/records.h"
#include "device/device.h"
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

class BoxOfACapture;

// A page whose capture asks for a box: it clicks Capture, and tells when
// the capture's result has reached the page.
struct TCaptureBoxRow {
    const char* name;
    std::function<void(BoxOfACapture& test)> make;
};

void PrintTo(const TCaptureBoxRow& row, std::ostream* out) { *out << row.name; }

class BoxOfACapture : public SimPageTest, public ::testing::WithParamInterface<TCaptureBoxRow> {
public:
    void SetUp() override {
        EnsureApplication();
        SimPageTest::SetUp();
        ASSERT_TRUE(config_.isValid());
        qputenv("LUMORA_CONFIG_DIR", QFile::encodeName(config_.path()));
        context.AveragingCount = &averaging_;
        context.PassSound = &sound_;
        context.FailSound = &sound_;
        context.MaskMissingOption = &mask_;
        context.Lang = &lang_;
        context.LangFile = &langFile_;
        // Not listed by the device layer: a capture of it fails.
        std::strcpy(device.Serial, "S123");
        std::strcpy(device.ModelName, "RX610T");
    }
    void TearDown() override {
        if (view && view->ContinuousCapture() != 0) view->StopContinuousCapture();
        view.reset();
        bin.reset();
        checker.reset();
        qunsetenv("LUMORA_CONFIG_DIR");
        SimPageTest::TearDown();
    }

    // The binning page, capturing by `measure`.
    void makeBin(TPageCaptureRun::TMeasure measure) {
        TBinPageServices services;
        services.Measure = std::move(measure);
        bin = std::make_unique<TframeBin>(context, services);
        bin->SetDevice(&device, 0, 0);
        capture = [this] { bin->sbtnBinCaptureClick(); };
        running = [this] { return bin->CaptureRunning(); };
    }
    // The checker page with one term locked, capturing the instrument that
    // is not listed.
    void makeChecker() {
        checker = std::make_unique<TframeChecker>(context);
        checker->SetDevice(&device, 0, 0);
        if (checker->Locked()) checker->sbtnChkLockClick();
        for (QCheckBox* box : checker->sChk) box->setChecked(false);
        checker->sChk[1]->setChecked(true);
        checker->sMin[1]->setText(QStringLiteral("2800"));
        checker->sMax[1]->setText(QStringLiteral("2920"));
        checker->sbtnChkLockClick();
        capture = [this] { checker->sbtnChkCaptureClick(); };
        running = [this] { return checker->CaptureRunning(); };
        arrived = [this] { return !checker->CaptureRunning() && checker->LastItem() == nullptr; };
    }
    // The view page's continuous capture of an instrument pulled out as it
    // starts: a batch of its worker tells that the instrument failed.
    void makeView() {
        viewServices_.Timing = &timing_;
        view = std::make_unique<TfrmView>(nullptr, &averaging_, &sound_, &mask_, &langFile_, &lang_,
                                          viewServices_);
        view->SetTimerEnabled(true);
        capture = [this] {
            if (view->ContinuousCapture() != 0) view->StopContinuousCapture();
            view->ClearConnectionError();
            // Plugged in again for the next capture.
            std::shared_ptr<SimSpectrometer> sim;
            viewDevices_ = {openDevice("RX610T", 1, &sim)};
            ASSERT_NE(viewDevices_[0], nullptr);
            view->SetDevices(&viewDevices_, 1, 0);
            view->ContinuousClicked(true);
            ASSERT_EQ(view->ContinuousCapture(), 1);
            driver_.detach(sim->usbSerial());
        };
        running = [this] { return view->ConnectionError() == 0; };
        arrived = [this] { return view->ConnectionError() == 1 && !view->Timer1->isActive(); };
    }

    TRecordedServices services;
    TPageContext context;
    TDevice device{};
    std::unique_ptr<TframeBin> bin;
    std::unique_ptr<TframeChecker> checker;
    std::unique_ptr<TfrmView> view;
    std::function<void()> capture;  // clicks Capture
    std::function<bool()> running;  // the capture runs on its worker
    std::function<bool()> arrived;  // its result has reached the page

private:
    QTemporaryDir config_;
    TCaptureTiming timing_;
    TViewServices viewServices_;
    std::vector<TDevice*> viewDevices_;
    TSpLang lang_;
    IniFile langFile_{QStringLiteral(LUMORA_SOURCE_DIR "/resources/lang/glang.ini")};
    std::int32_t averaging_ = 1;
    std::uint8_t sound_ = 0;
    std::uint8_t mask_ = 0;
};

// Serves the window's events until the page's capture has ended and for a
// while after (the queue of boxes ticks meanwhile).
void serveAfterTheCapture(const std::function<bool()>& running) {
    QElapsedTimer clock;
    clock.start();
    while (running() && clock.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    clock.restart();
    while (clock.elapsed() < 300) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// While a box is open the capture ends: its result is on the page at once,
// its box does not open over the open one and opens once it has closed,
// the same box the capture shows with nothing open.
TEST_P(BoxOfACapture, WaitsForTheBoxOpenBeforeIt) {
    GetParam().make(*this);
    ASSERT_TRUE(capture && running && arrived);
    QStringList shownWhileOpen;
    bool arrivedWhileOpen = false;
    services.Boxes.WhileOpen = [&](const QString& text) {
        if (text != QStringLiteral("Offer")) return;
        capture();
        serveAfterTheCapture(running);
        arrivedWhileOpen = arrived();
        shownWhileOpen = services.Boxes.Shown;
    };
    MessageBoxes().ShowMessage(QStringLiteral("Offer"));
    services.Boxes.WhileOpen = nullptr;
    EXPECT_TRUE(arrivedWhileOpen);
    EXPECT_EQ(shownWhileOpen, QStringList{QStringLiteral("Offer")});
    serveAfterTheCapture(running);
    ASSERT_EQ(services.Boxes.Shown.size(), 2) << services.Boxes.Shown.join(u'|').toStdString();
    const QString box = services.Boxes.Shown[1];

    services.Boxes.Shown.clear();
    capture();
    serveAfterTheCapture(running);
    EXPECT_EQ(services.Boxes.Shown, QStringList{box});
}

// A capture of the binning page that measured a saturated spectrum.
bool measureSaturated(const TPageCaptureRequest&, TMeasureResult* r) {
    r->Yxy[1] = 0.4370f;
    r->Yxy[2] = 0.4040f;
    r->Yupvp[1] = 0.25f;
    r->Yupvp[2] = 0.52f;
    r->Cct = 3000;
    r->RawPixels[10] = 65000;
    return true;
}

INSTANTIATE_TEST_SUITE_P(
    EveryPage, BoxOfACapture,
    ::testing::Values(
        TCaptureBoxRow{
            "TheBinningPagesFailedCapture",
            [](BoxOfACapture& t) {
                t.makeBin([](const TPageCaptureRequest&, TMeasureResult*) { return false; });
                t.arrived = [&t] { return !t.bin->CaptureRunning() && !t.bin->LastShownItem(); };
            }},
        TCaptureBoxRow{"TheBinningPagesSaturatedCapture",
                       [](BoxOfACapture& t) {
                           t.makeBin(&measureSaturated);
                           t.arrived = [&t] {
                               return !t.bin->CaptureRunning() && t.bin->LastShownItem();
                           };
                       }},
        TCaptureBoxRow{"TheCheckersFailedCapture", [](BoxOfACapture& t) { t.makeChecker(); }},
        TCaptureBoxRow{"TheViewPagesFailedContinuousCapture",
                       [](BoxOfACapture& t) { t.makeView(); }}),
    [](const ::testing::TestParamInfo<TCaptureBoxRow>& info) {
        return std::string(info.param.name);
    });

}  // namespace
