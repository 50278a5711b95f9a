// The data-logging page's state and decisions, without a widget: where a
// run stands (running, samples left, the schedule, the stopwatch's part),
// the exposure mode, the log's flags (finished, unsaved), the value axis
// limits, the record window and the marks; what Start, Stop, the tick, the
// end of a run, Load, Save, Delete and the axis boxes do to that state, and
// what they refuse with which message keys. The page passes its events in
// and shows View(): the run buttons, the locks of the set-up controls, the
// mode panels, the schedule's labels and the axis boxes' locks.
#pragma once

#include <QString>
#include <QStringList>
#include <QTime>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "log/log_schedule.h"
#include "log/log_view_rules.h"

// What the page's widgets show of its state.
struct TLogPageView {
    bool GoChecked = false;
    bool StopChecked = true;
    bool AutoChecked = true;
    bool ManualChecked = false;
    bool AutoEnabled = true;
    bool ManualEnabled = true;
    bool ExposureBoxEnabled = false;
    // The schedule's set-up controls (mode radios, the boxes).
    bool SettingsEnabled = true;
    bool TimerPanelShown = true;     // the total time boxes (mode 0)
    bool CounterPanelShown = false;  // the count box (mode 1)
    bool MilliWattsShown = true;     // the mW/m2 half of the quantities
    bool UmolShown = false;          // the umol half
    QString IntervalText = QStringLiteral("2 sec");
    QString TotalCountsText = QStringLiteral("12");
    QString RemainCountsText = QStringLiteral("12");
    QString TotalTimeText = QStringLiteral("00:01:00");
    QString RemainText = QStringLiteral("00:01:00");
    QString StartTimeText = QStringLiteral("00:00:00");
    QString StopTimeText = QStringLiteral("00:00:00");
    bool YLimitsEnabled = false;  // the fixed value axis boxes
    bool MarksChecked = false;
    // The ten quantity rows: names (empty until the columns are read),
    // ticks and colours (the series palette, by row of each half).
    QStringList QuantityNames = QStringList(kLogQuantityCount, QString());
    std::array<bool, kLogQuantityCount> Ticked = {true, true, true, true, true,
                                                  true, true, true, true, true};
    std::array<TColor, kLogQuantityCount> Colours = LogSeriesColors();
};

// A message box of the page: a title key and a text key.
struct TLogMessage {
    const char* Title = nullptr;
    const char* Text = nullptr;
    explicit operator bool() const { return Text != nullptr; }
};

// What a click on Start or Stop comes to.
struct TLogDecision {
    enum Kind {
        Go,             // the run starts (or stops)
        Ignored,        // nothing happens (Start while running, Stop of no run)
        Refused,        // Message tells why
        WrongExposure,  // Start: the typed exposure does not fit the instrument
    };
    Kind What = Go;
    TLogMessage Message;
};

// A value axis box's choice or typed text: taken (the chart's limit is
// Value), or refused with Message ("M_INPUT_A_NUMBER" for a typed text
// that is no number, a decimal point or comma being both taken) and
// the box shown again: at entry RestoreIndex after a list choice
// (RestoreIndexed), else with RestoreText.
struct TLogLimitChange {
    bool Taken = false;
    double Value = 0.0;
    TLogMessage Message;
    bool RestoreIndexed = false;
    int RestoreIndex = -1;
    QString RestoreText;
};

// The five schedule boxes as the page's combo boxes hold them.
struct TLogScheduleBoxes {
    TLogBox Interval, Unit, TotalValue, TotalUnit, Count;
};

class TLogPageRules {
public:
    // Tells the user a schedule warning (title key, prefix and text key) or
    // notice; counted, so that a typed schedule knows whether it was taken.
    void SetScheduleMessages(std::function<void(const char*, const QString&, const char*)> warn,
                             std::function<void(const char* textKey)> notice);

    const TLogPageView& View() const { return view_; }

    // ---- Instrument and exposure ------------------------------------------
    void SetDevice(bool connected, std::uint8_t illuminance, std::uint8_t special);
    std::uint8_t Illuminance() const { return illuminance_; }
    std::uint8_t Special() const { return special_; }
    // Automatic or manual exposure (a manual one then takes the box's
    // exposure by SetExposure).
    void SetExposureMode(bool automatic);
    void SetExposure(std::int32_t exposure) { exposure_ = exposure; }
    bool AutoExposure() const { return autoExposure_; }
    std::int32_t Exposure() const { return exposure_; }
    // The exposure the user chose last: automatic, or manual with the text
    // the exposure box showed, for an instrument of that exposure unit. A
    // hand-over does not change it.
    void ChooseExposure(bool automatic, const QString& text, bool longExposure);
    // What a hand-over of an instrument selects: the manual exposure the
    // user chose, as the box shows it, when it is in this instrument's unit
    // and range; none (automatic exposure) otherwise. A schedule set with a
    // short manual exposure (its " ms" intervals) is so kept whole when the
    // same instrument is handed over again.
    std::optional<QString> KeptManualExposure(bool longExposure) const;

