// The data-logging page's rules without a widget: events in, the view state
// and the decisions (with their message keys) out.
#include "log/log_page_rules.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QStringList>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "log/log_chart.h"

namespace {

std::string key(const TLogMessage& m) {
    return m ? std::string(m.Title) + '|' + m.Text : std::string();
}

// Selects the entry of that text.
void pick(TLogBox& box, const char* text) {
    const int i = static_cast<int>(box.Items.indexOf(QString::fromLatin1(text)));
    ASSERT_GE(i, 0) << text;
    box.Select(i);
}

// Rules of a page with a connected instrument in automatic exposure: the
// schedule's warnings are recorded as "title|prefix|text".
class LogPageRulesTest : public ::testing::Test {
protected:
    LogPageRulesTest() {
        rules.SetScheduleMessages(
            [this](const char* title, const QString& prefix, const char* text) {
                warnings.push_back(std::string(title) + '|' + prefix.toStdString() + '|' + text);
            },
            [this](const char* text) { notices.push_back(text); });
        rules.SetDevice(true, 1, 0);
        rules.SetExposureMode(true);
        rules.FillUnitLists(rules.Boxes(), rules.Exposure(), false);
    }

    // The schedule: every `interval` of `unit`, for `total` minutes.
    void Schedule(const char* interval, const char* unit, const char* total) {
        TLogScheduleBoxes boxes = rules.Boxes();
        pick(boxes.Unit, unit);
        rules.FillIntervalList(boxes);
        boxes = rules.Boxes();
        pick(boxes.Interval, interval);
        pick(boxes.TotalValue, total);
        rules.UpdateSchedule(boxes);
    }

    // Start as the page runs it; the refusal's key, empty when the run started.
    std::string Start(bool exposureAccepted = true) {
        const TLogDecision d = rules.StartClick(exposureAccepted);
        if (d.What == TLogDecision::WrongExposure) return "wrong exposure";
        if (d.What == TLogDecision::Ignored) return "ignored";
        if (d.What == TLogDecision::Refused) return key(d.Message);
        if (rules.TakeTypedSchedule(rules.Boxes()) == TLogPageRules::TTyped::Refused)
            return "schedule";
        if (const TLogMessage m = rules.TakeRunCount(records)) return key(m);
        rules.RunStarting();
        rules.TakeFirstStart();
        rules.CaptureStarted();
        rules.RunStarted(QStringLiteral("23:59:00"), QTime(23, 59, 30));
        return std::string();
    }

    // One captured sample made into a record.
    void Sample() {
        rules.SampleArrived();
        rules.SampleAdded(true);
        ++records;
    }

