// Log table files: the data-logging page's list as text (a header line of
// column titles, one row per log item, optionally the item's spectrum) and
// the temporary log file that a logging run appends to sample by sample.
// Every cell is followed by a TAB, every line by CR LF; numbers have six
// decimals (a spectrum cell more where six do not hold its float), a
// quantity the model lacks reads -999.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QIODevice;
struct TLineRefusal;
struct TLogTankItem;
struct TMeasureResult;

// The column set of a log file, fixed by the item that the header was made
// from. Every row of the file writes exactly these columns: an optional
// column that a row's own model lacks holds -999, a spectrum cell outside
// the row's own range 0 (all of them empty for a row without a spectrum),
// and the integration time is given in the header's unit.
struct TLogColumns {
    bool temporary = false;     // the temporary file's set, else the whole log's
    int kind = 0;               // spectrum: 1 mW/(m^2 nm), 2 umol/(m^2 s nm), else none
    bool microseconds = false;  // "I-Time(us)", else "I-Time(ms)"
    bool luminance = false;     // temporary file: "Lv(nits)" and "MEL(nits)"
    bool plant = false;         // whole log: the ten photon-flux columns
    bool flicker = false;       // "Pct Flicker"
    int first = 0;              // spectrum columns first..last nm
    int last = -1;
    bool valid = false;  // false until made from an item
};

// The whole log's columns for a first item and kind (0, 1 or 2).
TLogColumns LogTableColumns(const TLogTankItem& first, int kind);
// The temporary file's columns for an item.
TLogColumns TemporaryLogColumns(const TLogTankItem& item);

// The header line (with its CR LF) and one row of an item; the row's result
// is false when a number of it is NaN or infinite (no reader takes it).
void AppendLogHeader(std::string& out, const TLogColumns& columns);
bool AppendLogRow(std::string& out, const TLogColumns& columns, const TLogTankItem& item,
                  char decimalSeparator);

// Writes the whole list (at least one item) as a new file replacing any
// old one, row by row; the spectrum's columns are those of the first item
// that has a spectrum (none when no item has one), the integration time in
// microseconds when any item counts in them. False, with no new file
// and any old one kept, when the list is empty, a number is NaN or infinite
// (finite, when given, then false), or the file cannot be created or
// written.
bool WriteLogTableFile(const QString& path, const std::vector<TLogTankItem*>& items, int kind,
                       char decimalSeparator, bool* finite = nullptr);

// Appends one item to the open temporary log file: the header line first
// when withHeader is true (columns are then made from this item), then the
// item's row in the columns kept in columns (made from this item when they
// are not yet valid). Named numbers use the decimal separator given, the
// spectrum cells always ".". The file is flushed. False without an open
// writable file, when the write falls short, or (nothing written, finite
// then false) when a number of the row is NaN or infinite.
bool AppendLogRecord(const TLogTankItem* item, QIODevice* file, bool withHeader,
                     TLogColumns& columns, char decimalSeparator, bool* finite = nullptr);

// Reader outcomes.
constexpr int kLogReadDone = -2;    // read (also a file without rows)
constexpr int kLogReadNoFile = 0;   // the file cannot be opened or read
constexpr int kLogReadNotLog = -4;  // not a log table, or refused
// Read, but the last row was cut (a last line without its line end that
// lacks cells): every whole row before it is read, the cut one left out.
constexpr int kLogReadLastRowCut = -3;

// The items a log table reader makes, in the order of their rows.
using TLogTankItems = std::vector<std::unique_ptr<TLogTankItem>>;

// Appends one new item per row to items; lines end at CR LF, LF or CR, and
// blank lines are skipped. Every cell is read as a spreadsheet saves it:
// blanks around it dropped, a number with a decimal point or comma and an
// optional exponent. Rows with a spectrum have every quantity recomputed from
// it (the integration time and flicker keep their cells); a row without spectrum cells, or whose
// spectrum cells are all empty, keeps every cell's value and holds no spectrum. A refused file
// adds nothing: a header without "Model" first and "S" as twelfth byte, more than 100 titles
// before the spectrum or a title longer than 24 characters, a row (other than a cut last row)
// without a cell for every title, a row with a cell of a known quantity that holds no number, a
// row whose spectrum cells are missing, not numbers (some empty, some not) or cannot be
// resampled.
int ReadLogTableFile(const QString& path, TLogTankItems& items);
// The reading steps on a text already in memory (line ends as in the file).
int ReadLogTable(std::string_view text, TLogTankItems& items);

// The steps of a read, each telling its progress: the read begun (0 of the
// text's bytes), the header read (the bytes up to the first row, of the
// text's bytes) and the rows read (the bytes after the header whose rows
// are read, of those bytes).
enum class TLogReadStep { Reading, Splitting, Rows };
// Progress of a read: the step, what of it is done and its whole; false
// cancels the read (kLogReadCancelled, nothing added). Called on the
// calling thread.
using TLogReadProgress =
    std::function<bool(TLogReadStep step, std::int64_t done, std::int64_t total)>;
constexpr int kLogReadCancelled = -5;
// The same, the text after the header cut into pieces of bytes whose rows
// (the lines starting in them) are read on several threads, each reading
// its pieces' bytes itself (the rows are independent: each row's
// quantities are computed from its own cells), while the calling thread
// reports the progress every 30 ms or so.
// A refused row gives its reason and line in refusal, when given (a
// refused header, a file that cannot be read or a cancelled read leave it
// empty).
int ReadLogTableFile(const QString& path, TLogTankItems& items, const TLogReadProgress& progress,
                     TLineRefusal* refusal = nullptr);
int ReadLogTable(std::string_view text, TLogTankItems& items, const TLogReadProgress& progress,
                 TLineRefusal* refusal = nullptr);
// The threads those reads run on for `pieces` pieces of rows: one a piece,
// no more than the cores the process may run on (SpcUsableCores), at most 8.
std::size_t LogReadingThreads(std::size_t pieces = SIZE_MAX);

// Cell setters of the reader. A number by its column title (normalised to
// the canonical name) into the result record; unknown names are ignored.
void SetLogItemNumber(std::string_view title, float value, TMeasureResult* result);
// A text by canonical name ("Name", "Model", "SN", "Time", "Id", "Memo")
// into the item, the ID text into result (the item's own record when
// result is null); other names are ignored.
void SetLogItemText(std::string_view name, const QString& value, TLogTankItem* item,
                    TMeasureResult* result = nullptr);
