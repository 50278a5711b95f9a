/*
 * Keeps the logging page's run, schedule, exposure, log-file and value-axis state in TLogPageRules
 * and turns the page's events into changes of that state and of the TLogPageView the page shows.
 * Schedule steps run on schedule_ (a TLogSchedule), and takeSchedule copies their results into the
 * counters and labels. A hand-over of an instrument snapshots those counters and may put them
 * back. A run goes from StartClick and TakeRunCount through RunStarting and RunStarted, then Tick,
 * SampleArrived, SampleAdded and LastSampleIn for each sample, and ends in EndCheck, CaptureEnded,
 * StopClick, RunFailed or StopLogging. A loaded log's span and step are read by hand from its
 * sample time texts, and refusals come back as pairs of message keys.
 */
#include "log/log_page_rules.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "app/store/number_check.h"
#include "log/log_view_rules.h"
#include "pages/view/view_page_rules.h"

namespace {

// A typed whole number from 1 to the int range (WholeNumberText); 0 otherwise.
std::int32_t positiveCount(const QString& text) {
    // Example: "12" gives 12, while "0" or "3000000000" (above the int32 maximum) gives 0, so 0
    // means no usable count to the caller.
    const std::optional<std::int64_t> n = WholeNumberText(text);
    return n && *n > 0 && *n <= std::numeric_limits<std::int32_t>::max()
               ? static_cast<std::int32_t>(*n)
               : 0;
}

// Selects in box the entry kept had selected, or types its typed text;
// false when the entry is not in the box's list.
bool keepBox(TLogBox& box, const TLogBox& kept) {
    // An Index below 0 means the kept box held typed text rather than a list entry; an empty typed
    // text has nothing to restore, so it reports false.
    if (kept.Index < 0) {
        if (kept.Text.isEmpty()) return false;
        box.Type(kept.Text);
        return true;
    }
    // The kept entry is looked up by its text in the new list, because a new instrument's list may
    // hold it at another position or not at all.
    const int i = box.Items.indexOf(kept.Selected());
    if (i < 0) return false;
    box.Select(i);
    return true;
}

// The same texts in every box (what the user sees of a schedule).
bool sameSchedule(const TLogScheduleBoxes& a, const TLogScheduleBoxes& b) {
    // Only Text is compared, not Index, so a typed text and the same entry chosen from the list
    // count as the same schedule.
    return a.Interval.Text == b.Interval.Text && a.Unit.Text == b.Unit.Text &&
           a.TotalValue.Text == b.TotalValue.Text && a.TotalUnit.Text == b.TotalUnit.Text &&
           a.Count.Text == b.Count.Text;
}

// The predicted end: now plus the remaining seconds, as a time of day.
QString predictedStopText(QTime now, std::int32_t remainingSeconds) {
    // Seconds since midnight plus the remaining seconds, in 64 bits; a negative remainder counts
    // as 0.
    const std::int64_t total = static_cast<std::int64_t>(now.hour()) * 3600 + now.minute() * 60 +
                               now.second() + std::max<std::int32_t>(0, remainingSeconds);
    // The day wraps. At 23:59:30 with 45 seconds left the total is 86415, so h is 24 % 24 = 0, m
    // is 0 and s is 15, giving "00:00:15".
    const auto h = static_cast<int>((total / 3600) % 24);
    const auto m = static_cast<int>((total % 3600) / 60);
    const auto s = static_cast<int>(total % 60);
    return QString::asprintf("%02d:%02d:%02d", h, m, s);
}

}  // namespace

void TLogPageRules::SetScheduleMessages(
    std::function<void(const char*, const QString&, const char*)> warn,
    std::function<void(const char* textKey)> notice) {
    // Each wrapper counts before calling on, and it counts even when no callback was given, so
    // TakeTypedSchedule can tell that a warning or notice happened by comparing counts.
    schedule_.Warn = [this, warn = std::move(warn)](const char* titleKey, const QString& prefix,
                                                    const char* textKey) {
        ++scheduleWarnings_;
        if (warn) warn(titleKey, prefix, textKey);
    };
    schedule_.Notice = [this, notice = std::move(notice)](const char* textKey) {
        ++scheduleNotices_;
        if (notice) notice(textKey);
    };
}

// ---- Instrument and exposure ------------------------------------------------

void TLogPageRules::SetDevice(bool connected, std::uint8_t illuminance, std::uint8_t special) {
    connected_ = connected;
    illuminance_ = illuminance;
    special_ = special;
}

void TLogPageRules::SetExposureMode(bool automatic) {
    autoExposure_ = automatic;
    view_.AutoChecked = automatic;
    view_.ManualChecked = !automatic;
    // The typed exposure box is free only for manual exposure outside a run.
    view_.ExposureBoxEnabled = !automatic && !running_;
}