    TLogPageRules rules;
    std::vector<std::string> warnings;
    std::vector<std::string> notices;
    int records = 0;
};

TEST_F(LogPageRulesTest, ATimerRunLocksTheSetUpCountsDownAndFinishesTheLog) {
    Schedule("1", " min", "3");  // three samples, one a minute
    const TLogPageView& v = rules.View();
    EXPECT_EQ(v.TotalCountsText, "3");
    EXPECT_EQ(v.TotalTimeText, "00:02:00");  // from the first sample to the last
    EXPECT_EQ(rules.CapturePeriodMs(), 60000);
    EXPECT_TRUE(v.StopChecked);
    EXPECT_TRUE(v.SettingsEnabled);
    EXPECT_FALSE(v.ExposureBoxEnabled);  // automatic exposure

    ASSERT_EQ(Start(), "");
    EXPECT_TRUE(rules.Running());
    EXPECT_TRUE(v.GoChecked);
    EXPECT_FALSE(v.StopChecked);
    EXPECT_FALSE(v.SettingsEnabled);
    EXPECT_FALSE(v.AutoEnabled);
    EXPECT_FALSE(v.ManualEnabled);
    EXPECT_EQ(v.StartTimeText, "23:59:00");
    EXPECT_EQ(v.StopTimeText, "00:01:30");  // 23:59:30 and two minutes, over midnight
    EXPECT_FALSE(rules.TakeFirstStart());   // the scheduler was started once
    EXPECT_EQ(Start(), "ignored");          // a second Start while running

    // The countdown runs from the first sample on.
    EXPECT_TRUE(rules.Tick(5.0));
    EXPECT_EQ(rules.RemainingSeconds(), 120);
    EXPECT_TRUE(rules.SampleArrived());  // the first: the stopwatch starts
    rules.SampleAdded(true);
    EXPECT_EQ(rules.NextRecord(), 2);
    EXPECT_TRUE(rules.Unsaved());
    EXPECT_EQ(v.RemainCountsText, "2");
    EXPECT_TRUE(rules.Tick(61.5));
    rules.TickDone();
    EXPECT_EQ(v.RemainText, "00:00:58");
    EXPECT_FALSE(rules.LastSampleIn());
    EXPECT_FALSE(rules.SampleArrived());
    rules.SampleAdded(true);
    EXPECT_FALSE(rules.EndCheck(QStringLiteral("00:01:00")));  // one left
    EXPECT_TRUE(rules.Running());
    rules.SampleArrived();
    rules.SampleAdded(true);
    EXPECT_TRUE(rules.LastSampleIn());
    EXPECT_TRUE(rules.EndPending());
    EXPECT_EQ(rules.StopClick(QStringLiteral("00:02:00")).What, TLogDecision::Ignored);
    EXPECT_TRUE(rules.EndCheck(QStringLiteral("00:02:01")));
    EXPECT_FALSE(rules.Tick(200.0));  // the tick's timer stops
    EXPECT_FALSE(rules.Running());
    EXPECT_TRUE(rules.LogFinished());
    EXPECT_FALSE(rules.EndPending());
    EXPECT_EQ(rules.NextRecord(), 4);
    EXPECT_EQ(v.StopTimeText, "00:02:01");
    EXPECT_EQ(v.RemainCountsText, "0");
    EXPECT_FALSE(v.GoChecked);
    EXPECT_TRUE(v.StopChecked);
    EXPECT_TRUE(v.SettingsEnabled);
    EXPECT_TRUE(v.AutoEnabled);
    EXPECT_TRUE(warnings.empty());
}

TEST_F(LogPageRulesTest, StartAndStopRefusals) {
    TLogPageRules bare;  // no instrument
    EXPECT_EQ(key(bare.StartClick(true).Message), "M_WARNING|M_DEV_CONNECT_FIRST");
    const TLogDecision stop = bare.StopClick(QStringLiteral("12:00:00"));
    EXPECT_EQ(stop.What, TLogDecision::Refused);
    EXPECT_EQ(key(stop.Message), "M_WARNING|M_DEV_CONNECT_FIRST");
    EXPECT_TRUE(bare.View().StopChecked);
    EXPECT_EQ(rules.StopClick(QStringLiteral("12:00:00")).What, TLogDecision::Ignored);

    // A typed exposure must fit the instrument; an automatic one always does.
    EXPECT_EQ(Start(false), "");
    EXPECT_EQ(rules.StopClick(QStringLiteral("12:00:00")).What, TLogDecision::Go);
    rules.SetExposureMode(false);
    EXPECT_TRUE(rules.View().ExposureBoxEnabled);
    EXPECT_EQ(Start(false), "wrong exposure");
    EXPECT_FALSE(rules.Running());
    EXPECT_EQ(Start(true), "");
    EXPECT_FALSE(rules.View().ExposureBoxEnabled);  // locked during the run
    const TLogDecision stopped = rules.StopClick(QStringLiteral("12:00:05"));
    EXPECT_EQ(stopped.What, TLogDecision::Go);
    EXPECT_EQ(key(stopped.Message), "M_WARNING|M_LOG_RECORD_IS_STOP");
    EXPECT_EQ(rules.View().StopTimeText, "12:00:05");
    EXPECT_TRUE(rules.View().ExposureBoxEnabled);
    EXPECT_TRUE(rules.View().SettingsEnabled);

    // An interval longer than the total time leaves no sample to take.
    Schedule("2", " min", "1");
    EXPECT_EQ(rules.View().RemainCountsText, "0");
    EXPECT_EQ(Start(), "M_CONFIRMATION|M_LOG_RECORD_IS_STOP");
    EXPECT_FALSE(rules.Running());
    EXPECT_FALSE(rules.View().GoChecked);
    EXPECT_TRUE(rules.View().SettingsEnabled);
}

TEST_F(LogPageRulesTest, StartAfterStopTakesTheSamplesLeftAndGoesOnAtTheNextRecord) {
    Schedule("1", " min", "5");
    records = 7;  // a log of seven records before
    ASSERT_EQ(Start(), "");
    EXPECT_EQ(rules.NextRecord(), 8);
    Sample();
    Sample();
    EXPECT_EQ(rules.StopClick(QStringLiteral("10:00:00")).What, TLogDecision::Go);
    ASSERT_EQ(Start(), "");
    EXPECT_EQ(rules.SampleCount(), 3);
    EXPECT_EQ(rules.NextRecord(), 10);
    EXPECT_TRUE(rules.StopwatchRunning());
}

TEST_F(LogPageRulesTest, AFailedCaptureEndsTheRunAndCounterModeAsksForACountAgain) {
    rules.SetMode(1);
    EXPECT_FALSE(rules.View().TimerPanelShown);
    EXPECT_TRUE(rules.View().CounterPanelShown);
    rules.UpdateSchedule(rules.Boxes());
    ASSERT_EQ(Start(), "");
    EXPECT_EQ(rules.SampleCount(), 10);
    EXPECT_FALSE(rules.RunFailed());  // no sample yet: the stopwatch never ran
    EXPECT_TRUE(rules.ConnectionLost());
    EXPECT_FALSE(rules.Running());
    EXPECT_TRUE(rules.EndCheck(QStringLiteral("10:00:00")));
    rules.ClearConnectionLost();
    // The finished log must be deleted first; then the count box counts.
    EXPECT_EQ(Start(), "M_WARNING|M_LOG_DELETE_LOG_FIRST");
    rules.LogDeleted(20);
    TLogScheduleBoxes boxes = rules.Boxes();
    boxes.Count.Type(QStringLiteral("0"));
    rules.ReadBoxes(boxes);
    EXPECT_EQ(key(rules.TakeRunCount(0)), "M_CONFIRMATION|M_VIEW_INPUT_POSITIVE_INTEGER");
    boxes.Count.Type(QStringLiteral("4"));
    rules.ReadBoxes(boxes);
    EXPECT_EQ(key(rules.TakeRunCount(0)), "");
    EXPECT_EQ(rules.SampleCount(), 4);
}

TEST_F(LogPageRulesTest, ATypedScheduleIsTakenOrRefusedLeavingTheLastOneTaken) {
    Schedule("5", " min", "60");
    EXPECT_EQ(rules.TakeTypedSchedule(rules.Boxes()), TLogPageRules::TTyped::Unchanged);
    const QString label = rules.View().IntervalText;
    TLogScheduleBoxes boxes = rules.Boxes();
    boxes.Interval.Type(QStringLiteral("abc"));
    EXPECT_EQ(rules.TakeTypedSchedule(boxes), TLogPageRules::TTyped::Refused);
    EXPECT_EQ(warnings, std::vector<std::string>{"M_WARNING||M_NOT_A_NUMBER"});
    EXPECT_EQ(rules.Schedule().Interval.Text, "5");
    EXPECT_EQ(rules.View().IntervalText, label);
    EXPECT_EQ(rules.IntervalSeconds(), 300.0);
    boxes.Interval.Type(QStringLiteral("10"));
    EXPECT_EQ(rules.TakeTypedSchedule(boxes), TLogPageRules::TTyped::Taken);
    EXPECT_EQ(rules.IntervalSeconds(), 600.0);
    EXPECT_EQ(rules.View().TotalCountsText, "6");
}

TEST_F(LogPageRulesTest, FileCommandsRefuseDuringARunAndOnAnEmptyOrFullLog) {
    EXPECT_EQ(key(rules.SaveRefusal(true)), "M_CONFIRMATION|M_LOG_NO_RECORD_TO_SAVE");
    EXPECT_EQ(key(rules.SaveRefusal(false)), "");
    EXPECT_EQ(key(rules.LoadRefusal(false)), "M_CONFIRMATION|M_LOG_DELETE_LOG_FIRST");
    EXPECT_EQ(key(rules.LoadRefusal(true)), "");
    EXPECT_FALSE(rules.DeleteAsks(false));  // nothing unsaved
    ASSERT_EQ(Start(), "");
    Sample();
    EXPECT_EQ(key(rules.SaveRefusal(false)), "M_CONFIRMATION|M_LOG_STOP_LOG_FISRT");
    EXPECT_EQ(key(rules.DeleteRefusal()), "M_WARNING|M_LOG_STOP_LOG_FISRT");
    EXPECT_TRUE(rules.StopLogging());  // silent; the stopwatch pauses
    EXPECT_FALSE(rules.Running());
    EXPECT_TRUE(rules.View().SettingsEnabled);
    EXPECT_EQ(key(rules.DeleteRefusal()), "");
    EXPECT_TRUE(rules.DeleteAsks(false));
    EXPECT_FALSE(rules.DeleteAsks(true));
    // The sample is in no file: the log would be lost with it.
    EXPECT_EQ(rules.SamplesOutsideFiles(), 1);
    rules.LogSaved();
    EXPECT_FALSE(rules.DeleteAsks(false));
    EXPECT_EQ(rules.SamplesOutsideFiles(), 0);
    // Samples written to the temporary log file are on disk; Delete, which
    // removes that file, still asks.
    rules.SampleAdded(true, true);
    rules.SampleAdded(true, false);   // its line was not written
    rules.SampleAdded(false, false);  // no item was made of it
    EXPECT_EQ(rules.SamplesOutsideFiles(), 1);
    EXPECT_TRUE(rules.DeleteAsks(false));
    EXPECT_TRUE(rules.ToggleMarks());
    rules.LogDeleted(20);
    EXPECT_EQ(rules.SamplesOutsideFiles(), 0);
    EXPECT_EQ(rules.NextRecord(), 1);
    EXPECT_FALSE(rules.MarksShown());
    EXPECT_FALSE(rules.View().MarksChecked);
    EXPECT_FALSE(rules.StopwatchRunning());
}

// Time texts of samples taken at these seconds after a fixed start.
QStringList SampleTimes(const std::vector<std::int64_t>& offsets) {
    const QDateTime start(QDate(2026, 12, 15), QTime(8, 0), Qt::UTC);
    QStringList times;
    for (const std::int64_t s : offsets)
        times << start.addSecs(s).toString(QStringLiteral("yyyy/MM/dd_HH:mm:ss"));
    return times;
}

// Samples every `step` seconds from `from`, `count` of them.
std::vector<std::int64_t> Every(double step, int count, std::int64_t from = 0) {
    std::vector<std::int64_t> offsets;
    for (int i = 0; i < count; ++i)
        offsets.push_back(from + static_cast<std::int64_t>(std::floor(i * step)));
    return offsets;
}

std::vector<std::int64_t> Joined(std::vector<std::int64_t> a, const std::vector<std::int64_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A loaded log reads as a run that took all its samples: the panel shows
// them, none left, the span of their times, no time left and the step the
// log was taken with (a pause between a Stop and the next Start is no part
// of it); the schedule's boxes show that schedule. Times that cannot be read
// are not shown as a time. Delete shows the schedule of before the load
// again.
TEST_F(LogPageRulesTest, ALoadedLogShowsItsSamplesItsSpanAndItsStep) {
    const struct {
        const char* what;
        QStringList times;
        const char* counts;
        const char* time;
        const char* interval;  // the log's own, not the schedule's "5  sec"
        // The boxes: interval, unit, total value, total unit, count ("" for
        // the schedule's own, as before the load).
        const char* boxes[5];
    } cases[] = {
        {"a second for an hour",
         SampleTimes(Every(1, 3600)),
         "3600",
         "00:59:59",
         "1  sec",
         {"1", " sec", "1", " hour", "3600"}},
        {"daily",
         SampleTimes(Every(86400, 3)),
         "3",
         "02 day 00:00:00",
         "1  day",
         {"1", " day", "3", " day", "3"}},
        {"one sample", SampleTimes({0}), "1", "00:00:00", "--", {"", "", "", "", ""}},
        {"unreadable",
         {"null", "2026/12/15_10:00:00"},
         "2",
         "--:--:--",
         "--",
         {"", "", "", "", ""}},
        {"the last before the first",
         SampleTimes({5, 0}),
         "2",
         "--:--:--",
         "--",
         {"", "", "", "", ""}},
        {"a minute",
         SampleTimes(Every(60, 13)),
         "13",
         "00:12:00",
         "1  min",
         {"1", " min", "13", " min", "13"}},
        {"an hour",
         SampleTimes(Every(3600, 5)),
         "5",
         "04:00:00",
         "1  hour",
         {"1", " hour", "5", " hour", "5"}},
        {"ninety seconds",
         SampleTimes(Every(90, 4)),
         "4",
         "00:04:30",
         "90  sec",
         {"90", " sec", "6", " min", "4"}},
        // Times of whole seconds; no unit of the list holds half a second.
        {"half a second",
         SampleTimes(Every(0.5, 16)),
         "16",
         "00:00:07",
         "0.5  sec",
         {"", "", "", "", "16"}},
        {"five seconds, stopped for 17 s, started again",
         SampleTimes(Joined(Every(5, 6), Every(5, 6, 25 + 5 + 17))),
         "12",
         "00:01:12",
         "5  sec",
         {"5", " sec", "1", " min", "12"}},
        {"five seconds, one sample late",
         SampleTimes({0, 5, 10, 16, 20, 25}),
         "6",
         "00:00:25",
         "5  sec",
         {"5", " sec", "30", " sec", "6"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rules.FillUnitLists(rules.Boxes(), rules.Exposure(), false);
        Schedule("5", " sec", "1");
        ASSERT_EQ(rules.View().TotalCountsText, "12");
        const TLogScheduleBoxes before = rules.Boxes();
        const QStringList shownBefore{before.Interval.Text, before.Unit.Text,
                                      before.TotalValue.Text, before.TotalUnit.Text,
                                      before.Count.Text};
        rules.LogLoaded(c.times);
        EXPECT_TRUE(rules.LogFinished());
        const TLogPageView v = rules.View();
        EXPECT_EQ(v.TotalCountsText, c.counts);
        EXPECT_EQ(v.RemainCountsText, "0");
        EXPECT_EQ(v.TotalTimeText, c.time);
        EXPECT_EQ(v.RemainText, "00:00:00");
        EXPECT_EQ(v.IntervalText, c.interval);
        const TLogScheduleBoxes b = rules.Boxes();
        QStringList expected;
        for (int k = 0; k < 5; ++k)
            expected << (*c.boxes[k] ? QString::fromLatin1(c.boxes[k]) : shownBefore[k]);
        EXPECT_EQ((QStringList{b.Interval.Text, b.Unit.Text, b.TotalValue.Text, b.TotalUnit.Text,
                               b.Count.Text}),
                  expected);
        rules.LogDeleted(20);
    }
    // The span of the samples' time texts, by the clock whatever the zone.
    const struct {
        const char* first;
        const char* last;
        std::optional<std::int64_t> seconds;
    } spans[] = {
        {"2026/12/15_00:00:00", "2026/12/15_23:59:59", 86399},
        {"2026/03/29_01:30:00", "2026/03/29_02:30:00", 3600},  // skipped in summer time
        {"20261215000000", "2026/12/16_00:00:10", 86410},
        {"2026/12/15_10:00:00", "2026/12/15_09:00:00", -3600},
        {"null", "2026/12/15_10:00:00", std::nullopt},
        {"2026/02/30_10:00:00", "2026/12/15_10:00:00", std::nullopt},
        {"2026/12/15 10:00:00", "2026/12/15_10:00:00", std::nullopt},
    };
    for (const auto& c : spans)
        EXPECT_EQ(TLogPageRules::SampleSpanSeconds(QString::fromLatin1(c.first),
                                                   QString::fromLatin1(c.last)),
                  c.seconds)
            << c.first << " .. " << c.last;
    // Delete brings back the schedule the boxes showed before the load.
    Schedule("5", " sec", "1");
    rules.LogLoaded(SampleTimes(Every(60, 13)));
    ASSERT_EQ(rules.Boxes().Unit.Text, " min");
    rules.LogDeleted(20);
    rules.UpdateSchedule(rules.Boxes());
    EXPECT_FALSE(rules.LogFinished());
    EXPECT_EQ(rules.View().IntervalText, "5  sec");
    EXPECT_EQ(rules.View().TotalCountsText, "12");
    EXPECT_EQ(rules.View().RemainCountsText, "12");
    EXPECT_EQ(rules.View().TotalTimeText, "00:00:55");
}

TEST_F(LogPageRulesTest, ValueAxisLimitsChosenAndTyped) {
    rules.ResetY();
    EXPECT_FALSE(rules.View().YLimitsEnabled);
    EXPECT_EQ(rules.FixY(QStringLiteral("0"), QStringLiteral("1")), std::make_pair(1.0, 0.0));
    EXPECT_TRUE(rules.FixedY());
    EXPECT_TRUE(rules.View().YLimitsEnabled);
    rules.EnterYBox(true, QStringLiteral("0"), 0);
    rules.EnterYBox(false, QStringLiteral("100"), 16);
    struct Case {
        const char* what;
        TLogLimitChange change;
        bool taken;
        std::string message;
        bool indexed;
        int index;
        const char* text;
    };
    const Case cases[] = {
        {"min 5 chosen", rules.ChooseYMin(5, "100"), true, "", false, -1, ""},
        {"min 500 chosen", rules.ChooseYMin(500, "100"), false, "M_WARNING|M_CHK_MIN_MUST_LESS_MAX",
         true, 0, ""},
        {"max 0 chosen", rules.ChooseYMax(0, "5"), false, "M_WARNING|M_CHK_MAX_MUST_MORETHAN_MIN",
         true, 16, ""},
        {"min -5 typed", rules.TypeYMin("-5", "100"), true, "", false, -1, ""},
        {"min 5a typed", rules.TypeYMin("5a", "100"), false, "M_WARNING|M_NOT_A_NUMBER", false, -1,
         "-5"},
        {"min 200 typed", rules.TypeYMin("200", "100"), false, "M_WARNING|M_CHK_MIN_MUST_LESS_MAX",
         false, -1, "-5"},
        {"max -10 typed", rules.TypeYMax("-10", "-5"), false,
         "M_WARNING|M_CHK_MAX_MUST_MORETHAN_MIN", false, -1, "100"},
        // A box holding no number counts as the limit last taken from it.
        {"max 50 typed, min box empty", rules.TypeYMax("50", ""), true, "", false, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.change.Taken, c.taken);
        EXPECT_EQ(key(c.change.Message), c.message);
        EXPECT_EQ(c.change.RestoreIndexed, c.indexed);
        if (c.indexed) {
            EXPECT_EQ(c.change.RestoreIndex, c.index);
        }
        EXPECT_EQ(c.change.RestoreText, QString::fromLatin1(c.text));
    }
    EXPECT_EQ(rules.YMin(), -5.0);
    EXPECT_EQ(rules.YMax(), 50.0);
    rules.FitY();
    EXPECT_FALSE(rules.FixedY());
    EXPECT_FALSE(rules.View().YLimitsEnabled);
}

TEST_F(LogPageRulesTest, RecordWindowMarksHalvesAndQuantityRows) {
    struct Case {
        std::int64_t items;
        std::optional<int> xMax;
    };
    // The window doubles when the log reaches it; the chart's maximum is
    // twice the window it had.
    for (const Case& c :
         {Case{5, std::nullopt}, Case{20, 40}, Case{21, std::nullopt}, Case{40, 80}}) {
        SCOPED_TRACE(c.items);
        EXPECT_EQ(rules.GrowRecordWindow(c.items), c.xMax);
    }
    // A typed window: a whole number above 1, else the shown window comes back.
    EXPECT_EQ(rules.TypeRecordWindow("50", 40).Value, 50.0);
    // One message per fault.
    for (const auto& [bad, message] : {std::pair{"1", "M_LOG_INPUT_INTERGER_GREATER_ONE"},
                                       {"0", "M_LOG_INPUT_INTERGER_GREATER_ONE"},
                                       {"x", "M_NOT_A_NUMBER"},
                                       {"2.5", "M_NOT_A_WHOLE_NUMBER"},
                                       {"", "M_NOT_A_NUMBER"}}) {
        SCOPED_TRACE(bad);
        const TLogLimitChange w = rules.TypeRecordWindow(bad, 40);
        EXPECT_FALSE(w.Taken);
        EXPECT_EQ(key(w.Message), std::string("M_CONFIRMATION|") + message);
        EXPECT_EQ(w.RestoreText, "40");
    }
    EXPECT_TRUE(rules.ToggleMarks());
    EXPECT_TRUE(rules.View().MarksChecked);
    rules.KeepMarks();
    EXPECT_TRUE(rules.ToggleMarks());  // shown again after the columns changed
    EXPECT_FALSE(rules.ToggleMarks());
    EXPECT_TRUE(rules.View().MilliWattsShown);
    rules.SwitchHalf();
    EXPECT_FALSE(rules.View().MilliWattsShown);
    EXPECT_TRUE(rules.View().UmolShown);
    rules.SetQuantityName(3, QStringLiteral("CCT"));
    rules.SetQuantityName(10, QStringLiteral("out of range"));
    EXPECT_EQ(rules.QuantityNames().size(), 10);
    EXPECT_EQ(rules.QuantityNames()[3], "CCT");
    // Rows: ticked, in the shown shades of the five default colours of each
    // half, until changed (the chart draws x's 8F C3 1F darker on white).
    EXPECT_EQ(rules.SeriesRows()[5].Colour, rules.SeriesRows()[0].Colour);
    EXPECT_EQ(rules.SeriesRows()[0].Colour, LogTColor(LogShownColour(0x1FC38Fu)));
    rules.TickQuantity(3, false);
    rules.SetQuantityColour(7, 0x563412);
    const TLogSeriesRows rows = rules.SeriesRows();
    EXPECT_EQ(rows[3].Name, "CCT");
    EXPECT_FALSE(rows[3].Ticked);
    EXPECT_TRUE(rows[4].Ticked);
    EXPECT_EQ(rows[7].Colour, 0x563412u);
    EXPECT_FALSE(rules.View().Ticked[3]);
}

}  // namespace