    // ---- Schedule -------------------------------------------------------------
    TLogSchedule& Schedule() { return schedule_; }
    const TLogSchedule& Schedule() const { return schedule_; }
    int Mode() const { return schedule_.Mode; }
    // Timer (0) or counter (1) mode: its panel shown, the exposure free.
    void SetMode(int mode);
    void ReadBoxes(const TLogScheduleBoxes& boxes);
    TLogScheduleBoxes Boxes() const;
    // The boxes read, then the schedule recomputed.
    void UpdateSchedule(const TLogScheduleBoxes& boxes);
    // The boxes read, then the count box's check.
    void CheckCount(const TLogScheduleBoxes& boxes);
    // The unit lists for an exposure value of an instrument (long exposure:
    // in us), then the interval list and the schedule.
    void FillUnitLists(const TLogScheduleBoxes& boxes, std::int32_t exposure, bool longExposure);
    void FillIntervalList(const TLogScheduleBoxes& boxes);
    // After an instrument change: the entries kept had selected (or the
    // texts typed) where the new lists still hold them, then the schedule.
    void KeepSchedule(const TLogScheduleBoxes& kept);
    // The schedule a hand-over keeps: the boxes shown, or, while they still
    // show what an earlier hand-over made of the user's schedule when its
    // lists could not hold it (those without an instrument hold no " ms"
    // interval of a long-exposure instrument), the user's schedule.
    TLogScheduleBoxes ScheduleToKeep(const TLogScheduleBoxes& shown) const;
    // A hand-over begins with the boxes showing `shown`: the counters (the
    // samples and time of the run or of the log on screen) are kept.
    void HandOverStarting(const TLogScheduleBoxes& shown);
    // A hand-over left the boxes so, keeping `kept` where it could. The
    // counters come back as they stood before it when the boxes show the
    // schedule they showed then (a run stopped half-way goes on with what
    // is left) or a log is finished or loaded (they describe that log).
    void HandedOver(const TLogScheduleBoxes& left, const TLogScheduleBoxes& kept);
    // The boxes shown after a change outside a hand-over: once they differ
    // from what the last hand-over left, they are the user's schedule.
    void ScheduleShown(const TLogScheduleBoxes& shown);
    // A schedule box text typed and not taken yet is taken now: Refused
    // when it was refused (the schedule last taken stays) or corrected,
    // Unchanged when every box holds what the schedule took.
    enum class TTyped { Unchanged, Taken, Refused };
    TTyped TakeTypedSchedule(const TLogScheduleBoxes& boxes);
    // The hidden total time picker: the boxes read, then seconds of the run
    // over the boxes' interval (no count when it is not above 0).
    void PeriodChanged(const TLogScheduleBoxes& boxes, std::int32_t seconds);
    double IntervalSeconds() const { return intervalSeconds_; }
    // The scheduler's period: the interval in whole ms, at least 1.
    int CapturePeriodMs() const;
    std::int32_t SampleCount() const { return sampleCount_; }
    std::int32_t RemainingCount() const { return remainingCount_; }
    std::int32_t RemainingSeconds() const { return remainingSeconds_; }

