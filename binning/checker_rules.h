// What the pass/fail checker decides, without widgets: the value of a
// shown value label, the verdict of a row, the check of the limits before
// they are locked, the texts of the value labels and the limits read from
// the settings file.
#pragma once

#include <QString>
#include <QStringList>

struct TSPTankItem;

inline constexpr int kCheckerRows = 8;
// Section of the settings file that holds the checker's columns and terms.
inline constexpr char kCheckerSection[] = "CHK_INFO";

// The text up to the first of the unit letters 'K', '%', 'n', 'm', 'u'
// ("5234K" -> "5234", "100 ms" -> "100 ").
QString StripUnitLetters(const QString& text);
// The number a value label shows: the text without its unit, cut at its
// first blank ("100 ms" reads 100).
float CheckerLabelValue(const QString& labelText);

// The result mark of a row: none until the row has been checked against a
// measurement.
enum class TRowMark { None = 0, Cross = 1, Tick = 2 };

struct TCheckerRow {
    bool Ticked = false;
    QString Value;  // the value label's text
    QString Min;    // the limit boxes' texts
    QString Max;
};

// Verdict of one ticked row: a value label "N/A" or a limit that is not a
// number fails, else the value passes within min..max, both ends included.
bool RowPasses(const TCheckerRow& row);

// What keeps the terms from being locked or used, in the first row
// (0-based, ticked or not) that has a fault: a minimum or a maximum that is
// not a number, or a minimum that is not less than its maximum.
struct TTermsProblem {
    enum TKind { None, MinNotNumber, MaxNotNumber, MinNotBelowMax };
    TKind Kind = None;
    int Row = -1;
    // Min/MaxNotNumber: the limit is a number, only beyond what a limit
    // holds (LimitBeyondRange).
    bool Beyond = false;
};
// Whether a limit text is a number beyond what a limit holds (its size above
// kLimitMost, as a 40-digit number).
bool LimitBeyondRange(const QString& text);
// The largest size of a limit (what a float carries), as its range is shown.
inline constexpr double kLimitMost = 3.0e38;
TTermsProblem FirstTermsProblem(const TCheckerRow (&rows)[kCheckerRows]);
// The message of a problem, naming its row by the row's quantity name and,
// for a limit that is not a number, the limit's column caption after the
// page's "English only": "English only\nCCT, Max: " + notNumber,
// "CCT: " + minNotBelowMax; a limit beyond the range gets `beyond` (the
// range named) in place of notNumber. Empty for None.
QString TermsProblemText(const TTermsProblem& problem, const QString& rowName,
                         const QString& minCaption, const QString& maxCaption,
                         const QString& notNumber, const QString& minNotBelowMax,
                         const QString& beyond = QString());

// The value label after a capture: "N/A" when the item's field holds -999,
// else the value text of the named quantity (no unit); empty without an
// item (nothing measured yet).
QString ShownValueText(const QString& name, const TSPTankItem* item, char decimalSeparator);
// The value label after an evaluation: the value text of the named quantity
// followed by its unit ("5234K"); empty without an item.
QString EvaluatedValueText(const QString& name, const TSPTankItem* item, char decimalSeparator);

// The terms of one row as the settings file holds them.
struct TCheckerTerm {
    bool Ticked = true;
    QString Min = QStringLiteral("0");
    QString Max = QStringLiteral("1");
};
// Keys "CHK<k>STATE", "CHK<k>MIN", "CHK<k>MAX" (k from 1).
QString TermStateKey(int row);
QString TermMinKey(int row);
QString TermMaxKey(int row);
// A limit as the limit boxes take it: a typed number (DecimalNumberText)
// that a float holds.
bool IsLimitText(const QString& text);
// The settings file keeps a limit as the program keeps every typed number
// (KeptNumberText: "10000000", "0.0001"), whatever the system's number
// format. A limit of the file shown in its box in the system's format
// (ShownNumberText: "10.000.000", "0,0001" on a German system), and a typed
// limit as the file keeps it; a text that is no number stays as it stands
// both ways.
QString LimitTextFromFile(const QString& text);
QString LimitTextForFile(const QString& text);
// Whether the file's limit text is a number a float holds.
bool IsLimitFileText(const QString& text);
