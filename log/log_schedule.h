// The data-logging page's schedule: the set-up boxes (interval with its
// unit, total time with its unit, sample count) turned into the capture
// interval in seconds, the number of samples and the run duration, with
// their limits (an interval of at most 30 days, at most 10000 samples) and
// input checks. Widget-free: the boxes are held as lists with a selection or
// a typed text; the page mirrors them into its combo boxes.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

// v cut toward 0 to a 32-bit whole number, held at its limits (NaN: the lowest).
std::int32_t LogTruncToInt32(double v);

// An editable combo box: entries, the selected entry (-1 when a number was
// typed) and the text shown.
struct TLogBox {
    QStringList Items;
    int Index = -1;
    QString Text;

    void SetItems(const QStringList& items);
    // Selects entry i (ignored outside the list).
    void Select(int i);
    // A typed text (no selection).
    void Type(const QString& text);
    QString Selected() const {
        return Index >= 0 && Index < Items.size() ? Items[Index] : QString();
    }
};

class TLogSchedule {
public:
    // Tells the user: a box titled by the key titleKey whose text is prefix
    // followed by the text of the key textKey (prefix may be empty).
    std::function<void(const char* titleKey, const QString& prefix, const char* textKey)> Warn;
    // A plain message: the text of the key textKey.
    std::function<void(const char* textKey)> Notice;

    int Mode = 0;  // 0 timer (interval and total time), 1 counter (interval and count)
    TLogBox Interval, Unit, TotalValue, TotalUnit, Count;

    double IntervalSeconds = 0.0;  // the capture period of the next run
    std::int32_t SampleCount = 0;
    std::int32_t RemainingSeconds = 0;  // before a run: the run duration
    std::int32_t CountRestore = 10;     // the last accepted count
    QString IntervalLabel;              // interval text, a blank and the unit entry

    TLogSchedule();

    // The unit and value lists for an exposure value (us for long-exposure
    // instruments, else ms) and mode, then the interval list and the schedule.
    void FillUnitLists(std::int32_t exposure, bool automatic, bool longExposure);
    // The interval entries of the selected unit, entry 0 selected, then the
    // schedule.
    void FillIntervalList();
    // Recomputes the schedule after any change of a set-up box.
    void Update();
    // The count box's check on Enter: a count that is not a whole number
    // above 0 is refused, saying which ("M_NOT_A_NUMBER",
    // "M_NOT_A_WHOLE_NUMBER", "M_VIEW_INPUT_POSITIVE_INTEGER"), and the box
    // shows the last accepted count again; then the schedule. False when
    // refused.
    bool CheckCount();

    // Seconds of a text such as "5  sec": the number ahead of the unit times
    // the factor of its last character; -1 (and a warning) when unreadable.
    double TextToSeconds(const QString& text);
    // "hh:mm:ss", or "dd day hh:mm:ss" from 24 hours on.
    static QString DurationText(std::int32_t seconds);

    // The boxes showing the schedule a log was taken with: `intervalSeconds`
    // between `samples` samples. The interval and the total time each in the
    // largest unit of its list that holds it whole, an entry where one
    // matches; the count box the samples. A box pair whose list holds its
    // time in no unit (half a second without " ms") keeps what it showed.
    // The schedule's numbers are not recomputed (Update does, later).
    void ShowTaken(double intervalSeconds, std::int32_t samples);

private:
    void fillIntervalItems();
    bool boxUsable(const TLogBox& box) const;
    bool checkBox(TLogBox& box);
    double intervalSecondsOf(bool digitsOnly);
    std::int32_t computeSampleCount();
    std::int32_t computeTotalSeconds();
    void limitSampleCount();
    void warn(const char* titleKey, const QString& prefix, const char* textKey);
    // The last accepted texts of the interval and total time boxes.
    QString intervalInForce_ = QStringLiteral("1");
    QString totalInForce_ = QStringLiteral("1");
};
