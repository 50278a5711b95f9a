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
#include "app/capture/update_claim.h"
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

void TForm1::connectStep(TDevice* device) {
    const TDeviceFacts facts = library_.Facts(device);
    control_.SetConnected(device, true);
    // An instrument taking an update gets its exposure mode at the update's end.
    if (takesUpdate(facts))
        oweSettings(facts.UsbSerial);
    else
        control_.SetFastMode(device, Settings.ExposureMode);
    ConnectedDevices.push_back(device);
    ConnectedObjects[device] = facts.ObjectNumber;
    chosenIds_[device] = {facts.UsbSerial, facts.Serial};
}

TDevice* TForm1::enteredDevice(TDevice* device) {
    // The connect step of one instrument, with its picture.
    connectStep(device);
    ShowImage(device);
    return device;
}

void TForm1::oweSettings(const QByteArray& usbSerial) {
    if (!settingsOwed_.contains(usbSerial)) settingsOwed_ << usbSerial;
    LogInfo("devices", QStringLiteral("%1 takes a firmware update: its settings wait for its end")
                           .arg(QString::fromLatin1(usbSerial)));
}

void TForm1::payOwedSettings(const QByteArray& usbSerial) {
    if (!settingsOwed_.removeAll(usbSerial)) return;
    for (TDevice* d : ConnectedDevices)
        if (library_.Facts(d).UsbSerial == usbSerial) applyDeviceSettingsTo(d);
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
    ConnectedObjects.clear();
    chosenIds_.clear();
    droppedForReturn_.clear();
    singleDevicePage_ = false;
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
    ConnectedObjects.clear();
    chosenIds_.clear();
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
    if (!libraryRunning_) return;
    if (!library_.TakeListChanged()) {
        // One that came back while its update still owned it is taken back
        // once the update has ended.
        takeBackReturnedDevices();
        return;
    }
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
        // The list came from the library's hot-plug pass: the notice waits
        // its turn in the queue of boxes, never over an offer, an update's
        // end box or another box.
        QueueBox(this, [this, text = MessageText(QStringLiteral("M_DEV_NOT_IN_EDITION")) + u'\n' +
                                     tell.join(u'\n')] { MessageBoxes().ShowNotice(this, text); });
    }
    const bool pageError =
        (ViewPage && ViewPage->ConnectionError()) || (LogPage && LogPage->ConnectionError());
    // A library that reports a change without one (an instrument plugged
    // that cannot be opened, another one plugged in) keeps the connection.
    // An instrument that has gone, or that restarted since the last tick
    // (gone and opened again, perhaps at the same address), leaves it alone:
    // the others stay connected with their pages, runs and offers.
    // One back while another goes is a change of each alone: the one that
    // came back is taken first.
    takeBackReturnedDevices();
    const std::vector<TDevice*> lost =
        ConnectState == 1 ? lostChosenDevices() : std::vector<TDevice*>();
    if (pageError && lost.empty()) {
        takeBackDevices();
        resetAfterDisconnect();
        return;
    }
    if (!lost.empty() && lost.size() < ChosenDevices.size()) {
        dropLostDevices(lost);
        // The page's connection error was the lost instrument's.
        if (pageError) {
            if (ViewPage) ViewPage->ClearConnectionError();
            if (LogPage) LogPage->ClearConnectionError();
        }
    } else if (!lost.empty()) {
        droppedForReturn_.clear();
        DropConnection();
        // No picture of an instrument that is no longer connected.
        clearProductPicture();
        resetAfterDisconnect();
        return;
    }
}

bool TForm1::takesUpdate(const QByteArray& usbSerial) {
    return InstrumentTakesUpdate(std::string_view(usbSerial.constData(), usbSerial.size()));
}

bool TForm1::takesUpdate(const TDeviceFacts& facts) { return takesUpdate(facts.UsbSerial); }

bool TForm1::takesUpdate(TDevice* device) { return takesUpdate(library_.Facts(device)); }

std::vector<TDevice*> TForm1::lostChosenDevices() {
    std::vector<TDevice*> lost;
    for (TDevice* d : ChosenDevices) {
        const bool listed = std::find(AllDevices.begin(), AllDevices.end(), d) != AllDevices.end();
        const auto it = ConnectedObjects.find(d);
        // One no longer listed is not asked about (it has gone).
        if (!listed ||
            (it != ConnectedObjects.end() && it->second != library_.Facts(d).ObjectNumber))
            lost.push_back(d);
    }
    return lost;
}

