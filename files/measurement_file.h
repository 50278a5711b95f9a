// The measurement text file: one measurement as key<TAB>value lines (model,
// serial number, ID, time, memo, every computed quantity) followed by the
// spectrum, one line per nm. Readers keep the identity texts, the
// integration time, the flicker value and the spectrum, and compute every
// other quantity again from the spectrum. An item without a spectrum is
// written without spectrum rows; such a file reads back as an item without
// a spectrum that keeps every line's value.
#pragma once

#include <QString>
#include <cstdint>
#include <string>

struct TSPTankItem;
struct TBinTankItem;

// The file's text for an item (UTF-8, CR LF line ends). Numbers use
// decimalSeparator ('.' or ','). finite (when given) tells whether every
// value the readers take back (the peak value, the flicker value, the
// spectrum) is finite.
std::string MeasurementFileText(const TSPTankItem* item, char decimalSeparator,
                                bool* finite = nullptr);
// Writes the file (created or replaced whole); false, with any previous file
// left as it was, when the item has no result, a value the readers take back
// is NaN or infinite, or the file cannot be written.
bool WriteMeasurementFile(const QString& path, const TSPTankItem* item, char decimalSeparator);

// Fills the item's texts, flags and result from the file (its unit and time
// unit those of its model and of its "I-Time" key: ReadUnitFlag,
// ReadTimeFlag); mode chooses the resampling (FinishRawSpectrum). Cells are
// read as a spreadsheet writes them (blanks around them, an exponent, any
// line end, empty trailing cells); the file may also be comma-separated
// text of the same lines. Blank rows inside the spectrum are skipped; the
// spectrum ends at a line that is no row (a second table's header). False
// when the file cannot be read, is not a measurement file, has text after
// its last line end, holds a malformed number or spectrum row, holds more
// than a raw table, or lacks a scale line ("LambdaPValue" ...); a file with
// the measurement file's lines is refused with its line and reason
// recorded (RefuseRead). Without spectrum
// rows, a file with every quantity line the writer always writes has each
// of them read as it is (false when one is missing or holds no number) and
// the item holds no spectrum (Count 0).
// A file that holds any of the measurement file's own keys is one: it is
// read with its keys or refused naming those it lacks ("Model Name",
// "Serial Number", "ID", "Time", "I-Time", "LambdaPValue"). A spectrum cut
// short (the peak line's wavelength no row of it, or its row no longer the
// largest) is read as its rows stand, or refused naming the peak value's
// line when a row passes the peak value.
// On false the item may hold partly written texts; the caller discards it.
bool ReadMeasurementFile(const QString& path, TSPTankItem* item, std::int32_t mode);
// The same for an item of the binning page's list (no ID or delta lines).
bool ReadBinMeasurementFile(const QString& path, TBinTankItem* item, std::int32_t mode);
// The reading steps on a text already in memory.
bool ReadMeasurementText(std::string_view text, TSPTankItem* item, std::int32_t mode);
bool ReadBinMeasurementText(std::string_view text, TBinTankItem* item, std::int32_t mode);
// Whether a line of the text (CR LF lines) begins with one of the
// measurement file's own keys (a cell before the first separator): its
// identity keys, its time key or a quantity line's key.
bool HoldsMeasurementKeys(std::string_view text, char separator = '\t');