void TLogPageRules::ChooseExposure(bool automatic, const QString& text, bool longExposure) {
    chosenAutomatic_ = automatic;
    chosenExposure_ = text;
    chosenLongExposure_ = longExposure;
}

std::optional<QString> TLogPageRules::KeptManualExposure(bool longExposure) const {
    // Nothing is kept after an automatic choice, or when the choice was made for the other
    // exposure unit (long versus short).
    if (chosenAutomatic_ || chosenLongExposure_ != longExposure) return std::nullopt;
    // The kept text is checked again against this instrument, with a nonzero illuminance passed as
    // the second argument; only an accepted text comes back, in the form the box would show.
    const TTypedExposure kept =
        CheckTypedExposure(chosenExposure_, illuminance_ != 0, longExposure);
    if (!kept.Accepted) return std::nullopt;
    return kept.BoxText;
}

void TLogPageRules::LockExposureControls(bool lock) {
    view_.AutoEnabled = !lock;
    view_.ManualEnabled = !lock;
    // The box follows both the lock and the mode: unlocked but automatic still leaves it disabled.
    view_.ExposureBoxEnabled = !lock && !autoExposure_;
}

// While a run is in progress every set-up control is locked, so that the
// schedule shown is the one the run was started with.
void TLogPageRules::EnableSettings(bool on) {
    // Locking the settings locks the exposure controls too; enabling them frees the exposure box
    // only in manual mode.
    view_.SettingsEnabled = on;
    LockExposureControls(!on);
}

// ---- Schedule -----------------------------------------------------------------

void TLogPageRules::SetMode(int mode) {
    schedule_.Mode = mode;
    // Mode 0 shows the timer (total time) panel and mode 1 the counter panel; any other value
    // hides both.
    view_.TimerPanelShown = mode == 0;
    view_.CounterPanelShown = mode == 1;
    // Changing mode frees the exposure controls, whatever their lock was.
    LockExposureControls(false);
}

void TLogPageRules::ReadBoxes(const TLogScheduleBoxes& boxes) {
    // All five boxes are copied, with their lists, indexes and texts, but nothing is recomputed;
    // the callers run a schedule step afterwards.
    schedule_.Interval = boxes.Interval;
    schedule_.Unit = boxes.Unit;
    schedule_.TotalValue = boxes.TotalValue;
    schedule_.TotalUnit = boxes.TotalUnit;
    schedule_.Count = boxes.Count;
}

TLogScheduleBoxes TLogPageRules::Boxes() const {
    return {schedule_.Interval, schedule_.Unit, schedule_.TotalValue, schedule_.TotalUnit,
            schedule_.Count};
}

void TLogPageRules::takeSchedule() {
    // Takes the results the last schedule step left in schedule_ into the page's counters and
    // labels; the schedule steps below end here so that the panel matches the schedule.
    intervalSeconds_ = schedule_.IntervalSeconds;
    sampleCount_ = schedule_.SampleCount;
    remainingSeconds_ = schedule_.RemainingSeconds;
    view_.IntervalText = schedule_.IntervalLabel;
    view_.TotalCountsText = QString::number(sampleCount_);
    // A new schedule resets the samples left to the full count, so a run stopped half-way loses
    // its rest once the schedule is recomputed.
    showRemainingCount(sampleCount_);
    showRemainingTime();
    view_.TotalTimeText = TLogSchedule::DurationText(remainingSeconds_);
}

void TLogPageRules::showRemainingCount(std::int32_t count) {
    remainingCount_ = count;
    view_.RemainCountsText = QString::number(count);
}

void TLogPageRules::showRemainingTime() {
    view_.RemainText = TLogSchedule::DurationText(remainingSeconds_);
}

void TLogPageRules::UpdateSchedule(const TLogScheduleBoxes& boxes) {
    ReadBoxes(boxes);
    schedule_.Update();
    takeSchedule();
}

void TLogPageRules::CheckCount(const TLogScheduleBoxes& boxes) {
    ReadBoxes(boxes);
    // The count check runs instead of Update; TakeTypedSchedule uses it in counter mode when the
    // count box was typed.
    schedule_.CheckCount();
    takeSchedule();
}

void TLogPageRules::FillUnitLists(const TLogScheduleBoxes& boxes, std::int32_t exposure,
                                  bool longExposure) {
    ReadBoxes(boxes);
    // The current exposure mode is passed with the value, so the units offered depend on whether
    // exposure is automatic or manual.
    schedule_.FillUnitLists(exposure, autoExposure_, longExposure);
    takeSchedule();
}

void TLogPageRules::FillIntervalList(const TLogScheduleBoxes& boxes) {
    ReadBoxes(boxes);
    schedule_.FillIntervalList();
    takeSchedule();
}