    // ---- The run ----------------------------------------------------------------
    bool Running() const { return running_; }
    bool LogFinished() const { return logFinished_; }
    bool EndPending() const { return endPending_; }
    bool ConnectionLost() const { return connectionLost_; }
    void ClearConnectionLost() { connectionLost_ = false; }
    std::int32_t NextRecord() const { return nextRecord_; }
    // Start's checks before the schedule is taken (the run buttons show the
    // run, not the click).
    TLogDecision StartClick(bool exposureAccepted);
    // Start's count of samples once the schedule is taken: timer mode the
    // samples left (the full count after a schedule change, the rest after
    // a Stop), counter mode the count box; a refusal when there is none.
    // The records go on after recordCount.
    TLogMessage TakeRunCount(std::int32_t recordCount);
    // The run starts: buttons, flags and the set-up locked.
    void RunStarting();
    // The capture was started: true for the first run since the page began
    // (the scheduler's first start).
    bool TakeFirstStart();
    // The stopwatch goes on from where it stood (a sample was taken before).
    bool StopwatchRunning() const { return !firstSamplePending_; }
    void CaptureStarted() { running_ = true; }
    // The start time and the predicted stop time.
    void RunStarted(const QString& clock, QTime now);
    // The predicted stop time: now plus the remaining seconds, as a time of day.
    void PredictStopTime(QTime now);
    // A tick of the countdown: false when no sample is left (the tick's
    // timer stops); else the remaining seconds from the stopwatch once a
    // sample was taken.
    bool Tick(double elapsedSeconds);
    // After the tick: the remaining time shown unless it ran below 0.
    void TickDone();
    // A captured sample arrives: true when it is the first of the log (the
    // stopwatch starts, the run's duration counts from it).
    bool SampleArrived();
    // The sample became a record (made: a log item was made of it), written
    // to the temporary log file or not.
    void SampleAdded(bool made, bool inTemporaryFile = false);
    // The record window after a sample of a log of itemCount items: the
    // chart's new record maximum when it grew.
    std::optional<int> GrowRecordWindow(std::int64_t itemCount);
    // The last sample is in: true when the end check follows.
    bool LastSampleIn();
    // A failed batch or capture: the run ends with the connection error;
    // true when the stopwatch pauses.
    bool RunFailed();
    // The capture ended before the last sample: the run stops as a Stop
    // stops it (the samples left stay for the next Start); true when the
    // stopwatch pauses.
    bool CaptureEnded(const QString& clock);
    // The end check: false while samples are left; else the run has ended
    // (the stop time shown, the log finished).
    bool EndCheck(const QString& clock);
    // Stop: refused without an instrument, ignored without a run.
    TLogDecision StopClick(const QString& clock);
    // From the main window: the run ends without a message; true when the
    // stopwatch pauses.
    bool StopLogging();

    // ---- The log's files ----------------------------------------------------------
    bool Unsaved() const { return unsaved_; }
    // Samples taken since the log was last saved that no temporary log file
    // holds either: they are lost with the log.
    int SamplesOutsideFiles() const { return outsideFiles_; }
    // Load of a log: refused while the page holds one.
    TLogMessage LoadRefusal(bool logEmpty) const;
    // A log loaded, its samples taken at these times: finished like a run
    // that took them all, so the Samples and Time panel reads as at the end
    // of such a run: the samples, none remaining, the time from the first to
    // the last sample ("--:--:--" when the samples' times cannot be read),
    // no time remaining and the log's interval (its step, TLoadedTimes). The
    // schedule's boxes show the log's schedule (TLogSchedule::ShowTaken)
    // until Delete (LogDeleted) shows the boxes of before again.
    void LogLoaded(const QStringList& sampleTimes);
    // What LogLoaded reads of the samples' times, found apart (a day's log
    // holds tens of thousands: they are read off the window thread).
    struct TLoadedTimes {
        int Samples = 0;
        std::optional<std::int64_t> SpanSeconds;  // first to last sample
        // The step the log was taken with: the gaps between neighbours
        // within a second of their median (times are whole seconds),
        // averaged, so that a pause between a Stop and the next Start is
        // not counted. None for fewer than two samples, a time that cannot
        // be read or one before the sample ahead of it.
        std::optional<double> StepSeconds;
    };
    static TLoadedTimes LoadedTimesOf(const QStringList& sampleTimes);
    // The same of count samples whose time texts timeAt gives in order
    // (the texts of a loaded log's items, no copy of each made).
    static TLoadedTimes LoadedTimesOf(qsizetype count,
                                      const std::function<QStringView(qsizetype)>& timeAt);
    void LogLoaded(const TLoadedTimes& times);
    // A log's step (TLoadedTimes::StepSeconds) as the interval label shows a
    // schedule's (the number, a blank and the unit entry: "1  sec",
    // "5  min"); "--" without one.
    static QString LoadedIntervalText(std::optional<double> stepSeconds);
    // The seconds from the first sample's time text to the last's
    // ("yyyy/mm/dd_hh:nn:ss", or the compact "yyyymmddhhnnss" of older
    // files, both read as clock times); none when either is neither.
    static std::optional<std::int64_t> SampleSpanSeconds(const QString& first, const QString& last);
    // Save or report: refused for an empty log and during a run.
    TLogMessage SaveRefusal(bool logEmpty) const;
    void LogSaved() {
        unsaved_ = false;
        outsideFiles_ = 0;
    }
    // Delete: refused during a run; asks first when samples were never saved.
    TLogMessage DeleteRefusal() const;
    bool DeleteAsks(bool logEmpty) const { return unsaved_ && !logEmpty; }
    // The log deleted: records from 1, the record window back to its start.
    void LogDeleted(int recordWindow);

