// Connecting and disconnecting instruments, the device refresh, the
// settings and clock sent to instruments, the dark calibration and the SPD
// gain service panel of the main window.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>
#include <algorithm>
#include <memory>

#include "app/capture/capture_tasks.h"
#include "app/capture/measure_dispatch.h"
#include "app/dialogs.h"
#include "app/instruments/device_control.h"
#include "app/instruments/instrument_library.h"
#include "app/pages.h"
#include "app/settings/app_log.h"
#include "app/store/model_traits.h"
#include "app/window/dark_dialog.h"
#include "app/window/device_page_rules.h"
#include "app/window/device_tree.h"
#include "app/window/main_window.h"
#include "app/window/main_window_rules.h"
#include "app/window/message_boxes.h"
#include "app/window/window_wait.h"

void TForm1::FilterDeviceList() {
    AllDevices.clear();
    EditionNames.clear();
    LeftOutDevices.clear();
    for (TDevice* d : library_.OpenDevices()) {
        const TDeviceFacts facts = library_.Facts(d);
        const QByteArray name = EditionModelName(Edition, FilterModelName(facts));
        if (!EditionKeeps(Edition, name)) {
            LeftOutDevices.push_back(
                {QString::fromLocal8Bit(facts.Serial), QString::fromLocal8Bit(facts.ModelName)});
            continue;
        }
        AllDevices.push_back(d);
        EditionNames[d] = name;
    }
}

TDevice* TForm1::enteredDevice(TDevice* device) {
    // The connect step of one instrument.
    control_.SetConnected(device, true);
    control_.SetFastMode(device, Settings.ExposureMode);
    ShowImage(device);
    ConnectedDevices.push_back(device);
    ConnectedObjects[device] = library_.Facts(device).ObjectNumber;
    return device;
}

bool TForm1::HasRx410dOrLqm800(const std::vector<TDevice*>& list) {
    for (TDevice* d : list) {
        if (ModelTraitsOf(library_.Facts(d).ModelName).SpecialModel) return true;
    }
    return false;
}

void TForm1::btnConnectClick() {
    if (TooManyToConnect(AllDevices.size())) {
        MessageBoxes().ShowWarning(QStringLiteral("Device max size is 16!"));
        return;
    }
    // Every page gets the connected instruments: those not built yet are built now.
    FinishPageBuilding();
    ClearConnectedDevices();
    // The pages show "LUX" for an instrument outside the sub-model family,
    // "Lv" for one of the family, as its captures are stamped.
    auto illuminanceOf = [this](TDevice* d) {
        return static_cast<std::uint8_t>(CaptureUnitFlag(library_.Facts(d).SubModelFamily) == 0);
    };
    if (MultiDeviceMode && !AllDevices.empty()) {
        IlluminanceMode = illuminanceOf(AllDevices.front());
        // Only the listed instruments, at most 16 of them.
        for (TDevice* d : AllDevices) {
            if (ConnectedDevices.size() >= static_cast<size_t>(kMaxConnectedDevices)) break;
            enteredDevice(d);
        }
        if (ConnectedDevices.empty()) return;
    } else {
        TDevice* d = DevMgr->SelectedDevice();
        if (!d) return;
        IlluminanceMode = illuminanceOf(d);
        enteredDevice(d);
    }
    for (TDevice* d : ConnectedDevices) {
        DevMgr->ClearConnected();
        SendClock(d);
        DevMgr->MarkConnected(d);
    }
    ConnectedCount = static_cast<std::int32_t>(ConnectedDevices.size());
    ConnectState = 1;
    ChosenDevices = ConnectedDevices;
    SetAutoDarkAll(1);
    ApplyDeviceSettings();
    if (!DarkReady()) RunDarkCalibration();
    HandDeviceToPages(ConnectedDevices.empty() ? nullptr : ConnectedDevices.front());
    applyDeviceSheetView();
    StartFirmwareVersionCheck();
}

void TForm1::applyDeviceSheetView() {
    const TDeviceSheetView view = DeviceSheetViewFor(ConnectState == 1);
    btnConnect->setEnabled(view.ConnectEnabled);
    btnDark->setEnabled(view.DarkEnabled);
    MultiCheck->setEnabled(view.MultiCheckEnabled);
    setTabImage(tsDEVICE, view.TabImage);
}

void TForm1::resetAfterDisconnect() {
    ApplyLanguage(LangCode);
    if (ViewPage) {
        ViewPage->ClearConnectionError();
        ViewPage->ReleaseContinuousButton();
        ViewPage->StopContinuousCapture();
    }
    if (LogPage) {
        LogPage->ClearConnectionError();
        LogPage->StopLogging();
    }
}

