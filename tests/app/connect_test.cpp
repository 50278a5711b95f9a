#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <stdexcept>

#include "app/box_shot.h"
#include "app/dialogs.h"
#include "app/fake_pages.h"
#include "app/instruments/device_control.h"
#include "app/window/dark_dialog.h"
#include "app/window/device_tree.h"
#include "app/window/main_window.h"
#include "app/window/single_instance.h"
#include "app/window/system_info.h"
#include "support/gui_fixture.h"

namespace {

// Records the per-index calls; indexes are positions in the fake library.
class TRecordingControl final : public TDeviceControl {
public:
    explicit TRecordingControl(TFakeInstrumentLibrary& lib) : lib_(lib) {}
    int IndexBySerial(const QByteArray& serial) override {
        for (size_t i = 0; i < lib_.Devices.size(); ++i)
            if (lib_.Devices[i]->Facts.Serial == serial) return static_cast<int>(i);
        return -1;
    }
    void SetConnected(TDevice* d, bool on) override {
        TFakeInstrumentLibrary::Device(d)->Facts.Connected = on;
    }
    void MarkAllDisconnected() override {
        for (auto& d : lib_.Devices) d->Facts.Connected = false;
    }
    void SetFastMode(TDevice*, std::int32_t) override {}
    bool HasShutter(TDevice* d) override {
        return !noShutter.contains(TFakeInstrumentLibrary::Device(d)->Facts.Serial);
    }
    bool SyncModeOn(TDevice*) override { return syncOn; }
    bool DarkDone(TDevice*) override { return darkDone; }
    bool SetClock(TDevice* d, const std::array<std::int32_t, 6>& c) override {
        log << QStringLiteral("clock %1 %2-%3-%4 %5:%6:%7")
                   .arg(QString::fromLatin1(TFakeInstrumentLibrary::Device(d)->Facts.Serial))
                   .arg(c[5])
                   .arg(c[4])
                   .arg(c[3])
                   .arg(c[2])
                   .arg(c[1])
                   .arg(c[0]);
        return true;
    }
    bool SetAutoDark(int i, int on) override {
        return note(QStringLiteral("autodark %1 %2").arg(i).arg(on));
    }
    bool SetSyncMode(int i, int m, float f) override {
        return note(QStringLiteral("sync %1 %2 %3").arg(i).arg(m).arg(f));
    }
    bool SetSyncTiming(int i, int t) override {
        return note(QStringLiteral("timing %1 %2").arg(i).arg(t));
    }
    bool SetMaxExposure(int i, int us) override {
        return note(QStringLiteral("maxexp %1 %2").arg(i).arg(us));
    }
    bool SetSyncCycles(int i, int c) override {
        return note(QStringLiteral("cycles %1 %2").arg(i).arg(c));
    }
    bool SetPrescan(int i, float t, float l) override {
        return note(QStringLiteral("prescan %1 %2 %3").arg(i).arg(t).arg(l));
    }
    bool SetAutoExposureTarget(int i, int m, int l) override {
        return note(QStringLiteral("ae %1 %2 %3").arg(i).arg(m).arg(l));
    }
    bool DarkCalibrateDevices(const std::vector<int>& idx, std::vector<std::uint8_t>*) override {
        QStringList s;
        for (int i : idx) s << QString::number(i);
        note(QStringLiteral("dark ") + s.join(QLatin1Char(',')));
        if (darkThrows) throw std::runtime_error("dark sequence failed");
        return darkOk;
    }
    bool GetSpdGains(TDevice*, std::array<float, 4>& g) override {
        log << QStringLiteral("getgains");
        g = gains;
        return readOk;
    }
    bool SetSpdGains(TDevice*, const std::array<float, 4>& g) override {
        log << QStringLiteral("setgains %1 %2 %3 %4").arg(g[0]).arg(g[1]).arg(g[2]).arg(g[3]);
        if (writeOk) gains = g;
        return writeOk;
    }
    void StoreSpdGain(TDevice* d, float g) override {
        TFakeInstrumentLibrary::Device(d)->Facts.SpdGain = g;
    }
    bool SelectMatrix(int i, int m) override {
        return note(QStringLiteral("matrix %1 %2").arg(i).arg(m));
    }

