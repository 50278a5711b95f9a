// Texts of workbook cells that do not depend on the container: numbers,
// dates and times, and the number formats that make a number a date.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Characters of a cell's text that the import keeps.
constexpr std::size_t kWorkbookCellChars = 127;

// Display text of a number cell: the shortest decimal that reads back as the
// value, at most 15 significant digits, in fixed notation ("0.0000001",
// "1E20" as "100000000000000000000"); whole numbers without decimals. A
// number whose fixed text would pass kWorkbookCellChars characters (from
// 1E127 on, and the tiniest) is written in exponent form as a spreadsheet
// shows it ("1E+300", "1.5E-300").
std::string WorkbookNumberText(double value);

// Display text of a date or time cell, as the .xls reader gives it:
// "YYYY-MM-DD", "HH:MM:SS" (to the nearest second) or both with a blank
// between. serial counts days from the workbook's epoch (1900 with its
// 29 February, or 1904); one outside the years up to 9999 or negative gives
// its number text.
std::string WorkbookDateText(double serial, bool date1904, bool withDate, bool withTime);

// What a number format shows of a number.
enum class TNumberFormatKind { Number, Date, Time, DateTime };
// The kind of a built-in number format (its id).
TNumberFormatKind BuiltInFormatKind(int id);
// A format code's kind: date parts (y, d, or m without hours or seconds),
// time parts (h, s, elapsed [h] [m] [s]); quoted and escaped characters and
// other bracketed parts (colours, conditions) are no parts; the first
// section decides.
TNumberFormatKind FormatCodeKind(std::string_view code);
