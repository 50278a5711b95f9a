/*
 * Tests the capture rules of the measurement view. SetDevices gives TViewCaptureRules the
 * instrument count and flags, and each capture request then gets back a TViewCaptureStep: either a
 * Refusal key saying why it cannot go, or the exposure and averaging to use. The allowed exposures
 * depend on the long-exposure and illuminance flags. A continuous run needs a fixed order of
 * calls: ContinuousPressed, ContinuousFirstCapture, ContinuousStarted, then a stop, a failed drain
 * or a release, and View() is read after each to check the button states. The last two tests check
 * how TCaptureFailures and TRunFailure group instrument names by reason into message text and log
 * text.
 */
#include "pages/view/view_capture_rules.h"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>
#include <vector>

#include "app/capture/capture_tasks.h"
#include "pages/shared/page_capture.h"

namespace {

// Turns a step into its refusal key, or an empty view when Refusal is null, so a step that goes
// compares equal to "" in the case tables.
std::string_view keyOf(const TViewCaptureStep& step) {
    return step.Refusal ? std::string_view(step.Refusal) : std::string_view();
}

// Two instruments with the first one known, so the page counts as connected; the defaults give the
// illuminance flag without long exposure, and the start exposure the tests expect is 13.
TViewCaptureRules connectedRules(bool longExposure = false, bool illuminance = true) {
    TViewCaptureRules rules;
    rules.SetDevices(2, true, longExposure, illuminance);
    return rules;
}

// Each case lacks either any instrument (count 0) or a known first instrument. Each one must read
// as not connected and refuse single, averaged and continuous captures alike, leaving the
// continuous button unchecked and no run counted.
TEST(ViewCaptureRulesTest, CapturesAreRefusedWithoutAnInstrument) {
    struct Case {
        int count;
        bool firstKnown;
    };
    for (const Case c : {Case{0, true}, Case{2, false}, Case{0, false}}) {
        SCOPED_TRACE(c.count);
        TViewCaptureRules rules;
        rules.SetDevices(c.count, c.firstKnown, false, true);
        EXPECT_FALSE(rules.Connected());
        EXPECT_EQ(keyOf(rules.Capture(13, 1)), "M_DEV_CONNECT_FIRST");
        EXPECT_EQ(keyOf(rules.AveragedCapture(true, 13, "3")), "M_DEV_CONNECT_FIRST");
        EXPECT_EQ(rules.ContinuousPressed(true), TContinuousStep::Refused);
        EXPECT_FALSE(rules.View().ContinuousChecked);
        EXPECT_EQ(rules.Continuous(), 0);
    }
    // The averaged capture needs the first instrument itself.
    EXPECT_EQ(keyOf(connectedRules().AveragedCapture(false, 13, "3")), "M_DEV_CONNECT_FIRST");
}

// A connected page starts in automatic mode, where Capture takes the exposure it is given without
// checking it against the limits.
TEST(ViewCaptureRulesTest, ACaptureTakesTheExposureAndAveraging) {
    TViewCaptureRules rules = connectedRules();
    EXPECT_TRUE(rules.Automatic());
    EXPECT_EQ(rules.Exposure(), 13);
    // Automatic mode takes whatever the box reads.
    TViewCaptureStep step = rules.Capture(13, 4);
    ASSERT_TRUE(step.Go());
    EXPECT_EQ(step.Exposure, 13);
    EXPECT_EQ(step.Averaging, 4);
    // An averaging option of zero or below becomes 1, so a capture always averages at least one
    // frame.
    for (const int option : {0, -3}) EXPECT_EQ(rules.Capture(13, option).Averaging, 1);

    // In manual mode the exposure given to Capture is checked first and becomes the page's
    // exposure only when accepted.
    rules.SetExposureMode(false);
    EXPECT_FALSE(rules.View().Automatic);
    step = rules.Capture(250, 1);
    ASSERT_TRUE(step.Go());
    EXPECT_EQ(rules.Exposure(), 250);
    // A refused exposure leaves the page's exposure as it was.
    struct Case {
        int setting;
        bool illuminance, longExposure, refused;
    };
    // The accepted range depends on the flags. With illuminance and no long exposure, 1000 passes
    // but 5, -50 and 1001 are refused. Without illuminance the limit is 20000, so 20001 is
    // refused. With long exposure the floor is higher: 250 is refused while 300 and 1000000 pass.
    const Case cases[] = {
        {5, true, false, true},    {-50, true, false, true},     {1000, true, false, false},
        {1001, true, false, true}, {20000, false, false, false}, {20001, false, false, true},
        {250, true, true, true},   {300, true, true, false},     {1000000, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        TViewCaptureRules manual = connectedRules(c.longExposure, c.illuminance);
        manual.SetExposureMode(false);
        const TViewCaptureStep s = manual.Capture(c.setting, 1);
        EXPECT_EQ(keyOf(s), c.refused ? "M_VIEW_WRONG_EXPORE_TIME" : "");
        // After a refusal the exposure is still the start value 13; after an acceptance it is the
        // setting.
        EXPECT_EQ(manual.Exposure(), c.refused ? 13 : c.setting);
    }
}

// The averaging count is parsed from text. Surrounding spaces and a leading plus are accepted,
// zero and negatives are refused as not positive, and a comma is refused as not whole.
TEST(ViewCaptureRulesTest, AveragedCaptureChecksItsCountThenTheExposure) {
    struct Case {
        const char* count;
        int setting;
        const char* refusal;
        int averaging;
    };
    // The exposure is checked only once the count is accepted: an empty count with exposure 5
    // reports M_NOT_A_NUMBER, while count "2" with exposure 5 reports the exposure refusal.
    const Case cases[] = {
        {"3", 100, "", 3},
        {" 10 ", 100, "", 10},
        {"0", 100, "M_VIEW_INPUT_POSITIVE_INTEGER", 0},
        {"-2", 100, "M_VIEW_INPUT_POSITIVE_INTEGER", 0},
        {"two", 100, "M_NOT_A_NUMBER", 0},
        {"2,5", 100, "M_NOT_A_WHOLE_NUMBER", 0},
        {"+4", 100, "", 4},
        {"", 5, "M_NOT_A_NUMBER", 0},  // the count is checked first
        {"2", 5, "M_VIEW_WRONG_EXPORE_TIME", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        TViewCaptureRules rules = connectedRules();
        rules.SetExposureMode(false);
        const TViewCaptureStep step = rules.AveragedCapture(true, c.setting, c.count);
        EXPECT_EQ(keyOf(step), c.refusal);
        // A step that goes carries the parsed count and sets the exposure; any refusal, whether of
        // the count or of the time, leaves the exposure at 13.
        if (step.Go()) {
            EXPECT_EQ(step.Averaging, c.averaging);
            EXPECT_EQ(rules.Exposure(), c.setting);
        } else {
            EXPECT_EQ(rules.Exposure(), 13);
        }
    }
}

// ExposureTyped takes the text of the exposure box. A number that passes the limits becomes the
// exposure; a refused number or non-numeric text returns the time still in force, both as box text
// and as the worker's time.
TEST(ViewCaptureRulesTest, TypedExposuresChangeTheExposureAndTheAveragedCapture) {
    TViewCaptureRules rules = connectedRules();
    EXPECT_FALSE(rules.View().AveragingShown);
    TTypedExposure typed = rules.ExposureTyped("250");
    EXPECT_TRUE(typed.Accepted);
    EXPECT_EQ(rules.Exposure(), 250);
    // Refused: the time in force stays, in the box and at the worker.
    typed = rules.ExposureTyped("5");
    EXPECT_FALSE(typed.Accepted);
    // The box text is the time in force with " ms" appended, so 250 gives "250 ms".
    EXPECT_EQ(typed.BoxText, "250 ms");
    EXPECT_EQ(typed.WorkerTime, 250);
    EXPECT_EQ(rules.Exposure(), 250);
    // ExposureChosen sets the time in force, so the refusal after it reports 500 rather than 250.
    rules.ExposureChosen(500, "500 ms");
    typed = rules.ExposureTyped("abc");
    EXPECT_EQ(typed.BoxText, "500 ms");
    EXPECT_EQ(typed.WorkerTime, 500);
    EXPECT_EQ(rules.Exposure(), 500);
    // The texts "mix up" and "mix out" show and hide the averaging box; a number typed in between
    // leaves it as it was.
    rules.ExposureTyped("mix up");
    EXPECT_TRUE(rules.View().AveragingShown);
    rules.ExposureTyped("300");
    EXPECT_TRUE(rules.View().AveragingShown);
    rules.ExposureTyped("mix out");
    EXPECT_FALSE(rules.View().AveragingShown);
    // Without the illuminance flag a luminance instrument takes up to 20 s.
    TViewCaptureRules luminance = connectedRules(false, false);
    EXPECT_TRUE(luminance.ExposureTyped("20000").Accepted);
    EXPECT_EQ(luminance.Exposure(), 20000);
}

// Walks the continuous button through a refused first capture, a run ended by release, a run ended
// by a failed drain, and a run stopped by the main window.
TEST(ViewCaptureRulesTest, AContinuousRunFromPressToFailure) {
    TViewCaptureRules rules = connectedRules();
    EXPECT_TRUE(rules.View().CaptureEnabled);
    // The first capture made no item: the button comes up, nothing runs.
    EXPECT_EQ(rules.ContinuousPressed(true), TContinuousStep::CaptureFirst);
    EXPECT_TRUE(rules.View().ContinuousChecked);
    rules.ContinuousFirstCapture(false);
    EXPECT_FALSE(rules.View().ContinuousChecked);
    EXPECT_TRUE(rules.View().CaptureEnabled);
    EXPECT_EQ(rules.Continuous(), 0);
    // With no run active, a drain takes no batch.
    EXPECT_FALSE(rules.DrainTakesBatch(false));

    // It made one: the run starts, the single capture waits.
    EXPECT_EQ(rules.ContinuousPressed(true), TContinuousStep::CaptureFirst);
    rules.ContinuousFirstCapture(true);
    EXPECT_TRUE(rules.FirstStart());
    rules.ContinuousStarted();
    EXPECT_FALSE(rules.FirstStart());
    EXPECT_EQ(rules.Continuous(), 1);
    EXPECT_FALSE(rules.View().CaptureEnabled);
    EXPECT_TRUE(rules.View().ContinuousChecked);
    EXPECT_TRUE(rules.DrainTakesBatch(false));
    // While a run is active a drain takes a batch, unless its argument says the window is waiting.
    EXPECT_FALSE(rules.DrainTakesBatch(true));  // a wait of the window holds the batch

    // Released: the run ends.
    EXPECT_EQ(rules.ContinuousPressed(false), TContinuousStep::Stop);
    EXPECT_EQ(rules.Continuous(), 0);
    EXPECT_TRUE(rules.View().CaptureEnabled);
    EXPECT_FALSE(rules.View().ContinuousChecked);

    // A second run ends on a failed batch with a connection error.
    rules.ContinuousPressed(true);
    rules.ContinuousFirstCapture(true);
    rules.ContinuousStarted();
    EXPECT_FALSE(rules.FirstStart());
    EXPECT_EQ(rules.ConnectionError(), 0);
    // A failed drain ends the run, sets the connection error to 1, re-enables single captures and
    // unchecks the button; ClearConnectionError sets it back to 0.
    rules.DrainFailed();
    EXPECT_EQ(rules.Continuous(), 0);
    EXPECT_EQ(rules.ConnectionError(), 1);
    EXPECT_TRUE(rules.View().CaptureEnabled);
    EXPECT_FALSE(rules.View().ContinuousChecked);
    rules.ClearConnectionError();
    EXPECT_EQ(rules.ConnectionError(), 0);

    // The main window's stop and release.
    rules.ContinuousPressed(true);
    rules.ContinuousFirstCapture(true);
    rules.ContinuousStarted();
    // ContinuousStopped ends the run but leaves the button checked; only ReleaseContinuous
    // unchecks it.
    rules.ContinuousStopped();
    EXPECT_EQ(rules.Continuous(), 0);
    EXPECT_TRUE(rules.View().ContinuousChecked);  // until the button is released
    rules.ReleaseContinuous();
    EXPECT_FALSE(rules.View().ContinuousChecked);
    EXPECT_TRUE(rules.View().CaptureEnabled);
}

// When the instruments are gone, releasing the button is refused. The button is unchecked, yet the
// capture button stays disabled and the run count stays 1, because no stop went through.
TEST(ViewCaptureRulesTest, ARefusedPressKeepsTheCaptureButtonAsItWas) {
    TViewCaptureRules rules = connectedRules();
    rules.ContinuousPressed(true);
    rules.ContinuousFirstCapture(true);
    rules.ContinuousStarted();
    // The instruments went while the run was shown.
    rules.SetDevices(0, false, false, true);
    EXPECT_EQ(rules.ContinuousPressed(false), TContinuousStep::Refused);
    EXPECT_FALSE(rules.View().ContinuousChecked);
    EXPECT_FALSE(rules.View().CaptureEnabled);
    EXPECT_EQ(rules.Continuous(), 1);
}

}  // namespace

// What a capture of several instruments tells of those without a
// measurement: one paragraph per reason, in a fixed order, each naming its
// instruments.
TEST(CaptureFailuresTest, EachReasonHasAParagraphNamingItsInstruments) {
    // Each key maps to its own text, so the expected strings show the message keys themselves.
    const auto message = [](const char* key) { return QString::fromLatin1(key); };
    TCaptureFailures failures;
    EXPECT_TRUE(failures.Empty());
    failures.Add(kCaptureInstrumentBusy, QStringLiteral("SIM00003"));
    failures.Add(kCaptureNoAnswer, QStringLiteral("SIM00001"));
    failures.Add(0, QStringLiteral("SIM00004"));
    failures.Add(kCaptureNoAnswer, QStringLiteral("SIM00002"));
    EXPECT_FALSE(failures.Empty());
    // Paragraphs follow a fixed order of reasons, not the order of Add: reason 0 first, then no
    // answer, then busy. Within a paragraph, names keep their Add order joined by ", ", and
    // paragraphs are separated by a blank line. LogText lists names in that same order, with no
    // reason given for 0.
    EXPECT_EQ(failures.Text(message), QStringLiteral("M_CAPTURE_FAILED\nSIM00004\n\n"
                                                     "M_CAPTURE_NO_ANSWER\nSIM00001, SIM00002\n\n"
                                                     "M_CAPTURE_BUSY\nSIM00003"));
    EXPECT_EQ(failures.LogText(),
              QStringLiteral("SIM00004, SIM00001 (no answer in time), SIM00002 (no answer in "
                             "time), SIM00003 (busy with an earlier capture)"));

    // The engine's refusals in sync mode name their instruments with their
    // own reasons.
    TCaptureFailures refused;
    refused.Add(kCaptureNeedsDark, QStringLiteral("SIM00002"));
    refused.Add(kCaptureNoCalibration, QStringLiteral("SIM00001"));
    EXPECT_FALSE(refused.Empty());
    // The calibration paragraph comes before the dark one even though they were added the other
    // way round.
    EXPECT_EQ(refused.Text(message), QStringLiteral("M_CAPTURE_NO_CALIBRATION\nSIM00001\n\n"
                                                    "M_CAPTURE_NEEDS_DARK\nSIM00002"));
    EXPECT_EQ(refused.LogText(),
              QStringLiteral("SIM00001 (refused: calibration data not read), SIM00002 (refused: "
                             "dark calibration needed)"));
}

// A run that ended on a failed batch: the connection error for instruments
// that failed (named when the slot says which), a paragraph per refusal of
// the engine, both when both happened.
TEST(RunFailureTest, TheConnectionErrorNamesFailedInstrumentsAndRefusalsTheirReason) {
    const auto message = [](const char* key) { return QString::fromLatin1(key); };
    const QString connection = QString::fromLatin1(kConnectionError);
    // Each case gives failed slots as (reason byte, name) pairs and a batch flag. A 0 slot with an
    // empty name adds only the connection text, and a name given twice is listed once. A refusal
    // alone gives no connection text, and a batch plus a refusal gives the connection text, an
    // empty name line, then the refusal paragraph.
    const struct {
        std::vector<std::pair<std::uint8_t, const char*>> failedSlots;
        bool batch;
        QString text;
    } cases[] = {
        {{}, true, connection},
        {{{0, ""}}, false, connection},
        {{{0, "SIM00002"}, {0, "SIM00002"}}, false, connection + "\nSIM00002"},
        {{{kCaptureNoCalibration, "SIM00002"}}, false, "M_CAPTURE_NO_CALIBRATION\nSIM00002"},
        {{{kCaptureNeedsDark, "SIM00001"}, {0, "SIM00003"}},
         false,
         connection + "\nSIM00003\n\nM_CAPTURE_NEEDS_DARK\nSIM00001"},
        {{{kCaptureNeedsDark, "SIM00001"}},
         true,
         connection + "\n\nM_CAPTURE_NEEDS_DARK\nSIM00001"},
    };
    for (const auto& c : cases) {
        TRunFailure failure;
        for (const auto& [byte, name] : c.failedSlots)
            failure.AddSlot(byte, QString::fromLatin1(name));
        if (c.batch) failure.AddBatch();
        EXPECT_EQ(failure.Text(message), c.text) << c.text.toStdString();
    }
}
