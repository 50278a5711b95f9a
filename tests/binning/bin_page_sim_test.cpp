// The binning page over a simulated instrument lit by a Planckian radiator
// of 3000 K: the capture is sorted into the 3000K quadrangle of the ANSI
// fixture and its ellipse step is the table's own.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/capture/capture_tasks.h"
#include "app/capture/dispatch_devices.h"
#include "app/capture/engine_hooks.h"
#include "app/capture/measure_dispatch.h"
#include "binning/bin_page.h"
#include "binning/capture_wait.h"
#include "binning/editor_fixture.h"
#include "bins/bin_mgr.h"
#include "colour/compute_all.h"
#include "colour/records.h"
#include "colour/result_ops.h"
#include "device/device_api.h"
#include "device/device_list.h"
#include "device/device_manager.h"
#include "pages/cie/cie_diagram.h"
#include "sim/sim_spectrometer.h"
#include "support/device_fixture.h"
#include "support/sim_page_fixture.h"

namespace {

// Clicks Capture and serves the window's events until the capture's result
// is shown (a refused capture ends at once).
void Capture(TframeBin& page) {
    page.sbtnBinCaptureClick();
    EXPECT_TRUE(WaitForCapture(page));
}

// PLANCK_3000K.tsv (relative power per nm) scaled to a peak of 50 mW/(m^2 nm).
std::vector<float> planck3000(float* startNm) {
    std::ifstream in(LUMORA_TEST_DATA_DIR "/spectra/PLANCK_3000K.tsv");
    std::string line;
    std::getline(in, line);  // header
    std::vector<float> values;
    float first = 0;
    while (std::getline(in, line)) {
        std::istringstream row(line);
        float nm = 0, power = 0;
        if (!(row >> nm >> power)) continue;
        if (values.empty()) first = nm;
        values.push_back(power);
    }
    float peak = 0;
    for (float v : values) peak = std::max(peak, v);
    for (float& v : values) v = v / peak * 50.0f;
    *startNm = first;
    return values;
}

class BinPageSim : public SimPageTest {
protected:
    void SetUp() override {
        EnsureEditorApplication();
        SimPageTest::SetUp();
        qputenv("LUMORA_CONFIG_DIR", QFile::encodeName(config.path()));
        context.AveragingCount = &averaging;
        context.PassSound = &passSound;
        context.MaskMissingOption = &mask;
    }
    void TearDown() override {
        page.reset();
        qunsetenv("LUMORA_CONFIG_DIR");
        SimPageTest::TearDown();
    }

    // An RX610T lit by the 3000 K light, and the page with the ANSI
    // quadrangles loaded and that instrument chosen.
    std::shared_ptr<SimSpectrometer> ReadyUnder3000K() {
        const SimModel m = model("RX610T", 1);
        auto sim = plug(m);
        float start = 0;
        std::vector<float> light = planck3000(&start);
        sim->setLight(light, start);
        DevScanHotPlug();
        TDevice* device = DevGetByIndex(DevIndexBySerial(m.serial.c_str()));
        EXPECT_NE(device, nullptr);
        TBinPageServices pageServices;
        pageServices.Messages = [](const QString& key) { return key; };
        pageServices.DecimalSeparator = '.';
        page = std::make_unique<TframeBin>(context, pageServices);
        services.Files.NextOpen =
            QStringLiteral(LUMORA_SOURCE_DIR "/tests/bins/data/ansi_quadrangles.txt");
        page->miBinLoadBinClick();
        if (device) page->SetDevice(device, 1, 0);
        return device ? sim : nullptr;
    }

