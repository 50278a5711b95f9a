// What the measurement view page decides without widgets: its exposure list
// and typed exposures, its pane sizes in the settings file, the PFD-custom
// band it starts from, the names of the files and reports it writes, and the
// counts of its list.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "pages/shared/exposure_range.h"

class TDataTable;

// The manual exposure list: 6..1000 ms (23 entries, "100 ms" selected), or
// for a long-exposure instrument 300..1000000 us (35 entries, "1000 us").
TExposureList ViewExposureList(bool longExposure);

// A typed exposure confirmed with Enter.
struct TTypedExposure {
    bool Accepted = false;
    int Value = 0;         // accepted: the page's and the worker's exposure
    int Typed = 0;         // the typed time (kNoTypedExposure: no number)
    QString BoxText;       // the box's new text
    int WorkerTime = 0;    // the worker's exposure time (100 or 1000 when refused)
    int SelectIndex = -1;  // refused on a long-exposure instrument: entry 7; else -1 (kept)
    std::optional<bool> ShowAveraging;  // "mix up" shows the averaged capture, "mix out" hides it
};
// The typed time (TypedExposureTime, a decimal rounded to the nearest whole
// time) against the instrument's range: 300..1000000 us on long-exposure
// instruments, else 6..1000 ms with the illuminance flag set and 6..20000 ms
// with it clear. A text that is no number is refused too (Typed tells which).
TTypedExposure CheckTypedExposure(const QString& text, bool illuminance, bool longExposure);

// Pane sizes of "FRVIEW_SPLITTER" in the settings file.
struct TSplitterSizes {
    int Upper = 100;      // SPLITTER1_MINSIZE: height of the upper part
    int Cie = 300;        // SPLITTER2_MINSIZE: width of the CIE pane
    int Lower = 300;      // SPLITTER3_MINSIZE: width of the lower part
    int QuickView = 300;  // SPLITTER6_MINSIZE: width of the quick-view pane
};
// The sizes of the settings file; a missing key, or a value that is no whole
// number, takes its default, and each size is held between its default (the
// splitter's minimum) and 10000. None when the settings folder is unknown.
std::optional<TSplitterSizes> ReadSplitterSizes();
// Writes the four keys; false when the folder is unknown or the file could
// not be written.
bool WriteSplitterSizes(const TSplitterSizes& sizes);

// The PFD-custom band the page starts from when none is set: 350..800 nm
// for the first instrument "HT500N", else 380..780 nm.
struct TBand {
    int StartNm;
    int EndNm;
};
TBand DefaultPfdBand(const QString& firstModel);

// "ZIRI_" before the file-name part of the path (after its last "/" or
// "\"), unless the path holds "ZIRI_" already.
QString AddSavePrefix(const QString& path);
// The ID text's sub-model suffix (from its first "_"), safe inside a file
// name: path separators and control characters become "_".
QString IdTextSuffix(const char* idText);
// What IdTextSuffix gives, as a regular expression: nothing, or "_" and
// characters that are neither path separators nor control characters.
QString IdTextSuffixPattern();
// The path with the extension of its file-name part replaced by `ext`
// (".txt"), or `ext` appended when it has none.
QString WithExtension(const QString& path, const QString& ext);
// A chosen name without a final `ext` in any case ("run.TXT" -> "run").
QString WithoutExtension(const QString& chosen, const QString& ext);
// base + "-" + k with three digits, or as many as `largest` (the run's
// largest number) has: the names of a run sort in its order.
QString NumberedName(const QString& base, int k, int largest = 0);
// The file of one item of a run: the chosen name without ".txt", numbered
// when the run has more than one file, the ID suffix, ".txt", the prefix.
QString RunFileName(const QString& chosen, int fileCount, int k, const char* idText);
// The memo written for an item: empty when it equals the item's base name
// (its name without folder and extension), else unchanged.
QString MemoForFile(const QString& memo, const QString& itemName);

// The path of report k (from 1) of a run of `reports` reports: the chosen
// name without a final ".pdf" (any case), numbered "-001".. when the run has
// two reports or more; the report writers add the page endings and ".pdf".
QString ReportRunFileName(const QString& chosen, int reports, int k);
// The progress gauge after `done` of `pages` pages: the whole percent, 0
// without pages.
int ReportGauge(int done, int pages);

struct TViewListCounts {
    int Rows = 0;
    int CheckedRows = 0;
    int ReportPages = 0;  // 1 for an "HT300N" row, 2 for any other
    int CheckedReportPages = 0;
};
// One walk over the data set's "State" and "Model" columns.
TViewListCounts ViewListCounts(const TDataTable& dataSet);

// The data set's rows by their "Name": the first row of a name (-1 for
// none), a row's name and check ("State"), the names of all rows or of the
// checked ones in row order, and the "Memo" of the named row (empty without
// one).
int ViewRowOf(const TDataTable& dataSet, const QString& name);
QString ViewRowName(const TDataTable& dataSet, int row);
bool ViewRowChecked(const TDataTable& dataSet, int row);
QStringList ViewRowNames(const TDataTable& dataSet, bool checkedOnly);
QString ViewRowMemo(const TDataTable& dataSet, const QString& name);
// The memo a measurement file of the named item gets from its row (MemoForFile).
QString ViewFileMemo(const TDataTable& dataSet, const QString& name);
// Pages of one item's report: 1 for the PPFD report of "HT300N", else 2.
int ReportPageCount(const QString& model);
