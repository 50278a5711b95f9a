/*
 * Turns the main window's state into decisions that need no widgets. It decides whether the window
 * may close and what it must ask first, and when the active sheet may be left. It also sets the
 * device sheet's controls for connected or not, gives the picture index of each tab, and says
 * which left-out instruments still need a notice.
 */
#include "app/window/main_window_rules.h"

#include <algorithm>

#include "app/window/device_page_rules.h"

TCloseCheck CloseCheckFor(bool logging, bool continuousCapture, int unsavedCaptures,
                          int unsavedSamples, bool updating) {
    using TKind = TCloseCheck::TKind;
    // Negative counts are clamped to 0, so -3 unsaved captures asks nothing.
    const int captures = std::max(unsavedCaptures, 0);
    const int samples = std::max(unsavedSamples, 0);
    // Refusals come before any unsaved question and keep both counts, so logging with 5 unsaved
    // captures refuses and still carries 5.
    if (updating)
        return {TKind::Refuse, QStringLiteral("M_UPDATE_CLOSE_REFUSED"), captures, samples};
    if (logging) return {TKind::Refuse, QStringLiteral("M_LOG_STOP_LOG_FISRT"), captures, samples};
    if (continuousCapture)
        return {TKind::Refuse, QStringLiteral("M_VIEW_SWITCH_TO_OTHER_MODE"), captures, samples};
    if (captures > 0 && samples > 0)
        return {TKind::AskUnsaved, QStringLiteral("M_CLOSE_UNSAVED_BOTH"), captures, samples};
    // With one kind unsaved, the other count is zeroed so that Question fills only "%1".
    if (captures > 0)
        return {TKind::AskUnsaved, QStringLiteral("M_VIEW_CLOSE_UNSAVED"), captures, 0};
    if (samples > 0) return {TKind::AskUnsaved, QStringLiteral("M_LOG_CLOSE_UNSAVED"), 0, samples};
    return {TKind::Close, QString(), captures, samples};
}

QString TCloseCheck::Question(const QString& text) const {
    // Both counts fill "%1" and "%2"; otherwise the one nonzero count fills "%1", so Unsaved 0 and
    // UnsavedSamples 4 gives arg(4).
    if (Unsaved > 0 && UnsavedSamples > 0) return text.arg(Unsaved).arg(UnsavedSamples);
    return text.arg(Unsaved > 0 ? Unsaved : UnsavedSamples);
}

QString LeaveRefusalFor(TMainSheet active, bool logging, bool continuousCapture) {
    if (active == TMainSheet::Log && logging) return QStringLiteral("M_LOG_SWITCH_TO_OTHER_MODE");
    if (active == TMainSheet::View && continuousCapture)
        return QStringLiteral("M_VIEW_SWITCH_TO_OTHER_MODE");
    return {};
}

int SheetImageFor(TMainSheet sheet, bool entered, bool connected, int edition) {
    const bool kiru = edition == 2;
    switch (sheet) {
        case TMainSheet::Device:
            // The device picture depends only on entered and connected; the edition is not read
            // here.
            return entered ? (connected ? 13 : 6) : (connected ? 12 : 0);
        case TMainSheet::View:
            return entered ? 7 : 1;
        case TMainSheet::Log:
            return entered ? 8 : 2;
        case TMainSheet::Bin:
            return entered ? 9 : 3;
        case TMainSheet::Checker:
            return entered ? 10 : 4;
        case TMainSheet::Transmit:
            return entered ? 15 : 14;
        case TMainSheet::Tm30:
            return entered ? -1 : 18;
        case TMainSheet::About:
            // Edition 2 picks the other pair of about pictures (17 and 16).
            return entered ? (kiru ? 17 : 11) : (kiru ? 16 : 5);
    }
    return -1;
}

TDeviceSheetView DeviceSheetViewFor(bool connected) {
    TDeviceSheetView view;
    view.ConnectEnabled = !connected;
    view.DarkEnabled = connected;
    view.MultiCheckEnabled = !connected;
    // Gives 13 when connected and 6 when not.
    view.TabImage = SheetImageFor(TMainSheet::Device, true, connected, 0);
    return view;
}

bool TooManyToConnect(std::size_t listed) {
    // A list exactly at the limit is allowed; one more is refused.
    return listed > static_cast<std::size_t>(kMaxConnectedDevices);
}

QString DisconnectRefusalFor(bool connected, bool updating) {
    if (updating) return QStringLiteral("M_UPDATE_DISCONNECT_REFUSED");
    return connected ? QString() : QStringLiteral("M_DEV_NO_DEVICE_CONNECT_NOW");
}

QStringList LeftOutToTell(const std::vector<TLeftOutDevice>& leftOut, QStringList* told) {
    QStringList tell;
    for (const TLeftOutDevice& d : leftOut) {
        // The serial is appended before the next device is checked, so a serial repeated within
        // one list is told once.
        if (told->contains(d.Serial)) continue;
        told->append(d.Serial);
        tell << d.Serial + QStringLiteral(" (") + d.Model + u')';
    }
    return tell;
}
