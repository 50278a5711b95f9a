// The main window's decisions, driven without widgets.
#include "app/window/main_window_rules.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
using TKind = TCloseCheck::TKind;

// The question names what is not saved: the view's captures, the log's
// samples, or both with each count.
TEST(MainWindowRules, CloseRefusesWhileRunningAndAsksAboutUnsavedCapturesAndSamples) {
    // Each row gives the log run flag, the continuous capture flag and the two unsaved counts,
    // with the expected kind, message key and question. The question is made from the template
    // "%1|%2", and a count that is not filled leaves its placeholder, so "3|%2" means only the
    // captures were named.
    struct TCase {
        bool Logging;
        bool Continuous;
        int Captures;
        int Samples;
        TKind Kind;
        const char* Key;
        const char* Question;  // of the text "%1|%2"
    } cases[] = {
        {false, false, 0, 0, TKind::Close, "", ""},
        {false, false, 3, 0, TKind::AskUnsaved, "M_VIEW_CLOSE_UNSAVED", "3|%2"},
        {false, false, 0, 5, TKind::AskUnsaved, "M_LOG_CLOSE_UNSAVED", "5|%2"},
        {false, false, 2, 3, TKind::AskUnsaved, "M_CLOSE_UNSAVED_BOTH", "2|3"},
        {true, false, 3, 1, TKind::Refuse, "M_LOG_STOP_LOG_FISRT", ""},
        // The log run is named before the continuous capture.
        {true, true, 0, 0, TKind::Refuse, "M_LOG_STOP_LOG_FISRT", ""},
        {false, true, 2, 0, TKind::Refuse, "M_VIEW_SWITCH_TO_OTHER_MODE", ""},
        {false, false, -1, 0, TKind::Close, "", ""},
        {false, false, -1, 4, TKind::AskUnsaved, "M_LOG_CLOSE_UNSAVED", "4|%2"},
    };
    for (const TCase& c : cases) {
        // Bools stream as 0 or 1, so the row {false, false, 3, 0} is traced as "003 0".
        SCOPED_TRACE(testing::Message()
                     << c.Logging << c.Continuous << c.Captures << " " << c.Samples);
        // The four-argument call passes no update flag; the firmware update case is covered by the
        // next test.
        const TCloseCheck check = CloseCheckFor(c.Logging, c.Continuous, c.Captures, c.Samples);
        EXPECT_EQ(check.Kind, c.Kind);
        EXPECT_EQ(check.MessageKey, QString::fromLatin1(c.Key));
        // Only asking rows have their question compared; Close and Refuse rows carry an empty
        // Question that is never checked. The -1 rows show a negative capture count counted as
        // none, so {-1, 4} names only the samples.
        if (check.Kind == TKind::AskUnsaved) {
            EXPECT_EQ(check.Question(QStringLiteral("%1|%2")), QString::fromLatin1(c.Question));
        }
    }
}

// A firmware update refuses the close before anything else is asked or
// refused: no question about unsaved data opens over it.
TEST(MainWindowRules, AFirmwareUpdateRefusesTheCloseFirst) {
    // The eight combinations mix a quiet state, running states and unsaved data (3 captures and 3
    // samples together), and each one must give the update refusal.
    for (const bool logging : {false, true})
        for (const bool continuous : {false, true})
            for (const int unsaved : {0, 3}) {
                const TCloseCheck check =
                    CloseCheckFor(logging, continuous, unsaved, unsaved, true);
                EXPECT_EQ(check.Kind, TKind::Refuse);
                EXPECT_EQ(check.MessageKey, QStringLiteral("M_UPDATE_CLOSE_REFUSED"));
            }
}