void TLogPageRules::KeepSchedule(const TLogScheduleBoxes& kept) {
    // The unit is restored first and the interval list refilled from it, because the interval
    // entries depend on the unit; the interval is restored only when its unit was.
    if (keepBox(schedule_.Unit, kept.Unit)) {
        schedule_.FillIntervalList();
        keepBox(schedule_.Interval, kept.Interval);
    }
    // Likewise, the total value is restored only when its unit could be.
    if (keepBox(schedule_.TotalUnit, kept.TotalUnit))
        keepBox(schedule_.TotalValue, kept.TotalValue);
    // Whatever could not be restored stays as the new lists left it, and the schedule is
    // recomputed from that mix.
    schedule_.Update();
    takeSchedule();
}

TLogScheduleBoxes TLogPageRules::ScheduleToKeep(const TLogScheduleBoxes& shown) const {
    // Example: the user picked an ms interval, and a hand-over to an instrument without one left a
    // seconds interval. While the boxes still show that left schedule, the next hand-over tries to
    // keep the user's ms schedule.
    return userScheduleCut_ && sameSchedule(shown, handedSchedule_) ? userSchedule_ : shown;
}

TLogPageRules::TCounters TLogPageRules::counters() const {
    // A snapshot of every counter and its label, for HandedOver to put back.
    return {intervalSeconds_,       sampleCount_,        remainingSeconds_,
            remainingCount_,        view_.IntervalText,  view_.TotalCountsText,
            view_.RemainCountsText, view_.TotalTimeText, view_.RemainText};
}

void TLogPageRules::setCounters(const TCounters& c) {
    intervalSeconds_ = c.IntervalSeconds;
    sampleCount_ = c.SampleCount;
    remainingSeconds_ = c.RemainingSeconds;
    remainingCount_ = c.RemainingCount;
    view_.IntervalText = c.IntervalText;
    view_.TotalCountsText = c.TotalCountsText;
    view_.RemainCountsText = c.RemainCountsText;
    view_.TotalTimeText = c.TotalTimeText;
    view_.RemainText = c.RemainText;
}

void TLogPageRules::HandOverStarting(const TLogScheduleBoxes& shown) {
    // Must be called before the hand-over changes the boxes, since HandedOver compares against
    // this snapshot.
    handOverBoxes_ = shown;
    handOverCounters_ = counters();
}

void TLogPageRules::HandedOver(const TLogScheduleBoxes& left, const TLogScheduleBoxes& kept) {
    // The instrument changed, not what the page shows: the counters of the
    // run or log on screen stay.
    if (logFinished_ || sameSchedule(left, handOverBoxes_)) setCounters(handOverCounters_);
    // Remembers what the hand-over left and what the user had; the cut flag is set only when the
    // two differ, and ScheduleShown clears it once the boxes change again.
    handedSchedule_ = left;
    userSchedule_ = kept;
    userScheduleCut_ = !sameSchedule(left, kept);
}

void TLogPageRules::ScheduleShown(const TLogScheduleBoxes& shown) {
    // A shown schedule that differs from what the hand-over left means the user changed the boxes,
    // so the saved user schedule no longer applies.
    if (userScheduleCut_ && !sameSchedule(shown, handedSchedule_)) userScheduleCut_ = false;
}

TLogPageRules::TTyped TLogPageRules::TakeTypedSchedule(const TLogScheduleBoxes& boxes) {
    // A box counts as taken only when both its index and its text match what the schedule holds.
    const auto taken = [](const TLogBox& box, const TLogBox& schedule) {
        return box.Index == schedule.Index && box.Text == schedule.Text;
    };
    // The count box is compared on its own, because in counter mode a changed count needs
    // CheckCount rather than a full Update.
    const bool countTyped = !taken(boxes.Count, schedule_.Count);
    if (taken(boxes.Interval, schedule_.Interval) && taken(boxes.Unit, schedule_.Unit) &&
        taken(boxes.TotalValue, schedule_.TotalValue) &&
        taken(boxes.TotalUnit, schedule_.TotalUnit) && !countTyped)
        return TTyped::Unchanged;
    // Snapshots the schedule and the message counts, so that a warning can be rolled back and any
    // message detected by comparing counts.
    const TLogSchedule kept = schedule_;
    const int warnings = scheduleWarnings_;
    const int notices = scheduleNotices_;
    if (countTyped && schedule_.Mode == 1)
        CheckCount(boxes);
    else
        UpdateSchedule(boxes);
    if (scheduleWarnings_ != warnings) {
        // The message said why; the boxes show the schedule last taken.
        schedule_ = kept;
        takeSchedule();
        return TTyped::Refused;
    }
    // A notice without a warning keeps the corrected schedule but still reports Refused, so the
    // caller knows the text was not taken as typed.
    return scheduleNotices_ == notices ? TTyped::Taken : TTyped::Refused;
}

