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
// language file, whose text takes the line as %1 and the named texts as %2,
// %3 and %4), the line counted from 1 (0: the file as a whole) and the texts
// as the file holds them (8-bit).
struct TLineRefusal {
    std::string Key;  // empty: nothing refused
    long long Line = 0;
    std::string First;
    std::string Second;
    std::string Third = {};  // a third named text (%4)
};

// A refusal of line `line` for `key`; the named texts are cut to 40 bytes.
// A number cell refused as no number ("M_READ_LINE_NUMBER" naming the cell
// first, "M_LOG_LINE_NOT_NUMBER" second) that reads two ways in a file that
// did not decide (CellReadsTwoWays) is refused as such instead
// ("M_READ_LINE_TWO_WAYS", "M_LOG_LINE_TWO_WAYS"); one written with the
// other separator than the file's number cells decided
// (CellContradictsMark) names the line that decided ("M_READ_LINE_MARK"
// second, "M_LOG_LINE_MARK" third).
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
// once, from its number cells that read only one way ("0.447542", "12,5",
// "1,269.000"): TDecimalMarkVote. A text cell (an ID "2.5", a memo, a
// serial number, a time) never decides.
enum class TDecimalMark : char { Unknown = 0, Point = '.', Comma = ',' };

// What the cell says of its file's decimal separator: Unknown for a cell
// that holds no number, none with a separator or one that reads two ways.
TDecimalMark DecimalMarkOfCell(std::string_view cell);
// The mark of the first cell of the text's lines (cells split at TABs, lines
// at CR and LF) that says one; Unknown when none does. For a text whose
// cells are numbers and titles only (a bin table, a transmittance table, a
// two-column spectrum import); a file with text cells (an ID, a memo)
// decides with TDecimalMarkVote.
TDecimalMark DecimalMarkOfText(std::string_view text);

// The decimal mark of a file, decided by the first of its number cells (a
// key's value, a spectrum value, a quantity column's cell) that reads only
// one way; the reader gives it only those cells, after it split each row by
// its column separator. A cell read later with the other separator is
// refused (TDecimalMarkScope with the line), so two number cells that
// disagree refuse the file naming both lines.
class TDecimalMarkVote {
public:
    // A number cell of line `line` (counted from 1).
    void Add(std::string_view cell, long long line);
    // A mark the file's form says on line `line`: a row whose cells are split
    // at a comma writes its numbers with the point.
    void Add(TDecimalMark mark, long long line);
    TDecimalMark Mark() const { return mark_; }
    // The line that decided (0: none did).
    long long Line() const { return line_; }

private:
    TDecimalMark mark_ = TDecimalMark::Unknown;
    long long line_ = 0;
};

// While it lives, ReadNumberCell on this thread reads a cell that reads two
// ways by mark (the other separator a digit group). Scopes nest; without
// one, or with Unknown, such a cell is no number. A reader opens one for
// the file it reads, on each thread that reads it. With the line of the
// cell that decided (decidedAt above 0, as TDecimalMarkVote gives it), a
// cell written with the other separator ("1.234,5" or "0,5" where the
// point was decided) is no number either: it is refused
// (CellContradictsMark), never read by its own shape.
class TDecimalMarkScope {
public:
    explicit TDecimalMarkScope(TDecimalMark mark, long long decidedAt = 0);
    explicit TDecimalMarkScope(const TDecimalMarkVote& vote)
        : TDecimalMarkScope(vote.Mark(), vote.Line()) {}
    ~TDecimalMarkScope();
    TDecimalMarkScope(const TDecimalMarkScope&) = delete;
    TDecimalMarkScope& operator=(const TDecimalMarkScope&) = delete;

private:
    TDecimalMark before_;
    long long beforeLine_;
};
// The mark of the thread's innermost scope (Unknown without one).
TDecimalMark CurrentDecimalMark();
// The line of the number cell that decided it (0: the mark binds no cell
// written the other way).
long long CurrentDecimalMarkLine();

// The cell is a number written with the other separator than the one the
// thread's file decided from a number cell: it is refused naming that line.
bool CellContradictsMark(std::string_view cell);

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

// The order of day and month in a date written with slashes ("5/03/2024"):
// decided once per file, by a date whose first or second part is above 12,
// else the system's short-date order (the reader gives it); Unknown where
// neither says.
enum class TDateOrder : char { Unknown, DayFirst, MonthFirst };
// The order one time cell says: Unknown for any other cell, or one whose
// parts both lie at or below 12.
TDateOrder DateOrderOfCell(std::string_view cell);
// While it lives, ReadTimeCell on this thread reads a slash date by order.
class TDateOrderScope {
public:
    explicit TDateOrderScope(TDateOrder order);
    ~TDateOrderScope();
    TDateOrderScope(const TDateOrderScope&) = delete;
    TDateOrderScope& operator=(const TDateOrderScope&) = delete;

private:
    TDateOrder before_;
};

// A time cell as the program keeps it, "yyyy/mm/dd_hh:nn:ss", from the
// forms a spreadsheet writes a date and time in: "2024/03/05 14:07:09",
// "2024-03-05 14:07", "05.03.2024 14:07:09", "05.03.24 14:07",
// "3/5/2024 2:07:09 PM", "25/03/24 14:07" (a time without seconds at 0
// seconds), a date serial with its time as a fraction of the day
// ("45356.59", days from 1899-12-30, read by the thread's decimal mark). A
// date with dots or dashes is day first; one with slashes takes the order
// of the thread's TDateOrderScope, and where that is Unknown the order its
// own parts allow (a part above 12). The program's own form is checked for
// its digits and ranges; any other text of at most 19 bytes that is no date
// or time ("null", "20240305140709") is kept as it is. False for a date
// without its time, a bare time ("14:07"), a slash date that reads two ways or whose parts
// contradict the scope's order, a date or time out of range, and any other text longer than the
// field: never a cut or a wrong time.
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
