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
#include <QTimer>
#include <QTreeWidget>
#include <map>
#include <memory>

#include "app/capture/capture_tasks.h"
#include "app/capture/dispatch_devices.h"
#include "app/capture/engine_hooks.h"
#include "app/window/main_window.h"
#include "colour/compute_all.h"
#include "device/protocol.h"
#include "dialogs/dialog_factory.h"
#include "files/measurement_file.h"
#include "pages/page_factory.h"
#include "pages/view/data_list.h"
#include "pages/view/view_page.h"
#include "support/pages_fixture.h"
#include "support/recording_services.h"
#include "support/sim_instruments.h"
#include "support/sim_window.h"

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
        if (form) {
            EXPECT_TRUE(form->close());
        }
        form.reset();
        EXPECT_TRUE(WaitCaptureTasksIdle(20000));
        SetDispatchDevices(nullptr);
        SetEngineHooks(savedHooks);
        for (const char* name : {"LUMORA_CONFIG_DIR", "LUMORA_RESOURCE_DIR", "LUMORA_RUNTIME_DIR"})
            qunsetenv(name);
    }
    void makeWindow(int edition = 1) {
        form = MakeSimWindow(sim, pages, dialogs, edition);
        ASSERT_TRUE(TSimInstruments::TwoPasses());
        form->TimerDevRefreshTimer();
    }

    void ListAndCaptureMixed(int count);
    // An RX610T and a TS140N connected, captured by the view page with the
    // given wait; null when they did not connect.
    TfrmView* connectTwo(int captureWaitMs, std::shared_ptr<SimSpectrometer> (&instruments)[2]) {
        instruments[0] = sim.AttachWithPhysics("RX610T", 1);
        instruments[1] = sim.AttachWithPhysics("TS140N", 2);
        pages.ViewServices.CaptureWaitMs = captureWaitMs;
        makeWindow();
        if (!ConnectEveryListed(*form)) return nullptr;
        return form->ConnectedDevices.size() == 2u ? pages.View : nullptr;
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
    EXPECT_EQ(view->CaptureRules().DeviceCount(), 2);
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

// Every attached instrument is in the device tree whatever the mix of
// models, up to 16, and a capture reaches all of them: in the edition that
// lists every model, mixed sets of 8 and of 16 (three or more instruments of
// the sub-model family share their sub-model serial, which once emptied the
// tree or dropped the other models).
void ViewInMainWindowTest::ListAndCaptureMixed(int count) {
    const char* mix[] = {"RX410N", "RX410D", "RX410S PREMIUM", "HT500N",
                         "WN004",  "RX610T", "TS140N",         "RX610T"};
    for (int i = 0; i < count; ++i) sim.AttachWithPhysics(mix[i % 8], i + 1);
    makeWindow(0);
    ASSERT_EQ(form->AllDevices.size(), static_cast<size_t>(count));
    ASSERT_EQ(form->tvDeviceList->topLevelItemCount(), count);
    QStringList serials;
    for (int i = 0; i < count; ++i)
        serials << form->tvDeviceList->topLevelItem(i)->text(0).section(u'(', 0, 0);
    EXPECT_EQ(serials.removeDuplicates(), 0);
    form->MultiCheck->setChecked(true);
    form->MultiCheckClick();
    form->btnConnectClick();
    ASSERT_EQ(form->ConnectedDevices.size(), static_cast<size_t>(count));
    EXPECT_EQ(form->tvDeviceList->topLevelItemCount(), count);
    TfrmView* view = pages.View;
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->CaptureOnce(), nullptr);
    EXPECT_EQ(view->List().Items.size(), static_cast<size_t>(count));
    EXPECT_TRUE(rec.Boxes.Shown.isEmpty()) << rec.Boxes.Shown.join('|').toStdString();
}

TEST_F(ViewInMainWindowTest, EightMixedModelsAreListedAndCaptured) { ListAndCaptureMixed(8); }
TEST_F(ViewInMainWindowTest, SixteenMixedModelsAreListedAndCaptured) { ListAndCaptureMixed(16); }

