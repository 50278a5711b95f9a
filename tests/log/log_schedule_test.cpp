/*
 * Tests TLogSchedule, which turns a unit, an interval, a total duration and a count into a sample
 * count, remaining seconds and interval seconds, and which reports refused input by message key.
 * Each case fills the unit lists with FillUnitLists, picks a unit, refills the interval list with
 * FillIntervalList, types into the boxes and only then calls Update or CheckCount. Messages reach
 * the Warn and Notice callbacks, which listen records into a Told so that the tests can compare
 * keys. LogTruncToInt32 is checked at the int32 limits.
 */
#include "log/log_schedule.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

// Messages from one schedule; the lambdas set by listen keep a reference to it, so it must outlive
// every call that may warn.
struct Told {
    std::vector<std::string> warnings;  // "title|prefix|text"
    std::vector<std::string> notices;
};

void listen(TLogSchedule& s, Told& told) {
    // The prefix is a QString and is converted before joining, so an empty prefix gives two
    // adjacent bars, as in "M_WARNING||key".
    s.Warn = [&told](const char* title, const QString& prefix, const char* text) {
        told.warnings.push_back(std::string(title) + '|' + prefix.toStdString() + '|' + text);
    };
    s.Notice = [&told](const char* text) { told.notices.push_back(text); };
}

// Selects the entry of that text.
void pick(TLogBox& box, const char* text) {
    // indexOf gives -1 for an absent entry; ASSERT_GE then returns from this helper only, and the
    // calling test goes on with the failure recorded.
    const int i = static_cast<int>(box.Items.indexOf(QString::fromLatin1(text)));
    ASSERT_GE(i, 0) << text;
    box.Select(i);
}

TEST(LogSchedule, UnitListsByExposure) {
    struct Case {
        int exposure;
        bool automatic, longExposure;
        QStringList units;
        const char* selected;
    };
    const QStringList all{" ms", " sec", " min", " hour", " day"};
    const QStringList noMs{" sec", " min", " hour", " day"};
    // In these rows " ms" is offered only for a 100 ms exposure that is not automatic; long
    // exposures are in microseconds, so 101000 is 101 ms and drops " ms".
    const Case cases[] = {
        {100, false, false, all, " sec"},
        {120, false, false, noMs, " sec"},
        {100, true, false, noMs, " min"},  // automatic with a small value
        {500, true, false, noMs, " sec"},
        {100000, false, true, all, " sec"},  // 100 ms in microseconds
        {100001, false, true, all, " sec"},  // truncated to 100 ms
        {101000, false, true, noMs, " sec"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exposure);
        TLogSchedule s;
        s.FillUnitLists(c.exposure, c.automatic, c.longExposure);
        EXPECT_EQ(s.Unit.Items, c.units);
        EXPECT_EQ(s.Unit.Selected(), QString::fromLatin1(c.selected));
        EXPECT_EQ(s.TotalUnit.Selected(), u" min");
        EXPECT_EQ(s.TotalValue.Text, u"1");
        // The default interval follows the chosen unit: 500 for milliseconds, 1 for every other
        // unit.
        EXPECT_EQ(s.Interval.Text, s.Unit.Selected() == u" ms" ? u"500" : u"1");
    }
}

