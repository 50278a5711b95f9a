// Decisions of the main window that need no widgets: what the close asks
// first, when the active sheet may be left, what connecting and
// disconnecting show on the device sheet and which picture each tab shows.
// The window passes its state in and shows what comes out.
#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <vector>

// What the close of the window does first.
struct TCloseCheck {
    enum class TKind {
        Close,       // nothing holds it: the window closes
        Refuse,      // a warning (MessageKey) and the window stays
        AskUnsaved,  // asks (MessageKey with "%1" the count) before closing
    };
    TKind Kind = TKind::Close;
    // For AskUnsaved: the question naming what is not saved, the view page's
    // measurements ("%1"), the log's samples ("%1"), or both ("%1" and "%2").
    QString MessageKey;
    int Unsaved = 0;         // captured measurements not saved
    int UnsavedSamples = 0;  // logged samples not saved
    // The question's text from the text of its key.
    QString Question(const QString& text) const;
};
// A firmware update (from its OK to its end box) refuses first, then a
// running log, then a continuous capture; unsaved captures of the view page
// and unsaved samples of the log are asked about, each named as what it is.
TCloseCheck CloseCheckFor(bool logging, bool continuousCapture, int unsavedCaptures,
                          int unsavedSamples, bool updating = false);

// The sheets of the main window.
enum class TMainSheet { Device, View, Log, Bin, Checker, Transmit, Tm30, About };

// The warning that keeps the active sheet from being left (empty: it may be
// left): the log sheet while logging, the view sheet while capturing
// continuously.
QString LeaveRefusalFor(TMainSheet active, bool logging, bool continuousCapture);

// The picture of a sheet's tab: entered is the sheet just entered (pictures
// of the sheets left are reset); the device and about pictures depend on the
// connection and the edition. -1: the sheet's picture is not set this way.
int SheetImageFor(TMainSheet sheet, bool entered, bool connected, int edition);

// The device sheet's controls while instruments are connected or not.
struct TDeviceSheetView {
    bool ConnectEnabled = true;
    bool DarkEnabled = false;
    bool MultiCheckEnabled = true;
    int TabImage = 6;
};
TDeviceSheetView DeviceSheetViewFor(bool connected);

// Connect refuses a list of more instruments than may be connected at once.
bool TooManyToConnect(std::size_t listed);
// Disconnect with nothing connected, or while a firmware update owns an
// instrument (its download or its transfer, up to its end box), is told
// with this warning (empty: none).
QString DisconnectRefusalFor(bool connected, bool updating = false);

// An attached instrument the edition does not list.
struct TLeftOutDevice {
    QString Serial;
    QString Model;
};
// The instruments of `leftOut` the user was not told about yet (their
// serials are not in `told`), as the notice names them ("serial (model)",
// one a line); their serials are added to `told`. Empty when every one was
// told: a list is told once, also when it shrinks or comes in another order.
QStringList LeftOutToTell(const std::vector<TLeftOutDevice>& leftOut, QStringList* told);