void TLogPageRules::PeriodChanged(const TLogScheduleBoxes& boxes, std::int32_t seconds) {
    ReadBoxes(boxes);
    // The interval is read as its text and unit joined by a blank, the form the schedule's lists
    // use, and converted to seconds.
    const double intervalSeconds =
        schedule_.TextToSeconds(schedule_.Interval.Text + u' ' + schedule_.Unit.Selected());
    remainingSeconds_ = seconds;
    if (intervalSeconds > 0.0) {
        // The count truncates: 61 seconds at a 2 s interval gives 30 samples. An interval that
        // does not come to more than 0 leaves the counts as they were.
        const auto n = static_cast<std::int32_t>(remainingSeconds_ / intervalSeconds);
        view_.TotalCountsText = QString::number(n);
        showRemainingCount(n);
    }
    showRemainingTime();
    view_.TotalTimeText = TLogSchedule::DurationText(remainingSeconds_);
}

// ---- The run --------------------------------------------------------------------

void TLogPageRules::setRunButtons(bool on) {
    // Keeps running_ in step with the two buttons, which this sets opposite to each other.
    view_.GoChecked = on;
    view_.StopChecked = !on;
    running_ = on;
}

TLogDecision TLogPageRules::StartClick(bool exposureAccepted) {
    // The buttons are reset to the run's state first, so a refused or ignored click does not leave
    // Go looking pressed.
    view_.GoChecked = running_;
    view_.StopChecked = !running_;
    // The order matters: a finished log is refused before the connection is checked, and a running
    // run is ignored only after both checks.
    if (logFinished_) return {TLogDecision::Refused, {"M_WARNING", "M_LOG_DELETE_LOG_FIRST"}};
    if (!connected_) return {TLogDecision::Refused, {"M_WARNING", "M_DEV_CONNECT_FIRST"}};
    if (running_) return {TLogDecision::Ignored, {}};
    // A typed exposure reaches the instrument only when it fits it.
    if (!autoExposure_ && !exposureAccepted) return {TLogDecision::WrongExposure, {}};
    return {TLogDecision::Go, {}};
}

TLogMessage TLogPageRules::TakeRunCount(std::int32_t recordCount) {
    // Records continue after the log's existing ones; a recordCount of 0 or less leaves
    // nextRecord_ as it is.
    if (recordCount > 0) nextRecord_ = recordCount + 1;
    if (schedule_.Mode == 0) {
        // Timer mode starts from the samples left, which is the rest after a Stop and the full
        // count after a schedule change; with none left the run ends at once with a notice.
        sampleCount_ = std::max<std::int32_t>(0, remainingCount_);
        if (sampleCount_ == 0) {
            setRunButtons(false);
            EnableSettings(true);
            return {"M_CONFIRMATION", "M_LOG_RECORD_IS_STOP"};
        }
    } else if (sampleCount_ <= 0) {
        // Counter mode reads the count box only when no samples are left from a stopped run; a box
        // without a positive whole number refuses the start.
        sampleCount_ = positiveCount(schedule_.Count.Text);
        if (sampleCount_ == 0) return {"M_CONFIRMATION", "M_VIEW_INPUT_POSITIVE_INTEGER"};
    }
    return {};
}

void TLogPageRules::RunStarting() {
    setRunButtons(true);
    // A fresh run has taken no sample yet, so Tick keeps the schedule's remaining seconds until
    // SampleArrived.
    sampleTakenThisRun_ = false;
    endPending_ = false;
}

int TLogPageRules::CapturePeriodMs() const {
    // Example: a 2.5 s interval gives 2500 ms, and a result below 1, as for an interval of 0,
    // becomes 1.
    return std::max(1, LogTruncToInt32(intervalSeconds_ * 1000.0));
}

// Returns true only on the first call; every later call gets false.
bool TLogPageRules::TakeFirstStart() { return std::exchange(firstStart_, false); }

void TLogPageRules::RunStarted(const QString& clock, QTime now) {
    EnableSettings(false);
    view_.StartTimeText = clock;
    PredictStopTime(now);
}

void TLogPageRules::PredictStopTime(QTime now) {
    view_.StopTimeText = predictedStopText(now, remainingSeconds_);
}

bool TLogPageRules::Tick(double elapsedSeconds) {
    if (sampleCount_ == 0) return false;
    // Counts down from the remaining time captured at the log's first sample. With 60 seconds then
    // and 12.7 elapsed, LogTruncToInt32 gets 47.3.
    if (sampleTakenThisRun_)
        remainingSeconds_ = LogTruncToInt32(durationAtFirstSample_ - elapsedSeconds);
    return true;
}

void TLogPageRules::TickDone() {
    // A negative remainder, once the stopwatch passes the planned duration, keeps the time last
    // shown.
    if (remainingSeconds_ >= 0) showRemainingTime();
}

bool TLogPageRules::SampleArrived() {
    sampleTakenThisRun_ = true;
    // Only the log's first sample fixes the countdown's base; firstSamplePending_ is set again
    // only by LogDeleted.
    const bool first = firstSamplePending_;
    if (first) {
        durationAtFirstSample_ = remainingSeconds_;
        firstSamplePending_ = false;
    }
    // Counts down the samples the run still takes; LastSampleIn checks for 0.
    --sampleCount_;
    return first;
}