void TForm1::dropLostDevices(const std::vector<TDevice*>& lost) {
    TDevice* firstBefore = ConnectedDevices.empty() ? nullptr : ConnectedDevices.front();
    QStringList names;
    bool pictured = false;  // the product picture shows a lost one
    for (TDevice* d : lost) {
        // A device that has gone is not asked about: what it was connected
        // as is known.
        const TChosenIds ids = chosenIds_[d];
        pictured = pictured || ids.Serial == productPictureSerial_;
        const QByteArray& usbSerial = ids.UsbSerial;
        names << QString::fromLatin1(usbSerial);
        // Connected again when it is listed again (a restart, a plug).
        if (!usbSerial.isEmpty() && !droppedForReturn_.contains(usbSerial))
            droppedForReturn_ << usbSerial;
        std::erase(ConnectedDevices, d);
        std::erase(ChosenDevices, d);
        ConnectedObjects.erase(d);
        chosenIds_.erase(d);
        // Its offers go with it.
        std::erase_if(firmwareOffers_,
                      [&usbSerial](const TFirmwareOffer& o) { return o.UsbSerial == usbSerial; });
    }
    // A single-instrument page whose instrument went takes the next one
    // chosen, as its entry takes the first.
    if (ConnectedDevices.empty() && !ChosenDevices.empty()) connectStep(ChosenDevices.front());
    ConnectedCount = static_cast<std::int32_t>(ConnectedDevices.size());
    LogInfo("devices",
            QStringLiteral("%1 left the connection (gone or restarted); still connected: %2")
                .arg(names.join(QStringLiteral(", ")))
                .arg(ConnectedDevices.size()));
    handOverAfterChange(firstBefore);
    DevMgr->Refresh(AllDevices);
    // No picture of an instrument that is no longer connected.
    if (pictured && !ConnectedDevices.empty()) ShowImage(ConnectedDevices.back());
}

void TForm1::takeBackReturnedDevices() {
    if (ConnectState != 1 || droppedForReturn_.isEmpty()) return;
    TDevice* firstBefore = ConnectedDevices.empty() ? nullptr : ConnectedDevices.front();
    bool taken = false;
    for (TDevice* d : AllDevices) {
        const QByteArray usbSerial = library_.Facts(d).UsbSerial;
        if (!droppedForReturn_.contains(usbSerial) ||
            std::find(ConnectedDevices.begin(), ConnectedDevices.end(), d) !=
                ConnectedDevices.end())
            continue;
        // The update that owns it is taken back at its end box.
        if (takesUpdate(usbSerial)) continue;
        if (ConnectedDevices.size() >= static_cast<size_t>(kMaxConnectedDevices)) break;
        droppedForReturn_.removeAll(usbSerial);
        ChosenDevices.push_back(d);
        // A single-instrument page keeps its one instrument: the view page
        // connects the one back with the others.
        if (singleDevicePage_ && !ConnectedDevices.empty()) {
            const TDeviceFacts facts = library_.Facts(d);
            ConnectedObjects[d] = facts.ObjectNumber;
            chosenIds_[d] = {facts.UsbSerial, facts.Serial};
            LogInfo("devices", QStringLiteral("%1 is back: connected again on the view page")
                                   .arg(QString::fromLatin1(usbSerial)));
            continue;
        }
        connectStep(d);
        SendClock(d);
        control_.SetAutoDark(control_.IndexBySerial(library_.Facts(d).Serial), 1);
        applyDeviceSettingsTo(d);
        LogInfo("devices", QStringLiteral("%1 is back: connected again (%2 connected)")
                               .arg(QString::fromLatin1(usbSerial))
                               .arg(ConnectedDevices.size()));
        taken = true;
    }
    if (!taken) return;
    ConnectedCount = static_cast<std::int32_t>(ConnectedDevices.size());
    handOverAfterChange(firstBefore);
    DevMgr->Refresh(AllDevices);
}