    bool note(const QString& s) {
        log << s;
        return true;
    }
    QStringList log;
    QList<QByteArray> noShutter;
    bool syncOn = false, darkDone = true, darkOk = true, readOk = true, writeOk = true;
    bool darkThrows = false;
    std::array<float, 4> gains{1.0f, 2.0f, 3.0f, 4.0f};

private:
    TFakeInstrumentLibrary& lib_;
};

class TFixedSystem final : public TSystemInfoSource {
public:
    TSystemFacts Facts() override {
        return LinuxFactsFrom("PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n",
                              "MemTotal: 2048 kB\n", QStringLiteral("6.1.0"),
                              QStringLiteral("x86_64"), QSize(1280, 1024));
    }
};

// Counts the paint events of the widgets it watches.
class TPaintCounter final : public QObject {
public:
    explicit TPaintCounter(int* paints) : paints_(paints) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++*paints_;
        return QObject::eventFilter(watched, event);
    }

private:
    int* paints_;
};

class Connecting : public ::testing::Test {
protected:
    std::unique_ptr<TForm1> makeWindow(int edition = 1) {
        TMainWindowSetup setup;
        setup.Library = &library;
        setup.Pages = &pages;
        setup.Dialogs = &dialogs;
        setup.Edition = edition;
        setup.SplashMs = 0;
        setup.InstanceLock = &lock;
        setup.Control = &control;
        setup.SystemInfo = &system;
        auto form = std::make_unique<TForm1>(setup);
        form->DarkSettleMs = 0;
        form->Now = [] { return QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)); };
        return form;
    }
    void select(TForm1& form, int row) {
        form.tvDeviceList->setCurrentItem(form.tvDeviceList->topLevelItem(row));
    }
    // An RX610T whose protocol has the gain commands, connected.
    std::unique_ptr<TForm1> connectedForGain() {
        auto form = makeWindow(1);
        library.Add("A0000001", "RX610T");
        library.Devices[0]->Facts.ProtocolVersion = 262;
        form->TimerDevRefreshTimer();
        select(*form, 0);
        form->btnConnectClick();
        return form;
    }
    // Two listed instruments connected together (multi-device mode).
    std::unique_ptr<TForm1> connectedTwo() {
        auto form = makeWindow(1);
        library.Add("A0000001", "RX610T");
        library.Add("C0000001", "TS140N");
        form->TimerDevRefreshTimer();
        form->MultiDeviceMode = 1;
        form->btnConnectClick();
        return form;
    }
    TAppFolders folders;
    TFakeInstrumentLibrary library;
    TFakePageFactory pages;
    TFakeDialogFactory dialogs;
    TInstanceLock lock;
    TRecordingControl control{library};
    TFixedSystem system;
};

TEST_F(Connecting, EditionOneListsItsTwoModelsOnly) {
    auto form = makeWindow(1);
    TDevice* a = library.Add("A0000001", "RX610T");
    library.Add("B0000001", "RX410N");
    TDevice* c = library.Add("C0000001", "TS140N");
    TDevice* d = library.Add("D0000001", "KX-2774", 193);  // renamed by a capture
    form->TimerDevRefreshTimer();
    EXPECT_EQ(form->AllDevices, (std::vector<TDevice*>{a, c, d}));
    EXPECT_EQ(form->EditionNames[a], "KX-2760");
    EXPECT_EQ(form->EditionNames[c], "KX-2760B");
    EXPECT_EQ(form->EditionNames[d], "KX-2760B");
}

TEST_F(Connecting, SingleConnectSendsClockSettingsAndRunsADueDark) {
    auto form = makeWindow(1);
    library.Add("A0000001", "RX610T");
    form->TimerDevRefreshTimer();
    form->Settings.SyncMode = 1;
    form->Settings.Cycles = 3;
    form->Settings.AeMode = 1;
    form->Settings.AeLevel = 20000;
    control.syncOn = true;
    control.darkDone = false;
    control.darkOk = false;
    select(*form, 0);
    form->btnConnectClick();
    EXPECT_EQ(control.log,
              (QStringList{"clock A0000001 2024-12-31 23:59:59", "autodark 0 1", "autodark 0 0",
                           "sync 0 1 60", "timing 0 0", "maxexp 0 500000", "cycles 0 3",
                           "prescan 0 0 0", "ae 0 1 20000", "dark 0"}));
    EXPECT_EQ(form->ConnectState, 1);
    EXPECT_FALSE(form->btnConnect->isEnabled());
    EXPECT_TRUE(form->btnDark->isEnabled());
    EXPECT_EQ(form->TabImage(form->tsDEVICE), 13);
    EXPECT_EQ(form->ProductPictureFile, "KXC.jpg");
    // A failed dark calibration is reported as failed, and its box names the
    // instrument (a failure without a known reason here).
    EXPECT_EQ(form->fmDark->slbCaption->text(), form->MessageText("M_DARK_DARK_FAILED"));
    EXPECT_EQ(folders.boxes.Shown, QStringList{form->MessageText("M_DARK_DEVICE_FAILED") +
                                               QStringLiteral("\nA0000001")});
}