void TLogPageRules::SampleAdded(bool made, bool inTemporaryFile) {
    if (made) {
        unsaved_ = true;
        // Samples outside a temporary file are counted so the page can warn that they would be
        // lost; LogSaved and LogDeleted reset the count.
        if (!inTemporaryFile) ++outsideFiles_;
        ++nextRecord_;
    }
    // The samples left are shown even when no item was made, since the count was already lowered
    // in SampleArrived.
    showRemainingCount(sampleCount_);
}

std::optional<int> TLogPageRules::GrowRecordWindow(std::int64_t itemCount) {
    // LogXWindowAfterSample decides the new window from the next record number and the item count;
    // an unchanged window returns nothing.
    const std::int32_t grown = LogXWindowAfterSample(nextRecord_, itemCount, xWindow_);
    if (grown == xWindow_) return std::nullopt;
    // The returned maximum is twice the window before it grew, read before xWindow_ is updated.
    const int xMax = 2 * xWindow_;
    xWindow_ = grown;
    return xMax;
}

bool TLogPageRules::LastSampleIn() {
    if (sampleCount_ != 0) return false;
    // endPending_ makes StopClick ignore clicks between the last sample and EndCheck.
    endPending_ = true;
    return true;
}

bool TLogPageRules::RunFailed() {
    setRunButtons(false);
    // The page reads ConnectionLost afterwards, and ClearConnectionLost resets it; setting the
    // count to 0 makes Tick return false.
    connectionLost_ = true;
    sampleTakenThisRun_ = false;
    sampleCount_ = 0;
    // The stopwatch has something to pause only once a sample has started it.
    return !firstSamplePending_;
}

bool TLogPageRules::CaptureEnded(const QString& clock) {
    // Read before setRunButtons clears running_, which would otherwise always make it false.
    const bool pause = running_ && !firstSamplePending_;
    EnableSettings(true);
    sampleTakenThisRun_ = false;
    setRunButtons(false);
    view_.StopTimeText = clock;
    return pause;
}

bool TLogPageRules::EndCheck(const QString& clock) {
    endPending_ = false;
    // While samples are still due the end was not reached; endPending_ is cleared either way.
    if (sampleCount_ != 0) return false;
    showRemainingCount(0);
    setRunButtons(false);
    view_.StopTimeText = clock;
    EnableSettings(true);
    sampleTakenThisRun_ = false;
    // A finished log makes StartClick refuse until the log is deleted.
    logFinished_ = true;
    return true;
}

TLogDecision TLogPageRules::StopClick(const QString& clock) {
    // Without an instrument the buttons are forced to the stopped state and the click is refused.
    if (!connected_) {
        setRunButtons(false);
        return {TLogDecision::Refused, {"M_WARNING", "M_DEV_CONNECT_FIRST"}};
    }
    // Stop during the end check, on a finished log or outside a run changes nothing but the
    // buttons' look.
    if (!running_ || logFinished_ || endPending_) {
        view_.GoChecked = running_;
        view_.StopChecked = !running_;
        return {TLogDecision::Ignored, {}};
    }
    EnableSettings(true);
    sampleTakenThisRun_ = false;
    setRunButtons(false);
    view_.StopTimeText = clock;
    // The samples left are not touched, so the next Start goes on with them through TakeRunCount.
    return {TLogDecision::Go, {"M_WARNING", "M_LOG_RECORD_IS_STOP"}};
}

bool TLogPageRules::StopLogging() {
    // Uses the same pause rule as CaptureEnded, read before running_ is cleared; unlike StopClick
    // it leaves the buttons and the stop time alone.
    const bool pause = running_ && !firstSamplePending_;
    running_ = false;
    endPending_ = false;
    sampleTakenThisRun_ = false;
    EnableSettings(true);
    return pause;
}

// ---- The log's files ---------------------------------------------------------------

TLogMessage TLogPageRules::LoadRefusal(bool logEmpty) const {
    // Loading is refused whenever the page already holds samples; an empty log loads.
    if (!logEmpty) return {"M_CONFIRMATION", "M_LOG_DELETE_LOG_FIRST"};
    return {};
}

TLogMessage TLogPageRules::SaveRefusal(bool logEmpty) const {
    if (logEmpty) return {"M_CONFIRMATION", "M_LOG_NO_RECORD_TO_SAVE"};
    // An empty log is reported before a running one.
    if (running_) return {"M_CONFIRMATION", "M_LOG_STOP_LOG_FISRT"};
    return {};
}

TLogMessage TLogPageRules::DeleteRefusal() const {
    if (running_) return {"M_WARNING", "M_LOG_STOP_LOG_FISRT"};
    return {};
}