void TForm1::DropConnection() {
    ClearPageDevices();
    ClearConnectedDevices();
    ChosenDevices.clear();
    ConnectState = 0;
    applyDeviceSheetView();
}

// The pages and the window let go of the connected instruments: marks,
// buttons and the product picture go back to "not connected".
void TForm1::takeBackDevices() {
    DropConnection();
    DevMgr->Refresh(AllDevices);
    DevMgr->ClearConnected();
    clearProductPicture();
}

void TForm1::clearProductPicture() {
    ImgProduct->clear();
    ProductPictureFile.clear();
    productPictureSerial_.clear();
    productPictureName_.clear();
}

void TForm1::btnDisconnectClick() {
    const bool updating = UpdateRuns();
    const QString refusal = DisconnectRefusalFor(ConnectState == 1, updating);
    if (!refusal.isEmpty()) MessageBoxes().ShowWarning(MessageText(refusal));
    // An update (its download or its transfer) keeps its instrument
    // connected until its end box: the device sheet stays as it is.
    if (updating) return;
    if (refusal.isEmpty()) takeBackDevices();
    MultiCheck->setEnabled(true);
    chkAutoDark->setEnabled(false);
    chkAutoDark->setChecked(false);
    ApplyLanguage(LangCode);
}

void TForm1::TimerDevRefreshTimer() {
    // A wait on a worker (a capture, a stop, a dark calibration) uses the
    // instruments it started with: a change of the list is taken after it.
    if (WindowThreadWaiting()) return;
    if (!libraryRunning_ || !library_.TakeListChanged()) return;
    const std::vector<TDevice*> before = AllDevices;
    FilterDeviceList();
    DevMgr->Refresh(AllDevices);
    QStringList serials;
    for (int i = 0; i < tvDeviceList->topLevelItemCount(); ++i)
        serials << tvDeviceList->topLevelItem(i)->text(0);
    LogInfo("devices", QStringLiteral("device tree: %1 instrument(s): %2")
                           .arg(tvDeviceList->topLevelItemCount())
                           .arg(serials.join(QStringLiteral(", "))));
    // Instruments this edition does not list are named once each, without
    // holding the window up: a later change of the list names only those
    // not named before.
    if (const QStringList tell = LeftOutToTell(LeftOutDevices, &ToldLeftOut); !tell.isEmpty()) {
        LogWarning(
            "devices",
            QStringLiteral("not listed in this edition: %1").arg(tell.join(QStringLiteral(", "))));
        MessageBoxes().ShowNotice(
            this, MessageText(QStringLiteral("M_DEV_NOT_IN_EDITION")) + u'\n' + tell.join(u'\n'));
    }
    const bool pageError =
        (ViewPage && ViewPage->ConnectionError()) || (LogPage && LogPage->ConnectionError());
    if (pageError) {
        takeBackDevices();
        resetAfterDisconnect();
        return;
    }
    // A library that reports a change without one (an instrument that stays
    // plugged but cannot be opened) keeps the connection. An instrument that
    // restarted since the last tick (gone and opened again, perhaps at the
    // same address) is not the one connected; one no longer listed is
    // not asked about (it has gone).
    const bool restarted =
        std::any_of(ConnectedDevices.begin(), ConnectedDevices.end(), [this](TDevice* d) {
            const auto it = ConnectedObjects.find(d);
            return it != ConnectedObjects.end() &&
                   std::find(AllDevices.begin(), AllDevices.end(), d) != AllDevices.end() &&
                   it->second != library_.Facts(d).ObjectNumber;
        });
    if (ConnectState != 1 ||
        !(restarted || ListChangeDropsConnection(before, AllDevices, ConnectedDevices)))
        return;
    DropConnection();
    // No picture of an instrument that is no longer connected.
    clearProductPicture();
    resetAfterDisconnect();
}

void TForm1::MultiCheckClick() { MultiDeviceMode = MultiCheck->isChecked() ? 1 : 0; }

void TForm1::ClearConnectedDevices() {
    ConnectedDevices.clear();
    ConnectedObjects.clear();
    control_.MarkAllDisconnected();
}

void TForm1::ClearPageDevices() {
    if (ViewPage) ViewPage->ClearDevices();
    if (CheckerPage) CheckerPage->ClearDevice();
    if (LogPage) LogPage->ClearDevice();
    if (Tm30Page) Tm30Page->ClearDevice();
    if (BinPage) BinPage->ClearDevice();
    if (TransmitPage) TransmitPage->ClearDevice();
}