// Closing the window while captures are not saved asks first: Cancel keeps
// the window and the measurements, a save leaves nothing to ask about.
TEST_F(ViewInMainWindowTest, ClosingWithUnsavedCapturesAsksFirst) {
    sim.AttachWithPhysics("RX610T", 1);
    makeWindow();
    form->MultiCheck->setChecked(true);
    form->MultiCheckClick();
    form->btnConnectClick();
    TfrmView* view = pages.View;
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->CaptureOnce(), nullptr);
    ASSERT_NE(view->CaptureOnce(), nullptr);
    EXPECT_EQ(view->UnsavedCount(), 2);
    rec.Boxes.Shown.clear();
    rec.Boxes.NextAnswer = TMessageBoxes::Cancel;
    EXPECT_FALSE(form->close());
    EXPECT_EQ(rec.Boxes.Shown, QStringList{form->MessageText("M_CONFIRMATION") + ": " +
                                           form->MessageText("M_VIEW_CLOSE_UNSAVED").arg(2)});
    EXPECT_EQ(view->List().Items.size(), 2u);
    // Saved to files: closing asks nothing.
    rec.Files.NextSave = config.filePath("kept");
    view->SaveItemsToFiles(false);
    EXPECT_EQ(view->UnsavedCount(), 0);
    // A memo typed after the save is in no file: that row asks again; the
    // same memo typed again changes nothing.
    QAbstractItemModel* grid = view->frmSpData1->dbgTank->model();
    const QModelIndex memo = grid->index(0, view->frmSpData1->cdsSPTank.FieldIndex(u"Memo"));
    ASSERT_TRUE(grid->setData(memo, QStringLiteral("bench A lamp")));
    EXPECT_EQ(view->UnsavedCount(), 1);
    rec.Boxes.Shown.clear();
    EXPECT_FALSE(form->close());
    EXPECT_EQ(rec.Boxes.Shown, QStringList{form->MessageText("M_CONFIRMATION") + ": " +
                                           form->MessageText("M_VIEW_CLOSE_UNSAVED").arg(1)});
    rec.Boxes.NextAnswer = TMessageBoxes::Ok;  // the files written again
    view->SaveItemsToFiles(false);
    EXPECT_EQ(view->UnsavedCount(), 0);
    ASSERT_TRUE(grid->setData(memo, QStringLiteral("bench A lamp")));
    EXPECT_EQ(view->UnsavedCount(), 0);
    rec.Boxes.Shown.clear();
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(rec.Boxes.Shown.isEmpty()) << rec.Boxes.Shown.join('|').toStdString();
    form.reset();
}

// In edition 1 a capture's items carry the name the device tree shows for
// their instrument (KX-2760, KX-2760B; after a capture gave the instruments
// their sub-model name and the tree was built again, that name), and so do
// the files saved from them.
TEST_F(ViewInMainWindowTest, CapturedItemsCarryTheNameTheTreeShows) {
    sim.AttachWithPhysics("RX610T", 1);
    sim.AttachWithPhysics("TS140N", 2);
    makeWindow(1);
    // The tree's model row of each serial, without its "Model : ".
    const auto treeNames = [&] {
        std::map<QString, QString> names;
        const QString prefix = form->MessageText("M_MODEL") + QStringLiteral(" : ");
        for (int i = 0; i < form->tvDeviceList->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* top = form->tvDeviceList->topLevelItem(i);
            for (int k = 0; k < top->childCount(); ++k)
                if (top->child(k)->text(0).startsWith(prefix))
                    names[top->text(0).section(u'(', 0, 0)] =
                        top->child(k)->text(0).mid(prefix.size());
        }
        return names;
    };
    const auto captureNames = [&] {
        form->MultiCheck->setChecked(true);
        form->MultiCheckClick();
        form->btnConnectClick();
        EXPECT_EQ(form->ConnectedDevices.size(), 2u);
        TfrmView* view = pages.View;
        std::map<QString, QString> names;
        if (!view || !view->CaptureOnce()) return names;
        for (const TSPTankItem* item : view->List().DeviceItems)
            if (item) names[FieldText(item->SN)] = FieldText(item->Model);
        return names;
    };
    using Names = std::map<QString, QString>;
    EXPECT_EQ(treeNames(), (Names{{"SIM00001", "KX-2760"}, {"SIM00002", "KX-2760B"}}));
    // The capture gives both their sub-model name: its items carry it, and
    // the tree shows it from the window's next device tick.
    const Names captured = captureNames();
    EXPECT_EQ(captured, (Names{{"SIM00001", "KX-2773"}, {"SIM00002", "KX-2773"}}));
    form->TimerDevRefreshTimer();
    EXPECT_EQ(treeNames(), captured);
    EXPECT_EQ(form->ConnectedDevices.size(), 2u);  // the rename keeps the connection
    // And so after a disconnect and a connect.
    form->btnDisconnectClick();
    EXPECT_EQ(treeNames(), captured);
    EXPECT_EQ(captureNames(), treeNames());
    const TSPTankItem* item = pages.View->List().DeviceItems[0];
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->UnitFlag, 1);
    const std::string file = MeasurementFileText(item, '.', nullptr);
    EXPECT_EQ(file.substr(0, file.find("\r\n")), "Model Name\tKX-2773");
    EXPECT_TRUE(rec.Boxes.Shown.isEmpty()) << rec.Boxes.Shown.join('|').toStdString();
}

