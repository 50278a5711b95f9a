// Every box a user types a number into, each with the routine that reads
// it, against the same texts on a German, a French, an English and a Swiss
// system: one reading of a typed number (the system's own separators and
// digit groups first, then the other decimal separator), and one message per
// fault (no number, no whole number, out of the box's range).

#include <gtest/gtest.h>

#include <QLocale>
#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include "app/store/number_check.h"
#include "app/window/device_page_rules.h"
#include "binning/bin_editor_rules.h"
#include "binning/bin_page_rules.h"
#include "binning/capture_page_rules.h"
#include "binning/checker_rules.h"
#include "dialogs/pfd_band_rules.h"
#include "dialogs/settings_dialog_rules.h"
#include "log/log_page_rules.h"
#include "log/log_schedule.h"
#include "pages/shared/exposure_range.h"
#include "pages/spectrum/spectrum_rules.h"
#include "pages/transmission/transmission_rules.h"
#include "pages/view/view_capture_rules.h"
#include "support/default_locale_scope.h"

namespace {

// What a box made of a typed text.
struct TAnswer {
    // The four outcomes the test compares. Every box routine and expected() reduce their result to
    // one of these, so boxes with different message formats can be compared by kind alone.
    enum TKind { Taken, NotNumber, NotWhole, OutOfRange };
    TKind Kind = NotNumber;
    // Meaningful only for Taken; the test compares it only when both the got and the wanted answer
    // are Taken.
    double Value = 0;  // Taken
};

TAnswer taken(double value) { return {TAnswer::Taken, value}; }

// The fault a box's message names: its "not a number" key, its "not a whole
// number" key, or any other refusal (the range, or "above 0").
TAnswer refusedWith(const QString& key) {
    // Each box family has its own key for the same fault, so these keys all fold into NotNumber.
    // Any key not listed here, including a range key or the literal "range", falls through to
    // OutOfRange.
    if (key == u"M_NOT_A_NUMBER" || key == u"M_SET_NOT_A_NUMBER" || key == u"M_ELPS_DATA_NO_FLOAT")
        return {TAnswer::NotNumber};
    if (key == u"M_NOT_A_WHOLE_NUMBER" || key == u"M_SET_NOT_A_WHOLE_NUMBER" ||
        key == u"M_PFD_RANGE_NOT_A_NUMBER")
        return {TAnswer::NotWhole};
    return {TAnswer::OutOfRange};
}

// A message look-up that answers with the key: the first word of a built
// message is the key of its reason.
QString keyOnly(const QString& key) { return key; }
// section(' ', 0, 0) keeps the text before the first space, or the whole text when there is none.
// With keyOnly as the look-up, a message built as "KEY …" yields "KEY".
QString firstWord(const QString& text) { return text.section(u' ', 0, 0); }

// How a box turns the number read into what it takes.
enum class TForm {
    Decimal,    // the number as read
    Nearest,    // rounded to the nearest whole one (exposures, nanometres)
    Truncated,  // cut toward zero (the sync frequency)
    Whole,      // a whole number; any other is refused as not whole
};

struct TBox {
    const char* Name;
    TForm Form;
    // expected() checks the value against [Least, Most] inclusive, after rounding or truncation.
    // Example: "2500,5" in the transmission width box rounds to 2501, above 50, so it is
    // OutOfRange.
    double Least, Most;  // the range it takes
    // The box's unit, when it takes one after the number: 1 for
    // microseconds, 0.001 for milliseconds (a typed "2500 µs" is 2.5 ms).
    std::optional<double> MicrosecondsPerUnit;
    // Runs the box's own routine on the typed text and reduces its outcome to a TAnswer.
    std::function<TAnswer(const QString&)> Read;
};

// Shared by the exposure boxes. An accepted entry is taken as the int the box read; a refused one
// is classified by the first word of its message.
TAnswer exposureAnswer(int typed, bool accepted, const QString& message) {
    if (accepted) return taken(typed);
    return refusedWith(firstWord(message));
}

TAnswer exposureBox(const QString& text, bool illuminance, bool longExposure) {
    const TEnteredExposure entered =
        EnteredExposure(text, illuminance, longExposure, QStringLiteral("in force"));
    // The message is built from the value the box read, with keyOnly, so its first word is the key
    // that refusedWith classifies.
    return exposureAnswer(entered.Typed, entered.Accepted,
                          WrongExposureText(keyOnly, entered.Typed, illuminance, longExposure));
}

TAnswer viewExposure(const QString& text, bool longExposure) {
    TViewCaptureRules rules;
    // Only the third argument differs between the two view rows in kBoxes: false for the
    // millisecond box, true for the microsecond box.
    rules.SetDevices(1, true, longExposure, true);
    const TTypedExposure typed = rules.ExposureTyped(text);
    return exposureAnswer(typed.Value, typed.Accepted,
                          WrongExposureText(keyOnly, typed.Typed, true, longExposure));
}

TAnswer pageExposure(const QString& text) {
    // keyOnly makes each notice text start with its key, which exposureAnswer then reads.
    TBinPageRules rules(keyOnly);
    rules.SetDevice(true, true, 1, 0);
    const TExposureEntry entry = rules.EnterExposure(text, QStringLiteral("1000 us"));
    return exposureAnswer(entry.Exposure, entry.Accepted, entry.Notice.Text);
}

TAnswer transmissionExposure(const QString& text) {
    const TTransmTypedExposure typed =
        CheckTransmExposure(text, true, true, QStringLiteral("1000 us"));
    return exposureAnswer(typed.Value, typed.Accepted,
                          WrongExposureText(keyOnly, typed.Typed, true, true));
}

TAnswer averagingCount(const QString& text) {
    TViewCaptureRules rules;
    rules.SetDevices(1, true, false, true);
    const TViewCaptureStep step = rules.AveragedCapture(true, 100, text);
    // Go() means the capture would proceed with the count read; otherwise Refusal holds the key as
    // a C string.
    if (step.Go()) return taken(step.Averaging);
    return refusedWith(QLatin1String(step.Refusal));
}

TAnswer absMaximum(const QString& text) {
    // A value from PositiveNumber is taken as is. Otherwise MaxValueRefusal gives the key that
    // refusedWith classifies.
    if (const std::optional<float> v = TSptmPageRules::PositiveNumber(text)) return taken(*v);
    return refusedWith(QLatin1String(TSptmPageRules::MaxValueRefusal(text)));
}

// Shared by the two log page boxes: a taken change keeps its value, a refused one is classified by
// its message text.
TAnswer logAnswer(const TLogLimitChange& change) {
    if (change.Taken) return taken(change.Value);
    return refusedWith(QLatin1String(change.Message.Text));
}

TAnswer logYMaximum(const QString& text) {
    TLogPageRules rules;
    return logAnswer(rules.TypeYMax(text, QStringLiteral("0")));
}

TAnswer logRecordWindow(const QString& text) {
    const TLogPageRules rules;
    return logAnswer(rules.TypeRecordWindow(text, 60));
}

// The schedule's boxes: the key of the first warning, if any.
struct TScheduleRun {
    TLogSchedule Schedule;
    QString Warning;
    // Warn is installed before the lists are filled, so anything warned during setup lands in
    // Warning and is then cleared below.
    TScheduleRun() {
        Schedule.Warn = [this](const char*, const QString&, const char* key) {
            // Only the first key is kept, so the earliest warning of a run decides the fault.
            if (Warning.isEmpty()) Warning = QLatin1String(key);
        };
        Schedule.Notice = [](const char*) {};
        Schedule.FillUnitLists(100, false, false);
        // Selecting " sec" makes the interval box read seconds, matching the 1..2592000 range of
        // its row.
        Schedule.Unit.Select(static_cast<int>(Schedule.Unit.Items.indexOf(QStringLiteral(" sec"))));
        Schedule.FillIntervalList();
        // Clears warnings raised while setting up, so only the typed text's warnings count.
        Warning.clear();
    }
};

TAnswer logInterval(const QString& text) {
    TScheduleRun run;
    run.Schedule.Interval.Type(text);
    // The typed interval is checked only by Update(); a warning during it means refusal, otherwise
    // IntervalSeconds holds what was taken.
    run.Schedule.Update();
    if (!run.Warning.isEmpty()) return refusedWith(run.Warning);
    return taken(run.Schedule.IntervalSeconds);
}

TAnswer logCount(const QString& text) {
    TScheduleRun run;
    run.Schedule.Mode = 1;
    run.Schedule.Count.Type(text);
    // A failed CheckCount is classified by its first warning; an accepted count is read back from
    // CountRestore.
    if (!run.Schedule.CheckCount()) return refusedWith(run.Warning);
    return taken(run.Schedule.CountRestore);
}

TAnswer checkerLimit(const QString& text) {
    // The checker limit has no separate range or whole-number refusal: every rejected text counts
    // as NotNumber.
    if (!IsLimitText(text)) return {TAnswer::NotNumber};
    // As the settings file keeps it: plain, with a decimal point.
    return taken(LimitTextForFile(text).toDouble());
}

TAnswer transmissionWidth(const QString& text) {
    const TTransmTypedWidth typed = CheckTransmWidth(text);
    if (typed.Accepted) return taken(typed.Width);
    // Any refusal that is not NotNumber counts as a range fault.
    return {typed.NotNumber ? TAnswer::NotNumber : TAnswer::OutOfRange};
}

TAnswer transmissionCentre(const QString& text) {
    const TTransmTypedBand typed = CheckTransmBand(text, QStringLiteral("10"), 510, 400000);
    // The centre's NotNumber is checked before its range, so a text with both faults reports
    // NotNumber.
    if (typed.CentreNotNumber) return {TAnswer::NotNumber};
    if (typed.CentreOutside) return {TAnswer::OutOfRange};
    return taken(typed.Centre);
}

TAnswer transmissionRangeEnd(const QString& text) {
    int value = 0;
    if (ReadWholeNumber(text, &value)) return taken(value);
    // WholeNumberFault returns null when the text is a whole number outside the range. Passing
    // "range" then falls through to OutOfRange in refusedWith.
    return refusedWith(QLatin1String(WholeNumberFault(text) ? WholeNumberFault(text) : "range"));
}

TAnswer settingsField(const QString& text, QString TSettingsEntry::*field) {
    // All the other fields keep values the parser accepts, so a refusal can come only from the
    // field the test typed into.
    TSettingsEntry entry{QStringLiteral("1"), QStringLiteral("60"), QStringLiteral("500"),
                         QStringLiteral("1"), QStringLiteral("1"),  QStringLiteral("0"),
                         QStringLiteral("0")};
    // The pointer to member chooses which field gets the text; the same pointer picks the value
    // read back below.
    entry.*field = text;
    QString bad;
    bool notNumber = false;
    bool notWhole = false;
    const std::optional<TSettingsValues> v = ParseSettingsEntry(entry, &bad, &notNumber, &notWhole);
    if (v) {
        if (field == &TSettingsEntry::Averaging) return taken(v->Averaging);
        if (field == &TSettingsEntry::Frequency) return taken(v->Frequency);
        return taken(v->PrescanLevel);
    }
    // notNumber takes precedence over notWhole; with neither flag set, the refusal is a range
    // fault.
    return {notNumber ? TAnswer::NotNumber : (notWhole ? TAnswer::NotWhole : TAnswer::OutOfRange)};
}

TAnswer pfdBandStart(const QString& text) {
    const TPfdBandCheck check = CheckPfdBand(text, QStringLiteral("2000000"), 1, 2000000);
    switch (check.Outcome) {
        case TPfdBandCheck::Accepted:
            return taken(check.Start);
        case TPfdBandCheck::NotANumber:
            return {TAnswer::NotNumber};
        case TPfdBandCheck::NotWhole:
            return {TAnswer::NotWhole};
        // A start outside the spectrum and a reversed band both count as OutOfRange.
        case TPfdBandCheck::OutOfSpectrum:
        case TPfdBandCheck::Reversed:
            break;
    }
    return {TAnswer::OutOfRange};
}

TAnswer spdGain(const QString& text) {
    const TTypedSpdGain typed = ParseSpdGain(text);
    if (typed.Accepted()) return taken(typed.Value);
    // Number set means the text was read but fell outside the gain's range.
    return {typed.Number ? TAnswer::OutOfRange : TAnswer::NotNumber};
}

TAnswer ellipseAxis(const QString& text) {
    TBinEditorTable table;
    // The typed text fills the fourth field; the others are fixed, so only this field can cause a
    // refusal.
    BinEllipseTexts typed{u"3000", u"0.3", u"0.3", text.toStdU16String(), u"0.01", u"0"};
    const TBinEditNotice notice = table.AddEllipse(typed);
    // Success is detected by the table gaining exactly one ellipse, whose A is the value read.
    if (table.Ellipses.size() == 1) return taken(table.Ellipses.front().A);
    return refusedWith(QLatin1String(notice.Text));
}

// The test runs every row against every text on every system; each row's Form, Least, Most and
// unit define what expected() predicts.
const TBox kBoxes[] = {
    {"view exposure (ms)", TForm::Nearest, 6, 1000, 0.001,
     [](const QString& t) { return viewExposure(t, false); }},
    {"view exposure (us)", TForm::Nearest, 300, 1000000, 1,
     [](const QString& t) { return viewExposure(t, true); }},
    {"log exposure", TForm::Nearest, 300, 1000000, 1,
     [](const QString& t) { return exposureBox(t, true, true); }},
    {"TM-30 exposure (ms)", TForm::Nearest, 6, 20000, 0.001,
     [](const QString& t) { return exposureBox(t, false, false); }},
    {"transmission exposure", TForm::Nearest, 300, 1000000, 1, transmissionExposure},
    {"checker and binning exposure", TForm::Nearest, 300, 1000000, 1, pageExposure},
    {"averaged capture count", TForm::Whole, 1, 2147483647, {}, averagingCount},
    {"ABS maximum", TForm::Decimal, 1e-30, 3e38, {}, absMaximum},
    {"log Y maximum", TForm::Decimal, 1e-30, 3e38, {}, logYMaximum},
    {"log record window", TForm::Whole, 2, 2147483647, {}, logRecordWindow},
    {"log interval (sec)", TForm::Whole, 1, 2592000, {}, logInterval},
    {"log count", TForm::Whole, 1, 2147483647, {}, logCount},
    {"checker limit", TForm::Decimal, -3e38, 3e38, {}, checkerLimit},
    {"transmission width", TForm::Nearest, 1, 50, {}, transmissionWidth},
    {"transmission centre", TForm::Nearest, 520, 399990, {}, transmissionCentre},
    {"transmission range end", TForm::Whole, 0, 999999999, {}, transmissionRangeEnd},
    {"Setting: average times",
     TForm::Whole,
     1,
     kMaxAveraging,
     {},
     [](const QString& t) { return settingsField(t, &TSettingsEntry::Averaging); }},
    {"Setting: sync frequency",
     TForm::Truncated,
     1,
     10000,
     {},
     [](const QString& t) { return settingsField(t, &TSettingsEntry::Frequency); }},
    {"Setting: prescan level",
     TForm::Decimal,
     0,
     3e38,
     {},
     [](const QString& t) { return settingsField(t, &TSettingsEntry::PrescanLevel); }},
    {"PFD band start", TForm::Whole, 1, 2000000, {}, pfdBandStart},
    {"SPD gain", TForm::Decimal, 0.0001, 10000, {}, spdGain},
    {"bin editor ellipse axis", TForm::Decimal, 1e-30, 1, {}, ellipseAxis},
};

// The number each text is on each system, when it is one. "2500 µs" is a
// number only before a box's time unit (in microseconds here).
struct TText {
    const char16_t* Text;
    // An empty optional means the text is not a number on that system.
    std::optional<double> German, French, English, Swiss;
    // Set when the text carries a time unit, which counts only in a box with MicrosecondsPerUnit.
    bool TimeUnit = false;
};
// A Swiss system groups with an apostrophe ("1’000"), which the keyboard
// types as "1'000".
const TText kTexts[] = {
    {u"300.000", 300000, 300, 300, 300},
    {u"1.000", 1000, 1, 1, 1},
    {u"1 000", {}, 1000, {}, {}},
    {u"1\u00a0000", {}, 1000, {}, {}},
    {u"1\u202f000", {}, 1000, {}, {}},
    {u"1,000", 1, 1, 1000, 1},
    {u"1'000", {}, {}, {}, 1000},
    {u"1\u2019000", {}, {}, {}, 1000},
    {u"1'000.5", {}, {}, {}, 1000.5},
    {u"2500,5", 2500.5, 2500.5, 2500.5, 2500.5},
    {u"2500.5", 2500.5, 2500.5, 2500.5, 2500.5},
    {u"+500", 500, 500, 500, 500},
    {u"5e2", {}, {}, {}, {}},
    {u",5", 0.5, 0.5, 0.5, 0.5},
    {u"5,", 5, 5, 5, 5},
    {u"+3", 3, 3, 3, 3},
    {u"1,5", 1.5, 1.5, 1.5, 1.5},
    {u"0.312", 0.312, 0.312, 0.312, 0.312},
    {u"2500 \u00b5s", 2500, 2500, 2500, 2500, true},
    {u"2500 \u03bcs", 2500, 2500, 2500, 2500, true},
    {u"1.2.3", {}, {}, {}, {}},
    {u"abc", {}, {}, {}, {}},
    {u"", {}, {}, {}, {}},
};

TAnswer expected(const TBox& box, const TText& text, std::optional<double> number) {
    // Example: "2500 µs" in a millisecond box becomes 2.5. Nearest rounds it to 3, below 6, so it
    // is OutOfRange; in a microsecond box it stays 2500 and is taken.
    if (text.TimeUnit) {
        if (!box.MicrosecondsPerUnit) return {TAnswer::NotNumber};
        number = *number * *box.MicrosecondsPerUnit;
    }
    if (!number) return {TAnswer::NotNumber};
    double v = *number;
    switch (box.Form) {
        case TForm::Nearest:
            v = std::round(v);
            break;
        case TForm::Truncated:
            v = std::trunc(v);
            break;
        case TForm::Whole:
            // The whole-number check comes before the range check, so a fractional value out of
            // range reports NotWhole.
            if (v != std::trunc(v)) return {TAnswer::NotWhole};
            break;
        case TForm::Decimal:
            break;
    }
    // Both bounds are inclusive.
    if (v < box.Least || v > box.Most) return {TAnswer::OutOfRange};
    return taken(v);
}

std::string kindName(TAnswer::TKind kind) {
    // Indexed by TKind, so the order must match the enum. Strings make a failed EXPECT_EQ print
    // readable kinds.
    const char* names[] = {"taken", "not a number", "not a whole number", "out of range"};
    return names[kind];
}

TEST(TypedNumbers, EveryBoxReadsATextAsTheSystemWritesNumbersThenWithTheOtherSeparator) {
    const struct {
        const char* Locale;
        // A pointer to member that selects the column of kTexts matching this system.
        std::optional<double> TText::*Number;
    } systems[] = {
        {"de_DE", &TText::German},
        {"fr_FR", &TText::French},
        {"en_US", &TText::English},
        {"de_CH", &TText::Swiss},
    };
    for (const auto& system : systems) {
        // The scope object is built from this system's locale and lives for the loops inside this
        // iteration.
        const TDefaultLocaleScope scope{QLocale(QString::fromLatin1(system.Locale))};
        for (const TBox& box : kBoxes) {
            for (const TText& text : kTexts) {
                const QString typed = QString::fromUtf16(text.Text);
                // The trace names the locale, the box and the text, so a failure shows which of
                // the combinations broke.
                SCOPED_TRACE(std::string(system.Locale) + ", " + box.Name + ", \"" +
                             typed.toStdString() + "\"");
                const TAnswer want = expected(box, text, text.*system.Number);
                const TAnswer got = box.Read(typed);
                EXPECT_EQ(kindName(got.Kind), kindName(want.Kind));
                if (got.Kind == TAnswer::Taken && want.Kind == TAnswer::Taken) {
                    // Compared as floats, so a reader that yields a float (such as PositiveNumber)
                    // matches the double expectation within float precision.
                    EXPECT_FLOAT_EQ(static_cast<float>(got.Value), static_cast<float>(want.Value));
                }
            }
        }
    }
}

}  // namespace
