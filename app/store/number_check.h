// Checks and clean-ups of number texts typed by the user or read from files,
// and the one reading of numbers the user types. Nothing here depends on the
// process locale: a decimal point and a decimal comma are read alike.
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

// A whole number typed by the user (blanks around it allowed, an optional
// leading '-') that fits 64 bits; nothing else ("1,5" and "1e3" are none).
std::optional<std::int64_t> WholeNumberText(QStringView text);
// A decimal number typed by the user: blanks around it, an optional leading
// '-', digits with at most one decimal point or decimal comma ("2500.5",
// "2500,5", ".5", "5."); no sign '+', exponent, group separator or any other
// character.
std::optional<double> DecimalNumberText(QStringView text);
// DecimalNumberText of the text ahead of one of `units` ("2500,5 us",
// "12nm", "250 ms"; compared without regard to case, blanks between number
// and unit allowed); a text without a unit is read whole. `unitTyped`, when
// given, receives the index in `units` of the unit the text ends in, or -1.
std::optional<double> DecimalNumberBeforeUnit(QStringView text,
                                              std::initializer_list<QStringView> units,
                                              int* unitTyped = nullptr);
// A number rounded to the nearest whole one (halves away from zero) and held
// within the int range.
int NearestWhole(double value);

// Digits with at most one '.' or ',' anywhere, after an optional leading '-';
// a negative number must end in a digit. A null text counts as empty.
bool IsFloatText(QStringView text);
