// Number texts shared by every layer: the check of an 8-bit number text and
// the fixed-decimal formatters. Nothing here depends on the process locale:
// every formatter takes the decimal separator from its caller.
#pragma once

#include <string>
#include <string_view>

// Digits with at most one '.' or ',' that is neither first nor last, and an
// optional leading '-' (which may stand alone). Null counts as empty.
bool IsFloatTextA(const char* text);

// Formatters. Each formats a 32-bit value with a fixed number of decimals
// (half away from zero at the last decimal, on the value's 18-digit decimal
// expansion) and writes the text into out, which it returns. NaN gives
// "NAN", infinities "INF" and "-INF"; a value that rounds to zero carries no
// minus sign.
std::string& FormatFixed0(std::string& out, float value, char decimalSeparator);
std::string& FormatFixed1(std::string& out, float value, char decimalSeparator);
std::string& FormatFixed2(std::string& out, float value, char decimalSeparator);
std::string& FormatFixed3(std::string& out, float value, char decimalSeparator);
std::string& FormatFixed4(std::string& out, float value, char decimalSeparator);
std::string& FormatFixed5(std::string& out, float value, char decimalSeparator);
std::string& FormatFixed6(std::string& out, float value, char decimalSeparator);
// Decimals by the signed value: below 1 four, below 10 three, below 100 two,
// below 1000 one, otherwise none.
std::string& FormatFloatAuto(std::string& out, float value, char decimalSeparator);
// Decimals by the truncated magnitude n: n above 100 none, 10..100 one,
// 1..9 two, 0 four.
std::string& FormatFloatCoarse(std::string& out, float value, char decimalSeparator);
// General form: up to 15 significant digits without trailing zeros, in
// exponent form ("1.49999996210681E-05") when the decimal exponent is below
// -4 or not below 15, the value widened to double first (0.1f gives
// "0.100000001490116"). NaN and infinities as in the fixed forms.
std::string& FormatGeneral(std::string& out, float value, char decimalSeparator);
// A value by a display pattern of the form "#,##0.###": a ',' in the whole
// part groups its digits by three with groupSeparator (none when it is 0);
// each '0' after the point is a decimal always shown, each '#' one shown
// unless it is a trailing zero (the point goes with the last decimal). The
// whole part shows at least one digit. Rounding, NaN and infinities as in
// the fixed forms.
std::string& FormatPattern(std::string& out, float value, std::string_view pattern,
                           char decimalSeparator, char groupSeparator);
// Decimal digits of an integer, with a leading "-" for negatives.
std::string& FormatInteger(std::string& out, long long value);
