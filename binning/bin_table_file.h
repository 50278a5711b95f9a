// Opening a bin table file without widgets: a bin table text is taken as it
// stands; a workbook is first converted into a text in the data folder,
// which never stays behind.
#pragma once

#include <QString>
#include <functional>
#include <string>

// The workbook's first sheet as tab-separated text, whole; false when the
// file is no workbook or cannot be read.
using TWorkbookImport = std::function<bool(const QString& path, std::string& text)>;

// Whether the file is a bin table text (not a workbook or UTF-16 text).
bool IsBinTableFile(const QString& path);
// The workbook at source as text into target (emptied first in any case);
// false when the source cannot be read or is no workbook.
bool ConvertBinWorkbook(const QString& source, const QString& target,
                        const TWorkbookImport& import);
// Hands the table of the chosen file to `take`: the file itself when it is
// a table text, else its conversion into "filetmp.xls" of the data folder
// (none without one), removed afterwards. False when no table was taken:
// the refusal is the workbook import's (WorkbookRefusalKey).
bool OpenBinTableFile(const QString& path, const QString& dataFolder, const TWorkbookImport& import,
                      const std::function<void(const QString& tablePath)>& take);
