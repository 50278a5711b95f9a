// The measurement view's continuous run over three simulated instruments
// while the first takes a firmware update (its update claims it): the run
// goes on with the other two, whose items keep taking new values, and the
// updating one is named once, with why, in a box of its own; the run ends
// only at its Stop.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/capture/capture_scheduler.h"
#include "app/capture/update_claim.h"
#include "app/settings/ini_file.h"
#include "app/settings/sp_lang.h"
#include "app/store/sp_tank_q.h"
#include "device/device_api.h"
#include "pages/view/view_page.h"
#include "sim/sim_spectrometer.h"
#include "support/engine_cache.h"
#include "support/pages_fixture.h"
#include "support/recording_services.h"
#include "support/sim_page_fixture.h"
#include "view_sim_fixture.h"

namespace {

class ViewRunDuringAnUpdate : public TViewOnSimTest {
protected:
    // Batches the worker has taken so far.
    std::int64_t batches() const { return page_->CaptureScheduler()->Worker->Batches.load(); }
    // Drains the run while it goes on, until `more` further batches came.
    void drainBatches(int more) {
        const std::int64_t until = batches() + more;
        for (int i = 0; i < 20000 && page_->ContinuousCapture() != 0 && batches() < until; ++i) {
            page_->DrainTick();
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        page_->DrainTick();
        QCoreApplication::processEvents();
    }
};

TEST_F(ViewRunDuringAnUpdate, GoesOnWithTheOthersAndNamesTheUpdatingOneOnce) {
    std::shared_ptr<SimSpectrometer> updating;
    const int indexes[3] = {openIndex("HT500N@0x107", 1, &updating), openIndex("HT500N@0x107", 2),
                            openIndex("RX610T", 3)};
    for (const int index : indexes) {
        ASSERT_GE(index, 0);
        DevSetAutoDark(index, 0);
    }
    std::vector<TDevice*> devices = {DevGetByIndex(indexes[0]), DevGetByIndex(indexes[1]),
                                     DevGetByIndex(indexes[2])};
    makePage(&devices, 3);
    std::optional<TUpdateClaim> update(std::in_place, updating->usbSerial());
    ASSERT_TRUE(update->Taken());

    page_->ContinuousClicked(true);
    ASSERT_EQ(page_->ContinuousCapture(), 1);
    drainBatches(6);
    // Still running, each of the others' items refreshed by every batch.
    EXPECT_EQ(page_->ContinuousCapture(), 1);
    ASSERT_EQ(page_->List().DeviceItems[0], nullptr);
    const TSPTankItem* second = page_->List().DeviceItems[1];
    const TSPTankItem* third = page_->List().DeviceItems[2];
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(FieldText(second->SN), "SIM00002");
    EXPECT_EQ(FieldText(third->SN), "SIM00003");
    EXPECT_GT(second->Result->Lux, 0.0);
    EXPECT_GT(third->Result->Lux, 0.0);
    // The updating one named once, with why, however many batches left it out.
    const QStringList once{text("M_RUN_GOES_ON") + QStringLiteral("\nSIM00001")};
    EXPECT_EQ(rec_.Boxes.Shown, once);
    drainBatches(4);
    EXPECT_EQ(page_->ContinuousCapture(), 1);
    EXPECT_EQ(rec_.Boxes.Shown, once);

    // Its update over, the run goes on as it was; the Stop ends it quietly.
    update.reset();
    drainBatches(3);
    EXPECT_EQ(page_->ContinuousCapture(), 1);
    page_->ContinuousClicked(false);
    EXPECT_EQ(page_->ContinuousCapture(), 0);
    EXPECT_EQ(rec_.Boxes.Shown, once);
}

// A run of the updating instrument alone has no other to go on with: it
// ends with the refusal's reason, as before.
TEST_F(ViewRunDuringAnUpdate, OfTheUpdatingOneAloneEndsWithWhy) {
    std::shared_ptr<SimSpectrometer> updating;
    const int index = openIndex("HT500N@0x107", 1, &updating);
    ASSERT_GE(index, 0);
    DevSetAutoDark(index, 0);
    std::vector<TDevice*> devices = {DevGetByIndex(index)};
    makePage(&devices, 1);
    const TUpdateClaim update(updating->usbSerial());
    ASSERT_TRUE(update.Taken());
    page_->ContinuousClicked(true);
    EXPECT_EQ(page_->ContinuousCapture(), 0);
    EXPECT_EQ(rec_.Boxes.Shown,
              QStringList{text("M_CAPTURE_UPDATING") + QStringLiteral("\nSIM00001")});
}

}  // namespace
