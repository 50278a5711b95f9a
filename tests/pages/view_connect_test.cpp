// The measurement view in the main window over simulated instruments, the
// instrument library's hot-plug thread and real capture threads: every
// instrument the user connected is captured, also after a visit to a page
// that works with one instrument; one that fails is named; two show two
// serials.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFontMetrics>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <memory>

#include "app/capture/capture_tasks.h"
#include "app/capture/dispatch_devices.h"
#include "app/capture/engine_hooks.h"
#include "app/recording_services.h"
#include "app/sim_instruments.h"
#include "app/window/main_window.h"
#include "colour/compute_all.h"
#include "dialogs/dialog_factory.h"
#include "pages/frm_sp_data.h"
#include "pages/frm_view.h"
#include "pages/page_factory.h"
#include "pages/pages_fixture.h"

namespace {

class ViewInMainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureApplication();
        for (const auto& [name, dir] :
             {std::pair{"LUMORA_CONFIG_DIR", &config}, std::pair{"LUMORA_RESOURCE_DIR", &resources},
              std::pair{"LUMORA_RUNTIME_DIR", &runtime}})
            qputenv(name, QFile::encodeName(dir->path()));
        savedHooks = EngineHooks();
        TEngineHooks hooks = savedHooks;
        hooks.ComputeAll = &SpcComputeAll;
        SetEngineHooks(hooks);
        SetDispatchDevices(&api);
        timing.StopPollMs = 20;
        timing.BatchPauseMs = 10;
        timing.WorkerWaitMs = 100;
        timing.ControllerWaitMs = 100;
        timing.CaptureWaitMs = 20000;
        pages.ViewServices.Timing = &timing;
        pages.ViewServices.CaptureWaitMs = 20000;
    }
    void TearDown() override {
        if (form) EXPECT_TRUE(form->close());
        form.reset();
        EXPECT_TRUE(WaitCaptureTasksIdle(20000));
        SetDispatchDevices(nullptr);
        SetEngineHooks(savedHooks);
        for (const char* name : {"LUMORA_CONFIG_DIR", "LUMORA_RESOURCE_DIR", "LUMORA_RUNTIME_DIR"})
            qunsetenv(name);
    }
    void makeWindow() {
        TMainWindowSetup setup;
        setup.Edition = 1;
        setup.Library = &sim.library;
        setup.Control = &sim.control;
        setup.Pages = &pages;
        setup.Dialogs = &dialogs;
        setup.SplashMs = 0;
        form = std::make_unique<TForm1>(setup);
        form->DarkSettleMs = 0;
        ASSERT_TRUE(TSimInstruments::TwoPasses());
        form->TimerDevRefreshTimer();
    }

    QTemporaryDir config, resources, runtime;
    TRecordedServices rec;
    TDeviceApiDispatch api;
    TEngineHooks savedHooks;
    TCaptureTiming timing;
    TSimInstruments sim;
    TPagesFactory pages;
    TDialogs dialogs;
    std::unique_ptr<TForm1> form;
};

TEST_F(ViewInMainWindowTest, CaptureReachesEveryConnectedInstrumentAfterASingleInstrumentPage) {
    auto first = sim.AttachWithPhysics("RX610T", 1);
    auto second = sim.AttachWithPhysics("TS140N", 2);
    makeWindow();
    ASSERT_EQ(form->AllDevices.size(), 2u);
    form->MultiCheck->setChecked(true);
    form->MultiCheckClick();
    form->btnConnectClick();
    ASSERT_EQ(form->ConnectedDevices.size(), 2u);
    TfrmView* view = pages.View;
    ASSERT_NE(view, nullptr);

    // The log page works with the first instrument; back on the view page a
    // capture takes both again.
    form->pcMain->setCurrentWidget(form->fsLOG);
    ASSERT_EQ(form->ConnectedDevices.size(), 1u);
    form->pcMain->setCurrentWidget(form->fsVIEW);
    EXPECT_EQ(view->DeviceCount(), 2);
    first->clearLog();
    second->clearLog();
    ASSERT_NE(view->CaptureOnce(), nullptr);
    EXPECT_EQ(view->List().Items.size(), 2u);
    EXPECT_FALSE(first->transactions().empty());
    EXPECT_FALSE(second->transactions().empty());
    EXPECT_TRUE(rec.Boxes.Shown.isEmpty()) << rec.Boxes.Shown.join('|').toStdString();

    // An instrument that cannot be captured makes no item and is named.
    second->addFault({SimFaultKind::BadStatus, 0x8003, -1});
    view->CaptureOnce();
    EXPECT_EQ(view->List().Items.size(), 3u);
    ASSERT_EQ(rec.Boxes.Shown.size(), 1);
    EXPECT_TRUE(rec.Boxes.Shown[0].endsWith("\nSIM00002")) << rec.Boxes.Shown[0].toStdString();
    second->clearFaults();
}

// Two simulated instruments stay apart wherever the user sees their
// serials: in the rows of the instrument tree and in the serial column of
// the view's data list after a capture of both.
TEST_F(ViewInMainWindowTest, TwoSimulatedInstrumentsShowTwoSerials) {
    sim.AttachWithPhysics("RX610T", 1);
    sim.AttachWithPhysics("TS140N", 2);
    makeWindow();
    form->MultiCheck->setChecked(true);
    form->MultiCheckClick();
    form->btnConnectClick();
    ASSERT_EQ(form->ConnectedDevices.size(), 2u);
    QStringList rows;
    for (int i = 0; i < form->tvDeviceList->topLevelItemCount(); ++i)
        rows << form->tvDeviceList->topLevelItem(i)->text(0).section(u'(', 0, 0);
    EXPECT_EQ(rows, (QStringList{"SIM00001", "SIM00002"}));

    TfrmView* view = pages.View;
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->CaptureOnce(), nullptr);
    const TfrmSpData* data = view->frmSpData1;
    const int serialColumn = data->cdsSPTank.FieldIndex(u"SN");
    QStringList shown;
    for (int r = 0; r < data->Order()->rowCount(); ++r)
        shown << data->Order()->index(r, serialColumn).data().toString();
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"SIM00001", "SIM00002"}));
    // The column is wide enough to show the serial and the time whole.
    const QFontMetrics metrics(data->dbgTank->font());
    EXPECT_GT(data->dbgTank->columnWidth(serialColumn), metrics.horizontalAdvance(shown[0]) + 6);
    const int timeColumn = data->cdsSPTank.FieldIndex(u"Time");
    const QString time = data->Order()->index(0, timeColumn).data().toString();
    EXPECT_EQ(time.size(), 19);
    EXPECT_GT(data->dbgTank->columnWidth(timeColumn), metrics.horizontalAdvance(time) + 6);
}

}  // namespace
