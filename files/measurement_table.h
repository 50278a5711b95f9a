// Measurement table files: a header line of column names, then one row per
// measurement with its identity texts, its quantities and its spectrum
// (every cell followed by a TAB, every line by CR LF). Compare tables are
// the same with an unnamed first column, read as the ID.
#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/store/sp_tank_q.h"

struct TMeasureResult;
struct TQuantityRow;

// The table's text: header from the first item, one row per checked item
// (state bit 0). A row's integration time is in its model's own unit
// (ReadTimeFlag); a row whose model has none is in the header's, which is
// microseconds when one of them counts in microseconds (the others are
// written in it), else theirs or the first item's. Every row has the
// header's cells: spectrum cells outside the item's own range hold 0 (all
// of them empty for an item without a spectrum, which then reads back with
// its own values), a flicker cell of a model without flicker -999. The
// spectrum's columns are the first item's, else those of the first written
// item with a spectrum; none when no item has one. A text cell holds the field
// whole (it never passes kMaxFieldText8 bytes), a TAB or line end in it
// written as a blank. Empty for an empty list. finite (when given) tells
// whether every number written is finite.
std::string MeasurementTableText(const std::vector<TSPTankItem*>& items, char decimalSeparator,
                                 bool* finite = nullptr);
// Writes the table (created or replaced whole); false, with any previous
// file left as it was, for an empty list, a NaN or infinite value, or when
// the file cannot be written.
bool WriteAllMeasurementsFile(const QString& path, const std::vector<TSPTankItem*>& items,
                              char decimalSeparator);

// Appends one new item (NewTankItem) per row, with the units of its model
// and of the header's time column (ReadUnitFlag, ReadTimeFlag). Cells are
// read as a spreadsheet writes them (blanks around them, an exponent, any
// line end); a row of empty cells is no measurement. True when the table
// was read (also with no rows); false, with nothing appended, when the file
// cannot be read, its header is not a measurement table header (more than
// 100 named columns, a name longer than 24 characters), text follows the
// last line end, a quantity's cell holds no number, or a row's spectrum
// cells are missing or not numbers or cannot be resampled; a refused row
// is recorded with its line (RefuseRead). A named cell longer than kMaxFieldText8
// bytes is cut there, never inside a character.
bool ReadMultiRecordFile(const QString& path, TSPTankItems& items);
bool ReadCompareFile(const QString& path, TSPTankItems& items);
// The reading steps on a text already in memory.
bool ReadMeasurementTable(std::string_view text, bool compare, TSPTankItems& items);

// Setters by canonical column name; an unlisted name stores nothing.
void SetItemNumber(std::string_view name, float value, TSPTankItem* item);
// The same on a result record.
void SetResultNumber(std::string_view name, float value, TMeasureResult& result);
// The same in two steps for a reader that meets a column on every row: the
// quantity a column of that name fills (null: the column stores nothing),
// and a value into it.
const TQuantityRow* ResultNumberRow(std::string_view name);
void SetResultRowNumber(const TQuantityRow& row, float value, TMeasureResult& result);
// A number cell into the quantity of its column, value being the cell's
// float (ReadNumberCell): SetResultRowNumber, except that a cell the files
// hold in percent (kQuantityFilePercent) gives the fraction of its own
// digits (FractionOfPercent), which the writers write back as the same text.
void SetResultRowCell(const TQuantityRow& row, std::string_view cell, float value,
                      TMeasureResult& result);
// The columns read as text, not as numbers: Name, Model, SN, Time, Id, Memo.
bool IsIdentityColumn(std::string_view name);
void SetItemText(std::string_view name, const QString& value, TSPTankItem* item);

// The compact time form yyyymmddhhnnss (14 digits) as yyyy/mm/dd_hh:nn:ss;
// any other text unchanged, so that a save writes back what was read.
QString TableTimeText(const QString& time);
