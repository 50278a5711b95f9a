// Connecting simulated instruments through the program's bindings: the
// device manager with its hot-plug thread, the per-index device API, the
// main window with fake pages.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "app/capture/capture_tasks.h"
#include "app/capture/dispatch_devices.h"
#include "app/capture/engine_hooks.h"
#include "app/capture/measure_dispatch.h"
#include "app/fake_pages.h"
#include "app/window/dark_dialog.h"
#include "app/window/device_page_rules.h"
#include "app/window/device_tree.h"
#include "app/window/main_window.h"
#include "base/shims.h"
#include "colour/compute_all.h"
#include "colour/records.h"
#include "device/device_api.h"
#include "device/device_manager.h"
#include "device/protocol.h"
#include "sim/held_spectrometer.h"
#include "sim/sim_spectrometer.h"
#include "support/gui_fixture.h"
#include "support/sim_instruments.h"
#include "support/sim_window.h"

namespace {

using Codes = std::vector<std::uint16_t>;

struct ResultDeleter {
    void operator()(TMeasureResult* r) const { SpcFreeResult(r); }
};
using ResultPtr = std::unique_ptr<TMeasureResult, ResultDeleter>;

// Captures as the program makes them: the program's dispatch and the
// engine's computation, for the life of the object.
struct TProgramCaptures {
    TProgramCaptures() {
        TEngineHooks hooks = saved;
        hooks.ComputeAll = &SpcComputeAll;
        SetEngineHooks(hooks);
        SetDispatchDevices(&api);
    }
    ~TProgramCaptures() {
        SetDispatchDevices(nullptr);
        SetEngineHooks(saved);
    }
    mutable TDeviceApiDispatch api;
    const TEngineHooks saved = EngineHooks();
};

class ConnectingSimulated : public ::testing::Test {
protected:
    std::unique_ptr<TForm1> makeWindow(int edition = 1) {
        auto form = MakeSimWindow(sim, pages, dialogs, edition);
        form->Now = [] { return QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)); };
        return form;
    }
    // The hot-plug thread has seen the bus and the window has refreshed.
    void refresh(TForm1& form) {
        ASSERT_TRUE(TSimInstruments::TwoPasses());
        form.TimerDevRefreshTimer();
    }
    static void sync(TForm1& form) {
        form.Settings.SyncMode = 1;
        form.Settings.Cycles = 3;
        form.Settings.AeMode = 1;
        form.Settings.AeLevel = 20000;
    }
    // The codes of the rows that connecting, the settings and the dark
    // calibration send, in the order the instrument received them.
    static Codes sent(const SimInstrument& instrument) {
        const int level = DevProtocolLevel(0x107);
        Codes interesting;
        for (const int row :
             {kRowSetClock, kRowWriteMaxExposure, kRowShutter, kRowDark, kRowDarkFast})
            interesting.push_back(DevCommandCode(level, row));
        Codes codes;
        for (const SimTransaction& t : instrument.transactions())
            if (std::find(interesting.begin(), interesting.end(), t.code) != interesting.end())
                codes.push_back(t.code);
        return codes;
    }
    static std::uint16_t code(int row) { return DevCommandCode(DevProtocolLevel(0x107), row); }
    // An RX610T that can be held silent, plugged in and connected; null when
    // it did not connect.
    std::shared_ptr<THeldSpectrometer> connectHeld(TForm1& form) {
        SimModel m;
        if (!SimModelFor("RX610T", 1, &m)) return nullptr;
        auto instrument = THeldSpectrometer::Plug(sim.driver, m);
        if (!TSimInstruments::TwoPasses()) return nullptr;
        form.TimerDevRefreshTimer();
        if (form.AllDevices.size() != 1u) return nullptr;
        form.tvDeviceList->setCurrentItem(form.tvDeviceList->topLevelItem(0));
        form.btnConnectClick();
        return form.ConnectState == 1 ? instrument : nullptr;
    }
    TDeviceGuard held(TDevice* device) { return sim.library.Hold(device); }
    // A click on a node of the device tree.
    static void press(TForm1& form, QTreeWidgetItem* node, Qt::MouseButton button) {
        SendClick(form.tvDeviceList->viewport(), form.tvDeviceList->visualItemRect(node).center(),
                  button);
    }

    TAppFolders folders;
    TSimInstruments sim;
    TFakePageFactory pages;
    TFakeDialogFactory dialogs;
};

