// Reader steps shared by the data-file readers: reading a whole file,
// line-end normalising, key lines, spectrum rows, the raw point table and
// its hand-over to the computation engine. Texts are 8-bit; nothing here
// reads past the text it is given or depends on the process locale.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/cell_text.h"

struct TMeasureResult;

// Largest data file the readers take (bytes).
constexpr qint64 kMaxDataFileBytes = 32 * 1024 * 1024;

// Largest log file the log reader takes: a day's log at one sample a
// second with its spectrum is about 350 MB.
constexpr qint64 kMaxLogFileBytes = 512LL * 1024 * 1024;

// The whole file; false when it cannot be opened, is larger than maxBytes
// (refused naming the limit: RefuseRead "M_READ_TOO_LARGE") or reads short.
bool ReadWholeFile(const QString& path, std::string& bytes, qint64 maxBytes = kMaxDataFileBytes);

// The text of a table, measurement or spectrum file: a workbook or UTF-16
// text (IsExcelSignature) through the workbook import (a workbook whose
// first sheet is empty refused as such: "M_WORKBOOK_FIRST_SHEET_EMPTY"),
// UTF-16 big-endian text as UTF-8, comma-separated text of a table
// (IsCommaTableText) as TAB text, any other file as read; line ends
// normalised. False, the refusal recorded where there is one, when the file
// cannot be read or the import fails.
bool ReadTableFileText(const QString& path, std::string& text);
bool ReadDataFileText(const QString& path, std::string& text);

// The text with every LF that is not preceded by CR (an LF at the very first
// byte excepted) turned into CR LF.
std::string NormalizeLineEnds(std::string_view text);
// The same, and in a text without any LF each CR (the line end of old
// Macintosh texts) turned into CR LF too: every line end a spreadsheet may
// write. In a text with LF a lone CR stays (a CR inside a cell, or a CR LF
// cut short). The measurement, table and spectrum readers read so.
std::string NormalizeAnyLineEnds(std::string_view text);

// The line starting at pos up to its CR LF (the line end of a text made
// by ReadDataFileText), pos moved past the CR LF; false, with pos and line
// as they were, at the text's end or when no CR LF follows (a last line
// without a line end).
bool NextCrLfLine(std::string_view text, std::size_t& pos, std::string_view& line);

// The measurement-file test: the first blank-delimited word of the second
// line begins with "Serial", or lines 1 to 4 begin with "x", "y", "u", "v".
// A text with fewer CR LF line ends than the test needs fails.
bool IsMeasurementText(std::string_view text);

// The longest number text the writers write: every finite
// float written without decimals ("-340282346638528860000000000000000000000").
constexpr std::size_t kMaxNumberText = 40;
// A number cell of the data files: six decimals, fewer for a value so large
// (from about 1e33) that six would pass kMaxNumberText characters; the
// decimals dropped lie below the float's precision, so every finite value
// reads back as the same float. NaN and infinities give "NAN", "INF" and
// "-INF", which no reader takes: the writers refuse them (TFileNumbers).
std::string& FileFixed6(std::string& out, float value, char decimalSeparator);
// The same where six decimals read back as the same float, else the fewest
// decimals (more than six) that do: a spectrum cell of a dim light keeps its
// digits. A value so small (below about 1e-31) that those pass
// kMaxNumberText characters keeps six decimals.
std::string& FileFixedExact(std::string& out, float value, char decimalSeparator);

// Six decimals, more for a value below 0.1 so that it keeps six significant
// digits (fewer only where they would pass kMaxNumberText characters): a
// dim light's spectrum and peak value keep their digits instead of reading
// back as 0.000003 or 0, while a value read back and written again gives
// the same text (a float's last-digit changes lie below the sixth digit).
std::string& FileFixedDigits6(std::string& out, float value, char decimalSeparator);

