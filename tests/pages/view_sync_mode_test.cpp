// The measurement view in sync mode over the simulator, two instruments of
// which one cannot read its calibration data: the dark calibration names it
// and why, a capture gives the other one's values into the data list and
// refuses this one in a box that names it and the reason.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/box_shot.h"
#include "app/capture/capture_tasks.h"
#include "app/settings/ini_file.h"
#include "app/settings/sp_lang.h"
#include "app/store/sp_tank_q.h"
#include "app/window/dark_dialog_rules.h"
#include "device/device_api.h"
#include "device/engine_callbacks.h"
#include "pages/view/view_page.h"
#include "sim/sim_calibration.h"
#include "sim/sim_spectrometer.h"
#include "support/engine_cache.h"
#include "support/pages_fixture.h"
#include "support/recording_services.h"
#include "support/sim_page_fixture.h"
#include "view_sim_fixture.h"

namespace {

class ViewSyncModeTest : public TViewOnSimTest {
protected:
    // An RX610T and a TS140N in sync mode at 60 Hz as the settings send it;
    // the second one's wavelength coefficients cannot be read (one byte
    // short).
    bool openTwoInSyncMode(int (&indexes)[2]) {
        std::shared_ptr<SimSpectrometer> first, second;
        indexes[0] = openIndex("RX610T", 1, &first);
        indexes[1] = openIndex("TS140N", 2, &second);
        if (indexes[0] < 0 || indexes[1] < 0) return false;
        const SimSensorPhysics plain = SimPlainPhysics(second->model());
        second->putFile(SimCalPath(SimCalFile::Wavelength),
                        SimMalformedFile(plain, SimCalFile::Wavelength, SimMalform::ShortByOne));
        for (const int index : indexes) {
            DevSetAutoDark(index, 0);
            DevSetSyncMode(index, 1, 60.0f);
            DevSetMaxExposure(index, 500000);
        }
        return true;
    }
};

TEST_F(ViewSyncModeTest, AnInstrumentWithoutItsCalibrationDataIsNamedAndRefusedTheOtherMeasures) {
    int indexes[2] = {};
    ASSERT_TRUE(openTwoInSyncMode(indexes));

    // The dark calibration: the first one's dark is whole, the second is
    // named with its reason.
    std::uint8_t outcomes[2] = {};
    EXPECT_FALSE(DarkCalibrateDevices(indexes, 2, 60000, nullptr, outcomes));
    EXPECT_EQ(outcomes[0], kCaptureDone);
    EXPECT_EQ(outcomes[1], kCaptureNoCalibration);
    const QString darkBox =
        DarkFailureText({{outcomes[0], "SIM00001"}, {outcomes[1], "SIM00002"}},
                        [this](const QString& key) { return lang_.GetMessage(key); });
    EXPECT_EQ(darkBox, text("M_DARK_NO_CALIBRATION") + QStringLiteral("\nSIM00002"));

    std::vector<TDevice*> devices = {DevGetByIndex(indexes[0]), DevGetByIndex(indexes[1])};
    makePage(&devices, 2);
    TSPTankItem* item = page_->CaptureOnce();

    // One item, the first instrument's, with illuminant A's values.
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(page_->List().Items.size(), 1u);
    EXPECT_EQ(FieldText(item->SN), "SIM00001");
    EXPECT_NEAR(item->Result->Lux, 1269.0, 12.69);
    EXPECT_NEAR(item->Result->Yxy[1], 0.44757, 0.002);
    EXPECT_NEAR(item->Result->Yxy[2], 0.40745, 0.002);
    EXPECT_NEAR(static_cast<double>(item->Result->Cct), 2856.0, 20.0);
    // The box names the refused instrument and why.
    const QString refusal = text("M_CAPTURE_NO_CALIBRATION") + QStringLiteral("\nSIM00002");
    ASSERT_EQ(rec_.Boxes.Shown.size(), 1) << rec_.Boxes.Shown.join('|').toStdString();
    EXPECT_EQ(rec_.Boxes.Shown[0], refusal);

    // For a person: the two boxes as the program shows them.
    SaveBoxShot(QStringLiteral("sync_dark_failure_box"), darkBox, QMessageBox::Critical);
    SaveBoxShot(QStringLiteral("sync_capture_refusal_box"), refusal, QMessageBox::Critical);
}

// A continuous run ends at the refusal, whose box names the instrument and
// why (no reconnection mends it), while the other instrument's item holds
// its values. The user is told once: at the run's end, not also at its
// first capture; a run stopped before a batch was taken tells it at the
// stop, also when the window ends it (an instrument left the bus).
TEST_F(ViewSyncModeTest, AContinuousRunEndsWithTheRefusedInstrumentNamedAndWhy) {
    int indexes[2] = {};
    ASSERT_TRUE(openTwoInSyncMode(indexes));
    DarkCalibrateDevices(indexes, 2, 60000);
    std::vector<TDevice*> devices = {DevGetByIndex(indexes[0]), DevGetByIndex(indexes[1])};
    makePage(&devices, 2);
    const QString refusal = text("M_CAPTURE_NO_CALIBRATION") + QStringLiteral("\nSIM00002");

    page_->ContinuousClicked(true);
    ASSERT_EQ(page_->ContinuousCapture(), 1);
    EXPECT_TRUE(rec_.Boxes.Shown.isEmpty()) << rec_.Boxes.Shown.join('|').toStdString();
    page_->ContinuousClicked(false);
    EXPECT_EQ(rec_.Boxes.Shown, QStringList{refusal});

    rec_.Boxes.Shown.clear();
    page_->ContinuousClicked(true);
    ASSERT_EQ(page_->ContinuousCapture(), 1);
    EXPECT_TRUE(rec_.Boxes.Shown.isEmpty()) << rec_.Boxes.Shown.join('|').toStdString();
    for (int i = 0; i < 4000 && page_->ContinuousCapture() != 0; ++i) {
        page_->DrainTick();
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(page_->ContinuousCapture(), 0);
    page_->StopContinuousCapture();
    // The run's end names it and why; no box asks for the instruments to
    // be connected again.
    EXPECT_EQ(rec_.Boxes.Shown, QStringList{refusal});
    const TSPTankItem* first = page_->List().DeviceItems[0];
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(first->Result->Lux, 1269.0, 12.69);
    EXPECT_NEAR(static_cast<double>(first->Result->Cct), 2856.0, 20.0);

    // An instrument leaving the bus ends the run from the main window
    // before a batch was taken: the refusal is told all the same.
    rec_.Boxes.Shown.clear();
    page_->ContinuousClicked(true);
    ASSERT_EQ(page_->ContinuousCapture(), 1);
    EXPECT_TRUE(rec_.Boxes.Shown.isEmpty()) << rec_.Boxes.Shown.join('|').toStdString();
    page_->ReleaseContinuousButton();
    page_->StopContinuousCapture();
    EXPECT_EQ(rec_.Boxes.Shown, QStringList{refusal});
}

}  // namespace