    // ---- Quantities and value axis ------------------------------------------------
    void SetQuantityName(int i, const QString& name);
    const QStringList& QuantityNames() const { return view_.QuantityNames; }
    // Row i's check box ticked or cleared; its series colour chosen.
    void TickQuantity(int i, bool ticked);
    void SetQuantityColour(int i, TColor colour);
    // The rows as the chart's series choice takes them.
    TLogSeriesRows SeriesRows() const;
    // The unit switch: the other half shown.
    void SwitchHalf();
    bool FixedY() const { return fixedY_; }
    double YMin() const { return yMin_; }
    double YMax() const { return yMax_; }
    // Fit: the axis follows the values, the limit boxes locked.
    void FitY();
    // Fixed: the limits the boxes hold (a box holding no number keeps the
    // limit last taken from it) as {max, min}.
    std::pair<double, double> FixY(const QString& minText, const QString& maxText);
    // A limit box got the focus: the value and entry it holds.
    void EnterYBox(bool isMin, const QString& text, int index);
    // A limit chosen from a list, against the other box's text.
    TLogLimitChange ChooseYMin(double value, const QString& maxText);
    TLogLimitChange ChooseYMax(double value, const QString& minText);
    // A limit typed (Enter), against the other box's text.
    TLogLimitChange TypeYMin(const QString& text, const QString& maxText);
    TLogLimitChange TypeYMax(const QString& text, const QString& minText);
    // A record window typed (Enter): a whole number above 1 is taken, any
    // other text refused and the box shows the chart's window again.
    TLogLimitChange TypeRecordWindow(const QString& text, int shownWindow) const;
    // Both limits 0, the axis fitted.
    void ResetY();
    // The marks toggled: true when they are shown now.
    bool ToggleMarks();
    bool MarksShown() const { return marksShown_; }
    // The marks stay as they were (a toggle then gives them back).
    void KeepMarks() { marksShown_ = !marksShown_; }

private:
    // The exposure controls locked (during a run) or free.
    void LockExposureControls(bool lock);
    // Every set-up control enabled or locked, the exposure controls with them.
    void EnableSettings(bool on);
    void setRunButtons(bool on);
    void takeSchedule();
    void showRemainingCount(std::int32_t count);
    void showRemainingTime();
    TLogLimitChange limit(bool isMin, std::optional<double> value, const QString& otherText,
                          bool chosen);

    // What the counters of the page stand at: the run's or the log's.
    struct TCounters {
        double IntervalSeconds = 0.0;
        std::int32_t SampleCount = 0, RemainingSeconds = 0, RemainingCount = 0;
        QString IntervalText, TotalCountsText, RemainCountsText, TotalTimeText, RemainText;
    };
    TCounters counters() const;
    void setCounters(const TCounters& c);

    TLogPageView view_;
    TLogSchedule schedule_;
    // The schedule's boxes before a loaded log showed its own; Delete shows
    // them again.
    std::optional<TLogScheduleBoxes> boxesBeforeLoad_;
    // The boxes and counters as a hand-over found them.
    TLogScheduleBoxes handOverBoxes_;
    TCounters handOverCounters_;
    // What the last hand-over left in the boxes, and the user's schedule it
    // could not keep (userScheduleCut_).
    TLogScheduleBoxes handedSchedule_;
    TLogScheduleBoxes userSchedule_;
    bool userScheduleCut_ = false;
    int scheduleWarnings_ = 0;
    int scheduleNotices_ = 0;

    bool connected_ = false;
    std::uint8_t illuminance_ = 0;
    std::uint8_t special_ = 0;
    bool autoExposure_ = true;
    std::int32_t exposure_ = 100;
    // The user's last choice (ChooseExposure).
    bool chosenAutomatic_ = true;
    QString chosenExposure_;
    bool chosenLongExposure_ = false;

    // Where the run stands.
    bool running_ = false;
    bool logFinished_ = false;  // a run ended or a log was loaded: Delete first
    bool firstStart_ = true;    // the scheduler was never started
    // No sample since the page began or the log was deleted (the stopwatch
    // has not run).
    bool firstSamplePending_ = true;
    bool sampleTakenThisRun_ = false;
    bool endPending_ = false;  // the last sample is in; the end check follows
    bool connectionLost_ = false;
    bool unsaved_ = false;  // samples taken since the log was last saved or loaded
    int outsideFiles_ = 0;  // of those, the ones no temporary log file holds
    std::int32_t nextRecord_ = 1;
    // Before a run the run's duration, then the countdown from the first sample.
    std::int32_t remainingSeconds_ = 60;
    std::int32_t durationAtFirstSample_ = 0;
    double intervalSeconds_ = 0.0;
    std::int32_t sampleCount_ = 10;    // the samples the run still takes
    std::int32_t remainingCount_ = 0;  // shown as the samples left

    // The chart's view.
    std::int32_t xWindow_ = 20;  // the record window
    bool marksShown_ = false;
    bool fixedY_ = false;
    // The value axis limits last taken, and the entries the boxes had when
    // they got the focus.
    double yMin_ = 0.0;
    double yMax_ = 0.0;
    int yMinIndex_ = 0;
    int yMaxIndex_ = 0;
};
