/*
 * Turns the logging page's set-up boxes into a capture interval in seconds, a sample count and a
 * run duration. Each box is a TLogBox: an entry list plus either a selected entry or a typed text.
 * FillUnitLists builds the unit and value lists and calls FillIntervalList, which refills the
 * interval entries and then calls Update. Update checks the interval and total boxes, reads the
 * interval with the factor of its unit's last character, caps it at 30 days, then derives count
 * and duration by Mode and rewrites the interval when samples exceed 10000. Warnings and notices
 * go through callbacks that may be left empty.
 */
#include "log/log_schedule.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "app/store/number_check.h"

namespace {

constexpr double kMaxIntervalSeconds = 2592000.0;  // 30 days
// The sample count above which Update hands over to limitSampleCount.
constexpr std::int32_t kMaxSamples = 10000;
// boxUsable refuses any interval shorter than this many seconds.
constexpr double kMinIntervalSeconds = 0.1;

// The whole number a set-up box holds (WholeNumberText: "1.000" on a German
// system is 1000, "1,5" none); false when it holds none.
bool wholeValue(const QString& text, double& value) {
    const std::optional<std::int64_t> n = WholeNumberText(text);
    if (n) value = static_cast<double>(*n);
    return n.has_value();
}

// The number ahead of the unit of a text such as "5 sec" (DecimalNumberText
// of the text up to its last digit); false when there is none.
bool numberBeforeUnit(const QString& text, double& value) {
    // Walks back past every trailing non-digit, so "12.5 min" is cut to "12.5" before parsing.
    qsizetype end = text.size();
    while (end > 0 && !text[end - 1].isDigit()) --end;
    const std::optional<double> v = DecimalNumberText(QStringView(text).first(end));
    if (v) value = *v;
    return v.has_value();
}

// Chooses the factor from the last character of a unit entry: " ms" ends in 's' (0.001), " sec" in
// 'c' (1), " min" in 'n' (60), " hour" in 'r' (3600) and " day" in 'y' (86400). Empty text and any
// other ending count as seconds. For example, "5 min" becomes 300 seconds in TextToSeconds.
double unitFactor(const QString& text) {
    if (text.isEmpty()) return 1.0;
    switch (text.back().unicode()) {
        case u's':
            return 0.001;
        case u'c':
            return 1.0;
        case u'n':
            return 60.0;
        case u'r':
            return 3600.0;
        case u'y':
            return 86400.0;
        default:
            return 1.0;
    }
}

// The entry of a unit list (" ms", " sec" ... " day") that holds `seconds`
// as a whole number of at least one, the largest unit; -1 when none does.
int wholeUnit(const TLogBox& units, double seconds, std::int64_t& value) {
    int best = -1;
    double bestFactor = 0.0;
    for (int i = 0; i < units.Items.size(); ++i) {
        const double factor = unitFactor(units.Items[i]);
        const double n = seconds / factor;
        const double whole = std::round(n);
        // Skips a unit when the count rounds below 1 or above 1e9, or misses a whole number by
        // more than a relative 1e-6. For 7200 s, " sec" (7200), " min" (120) and " hour" (2) all
        // pass, and " hour" wins because its factor is the largest.
        if (whole < 1.0 || whole > 1e9 || std::fabs(n - whole) > 1e-6 * whole) continue;
        if (factor > bestFactor) {
            best = i;
            bestFactor = factor;
            value = static_cast<std::int64_t>(whole);
        }
    }
    return best;
}

// The entry of that text, or the text typed.
void selectOrType(TLogBox& box, const QString& text) {
    // An exact match becomes a selection, so Selected() and Index agree with the text.
    const int i = static_cast<int>(box.Items.indexOf(text));
    if (i >= 0)
        box.Select(i);
    else
        box.Type(text);
}

// The interval cut to whole tenths of a second.
double tenths(double seconds) {
    // Zero, negatives and NaN all give 0, which the callers take as no usable interval. Otherwise
    // the value is floored, for example 1.99 to 1.9.
    if (!(seconds > 0.0)) return 0.0;
    return std::floor(seconds * 10.0) / 10.0;
}

}  // namespace