TEST_F(Connecting, NoShutterAsksToCoverBeforeTheDark) {
    auto form = makeWindow(1);
    library.Add("A0000001", "RX610T");
    form->TimerDevRefreshTimer();
    control.noShutter << "A0000001";
    control.syncOn = true;
    control.darkDone = false;
    select(*form, 0);
    form->btnConnectClick();
    EXPECT_EQ(folders.boxes.Shown, QStringList{form->MessageText("M_DEV_PUT_SENSOR_ON_RX410")});
    EXPECT_EQ(control.log.last(), "dark 0");
    EXPECT_EQ(form->fmDark->slbCaption->text(), form->MessageText("M_DARK_DARK_SUCCESS"));
}

// A sensor covered for the dark is uncovered on every way out of it: its
// end, and a failure thrown out of its work.
TEST_F(Connecting, CoveredSensorsAreUncoveredAfterTheDarkEvenWhenItThrows) {
    for (const bool throws : {false, true}) {
        SCOPED_TRACE(throws);
        library.Devices.clear();
        library.Covers.clear();
        auto form = makeWindow(1);
        library.Add("A0000001", "RX610T");
        form->TimerDevRefreshTimer();
        control.noShutter = {"A0000001"};
        control.darkThrows = throws;
        select(*form, 0);
        form->btnConnectClick();
        ASSERT_EQ(form->ConnectState, 1);
        library.Covers.clear();
        if (throws)
            EXPECT_THROW(form->btnDarkClick(), std::runtime_error);
        else
            form->btnDarkClick();
        EXPECT_EQ(library.Covers, (QStringList{"cover A0000001", "uncover A0000001"}));
        control.darkThrows = false;
    }
}

// The notice of an instrument this edition leaves out, told from the list
// of the library's hot-plug pass while a box is open (an update's offer, a
// page's box): the device tree shows the new list at once; the notice waits
// its turn in the queue of boxes and comes once that box has closed.
TEST_F(Connecting, TheEditionsNoticeWaitsForTheBoxOpenBeforeIt) {
    auto form = makeWindow(1);
    library.Add("A0000001", "RX610T");
    form->TimerDevRefreshTimer();
    ASSERT_EQ(form->tvDeviceList->topLevelItemCount(), 1);
    QStringList shownWhileOpen;
    int rowsWhileOpen = 0;
    folders.boxes.WhileOpen = [&](const QString& text) {
        if (text != QStringLiteral("Offer")) return;
        library.Add("B0000001", "RX410N");  // hidden by the edition
        library.Add("C0000001", "TS140N");
        form->TimerDevRefreshTimer();
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 200) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        shownWhileOpen = folders.boxes.Shown;
        rowsWhileOpen = form->tvDeviceList->topLevelItemCount();
    };
    MessageBoxes().ShowMessage(QStringLiteral("Offer"));
    folders.boxes.WhileOpen = nullptr;
    EXPECT_EQ(shownWhileOpen, QStringList{"Offer"});
    EXPECT_EQ(rowsWhileOpen, 2);
    QElapsedTimer clock;
    clock.start();
    while (folders.boxes.Shown.size() < 2 && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(folders.boxes.Shown, (QStringList{"Offer", form->MessageText("M_DEV_NOT_IN_EDITION") +
                                                             "\nB0000001 (RX410N)"}));
}