TEST_F(ConnectingSimulated, SingleConnectSendsClockAndSettingsThenTheDueDark) {
    auto form = makeWindow();
    auto instrument = sim.AttachWithPhysics("RX610T", 1);
    refresh(*form);
    ASSERT_EQ(form->AllDevices.size(), 1u);
    instrument->clearLog();
    sync(*form);
    form->Settings.MaxTimeMs = 300;
    form->tvDeviceList->setCurrentItem(form->tvDeviceList->topLevelItem(0));
    form->btnConnectClick();

    EXPECT_EQ(instrument->clockSet(), (std::array<std::int32_t, 6>{59, 59, 23, 31, 12, 2024}));
    EXPECT_EQ(instrument->model().maxExposure, 300000u);
    // The clock at connect, the maximum exposure (the one setting that talks
    // to the instrument), then the engine's dark sequence behind the closed
    // shutter: the engine has no dark reference yet.
    const Codes codes = sent(*instrument);
    ASSERT_GE(codes.size(), 4u);
    EXPECT_EQ(Codes(codes.begin(), codes.begin() + 3),
              (Codes{code(kRowSetClock), code(kRowWriteMaxExposure), code(kRowShutter)}));
    EXPECT_EQ(codes.back(), code(kRowShutter));
    EXPECT_TRUE(instrument->shutterOpen());
    EXPECT_EQ(form->fmDark->slbCaption->text(), form->MessageText("M_DARK_DARK_SUCCESS"));
    {
        const TDeviceGuard d = held(form->ConnectedDevices.at(0));
        ASSERT_TRUE(d);
        EXPECT_EQ(d->Connected.load(), 1u);
        EXPECT_EQ(d->AutoDark, 0);  // sync mode turns the automatic dark off
        EXPECT_EQ(d->SyncMode, 1);
        EXPECT_EQ(d->SyncFrequency, 60.0f);
        EXPECT_EQ(d->SyncCycles, 3);
        EXPECT_EQ(d->MaxExposure, 300000);
        EXPECT_EQ(d->FastMode, 0);  // no instrument has the fast-mode capability
    }
    EXPECT_TRUE(sim.control.DarkDone(form->ConnectedDevices.at(0)));
    EXPECT_EQ(pages.View->Devices, form->ConnectedDevices);
    EXPECT_EQ(form->ConnectState, 1);
    EXPECT_TRUE(form->tvDeviceList->topLevelItem(0)->text(0).startsWith("SIM00001("));

    // Settings again: the dark reference is there now, so none runs.
    instrument->clearLog();
    form->SettingsChanged();
    EXPECT_EQ(sent(*instrument), Codes{code(kRowWriteMaxExposure)});
}

TEST_F(ConnectingSimulated, MultiConnectSetsEveryInstrumentAndTheDarkButtonDarkensEach) {
    auto form = makeWindow();
    auto first = sim.Attach("RX610T", 1);
    auto hidden = sim.Attach("RX410N", 2);  // not an edition-1 model
    auto second = sim.Attach("TS140N", 3);
    refresh(*form);
    ASSERT_EQ(form->AllDevices.size(), 2u);
    for (auto* s : {first.get(), hidden.get(), second.get()}) s->clearLog();
    form->MultiCheck->setChecked(true);
    form->MultiCheckClick();
    form->btnConnectClick();
    ASSERT_EQ(form->ConnectedDevices.size(), 2u);
    // Without sync mode nothing is due: the clock only, the automatic dark on.
    for (auto* s : {first.get(), second.get()})
        EXPECT_EQ(sent(*s), Codes{code(kRowSetClock)}) << s->model().name;
    EXPECT_TRUE(hidden->transactions().empty());
    for (TDevice* device : form->ConnectedDevices) {
        const TDeviceGuard d = held(device);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->AutoDark, 1);
        EXPECT_EQ(d->SyncMode, 0);
    }
    EXPECT_FALSE(form->fmDark->isVisible());
    EXPECT_EQ(form->DevMgr->ConnectedSerial(), "SIM00003");

    // The dark button: each instrument closes its shutter, darkens, opens it.
    form->btnDarkClick();
    const Codes dark{code(kRowSetClock), code(kRowShutter), code(kRowDark), code(kRowShutter)};
    EXPECT_EQ(sent(*first), dark);
    EXPECT_EQ(sent(*second), dark);
    EXPECT_TRUE(first->shutterOpen());
    EXPECT_EQ(form->fmDark->slbCaption->text(), form->MessageText("M_DARK_DARK_SUCCESS"));
}

