// The checker's result file: the ticked rows of the pass/fail checker as
// they are shown, and the page's memo. Tab-separated UTF-8 text without a
// byte-order mark, CR LF after every line:
//   Item<TAB>Value<TAB>Min<TAB>Max<TAB>Result<TAB>
//   <name><TAB><value><TAB><min><TAB><max><TAB>PASS|FAIL<TAB>   (one per ticked row)
//   <LF><memo, its lines separated by CR LF>
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

struct TCheckerResultRow {
    QString Name;   // the quantity as shown ("CCT", "LUX")
    QString Value;  // the value label ("5234K", "N/A"), a number in the kept form
    QString Min;    // the limits in the kept form ("1200", "0.5"; KeptNumberText)
    QString Max;
    bool Pass = false;  // the row's mark shows the tick
    bool operator==(const TCheckerResultRow&) const = default;
};

struct TCheckerResult {
    std::vector<TCheckerResultRow> Rows;
    QString Memo;  // lines separated by LF (a CR LF pair counts as one; CRs that end
                   // a line are neither written nor read)
    bool operator==(const TCheckerResult&) const = default;
};

// The file's bytes.
QByteArray CheckerResultText(const TCheckerResult& result);
// Reads the file's bytes back; false for bytes that are not such a file
// (no header line, a row without its five fields, no memo line).
bool ReadCheckerResultText(const QByteArray& bytes, TCheckerResult* result);
// The name written for a chosen one: its extension replaced by ".txt", or
// ".txt" added when it has none ("result.csv" -> "result.txt").
QString CheckerResultPath(const QString& chosen);
// Writes the file whole (created or replaced); false, with any previous
// file left as it was, when it cannot be written.
bool WriteCheckerResultFile(const QString& path, const TCheckerResult& result);