TEST_F(Connecting, MultiConnectTakesTheListedOnesAndRefusesSeventeen) {
    auto form = makeWindow(1);
    library.Add("A0000001", "RX610T");
    library.Add("B0000001", "RX410N");  // hidden by the edition
    library.Add("C0000001", "TS140N");
    form->TimerDevRefreshTimer();
    // The instrument the edition leaves out is named once.
    EXPECT_EQ(folders.boxes.Shown,
              QStringList{form->MessageText("M_DEV_NOT_IN_EDITION") + "\nB0000001 (RX410N)"});
    folders.boxes.Shown.clear();
    form->MultiCheck->setChecked(true);
    form->MultiCheckClick();
    form->btnConnectClick();
    ASSERT_EQ(form->ConnectedDevices.size(), 2u);
    EXPECT_EQ(form->ConnectedCount, 2);
    EXPECT_EQ(control.log.filter("clock").size(), 2);
    EXPECT_EQ(form->DevMgr->ConnectedSerial(), "C0000001");
    for (int i = 0; i < 15; ++i)
        library.Add(QByteArray("E00000") + QByteArray::number(10 + i), "RX610T");
    // More instruments plugged in: the two connected stay connected.
    form->TimerDevRefreshTimer();
    EXPECT_EQ(form->ConnectState, 1);
    EXPECT_EQ(form->ConnectedDevices.size(), 2u);
    ASSERT_EQ(form->AllDevices.size(), 17u);
    form->btnDisconnectClick();
    folders.boxes.Shown.clear();
    form->btnConnectClick();
    EXPECT_EQ(folders.boxes.Shown, QStringList{"Device max size is 16!"});
    EXPECT_TRUE(form->ConnectedDevices.empty());
}

TEST_F(Connecting, RefreshDisconnectsOnlyWhenTheListChanged) {
    auto form = makeWindow(1);
    library.Add("A0000001", "RX610T");
    library.Add("C0000001", "TS140N");
    form->TimerDevRefreshTimer();
    select(*form, 0);
    form->btnConnectClick();
    // A change flag without a change (an instrument that cannot be opened).
    library.ListChanged = true;
    form->TimerDevRefreshTimer();
    EXPECT_EQ(form->ConnectState, 1);
    // Unplugging the connected instrument: gone at the next tick.
    library.Devices.erase(library.Devices.begin());
    library.ListChanged = true;
    form->TimerDevRefreshTimer();
    EXPECT_EQ(form->ConnectState, 0);
    EXPECT_TRUE(form->btnConnect->isEnabled());
    EXPECT_FALSE(form->btnDark->isEnabled());
    EXPECT_TRUE(form->ConnectedDevices.empty());
    // Disconnect with nothing connected.
    form->btnDisconnectClick();
    EXPECT_EQ(folders.boxes.Shown.last(), form->MessageText("M_DEV_NO_DEVICE_CONNECT_NOW"));
}

// An instrument that restarted between two ticks (gone and opened again,
// its new device object at the old one's address) is not the instrument
// connected: the connection is dropped although the list looks the same.
TEST_F(Connecting, AnInstrumentOpenedAgainAtTheSameAddressEndsTheConnection) {
    auto form = makeWindow(1);
    TDevice* device = library.Add("A0000001", "RX610T");
    library.Add("C0000001", "TS140N");
    TFakeInstrumentLibrary::Device(device)->Facts.ObjectNumber = 7;
    form->TimerDevRefreshTimer();
    select(*form, 0);
    form->btnConnectClick();
    ASSERT_EQ(form->ConnectState, 1);
    library.ListChanged = true;
    form->TimerDevRefreshTimer();
    EXPECT_EQ(form->ConnectState, 1);  // the same object: kept
    TFakeInstrumentLibrary::Device(device)->Facts.ObjectNumber = 8;
    library.ListChanged = true;
    form->TimerDevRefreshTimer();
    EXPECT_EQ(form->ConnectState, 0);
    EXPECT_TRUE(form->ConnectedDevices.empty());
}

