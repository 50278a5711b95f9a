// The cells of an .xls workbook's first worksheet: a compound file (sectors,
// allocation tables, directory, mini stream) holding a "Workbook" stream of
// BIFF8 records. The reader takes the cells that hold values (shared and
// inline strings, numbers, RK and MULRK numbers, formulas' cached results,
// booleans and errors) and the number formats that make a number a date or
// a time. It reads only inside its input, follows every sector chain at
// most once around, bounds what it keeps by the input and never throws.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What the reader hands on.
class TXlsCellSink {
public:
    virtual ~TXlsCellSink() = default;
    // A shared string of the workbook, in order; its index is the count of
    // those before it. False stops the reader (a limit is passed).
    virtual bool SharedString(std::string text) = 0;
    // A cell (row and column from 0) holding a shared string's index.
    virtual bool SharedCell(std::uint32_t row, std::uint32_t col, std::uint32_t index) = 0;
    // A cell holding its own text (numbers, dates, booleans, errors, inline
    // strings and formula results).
    virtual bool TextCell(std::uint32_t row, std::uint32_t col, std::string text) = 0;
};

// Reads the workbook's bytes; false when they are no BIFF8 workbook, are
// damaged or encrypted, or the sink refuses a cell.
bool ReadXlsCells(std::string_view bytes, TXlsCellSink& sink);

// The compound file's stream of the given name (ASCII, compared without
// case) out of bytes; false when the container is damaged or has no such
// stream. Used by the reader and its tests.
bool ReadCompoundStream(std::string_view bytes, std::string_view name, std::string& stream);
