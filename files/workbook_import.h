// Workbooks and Unicode texts as the tab-separated 8-bit text that the file
// readers expect: the first sheet from A1 to its last used row and column,
// row by row, each cell's display text (at most kWorkbookCellChars
// characters) followed by a TAB when it is not empty and not in the last
// column, each row ended by CR LF. A TAB or line end inside a cell's text shows as a blank. .xls
// workbooks are read by files/xls_reader, .xlsx workbooks with libzip and an
// XML reader, UTF-16 texts (byte-order mark FF FE) by our own code. Each
// shared string is kept once however many cells show it.
#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/workbook_text.h"

// True when bytes begin like an .xls workbook (D0 CF 11), a zip container
// (50 4B 03) or a UTF-16 little-endian text (FF FE).
bool IsExcelSignature(std::string_view bytes);

// Result codes of ImportExcelFile.
constexpr std::int32_t kWorkbookWithMeasurementHeader = 3;  // A1 "Model Name", A2 "Serial Number"
constexpr std::int32_t kWorkbookOtherHeader = 1;
constexpr std::int32_t kWorkbookFailed = -1;
// The workbook's decoded text passes kWorkbookMaxText.
constexpr std::int32_t kWorkbookTooLarge = -2;

// Limits of an import: everything decompressed together, zip entries,
// non-empty cells, one cell's text while read, and the decoded text: the
// texts kept of the cells and shared strings (each at most
// kWorkbookCellChars characters) together, the texts the cells show with a
// TAB each, summed as the cells are read (one shared string shown by many
// cells counts for each), and the sheet's text made of them.
constexpr std::int64_t kWorkbookMaxBytes = 64 * 1024 * 1024;
constexpr std::int64_t kWorkbookMaxText = 64 * 1024 * 1024;
constexpr std::int64_t kWorkbookMaxEntries = 10000;
constexpr std::int64_t kWorkbookMaxCells = 1000000;
constexpr std::int64_t kWorkbookMaxCellText = 32767;

// The workbook text of the file at path (UTF-8), whole, and its code: 3 or 1
// on success; kWorkbookFailed (text empty) when the file cannot be read, is
// none of the three kinds or is corrupt, or a limit is passed;
// kWorkbookTooLarge when its decoded text passes kWorkbookMaxText.
std::int32_t ImportExcelFile(const QString& path, std::string& text);
// The same for bytes already read (the kind chosen by the signature).
std::int32_t ImportWorkbookBytes(std::string_view bytes, std::string& text);
// The code of the calling thread's last import since ClearWorkbookImportCode
// (0 when there was none): tells a reader's caller why a workbook failed.
std::int32_t LastWorkbookImportCode();
void ClearWorkbookImportCode();
// The message key of a file a reader refused: "M_WORKBOOK_TOO_LARGE" when
// the calling thread's last import since ClearWorkbookImportCode passed
// kWorkbookMaxText, else otherKey.
const char* WorkbookRefusalKey(const char* otherKey);
