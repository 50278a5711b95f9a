// Checks and clean-ups of number texts typed by the user or read from files,
// and the one reading of numbers the user types, which follows the system's
// number format (the default QLocale) and takes the other decimal separator
// too.
#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <initializer_list>
#include <optional>

// IsFloatTextA, the 8-bit check, is shared with the Qt-free libraries.
#include "colour/number_text.h"

// An exposure-time text with its three-character unit suffix ("500 ms",
// "1000 us") as an integer: the last three characters are dropped (texts of
// one or two characters stay whole) and the rest must be an optional sign and
// decimal digits within 32 bits; -1 otherwise.
int ParseExposureText(QStringView text);

// A leading '-' and the digits of text, at most 19 characters (further digits
// are dropped); "-50" when the text holds no digit. Writes out and returns it.
// It drops every separator: never read a typed number with it (2500,5 would
// read 25005); the typed readers below keep the separator.
QString& ExtractDigits(QStringView text, QString& out);

// The one reading of a number the user types, in every box. The system's
// own way first: its decimal separator and its digit groups (on a German
// system "300.000" is 300000 and "2,5" is 2.5, on a French one "1 000" is
// 1000 with a blank, a no-break or a narrow no-break space between the
// groups, on an English one "1,000" is 1000); then the other separator as a
// decimal point, without groups ("2500.5" on a German system, "2500,5" on an
// English one). Blanks around the number, a leading '+' or '-', ".5" and "5."
// are taken; any other text is no number (an exponent too: "5e2" is none, as
// in every reader of the program's files). The system
// is the default QLocale. Files have their own readers: never read a file's
// number with these.
std::optional<double> DecimalNumberText(QStringView text);

// A typed number as the program keeps it past its box (settings, limits,
// schedules, bands): one form that every reader takes on every system, an
// optional '-', the whole digits typed, then a decimal point and the
// fraction's digits typed; no '+', no digit groups, no exponent ("10.000.000"
// typed on a German system is kept as "10000000", "0,0001" as "0.0001",
// ",5" as "0.5"). Empty for a text that is no number (DecimalNumberText).
QString KeptNumberText(QStringView typed);
// The number of a kept text, the same on every system: the kept form, and
// what earlier versions kept besides (a decimal comma, an exponent as in
// "1e+07" or "9.999999e-05"), with blanks around it. None for any other text
// (digit groups too: a kept text never holds them).
std::optional<double> KeptNumberValue(QStringView kept);
// A kept number shown again in the system's form, with the digits kept:
// the system's decimal separator and digit groups ("10000000" is
// "10.000.000" on a German system and "10,000,000" on an English one,
// "0.0001" is "0,0001" on a German one); a number kept with an exponent
// shows the shortest digits that read back as the same float. A text that
// KeptNumberValue does not read is given back as it stands. What it shows,
// DecimalNumberText reads back as the kept number.
QString ShownNumberText(QStringView kept);

// The whole-number form of the same reading.
struct TTypedWhole {
    enum TKind { NotNumber, NotWhole, Whole };
    TKind Kind = NotNumber;
    std::int64_t Value = 0;  // Whole: the number
    bool IsWhole() const { return Kind == Whole; }
};
TTypedWhole TypedWholeNumber(QStringView text);
// The message key a box shows for a text that is not a whole number:
// "M_NOT_A_NUMBER" or "M_NOT_A_WHOLE_NUMBER"; nullptr for a whole number.
const char* WholeNumberFault(QStringView text);
// The number of TypedWholeNumber when it is whole and fits 64 bits.
std::optional<std::int64_t> WholeNumberText(QStringView text);

// DecimalNumberText of the text ahead of one of `units` ("2500,5 us",
// "12nm", "250 ms"; compared without regard to case, blanks between number
// and unit allowed; the micro sign and the Greek mu are read as 'u', so
// "2500 µs" ends in "us"); a text without a unit is read whole. `unitTyped`,
// when given, receives the index in `units` of the unit the text ends in,
// or -1.
std::optional<double> DecimalNumberBeforeUnit(QStringView text,
                                              std::initializer_list<QStringView> units,
                                              int* unitTyped = nullptr);
// A number rounded to the nearest whole one (halves away from zero) and held
// within the int range.
int NearestWhole(double value);

// Digits with at most one '.' or ',' anywhere, after an optional leading '-';
// a negative number must end in a digit. A null text counts as empty.
bool IsFloatText(QStringView text);
