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
// A number cell refused as no number ("M_READ_LINE_NUMBER" naming the cell
// first, "M_LOG_LINE_NOT_NUMBER" second) that reads two ways in a file that
// did not decide (CellReadsTwoWays) is refused as such instead
// ("M_READ_LINE_TWO_WAYS", "M_LOG_LINE_TWO_WAYS").
TLineRefusal RefuseLine(std::string_view key, long long line, std::string_view first = {},
                        std::string_view second = {});

// The cell without the blanks and TABs around it.
std::string_view TrimCell(std::string_view cell);

// A text cell without the blanks around its text ("KX-2773  " is
// "KX-2773"); a lone CR as a blank; a cell of one blank (the blank the program writes for a
// serial number or memo it has none of) is kept as it is.
std::string_view TrimTextCell(std::string_view cell);

// The decimal separator of a file's number cells. A spreadsheet writes a
// number with its system's separator and, where a cell is so formatted,
// digit groups with the other one ("22,191.5", "22.191,5"). A cell such as
// "22,191" reads two ways (a decimal, or 22191 in groups); the file decides,
// once, from its cells that read only one way ("0.447542", "12,5",
// "1,269.000"): DecimalMarkOfText.
enum class TDecimalMark : char { Unknown = 0, Point = '.', Comma = ',' };

// What the cell says of its file's decimal separator: Unknown for a cell
// that holds no number, none with a separator or one that reads two ways.
TDecimalMark DecimalMarkOfCell(std::string_view cell);
// The mark of the first cell of the text's lines (cells split at TABs, lines
// at CR and LF) that says one; Unknown when none does.
TDecimalMark DecimalMarkOfText(std::string_view text);

// While it lives, ReadNumberCell on this thread reads a cell that reads two
// ways by mark (the other separator a digit group). Scopes nest; without
// one, or with Unknown, such a cell is no number. A reader opens one for
// the file it reads, on each thread that reads it.
class TDecimalMarkScope {
public:
    explicit TDecimalMarkScope(TDecimalMark mark);
    ~TDecimalMarkScope();
    TDecimalMarkScope(const TDecimalMarkScope&) = delete;
    TDecimalMarkScope& operator=(const TDecimalMarkScope&) = delete;

private:
    TDecimalMark before_;
};
// The mark of the thread's innermost scope (Unknown without one).
TDecimalMark CurrentDecimalMark();

// The cell reads two ways and the thread's file did not decide which: it is
// refused with a message that says so (a reader's refusal names it rather
// than calling it no number).
bool CellReadsTwoWays(std::string_view cell);

// A number cell as a spreadsheet writes it: blanks (and TABs) around it
// dropped, digits with a decimal point or comma, digit groups of three with
// the other separator ("1,269.5", "1.269,5", "1,269,000"), an optional
// leading "-" or "+", an optional exponent ("4.16E+01", "1,5e-3"); at most
// 255 characters. A cell that reads two ways ("22,191") reads by the
// thread's decimal mark (TDecimalMarkScope) and is no number where it is
// Unknown: a digit group is never taken for a decimal. The value is
// correctly rounded; one below the float range reads as 0, one beyond it is
// no number. False (value untouched) for an empty cell, a text, "nan",
// "inf", hexadecimal digits, groups that are not of three digits, two signs
// or two numbers. Every reader reads its number cells with it.
bool ReadNumberCell(std::string_view cell, float& value);
// The same correctly rounded to double, for a cell whose value is converted
// before it becomes a float: the float reading decides what is a number (a
// value beyond the float range is none), and a value that reads as the float
// 0 is 0.
bool ReadNumberCell(std::string_view cell, double& value);

// TAB-separated text as a spreadsheet saves it: a cell that holds a quote, a
// TAB or a line break is written in quotes, its quotes doubled
// ("Lamp ""7"", kitchen"). Such a cell (a quote at its start, its closing
// quote followed by a TAB, a line end or the text's end) is taken without
// its quotes, each "" inside as one quote and each TAB, CR and LF inside as
// a blank (as LineText writes a text), so that it is one cell of one line.
// Any other quote is text. False, with out untouched, when the text holds
// no such cell: it is read as it is.
bool UnquoteTabCells(std::string_view text, std::string& out);
// A text cell as a spreadsheet writes one that UnquoteTabCells would read
// otherwise: a text beginning with a quote in quotes, its quotes doubled
// ("\"7\" lamp" is written "\"\"\"7\"\" lamp\""); any other text as it is. The
// text holds no TAB or line end (the writers write them as blanks).
std::string QuotedCellText(std::string text);

// The text with its quoted cells read so (UnquoteTabCells), in store while
// the view is used: the view of the text itself where it has none.
std::string_view UnquotedTabText(std::string_view text, std::string& store);

// A time cell as the program keeps it, "yyyy/mm/dd_hh:nn:ss", from the
// forms a spreadsheet writes a date and time in: "2024/03/05 14:07:09",
// "2024-03-05 14:07", "05.03.2024 14:07:09", "05.03.24 14:07",
// "3/5/2024 2:07:09 PM", "03/25/24 14:07" (a time without seconds at 0
// seconds). A date with slashes is month first with AM/PM, else the order
// its numbers allow (a day above 12). The program's own form, and any other
// text of at most 19 bytes ("null"), is kept as it is. False for a date
// without its time, a date and time that read two ways ("03/05/2024 14:07")
// or are no date, and any other text longer than the field: never a cut
// time.
bool ReadTimeCell(std::string_view cell, std::string& out);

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