std::int32_t LogTruncToInt32(double v) {
    // The bounds are exclusive at plus and minus 2^31, so every value that reaches the cast
    // truncates into range; 2147483647.9 gives 2147483647.
    if (!(v > -2147483648.0)) return std::numeric_limits<std::int32_t>::min();
    if (!(v < 2147483648.0)) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(v);
}

void TLogBox::SetItems(const QStringList& items) {
    // Clears the selection and the text, so the caller must Select or Type afterwards.
    Items = items;
    Index = -1;
    Text.clear();
}

void TLogBox::Select(int i) {
    // Out-of-range indices, including -1 from a failed indexOf, leave the box as it was.
    if (i < 0 || i >= Items.size()) return;
    Index = i;
    Text = Items[i];
}

void TLogBox::Type(const QString& text) {
    Index = -1;
    Text = text;
}

TLogSchedule::TLogSchedule() {
    Count.SetItems({"10", "20", "30", "50", "100", "200", "400", "500", "1000"});
    // Typed, not selected, although "10" is an entry. computeSampleCount reads only Text, and
    // CountRestore starts at the same 10.
    Count.Type(QStringLiteral("10"));
}

void TLogSchedule::warn(const char* titleKey, const QString& prefix, const char* textKey) {
    if (Warn) Warn(titleKey, prefix, textKey);
}

void TLogSchedule::FillUnitLists(std::int32_t exposure, bool automatic, bool longExposure) {
    // Long-exposure values are in microseconds and are truncated to milliseconds: 150000 becomes
    // 150, which is not small.
    if (longExposure) exposure = static_cast<std::int32_t>(exposure * 0.001);
    const bool small = exposure <= 100;
    QStringList units;
    if (small && !automatic) units << QStringLiteral(" ms");
    units << QStringLiteral(" sec") << QStringLiteral(" min") << QStringLiteral(" hour")
          << QStringLiteral(" day");
    Unit.SetItems(units);
    // Index 1 is " sec" when " ms" leads the list, and " min" for a small exposure in automatic
    // mode. Index 0 is " sec" when the exposure is not small.
    Unit.Select(small ? 1 : 0);
    TotalUnit.SetItems({" sec", " min", " hour", " day"});
    // The default total time is "1" of " min", which is 60 seconds.
    TotalUnit.Select(1);
    TotalValue.SetItems(
        {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "20", "30", "40", "50", "60"});
    TotalValue.Select(0);
    FillIntervalList();
}

void TLogSchedule::fillIntervalItems() {
    const QString unit = Unit.Selected();
    if (unit == u" ms") {
        // The ms entries start at 500, so an interval picked from this list is at least half a
        // second.
        Interval.SetItems({"500", "600", "700", "800", "900", "1000"});
    } else {
        QStringList items{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "20", "30"};
        // The day list stops at 30, and 30 days is the interval cap.
        if (unit != u" day")
            items << QStringLiteral("40") << QStringLiteral("50") << QStringLiteral("60");
        Interval.SetItems(items);
    }
    Interval.Select(0);
}

void TLogSchedule::FillIntervalList() {
    // The entries must match the new unit before Update's checkBox falls back to entry 0.
    fillIntervalItems();
    Update();
}

double TLogSchedule::TextToSeconds(const QString& text) {
    double value = 0.0;
    if (!numberBeforeUnit(text, value)) {
        // The unreadable text and a blank come before the message text.
        warn("M_WARNING", text + u' ', "M_VIEW_WRONG_EXPORE_TIME");
        return -1.0;
    }
    // Callers that pass an unreadable interval get -1 seconds. Update stores that value in
    // IntervalSeconds.
    return value * unitFactor(text);
}

bool TLogSchedule::boxUsable(const TLogBox& box) const {
    double n = 0.0;
    double own = 0.0;
    // A total is refused while the interval is unusable, and an interval is refused when its
    // seconds fall below kMinIntervalSeconds. For example, "50" of " ms" gives 0.05 s and is
    // refused.
    return wholeValue(box.Text, own) && wholeValue(Interval.Text, n) && n > 0.0 &&
           n * unitFactor(Unit.Selected()) >= kMinIntervalSeconds;
}