// An edition that lists only some models tells the user which attached
// instruments it leaves out, once.
TEST_F(ViewInMainWindowTest, InstrumentsTheEditionDoesNotListAreNamed) {
    sim.AttachWithPhysics("RX410N", 1);
    sim.AttachWithPhysics("RX610T", 2);
    makeWindow(1);
    EXPECT_EQ(form->AllDevices.size(), 1u);
    ASSERT_EQ(rec.Boxes.Shown.size(), 1) << rec.Boxes.Shown.join('|').toStdString();
    EXPECT_EQ(rec.Boxes.Shown[0],
              form->MessageText("M_DEV_NOT_IN_EDITION") + "\nSIM00001 (RX410N)");
    form->TimerDevRefreshTimer();
    EXPECT_EQ(rec.Boxes.Shown.size(), 1);
}

// Frames (spectrum reads) an instrument has sent since its log was cleared.
int framesSent(const SimSpectrometer& instrument) {
    int frames = 0;
    for (const SimTransaction& t : instrument.transactions())
        frames += t.code == DevCommandCode(DevProtocolLevel(0x107), kRowReadSpectrum);
    return frames;
}

// A capture asked for far more averaged frames than its wait allows: the
// box says the instruments did not answer in time, their work stops at the
// next frame, and the next capture right after gives what a fresh
// instrument gives (not a value of the earlier capture's frames).
TEST_F(ViewInMainWindowTest, ACaptureThatRunsOutOfTimeSaysSoAndTheNextGivesTheInstrumentsValue) {
    std::shared_ptr<SimSpectrometer> instruments[2];
    TfrmView* view = connectTwo(1000, instruments);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->CaptureOnce(), nullptr);
    ASSERT_EQ(view->List().Items.size(), 2u);
    float fresh[2];
    for (int i = 0; i < 2; ++i) fresh[i] = view->List().Items[i]->Result->Lux;

    form->AveragingCount = 1000000;
    EXPECT_EQ(view->CaptureOnce(), nullptr);
    for (auto& instrument : instruments) instrument->clearLog();
    EXPECT_EQ(view->List().Items.size(), 2u);
    ASSERT_EQ(rec.Boxes.Shown.size(), 1);
    EXPECT_EQ(rec.Boxes.Shown[0],
              form->MessageText("M_CAPTURE_NO_ANSWER") + QStringLiteral("\nSIM00001, SIM00002"));

    form->AveragingCount = 1;
    ASSERT_NE(view->CaptureOnce(), nullptr);
    ASSERT_EQ(view->List().Items.size(), 4u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_FLOAT_EQ(view->List().Items[2 + i]->Result->Lux, fresh[i]) << "instrument " << i;
        // Its own frame and at most the one the late work was in.
        EXPECT_LE(framesSent(*instruments[i]), 2) << "instrument " << i;
    }
    EXPECT_EQ(rec.Boxes.Shown.size(), 1);
}