void TForm1::handOverAfterChange(TDevice* firstBefore) {
    const std::uint8_t special = HasRx410dOrLqm800(ConnectedDevices) ? 1 : 0;
    std::vector<TDevice*> handed = ConnectedDevices;
    const std::shared_ptr<void> held = library_.HoldListed(&handed);
    // The view page captures every connected instrument; a continuous
    // capture keeps what it runs with (a capture of an instrument that has
    // gone ends it as its own failure).
    if (ViewPage && !ViewPage->ContinuousCapture())
        ViewPage->SetDevices(&handed, IlluminanceMode, special);
    // The single-instrument pages keep theirs while it stays connected.
    TDevice* first = handed.empty() ? nullptr : handed.front();
    if (first == firstBefore && first != nullptr) return;
    if (LogPage && !LogPage->Logging()) LogPage->SetDevice(first, IlluminanceMode, special);
    if (CheckerPage) CheckerPage->SetDevice(first, IlluminanceMode, special);
    if (Tm30Page) Tm30Page->SetDevice(first, IlluminanceMode);
    if (BinPage) BinPage->SetDevice(first, IlluminanceMode, special);
    if (TransmitPage) TransmitPage->SetDevice(first, IlluminanceMode);
}

void TForm1::MultiCheckClick() { MultiDeviceMode = MultiCheck->isChecked() ? 1 : 0; }

void TForm1::ClearConnectedDevices() {
    // The objects of the chosen instruments stay known: a single-instrument
    // page lets the others go for a while, not for good.
    ConnectedDevices.clear();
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
    connectStep(AllDevices.front());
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
    for (TDevice* d : ConnectedDevices) applyDeviceSettingsTo(d);
}

void TForm1::applyDeviceSettingsTo(TDevice* d) {
    const TDeviceFacts facts = library_.Facts(d);
    // The transfer of an update holds the instrument's lock for the whole
    // image: its settings are sent at the update's end, never waited for.
    if (takesUpdate(facts)) {
        oweSettings(facts.UsbSerial);
        return;
    }
    control_.SetFastMode(d, Settings.ExposureMode);
    const int index = control_.IndexBySerial(facts.Serial);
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

void TForm1::SetAutoDarkAll(int on) {
    for (TDevice* d : ConnectedDevices) {
        const TDeviceFacts facts = library_.Facts(d);
        if (takesUpdate(facts))
            oweSettings(facts.UsbSerial);  // its settings at the update's end say it again
        else
            control_.SetAutoDark(control_.IndexBySerial(facts.Serial), on);
    }
}

int TForm1::CountShutterDevices() {
    int n = 0;
    for (TDevice* d : ConnectedDevices) n += control_.HasShutter(d) ? 1 : 0;
    return n;
}

bool TForm1::DarkReady() {
    for (TDevice* d : ConnectedDevices) {
        // An instrument taking an update is asked at its end (its settings
        // are sent then); its lock is the transfer's.
        if (takesUpdate(d)) continue;
        if (control_.SyncModeOn(d) && !control_.DarkDone(d)) return false;
    }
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
    if (takesUpdate(device)) return;  // it restarts after the update: its clock comes then
    control_.SetClock(device, ClockRecordFor(Now ? Now() : QDateTime::currentDateTime()));
}

// The SPD gain service panel.

void TForm1::miSetGainClick() {
    TDevice* device = DevMgr->SelectedDevice();
    if (!device) return;
    const TDeviceFacts facts = library_.Facts(device);
    if (!facts.Connected) return;
    if (refusedForUpdate(facts.UsbSerial)) return;
    if (facts.ProtocolVersion < 262) {
        MessageBoxes().ShowWarning(QStringLiteral("Please update your firmware."));
        return;
    }
    const std::optional<QString> answer = MessageBoxes().AskText(
        QStringLiteral("Set SPD gain"), QStringLiteral("SPD gain"), QString());
    // Cancel, Escape or the box closed: nothing changes, nothing is said.
    if (!answer) return;
    const QString& text = *answer;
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
    if (refusedForUpdate(library_.Facts(device).UsbSerial)) return;
    const int n = cmbMatrixNumber->currentIndex();
    const bool ok = control_.SelectMatrix(control_.IndexBySerial(library_.Facts(device).Serial), n);
    MessageBoxes().Show(
        ok ? TMessageBoxes::Information : TMessageBoxes::Error,
        ok ? QStringLiteral("set matrix success.") : QStringLiteral("something are error."));
}

bool TForm1::refusedForUpdate(const QByteArray& usbSerial) {
    if (!takesUpdate(usbSerial)) return false;
    MessageBoxes().ShowWarning(MessageText(QStringLiteral("M_UPDATE_INSTRUMENT_BUSY")));
    return true;
}
