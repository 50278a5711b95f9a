// The dark-calibration dialog's steps, without widgets.
#include "app/window/dark_dialog_rules.h"

#include <gtest/gtest.h>

#include "app/capture/capture_tasks.h"

namespace {
TEST(DarkDialogRules, EachStepShowsItsMessageAndClose) {
    struct TCase {
        TDarkStep Step;
        const char* Title;
        const char* Label;
        std::optional<bool> CloseShown;
        bool Hide;
    };
    const TCase cases[] = {
        // Close keeps what it was: a run started again before Close was
        // pressed leaves it shown.
        {TDarkStep::Started, "M_DARK_FORM_CAPTION", "M_DARK_DARK_IN_PROCESS", std::nullopt, false},
        {TDarkStep::Succeeded, "", "M_DARK_DARK_SUCCESS", true, false},
        {TDarkStep::Failed, "", "M_DARK_DARK_FAILED", true, false},
        {TDarkStep::Closed, "", "M_DARK_DARK_PROCESS", false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        const TDarkDialogView view = DarkDialogViewFor(c.Step);
        EXPECT_EQ(view.TitleKey, QString::fromLatin1(c.Title));
        EXPECT_EQ(view.LabelKey, QString::fromLatin1(c.Label));
        EXPECT_EQ(view.CloseShown, c.CloseShown);
        EXPECT_EQ(view.Hide, c.Hide);
    }
}
// The failure box names each instrument whose dark does not count, a
// paragraph per reason; nothing when every dark was whole.
TEST(DarkDialogRules, TheFailureBoxNamesEachInstrumentAndWhy) {
    const auto message = [](const QString& key) { return key; };
    EXPECT_EQ(DarkFailureText({{kCaptureDone, "SIM00001"}, {kCaptureDone, "SIM00002"}}, message),
              QString());
    EXPECT_EQ(DarkFailureText({{kCaptureDone, "SIM00001"},
                               {0, "SIM00002"},
                               {kCaptureNoAnswer, "SIM00003"},
                               {kCaptureNoCalibration, "SIM00004"},
                               {kCaptureUpdating, "SIM00006"},
                               {kCaptureNoCalibration, "SIM00005"}},
                              message),
              QStringLiteral("M_DARK_NO_CALIBRATION\nSIM00004, SIM00005\n\n"
                             "M_CAPTURE_UPDATING\nSIM00006\n\n"
                             "M_DARK_NO_ANSWER\nSIM00003\n\n"
                             "M_DARK_DEVICE_FAILED\nSIM00002"));
}

}  // namespace