    TRecordedServices services;
    QTemporaryDir config;
    std::int32_t averaging = 1;
    std::uint8_t passSound = 1;
    std::uint8_t mask = 0;
    TPageContext context;
    std::unique_ptr<TframeBin> page;
};

TEST_F(BinPageSim, CaptureUnderA3000KLightIsSortedInto3000K) {
    auto sim = ReadyUnder3000K();
    ASSERT_NE(sim, nullptr);
    Capture(*page);
    EXPECT_TRUE(services.Boxes.Shown.isEmpty()) << services.Boxes.Shown.join(u'|').toStdString();
    const TBinTankItem* item = page->LastShownItem();
    ASSERT_NE(item, nullptr);
    EXPECT_NEAR(item->Result->Yxy[1], 0.4370, 0.002);
    EXPECT_NEAR(item->Result->Yxy[2], 0.4040, 0.002);
    EXPECT_EQ(page->slblBinName->text(), "BIN: 3000K");
    EXPECT_EQ(services.Sounds.Beeps.size(), 1);
    EXPECT_EQ(page->slName[0]->text(), "CCT");
    EXPECT_TRUE(page->slValue[0]->text().endsWith(u'K'));
    EXPECT_NEAR(page->slValue[0]->text().chopped(1).toDouble(), 3000.0, 15.0);

    // With the ellipse table loaded the step is the table's for that point.
    services.Files.NextOpen = QStringLiteral(LUMORA_SOURCE_DIR "/tests/bins/data/demo_table.txt");
    page->miBinLoadBinClick();
    Capture(*page);
    item = page->LastShownItem();
    ASSERT_NE(item, nullptr);
    const std::u16string step =
        page->Diagram1931().BinTable().GetEllipseStep(item->Result->Yxy[1], item->Result->Yxy[2]);
    EXPECT_EQ(page->slSDCM->text(),
              step.empty() ? QStringLiteral("0") : QString::fromStdU16String(step));
    EXPECT_EQ(page->Diagram1931().Points().size(), 1u);
    EXPECT_EQ(page->Diagram1976().Points().size(), 1u);

    // The page as a person sees it after the capture (written where
    // LUMORA_SHOTS_DIR says; under xvfb-run with QT_QPA_PLATFORM=xcb it is a
    // real window).
    services.Files.NextOpen =
        QStringLiteral(LUMORA_SOURCE_DIR "/tests/bins/data/ansi_quadrangles.txt");
    page->miBinLoadBinClick();
    Capture(*page);
    page->resize(1000, 700);
    page->show();
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    page->RefreshDiagrams();
    for (int i = 0; i < 3; ++i) page->sbtnZoomInClick();
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    const QImage shot = page->grab().toImage();
    EXPECT_EQ(shot.size(), page->size());
    const QByteArray folder = qgetenv("LUMORA_SHOTS_DIR");
    if (!folder.isEmpty())
        shot.save(QString::fromLocal8Bit(folder) + QStringLiteral("/binning_page.png"));
}

// In sync mode without a dark the engine gives no value: the capture is
// refused with its reason, naming the instrument, and nothing is sorted.
TEST_F(BinPageSim, ASyncModeCaptureWithoutADarkIsRefusedWithItsReason) {
    auto sim = ReadyUnder3000K();
    ASSERT_NE(sim, nullptr);
    const int index = DevIndexBySerial("SIM00001");
    ASSERT_TRUE(DevSetAutoDark(index, 0));
    ASSERT_TRUE(DevSetSyncMode(index, 1, 60.0f));
    Capture(*page);
    EXPECT_EQ(services.Boxes.Shown, QStringList{QStringLiteral("M_CAPTURE_NEEDS_DARK\nSIM00001")});
    EXPECT_EQ(page->LastShownItem(), nullptr);
    EXPECT_TRUE(services.Sounds.Beeps.isEmpty());
}

// The page keeps no device object: a capture after the hot-plug pass freed
// the unplugged instrument's device fails with the page's notice and sorts
// nothing; plugged in again and opened by the next pass, the instrument is
// found by its serial and captured.
TEST_F(BinPageSim, CaptureAfterTheHotPlugPassFreedTheDeviceFailsCleanly) {
    auto sim = ReadyUnder3000K();
    ASSERT_NE(sim, nullptr);
    driver_.detach(sim->usbSerial());
    DevScanHotPlug();
    ASSERT_EQ(DevIndexBySerial("SIM00001"), -1);
    Capture(*page);
    EXPECT_EQ(services.Boxes.Shown.size(), 1) << services.Boxes.Shown.join(u'|').toStdString();
    EXPECT_EQ(page->LastShownItem(), nullptr);
    EXPECT_TRUE(services.Sounds.Beeps.isEmpty());

    services.Boxes.Shown.clear();
    sim = plug(model("RX610T", 1));
    float start = 0;
    std::vector<float> light = planck3000(&start);
    sim->setLight(light, start);
    DevScanHotPlug();
    Capture(*page);
    EXPECT_TRUE(services.Boxes.Shown.isEmpty()) << services.Boxes.Shown.join(u'|').toStdString();
    ASSERT_NE(page->LastShownItem(), nullptr);
    EXPECT_EQ(page->slblBinName->text(), "BIN: 3000K");
}

// The capture runs on a worker: while a slow instrument measures, the
// window serves its events (a timer fires), the toolbar and the capture
// button are disabled and a second click starts nothing; the result is the
// one a capture on the window thread gave.
TEST_F(BinPageSim, CaptureLeavesTheWindowServingEvents) {
    auto sim = ReadyUnder3000K();
    ASSERT_NE(sim, nullptr);

    THeldCommand held;
    sim->setObserver([&](std::uint16_t, int) { held.Hold(); });
    held.Arm();
    struct {
        int fired = 0;
        bool running = false, capture = true, load = true, editor = true, zoom = false;
    } seen;
    const QByteArray shots = qgetenv("LUMORA_SHOTS_DIR");
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (!held.Held() && !held.TimedOut()) return;
        timer.stop();
        ++seen.fired;
        seen.running = page->CaptureRunning();
        seen.capture = page->sbtnBinCapture->isEnabled();
        seen.load = page->sbtnLoadBinFile->isEnabled();
        seen.editor = page->sbtnBinEditor->isEnabled();
        seen.zoom = page->sbtnZoomIn->isEnabled();  // looking around goes on
        page->sbtnBinCaptureClick();                // ignored while one runs
        // For a person: the page while the instrument measures.
        if (!shots.isEmpty())
            (*page).grab().save(QString::fromLocal8Bit(shots) + "/binning_during_capture.png");
        held.Release();
    });
    if (!shots.isEmpty()) {
        page->resize(1000, 700);
        page->show();
        QApplication::processEvents();
    }
    timer.start();
    Capture(*page);
    sim->setObserver(nullptr);
    EXPECT_FALSE(held.TimedOut());
    EXPECT_EQ(seen.fired, 1);
    EXPECT_TRUE(seen.running);
    EXPECT_FALSE(seen.capture);
    EXPECT_FALSE(seen.load);
    EXPECT_FALSE(seen.editor);
    EXPECT_TRUE(seen.zoom);
    EXPECT_TRUE(page->sbtnBinCapture->isEnabled() && page->sbtnLoadBinFile->isEnabled());
    EXPECT_TRUE(services.Boxes.Shown.isEmpty()) << services.Boxes.Shown.join(u'|').toStdString();
    ASSERT_NE(page->LastShownItem(), nullptr);
    EXPECT_EQ(page->slblBinName->text(), "BIN: 3000K");
    EXPECT_EQ(services.Sounds.Beeps.size(), 1);
    EXPECT_EQ(page->List().Items.size(), 1u);
    EXPECT_EQ(page->Diagram1931().Points().size(), 1u);
}

}  // namespace
