// Checks and clean-ups of number texts typed by the user or read from files.
#pragma once

#include <QString>
#include <QStringView>

// IsFloatTextA, the 8-bit check, is shared with the Qt-free libraries.
#include "colour/number_text.h"

// An exposure-time text with its three-character unit suffix ("500 ms",
// "1000 us") as an integer: the last three characters are dropped (texts of
// one or two characters stay whole) and the rest must be an optional sign and
// decimal digits within 32 bits; -1 otherwise.
int ParseExposureText(QStringView text);

// A leading '-' and the digits of text, at most 19 characters (further digits
// are dropped); "-50" when the text holds no digit. Writes out and returns it.
QString& ExtractDigits(QStringView text, QString& out);

// Digits with at most one '.' or ',' anywhere, after an optional leading '-';
// a negative number must end in a digit. A null text counts as empty.
bool IsFloatText(QStringView text);