void TLogPageRules::LogLoaded(const QStringList& sampleTimes) {
    LogLoaded(LoadedTimesOf(sampleTimes));
}

void TLogPageRules::LogLoaded(const TLoadedTimes& times) {
    logFinished_ = true;
    const int samples = times.Samples;
    // -1 where the span cannot be read.
    const std::int64_t seconds = samples > 0 ? times.SpanSeconds.value_or(-1) : -1;
    view_.TotalCountsText = QString::number(samples);
    view_.RemainCountsText = QStringLiteral("0");
    // The span is shown only from 0 up to the int32 maximum; a negative span (the last time before
    // the first) or none gives "--:--:--".
    const bool shown = seconds >= 0 && seconds <= std::numeric_limits<std::int32_t>::max();
    view_.TotalTimeText = shown ? TLogSchedule::DurationText(static_cast<std::int32_t>(seconds))
                                : QStringLiteral("--:--:--");
    view_.RemainText = TLogSchedule::DurationText(0);
    const std::optional<double> step = times.StepSeconds;
    view_.IntervalText = LoadedIntervalText(step);
    if (step) {
        // The boxes are saved only at the first load since the last delete, so loading twice still
        // gives back the user's boxes.
        if (!boxesBeforeLoad_) boxesBeforeLoad_ = Boxes();
        // The schedule boxes show the loaded log's schedule only when a step could be found.
        schedule_.ShowTaken(*step, samples);
    }
}

QString TLogPageRules::LoadedIntervalText(std::optional<double> stepSeconds) {
    // The negated test also sends NaN to "--".
    if (!stepSeconds || !(*stepSeconds > 0.0)) return QStringLiteral("--");
    const double each = *stepSeconds;
    // The step is rounded to check whether it is whole within 1e-9; only a whole step may use a
    // larger unit.
    const auto whole = static_cast<std::int64_t>(std::llround(each));
    // A whole number of the largest unit that divides it; else seconds to
    // a tenth (the samples' times are whole seconds).
    const struct {
        std::int64_t Seconds;
        const char* Unit;
    } units[] = {{86400, " day"}, {3600, " hour"}, {60, " min"}};
    // Units are tried largest first. 7200 gives "2  hour", with two blanks because each unit
    // string starts with one; 90 is not a whole number of minutes and falls to seconds.
    if (std::fabs(each - static_cast<double>(whole)) < 1e-9)
        for (const auto& u : units)
            if (whole >= u.Seconds && whole % u.Seconds == 0)
                return QString::number(whole / u.Seconds) + u' ' + QLatin1String(u.Unit);
    // Uses the locale's decimal point and drops a trailing tenth of zero: 90.0 gives "90  sec" and
    // 2.5 gives "2.5  sec".
    QString number = QLocale().toString(each, 'f', 1);
    const QString tenths = QString(QLocale().decimalPoint()) + u'0';
    if (number.endsWith(tenths)) number.chop(tenths.size());
    return number + QStringLiteral("  sec");
}