// A box holding a whole number, with an interval of at least 100 ms; a
// refused box shows its value in force again (its first entry when its
// unit no longer takes that value).
bool TLogSchedule::checkBox(TLogBox& box) {
    // Any box other than Interval is tracked with the total time's text in force.
    QString& inForce = &box == &Interval ? intervalInForce_ : totalInForce_;
    if (boxUsable(box)) {
        inForce = box.Text;
        return true;
    }
    const char* fault = WholeNumberFault(box.Text);
    // Reports the box's own whole-number fault first, then the interval's, then the generic key
    // when both are whole but the interval is zero or too short.
    if (!fault) fault = WholeNumberFault(Interval.Text);
    warn("M_WARNING", QString(), fault ? fault : "M_LOG_INPUT_INTERGER_GREATER_ONE");
    selectOrType(box, inForce);
    if (!boxUsable(box)) box.Select(0);
    return false;
}

double TLogSchedule::intervalSecondsOf(bool digitsOnly) {
    double n = 0.0;
    // A text that is not a whole number becomes -50. The resulting negative seconds make tenths()
    // return 0 in the callers.
    if (digitsOnly && !wholeValue(Interval.Text, n)) n = -50.0;
    const QString text = digitsOnly ? QString::number(n, 'f', 0) : Interval.Text;
    return TextToSeconds(text + u' ' + Unit.Selected());
}

void TLogSchedule::Update() {
    // The interval is checked first, because the total's check reads the interval too.
    checkBox(Interval);
    checkBox(TotalValue);
    IntervalLabel = Interval.Text + u' ' + Unit.Selected();
    IntervalSeconds = TextToSeconds(IntervalLabel);
    if (IntervalSeconds > kMaxIntervalSeconds) {
        // Index 3 is " hour" when " ms" leads the list and " day" otherwise. The interval is then
        // set to 30 of that unit; 30 days is exactly kMaxIntervalSeconds.
        Unit.Select(3);
        fillIntervalItems();
        Interval.Select(static_cast<int>(Interval.Items.indexOf(QStringLiteral("30"))));
        IntervalLabel = Interval.Text + u' ' + Unit.Selected();
        IntervalSeconds = TextToSeconds(IntervalLabel);
        if (Notice) Notice("M_LOG_MAX_INTERVAL");
    }
    // The duration is computed before the limit, because limitSampleCount divides
    // RemainingSeconds.
    SampleCount = computeSampleCount();
    RemainingSeconds = computeTotalSeconds();
    if (SampleCount > kMaxSamples) limitSampleCount();
}

std::int32_t TLogSchedule::computeSampleCount() {
    if (Mode == 1) {
        double n = 0.0;
        // A count that is not a whole number falls back to the last accepted count.
        if (!wholeValue(Count.Text, n)) return CountRestore;
        return LogTruncToInt32(n);
    }
    double total = 0.0;
    if (!wholeValue(TotalValue.Text, total)) total = -50.0;
    const double t = TextToSeconds(QString::number(total, 'f', 0) + u' ' + TotalUnit.Selected());
    const double i = tenths(intervalSecondsOf(true));
    if (!(i > 0.0) || !(t > 0.0)) return 0;
    // A total of "1" " min" (60 s) at "5" " sec" gives floor(60 / 5) = 12 samples.
    return LogTruncToInt32(std::floor(t / i));
}

std::int32_t TLogSchedule::computeTotalSeconds() {
    const double i = tenths(intervalSecondsOf(true));
    if (Mode == 1) {
        const std::int32_t n = computeSampleCount();
        // The duration spans n - 1 intervals: 10 samples at 5 s give 45 seconds.
        return std::max<std::int32_t>(0, LogTruncToInt32(n * i - i));
    }
    double total = 0.0;
    if (!wholeValue(TotalValue.Text, total)) total = -50.0;
    const double t = TextToSeconds(QString::number(total, 'f', 0) + u' ' + TotalUnit.Selected());
    // An interval longer than the total time gives one sample and no duration.
    return std::max<std::int32_t>(0, LogTruncToInt32(t - i));
}