// The cell of a fraction that the files hold in percent (kQuantityFilePercent
// of the table of quantities: BL%): the fraction times 100 in double, with
// six decimals (fewer where six would pass kMaxNumberText characters); -999
// (not available) as it is. The hundredfold of a float is exact in double,
// so the text reads back through FractionOfPercent as the very fraction and
// is written again as itself; the float hundredfold could not do that, a
// percent float of seven digits lying between two fractions.
std::string& PercentCellText(std::string& out, float fraction, char decimalSeparator);
// The fraction of a percent cell's value: the float whose hundredfold lies
// nearest it; -999 as it is.
float FractionOfPercent(double percent);

// The number cells of one file being written, as FileFixed6 texts,
// remembering whether every value was finite: a writer refuses a file with a
// NaN or infinite value rather than write a cell that reads back as no number
// or as 0.
class TFileNumbers {
public:
    explicit TFileNumbers(char decimalSeparator) : sep_(decimalSeparator) {}
    const std::string& Fixed6(float value) { return Fixed6(value, sep_); }
    const std::string& Fixed6(float value, char decimalSeparator);
    // FileFixedDigits6: a value a reader takes back (a spectrum cell, the
    // peak value), so that a dim light's values keep their digits.
    const std::string& Digits6(float value);
    // PercentCellText of a stored fraction.
    const std::string& Percent(float fraction);
    bool Finite() const { return finite_; }

private:
    char sep_;
    bool finite_ = true;
    std::string text_;
};

// A number cell is read by ReadNumberCell and trimmed by TrimCell
// (base/cell_text.h), as every reader does.

// When the line begins with key: the rest of the line up to its next TAB
// (the first value cell) as TrimTextCell gives it, cut to 255 bytes
// (never inside a UTF-8 sequence), into value and true. Otherwise value is
// empty and the result false.
bool MatchKeyText(std::string_view line, std::string_view key, std::string& value);

enum class TKeyNumber { NoMatch, Number, Malformed };
// When the line begins with key: blanks and TABs after it are skipped and
// the first blank-delimited word of the value cell (up to the next TAB) is
// read by ReadNumberCell (Number, value set), or found to be none
// (Malformed, value 0). NoMatch (value 0) otherwise.
TKeyNumber MatchKeyNumber(std::string_view line, std::string_view key, float& value);

// Why a reader refused its file, for the message the page shows, is a
// TLineRefusal (base/cell_text.h): the key of the message (an "M_READ_..."
// key of the language file), the line it names (counted from 1; 0 for the
// file as a whole) and up to two texts for its further placeholders.

// Records the calling thread's refusal and returns false, so that a reader
// can `return RefuseRead(...)`. A later refusal replaces an earlier one.
bool RefuseRead(const char* key, int line, std::string first = {}, std::string second = {});
// The calling thread's last refusal since ClearReadRefusal (Key empty when
// there was none).
const TLineRefusal& LastReadRefusal();
void ClearReadRefusal();
// The message of the last refusal, its text looked up by message (a page's
// language look-up) and made by LineRefusalText; a null QString when there
// was none.
QString ReadRefusalText(const std::function<QString(const char* key)>& message);
// Clears both what explains a refused file: the refusal and the workbook
// import's code (ClearWorkbookImportCode). A page calls it before it reads.
void ClearFileRefusal();
// The message for a file a reader refused since ClearFileRefusal: a
// workbook too large to read, else the recorded refusal
// (ReadRefusalText), else the text of otherKey.
QString FileRefusalText(const std::function<QString(const char* key)>& message,
                        const char* otherKey);

// The line without the empty cells after its last value (TABs and blanks
// at its end), as a sheet wider than the line's cells saves it.
std::string_view TrimEmptyCells(std::string_view line);
// A line whose cells a spreadsheet separated by semicolons (its comma
// text on a system whose decimal mark is the comma): no TAB and a ';'.
bool IsSemicolonLine(std::string_view line);
// The line (counted from 1) of a text saved so: its first line that holds
// anything is a semicolon line (IsSemicolonLine), and no line holds a TAB;
// 0 for any other text.
int SemicolonTextLine(std::string_view text);
// The text up to its first TAB: a key's value cell, a note in a further
// cell left out.
std::string_view FirstCell(std::string_view text);