void TForm1::HandDeviceToPages(TDevice* device) {
    const std::uint8_t special = HasRx410dOrLqm800(ConnectedDevices) ? 1 : 0;
    // The pages copy what they keep of the instruments while the window holds
    // them; one the hot-plug pass has taken away since is not handed over,
    // and the single-instrument pages then take the first one still there.
    std::vector<TDevice*> handed = ConnectedDevices;
    const std::shared_ptr<void> held = library_.HoldListed(&handed);
    if (std::find(handed.begin(), handed.end(), device) == handed.end())
        device = handed.empty() ? nullptr : handed.front();
    // The same six pages as ClearPageDevices: a page left out would say
    // "connect first" while the window holds the instrument.
    if (ViewPage) ViewPage->SetDevices(&handed, IlluminanceMode, special);
    if (LogPage) LogPage->SetDevice(device, IlluminanceMode, special);
    if (CheckerPage) CheckerPage->SetDevice(device, IlluminanceMode, special);
    if (Tm30Page) Tm30Page->SetDevice(device, IlluminanceMode);
    if (BinPage) BinPage->SetDevice(device, IlluminanceMode, special);
    if (TransmitPage) TransmitPage->SetDevice(device, IlluminanceMode);
}

TDevice* TForm1::ConnectFirstDevice() {
    if (AllDevices.empty()) return nullptr;
    // Taking the others back marked every instrument disconnected: the one
    // kept is connected again, or the next tree rebuild (a language or
    // settings change) would show none while the window holds it.
    control_.SetConnected(AllDevices.front(), true);
    ConnectedDevices.push_back(AllDevices.front());
    ConnectedObjects[AllDevices.front()] = library_.Facts(AllDevices.front()).ObjectNumber;
    return AllDevices.front();
}

// Settings, clock and dark calibration.

void TForm1::btnSettingClick() {
    // Cancel changes nothing, so there is nothing to apply.
    if (SettingsDialog && !SettingsDialog->ShowModal()) return;
    SettingsChanged();
}

void TForm1::SettingsChanged() {
    LangCode = Settings.Language;
    ApplyLanguage(LangCode);
    SaveLanguage(LangCode);
    PassSound = Settings.PassSound;
    FailSound = Settings.FailSound;
    AveragingCount = Settings.Averaging;
    ApplyDeviceSettings();
    if (!DarkReady()) RunDarkCalibration();
}

void TForm1::ApplyDeviceSettings() {
    for (TDevice* d : ConnectedDevices) {
        control_.SetFastMode(d, Settings.ExposureMode);
        const int index = control_.IndexBySerial(library_.Facts(d).Serial);
        if (Settings.SyncMode != 0) {
            control_.SetAutoDark(index, 0);
            control_.SetSyncMode(index, Settings.SyncMode, Settings.Frequency);
            control_.SetSyncTiming(index, Settings.SyncTiming);
            control_.SetMaxExposure(index, Settings.MaxTimeMs * 1000);
            control_.SetSyncCycles(index, Settings.Cycles);
            control_.SetPrescan(index, Settings.PrescanTime, Settings.PrescanLevel);
            control_.SetAutoExposureTarget(index, Settings.AeMode, Settings.AeLevel);
        } else {
            control_.SetAutoDark(index, 1);
            control_.SetSyncMode(index, 0, Settings.Frequency);
        }
    }
}

void TForm1::SetAutoDarkAll(int on) {
    for (TDevice* d : ConnectedDevices)
        control_.SetAutoDark(control_.IndexBySerial(library_.Facts(d).Serial), on);
}

int TForm1::CountShutterDevices() {
    int n = 0;
    for (TDevice* d : ConnectedDevices) n += control_.HasShutter(d) ? 1 : 0;
    return n;
}

bool TForm1::DarkReady() {
    for (TDevice* d : ConnectedDevices)
        if (control_.SyncModeOn(d) && !control_.DarkDone(d)) return false;
    return true;
}

void TForm1::chkAutoDarkClick() {
    if (chkAutoDark->isChecked()) {
        SetAutoDarkAll(1);
        return;
    }
    SetAutoDarkAll(0);
    if (CountShutterDevices() > 0)
        MessageBoxes().ShowWarning(QStringLiteral("You need manual dark calibration."));
}

void TForm1::btnDarkClick() { RunDarkCalibration(); }