TEST_F(Connecting, PageSwitchRefusalsAndSingleDevicePages) {
    auto form = connectedTwo();
    ASSERT_EQ(form->ConnectedDevices.size(), 2u);
    form->pcMain->setCurrentWidget(form->fsVIEW);
    EXPECT_EQ(form->TabImage(form->fsVIEW), 7);
    pages.View->SetContinuousCapture(1);
    form->pcMain->setCurrentWidget(form->fsLOG);
    EXPECT_EQ(form->pcMain->currentWidget(), form->fsVIEW);
    EXPECT_EQ(folders.boxes.Shown.last(), form->MessageText("M_VIEW_SWITCH_TO_OTHER_MODE"));
    pages.View->SetContinuousCapture(0);
    form->pcMain->setCurrentWidget(form->fsLOG);
    EXPECT_EQ(form->pcMain->currentWidget(), form->fsLOG);
    // The log page works with the first listed instrument only.
    EXPECT_EQ(form->ConnectedDevices.size(), 1u);
    EXPECT_EQ(form->DevMgr->ConnectedSerial(), "A0000001");
    pages.Log->SetLogging(1);
    form->pcMain->setCurrentWidget(form->fsCHECKER);
    EXPECT_EQ(form->pcMain->currentWidget(), form->fsLOG);
    EXPECT_EQ(folders.boxes.Shown.last(), form->MessageText("M_LOG_SWITCH_TO_OTHER_MODE"));
    pages.Log->SetLogging(0);
}

// A refused switch never shows the refused page: while the box is open
// (its event loop running), the page in force is the one shown and the
// refused page has not been painted.
TEST_F(Connecting, ARefusedPageIsNeverDrawnBehindTheBox) {
    auto form = connectedTwo();
    form->resize(1024, 700);
    form->show();
    QCoreApplication::processEvents();
    form->pcMain->setCurrentWidget(form->fsLOG);
    ASSERT_EQ(form->pcMain->currentWidget(), form->fsLOG);
    QCoreApplication::processEvents();
    pages.Log->SetLogging(1);
    int paints = 0;
    TPaintCounter counter(&paints);
    form->fsVIEW->installEventFilter(&counter);
    QList<QWidget*> shownWhileOpen;
    bool refusedVisible = false;
    folders.boxes.Shown.clear();
    folders.boxes.WhileOpen = [&](const QString& text) {
        QCoreApplication::processEvents();
        shownWhileOpen << form->pcMain->currentWidget();
        refusedVisible = refusedVisible || form->fsVIEW->isVisible();
        SaveWidgetShot(QStringLiteral("page_switch_refused"), form.get());
        SaveBoxShot(QStringLiteral("page_switch_refused_box"), text);
    };
    form->pcMain->setCurrentWidget(form->fsVIEW);
    folders.boxes.WhileOpen = nullptr;
    EXPECT_EQ(folders.boxes.Shown, QStringList{form->MessageText("M_LOG_SWITCH_TO_OTHER_MODE")});
    EXPECT_EQ(shownWhileOpen, QList<QWidget*>{form->fsLOG});
    EXPECT_FALSE(refusedVisible);
    QCoreApplication::processEvents();
    EXPECT_EQ(paints, 0);
    EXPECT_EQ(form->pcMain->currentWidget(), form->fsLOG);
    form->fsVIEW->removeEventFilter(&counter);
    pages.Log->SetLogging(0);
}

// A single-instrument page keeps the first instrument only; the view page
// takes back every instrument of the connect, with its mark in the tree, so
// a capture there reaches all of them. After a disconnect nothing comes back.
TEST_F(Connecting, ViewPageTakesBackTheInstrumentsASingleInstrumentPageLetGo) {
    auto form = connectedTwo();
    const std::vector<TDevice*> both = form->ConnectedDevices;
    ASSERT_EQ(both.size(), 2u);
    const auto treeTexts = [&] {
        QStringList texts;
        for (int i = 0; i < form->tvDeviceList->topLevelItemCount(); ++i)
            texts << form->tvDeviceList->topLevelItem(i)->text(0);
        return texts;
    };
    for (QWidget* single : {form->fsLOG, form->fsCHECKER}) {
        form->pcMain->setCurrentWidget(single);
        ASSERT_EQ(form->pcMain->currentWidget(), single);
        EXPECT_EQ(pages.View->Devices, std::vector<TDevice*>{both[0]});
        EXPECT_EQ(treeTexts(), (QStringList{"A0000001(connected)", "C0000001"}));
        form->pcMain->setCurrentWidget(form->fsVIEW);
        EXPECT_EQ(form->ConnectedDevices, both);
        EXPECT_EQ(pages.View->Devices, both);
        EXPECT_EQ(pages.Log->Device, both[0]);
        EXPECT_EQ(form->ConnectedCount, 2);
        EXPECT_EQ(treeTexts(), (QStringList{"A0000001(connected)", "C0000001(connected)"}));
        for (TDevice* d : both) EXPECT_TRUE(library.Facts(d).Connected);
    }
    form->pcMain->setCurrentWidget(form->fsLOG);
    form->btnDisconnectClick();
    form->pcMain->setCurrentWidget(form->fsVIEW);
    EXPECT_TRUE(form->ConnectedDevices.empty());
    EXPECT_TRUE(pages.View->Devices.empty());
    EXPECT_TRUE(form->ChosenDevices.empty());
}