// Why ParseSpectrumRow found a line Malformed, recorded with its line
// (RefuseRead): a further cell beside the row, an empty value cell or a
// value that is no number.
bool RefuseSpectrumRow(std::string_view line, int lineNumber);

// A measurement file saved as comma-separated text by a spreadsheet: its
// first line begins with the key "Model Name" or its second with "Serial
// Number", followed by a comma (either key may stand in quotes).
bool IsCommaMeasurementText(std::string_view text);
// A table (a log, a saved table, a measurement file) a spreadsheet saved as
// comma-separated text: its first line, without a TAB, begins with the key
// "Model Name" and a comma (the key may stand in quotes).
bool IsCommaTableText(std::string_view text);
// Comma-separated text (CR LF line ends) as TAB-separated text, line for
// line: cells split at the commas outside quotes, a quoted cell ("0,5",
// "a ""b""") without its quotes, a TAB inside a cell as a blank; a cell
// whose text begins with a quote quoted again (QuotedCellText). False,
// with the refusal recorded, for a quoted cell not closed on its line.
bool TabTextOfCommaText(std::string_view text, std::string& out);

// The bytes of an OpenDocument spreadsheet (.ods): a zip whose first entry
// is its "mimetype" naming a spreadsheet. The readers do not read it; it
// is refused with the advice to save it as .xlsx or text.
bool IsOdsBytes(std::string_view bytes);

// The line begins as a spectrum row does: a digit, or a "-" before a digit.
bool BeginsLikeSpectrumRow(std::string_view line);

// The number cells of a spectrum row (a line ParseSpectrumRow splits) into
// vote: its value cell; a row split at its comma says the point itself (a
// file whose column separator is the comma writes its numbers with the
// point). Any other line says nothing.
void VoteSpectrumRow(std::string_view line, long long lineNumber, TDecimalMarkVote& vote);

// The order of day and month in the system's short date form ("dd.MM.yy"
// day first, "M/d/yy" month first; Unknown for one that is year first), for
// a file whose slash dates do not say it themselves.
TDateOrder SystemDateOrder();
// The order of a file's slash dates: that of the first of its time cells
// that says one (DateOrderOfCell), else the system's.
class TDateOrderVote {
public:
    void Add(std::string_view cell) {
        if (order_ == TDateOrder::Unknown) order_ = DateOrderOfCell(cell);
    }
    TDateOrder Order() const { return order_ != TDateOrder::Unknown ? order_ : SystemDateOrder(); }

private:
    TDateOrder order_ = TDateOrder::Unknown;
};

enum class TSpectrumRow { None, Row, Malformed };
// A spectrum row: a line of at most 128 characters (empty cells at its end
// left out) whose first character is a digit (or a "-" before a digit),
// holding (after that first character) a TAB, else exactly one blank, else
// exactly one comma as the separator. The cell before the separator holds the
// wavelength and at most its unit ("380", "380nm(mW/m^2)": a unit begins with
// "n" or "P" and its brackets close where the cell ends); the value is the
// text after it (surrounding blanks dropped), one number, also with an
// exponent (a value below the float range reads as 0). None for any other
// line, also one whose first cell holds more than a wavelength and its unit
// ("380nm(mW/m^2);1,5"); Malformed for a row with a further TAB cell, or
// whose value is not one number or is beyond the float range.
TSpectrumRow ParseSpectrumRow(std::string_view line, float& wavelength, float& value);

// Divides each value by divisor, unless divisor is exactly 1 or exactly 0.
void DivideValues(float* values, float divisor, std::int32_t count);
// Multiplies each value by factor and then divides it as DivideValues does,
// with the same floats as those two steps one after the other; a product
// beyond the float range is divided in double instead, so the quotient is
// kept when it fits. False, with the values partly changed, when a value
// ends beyond the float range.
bool ScaleValues(float* values, float factor, float divisor, std::int32_t count);

class TLineCells;