// LeaveRefusalFor takes the sheet, the log run flag and the continuous capture flag. A sheet
// refuses only for its own run, so the log sheet ignores a capture and the view sheet ignores a
// log run.
TEST(MainWindowRules, OnlyARunningLogOrContinuousCaptureHoldsItsOwnSheet) {
    EXPECT_EQ(LeaveRefusalFor(TMainSheet::Log, true, false), "M_LOG_SWITCH_TO_OTHER_MODE");
    EXPECT_EQ(LeaveRefusalFor(TMainSheet::View, false, true), "M_VIEW_SWITCH_TO_OTHER_MODE");
    EXPECT_TRUE(LeaveRefusalFor(TMainSheet::Log, false, true).isEmpty());
    EXPECT_TRUE(LeaveRefusalFor(TMainSheet::View, true, false).isEmpty());
    for (TMainSheet other : {TMainSheet::Device, TMainSheet::Bin, TMainSheet::Checker,
                             TMainSheet::Transmit, TMainSheet::Tm30, TMainSheet::About})
        EXPECT_TRUE(LeaveRefusalFor(other, true, true).isEmpty());
}

TEST(MainWindowRules, SheetPicturesFollowEntryConnectionAndEdition) {
    struct TCase {
        TMainSheet Sheet;
        bool Entered;
        bool Connected;
        int Edition;
        int Image;
    };
    // In these rows the image follows the sheet and whether it is entered. On the device sheet the
    // connection changes it too (6 or 13 entered, 0 or 12 not), and on the about sheet edition 2
    // gives 17 and 16 where edition 1 gives 11 and 5.
    const TCase cases[] = {
        {TMainSheet::Device, true, false, 1, 6},    {TMainSheet::Device, true, true, 1, 13},
        {TMainSheet::Device, false, false, 1, 0},   {TMainSheet::Device, false, true, 1, 12},
        {TMainSheet::View, true, true, 1, 7},       {TMainSheet::View, false, true, 1, 1},
        {TMainSheet::Log, true, false, 1, 8},       {TMainSheet::Log, false, false, 1, 2},
        {TMainSheet::Bin, true, false, 1, 9},       {TMainSheet::Bin, false, false, 1, 3},
        {TMainSheet::Checker, true, false, 1, 10},  {TMainSheet::Checker, false, false, 1, 4},
        {TMainSheet::Transmit, true, false, 1, 15}, {TMainSheet::Transmit, false, false, 1, 14},
        {TMainSheet::Tm30, false, false, 1, 18},    {TMainSheet::About, true, false, 1, 11},
        {TMainSheet::About, false, false, 1, 5},    {TMainSheet::About, true, false, 2, 17},
        {TMainSheet::About, false, true, 2, 16},
    };
    for (const TCase& c : cases) {
        // The sheet enum is cast to int so the trace can print it.
        SCOPED_TRACE(testing::Message()
                     << static_cast<int>(c.Sheet) << c.Entered << c.Connected << c.Edition);
        EXPECT_EQ(SheetImageFor(c.Sheet, c.Entered, c.Connected, c.Edition), c.Image);
    }
}

TEST(MainWindowRules, DeviceSheetControlsFollowTheConnection) {
    const TDeviceSheetView connected = DeviceSheetViewFor(true);
    EXPECT_FALSE(connected.ConnectEnabled);
    EXPECT_TRUE(connected.DarkEnabled);
    EXPECT_FALSE(connected.MultiCheckEnabled);
    // The tab image matches the entered device sheet pictures in the table above: 13 when
    // connected, 6 when not.
    EXPECT_EQ(connected.TabImage, 13);
    const TDeviceSheetView free = DeviceSheetViewFor(false);
    EXPECT_TRUE(free.ConnectEnabled);
    EXPECT_FALSE(free.DarkEnabled);
    EXPECT_TRUE(free.MultiCheckEnabled);
    EXPECT_EQ(free.TabImage, 6);

    // The limit is inclusive: 16 instruments may connect and 17 are too many.
    EXPECT_FALSE(TooManyToConnect(0));
    EXPECT_FALSE(TooManyToConnect(16));
    EXPECT_TRUE(TooManyToConnect(17));
    // A disconnect is refused when nothing is connected, and allowed when connected with no update
    // running.
    EXPECT_EQ(DisconnectRefusalFor(false), "M_DEV_NO_DEVICE_CONNECT_NOW");
    EXPECT_TRUE(DisconnectRefusalFor(true).isEmpty());
    // An update, its download or its transfer, keeps its instrument connected.
    EXPECT_EQ(DisconnectRefusalFor(true, true), "M_UPDATE_DISCONNECT_REFUSED");
}

}  // namespace