// A single-instrument page whose instrument is unplugged takes the other one
// connected, which stays connected and marked; plugged in again, the first
// waits for the view page, which connects both.
TEST_F(Connecting, ASingleInstrumentPageWhoseInstrumentGoesTakesTheOther) {
    auto form = connectedTwo();
    const std::vector<TDevice*> both = form->ConnectedDevices;
    ASSERT_EQ(both.size(), 2u);
    form->pcMain->setCurrentWidget(form->fsLOG);
    ASSERT_EQ(form->ConnectedDevices, std::vector<TDevice*>{both[0]});
    std::unique_ptr<TFakeDevice> unplugged = std::move(library.Devices.front());
    library.Devices.erase(library.Devices.begin());
    library.ListChanged = true;
    form->TimerDevRefreshTimer();
    EXPECT_EQ(form->ConnectState, 1);
    EXPECT_EQ(form->ConnectedDevices, std::vector<TDevice*>{both[1]});
    EXPECT_EQ(pages.Log->Device, both[1]);
    EXPECT_TRUE(library.Facts(both[1]).Connected);
    EXPECT_EQ(form->tvDeviceList->topLevelItem(0)->text(0), "C0000001(connected)");
    // Plugged in again (a new device object) while the page holds one: the
    // page keeps it alone; the view page connects both.
    TDevice* back = library.Add("A0000001", "RX610T");
    library.ListChanged = true;
    form->TimerDevRefreshTimer();
    EXPECT_EQ(form->ConnectedDevices, std::vector<TDevice*>{both[1]});
    EXPECT_EQ(pages.Log->Device, both[1]);
    form->pcMain->setCurrentWidget(form->fsVIEW);
    EXPECT_EQ(form->ConnectedDevices, (std::vector<TDevice*>{both[1], back}));
    EXPECT_EQ(pages.View->Devices, (std::vector<TDevice*>{both[1], back}));
    EXPECT_TRUE(library.Facts(back).Connected);
    EXPECT_EQ(form->ConnectedCount, 2);
}

// The product picture is that of the connected instrument: after a single
// instrument page kept the first of two, the first's; after the view page
// took both back, the last's as after the connect; the one still connected
// after an unplug of the other; nothing once the unplug of the last one
// dropped the connection, as after a disconnect.
TEST_F(Connecting, ProductPictureFollowsTheConnectedInstrument) {
    auto form = connectedTwo();
    library.Device(form->ConnectedDevices[1])->SubModelKind = 3;
    form->ShowImage(form->ConnectedDevices[1]);
    EXPECT_EQ(form->ProductPictureFile, "KX-2773C.jpg");  // the TS140N's, shown last
    for (QWidget* single : {form->fsLOG, form->fsCHECKER}) {
        form->pcMain->setCurrentWidget(single);
        ASSERT_EQ(form->ConnectedDevices.size(), 1u);
        EXPECT_EQ(form->ProductPictureFile, "KXC.jpg") << single->objectName().toStdString();
        form->pcMain->setCurrentWidget(form->fsVIEW);
        ASSERT_EQ(form->ConnectedDevices.size(), 2u);
        EXPECT_EQ(form->ProductPictureFile, "KX-2773C.jpg");
    }
    // One unplugged: the other stays connected, with its picture.
    library.Devices.erase(library.Devices.begin());
    library.ListChanged = true;
    form->TimerDevRefreshTimer();
    ASSERT_EQ(form->ConnectState, 1);
    EXPECT_EQ(form->ProductPictureFile, "KX-2773C.jpg");
    // The last one unplugged: the connection ends.
    library.Devices.erase(library.Devices.begin());
    library.ListChanged = true;
    form->TimerDevRefreshTimer();
    ASSERT_EQ(form->ConnectState, 0);
    EXPECT_EQ(form->ProductPictureFile, "");
    EXPECT_TRUE(form->ImgProduct->pixmap().isNull());
}