// More than 10000 samples: the interval is raised to whole seconds so that
// the planned duration is kept with at most 10000 samples, and becomes the
// capture period.
void TLogSchedule::limitSampleCount() {
    Count.Type(QStringLiteral("10000"));
    SampleCount = kMaxSamples;
    // The interval is the smallest whole number of seconds that keeps the duration within 10000
    // samples. A duration of 86399 s gives ceil(8.6399) = 9, and SampleCount becomes 86399 / 9 =
    // 9599 by integer division.
    const std::int32_t n = std::max<std::int32_t>(
        1,
        static_cast<std::int32_t>(std::ceil(RemainingSeconds / static_cast<double>(kMaxSamples))));
    // " sec" is in both unit lists that FillUnitLists builds.
    const int sec = static_cast<int>(Unit.Items.indexOf(QStringLiteral(" sec")));
    if (Unit.Index != sec) {
        Unit.Select(sec);
        fillIntervalItems();
    }
    Interval.Type(QString::number(n));
    // A matching entry is selected; otherwise the interval stays a typed text.
    for (int k = 0; k < Interval.Items.size(); ++k) {
        if (Interval.Items[k].toInt() == n) {
            Interval.Select(k);
            break;
        }
    }
    IntervalLabel = Interval.Text + u' ' + Unit.Selected();
    IntervalSeconds = n;
    SampleCount = RemainingSeconds / n;
}

bool TLogSchedule::CheckCount() {
    double n = 0.0;
    // Accepts whole numbers from 1 to the int32 maximum. The int32 bound keeps the cast into
    // CountRestore in range.
    const bool ok =
        wholeValue(Count.Text, n) && n > 0.0 && n <= std::numeric_limits<std::int32_t>::max();
    if (ok) {
        CountRestore = static_cast<std::int32_t>(n);
    } else {
        // One message for one fault: no number, no whole number, or not above 0.
        const char* fault = WholeNumberFault(Count.Text);
        warn("M_CONFIRMATION", QString(), fault ? fault : "M_VIEW_INPUT_POSITIVE_INTEGER");
        Count.Type(QString::number(CountRestore));
    }
    // Runs on both outcomes, so a restored count also refreshes the schedule.
    Update();
    return ok;
}

QString TLogSchedule::DurationText(std::int32_t seconds) {
    // 90061 s gives h = 25, m = 1, x = 1, which becomes "01 day 01:01:01". 3725 s gives
    // "01:02:05".
    std::int32_t h = seconds / 3600;
    const std::int32_t m = (seconds % 3600) / 60;
    const std::int32_t x = seconds % 60;
    if (h >= 24) {
        const std::int32_t d = h / 24;
        h %= 24;
        return QString::asprintf("%02d day %02d:%02d:%02d", d, h, m, x);
    }
    return QString::asprintf("%02d:%02d:%02d", h, m, x);
}

void TLogSchedule::ShowTaken(double intervalSeconds, std::int32_t samples) {
    if (!(intervalSeconds > 0.0) || samples < 1) return;
    std::int64_t n = 0;
    // For 0.5 s with " ms" in the list, " sec" rounds to 1, which misses 0.5 and is skipped, so "
    // ms" with 500 is chosen.
    if (const int unit = wholeUnit(Unit, intervalSeconds, n); unit >= 0) {
        Unit.Select(unit);
        // The interval list is refilled for the new unit before matching, so selectOrType searches
        // the new unit's entries.
        fillIntervalItems();
        selectOrType(Interval, QString::number(n));
    }
    // The total is the interval times the samples: 5 s times 12 gives 60 s, shown as 1 of " min".
    // TotalValue's list does not depend on its unit, so it is not refilled.
    if (const int unit = wholeUnit(TotalUnit, intervalSeconds * samples, n); unit >= 0) {
        TotalUnit.Select(unit);
        selectOrType(TotalValue, QString::number(n));
    }
    selectOrType(Count, QString::number(samples));
}