// The dark calibration runs on a worker: while the instrument holds it, the
// window serves its events (a timer of the window lets the instrument go),
// and the calibration sends and shows what it did before.
TEST_F(ConnectingSimulated, DarkCalibrationOfASilentInstrumentKeepsTheWindowServing) {
    auto form = makeWindow();
    auto instrument = connectHeld(*form);
    ASSERT_NE(instrument, nullptr);
    instrument->clearLog();

    instrument->Hold();
    const TWindowTicks ticks(instrument.get(), 5);
    form->btnDarkClick();
    EXPECT_GE(ticks.HeldTicks(), 5);
    EXPECT_EQ(sent(*instrument), (Codes{code(kRowShutter), code(kRowDark), code(kRowShutter)}));
    EXPECT_TRUE(instrument->shutterOpen());
    EXPECT_EQ(form->fmDark->slbCaption->text(), form->MessageText("M_DARK_DARK_SUCCESS"));
    instrument->Release();
}

// The program's end (set from the window thread, as a termination signal
// does) ends the dark calibration's wait for a silent instrument at once: it
// returns while the instrument still holds its command, as a failure.
TEST_F(ConnectingSimulated, TheProgramsEndEndsADarkCalibrationWaitForASilentInstrument) {
    // The program's own dispatch, whose dark calibration runs as tasks.
    TDeviceApiDispatch api;
    SetDispatchDevices(&api);
    auto form = makeWindow();
    auto instrument = connectHeld(*form);
    ASSERT_NE(instrument, nullptr);

    instrument->Hold();
    int passed = -1;
    {
        const TWindowTicks end(instrument.get(), 3, [] { ProgramEnding().store(true); });
        form->btnDarkClick();
        passed = instrument->PassedHeldCommands();
    }
    ProgramEnding().store(false);
    instrument->Release();
    EXPECT_EQ(passed, 0) << "the dark calibration waited for the instrument";
    EXPECT_EQ(form->fmDark->slbCaption->text(), form->MessageText("M_DARK_DARK_FAILED"));
    // The close joins the dark task, which the instrument has let go.
    EXPECT_TRUE(form->close());
    EXPECT_EQ(CaptureTasksRunning(), 0);
    SetDispatchDevices(nullptr);
}

// Edition 0, sync mode at 50 Hz on four models of which two have no
// shutter: the window asks the user to cover their sensors, the simulator
// stands in for the hand once that is confirmed and takes it away when the
// dark calibration has ended, so each engine dark is a dark and every
// instrument then captures illuminant A.
TEST_F(ConnectingSimulated, InSyncModeEveryModelCapturesTheLightAfterADarkUnderTheUsersHand) {
    const TProgramCaptures captures;
    auto form = makeWindow(0);
    const char* const names[] = {"HT500N", "RX410D", "WN004", "RX410S PREMIUM"};
    for (int i = 0; i < 4; ++i) sim.Attach(names[i], i + 1)->setBusyPolls(0);
    form->Settings.SyncMode = 1;
    form->Settings.Frequency = 50;
    form->Settings.AeMode = 1;
    form->Settings.AeLevel = 20000;
    ASSERT_TRUE(ConnectEveryListed(*form));
    ASSERT_EQ(form->ConnectedDevices.size(), 4u);
    EXPECT_EQ(folders.boxes.Shown, QStringList{form->MessageText("M_DEV_PUT_SENSOR_ON_RX410")});
    EXPECT_EQ(form->fmDark->slbCaption->text(), form->MessageText("M_DARK_DARK_SUCCESS"));

    int indexes[4] = {};
    std::vector<ResultPtr> owned;
    TMeasureResult* records[4] = {};
    for (int i = 0; i < 4; ++i) {
        indexes[i] = DevIndexBySerial(SimSerial(i + 1).c_str());
        ASSERT_GE(indexes[i], 0);
        owned.push_back(ResultPtr(SpcNewResult()));
        records[i] = owned.back().get();
    }
    std::uint8_t bytes[4] = {};
    EXPECT_TRUE(MeasureDevicesSync(indexes, bytes, records, 4, 1, 0, 1, 60000));
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i]);
        ASSERT_EQ(bytes[i], kCaptureDone);
        EXPECT_NEAR(records[i]->Lux, 1269.0, 12.69);
        EXPECT_NEAR(records[i]->Yxy[1], 0.44757, 0.002);
        EXPECT_NEAR(records[i]->Yxy[2], 0.40745, 0.002);
        EXPECT_NEAR(static_cast<double>(records[i]->Cct), 2856.0, 20.0);
    }
}