TEST(LogSchedule, CountsDurationsAndLimits) {
    struct Case {
        const char* what;
        int mode;
        const char* unit;
        const char* interval;  // typed
        const char* totalUnit;
        const char* total;
        const char* count;
        int samples;
        int duration;
        const char* durationText;
        double intervalSeconds;
        const char* intervalText;
    };
    // Timer rows: 1 min at 5 s gives 60 / 5 = 12 samples and 60 - 5 = 55 s left. Counter rows: 10
    // samples 5 s apart span 9 × 5 = 45 s.
    const Case cases[] = {
        {"default start", 0, " min", "1", " min", "1", "10", 1, 0, "00:00:00", 60, "1"},
        {"timer 5 s in 1 min", 0, " sec", "5", " min", "1", "10", 12, 55, "00:00:55", 5, "5"},
        {"500 ms for an hour", 0, " ms", "500", " hour", "1", "10", 7200, 3599, "00:59:59", 0.5,
         "500"},
        {"30 days pass", 0, " day", "30", " day", "60", "10", 2, 2592000 * 2 - 2592000,
         "30 day 00:00:00", 2592000, "30"},
        {"counter 10 x 5 s", 1, " sec", "5", " min", "1", "10", 10, 45, "00:00:45", 5, "5"},
        {"counter 2 x 1 day", 1, " day", "1", " min", "1", "2", 2, 86400, "01 day 00:00:00", 86400,
         "1"},
        {"interval longer than the total", 0, " hour", "2", " min", "1", "10", 0, 0, "00:00:00",
         7200, "2"},
        // 172800 samples are too many: the interval is raised to 18 s and
        // taken as the capture period, the duration kept.
        {"2 days at 1 s", 0, " sec", "1", " day", "2", "10", 9599, 172799, "01 day 23:59:59", 18,
         "18"},
        {"2 hours at 500 ms", 0, " ms", "500", " hour", "2", "10", 7199, 7199, "01:59:59", 1, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Told told;
        TLogSchedule s;
        listen(s, told);
        // A 100 ms exposure offers every unit, so each pick below finds its entry.
        s.FillUnitLists(100, false, false);
        s.Mode = c.mode;
        pick(s.Unit, c.unit);
        // The interval list depends on the unit, so it is refilled after the pick and before
        // typing.
        s.FillIntervalList();
        s.Interval.Type(QString::fromLatin1(c.interval));
        pick(s.TotalUnit, c.totalUnit);
        s.TotalValue.Type(QString::fromLatin1(c.total));
        s.Count.Type(QString::fromLatin1(c.count));
        s.Update();
        EXPECT_EQ(s.SampleCount, c.samples);
        EXPECT_EQ(s.RemainingSeconds, c.duration);
        EXPECT_EQ(TLogSchedule::DurationText(s.RemainingSeconds),
                  QString::fromLatin1(c.durationText));
        EXPECT_DOUBLE_EQ(s.IntervalSeconds, c.intervalSeconds);
        EXPECT_EQ(s.Interval.Text, QString::fromLatin1(c.intervalText));
        EXPECT_TRUE(told.warnings.empty());
        EXPECT_TRUE(told.notices.empty());
    }
    // One second short of a day shows no day part; whole days appear as "01 day" or "30 day".
    EXPECT_EQ(TLogSchedule::DurationText(86399), u"23:59:59");
}

TEST(LogSchedule, ThirtyDaysAtMost) {
    Told told;
    TLogSchedule s;
    listen(s, told);
    // With a 120 ms exposure the list starts at " sec", so " day" is its fourth entry.
    s.FillUnitLists(120, false, false);
    pick(s.Unit, " day");
    s.FillIntervalList();
    EXPECT_EQ(s.Interval.Items.last(), u"30");  // no 40 to 60 days
    s.Interval.Type(QStringLiteral("31"));
    s.Update();
    // The interval is clamped to 30 days with a notice, not a warning.
    EXPECT_EQ(told.notices, std::vector<std::string>{"M_LOG_MAX_INTERVAL"});
    EXPECT_EQ(s.Unit.Selected(), u" day");
    EXPECT_EQ(s.Interval.Text, u"30");
    EXPECT_EQ(s.IntervalSeconds, 2592000.0);
    // Typed in ms, the unit list's fourth entry is " hour": 30 hours.
    TLogSchedule ms;
    listen(ms, told);
    ms.FillUnitLists(100, false, false);
    pick(ms.Unit, " ms");
    ms.FillIntervalList();
    // 2592000001 ms is just over 30 days, above the limit.
    ms.Interval.Type(QStringLiteral("2592000001"));
    ms.Update();
    EXPECT_EQ(ms.Unit.Selected(), u" hour");
    EXPECT_EQ(ms.IntervalSeconds, 30 * 3600.0);
}

TEST(LogSchedule, RefusedInputs) {
    struct Case {
        const char* what;
        const char* unit;
        const char* interval;
        const char* total;
        const char* key;  // one message per fault
    };
    const Case cases[] = {
        {"letters in the interval", " sec", "5s", "1", "M_NOT_A_NUMBER"},
        {"negative interval", " sec", "-5", "1", "M_LOG_INPUT_INTERGER_GREATER_ONE"},
        {"zero interval", " sec", "0", "1", "M_LOG_INPUT_INTERGER_GREATER_ONE"},
        {"empty interval", " sec", "", "1", "M_NOT_A_NUMBER"},
        {"decimal interval", " sec", "1,5", "1", "M_NOT_A_WHOLE_NUMBER"},
        {"interval below 100 ms", " ms", "50", "1", "M_LOG_INPUT_INTERGER_GREATER_ONE"},
        {"letters in the total", " sec", "5", "1x", "M_NOT_A_NUMBER"},
        {"empty total", " sec", "5", "", "M_NOT_A_NUMBER"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Told told;
        TLogSchedule s;
        listen(s, told);
        s.FillUnitLists(100, false, false);
        pick(s.Unit, c.unit);
        s.FillIntervalList();
        s.Interval.Type(QString::fromLatin1(c.interval));
        s.TotalValue.Type(QString::fromLatin1(c.total));
        s.Update();
        ASSERT_FALSE(told.warnings.empty());
        // Update warns with the title M_WARNING and an empty prefix; only the first warning is
        // compared.
        EXPECT_EQ(told.warnings[0], std::string("M_WARNING||") + c.key);
        // The refused box took its first entry; the schedule is sound.
        EXPECT_GT(s.IntervalSeconds, 0.0);
        EXPECT_GE(s.SampleCount, 0);
        EXPECT_GE(s.RemainingSeconds, 0);
        // Which box is reset depends on which input was refused.
        EXPECT_TRUE(s.Interval.Index == 0 || s.TotalValue.Index == 0);
    }
    // A refusal keeps the value in force, typed or chosen, not the first entry.
    for (const char* inForce : {"5", "17"}) {
        SCOPED_TRACE(inForce);
        Told told;
        TLogSchedule s;
        listen(s, told);
        s.FillUnitLists(100, false, false);
        pick(s.Unit, " sec");
        s.FillIntervalList();
        s.Interval.Type(QString::fromLatin1(inForce));
        s.TotalValue.Type(QStringLiteral("30"));
        s.Update();
        ASSERT_TRUE(told.warnings.empty());
        for (const char* refused : {"abc", "0", "2,5"}) {
            s.Interval.Type(QString::fromLatin1(refused));
            // For "0" the total gets "x", so the total box is refused by a non-number in every
            // round.
            s.TotalValue.Type(QString::fromLatin1(refused == std::string("0") ? "x" : refused));
            s.Update();
            EXPECT_EQ(s.Interval.Text, QLatin1String(inForce)) << refused;
            EXPECT_EQ(s.TotalValue.Text, "30") << refused;
            // The unit is seconds, so the kept text gives the seconds directly: "17" gives 17.0.
            EXPECT_EQ(s.IntervalSeconds, std::atoi(inForce)) << refused;
        }
    }
    TLogSchedule s;
    Told told;
    listen(s, told);
    // 12 × 60 = 720; the extra space before the unit is accepted.
    EXPECT_EQ(s.TextToSeconds(QStringLiteral("12  min")), 720.0);
    EXPECT_TRUE(told.warnings.empty());
    // No number: no time, and a warning (no digits are read as -50).
    EXPECT_EQ(s.TextToSeconds(QStringLiteral("  min")), -1.0);
    EXPECT_EQ(told.warnings.size(), 1u);
}

// CheckCount accepts a count, sets SampleCount and returns true; a refusal returns false and
// leaves both the box text and SampleCount as they were.
TEST(LogSchedule, CountBoxKeepsTheLastAcceptedCount) {
    Told told;
    TLogSchedule s;
    listen(s, told);
    s.FillUnitLists(100, false, false);
    s.Mode = 1;
    s.Count.Type(QStringLiteral("25"));
    EXPECT_TRUE(s.CheckCount());
    EXPECT_EQ(s.SampleCount, 25);
    // One message per fault: 1,5 is positive, only not whole.
    for (const auto& [bad, key] : {std::pair{"", "M_NOT_A_NUMBER"},
                                   {"0", "M_VIEW_INPUT_POSITIVE_INTEGER"},
                                   {"-3", "M_VIEW_INPUT_POSITIVE_INTEGER"},
                                   {"1.5", "M_NOT_A_WHOLE_NUMBER"},
                                   {"1,5", "M_NOT_A_WHOLE_NUMBER"},
                                   {"abc", "M_NOT_A_NUMBER"},
                                   {"99999999999", "M_VIEW_INPUT_POSITIVE_INTEGER"}}) {
        SCOPED_TRACE(bad);
        told.warnings.clear();
        s.Count.Type(QString::fromLatin1(bad));
        EXPECT_FALSE(s.CheckCount());
        // CheckCount warns with the title M_CONFIRMATION, unlike Update's M_WARNING, and gives
        // exactly one message.
        EXPECT_EQ(told.warnings, std::vector<std::string>{std::string("M_CONFIRMATION||") + key});
        EXPECT_EQ(s.Count.Text, u"25");
        EXPECT_EQ(s.SampleCount, 25);
    }
    // Above 10000 the cap applies in counter mode too.
    s.Count.Type(QStringLiteral("20000"));
    EXPECT_TRUE(s.CheckCount());
    // The typed 20000 is rewritten to 10000 in the box.
    EXPECT_EQ(s.Count.Text, u"10000");
    EXPECT_LE(s.SampleCount, 10000);
}

// Values are truncated toward zero and saturate at the int32 limits; NaN gives the minimum.
TEST(LogSchedule, TruncationToInt32HoldsAtTheLimits) {
    using Limits = std::numeric_limits<std::int32_t>;
    EXPECT_EQ(LogTruncToInt32(1.9), 1);
    EXPECT_EQ(LogTruncToInt32(-1.9), -1);
    EXPECT_EQ(LogTruncToInt32(3e9), Limits::max());
    EXPECT_EQ(LogTruncToInt32(-3e9), Limits::min());
    EXPECT_EQ(LogTruncToInt32(std::numeric_limits<double>::quiet_NaN()), Limits::min());
}

}  // namespace