// Collects the rows of a spectrum into a result's raw point table. A row is
// refused (and the table stays as it was) when its wavelength lies outside
// the range the instruments measure (kInstrumentFirstNm..kInstrumentLastNm)
// or is not above the previous one, when its value after the factor is not a
// finite float, or when the table is full. So every spectrum read fits a
// spectrum record at 1 nm and is written as rows that read back as it.
class TRawRows {
public:
    TRawRows(TMeasureResult* result, float factor) : result_(result), factor_(factor) {}
    bool Add(float wavelength, float value);
    // Add, recording why a row is refused (RefuseRead) with its line: a
    // wavelength outside the instruments' range or not above the one
    // before, a value beyond the float range, a full table.
    bool AddRow(float wavelength, float value, int line);
    std::int32_t Count() const { return count_; }
    // Largest value as read (before the factor), starting from 0.
    float LargestRead() const { return largest_; }
    // Sets the result's raw point count.
    void Commit() const;

private:
    // Add, inlined where a row's spectrum cells are read.
    friend bool ReadSpectrumCells(TLineCells& cells, int first, int last, std::size_t maxCell,
                                  double (*convert)(double value, int nm), TMeasureResult& result,
                                  int line);
    bool add(float wavelength, float value);

    TMeasureResult* result_;
    float factor_;
    std::int32_t count_ = 0;
    float largest_ = 0.0f;
};

// The TAB-separated cells of one line, in order.
class TLineCells {
public:
    explicit TLineCells(std::string_view line) : line_(line) {}
    // The next cell: the text up to the next TAB or the line's end (a line
    // ending in a TAB gives one empty cell more); false past the line's end.
    bool Next(std::string_view& cell);
    // The next cell read as a number (ReadNumberCell) when it is one of at
    // most maxCell characters; false when there is no next cell or it holds
    // no such number.
    bool NextNumber(std::size_t maxCell, float& value);
    bool NextNumber(std::size_t maxCell, double& value);
    // The next count cells are there and all empty, as the spectrum cells
    // of a row saved without a spectrum; none is taken.
    bool NextEmpty(int count) const;

private:
    // NextNumber, inlined where a row's spectrum cells are read, with the
    // separator a number may not hold asked once for the row.
    friend bool ReadSpectrumCells(TLineCells& cells, int first, int last, std::size_t maxCell,
                                  double (*convert)(double value, int nm), TMeasureResult& result,
                                  int line);
    bool nextNumber(std::size_t maxCell, char refused, float& value);

    std::string_view line_;
    std::size_t pos_ = 0;
};

// The cell read at once as ReadNumberCell reads it (the same float) when it
// is a plain number "-ddd.ddd" of at most 15 digits, without blanks, digit
// groups or exponent; false for any other cell, which ReadNumberCell reads.
bool ReadPlainNumberCell(std::string_view cell, float& value);

// The spectrum cells of a table row for first..last nm into the result's
// raw point table, then FinishRawSpectrum in mode 0. Cells hold absolute
// values; a row normalised to its peak (largest value 1) is scaled by the
// result's peak value. convert (may be null) turns a cell's value, read as
// a double, into mW/(m^2 nm) at its wavelength. False when a cell is
// missing, longer than maxCell characters or not a number, or the spectrum
// is refused.
// A cell that is refused is recorded (RefuseRead) with line.
bool ReadSpectrumCells(TLineCells& cells, int first, int last, std::size_t maxCell,
                       double (*convert)(double value, int nm), TMeasureResult& result,
                       int line = 0);

// Turns the raw point table into the measured spectrum and computes every
// quantity, PFD-custom over the band in force (ApplyCustomPfdInForce) as a
// capture does. Mode 0: linear resampling from first to last nm in 1-nm steps;
// mode 1: the same, stored back as the raw table, then extended to 780 nm;
// any other mode resamples nothing. False, with nothing computed, when the
// resampling is refused (the range does not fit a spectrum, last below
// first, a value not finite).
bool FinishRawSpectrum(TMeasureResult* result, std::int32_t mode, std::int32_t first,
                       std::int32_t last);

// Truncation toward zero of a float into the int32 range (NaN gives 0).
std::int32_t TruncToInt(float v);