// The pages' illuminance flag: 1 ("LUX") only for an instrument outside the
// sub-model family, 0 ("Lv") for the family's models.
TEST_F(ConnectingSimulated, IlluminanceFlagFollowsTheSubModelFamily) {
    auto form = makeWindow(0);
    sim.Attach("RX610T", 1);
    sim.Attach("TS140N", 2);
    sim.Attach("RX410N", 3);
    refresh(*form);
    ASSERT_EQ(form->tvDeviceList->topLevelItemCount(), 3);
    const struct {
        const char* Serial;
        std::uint8_t Flag;
    } cases[] = {{"SIM00001", 0}, {"SIM00002", 0}, {"SIM00003", 1}, {"SIM00001", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Serial);
        const QList<QTreeWidgetItem*> nodes =
            form->tvDeviceList->findItems(c.Serial, Qt::MatchStartsWith);
        ASSERT_EQ(nodes.size(), 1);
        form->tvDeviceList->setCurrentItem(nodes.front());
        form->btnConnectClick();
        ASSERT_EQ(form->ConnectState, 1);
        EXPECT_EQ(form->IlluminanceMode, c.Flag);
        EXPECT_EQ(pages.View->Illuminance, c.Flag);
        EXPECT_EQ(pages.Log->Illuminance, c.Flag);
        EXPECT_EQ(pages.Checker->Illuminance, c.Flag);
        form->btnDisconnectClick();
    }
}

// The hot-plug thread frees the object of an unplugged instrument while the
// window still lists it: until the next refresh, every call on it fails
// cleanly, and the refresh after the library's notice lets that instrument
// go alone: the other stays connected, marked, and the pages keep it.
TEST_F(ConnectingSimulated, UnpluggingAConnectedInstrumentLetsItGoWithinTwoTicks) {
    auto form = makeWindow();
    sim.Attach("RX610T", 1);
    sim.Attach("TS140N", 2);
    refresh(*form);
    form->MultiCheck->setChecked(true);
    form->MultiCheckClick();
    form->btnConnectClick();
    ASSERT_EQ(form->ConnectState, 1);
    const std::vector<TDevice*> before = form->ConnectedDevices;

    ASSERT_TRUE(sim.driver.detach("SIM00001"));
    ASSERT_TRUE(TSimInstruments::TwoPasses());  // closed and freed by now
    EXPECT_FALSE(held(before[0]));
    // Calls on the gone instrument's pointer (the window still holds it).
    form->ApplyLanguage(form->LangCode);
    EXPECT_EQ(form->tvDeviceList->topLevelItem(0)->text(0), "SIM00001");
    EXPECT_FALSE(form->RunDarkCalibration());
    form->SetAutoDarkAll(1);

    int ticks = 0;
    while (form->ConnectedDevices.size() == 2 && ticks < 2) {
        form->TimerDevRefreshTimer();
        ++ticks;
    }
    EXPECT_EQ(form->ConnectState, 1);
    EXPECT_EQ(form->ConnectedDevices, std::vector<TDevice*>{before[1]});
    EXPECT_EQ(form->ConnectedCount, 1);
    EXPECT_FALSE(form->btnConnect->isEnabled());
    EXPECT_TRUE(form->btnDark->isEnabled());
    EXPECT_EQ(pages.View->Devices, std::vector<TDevice*>{before[1]});
    EXPECT_EQ(pages.Log->Device, before[1]);
    ASSERT_EQ(form->tvDeviceList->topLevelItemCount(), 1);
    EXPECT_EQ(form->tvDeviceList->topLevelItem(0)->text(0), "SIM00002(connected)");
    {
        const TDeviceGuard remaining = held(before[1]);
        ASSERT_TRUE(remaining);
        EXPECT_EQ(remaining->Connected.load(), 1u);
    }
    // The last one unplugged: the connection ends.
    ASSERT_TRUE(sim.driver.detach("SIM00002"));
    ASSERT_TRUE(TSimInstruments::TwoPasses());
    form->TimerDevRefreshTimer();
    EXPECT_EQ(form->ConnectState, 0);
    EXPECT_TRUE(form->ConnectedDevices.empty());
    EXPECT_TRUE(form->btnConnect->isEnabled());
    EXPECT_FALSE(form->btnDark->isEnabled());
    EXPECT_TRUE(pages.View->Devices.empty());
}