bool TForm1::RunDarkCalibration() {
    std::vector<int> indexes;
    std::vector<TDarkEnd> ends;
    std::vector<TDevice*> withoutShutter;
    for (TDevice* d : ConnectedDevices) {
        if (indexes.size() >= static_cast<size_t>(kMaxConnectedDevices)) break;
        const QByteArray serial = library_.Facts(d).Serial;
        indexes.push_back(control_.IndexBySerial(serial));
        ends.push_back({.Outcome = 0, .Name = QString::fromLatin1(serial)});
        if (!control_.HasShutter(d)) withoutShutter.push_back(d);
    }
    // The user covers the sensors without a shutter and confirms; they stay
    // covered until the calibration has ended.
    if (!withoutShutter.empty()) {
        MessageBoxes().ShowWarning(MessageText(QStringLiteral("M_DEV_PUT_SENSOR_ON_RX410")));
        library_.CoverSensors(withoutShutter, true);
    }
    fmDark->show();
    // The settling pause and the calibration (up to the 60 s wait) run on a
    // worker; the dark dialog shows it in process meanwhile.
    bool ok = false;
    std::vector<std::uint8_t> outcomes;
    const int settleMs = DarkSettleMs;
    TDeviceControl& control = control_;
    // The sensors are uncovered on every way out of the dark, a throw included.
    const auto uncover = [&] {
        if (!withoutShutter.empty()) library_.CoverSensors(withoutShutter, false);
    };
    try {
        RunOffWindowThread(
            [settleMs, &control, &indexes, &ok, &outcomes] {
                if (settleMs > 0) QThread::msleep(static_cast<unsigned long>(settleMs));
                ok = control.DarkCalibrateDevices(indexes, &outcomes);
            },
            {.Progress = fmDark});
    } catch (...) {
        uncover();
        throw;
    }
    uncover();
    fmDark->SetDispMode(ok);
    // The failure names each instrument whose dark does not count, and why
    // (a dark the program's end cut short ends as a Stop: no box).
    if (!ok && !ProgramEnding().load()) {
        for (std::size_t i = 0; i < ends.size() && i < outcomes.size(); ++i)
            ends[i].Outcome = outcomes[i];
        const QString text =
            DarkFailureText(ends, [this](const QString& key) { return MessageText(key); });
        if (!text.isEmpty()) MessageBoxes().ShowError(text);
    }
    return ok;
}

void TForm1::SendClock(TDevice* device) {
    control_.SetClock(device, ClockRecordFor(Now ? Now() : QDateTime::currentDateTime()));
}

// The SPD gain service panel.

void TForm1::miSetGainClick() {
    TDevice* device = DevMgr->SelectedDevice();
    if (!device) return;
    const TDeviceFacts facts = library_.Facts(device);
    if (!facts.Connected) return;
    if (facts.ProtocolVersion < 262) {
        MessageBoxes().ShowWarning(QStringLiteral("Please update your firmware."));
        return;
    }
    const QString text = MessageBoxes().AskText(QStringLiteral("Set SPD gain"),
                                                QStringLiteral("SPD gain"), QString());
    if (text == u"grid show") gbMatrix->setVisible(true);
    if (text == u"grid close") gbMatrix->setVisible(false);
    // A gain the computation cannot carry (readings that overflow, or no
    // light at all) is refused with the range, as other typed numbers are.
    const TTypedSpdGain typed = ParseSpdGain(text);
    if (!typed.Accepted()) {
        MessageBoxes().ShowWarning(
            SpdGainRefusalText(typed, MessageText(QStringLiteral("M_NOT_A_NUMBER")),
                               MessageText(QStringLiteral("M_DEV_WRONG_GAIN")),
                               MessageText(QStringLiteral("M_ALLOWED_RANGE"))));
        return;
    }
    std::array<float, 4> gains{};
    if (!control_.GetSpdGains(device, gains)) {
        // Nothing is written: the three other gains are unknown.
        MessageBoxes().ShowError(QStringLiteral("something are error."));
        return;
    }
    gains[3] = typed.Value;
    if (!control_.SetSpdGains(device, gains)) {
        MessageBoxes().ShowError(QStringLiteral("something are error."));
        return;
    }
    control_.StoreSpdGain(device, typed.Value);
    DevMgr->Refresh(AllDevices);
}

void TForm1::setMatrixClick() {
    if (ConnectedDevices.empty()) return;
    TDevice* device = ConnectedDevices.front();
    const int n = cmbMatrixNumber->currentIndex();
    const bool ok = control_.SelectMatrix(control_.IndexBySerial(library_.Facts(device).Serial), n);
    MessageBoxes().Show(
        ok ? TMessageBoxes::Information : TMessageBoxes::Error,
        ok ? QStringLiteral("set matrix success.") : QStringLiteral("something are error."));
}
