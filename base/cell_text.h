// Cells and lines of the tables a spreadsheet saves as text: a cell with
// blanks around it, a number with a decimal point or comma and an optional
// exponent, lines ended by CR LF, LF or CR. And the reason a reader gives
// for a file it refuses, naming the line. Nothing here depends on the
// process locale.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Why a reader refused a file: the key of its message ("M_..." of the
// language file, whose text takes the line as %1 and the two named texts as
// %2 and %3), the line counted from 1 (0: the file as a whole) and the texts
// as the file holds them (8-bit).
struct TLineRefusal {
    std::string Key;  // empty: nothing refused
    long long Line = 0;
    std::string First;
    std::string Second;
};

// A refusal of line `line` for `key`; the named texts are cut to 40 bytes.
TLineRefusal RefuseLine(std::string_view key, long long line, std::string_view first = {},
                        std::string_view second = {});

// The cell without the blanks and TABs around it.
std::string_view TrimCell(std::string_view cell);

// A number cell as a spreadsheet writes it: blanks (and TABs) around it
// dropped, digits with a decimal point or comma, an optional leading "-" or
// "+", an optional exponent ("4.16E+01", "1,5e-3"); at most 255 characters.
// The value is correctly rounded; one below the float range reads as 0, one
// beyond it is no number. False (value untouched) for an empty cell, a text,
// "nan", "inf", hexadecimal digits, digit groups, two signs or two numbers.
// Every reader reads its number cells with it.
bool ReadNumberCell(std::string_view cell, float& value);
// The same correctly rounded to double, for a cell whose value is converted
// before it becomes a float: the float reading decides what is a number (a
// value beyond the float range is none), and a value that reads as the float
// 0 is 0.
bool ReadNumberCell(std::string_view cell, double& value);

// Whether a lone CR ends the lines of the text: it holds no LF (a text whose
// lines end with CR alone). Where LFs end the lines, a lone CR is part of its
// line.
bool LoneCrEndsLines(std::string_view text);

// The line starting at pos, without its line end (CR LF or LF, and a lone CR
// where loneCr is true); pos moves to the start of the next line. At the
// text's end pos stays and the result is empty: call while pos < text.size().
std::string_view NextTextLine(std::string_view text, std::size_t& pos, bool loneCr);

// Whether the line holds nothing but blanks and TABs: an empty row as a
// spreadsheet saves it.
bool IsBlankLine(std::string_view line);