// The instrument a single-instrument page keeps stays connected for the
// library too: the tree relabelled by the settings' OK still marks it, and
// the buttons, the tree and the connection agree.
TEST_F(Connecting, SettingsOnASingleInstrumentPageKeepItsInstrumentConnected) {
    auto form = connectedTwo();
    const std::vector<TDevice*> both = form->ConnectedDevices;
    ASSERT_EQ(both.size(), 2u);
    form->pcMain->setCurrentWidget(form->fsLOG);
    form->pcMain->setCurrentWidget(form->tsDEVICE);
    form->btnSetting->click();
    EXPECT_EQ(form->ConnectedDevices, std::vector<TDevice*>{both[0]});
    EXPECT_TRUE(library.Facts(both[0]).Connected);
    EXPECT_FALSE(library.Facts(both[1]).Connected);
    EXPECT_EQ(form->tvDeviceList->topLevelItem(0)->text(0), "A0000001(connected)");
    EXPECT_EQ(form->tvDeviceList->topLevelItem(1)->text(0), "C0000001");
    EXPECT_FALSE(form->btnConnect->isEnabled());
}

TEST_F(Connecting, AboutPageShowsTheInjectedSystem) {
    auto form = makeWindow(1);
    form->pcMain->setTabVisible(form->pcMain->indexOf(form->tsABOUT), true);
    form->pcMain->setCurrentWidget(form->tsABOUT);
    EXPECT_EQ(form->TabImage(form->tsABOUT), 11);
    EXPECT_EQ(form->memoProduct->toPlainText(), form->ProductText);
    EXPECT_EQ(form->sMemoSysInfo->toPlainText().split('\n').mid(0, 3),
              (QStringList{"Resolution:  1280 x 1024", "Total Memory:  2,048 KB",
                           "Debian GNU/Linux 12 (bookworm) (Linux 6.1.0, x86_64)"}));
}

