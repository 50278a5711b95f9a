// The quantity columns of the pages in the settings file: sections
// "BASIC_INFO" (quick view), "LOG_INFO" and "PFD_INFO" (data logging),
// "BIN_INFO" (binning) and "CHK_INFO" (checker), keys "COLUMN1" to
// "COLUMNn", one quantity name each. The column-setup dialog writes them;
// every page reads its own through ReadColumnSection.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

// Longest name written into a COLUMNn key.
inline constexpr int kMaxColumnNameLength = 30;

// The kinds of column setup that the pages pass.
struct TColumnKind {
    int Kind;              // 1 quick view, 2 log colour quantities, 3 binning, 4 checker, 8 log PFD
    QString Section;       // its section of the settings file
    QString CaptionKey;    // language key of the dialog's caption
    QStringList Defaults;  // COLUMN1..n when a key is missing (n = the row count)
};
// The kind's entry; null for any other value.
const TColumnKind* FindColumnKind(int kind);

// "COLUMN" followed by the row number (from 1).
QString ColumnKey(int row);
// A wavelength column of the log: digits followed by "nm" ("555nm").
bool IsWavelengthColumn(const QString& name);
// A stored name as the pages use it: the canonical quantity name, except
// that "LOG_INFO" keeps its wavelength columns as they are.
QString ColumnNameForUse(const QString& section, const QString& stored);

struct TColumnRead {
    enum Status {
        Ok,          // the names of the file, defaults for missing keys
        NoFolder,    // the settings folder is unknown: the defaults
        Unreadable,  // the settings file exists but cannot be read: the defaults
    };
    Status State = Ok;
    QStringList Names;
};

// Reads COLUMN1..n (n = the number of defaults) of the section, each with
// its default, and passes each through ColumnNameForUse. With a unit flag,
// a value "Lv" (flag 1) or "LUX" (flag 0) is first written back to the file
// as "LUX" or "Lv" and used so; without one nothing is written.
TColumnRead ReadColumnSection(const QString& section, const QStringList& defaults,
                              const std::uint8_t* unitFlag);
// A page's columns: the section and defaults of its kind (or the page's own
// defaults when given), with the unit rewrite of its unit flag. Empty for an
// unknown kind.
QStringList ReadPageColumns(int kind, std::uint8_t unitFlag, const QStringList& defaults = {});