namespace {

// A sample's time text as seconds of a clock (so that two times differ by
// their clock seconds whatever the local zone skips or repeats): digits read
// by hand, as a log holds many thousand samples.
std::optional<std::int64_t> sampleSeconds(QStringView text) {
    const QStringView t = text.trimmed();
    // Where each part's digits start: year, month, day, hour, minute, second.
    static constexpr int kLong[6] = {0, 5, 8, 11, 14, 17};
    static constexpr int kCompact[6] = {0, 4, 6, 8, 10, 12};
    const int* at = nullptr;
    // The long form must have its separators in place; the compact form is recognised by its
    // length alone, and its digits are checked below.
    if (t.size() == 19 && t[4] == u'/' && t[7] == u'/' && t[10] == u'_' && t[13] == u':' &&
        t[16] == u':')
        at = kLong;
    else if (t.size() == 14)
        at = kCompact;
    if (!at) return std::nullopt;
    int part[6] = {};
    for (int k = 0; k < 6; ++k) {
        // The year has four digits and every other part two; a non-digit anywhere makes the text
        // unreadable.
        const int digits = k == 0 ? 4 : 2;
        for (int d = 0; d < digits; ++d) {
            const QChar c = t[at[k] + d];
            if (c < u'0' || c > u'9') return std::nullopt;
            part[k] = part[k] * 10 + (c.unicode() - u'0');
        }
    }
    const auto [year, month, day, hour, minute, second] = part;
    // Hour, minute and second need no lower check, since they are built from digits and cannot be
    // negative.
    if (year < 1 || month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // February gets a 29th day only in a Gregorian leap year.
    if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) return std::nullopt;
    // Days from 1970-01-01 of a civil date (the proleptic Gregorian calendar).
    const int y = month <= 2 ? year - 1 : year;
    // Years are counted from March, so the leap day ends a year; 146097 is the number of days in a
    // 400-year Gregorian cycle, and 719468 moves the origin from March of year 0 to 1970-01-01.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    // doy is the day of the March-based year, with March as month index 0 and February as 11; (153
    // * m + 2) / 5 gives the days before month m.
    const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const std::int64_t days = static_cast<std::int64_t>(era) * 146097 + doe - 719468;
    return days * 86400 + hour * 3600 + minute * 60 + second;
}

std::optional<std::int64_t> spanSeconds(QStringView first, QStringView last) {
    const std::optional<std::int64_t> from = sampleSeconds(first);
    const std::optional<std::int64_t> to = sampleSeconds(last);
    if (!from || !to) return std::nullopt;
    // Can be negative when the last time reads earlier than the first; LogLoaded then shows
    // "--:--:--".
    return *to - *from;
}

// TLoadedTimes::StepSeconds of count time texts timeAt gives.
std::optional<double> stepSeconds(qsizetype count,
                                  const std::function<QStringView(qsizetype)>& timeAt) {
    // Fewer than two samples have no gap to measure.
    if (count < 2) return std::nullopt;
    std::vector<std::int64_t> gaps;
    gaps.reserve(static_cast<std::size_t>(count - 1));
    std::optional<std::int64_t> previous = sampleSeconds(timeAt(0));
    for (qsizetype i = 1; i < count; ++i) {
        const std::optional<std::int64_t> at = sampleSeconds(timeAt(i));
        // A single unreadable time, or a gap going backwards, gives no step at all.
        if (!previous || !at) return std::nullopt;
        const std::int64_t gap = *at - *previous;
        if (gap < 0) return std::nullopt;
        gaps.push_back(gap);
        previous = at;
    }
    std::vector<std::int64_t> sorted = gaps;
    // Finds the median with nth_element on a copy, so gaps keeps its order; for an even count it
    // is the upper of the two middle gaps.
    const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
    std::nth_element(sorted.begin(), middle, sorted.end());
    const std::int64_t median = *middle;
    // Example: gaps 2, 2, 2, 60, 2 have median 2. Only gaps from 1 to 3 are averaged, so the 60
    // from a pause drops out and the step is 8 / 4 = 2.0.
    double sum = 0.0;
    int counted = 0;
    for (const std::int64_t gap : gaps) {
        if (gap < median - 1 || gap > median + 1) continue;  // a pause, or a late sample
        sum += static_cast<double>(gap);
        ++counted;
    }
    // Gaps that are all zero give no step, since a step of 0 could not be shown as an interval.
    if (counted == 0 || !(sum > 0.0)) return std::nullopt;
    return sum / counted;
}

}  // namespace

std::optional<std::int64_t> TLogPageRules::SampleSpanSeconds(const QString& first,
                                                             const QString& last) {
    return spanSeconds(first, last);
}

TLogPageRules::TLoadedTimes TLogPageRules::LoadedTimesOf(const QStringList& sampleTimes) {
    return LoadedTimesOf(sampleTimes.size(),
                         [&](qsizetype i) { return QStringView(sampleTimes[i]); });
}

TLogPageRules::TLoadedTimes TLogPageRules::LoadedTimesOf(
    qsizetype count, const std::function<QStringView(qsizetype)>& timeAt) {
    TLoadedTimes t;
    t.Samples = static_cast<int>(count);
    // The span reads only the first and last texts, while the step reads all of them.
    if (t.Samples > 0) t.SpanSeconds = spanSeconds(timeAt(0), timeAt(count - 1));
    t.StepSeconds = stepSeconds(count, timeAt);
    return t;
}

void TLogPageRules::LogDeleted(int recordWindow) {
    // The boxes of before the load, unless their lists changed since (an
    // instrument handed over meanwhile).
    if (boxesBeforeLoad_ && boxesBeforeLoad_->Unit.Items == schedule_.Unit.Items)
        ReadBoxes(*boxesBeforeLoad_);
    // Cleared either way, so the next load saves the boxes afresh.
    boxesBeforeLoad_.reset();
    unsaved_ = false;
    outsideFiles_ = 0;
    xWindow_ = recordWindow;
    nextRecord_ = 1;
    // A new log restarts the countdown's base at its first sample and numbers records from 1.
    firstSamplePending_ = true;
    sampleTakenThisRun_ = false;
    marksShown_ = false;
    view_.MarksChecked = false;
    logFinished_ = false;
}

// ---- Quantities and value axis -------------------------------------------------------

void TLogPageRules::SetQuantityName(int i, const QString& name) {
    if (i >= 0 && i < view_.QuantityNames.size()) view_.QuantityNames[i] = name;
}

void TLogPageRules::TickQuantity(int i, bool ticked) {
    // Rows outside 0 to kLogQuantityCount - 1 are ignored.
    if (i >= 0 && i < kLogQuantityCount) view_.Ticked[static_cast<std::size_t>(i)] = ticked;
}