// A capture that loses step with its instrument (nothing comes to read, or
// a frame breaks off at its second piece) fails; with the fault gone, the
// window's hot-plug ticks, Disconnect and Connect give an instrument whose
// next capture succeeds, without a replug.
TEST_F(ConnectingSimulated, DisconnectAndConnectAfterALostStepGiveAWorkingInstrument) {
    const TProgramCaptures captures;
    auto form = makeWindow(1);
    auto instrument = sim.Attach("RX610T", 1);
    refresh(*form);
    form->tvDeviceList->setCurrentItem(form->tvDeviceList->topLevelItem(0));
    form->btnConnectClick();
    ASSERT_EQ(form->ConnectState, 1);
    const int index = sim.control.IndexBySerial("SIM00001");
    std::unique_ptr<TMeasureResult, void (*)(TMeasureResult*)> record(SpcNewResult(),
                                                                      &SpcFreeResult);
    const auto capture = [&] { return MeasureDevice(index, record.get(), 1, 13, 1); };
    // The read call of the frame's second piece: the first data phase longer
    // than a piece is the spectrum.
    instrument->clearLog();
    ASSERT_TRUE(capture());
    const std::uint32_t secondPiece = SecondPieceOfTheFrame(instrument->pieces());
    ASSERT_GT(secondPiece, 0u);

    const struct {
        const char* what;
        SimFault fault;
    } cases[] = {
        {"nothing to read, three times in a row", {SimFaultKind::NothingToRead, 0, 3}},
        {"a read fails at the second piece of a frame",
         {SimFaultKind::ReadFailsAtPiece, secondPiece}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        instrument->addFault(c.fault);
        EXPECT_FALSE(capture());
        instrument->clearFaults();
        refresh(*form);
        form->btnDisconnectClick();
        EXPECT_EQ(form->ConnectState, 0);
        refresh(*form);
        form->tvDeviceList->setCurrentItem(form->tvDeviceList->topLevelItem(0));
        form->btnConnectClick();
        ASSERT_EQ(form->ConnectState, 1);
        EXPECT_EQ(sim.control.IndexBySerial("SIM00001"), index);
        EXPECT_TRUE(capture());
        EXPECT_TRUE(capture());
    }
    EXPECT_TRUE(form->close());
}

TEST_F(ConnectingSimulated, SpdGainAndMatrixReachTheInstrument) {
    SimModel model;
    ASSERT_TRUE(SimModelFor("RX610T", 1, &model));
    model.gains[0] = 0.5f;
    model.gains[1] = 1.5f;
    model.gains[2] = 2.5f;
    auto instrument = SimAttachSpectrometer(sim.driver, std::move(model));
    const std::array<double, 9> matrix{1.1, 0.1, 0, 0, 0.9, 0, 0, 0.2, 1.3};
    instrument->setMatrix(19, matrix, "M19");
    auto form = makeWindow();
    refresh(*form);
    form->show();
    QApplication::processEvents();
    QTreeWidgetItem* node = form->tvDeviceList->topLevelItem(0);
    // Not connected yet: a left click shows the picture, a right click opens no menu.
    press(*form, node, Qt::LeftButton);
    EXPECT_EQ(form->ProductPictureFile, "KX.jpg");
    press(*form, node, Qt::RightButton);
    EXPECT_FALSE(form->pmDevice->isVisible());
    form->btnConnectClick();

    // The gain through the tree's menu, as the user sets it.
    press(*form, form->tvDeviceList->topLevelItem(0), Qt::RightButton);
    ASSERT_TRUE(form->pmDevice->isVisible());
    folders.boxes.NextText = "1,25";
    SendClick(form->pmDevice, form->pmDevice->actionGeometry(form->miSetGain).center());
    EXPECT_FALSE(form->pmDevice->isVisible());
    EXPECT_EQ(folders.boxes.Shown.last(), "Set SPD gain: SPD gain");
    const SimModel now = instrument->model();
    EXPECT_EQ(now.spdGain, 1.25f);
    EXPECT_EQ((std::array<float, 3>{now.gains[0], now.gains[1], now.gains[2]}),
              (std::array<float, 3>{0.5f, 1.5f, 2.5f}));
    const QTreeWidgetItem* top = form->tvDeviceList->topLevelItem(0);
    EXPECT_EQ(top->child(top->childCount() - 1)->text(0), "SPD gain : 1.2500");

    form->cmbMatrixNumber->setCurrentIndex(19);
    form->setMatrixClick();
    EXPECT_EQ(folders.boxes.Shown.last(), "set matrix success.");
    EXPECT_EQ(instrument->model().selectedMatrix, 19u);
    const TDeviceGuard d = held(form->ConnectedDevices.at(0));
    ASSERT_TRUE(d);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(d->CorrectionMatrix[i], matrix[static_cast<size_t>(i)]) << i;
}

// The gain panel of an HT500N whose firmware has the gain commands
// (protocol 0x106), in the edition that lists it: the largest gain the panel
// takes scales the readings and leaves the colour; a gain the readings
// cannot carry is refused with the range, and the instrument and the next
// capture keep the gain they had.
TEST_F(ConnectingSimulated, SpdGainPanelRefusesAGainTheReadingsCannotCarry) {
    const TProgramCaptures captures;
    auto instrument = sim.Attach("HT500N@106", 1);
    auto form = makeWindow(0);
    refresh(*form);
    ASSERT_EQ(form->AllDevices.size(), 1u);
    form->tvDeviceList->setCurrentItem(form->tvDeviceList->topLevelItem(0));
    form->btnConnectClick();
    ASSERT_EQ(form->ConnectState, 1);
    const int index = sim.control.IndexBySerial("SIM00001");
    ASSERT_GE(index, 0);
    TMeasureResult* gain1 = SpcNewResult();
    TMeasureResult* gained = SpcNewResult();
    auto capture = [&](TMeasureResult* record) {
        std::uint8_t byte = kCaptureNoAnswer;
        return MeasureDevicesSync(&index, &byte, &record, 1, 1, 0, 1, 60000) &&
               byte == kCaptureDone;
    };
    auto typeGain = [&](const char* text) {
        form->tvDeviceList->setCurrentItem(form->tvDeviceList->topLevelItem(0));
        folders.boxes.NextText = text;
        form->miSetGainClick();
    };
    ASSERT_TRUE(capture(gain1));
    ASSERT_GT(gain1->Lux, 0.0f);

    typeGain("10000");
    EXPECT_EQ(instrument->model().spdGain, kSpdGainMost);
    for (const char* text : {"340000000000000000000000000000000000000", "10000.01"}) {
        folders.boxes.Shown.clear();
        typeGain(text);
        EXPECT_EQ(folders.boxes.Shown.last(),
                  "Please input the correct gain. Allowed: 0.0001 to 10000.")
            << text;
        EXPECT_EQ(instrument->model().spdGain, kSpdGainMost) << text;
    }
    const QTreeWidgetItem* top = form->tvDeviceList->topLevelItem(0);
    EXPECT_EQ(top->child(top->childCount() - 1)->text(0), "SPD gain : 10000.0000");
    ASSERT_TRUE(capture(gained));
    EXPECT_NEAR(gained->Lux, gain1->Lux * kSpdGainMost, 1e-4 * gain1->Lux * kSpdGainMost);
    for (int j = 1; j < 3; ++j) EXPECT_NEAR(gained->Yxy[j], gain1->Yxy[j], 1e-5) << j;
    EXPECT_EQ(gained->Cct, gain1->Cct);
    SpcFreeResult(gain1);
    SpcFreeResult(gained);
    EXPECT_TRUE(form->close());
}

// A page's capture and a dark calibration of an instrument that falls
// silent: both waits run out, and their tasks still wait for the instrument
// when the window closes. The close joins them before the library closes the
// instrument and the test frees what the tasks use.
TEST_F(ConnectingSimulated, ClosingJoinsTheTasksOfASilentInstrument) {
    const TProgramCaptures captures;
    TDeviceApiDispatch& api = captures.api;

    auto form = makeWindow();
    auto instrument = sim.Attach("RX610T", 1);
    refresh(*form);
    form->tvDeviceList->setCurrentItem(form->tvDeviceList->topLevelItem(0));
    form->btnConnectClick();
    ASSERT_EQ(form->ConnectState, 1);
    const int index = sim.control.IndexBySerial("SIM00001");
    ASSERT_GE(index, 0);

    // From now on the instrument says nothing for a while in its next command.
    std::atomic<bool> silent{true};
    instrument->setObserver([&](std::uint16_t, int) {
        if (silent.exchange(false)) std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    });
    TMeasureResult* record = SpcNewResult();
    std::uint8_t byte = 7;
    EXPECT_FALSE(MeasureDevicesSync(&index, &byte, &record, 1, 1, 13, 1, 20));
    EXPECT_EQ(byte, 7);
    SpcFreeResult(record);  // the page frees its records at once
    EXPECT_FALSE(DarkCalibrateDevices(&index, 1, 20));
    EXPECT_EQ(CaptureTasksRunning(), 2);

    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->LibraryRunning());
    EXPECT_EQ(CaptureTasksRunning(), 0);
    EXPECT_EQ(api.HoldCount(), 0);
    instrument->setObserver(nullptr);
}