// A refused gain is told in one language: the user's, with the shipped texts.
TEST_F(Connecting, TheGainRefusalIsInTheUsersLanguageAlone) {
    QFile shipped(QStringLiteral(LUMORA_SOURCE_DIR "/resources/lang/glang.ini"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    folders.WriteLanguage(shipped.readAll());
    auto form = connectedForGain();
    form->LangCode = QStringLiteral("DEU");
    form->ApplyLanguage(form->LangCode);
    const std::pair<const char*, QString> refused[] = {
        {"0",
         QStringLiteral("Bitte eine gültige Verstärkung eingeben. Erlaubt: 0.0001 bis 10000.")},
        {"a1", QStringLiteral("Keine Zahl. Bitte eine Zahl eingeben.")}};
    for (const auto& [text, message] : refused) {
        select(*form, 0);
        folders.boxes.NextText = text;
        form->miSetGainClick();
        EXPECT_EQ(folders.boxes.Shown.last(), message) << text;
    }
}

// Cancel, Escape or the close box of the gain's input box: nothing changes,
// nothing is said.
TEST_F(Connecting, ACancelledGainChangesAndSaysNothing) {
    auto form = connectedForGain();
    control.log.clear();
    folders.boxes.Shown.clear();
    folders.boxes.Kinds.clear();
    select(*form, 0);
    folders.boxes.NextText = std::nullopt;
    form->miSetGainClick();
    EXPECT_EQ(folders.boxes.Kinds, QStringList{"input"});
    EXPECT_TRUE(control.log.isEmpty());
    EXPECT_FLOAT_EQ(library.Devices[0]->Facts.SpdGain, 1.25f);
}

TEST_F(Connecting, SpdGainAndMatrix) {
    auto form = connectedForGain();
    control.log.clear();
    select(*form, 0);
    folders.boxes.NextText = "1,25";
    form->miSetGainClick();
    EXPECT_EQ(control.log, (QStringList{"getgains", "setgains 1 2 3 1.25"}));
    bool found = false;
    QTreeWidgetItem* top = form->tvDeviceList->topLevelItem(0);
    for (int i = 0; top && i < top->childCount(); ++i)
        found = found || top->child(i)->text(0) == "SPD gain : 1.2500";
    EXPECT_TRUE(found);
    // Refused texts: nothing reaches the instrument; a number outside the
    // gains the readings can carry is told the range, a text that is no
    // number says so. Then a failed read and a failed write.
    const QString range =
        QStringLiteral("Please input the correct gain. Allowed: 0.0001 to 10000.");
    const std::pair<const char*, QString> refused[] = {
        {"0", range},
        {"-3", range},
        {"340000000000000000000000000000000000000", range},
        {"10000.5", range},
        {"a1", "Not a number. Please enter a number."},
        {"grid show", "Not a number. Please enter a number."}};
    for (const auto& [text, message] : refused) {
        control.log.clear();
        select(*form, 0);
        folders.boxes.NextText = text;
        form->miSetGainClick();
        EXPECT_TRUE(control.log.isEmpty()) << text;
        EXPECT_EQ(folders.boxes.Shown.last(), message) << text;
    }
    EXPECT_FLOAT_EQ(library.Devices[0]->Facts.SpdGain, 1.25f);
    EXPECT_TRUE(form->gbMatrix->isVisibleTo(form.get()));
    control.readOk = false;
    folders.boxes.NextText = "2";
    select(*form, 0);
    form->miSetGainClick();
    EXPECT_EQ(control.log.filter("setgains").size(), 0);
    control.readOk = true;
    control.writeOk = false;
    select(*form, 0);
    form->miSetGainClick();
    EXPECT_EQ(folders.boxes.Shown.last(), "something are error.");
    EXPECT_FLOAT_EQ(library.Devices[0]->Facts.SpdGain, 1.25f);
    // Matrix 19 of the first connected instrument.
    control.log.clear();
    form->cmbMatrixNumber->setCurrentIndex(19);
    form->setMatrixClick();
    EXPECT_EQ(control.log, QStringList{"matrix 0 19"});
    EXPECT_EQ(folders.boxes.Shown.last(), "set matrix success.");
}

// A settings dialog that answers as a user who switched sync mode on and
// picked German.
class TAnsweringSettings final : public TSettingsDialog {
public:
    explicit TAnsweringSettings(TAppSettings* s) : settings(s) {}
    bool ShowModal() override {
        ++shown;
        settings->Language = QStringLiteral("DEU");
        settings->SyncMode = 1;
        settings->Averaging = 4;
        settings->AeMode = 1;
        settings->AeLevel = 20000;
        return true;
    }
    TAppSettings* settings;
    int shown = 0;
};

class TAnsweringDialogs final : public TDialogFactory {
public:
    std::unique_ptr<TSettingsDialog> CreateSettingsDialog(TAppSettings* s, IniFile*) override {
        auto d = std::make_unique<TAnsweringSettings>(s);
        dialog = d.get();
        return d;
    }
    std::unique_ptr<TColumnSetupDialog> CreateColumnSetup() override { return nullptr; }
    TAnsweringSettings* dialog = nullptr;
};

TEST_F(Connecting, SettingsButtonSendsTheDialogsRecordAndRunsTheDueDark) {
    TAnsweringDialogs answering;
    TMainWindowSetup setup;
    setup.Library = &library;
    setup.Pages = &pages;
    setup.SplashMs = 0;
    setup.Control = &control;
    setup.Dialogs = &answering;
    TForm1 form(setup);
    form.DarkSettleMs = 0;
    library.Add("A0000001", "RX610T");
    form.TimerDevRefreshTimer();
    select(form, 0);
    form.btnConnectClick();
    control.log.clear();
    control.syncOn = true;
    control.darkDone = false;
    form.btnSetting->click();
    ASSERT_NE(answering.dialog, nullptr);
    EXPECT_EQ(answering.dialog->shown, 1);
    EXPECT_EQ(form.LangCode, "DEU");
    EXPECT_EQ(form.AveragingCount, 4);
    EXPECT_TRUE(TAppFolders::ReadFile(folders.SettingsPath()).contains("LANG=DEU"));
    EXPECT_EQ(control.log,
              (QStringList{"autodark 0 0", "sync 0 1 60", "timing 0 0", "maxexp 0 500000",
                           "cycles 0 0", "prescan 0 0 0", "ae 0 1 20000", "dark 0"}));
}

}  // namespace