void TLogPageRules::SetQuantityColour(int i, TColor colour) {
    if (i >= 0 && i < kLogQuantityCount) view_.Colours[static_cast<std::size_t>(i)] = colour;
}

TLogSeriesRows TLogPageRules::SeriesRows() const {
    TLogSeriesRows rows;
    const std::array<TColor, kLogQuantityCount> shown = LogShownColours(view_.Colours);
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = {view_.QuantityNames[static_cast<qsizetype>(i)], view_.Ticked[i], shown[i]};
    return rows;
}

void TLogPageRules::SwitchHalf() {
    // The two flags start opposite, so toggling both keeps exactly one half shown.
    view_.MilliWattsShown = !view_.MilliWattsShown;
    view_.UmolShown = !view_.UmolShown;
}

void TLogPageRules::FitY() {
    fixedY_ = false;
    view_.YLimitsEnabled = false;
}

std::pair<double, double> TLogPageRules::FixY(const QString& minText, const QString& maxText) {
    // Does not store the box values into yMin_ or yMax_; only EnterYBox and the limit checks do
    // that.
    const double max = LogTypedYValue(maxText).value_or(yMax_);
    const double min = LogTypedYValue(minText).value_or(yMin_);
    fixedY_ = true;
    view_.YLimitsEnabled = true;
    return {max, min};
}

void TLogPageRules::EnterYBox(bool isMin, const QString& text, int index) {
    if (isMin) {
        // The value and entry held at focus are what a later refused change restores.
        yMin_ = LogTypedYValue(text).value_or(yMin_);
        yMinIndex_ = index;
    } else {
        yMax_ = LogTypedYValue(text).value_or(yMax_);
        yMaxIndex_ = index;
    }
}

// A minimum must stay below the other box's maximum, a maximum above its
// minimum; a box holding no number counts as the limit last taken from it.
TLogLimitChange TLogPageRules::limit(bool isMin, std::optional<double> value,
                                     const QString& otherText, bool chosen) {
    double& own = isMin ? yMin_ : yMax_;
    // Uses the other box's number, or its stored limit when the box holds none.
    const double other = LogTypedYValue(otherText).value_or(isMin ? yMax_ : yMin_);
    TLogLimitChange change;
    // The comparison is strict: a minimum of 5 against a maximum box of "5" is refused.
    if (value && (isMin ? *value < other : *value > other)) {
        own = *value;
        change.Taken = true;
        change.Value = *value;
        return change;
    }
    if (!value)
        change.Message = {"M_WARNING", "M_NOT_A_NUMBER"};
    else
        change.Message = isMin ? TLogMessage{"M_WARNING", "M_CHK_MIN_MUST_LESS_MAX"}
                               : TLogMessage{"M_WARNING", "M_CHK_MAX_MUST_MORETHAN_MIN"};
    // A refused list choice restores the entry the box had at focus; a refused typed text restores
    // the box's own limit as text.
    if (chosen) {
        change.RestoreIndexed = true;
        change.RestoreIndex = isMin ? yMinIndex_ : yMaxIndex_;
    } else {
        change.RestoreText = LogYText(own);
    }
    return change;
}

TLogLimitChange TLogPageRules::ChooseYMin(double value, const QString& maxText) {
    return limit(true, value, maxText, true);
}

TLogLimitChange TLogPageRules::ChooseYMax(double value, const QString& minText) {
    return limit(false, value, minText, true);
}

TLogLimitChange TLogPageRules::TypeYMin(const QString& text, const QString& maxText) {
    return limit(true, LogTypedYValue(text), maxText, false);
}

TLogLimitChange TLogPageRules::TypeYMax(const QString& text, const QString& minText) {
    return limit(false, LogTypedYValue(text), minText, false);
}

TLogLimitChange TLogPageRules::TypeRecordWindow(const QString& text, int shownWindow) const {
    TLogLimitChange change;
    // LogTypedXWindow decides what counts as a window, and anything else is refused.
    if (const std::optional<int> w = LogTypedXWindow(text)) {
        change.Taken = true;
        change.Value = *w;
        return change;
    }
    // Uses the specific fault key from WholeNumberFault when it gives one, otherwise the general
    // key.
    const char* fault = WholeNumberFault(text);
    change.Message = {"M_CONFIRMATION", fault ? fault : "M_LOG_INPUT_INTERGER_GREATER_ONE"};
    change.RestoreText = QString::number(shownWindow);
    return change;
}

void TLogPageRules::ResetY() {
    yMin_ = 0;
    yMax_ = 0;
    view_.YLimitsEnabled = false;
}

bool TLogPageRules::ToggleMarks() {
    // KeepMarks flips the flag without touching the view, so the next toggle here brings back the
    // state that is shown.
    marksShown_ = !marksShown_;
    view_.MarksChecked = marksShown_;
    return marksShown_;
}