// A capture gives an instrument of the sub-model family its sub-model's
// name: the tree's "Model" row and the label of the drawn product picture
// show it from the window's next device tick, and the row keeps it through
// a disconnect.
TEST_F(ConnectingSimulated, TheModelRowShowsTheSubModelNameFromTheTickAfterACapture) {
    const TProgramCaptures captures;
    auto form = makeWindow(1);
    sim.Attach("TS140N", 1);
    refresh(*form);
    const auto modelRow = [&] { return form->tvDeviceList->topLevelItem(0)->child(1)->text(0); };
    EXPECT_EQ(modelRow(), "Model : KX-2760B");
    form->tvDeviceList->setCurrentItem(form->tvDeviceList->topLevelItem(0));
    form->btnConnectClick();
    ASSERT_EQ(form->ConnectState, 1);
    const int index = sim.control.IndexBySerial("SIM00001");
    TMeasureResult* record = SpcNewResult();
    ASSERT_TRUE(MeasureDevice(index, record, 1, 13, 1));
    SpcFreeResult(record);
    const auto picture = [&] { return form->ImgProduct->pixmap().toImage(); };
    const auto drawn = [&](const char* name) {
        return DrawProductPicture(QString::fromLatin1(name), true, picture().width(),
                                  picture().height())
            .convertToFormat(picture().format());
    };
    EXPECT_EQ(picture(), drawn("KX-2760B"));
    // The window's next device tick shows the rename, in the tree and the
    // picture alike, and keeps the connection.
    form->TimerDevRefreshTimer();
    EXPECT_EQ(modelRow(), "Model : KX-2773");
    EXPECT_EQ(picture(), drawn("KX-2773"));
    EXPECT_EQ(form->ConnectState, 1);
    EXPECT_EQ(form->ConnectedDevices.size(), 1u);
    // A capture that gives the name it already has is no change of the list.
    record = SpcNewResult();
    ASSERT_TRUE(MeasureDevice(index, record, 1, 13, 1));
    SpcFreeResult(record);
    EXPECT_FALSE(DevListChanged());
    form->btnDisconnectClick();
    EXPECT_EQ(modelRow(), "Model : KX-2773");
    EXPECT_TRUE(form->close());
}

// An instrument whose lock another thread holds (an image transfer holds it
// for minutes): rebuilding the tree does not wait for it.
TEST_F(ConnectingSimulated, TheTreeDoesNotWaitForABusyInstrument) {
    auto form = makeWindow();
    sim.Attach("RX610T", 1);
    refresh(*form);
    form->tvDeviceList->setCurrentItem(form->tvDeviceList->topLevelItem(0));
    form->btnConnectClick();
    ASSERT_EQ(form->ConnectState, 1);
    const QString connected = form->tvDeviceList->topLevelItem(0)->text(0);

    std::promise<void> locked, release;
    std::thread busy([&, device = form->ConnectedDevices.at(0)] {
        const TDeviceGuard d = sim.library.Hold(device);
        SpcLock(&d->Lock);
        locked.set_value();
        release.get_future().wait();
        SpcUnlock(&d->Lock);
    });
    locked.get_future().wait();
    form->ApplyLanguage(form->LangCode);
    EXPECT_EQ(form->tvDeviceList->topLevelItem(0)->text(0), connected);
    release.set_value();
    busy.join();
}

}  // namespace
