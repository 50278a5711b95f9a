// What the binning page decides without widgets: whether a file holds a bin
// table, the names it saves under, and the texts of its value labels and
// classification result.
#pragma once

#include <QString>
#include <string_view>

struct TBinTankItem;

// Whether the bytes are a bin table text: some line begins with the three
// TAB-separated cells "CCT", "Point(cx)" and "Point(cy)" (the ellipse
// header), each equal in full. A title or bin name that begins with "CCT"
// does not stop the search.
bool IsBinTableText(std::string_view bytes);

// The path with its extension changed to ".xls" and "BIN_" put in front of
// its file name ("d/a.txt" -> "d/BIN_a.xls", "BIN_a.xls" -> "BIN_BIN_a.xls").
QString InsertBinPrefix(const QString& path);
// The path with its extension changed to `extension` (".jpg"); a path whose
// file name has no extension gets it appended.
QString ChangeFileExtension(const QString& path, const QString& extension);

// One value row of the page: the caption of its name label (with "LUX" and
// "Lv" swapped to follow the unit flag) and its value label's text ("N/A"
// for a quantity the model lacks, else the value and its unit).
struct TBinValueRow {
    QString Caption;
    QString Value;
};
TBinValueRow BinValueRow(const QString& caption, bool unitFlag, const TBinTankItem* item,
                         char decimalSeparator);

// The result label: "BIN: " and the names, or the no-bin text.
QString BinResultText(const QString& names, const QString& noBinText);