// A termination signal during a long capture (it sets the program's end,
// then the window closes): the capture's work stops at its next frame, so
// the close, which joins it, ends at once.
TEST_F(ViewInMainWindowTest, TheProgramsEndDuringALongCaptureStopsItsWorkAndTheCloseEnds) {
    std::shared_ptr<SimSpectrometer> instruments[2];
    TfrmView* view = connectTwo(60000, instruments);
    ASSERT_NE(view, nullptr);
    form->AveragingCount = 1000000;
    // Once both instruments are well into their frames.
    QTimer signal;
    QObject::connect(&signal, &QTimer::timeout, [&] {
        if (framesSent(*instruments[0]) > 20 && framesSent(*instruments[1]) > 20)
            ProgramEnding().store(true);
    });
    signal.start(10);
    EXPECT_EQ(view->CaptureOnce(), nullptr);
    signal.stop();
    for (auto& instrument : instruments) instrument->clearLog();
    EXPECT_TRUE(ProgramEnding().load());
    EXPECT_TRUE(rec.Boxes.Shown.isEmpty()) << rec.Boxes.Shown.join('|').toStdString();
    EXPECT_TRUE(form->close());
    form.reset();
    ProgramEnding().store(false);
    EXPECT_EQ(CaptureTasksRunning(), 0);
    for (int i = 0; i < 2; ++i) EXPECT_LE(framesSent(*instruments[i]), 1) << "instrument " << i;
}

// Five instruments the edition does not list beside the two it lists: the
// five are named once, at the start. A connect and a capture, and the list
// coming back shorter (two of them pulled out) or with one of them plugged
// in again, name none of them again; an instrument attached later is named
// alone.
TEST_F(ViewInMainWindowTest, InstrumentsTheEditionDoesNotListAreNamedOnce) {
    const char* leftOut[] = {"RX410N", "RX410D", "HT500N", "WN004", "RX410S PREMIUM"};
    for (int i = 0; i < 5; ++i) sim.AttachWithPhysics(leftOut[i], i + 1);
    sim.AttachWithPhysics("RX610T", 6);
    sim.AttachWithPhysics("TS140N", 7);
    makeWindow(1);
    ASSERT_EQ(form->AllDevices.size(), 2u);
    const QString notice = form->MessageText("M_DEV_NOT_IN_EDITION");
    EXPECT_EQ(rec.Boxes.Shown,
              QStringList{notice + "\nSIM00001 (RX410N)\nSIM00002 (RX410D)\nSIM00003 "
                                   "(HT500N)\nSIM00004 (WN004)\nSIM00005 (RX410S PREMIUM)"});

    ASSERT_TRUE(ConnectEveryListed(*form));
    ASSERT_EQ(form->ConnectedDevices.size(), 2u);
    ASSERT_NE(pages.View, nullptr);
    ASSERT_NE(pages.View->CaptureOnce(), nullptr);
    ASSERT_TRUE(TSimInstruments::TwoPasses());
    form->TimerDevRefreshTimer();
    ASSERT_TRUE(sim.driver.detach("SIM00001"));
    ASSERT_TRUE(sim.driver.detach("SIM00003"));
    ASSERT_TRUE(TSimInstruments::TwoPasses());
    form->TimerDevRefreshTimer();
    EXPECT_EQ(form->LeftOutDevices.size(), 3u);
    sim.AttachWithPhysics("RX410N", 1);
    ASSERT_TRUE(TSimInstruments::TwoPasses());
    form->TimerDevRefreshTimer();
    EXPECT_EQ(form->LeftOutDevices.size(), 4u);
    EXPECT_EQ(rec.Boxes.Shown.size(), 1) << rec.Boxes.Shown.join('|').toStdString();

    sim.AttachWithPhysics("WN004", 8);
    ASSERT_TRUE(TSimInstruments::TwoPasses());
    form->TimerDevRefreshTimer();
    ASSERT_EQ(rec.Boxes.Shown.size(), 2) << rec.Boxes.Shown.join('|').toStdString();
    EXPECT_EQ(rec.Boxes.Shown[1], notice + "\nSIM00008 (WN004)");
    EXPECT_EQ(form->ConnectedDevices.size(), 2u);
}

}  // namespace
